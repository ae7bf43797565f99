// Built-ins of features this platform does not offer: advertising, social
// networks, store and console services, phone tiles, push notifications,
// haptics, analytics and picture pickers. A game that calls them runs on:
// each checks its arguments as the feature would, may write one line on
// the DebugConsole, and answers a fixed neutral value. No state is kept.
//
// All of them are rows of one table (NOT_OFFERED_ROWS); the registration
// tables name a row's routine as F_NotOffered<"name">, and an alias names
// the row of its plain name. A name that has no row does not compile.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstddef>
#include <cstdint>

/// How a row checks its arguments. Every report is non-fatal; the answer
/// stays the row's.
enum class NotOfferedCheck : uint8_t
{
    NONE,          // no check
    COUNT,         // exactly `count` arguments, else "Illegal argument count"
    REALS,         // as COUNT, and each a Real, else "Illegal argument type"
    STRINGS,       // as COUNT, and each a String
    REALS_SLOT,    // as REALS, and the last argument truncated 0 to 4, else
                   // "Illegal advertising slot number"
    TILE_STRING,   // one String; else the row's incorrect-arguments line
    TILE_REAL,     // one Real; else the row's incorrect-arguments line
    TILE_WIDE,     // two arguments, the first a String or the second a Real
    TILE_CYCLE,    // 1 to 9 arguments, the first a String
    POWERSAVE,     // a single Real is a flag (above 0.5); else ignored
    ORIENTATION,   // the argument as a 32-bit integer (fatal reader)
    IMMERSION,     // no argument: "Too few arguments to immersion_play()"
    ANALYTICS,     // a single String is passed on; else ignored
    ANALYTICS_EXT, // event name, then String key and Real value pairs
};

/// What a row answers.
enum class NotOfferedAnswer : uint8_t
{
    ZERO,         // the Real 0
    MINUS_ONE,    // the Real -1
    EMPTY_STRING, // the String ""
    NULL_STRING,  // a String without text
    IDLE,         // the String "IDLE"
};

/// One built-in that is not offered.
struct NotOfferedRow
{
    const char* name;
    NotOfferedCheck check;
    int8_t count; // for COUNT, REALS, STRINGS, REALS_SLOT
    NotOfferedAnswer answer;
    /// Written on the DebugConsole by a right call; null for none.
    const char* line;
    /// The parameter words of the tile rows' incorrect-arguments line.
    const char* words;
};

inline constexpr const char* WINPHONE_LINE = "Windows Phone functionality not supported on this platform\n";
inline constexpr const char* WIN8_LINE = "Windows8 functionality not supported\n";
inline constexpr const char* PUSH_LINE = "Push notification functionality not supported on this platform\n";

// clang-format off
#define NO_ROW(name, check, count, answer) {name, NotOfferedCheck::check, count, NotOfferedAnswer::answer, nullptr, nullptr}
#define NO_TILE(name, check, words) {name, NotOfferedCheck::check, 0, NotOfferedAnswer::ZERO, WINPHONE_LINE, words}
#define NO_WIN8(name) {name, NotOfferedCheck::NONE, 0, NotOfferedAnswer::ZERO, WIN8_LINE, nullptr}
#define NO_CONSOLE(name) NO_ROW(name, NONE, 0, MINUS_ONE)

