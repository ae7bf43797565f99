// Registration table of the maker-service built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
//
// Names with the maker's prefix are aliases of the plain names: each pair must
// keep one routine. device_mouse_x_to_gui and device_mouse_y_to_gui appear
// twice (0, then 1 argument) on purpose: the ids of both rows are bound.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Digest.h"
#include "Files/Function/Function_InputDevice.h"
#include "Files/Function/Function_NotOffered.h"
#include "Files/Function/Function_ReleaseMode.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Quor/Quor_Achievements.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Quor/Quor_Url.h"
#include "Files/Quor/Quor_Window.h"

namespace {

// 251 rows.
const BuiltinRow QUOR_BUILTINS[] = {
    // Device mouse, GUI layer and virtual keys
    {"Quor_AddVirtualKey", F_VirtualKeyAdd, 5},
    {"Quor_DeleteVirtualKey", F_VirtualKeyDelete, 1},
    {"Quor_ShowVirtualKey", F_VirtualKeyShow, 1},
    {"Quor_HideVirtualKey", F_VirtualKeyHide, 1},
    {"virtual_key_add", F_VirtualKeyAdd, 5},
    {"virtual_key_delete", F_VirtualKeyDelete, 1},
    {"virtual_key_show", F_VirtualKeyShow, 1},
    {"virtual_key_hide", F_VirtualKeyHide, 1},

    // Achievements and cloud
    {"Quor_LoginAchievements", F_AchievementLogin, 0},
    {"Quor_LogoutAchievements", F_AchievementLogout, 0},
    {"Quor_PostAchievement", F_AchievementPost, 2},
    {"Quor_PostScore", F_AchievementPostScore, 2},
    {"Quor_AchievementsAvailable", F_AchievementAvailable, 0},
    {"achievement_available", F_AchievementAvailable, 0},
    {"achievement_post_score", F_AchievementPostScore, 2},
    {"achievement_post", F_AchievementPost, 2},
    {"achievement_increment", F_AchievementIncrement, 2},
    {"achievement_event", F_AchievementEvent, 1},
    {"achievement_login", F_AchievementLogin, 0},
    {"achievement_logout", F_AchievementLogout, 0},
    {"achievement_reset", F_AchievementRequest, 0},
    {"achievement_show_achievements", F_AchievementRequest, 0},
    {"achievement_show", F_AchievementRequest, 2},
    {"achievement_show_leaderboards", F_AchievementRequest, 0},
    {"achievement_load_friends", F_AchievementRequest, 0},
    {"achievement_load_leaderboard", F_AchievementRequest, 4},
    {"achievement_get_pic", F_AchievementRequest, 1},
    {"achievement_get_info", F_AchievementRequest, 1},
    {"achievement_load_progress", F_AchievementRequest, 0},
    {"achievement_send_challenge", F_AchievementRequest, 5},
    {"achievement_get_challenges", F_AchievementRequest, 0},
    {"achievement_show_challenge_notifications", F_AchievementRequest, 3},
    {"cloud_file_save", F_CloudFileSave, 2},
    {"cloud_string_save", F_CloudStringSave, 2},
    {"cloud_synchronise", F_CloudSynchronise, 0},

    // Web addresses
    {"Quor_OpenURL", F_UrlOpen, 1},
    {"Quor_OpenURL_ext", F_UrlOpenExt, 2},
    {"Quor_OpenURL_full", F_UrlOpenExt, 3},
    {"url_open", F_UrlOpen, 1},
    {"url_open_ext", F_UrlOpenExt, 2},
    {"url_open_full", F_UrlOpenExt, 3},
    {"url_get_domain", F_UrlGetDomain, 1},

    // Services this platform does not offer
    {"Quor_EnableAds", F_NotOffered<"Quor_EnableAds">, 5},
    {"Quor_DisableAds", F_NotOffered<"ads_disable">, 0},
    {"Quor_LeaveRating", F_NotOffered<"shop_leave_rating">, 4},
    {"ads_enable", F_NotOffered<"ads_enable">, 3},
    {"ads_disable", F_NotOffered<"ads_disable">, 1},
    {"ads_event", F_NotOffered<"ads_event">, 1},
    {"ads_event_preload", F_NotOffered<"ads_event_preload">, 1},
    {"ads_get_display_width", F_NotOffered<"ads_get_display_width">, 1},
    {"ads_get_display_height", F_NotOffered<"ads_get_display_height">, 1},
    {"ads_move", F_NotOffered<"ads_move">, 3},
    {"ads_interstitial_available", F_NotOffered<"ads_interstitial_available">, 0},
    {"ads_interstitial_display", F_NotOffered<"ads_interstitial_display">, 0},
    {"ads_engagement_available", F_NotOffered<"ads_engagement_available">, 1},
    {"ads_engagement_launch", F_NotOffered<"ads_engagement_launch">, 1},
    {"ads_engagement_active", F_NotOffered<"ads_engagement_active">, 1},
    {"ads_setup", F_NotOffered<"ads_setup">, 2},
    {"ads_set_reward_callback", F_NotOffered<"ads_set_reward_callback">, 1},
    {"playhaven_add_notification_badge", F_NotOffered<"playhaven_add_notification_badge">, 5},
    {"playhaven_hide_notification_badge", F_NotOffered<"playhaven_hide_notification_badge">, 0},
    {"playhaven_update_notification_badge", F_NotOffered<"playhaven_update_notification_badge">, 0},
    {"playhaven_position_notification_badge", F_NotOffered<"playhaven_position_notification_badge">, 4},
    {"pocketchange_display_reward", F_NotOffered<"pocketchange_display_reward">, 0},
    {"pocketchange_display_shop", F_NotOffered<"pocketchange_display_shop">, 0},
    {"clickable_add", F_NotOffered<"clickable_add">, 6},
    {"clickable_add_ext", F_NotOffered<"clickable_add_ext">, 8},
    {"clickable_change", F_NotOffered<"clickable_change">, 4},
    {"clickable_change_ext", F_NotOffered<"clickable_change_ext">, 5},
    {"clickable_delete", F_NotOffered<"clickable_delete">, 1},
    {"clickable_exists", F_NotOffered<"clickable_exists">, 1},
    {"clickable_set_style", F_NotOffered<"clickable_set_style">, 2},
    {"shop_leave_rating", F_NotOffered<"shop_leave_rating">, 4},

    // Platform queries
    {"Quor_GetTimer", F_GetTimer, 0},
    {"Quor_GetPlatform", F_QuorGetPlatform, 0},
    {"Quor_GetDevice", F_QuorGetDevice, 0},
    {"Quor_GetCPUDetails", F_QuorGetCPUDetails, 0},
    {"Quor_GetConfig", F_OsGetConfig, 0},
    {"get_timer", F_GetTimer, 0},
    {"os_get_config", F_OsGetConfig, 0},
    {"os_get_info", F_OsGetInfo, 0},
    {"os_get_language", F_OsGetLanguage, 0},
    {"os_get_region", F_OsGetRegion, 0},
    {"code_is_compiled", F_CodeIsCompiled, 0},
    {"display_get_dpi_x", F_DisplayGetDpiX, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0},

    // Device mouse, GUI layer and virtual keys
    {"display_set_gui_size", F_DisplaySetGuiSize, 2},
    {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
    {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
    {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 0},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 0},

    // Services this platform does not offer
    {"Quor_SelectPicture", F_NotOffered<"device_ios_get_imagename">, 0},
    {"Quor_GetPictureSprite", F_NotOffered<"device_ios_get_image">, 0},
    {"device_ios_get_imagename", F_NotOffered<"device_ios_get_imagename">, 0},
    {"device_ios_get_image", F_NotOffered<"device_ios_get_image">, 0},
    {"Quor_OF_StartDashboard", F_NotOffered<"openfeint_start">, 0},

    // Achievements and cloud
    {"Quor_OF_AddAchievement", F_AchievementMapAchievement, 2},
    {"Quor_OF_AddLeaderboard", F_AchievementMapLeaderboard, 3},

    // Services this platform does not offer
    {"Quor_OF_SendChallenge", F_NotOffered<"openfeint_send_challenge">, 3},
    {"Quor_OF_SendInvite", F_NotOffered<"openfeint_send_invite">, 1},
    {"Quor_OF_SendSocial", F_NotOffered<"openfeint_send_social">, 3},
    {"Quor_OF_SetURL", F_NotOffered<"openfeint_set_url">, 1},
    {"Quor_OF_AcceptChallenge", F_NotOffered<"openfeint_accept_challenge">, 0},

    // Achievements and cloud
    {"Quor_OF_IsOnline", F_AchievementLoginStatus, 0},

    // Services this platform does not offer
    {"Quor_OF_SendChallengeResult", F_NotOffered<"openfeint_send_result">, 2},
    {"openfeint_start", F_NotOffered<"openfeint_start">, 0},

    // Achievements and cloud
    {"achievement_map_achievement", F_AchievementMapAchievement, 2},
    {"achievement_map_leaderboard", F_AchievementMapLeaderboard, 3},

    // Services this platform does not offer
    {"openfeint_send_challenge", F_NotOffered<"openfeint_send_challenge">, 3},
    {"openfeint_send_invite", F_NotOffered<"openfeint_send_invite">, 1},
    {"openfeint_send_social", F_NotOffered<"openfeint_send_social">, 3},
    {"openfeint_set_url", F_NotOffered<"openfeint_set_url">, 1},
    {"openfeint_accept_challenge", F_NotOffered<"openfeint_accept_challenge">, 0},

    // Achievements and cloud
    {"achievement_login_status", F_AchievementLoginStatus, 0},

    // Services this platform does not offer
    {"openfeint_send_result", F_NotOffered<"openfeint_send_result">, 2},

    // Device mouse, GUI layer and virtual keys
    {"Quor_MouseCheckButton", F_DeviceMouseCheckButton, 2},
    {"Quor_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2},
    {"Quor_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2},
    {"Quor_MouseX", F_DeviceMouseX, 1},
    {"Quor_MouseY", F_DeviceMouseY, 1},
    {"Quor_MouseXRaw", F_DeviceMouseRawX, 1},
    {"Quor_MouseYRaw", F_DeviceMouseRawY, 1},

    // Platform queries
    {"Quor_GetTiltX", F_DeviceGetTiltX, 0},
    {"Quor_GetTiltY", F_DeviceGetTiltY, 0},
    {"Quor_GetTiltZ", F_DeviceGetTiltZ, 0},
    {"Quor_IsKeypadOpen", F_DeviceIsKeypadOpen, 0},

    // Device mouse, GUI layer and virtual keys
    {"device_mouse_check_button", F_DeviceMouseCheckButton, 2},
    {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2},
    {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2},
    {"device_mouse_x", F_DeviceMouseX, 1},
    {"device_mouse_y", F_DeviceMouseY, 1},
    {"device_mouse_raw_x", F_DeviceMouseRawX, 1},
    {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
    {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 1},
    {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 1},

    // Platform queries
    {"device_get_tilt_x", F_DeviceGetTiltX, 0},
    {"device_get_tilt_y", F_DeviceGetTiltY, 0},
    {"device_get_tilt_z", F_DeviceGetTiltZ, 0},
    {"device_is_keypad_open", F_DeviceIsKeypadOpen, 0},

    // Services this platform does not offer
    {"facebook_init", F_NotOffered<"facebook_init">, 0},
    {"facebook_login", F_NotOffered<"facebook_login">, 2},
    {"facebook_status", F_NotOffered<"facebook_status">, 0},
    {"facebook_graph_request", F_NotOffered<"facebook_graph_request">, 4},
    {"facebook_dialog", F_NotOffered<"facebook_dialog">, 3},
    {"facebook_logout", F_NotOffered<"facebook_logout">, 0},
    {"facebook_user_id", F_NotOffered<"facebook_user_id">, 0},
    {"facebook_accesstoken", F_NotOffered<"facebook_accesstoken">, 0},
    {"facebook_launch_offerwall", F_NotOffered<"facebook_launch_offerwall">, 1},
    {"facebook_post_message", F_NotOffered<"facebook_post_message">, 7},
    {"facebook_send_invite", F_NotOffered<"facebook_send_invite">, 5},
    {"facebook_check_permission", F_NotOffered<"facebook_check_permission">, 1},
    {"facebook_request_read_permissions", F_NotOffered<"facebook_request_read_permissions">, 1},
    {"facebook_request_publish_permissions", F_NotOffered<"facebook_request_publish_permissions">, 1},

    // Pause event
    {"Quor_OSPauseEvent", F_OsIsPaused, 0},
    {"os_is_paused", F_OsIsPaused, 0},

    // Platform queries
    {"window_has_focus", F_WindowHasFocus, 0},

    // Base64 and digests
    {"base64_encode", F_Base64Encode, 1},
    {"base64_decode", F_Base64Decode, 1},
    {"md5_string_unicode", F_Md5StringUnicode, 1},
    {"md5_string_utf8", F_Md5StringUtf8, 1},
    {"md5_file", F_Md5File, 1},
    {"sha1_string_unicode", F_Sha1StringUnicode, 1},
    {"sha1_string_utf8", F_Sha1StringUtf8, 1},
    {"sha1_file", F_Sha1File, 1},

    // Platform queries
    {"os_is_network_connected", F_OsIsNetworkConnected, 0},

    // Services this platform does not offer
    {"os_powersave_enable", F_NotOffered<"os_powersave_enable">, 1},
    {"os_lock_orientation", F_NotOffered<"os_lock_orientation">, 1},
    {"analytics_event", F_NotOffered<"analytics_event">, 1},
    {"analytics_event_ext", F_NotOffered<"analytics_event_ext">, -1},
    {"winphone_tile_title", F_NotOffered<"winphone_tile_title">, 1},
    {"winphone_tile_count", F_NotOffered<"winphone_tile_count">, 1},
    {"winphone_tile_back_title", F_NotOffered<"winphone_tile_back_title">, 1},
    {"winphone_tile_back_content", F_NotOffered<"winphone_tile_back_content">, 1},
    {"winphone_tile_back_content_wide", F_NotOffered<"winphone_tile_back_content_wide">, 1},
    {"winphone_tile_front_image", F_NotOffered<"winphone_tile_front_image">, 1},
    {"winphone_tile_front_image_small", F_NotOffered<"winphone_tile_front_image_small">, 1},
    {"winphone_tile_front_image_wide", F_NotOffered<"winphone_tile_front_image_wide">, 1},
    {"winphone_tile_back_image", F_NotOffered<"winphone_tile_back_image">, 1},
    {"winphone_tile_back_image_wide", F_NotOffered<"winphone_tile_back_image_wide">, 1},
    {"winphone_tile_background_color", F_NotOffered<"winphone_tile_background_color">, 1},
    {"winphone_tile_background_colour", F_NotOffered<"winphone_tile_background_color">, 1},
    {"winphone_tile_icon_image", F_NotOffered<"winphone_tile_icon_image">, 1},
    {"winphone_tile_small_icon_image", F_NotOffered<"winphone_tile_small_icon_image">, 1},
    {"winphone_tile_wide_content", F_NotOffered<"winphone_tile_wide_content">, 2},
    {"winphone_tile_cycle_images", F_NotOffered<"winphone_tile_cycle_images">, -1},
    {"winphone_tile_small_background_image", F_NotOffered<"winphone_tile_small_background_image">, 1},
    {"gravemakerLogin", F_NotOffered<"gravemakerLogin">, 2},
    {"gravemakerSave", F_NotOffered<"gravemakerSave">, 2},
    {"gravemakerLoad", F_NotOffered<"gravemakerLoad">, 1},
    {"gravemakerIsLoggedIn", F_NotOffered<"gravemakerIsLoggedIn">, 0},
    {"gravemakerIsLoaded", F_NotOffered<"gravemakerIsLoaded">, 0},
    {"immersion_play_effect", F_NotOffered<"immersion_play_effect">, 1},
    {"immersion_stop", F_NotOffered<"immersion_stop">, 0},

    // Renderer and runtime switches, game switching
    {"kvl_release_mode", F_KvlReleaseMode, 1},
    {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
    {"application_get_position", F_ApplicationGetPosition, 0},
    {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
    {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0},
    {"qrg_player_run", F_QrgPlayerRun, 4},
    {"qrg_player_restarted", F_QrgPlayerRestarted, 0},
    {"qrg_player_launch_args", F_QrgPlayerLaunchArgs, 0},

    // Services this platform does not offer
    {"extension_stubfunc_real", F_NotOffered<"extension_stubfunc_real">, 0},
    {"extension_stubfunc_string", F_NotOffered<"extension_stubfunc_string">, 0},
    {"ps4_share_screenshot_enable", F_NotOffered<"ps4_share_screenshot_enable">, 1},
    {"ps4_share_video_enable", F_NotOffered<"ps4_share_video_enable">, 1},
    {"xboxone_get_user_count", F_NotOffered<"xboxone_get_user_count">, 0},
    {"xboxone_get_user", F_NotOffered<"xboxone_get_user">, 1},
    {"xboxone_get_activating_user", F_NotOffered<"xboxone_get_activating_user">, 1},
    {"xboxone_user_is_active", F_NotOffered<"xboxone_user_is_active">, 1},
    {"xboxone_user_is_guest", F_NotOffered<"xboxone_user_is_guest">, 1},
    {"xboxone_user_is_signed_in", F_NotOffered<"xboxone_user_is_signed_in">, 1},
    {"xboxone_user_is_remote", F_NotOffered<"xboxone_user_is_remote">, 1},
    {"xboxone_gamedisplayname_for_user", F_NotOffered<"xboxone_gamedisplayname_for_user">, 1},
    {"xboxone_appdisplayname_for_user", F_NotOffered<"xboxone_appdisplayname_for_user">, 1},
    {"xboxone_user_id_for_user", F_NotOffered<"xboxone_user_id_for_user">, 1},
    {"xboxone_agegroup_for_user", F_NotOffered<"xboxone_agegroup_for_user">, 1},
    {"xboxone_gamerscore_for_user", F_NotOffered<"xboxone_gamerscore_for_user">, 1},
    {"xboxone_reputation_for_user", F_NotOffered<"xboxone_reputation_for_user">, 1},
    {"xboxone_user_for_pad", F_NotOffered<"xboxone_user_for_pad">, 1},
    {"xboxone_pad_count_for_user", F_NotOffered<"xboxone_pad_count_for_user">, 1},
    {"xboxone_pad_for_user", F_NotOffered<"xboxone_pad_for_user">, 2},
    {"xboxone_sponsor_for_user", F_NotOffered<"xboxone_sponsor_for_user">, 2},
    {"xboxone_show_account_picker", F_NotOffered<"xboxone_show_account_picker">, 2},
    {"xboxone_sprite_add_from_gamerpicture", F_NotOffered<"xboxone_sprite_add_from_gamerpicture">, 4},
    {"xboxone_show_profile_card_for_user", F_NotOffered<"xboxone_show_profile_card_for_user">, 2},
    {"xboxone_set_savedata_user", F_NotOffered<"xboxone_set_savedata_user">, 1},
    {"xboxone_get_savedata_user", F_NotOffered<"xboxone_get_savedata_user">, 0},
    {"xboxone_get_file_error", F_NotOffered<"xboxone_get_file_error">, 0},
    {"xboxone_was_terminated", F_NotOffered<"xboxone_was_terminated">, 0},
    {"xboxone_is_suspending", F_NotOffered<"xboxone_is_suspending">, 0},
    {"xboxone_is_constrained", F_NotOffered<"xboxone_is_constrained">, 0},
    {"xboxone_suspend", F_NotOffered<"xboxone_suspend">, 0},
    {"xboxone_show_help", F_NotOffered<"xboxone_show_help">, 1},
    {"xboxone_check_privilege", F_NotOffered<"xboxone_check_privilege">, 3},
    {"xboxone_fire_event", F_NotOffered<"xboxone_fire_event">, -1},
    {"xboxone_get_stats_for_user", F_NotOffered<"xboxone_get_stats_for_user">, -1},
    {"xboxone_stats_setup", F_NotOffered<"xboxone_stats_setup">, 2},
    {"xboxone_set_rich_presence", F_NotOffered<"xboxone_set_rich_presence">, 3},
    {"xboxone_matchmaking_create", F_NotOffered<"xboxone_matchmaking_create">, 4},
    {"xboxone_matchmaking_find", F_NotOffered<"xboxone_matchmaking_find">, 3},
    {"xboxone_matchmaking_start", F_NotOffered<"xboxone_matchmaking_start">, 1},
    {"xboxone_matchmaking_stop", F_NotOffered<"xboxone_matchmaking_stop">, 1},
    {"xboxone_matchmaking_session_get_users", F_NotOffered<"xboxone_matchmaking_session_get_users">, 1},
    {"xboxone_matchmaking_session_leave", F_NotOffered<"xboxone_matchmaking_session_leave">, 1},
    {"xboxone_matchmaking_send_invites", F_NotOffered<"xboxone_matchmaking_send_invites">, 3},
    {"xboxone_matchmaking_set_joinable_session", F_NotOffered<"xboxone_matchmaking_set_joinable_session">, 2},
    {"xboxone_matchmaking_join_invite", F_NotOffered<"xboxone_matchmaking_join_invite">, 4},
    {"xboxone_chat_add_user_to_channel", F_NotOffered<"xboxone_chat_add_user_to_channel">, 2},
    {"xboxone_chat_remove_user_from_channel", F_NotOffered<"xboxone_chat_remove_user_from_channel">, 2},
    {"xboxone_chat_set_muted", F_NotOffered<"xboxone_chat_set_muted">, 1},
};

} // namespace

// Runs two start-up calls and then adds the 251 service rows in the order they are written. If
// Quor_AddVirtualKey gets id N, the device_mouse_x_to_gui row without arguments gets N + 90 and
// the one with 1 argument gets N + 134; for device_mouse_y_to_gui they are N + 91 and N + 135.
// Both pairs have to survive any tidying of the table, because removing the first pair would lower
// all ids after it by 2. The last row, xboxone_chat_set_muted, gets N + 250.
void RegisterQuorBuiltins()
{
    // This group does more than fill the registry, so calling the function has effects outside the
    // table. The call comes first, before the achievement cache is started and before any of this
    // group's rows exist. No result is looked at, so registration goes on to the next step
    // whenever the call returns.
    QuorFunctions_Start();
    // Placed ahead of the registration, so the cache's start-up has been run by the time the
    // achievement_* names and their prefixed aliases can be found in the registry. Moving it below
    // the next line would let those rows exist before it has run. As with the call above, no
    // result is checked here.
    AchievementCache_Start();
    // The name a script uses and the text given to F_NotOffered are separate: Quor_LeaveRating
    // passes "shop_leave_rating", the text of its plain twin, so both rows use one and the same
    // routine. A different text makes a different routine. Aliases can still differ in argument
    // count, as Quor_DisableAds takes 0 and ads_disable takes 1. F_UrlOpenExt serves rows with 2
    // and 3 arguments, and F_AchievementRequest serves twelve rows with counts from 0 to 5, so
    // neither may assume a single count. Rows for services not offered still hold their ids and
    // cannot be dropped.
    RegisterBuiltinRows(QUOR_BUILTINS);
}
