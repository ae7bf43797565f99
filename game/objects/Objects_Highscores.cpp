// The local high-score table: one line per stored score that is not 0,
// best first and labelled 1st, 2nd, ...; a Back button that returns to the
// pause screen (a game is paused underneath) or to the score screen; and a
// Reset button, while there is anything to reset, that asks before the
// scores are deleted.
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

namespace game::routines {

namespace {

// The table's rows are closer than the framework's.
constexpr double ROW_GAP = 70;

// Where a line's text starts and its place label ends, left of the centre
// line; the label stands a little higher.
constexpr double TEXT_LEFT = 30;
constexpr double LABEL_RIGHT = 40;
constexpr double LABEL_RISE = 5;

constexpr double COLOUR_RESET = 255;
constexpr double COLOUR_LABEL = 65535;

constexpr int ALIGN_LEFT = 0;
constexpr int ALIGN_RIGHT = 2;

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

// The ending of a place number: 1st, 2nd, 3rd, 4th ... 10th.
const char* PlaceEnding(double place)
{
    if (Eq(place, 1))
        return "st";
    if (Eq(place, 2))
        return "nd";
    if (Eq(place, 3))
        return "rd";
    return "th";
}

ScriptValue* Back(CInstance* self, CInstance* other, ScriptValue* result)
{
    Context c(self, other);
    Button_PressAll(c, asset::obj_highscores_back);
    return result;
}

} // namespace

ScriptValue* kvl_Object_obj_highscores_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_scores, c.Call(BI_ds_list_create));
    return result;
}

// Room start: the table made afresh from the two lists as they are now.
ScriptValue* kvl_Object_obj_highscores_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_gap, ROW_GAP);
    c.SetSlot(SLOT_scroll, Own(c, SLOT_gap));
    Menu_Add(c, asset::obj_highscores_back);

    Value scores = Context::GlobalValue(GLOBAL_highscores_scores);
    Value names = Context::GlobalValue(GLOBAL_highscores_names);
    for (c.SetSlot(SLOT_i, 0); Lt(c.SlotReal(SLOT_i), c.Call(BI_ds_list_size, scores).Real());
         c.SetSlot(SLOT_i, c.SlotReal(SLOT_i) + 1)) {
        c.SetSlot(SLOT_name, c.Call(BI_ds_list_find_value, names, Own(c, SLOT_i)));
        c.SetSlot(SLOT_value, c.Call(BI_ds_list_find_value, scores, Own(c, SLOT_i)));
        // A score of 0 is an empty place.
        if (Truthy(c.Call(BI_is_undefined, Own(c, SLOT_value))) || Eq(c.Call(BI_real, Own(c, SLOT_value)).Real(), 0))
            continue;
        c.Call(BI_ds_list_add, Own(c, SLOT_scores),
               Own(c, SLOT_name) + Value(" - ") + c.Call(BI_string, Own(c, SLOT_value)));
        Menu_Add(c, asset::obj_highscores_score);
    }
    bool listed = Gt(c.Call(BI_ds_list_size, Own(c, SLOT_scores)).Real(), 0);
    if (listed)
        Menu_Add(c, asset::obj_highscores_clear);

    c.Call(BI_event_inherited);

    // The items between Back and Reset are the table's lines.
    double items = c.Call(BI_ds_list_size, Own(c, SLOT_select)).Real();
    for (c.SetSlot(SLOT_i, 1); Lt(c.SlotReal(SLOT_i), items - 1); c.SetSlot(SLOT_i, c.SlotReal(SLOT_i) + 1)) {
        CInstance* line = Menu_ItemAt(c, c.SlotReal(SLOT_i));
        if (line == nullptr)
            continue;
        Context::SetSlot(line, SLOT_text_on,
                         c.Call(BI_ds_list_find_value, Own(c, SLOT_scores), c.SlotReal(SLOT_i) - 1));
        Context::SetSlot(line, SLOT_text_off, Value::CopyOf(Context::Slot(line, SLOT_text_on)));
        Context::SetSlot(line, SLOT_update, 1);
        c.SetSlot(SLOT_index, Own(c, SLOT_i));
        c.SetSlot(SLOT_text, c.Call(BI_string, Own(c, SLOT_index)) + Value(PlaceEnding(c.SlotReal(SLOT_index))));
        Context::SetSlot(line, SLOT_count, Own(c, SLOT_text));
    }
    c.SetSlot(SLOT_title, listed ? "Local Highscores" : "No Local Highscores");
    return result;
}

