// Registration table of the Steam built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row. Rows not written yet answer the built-in's neutral
// result through a placeholder.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Registry.h"
#include "Files/Function/Function_Steam.h"
#include "Files/Steam/Steam_Main.h"

namespace {

// 80 rows.
const BuiltinRow STEAM_BUILTINS[] = {
    // Statistics, achievements and leaderboards
    {"steam_stats_ready", F_SteamStatsReady, 0},
    {"steam_set_achievement", F_SteamSetAchievement, 1},
    {"steam_get_achievement", F_SteamGetAchievement, 1},
    {"steam_clear_achievement", F_SteamClearAchievement, 1},
    {"steam_set_stat_int", F_SteamSetStatInt, 2},
    {"steam_set_stat_float", F_SteamSetStatFloat, 2},
    {"steam_set_stat_avg_rate", F_SteamSetStatAvgRate, 3},
    {"steam_get_stat_int", F_SteamGetStatInt, 1},
    {"steam_get_stat_float", F_SteamGetStatFloat, 1},
    {"steam_get_stat_avg_rate", F_SteamGetStatAvgRate, 1},
    {"steam_reset_all_stats", F_SteamResetAllStats, 0},
    {"steam_reset_all_stats_achievements", F_SteamResetAllStatsAchievements, 0},
    {"steam_create_leaderboard", F_SteamCreateLeaderboard, 3},
    {"steam_upload_score", F_SteamUploadScore, 2},
    {"steam_upload_score_buffer", F_SteamUploadScoreBuffer, 3},
    {"steam_download_scores", F_SteamDownloadScores, 3},
    {"steam_download_scores_around_user", F_SteamDownloadScoresAroundUser, 3},
    {"steam_download_friends_scores", F_SteamDownloadFriendsScores, 1},

    // Workshop items and queries
    {"steam_ugc_create_item", F_Placeholder_MinusOne, 2},
    {"steam_ugc_start_item_update", F_Placeholder_Int64MinusOne, 2},
    {"steam_ugc_set_item_title", F_Placeholder_MinusOne, 2},
    {"steam_ugc_set_item_description", F_Placeholder_MinusOne, 2},
    {"steam_ugc_set_item_visibility", F_Placeholder_MinusOne, 2},
    {"steam_ugc_set_item_tags", F_Placeholder_MinusOne, 2},
    {"steam_ugc_set_item_content", F_Placeholder_MinusOne, 2},
    {"steam_ugc_set_item_preview", F_Placeholder_MinusOne, 2},
    {"steam_ugc_submit_item_update", F_Placeholder_MinusOne, 2},
    {"steam_ugc_get_item_update_progress", F_Placeholder_MinusOne, 2},
    {"steam_ugc_subscribe_item", F_Placeholder_MinusOne, 1},
    {"steam_ugc_unsubscribe_item", F_Placeholder_MinusOne, 1},
    {"steam_ugc_num_subscribed_items", F_Placeholder_MinusOne, 0},
    {"steam_ugc_get_subscribed_items", F_Placeholder_MinusOne, 1},
    {"steam_ugc_get_item_install_info", F_Placeholder_MinusOne, 2},
    {"steam_ugc_get_item_update_info", F_Placeholder_MinusOne, 2},
    {"steam_ugc_request_item_details", F_Placeholder_MinusOne, 2},
    {"steam_ugc_download", F_Placeholder_MinusOne, 2},
    {"steam_ugc_create_query_user", F_Placeholder_Int64MinusOne, 4},
    {"steam_ugc_create_query_user_ex", F_Placeholder_Int64MinusOne, 7},
    {"steam_ugc_create_query_all", F_Placeholder_Int64MinusOne, 3},
    {"steam_ugc_create_query_all_ex", F_Placeholder_Int64MinusOne, 5},
    {"steam_ugc_query_set_cloud_filename_filter", F_Placeholder_MinusOne, 2},
    {"steam_ugc_query_set_match_any_tag", F_Placeholder_MinusOne, 2},
    {"steam_ugc_query_set_search_text", F_Placeholder_MinusOne, 2},
    {"steam_ugc_query_set_ranked_by_trend_days", F_Placeholder_MinusOne, 2},
    {"steam_ugc_query_add_required_tag", F_Placeholder_MinusOne, 2},
    {"steam_ugc_query_add_excluded_tag", F_Placeholder_MinusOne, 2},
    {"steam_ugc_query_set_return_long_description", F_Placeholder_MinusOne, 2},
    {"steam_ugc_query_set_return_total_only", F_Placeholder_MinusOne, 2},
    {"steam_ugc_query_set_allow_cached_response", F_Placeholder_MinusOne, 2},
    {"steam_ugc_send_query", F_Placeholder_MinusOne, 1},

    // Cloud files, overlay, friends, screenshots and user queries
    {"steam_initialised", F_SteamInitialised, 0},
    {"steam_get_app_id", F_Placeholder_MinusOne, 0},
    {"steam_get_user_account_id", F_Placeholder_MinusOne, 0},
    {"steam_get_user_steam_id", F_Placeholder_Int64MinusOne, 0},
    {"steam_is_user_logged_on", F_Placeholder_MinusOne, 0},
    {"steam_get_persona_name", F_Placeholder_EmptyString, 0},
    {"steam_get_user_persona_name", F_Placeholder_Zero, 1},
    {"steam_current_game_language", F_Placeholder_EmptyString, 1},
    {"steam_available_languages", F_Placeholder_EmptyString, 1},
    {"steam_activate_overlay", F_Placeholder_MinusOne, 1},
    {"steam_is_overlay_enabled", F_Placeholder_MinusOne, 0},
    {"steam_is_overlay_activated", F_Placeholder_MinusOne, 0},
    {"steam_activate_overlay_browser", F_Placeholder_Zero, 1},
    {"steam_activate_overlay_user", F_Placeholder_Zero, 2},
    {"steam_activate_overlay_store", F_Placeholder_Zero, 1},
    {"steam_is_screenshot_requested", F_Placeholder_MinusOne, 0},
    {"steam_send_screenshot", F_Placeholder_MinusOne, 3},
    {"steam_is_cloud_enabled_for_app", F_Placeholder_MinusOne, 0},
    {"steam_is_cloud_enabled_for_account", F_Placeholder_MinusOne, 0},
    {"steam_get_quota_total", F_Placeholder_MinusOne, 0},
    {"steam_get_quota_free", F_Placeholder_MinusOne, 0},
    {"steam_file_persisted", F_Placeholder_MinusOne, 1},
    {"steam_file_exists", F_Placeholder_MinusOne, 1},
    {"steam_file_size", F_Placeholder_MinusOne, 1},
    {"steam_file_delete", F_Placeholder_MinusOne, 1},
    {"steam_file_write", F_Placeholder_MinusOne, 3},
    {"steam_file_write_file", F_Placeholder_MinusOne, 2},
    {"steam_file_read", F_Placeholder_EmptyString, 1},
    {"steam_file_share", F_Placeholder_MinusOne, 1},
    {"steam_publish_workshop_file", F_Placeholder_MinusOne, 4},
};

} // namespace

// Starts the Steam layer and then adds the 80 Steam rows as one block, so a call to this function
// does more than fill a table: it can't be moved to an earlier point in startup as freely as a
// plain registration, and calling it again would run Steam_Init again. Its place among the other
// Register functions also fixes ids. If steam_stats_ready lands at position N,
// steam_ugc_create_item, after the 18 statistics rows, gets N + 18, steam_initialised gets N + 50
// and steam_publish_workshop_file gets N + 79.
void RegisterSteamBuiltins()
{
    // The layer starts before its built-ins are registered: the game-data
    // header has been read by now.
    Steam_Init();
    // Runs whatever came of Steam_Init, since nothing here looks at its outcome. The 80 positions
    // are therefore taken up either way, and the ids of built-ins registered later don't depend on
    // whether Steam started. Nineteen rows have routines of their own, the first 18 and
    // steam_initialised; the other 61 hold their positions through four shared placeholders. When
    // one of those is replaced, keep the kind of result in mind: steam_ugc_start_item_update and
    // the four create_query rows use the Int64 placeholder, while most of their neighbours use the
    // plain minus-one routine. Edit the row, not the placeholder, which other rows still share.
    RegisterBuiltinRows(STEAM_BUILTINS);
}
