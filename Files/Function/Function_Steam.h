// The Steam built-ins: statistics, achievements and leaderboards; workshop
// items and queries; cloud files, the overlay, friends, screenshots and the
// user and application queries. Each answers its default first, checks its arguments
// with Function_CheckArgs (exact count and kinds; a wrong call is reported
// as a non-fatal error) and does nothing more when the check fails or the
// Steam layer is off. Numbers passed as integers are rounded to the
// nearest integer.
#pragma once

#include "Files/Code/Code_Value.h"

class CInstance;

#define STEAM_BUILTIN(name)                                                                                            \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// steam_initialised(): 1 while the Steam layer is up, else 0.
STEAM_BUILTIN(F_SteamInitialised);
/// steam_stats_ready(): 1 once the statistics arrived, else 0 (-1 off).
STEAM_BUILTIN(F_SteamStatsReady);
/// steam_set_achievement(name), steam_get_achievement(name),
/// steam_clear_achievement(name): 1 or 0 (-1 off).
STEAM_BUILTIN(F_SteamSetAchievement);
STEAM_BUILTIN(F_SteamGetAchievement);
STEAM_BUILTIN(F_SteamClearAchievement);
/// steam_set_stat_int(name, value), steam_set_stat_float(name, value),
/// steam_set_stat_avg_rate(name, count, length): 1 or 0 (-1 off).
STEAM_BUILTIN(F_SteamSetStatInt);
STEAM_BUILTIN(F_SteamSetStatFloat);
STEAM_BUILTIN(F_SteamSetStatAvgRate);
/// steam_get_stat_int(name), steam_get_stat_float(name),
/// steam_get_stat_avg_rate(name): the value, 0 when unknown (-1 off).
STEAM_BUILTIN(F_SteamGetStatInt);
STEAM_BUILTIN(F_SteamGetStatFloat);
STEAM_BUILTIN(F_SteamGetStatAvgRate);
/// steam_reset_all_stats(), steam_reset_all_stats_achievements(): 1 or 0
/// (-1 off).
STEAM_BUILTIN(F_SteamResetAllStats);
STEAM_BUILTIN(F_SteamResetAllStatsAchievements);
/// steam_create_leaderboard(name, sort method, display type): 1 or 0.
STEAM_BUILTIN(F_SteamCreateLeaderboard);
/// steam_upload_score(name, score), steam_upload_score_buffer(name, score,
/// buffer): the post id, or -1.
STEAM_BUILTIN(F_SteamUploadScore);
STEAM_BUILTIN(F_SteamUploadScoreBuffer);
/// steam_download_scores(name, start, end),
/// steam_download_scores_around_user(name, start, end),
/// steam_download_friends_scores(name): the request id, or -1.
STEAM_BUILTIN(F_SteamDownloadScores);
STEAM_BUILTIN(F_SteamDownloadScoresAroundUser);
STEAM_BUILTIN(F_SteamDownloadFriendsScores);

// Workshop items and queries (Function_SteamWorkshop.cpp). Item ids,
// update, query and content handles travel as int64 values.

