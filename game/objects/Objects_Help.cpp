// The help screen: a scrolling page on the controls (keyboard and mouse on
// a desktop, the touch pads on a phone or tablet), the three kinds of
// ammunition with a picture of each shell, the goal and the score. A Back
// button at the top and at the bottom returns to the pause screen; Escape
// and Backspace press the top one.
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

#include <initializer_list>

namespace game::routines {

namespace {

// The line spacing of the page, half the framework's.
constexpr double LINE_GAP = 40;
// A shell picture's size, and how far its left edge stands before the
// start of its centred line.
constexpr double SHELL_SIZE = 35;
constexpr double SHELL_MARGIN = 40;

constexpr const char* EMPTY_LINE = "nil";

void AddLines(Context& c, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        Menu_Add(c, line);
}

ScriptValue* Title(CInstance* self, CInstance* other, ScriptValue* result, const char* text)
{
    Context c(self, other);
    Button_CreateTitle(c, text);
    return result;
}

// An ammunition line: white text that cannot be chosen.
ScriptValue* AmmoLine(CInstance* self, CInstance* other, ScriptValue* result, const char* text)
{
    Context c(self, other);
    c.SetSlot(SLOT_font, asset::fnt_menu_txt);
    c.SetSlot(SLOT_text_on, text);
    c.SetSlot(SLOT_text_off, Value::CopyOf(c.Slot(SLOT_text_on)));
    c.SetSlot(SLOT_colour_on, COLOUR_WHITE);
    c.SetSlot(SLOT_colour_off, COLOUR_WHITE);
    c.SetSlot(SLOT_colour_hover, COLOUR_HOVER);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_selectable, 0);
    return result;
}

// The line's text, then its shell 35 pixels square, left of the text, on
// the line's scrolled row.
ScriptValue* AmmoDraw(CInstance* self, CInstance* other, ScriptValue* result, int32_t shell)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    double half = c.Call(BI_string_width, Value::CopyOf(c.Slot(SLOT_text))).Real() * 0.5;
    c.Call(BI_draw_sprite_stretched, shell, 0, c.GetReal(VAR_x) - (half + SHELL_MARGIN),
           c.GetReal(VAR_y) - c.SlotReal(SLOT_offset), SHELL_SIZE, SHELL_SIZE);
    return result;
}

ScriptValue* Back(CInstance* self, CInstance* other, ScriptValue* result)
{
    Context c(self, other);
    Button_PressFirst(c, asset::obj_help_back);
    return result;
}

} // namespace

// Create: the framework's Create and the title.
ScriptValue* kvl_Object_obj_help_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_title, "Help");
    return result;
}

// Room start: the page at half the usual spacing.
ScriptValue* kvl_Object_obj_help_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_gap, LINE_GAP);
    c.SetSlot(SLOT_scroll, Value::CopyOf(c.Slot(SLOT_gap)));

    Menu_Add(c, asset::obj_help_back);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, asset::obj_help_controls_title);
    Menu_Add(c, EMPTY_LINE);
    if (Context::GlobalFlag(GLOBAL_dev_desktop)) {
        AddLines(c, {"W,A,S,D - Move Character", "Arrow Keys - Move Character", "Left Mouse - Fire Shotgun",
                     "Right Mouse - Punch", "Q/Scroll - Change Weapon", "E - 00 Shot Ammo", "R - Bird Shot Ammo",
                     "T - Slug Shot Ammo", "Double Tap Down - Slide Ladder"});
    } else if (TruthyTruncated(Context::GlobalReal(GLOBAL_dev_tablet)) ||
               TruthyTruncated(Context::GlobalReal(GLOBAL_dev_phone))) {
        AddLines(c, {"Left Pad - Move Character", "Right Pad - Fire Shotgun", "Tap - Punch", "Swipe Up - Jump",
                     "Tap Shell - Change Ammo Type", "Swipe Down - Slide Ladder"});
    }
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, asset::obj_help_ammo_title);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, asset::obj_help_ammo_00);
    Menu_Add(c, asset::obj_help_ammo_bird);
    Menu_Add(c, asset::obj_help_ammo_slug);
    Menu_Add(c, EMPTY_LINE);
    Menu_Add(c, asset::obj_help_goal_title);
    Menu_Add(c, EMPTY_LINE);
    AddLines(c, {"1) Survive as long as possible", "2) Kill as many demons as possible",
                 "3) Your final score will be (time x agression)", "4) Survive as least 4 seconds",
                 "5) Camping will result in spontaneous combustion", EMPTY_LINE});
    Menu_Add(c, asset::obj_help_score_title);
    Menu_Add(c, EMPTY_LINE);
    AddLines(c, {"Survival Time - Number of seconds you survived", "Agression - Average demons killed per 2 seconds",
                 "0 = No Agression", "1 - Average Agression", "2 - Extreme Agression", EMPTY_LINE});
    Menu_Add(c, asset::obj_help_back);
    c.Call(BI_event_inherited);
    return result;
}

// Escape and Backspace: the top Back button, so the screen is left once.
ScriptValue* kvl_Object_obj_help_KeyPress_27(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return Back(self, other, result);
}

ScriptValue* kvl_Object_obj_help_KeyPress_8(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return Back(self, other, result);
}

// Back: to the pause screen.
ScriptValue* kvl_Object_obj_help_back_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_back, "Back", COLOUR_BACK, COLOUR_BACK, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_help_back_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] { CallScript(c, kvl_Script_menu_pop); });
    return result;
}

ScriptValue* kvl_Object_obj_help_controls_title_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                         ScriptValue**)
{
    return Title(self, other, result, "Controls");
}

ScriptValue* kvl_Object_obj_help_ammo_title_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    return Title(self, other, result, "Ammo Types");
}

ScriptValue* kvl_Object_obj_help_goal_title_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    return Title(self, other, result, "Goal");
}

ScriptValue* kvl_Object_obj_help_score_title_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    return Title(self, other, result, "Score");
}

ScriptValue* kvl_Object_obj_help_ammo_00_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return AmmoLine(self, other, result, "00 Shot - Medium spread and damage");
}

ScriptValue* kvl_Object_obj_help_ammo_00_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    return AmmoDraw(self, other, result, asset::spr_gun_bullet);
}

ScriptValue* kvl_Object_obj_help_ammo_bird_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    return AmmoLine(self, other, result, "Bird Shot - Wide Spread and low damage");
}

ScriptValue* kvl_Object_obj_help_ammo_bird_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return AmmoDraw(self, other, result, asset::spr_bird_bullet);
}

ScriptValue* kvl_Object_obj_help_ammo_slug_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    return AmmoLine(self, other, result, "Slug Shot - Minimum Spread and high damage");
}

ScriptValue* kvl_Object_obj_help_ammo_slug_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return AmmoDraw(self, other, result, asset::spr_slug_bullet);
}

} // namespace game::routines