/// The table. Aliases (the maker-prefixed names, and
/// winphone_tile_background_colour) use the row of their plain name.
inline constexpr NotOfferedRow NOT_OFFERED_ROWS[] = {
    // Advertising
    NO_ROW("Quor_EnableAds", REALS, 5, ZERO),
    NO_ROW("ads_enable", REALS, 3, ZERO),
    NO_ROW("ads_move", REALS_SLOT, 3, ZERO),
    NO_ROW("ads_disable", REALS_SLOT, 1, ZERO),
    NO_ROW("ads_get_display_width", REALS_SLOT, 1, ZERO),
    NO_ROW("ads_get_display_height", REALS_SLOT, 1, ZERO),
    NO_ROW("ads_event", COUNT, 1, ZERO),
    NO_ROW("ads_event_preload", COUNT, 1, ZERO),
    NO_ROW("ads_interstitial_available", NONE, 0, ZERO),
    NO_ROW("ads_interstitial_display", NONE, 0, ZERO),
    NO_ROW("ads_engagement_available", NONE, 0, ZERO),
    NO_ROW("ads_engagement_launch", NONE, 0, ZERO),
    NO_ROW("ads_engagement_active", NONE, 0, ZERO),
    NO_ROW("ads_setup", NONE, 0, ZERO),
    NO_ROW("ads_set_reward_callback", NONE, 0, ZERO),
    NO_ROW("playhaven_add_notification_badge", NONE, 0, ZERO),
    NO_ROW("playhaven_hide_notification_badge", NONE, 0, ZERO),
    NO_ROW("playhaven_update_notification_badge", NONE, 0, ZERO),
    NO_ROW("playhaven_position_notification_badge", NONE, 0, ZERO),
    NO_ROW("pocketchange_display_reward", NONE, 0, ZERO),
    NO_ROW("pocketchange_display_shop", NONE, 0, ZERO),
    NO_ROW("clickable_add", NONE, 0, ZERO),
    NO_ROW("clickable_add_ext", NONE, 0, ZERO),
    NO_ROW("clickable_change", NONE, 0, ZERO),
    NO_ROW("clickable_change_ext", NONE, 0, ZERO),
    NO_ROW("clickable_delete", NONE, 0, ZERO),
    NO_ROW("clickable_exists", NONE, 0, ZERO),
    NO_ROW("clickable_set_style", NONE, 0, ZERO),
    // Store and social services
    NO_ROW("shop_leave_rating", STRINGS, 4, ZERO),
    NO_ROW("openfeint_start", COUNT, 0, ZERO),
    NO_ROW("openfeint_send_challenge", COUNT, 3, ZERO),
    NO_ROW("openfeint_send_social", COUNT, 3, ZERO),
    NO_ROW("openfeint_send_invite", COUNT, 1, ZERO),
    NO_ROW("openfeint_set_url", COUNT, 1, ZERO),
    NO_ROW("openfeint_send_result", COUNT, 2, ZERO),
    NO_ROW("openfeint_accept_challenge", COUNT, 0, EMPTY_STRING),
    NO_ROW("device_ios_get_imagename", COUNT, 0, MINUS_ONE),
    NO_ROW("device_ios_get_image", COUNT, 0, MINUS_ONE),
    NO_ROW("facebook_init", NONE, 0, ZERO),
    NO_ROW("facebook_launch_offerwall", NONE, 0, ZERO),
    NO_ROW("facebook_login", COUNT, 2, ZERO),
    NO_ROW("facebook_graph_request", COUNT, 4, ZERO),
    NO_ROW("facebook_dialog", COUNT, 3, ZERO),
    NO_ROW("facebook_post_message", COUNT, 7, ZERO),
    NO_ROW("facebook_send_invite", COUNT, 5, ZERO),
    NO_ROW("facebook_logout", COUNT, 0, ZERO),
    NO_ROW("facebook_check_permission", COUNT, 1, ZERO),
    NO_ROW("facebook_request_read_permissions", COUNT, 1, MINUS_ONE),
    NO_ROW("facebook_request_publish_permissions", COUNT, 1, MINUS_ONE),
    NO_ROW("facebook_status", NONE, 0, IDLE),
    NO_ROW("facebook_user_id", COUNT, 0, EMPTY_STRING),
    NO_ROW("facebook_accesstoken", COUNT, 0, EMPTY_STRING),
    NO_ROW("gravemakerLogin", NONE, 0, NULL_STRING),
    NO_ROW("gravemakerSave", NONE, 0, NULL_STRING),
    NO_ROW("gravemakerLoad", NONE, 0, NULL_STRING),
    NO_ROW("gravemakerIsLoggedIn", NONE, 0, NULL_STRING),
    NO_ROW("gravemakerIsLoaded", NONE, 0, NULL_STRING),
    // Device features, haptics and analytics
    NO_ROW("os_powersave_enable", POWERSAVE, 0, ZERO),
    NO_ROW("os_lock_orientation", ORIENTATION, 0, ZERO),
    NO_ROW("immersion_play_effect", IMMERSION, 0, ZERO),
    NO_ROW("immersion_stop", NONE, 0, ZERO),
    NO_ROW("analytics_event", ANALYTICS, 0, NULL_STRING),
    NO_ROW("analytics_event_ext", ANALYTICS_EXT, 0, NULL_STRING),
    NO_ROW("extension_stubfunc_real", NONE, 0, ZERO),
    NO_ROW("extension_stubfunc_string", NONE, 0, NULL_STRING),
    // Phone tiles
    NO_TILE("winphone_tile_title", TILE_STRING, "title"),
    NO_TILE("winphone_tile_back_title", TILE_STRING, "title"),
    NO_TILE("winphone_tile_back_content", TILE_STRING, "content"),
    NO_TILE("winphone_tile_back_content_wide", TILE_STRING, "content"),
    NO_TILE("winphone_tile_front_image", TILE_STRING, "filename"),
    NO_TILE("winphone_tile_front_image_small", TILE_STRING, "filename"),
    NO_TILE("winphone_tile_front_image_wide", TILE_STRING, "filename"),
    NO_TILE("winphone_tile_back_image", TILE_STRING, "filename"),
    NO_TILE("winphone_tile_back_image_wide", TILE_STRING, "filename"),
    NO_TILE("winphone_tile_icon_image", TILE_STRING, "filename"),
    NO_TILE("winphone_tile_small_icon_image", TILE_STRING, "filename"),
    NO_TILE("winphone_tile_small_background_image", TILE_STRING, "filename"),
    NO_TILE("winphone_tile_count", TILE_REAL, "count"),
    NO_TILE("winphone_tile_background_color", TILE_REAL, "color"),
    NO_TILE("winphone_tile_wide_content", TILE_WIDE, "content, index"),
    NO_TILE("winphone_tile_cycle_images", TILE_CYCLE,
            "filename1, filename2, filename3, filename4, filename5, filename6, filename7, filename8, filename9"),
    // Console services
    NO_CONSOLE("ps4_share_screenshot_enable"),
    NO_CONSOLE("ps4_share_video_enable"),
    NO_CONSOLE("xboxone_get_user_count"),
    NO_CONSOLE("xboxone_get_user"),
    NO_CONSOLE("xboxone_get_activating_user"),
    NO_CONSOLE("xboxone_user_is_active"),
    NO_CONSOLE("xboxone_user_is_guest"),
    NO_CONSOLE("xboxone_user_is_signed_in"),
    NO_CONSOLE("xboxone_user_is_remote"),
    NO_CONSOLE("xboxone_gamedisplayname_for_user"),
    NO_CONSOLE("xboxone_appdisplayname_for_user"),
    NO_CONSOLE("xboxone_user_id_for_user"),
    NO_CONSOLE("xboxone_agegroup_for_user"),
    NO_CONSOLE("xboxone_gamerscore_for_user"),
    NO_CONSOLE("xboxone_reputation_for_user"),
    NO_CONSOLE("xboxone_user_for_pad"),
    NO_CONSOLE("xboxone_pad_count_for_user"),
    NO_CONSOLE("xboxone_pad_for_user"),
    NO_CONSOLE("xboxone_sponsor_for_user"),
    NO_CONSOLE("xboxone_show_account_picker"),
    NO_CONSOLE("xboxone_sprite_add_from_gamerpicture"),
    NO_CONSOLE("xboxone_show_profile_card_for_user"),
    NO_CONSOLE("xboxone_set_savedata_user"),
    NO_CONSOLE("xboxone_get_savedata_user"),
    NO_CONSOLE("xboxone_get_file_error"),
    NO_CONSOLE("xboxone_was_terminated"),
    NO_CONSOLE("xboxone_is_suspending"),
    NO_CONSOLE("xboxone_is_constrained"),
    NO_CONSOLE("xboxone_suspend"),
    NO_CONSOLE("xboxone_show_help"),
    NO_CONSOLE("xboxone_check_privilege"),
    NO_CONSOLE("xboxone_fire_event"),
    NO_CONSOLE("xboxone_get_stats_for_user"),
    NO_CONSOLE("xboxone_stats_setup"),
    NO_CONSOLE("xboxone_set_rich_presence"),
    NO_CONSOLE("xboxone_matchmaking_create"),
    NO_CONSOLE("xboxone_matchmaking_find"),
    NO_CONSOLE("xboxone_matchmaking_start"),
    NO_CONSOLE("xboxone_matchmaking_stop"),
    NO_CONSOLE("xboxone_matchmaking_session_get_users"),
    NO_CONSOLE("xboxone_matchmaking_session_leave"),
    NO_CONSOLE("xboxone_matchmaking_send_invites"),
    NO_CONSOLE("xboxone_matchmaking_set_joinable_session"),
    NO_CONSOLE("xboxone_matchmaking_join_invite"),
    NO_CONSOLE("xboxone_chat_add_user_to_channel"),
    NO_CONSOLE("xboxone_chat_remove_user_from_channel"),
    NO_CONSOLE("xboxone_chat_set_muted"),
    // Push notifications
    {"push_local_notification", NotOfferedCheck::NONE, 0, NotOfferedAnswer::ZERO, PUSH_LINE, nullptr},
    NO_ROW("push_get_first_local_notification", NONE, 0, MINUS_ONE),
    NO_ROW("push_get_next_local_notification", NONE, 0, MINUS_ONE),
    NO_ROW("push_cancel_local_notification", NONE, 0, MINUS_ONE),
    // Windows 8 tiles, app bar, sharing, settings and search
    NO_WIN8("win8_livetile_tile_notification"),
    NO_WIN8("win8_livetile_tile_clear"),
    NO_WIN8("win8_livetile_badge_notification"),
    NO_WIN8("win8_livetile_badge_clear"),
    NO_WIN8("win8_livetile_queue_enable"),
    NO_WIN8("win8_appbar_enable"),
    NO_WIN8("win8_appbar_add_element"),
    NO_WIN8("win8_appbar_remove_element"),
    NO_WIN8("win8_share_image"),
    NO_WIN8("win8_share_screenshot"),
    NO_WIN8("win8_share_file"),
    NO_WIN8("win8_share_url"),
    NO_WIN8("win8_share_text"),
    NO_WIN8("win8_settingscharm_add_entry"),
    NO_WIN8("win8_settingscharm_add_html_entry"),
    NO_WIN8("win8_settingscharm_add_xaml_entry"),
    NO_WIN8("win8_settingscharm_set_xaml_property"),
    NO_WIN8("win8_settingscharm_get_xaml_property"),
    NO_WIN8("win8_settingscharm_remove_entry"),
    NO_WIN8("win8_search_enable"),
    NO_WIN8("win8_search_disable"),
    NO_WIN8("win8_search_add_suggestions"),
    NO_WIN8("win8_device_touchscreen_available"),
    NO_WIN8("win8_secondarytile_pin"),
    NO_WIN8("win8_secondarytile_delete"),
    NO_WIN8("win8_secondarytile_badge_notification"),
    NO_WIN8("win8_livetile_notification_begin"),
    NO_WIN8("win8_livetile_notification_secondary_begin"),
    NO_WIN8("win8_livetile_notification_expiry"),
    NO_WIN8("win8_livetile_notification_tag"),
    NO_WIN8("win8_livetile_notification_text_add"),
    NO_WIN8("win8_livetile_notification_image_add"),
    NO_WIN8("win8_livetile_notification_end"),
};

