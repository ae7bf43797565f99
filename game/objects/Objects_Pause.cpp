// The pause screen over a running level: Resume, Options, End Level, High
// Scores, About, Help and, where the platform lets a game quit, Quit. M,
// Escape and Backspace resume as the Resume button does.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

namespace game::routines {

namespace {

// Runs the pause menu as a set of small objects, one for the screen and one per item. When the
// room starts, the screen object adds its items to a list and hands over to its inherited event.
// Each item then works through a pair of events: Create sets up its label and colours, and Step
// passes Button_Act the action to run. Those actions share the menu stack: Options, High Scores,
// About and Help push a room on it, while Resume and End Level pop it to its root. Quit bypasses
// the stack and ends the game.
constexpr double BACK_COLOUR = 4235519;

// The one colour fills two of the button's three colour fields, and the third is always
// COLOUR_HOVER, so callers choose only the colour outside hovering.
void CreateButton(CInstance* self, CInstance* other, int32_t font, const char* text, double colour)
{
    Context c(self, other);
    Button_Create(c, {font, text, colour, colour, COLOUR_HOVER});
}

void MenuButton(CInstance* self, CInstance* other, const char* text)
{
    CreateButton(self, other, asset::fnt_menu_btn, text, COLOUR_WHITE);
}

// Leaves it to Button_Act whether the action runs in this step. The lambda holds the context and
// the action by reference, and both are gone once this call returns, so it must not be kept for a
// later step.
template <typename Action> void Act(CInstance* self, CInstance* other, Action&& action)
{
    Context c(self, other);
    Button_Act(c, [&] { action(c); });
}

void Push(Context& c, int32_t room)
{
    CallScript(c, kvl_Script_menu_push, room);
}

// Presses the Resume button instead of popping the stack here, so the keys and the button share
// the one action in obj_pause_back's Step. A change to what resuming does belongs there.
ScriptValue* Resume(CInstance* self, CInstance* other, ScriptValue* result)
{
    Context c(self, other);
    Button_PressAll(c, asset::obj_pause_back);
    return result;
}

} // namespace

// Create: the framework's Create and the title.
ScriptValue* kvl_Object_obj_pause_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    // Goes before the title, so that a title set by the inherited event cannot replace this one.
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_title, "Game Paused");
    return result;
}

// Room start: the seven items (Quit only where a game may quit).
ScriptValue* kvl_Object_obj_pause_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    // The copy holds the list's id, not its contents, so the additions below reach the same list
    // that the slot names. The list must exist by now, as nothing in this event creates it.
    Value items = Value::CopyOf(c.Slot(SLOT_create));
    for (int32_t item : {asset::obj_pause_back, asset::obj_pause_options, asset::obj_pause_suicide,
                         asset::obj_pause_highscores, asset::obj_pause_about, asset::obj_pause_help})
        c.Call(BI_ds_list_add, items, item);
    // Either flag alone is enough to leave Quit out: the list then gets six items from here
    // instead of seven, with Help as the last.
    if (!Context::GlobalFlag(GLOBAL_ops_ios) && !Context::GlobalFlag(GLOBAL_dev_browser))
        c.Call(BI_ds_list_add, items, asset::obj_pause_quit);
    // Comes after the additions, so the inherited event finds the list already filled.
    c.Call(BI_event_inherited);
    return result;
}

// M, Escape and Backspace: Resume.
ScriptValue* kvl_Object_obj_pause_KeyPress_77(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    return Resume(self, other, result);
}

// The number ending a key event's name is its virtual key code: 77 is M, 27 is Escape and 8 is
// Backspace.
ScriptValue* kvl_Object_obj_pause_KeyPress_27(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    return Resume(self, other, result);
}

ScriptValue* kvl_Object_obj_pause_KeyPress_8(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return Resume(self, other, result);
}

// Resume: back to the level at the bottom of the menu stack.
ScriptValue* kvl_Object_obj_pause_back_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    // Calls CreateButton directly because MenuButton fixes both the font and the white colour, and
    // this item differs in both.
    CreateButton(self, other, asset::fnt_menu_back, "Resume", BACK_COLOUR);
    return result;
}

ScriptValue* kvl_Object_obj_pause_back_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Act(self, other, [](Context& c) { CallScript(c, kvl_Script_menu_pop_root); });
    return result;
}

ScriptValue* kvl_Object_obj_pause_options_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    MenuButton(self, other, "Options");
    return result;
}

ScriptValue* kvl_Object_obj_pause_options_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Act(self, other, [](Context& c) { Push(c, asset::rm_options); });
    return result;
}

ScriptValue* kvl_Object_obj_pause_help_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    MenuButton(self, other, "Help");
    return result;
}

ScriptValue* kvl_Object_obj_pause_help_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Act(self, other, [](Context& c) { Push(c, asset::rm_help); });
    return result;
}

ScriptValue* kvl_Object_obj_pause_about_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    MenuButton(self, other, "About");
    return result;
}

ScriptValue* kvl_Object_obj_pause_about_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Act(self, other, [](Context& c) { Push(c, asset::rm_about); });
    return result;
}

// End Level: the player's life ends and the level shows it.
ScriptValue* kvl_Object_obj_pause_suicide_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    MenuButton(self, other, "End Level");
    return result;
}

ScriptValue* kvl_Object_obj_pause_suicide_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Act(self, other, [](Context& c) {
        // Life is zeroed before the pop, so the level is returned to with no life left. The player
        // is not destroyed here: his End Step calls player::Die, which deals with that.
        Context::SetGlobal(GLOBAL_life, 0);
        CallExtension(c, BI_GoogleAnalytics_SendEventExt, "Ending", "Death", "Suicide", "");
        CallScript(c, kvl_Script_menu_pop_root);
    });
    return result;
}

ScriptValue* kvl_Object_obj_pause_highscores_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    MenuButton(self, other, "High Scores");
    return result;
}

ScriptValue* kvl_Object_obj_pause_highscores_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Act(self, other, [](Context& c) { Push(c, asset::rm_highscores); });
    return result;
}

// Quit: the game ends at the end of the frame.
ScriptValue* kvl_Object_obj_pause_quit_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    MenuButton(self, other, "Quit");
    return result;
}

ScriptValue* kvl_Object_obj_pause_quit_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    // Needs nothing from the context, so the parameter stays unnamed; it is there because Act
    // passes one to every action.
    Act(self, other, [](Context&) { GameEnd(); });
    return result;
}

} // namespace game::routines
