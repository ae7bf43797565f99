// The scripts that write "settings.ini" after start-up: the touch-pad
// positions, a finished game's place in the high scores, and the window's
// full-screen state. The file is opened and closed around each group of
// writes.
#include "Files/Exec/Exec_Game.h"
#include "Files/IO/IO_Ini.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Settings.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

#include <string>

namespace game::routines {

namespace {

constexpr int HIGHSCORE_PLACES = 10;

std::string PlaceKey(Context& c, const char* prefix, double place)
{
    return std::string(prefix) + c.Call(BI_string, place).Text();
}

} // namespace

// save_interface(left_x, left_y, right_x, right_y): keeps the touch pads'
// positions, as numbers, in the globals and the file.
ScriptValue* kvl_Script_save_interface(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args)
{
    Context c(self, other);
    static constexpr int32_t GLOBALS[] = {GLOBAL_settings_interface_pad_left_x, GLOBAL_settings_interface_pad_left_y,
                                          GLOBAL_settings_interface_pad_right_x, GLOBAL_settings_interface_pad_right_y};
    static constexpr const char* KEYS[] = {"pad_left_x", "pad_left_y", "pad_right_x", "pad_right_y"};
    for (int i = 0; i < 4; i++)
        Context::SetGlobal(GLOBALS[i], c.Call(BI_real, ScriptArgument(argc, args, i)));
    Ini_Open(SETTINGS_FILE);
    for (int i = 0; i < 4; i++)
        Ini_WriteReal("interface", KEYS[i], Context::GlobalReal(GLOBALS[i]));
    c.Call(BI_ini_close);
    return result;
}

// save_highscore(name, points): enters a finished game in the high scores;
// an equal score goes ahead of the one already there. The name loses its
// line breaks and "#"s, and an empty one becomes "<Empty>".
ScriptValue* kvl_Script_save_highscore(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args)
{
    Context c(self, other);
    c.SetSlot(SLOT_name, ScriptArgument(argc, args, 0));
    c.SetSlot(SLOT_points, ScriptArgument(argc, args, 1));
    c.SetSlot(SLOT_name, c.Call(BI_string_replace_all, Value::CopyOf(c.Slot(SLOT_name)), "\n", ""));
    c.SetSlot(SLOT_name, c.Call(BI_string_replace_all, Value::CopyOf(c.Slot(SLOT_name)), "#", ""));
    if (Eq(Value::CopyOf(c.Slot(SLOT_name)), Value("")))
        c.SetSlot(SLOT_name, "<Empty>");

    Value scores = Context::GlobalValue(GLOBAL_highscores_scores);
    Value names = Context::GlobalValue(GLOBAL_highscores_names);
    for (c.SetSlot(SLOT_i, 0); Lt(c.SlotReal(SLOT_i), HIGHSCORE_PLACES); c.SetSlot(SLOT_i, c.SlotReal(SLOT_i) + 1)) {
        Value place = Value::CopyOf(c.Slot(SLOT_i));
        c.SetSlot(SLOT_value, c.Call(BI_ds_list_find_value, scores, place));
        double points = c.Call(BI_real, Value::CopyOf(c.Slot(SLOT_points))).Real();
        double entry = c.Call(BI_real, Value::CopyOf(c.Slot(SLOT_value))).Real();
        if (!Ge(points, entry))
            continue;
        c.Call(BI_ds_list_insert, scores, place, Value::CopyOf(c.Slot(SLOT_points)));
        c.Call(BI_ds_list_insert, names, place, Value::CopyOf(c.Slot(SLOT_name)));
        c.Call(BI_ds_list_delete, scores, HIGHSCORE_PLACES);
        c.Call(BI_ds_list_delete, names, HIGHSCORE_PLACES);
        Ini_Open(SETTINGS_FILE);
        for (c.SetSlot(SLOT_l, 0); Lt(c.SlotReal(SLOT_l), HIGHSCORE_PLACES);
             c.SetSlot(SLOT_l, c.SlotReal(SLOT_l) + 1)) {
            double l = c.SlotReal(SLOT_l);
            Ini_WriteReal("highscores", PlaceKey(c, "score_", l).c_str(),
                          c.Call(BI_real, c.Call(BI_ds_list_find_value, scores, l)).Real());
            c.Call(BI_ini_write_string, "highscores", PlaceKey(c, "name_", l).c_str(),
                   c.Call(BI_string, c.Call(BI_ds_list_find_value, names, l)));
        }
        c.Call(BI_ini_close);
        break;
    }
    CallExtension(c, BI_GoogleAnalytics_SendEventExt, "Ending", "Name", Value::CopyOf(c.Slot(SLOT_name)),
                  Value::CopyOf(c.Slot(SLOT_points)));
    return result;
}

// fullscreen_detect(): on a desktop, follows a change of the window's
// full-screen state (Alt+Enter) into the setting, the file and the options
// screen's toggle.
ScriptValue* kvl_Script_fullscreen_detect(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (!Context::GlobalFlag(GLOBAL_dev_desktop))
        return result;
    Value full = c.Call(BI_window_get_fullscreen);
    if (Eq(Context::GlobalValue(GLOBAL_settings_screen_full), full))
        return result;
    Context::SetGlobal(GLOBAL_settings_screen_full, full);
    Ini_Open(SETTINGS_FILE);
    Ini_WriteReal("screen", "full", Context::GlobalReal(GLOBAL_settings_screen_full));
    c.Call(BI_ini_close);
    c.With(asset::obj_options_fullscreen, [&] {
        c.SetSlot(SLOT_state, Context::GlobalValue(GLOBAL_settings_screen_full));
        c.SetSlot(SLOT_update, 1);
    });
    return result;
}

} // namespace game::routines