#undef NO_ROW
#undef NO_TILE
#undef NO_WIN8
#undef NO_CONSOLE
// clang-format on

inline constexpr size_t NOT_OFFERED_ROW_COUNT = sizeof(NOT_OFFERED_ROWS) / sizeof(NOT_OFFERED_ROWS[0]);

/// The row named `name`, or null.
const NotOfferedRow* NotOffered_Find(const char* name);

/// Runs a row: its checks, its line, its answer.
void NotOffered_Call(const NotOfferedRow& row, ScriptValue* result, int argc, ScriptValue* args);

/// A built-in's name as a template argument.
template <size_t N> struct NotOfferedName
{
    char text[N];
    consteval NotOfferedName(const char (&name)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = name[i];
    }
};

/// The index of the row named `name`; the table's size when none.
consteval size_t NotOffered_Index(const char* name)
{
    for (size_t i = 0; i < NOT_OFFERED_ROW_COUNT; ++i) {
        const char* a = NOT_OFFERED_ROWS[i].name;
        size_t k = 0;
        while (a[k] != '\0' && a[k] == name[k])
            ++k;
        if (a[k] == name[k])
            return i;
    }
    return NOT_OFFERED_ROW_COUNT;
}

/// The routine of the row `Name`.
template <NotOfferedName Name>
void F_NotOffered(ScriptValue* result, CInstance* /*self*/, CInstance* /*other*/, int argc, ScriptValue* args)
{
    constexpr size_t index = NotOffered_Index(Name.text);
    static_assert(index < NOT_OFFERED_ROW_COUNT, "no such row among the built-ins that are not offered");
    NotOffered_Call(NOT_OFFERED_ROWS[index], result, argc, args);
}