/// steam_ugc_create_item(consumer app, file type): the id of its
/// "ugc_create_item" event.
STEAM_BUILTIN(F_SteamUgcCreateItem);
/// steam_ugc_start_item_update(consumer app, item): the update handle
/// (int64; the int64 -1 by default).
STEAM_BUILTIN(F_SteamUgcStartItemUpdate);
/// steam_ugc_set_item_title/description/visibility/tags/content/preview
/// (update, value): 1 or 0.
STEAM_BUILTIN(F_SteamUgcSetItemTitle);
STEAM_BUILTIN(F_SteamUgcSetItemDescription);
STEAM_BUILTIN(F_SteamUgcSetItemVisibility);
STEAM_BUILTIN(F_SteamUgcSetItemTags);
STEAM_BUILTIN(F_SteamUgcSetItemContent);
STEAM_BUILTIN(F_SteamUgcSetItemPreview);
/// steam_ugc_submit_item_update(update, change note): the id of its
/// "ugc_update_item" event.
STEAM_BUILTIN(F_SteamUgcSubmitItemUpdate);
/// steam_ugc_get_item_update_progress(update, map): 1.
STEAM_BUILTIN(F_SteamUgcGetItemUpdateProgress);
/// steam_ugc_subscribe_item(item), steam_ugc_unsubscribe_item(item): the
/// event's id.
STEAM_BUILTIN(F_SteamUgcSubscribeItem);
STEAM_BUILTIN(F_SteamUgcUnsubscribeItem);
/// steam_ugc_num_subscribed_items(), steam_ugc_get_subscribed_items(list).
STEAM_BUILTIN(F_SteamUgcNumSubscribedItems);
STEAM_BUILTIN(F_SteamUgcGetSubscribedItems);
/// steam_ugc_get_item_install_info(item, map),
/// steam_ugc_get_item_update_info(item, map): 1 when available, else 0.
STEAM_BUILTIN(F_SteamUgcGetItemInstallInfo);
STEAM_BUILTIN(F_SteamUgcGetItemUpdateInfo);
/// steam_ugc_request_item_details(item, max age), steam_ugc_download(content,
/// destination): the event's id.
STEAM_BUILTIN(F_SteamUgcRequestItemDetails);
STEAM_BUILTIN(F_SteamUgcDownload);
/// The four query creators: the query handle (int64; the int64 -1 by
/// default).
STEAM_BUILTIN(F_SteamUgcCreateQueryUser);
STEAM_BUILTIN(F_SteamUgcCreateQueryUserEx);
STEAM_BUILTIN(F_SteamUgcCreateQueryAll);
STEAM_BUILTIN(F_SteamUgcCreateQueryAllEx);
/// The query options (query, value): 1 or 0.
STEAM_BUILTIN(F_SteamUgcQuerySetCloudFilenameFilter);
STEAM_BUILTIN(F_SteamUgcQuerySetMatchAnyTag);
STEAM_BUILTIN(F_SteamUgcQuerySetSearchText);
STEAM_BUILTIN(F_SteamUgcQuerySetRankedByTrendDays);
STEAM_BUILTIN(F_SteamUgcQueryAddRequiredTag);
STEAM_BUILTIN(F_SteamUgcQueryAddExcludedTag);
STEAM_BUILTIN(F_SteamUgcQuerySetReturnLongDescription);
STEAM_BUILTIN(F_SteamUgcQuerySetReturnTotalOnly);
STEAM_BUILTIN(F_SteamUgcQuerySetAllowCachedResponse);
/// steam_ugc_send_query(query): the id of its "ugc_query" event.
STEAM_BUILTIN(F_SteamUgcSendQuery);

// Cloud files, overlay, friends, screenshots, user and application
// (Function_SteamServices.cpp).

/// steam_get_app_id(), steam_get_user_account_id() (unsigned),
/// steam_get_user_steam_id() (int64; the int64 -1 by default),
/// steam_is_user_logged_on().
STEAM_BUILTIN(F_SteamGetAppId);
STEAM_BUILTIN(F_SteamGetUserAccountId);
STEAM_BUILTIN(F_SteamGetUserSteamId);
STEAM_BUILTIN(F_SteamIsUserLoggedOn);
/// steam_get_persona_name(): the user's name (empty by default).
STEAM_BUILTIN(F_SteamGetPersonaName);
/// steam_get_user_persona_name(user): the id of its "user_persona_name"
/// event (0 by default).
STEAM_BUILTIN(F_SteamGetUserPersonaName);
/// steam_current_game_language(any), steam_available_languages(any): the
/// library's texts (empty by default); the argument is not looked at.
STEAM_BUILTIN(F_SteamCurrentGameLanguage);
STEAM_BUILTIN(F_SteamAvailableLanguages);
/// steam_activate_overlay(page), steam_is_overlay_enabled(),
/// steam_is_overlay_activated().
STEAM_BUILTIN(F_SteamActivateOverlay);
STEAM_BUILTIN(F_SteamIsOverlayEnabled);
STEAM_BUILTIN(F_SteamIsOverlayActivated);
/// steam_activate_overlay_browser(address), steam_activate_overlay_user(
/// page, user), steam_activate_overlay_store(app): 1 (0 by default).
STEAM_BUILTIN(F_SteamActivateOverlayBrowser);
STEAM_BUILTIN(F_SteamActivateOverlayUser);
STEAM_BUILTIN(F_SteamActivateOverlayStore);
/// steam_is_screenshot_requested(), steam_send_screenshot(file, w, h).
STEAM_BUILTIN(F_SteamIsScreenshotRequested);
STEAM_BUILTIN(F_SteamSendScreenshot);
/// The cloud queries and files.
STEAM_BUILTIN(F_SteamIsCloudEnabledForApp);
STEAM_BUILTIN(F_SteamIsCloudEnabledForAccount);
STEAM_BUILTIN(F_SteamGetQuotaTotal);
STEAM_BUILTIN(F_SteamGetQuotaFree);
STEAM_BUILTIN(F_SteamFilePersisted);
STEAM_BUILTIN(F_SteamFileExists);
STEAM_BUILTIN(F_SteamFileSize);
STEAM_BUILTIN(F_SteamFileDelete);
STEAM_BUILTIN(F_SteamFileWrite);
STEAM_BUILTIN(F_SteamFileWriteFile);
/// steam_file_read(name): the contents as text (empty by default).
STEAM_BUILTIN(F_SteamFileRead);
STEAM_BUILTIN(F_SteamFileShare);
STEAM_BUILTIN(F_SteamPublishWorkshopFile);

#undef STEAM_BUILTIN
