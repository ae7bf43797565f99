// Registration table of the Windows 8 tile, app bar, share, settings and search built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
//
// None of these features exists on the desktop: every row runs its row of
// the table of built-ins that are not offered (Function_NotOffered.h).
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_NotOffered.h"
#include "Files/Function/Registry/Function_Registry.h"

namespace {

// 33 rows.
const BuiltinRow WIN8_BUILTINS[] = {
    {"win8_livetile_tile_notification", F_NotOffered<"win8_livetile_tile_notification">, 4},
    {"win8_livetile_tile_clear", F_NotOffered<"win8_livetile_tile_clear">, 0},
    {"win8_livetile_badge_notification", F_NotOffered<"win8_livetile_badge_notification">, 1},
    {"win8_livetile_badge_clear", F_NotOffered<"win8_livetile_badge_clear">, 0},
    {"win8_livetile_queue_enable", F_NotOffered<"win8_livetile_queue_enable">, 1},
    {"win8_appbar_enable", F_NotOffered<"win8_appbar_enable">, 1},
    {"win8_appbar_add_element", F_NotOffered<"win8_appbar_add_element">, 6},
    {"win8_appbar_remove_element", F_NotOffered<"win8_appbar_remove_element">, 1},
    {"win8_share_image", F_NotOffered<"win8_share_image">, 3},
    {"win8_share_screenshot", F_NotOffered<"win8_share_screenshot">, 2},
    {"win8_share_file", F_NotOffered<"win8_share_file">, 3},
    {"win8_share_url", F_NotOffered<"win8_share_url">, 3},
    {"win8_share_text", F_NotOffered<"win8_share_text">, 3},
    {"win8_settingscharm_add_entry", F_NotOffered<"win8_settingscharm_add_entry">, 2},
    {"win8_settingscharm_add_html_entry", F_NotOffered<"win8_settingscharm_add_html_entry">, 3},
    {"win8_settingscharm_add_xaml_entry", F_NotOffered<"win8_settingscharm_add_xaml_entry">, 4},
    {"win8_settingscharm_set_xaml_property", F_NotOffered<"win8_settingscharm_set_xaml_property">, 4},
    {"win8_settingscharm_get_xaml_property", F_NotOffered<"win8_settingscharm_get_xaml_property">, 3},
    {"win8_settingscharm_remove_entry", F_NotOffered<"win8_settingscharm_remove_entry">, 1},
    {"win8_search_enable", F_NotOffered<"win8_search_enable">, 1},
    {"win8_search_disable", F_NotOffered<"win8_search_disable">, 0},
    {"win8_search_add_suggestions", F_NotOffered<"win8_search_add_suggestions">, 1},
    {"win8_device_touchscreen_available", F_NotOffered<"win8_device_touchscreen_available">, 0},
    {"win8_secondarytile_pin", F_NotOffered<"win8_secondarytile_pin">, 8},
    {"win8_secondarytile_delete", F_NotOffered<"win8_secondarytile_delete">, 1},
    {"win8_secondarytile_badge_notification", F_NotOffered<"win8_secondarytile_badge_notification">, 2},
    {"win8_livetile_notification_begin", F_NotOffered<"win8_livetile_notification_begin">, 1},
    {"win8_livetile_notification_secondary_begin", F_NotOffered<"win8_livetile_notification_secondary_begin">, 2},
    {"win8_livetile_notification_expiry", F_NotOffered<"win8_livetile_notification_expiry">, 1},
    {"win8_livetile_notification_tag", F_NotOffered<"win8_livetile_notification_tag">, 1},
    {"win8_livetile_notification_text_add", F_NotOffered<"win8_livetile_notification_text_add">, 1},
    {"win8_livetile_notification_image_add", F_NotOffered<"win8_livetile_notification_image_add">, 1},
    {"win8_livetile_notification_end", F_NotOffered<"win8_livetile_notification_end">, 0},
};

} // namespace

void RegisterWin8Builtins()
{
    RegisterBuiltinRows(WIN8_BUILTINS);
}
