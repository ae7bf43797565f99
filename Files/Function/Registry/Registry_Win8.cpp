// Registration table of the Windows 8 tile, app bar, share, settings and search built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row. Rows not written yet answer the built-in's neutral
// result through a placeholder.
//
// Every row shares one routine: none of these features exists on the desktop.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Registry.h"

namespace {

// 33 rows.
const BuiltinRow WIN8_BUILTINS[] = {
    {"win8_livetile_tile_notification", F_Placeholder_Zero, 4},
    {"win8_livetile_tile_clear", F_Placeholder_Zero, 0},
    {"win8_livetile_badge_notification", F_Placeholder_Zero, 1},
    {"win8_livetile_badge_clear", F_Placeholder_Zero, 0},
    {"win8_livetile_queue_enable", F_Placeholder_Zero, 1},
    {"win8_appbar_enable", F_Placeholder_Zero, 1},
    {"win8_appbar_add_element", F_Placeholder_Zero, 6},
    {"win8_appbar_remove_element", F_Placeholder_Zero, 1},
    {"win8_share_image", F_Placeholder_Zero, 3},
    {"win8_share_screenshot", F_Placeholder_Zero, 2},
    {"win8_share_file", F_Placeholder_Zero, 3},
    {"win8_share_url", F_Placeholder_Zero, 3},
    {"win8_share_text", F_Placeholder_Zero, 3},
    {"win8_settingscharm_add_entry", F_Placeholder_Zero, 2},
    {"win8_settingscharm_add_html_entry", F_Placeholder_Zero, 3},
    {"win8_settingscharm_add_xaml_entry", F_Placeholder_Zero, 4},
    {"win8_settingscharm_set_xaml_property", F_Placeholder_Zero, 4},
    {"win8_settingscharm_get_xaml_property", F_Placeholder_Zero, 3},
    {"win8_settingscharm_remove_entry", F_Placeholder_Zero, 1},
    {"win8_search_enable", F_Placeholder_Zero, 1},
    {"win8_search_disable", F_Placeholder_Zero, 0},
    {"win8_search_add_suggestions", F_Placeholder_Zero, 1},
    {"win8_device_touchscreen_available", F_Placeholder_Zero, 0},
    {"win8_secondarytile_pin", F_Placeholder_Zero, 8},
    {"win8_secondarytile_delete", F_Placeholder_Zero, 1},
    {"win8_secondarytile_badge_notification", F_Placeholder_Zero, 2},
    {"win8_livetile_notification_begin", F_Placeholder_Zero, 1},
    {"win8_livetile_notification_secondary_begin", F_Placeholder_Zero, 2},
    {"win8_livetile_notification_expiry", F_Placeholder_Zero, 1},
    {"win8_livetile_notification_tag", F_Placeholder_Zero, 1},
    {"win8_livetile_notification_text_add", F_Placeholder_Zero, 1},
    {"win8_livetile_notification_image_add", F_Placeholder_Zero, 1},
    {"win8_livetile_notification_end", F_Placeholder_Zero, 0},
};

} // namespace

void RegisterWin8Builtins()
{
    RegisterBuiltinRows(WIN8_BUILTINS);
}