// Escape and Backspace: Back.
ScriptValue* kvl_Object_obj_highscores_KeyPress_27(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    return Back(self, other, result);
}

ScriptValue* kvl_Object_obj_highscores_KeyPress_8(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return Back(self, other, result);
}

ScriptValue* kvl_Object_obj_highscores_back_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_back, "Back", COLOUR_BACK, COLOUR_BACK, COLOUR_HOVER});
    return result;
}

// Back: to the pause screen when a game is paused underneath, else to the
// score screen, which kept its state.
ScriptValue* kvl_Object_obj_highscores_back_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] {
        if (Truthy(CallScript(c, kvl_Script_menu_exists, asset::lvl_cement)) ||
            Truthy(CallScript(c, kvl_Script_menu_exists, asset::lvl_legacy)))
            CallScript(c, kvl_Script_menu_pop_to, asset::rm_pause);
        else if (Truthy(CallScript(c, kvl_Script_menu_exists, asset::rm_score)))
            CallScript(c, kvl_Script_menu_pop_to, asset::rm_score);
    });
    return result;
}

// A table line: the entry's text with its place label; never chosen.
ScriptValue* kvl_Object_obj_highscores_score_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_font, asset::fnt_score_highscore);
    c.SetSlot(SLOT_text_on, "Highscore");
    c.SetSlot(SLOT_text_off, Own(c, SLOT_text_on));
    c.SetSlot(SLOT_count, "");
    c.SetSlot(SLOT_colour_on, COLOUR_WHITE);
    c.SetSlot(SLOT_colour_off, COLOUR_WHITE);
    c.SetSlot(SLOT_colour_hover, COLOUR_HOVER);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_selectable, 0);
    return result;
}

// Draw, in place of the button's: the text starts left of the centre line
// and the place label ends before it.
ScriptValue* kvl_Object_obj_highscores_score_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    double x = c.GetReal(VAR_x);
    double y = c.GetReal(VAR_y) - c.SlotReal(SLOT_offset);
    GR_Text_SetFont(static_cast<int32_t>(c.SlotReal(SLOT_font)));
    c.Call(BI_draw_set_colour, Own(c, SLOT_colour));
    GR_Draw_SetAlpha(static_cast<float>(Context::GlobalReal(GLOBAL_screen_alpha)));
    GR_Text_SetHAlign(ALIGN_LEFT);
    c.Call(BI_draw_text, x - TEXT_LEFT, y, Own(c, SLOT_text));

    GR_Text_SetHAlign(ALIGN_RIGHT);
    GR_Text_SetFont(asset::fnt_score_count);
    c.Call(BI_draw_set_colour, COLOUR_LABEL);
    c.Call(BI_draw_text, x - LABEL_RIGHT, y - LABEL_RISE, Own(c, SLOT_count));
    GR_Text_SetHAlign(ALIGN_LEFT);
    return result;
}

ScriptValue* kvl_Object_obj_highscores_clear_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_heading, "Reset", COLOUR_RESET, COLOUR_RESET, COLOUR_HOVER});
    return result;
}

// Reset: asks first.
ScriptValue* kvl_Object_obj_highscores_clear_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] { CallScript(c, kvl_Script_menu_push, asset::rm_clear); });
    return result;
}

} // namespace game::routines
