// The question before the high scores are deleted: Back (or Escape, or
// Backspace) returns to the table unchanged; Reset empties both lists,
// writes ten empty places into "settings.ini" and returns to the table,
// which is then made again, empty.
#include "Files/Exec/Exec_Game.h"
#include "Files/IO/IO_Ini.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Settings.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

#include <string>

namespace game::routines {

namespace {

// The page's lines are half the framework's distance apart.
constexpr double LINE_GAP = 40;
constexpr int HIGHSCORE_PLACES = 10;
constexpr double COLOUR_RESET = 255;

constexpr const char* EMPTY_LINE = "nil";

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

std::string PlaceKey(Context& c, const char* prefix)
{
    return std::string(prefix) + c.Call(BI_string, Own(c, SLOT_i)).Text();
}

ScriptValue* Back(CInstance* self, CInstance* other, ScriptValue* result)
{
    Context c(self, other);
    Button_PressAll(c, asset::obj_clear_back);
    return result;
}

} // namespace

ScriptValue* kvl_Object_obj_clear_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_title, "Clear Scores");
    return result;
}

// Room start: Back, the warning between blank lines, then Reset.
ScriptValue* kvl_Object_obj_clear_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_gap, LINE_GAP);
    c.SetSlot(SLOT_scroll, Own(c, SLOT_gap));
    Menu_Add(c, asset::obj_clear_back);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, "All High Scores will be deleted and cannot be recovered.");
    Menu_Add(c, "Are you sure you want to continue?");
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, asset::obj_clear_confirm);
    c.Call(BI_event_inherited);
    return result;
}

// Escape and Backspace: Back.
ScriptValue* kvl_Object_obj_clear_KeyPress_27(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    return Back(self, other, result);
}

ScriptValue* kvl_Object_obj_clear_KeyPress_8(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return Back(self, other, result);
}

ScriptValue* kvl_Object_obj_clear_back_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_back, "Back", COLOUR_BACK, COLOUR_BACK, COLOUR_HOVER});
    return result;
}

// Back: to the table, nothing changed.
ScriptValue* kvl_Object_obj_clear_back_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] { CallScript(c, kvl_Script_menu_pop); });
    return result;
}

ScriptValue* kvl_Object_obj_clear_confirm_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_heading, "Reset", COLOUR_RESET, COLOUR_RESET, COLOUR_HOVER});
    return result;
}

// Reset: the lists and the file change together, ten empty places in
// each, and the table is shown again.
ScriptValue* kvl_Object_obj_clear_confirm_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] {
        Value names = Context::GlobalValue(GLOBAL_highscores_names);
        Value scores = Context::GlobalValue(GLOBAL_highscores_scores);
        Ini_Open(SETTINGS_FILE);
        c.Call(BI_ds_list_clear, names);
        c.Call(BI_ds_list_clear, scores);
        c.Call(BI_ini_section_delete, "highscores");
        for (c.SetSlot(SLOT_i, 0); Lt(c.SlotReal(SLOT_i), HIGHSCORE_PLACES);
             c.SetSlot(SLOT_i, c.SlotReal(SLOT_i) + 1)) {
            Ini_WriteReal("highscores", PlaceKey(c, "score_").c_str(), 0);
            c.Call(BI_ini_write_string, "highscores", PlaceKey(c, "name_").c_str(), "");
        }
        // Read back what was just written: the empty name and the score 0.
        for (c.SetSlot(SLOT_i, 0); Lt(c.SlotReal(SLOT_i), HIGHSCORE_PLACES);
             c.SetSlot(SLOT_i, c.SlotReal(SLOT_i) + 1)) {
            c.Call(BI_ds_list_add, names, c.Call(BI_ini_read_string, "highscores", PlaceKey(c, "name_").c_str(), ""));
            c.Call(BI_ds_list_add, scores, Ini_ReadReal("highscores", PlaceKey(c, "score_").c_str(), 0));
        }
        c.Call(BI_ini_close);
        CallScript(c, kvl_Script_menu_pop);
    });
    return result;
}

} // namespace game::routines
