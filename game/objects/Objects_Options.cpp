// The options screen: Back, the touch-pad layout on phones and tablets, and
// five on/off toggles (full screen on a desktop, gore, the splash screen,
// ambient sound, sound effects). A toggle's change takes effect in its
// global at once and is written to "settings.ini" in the same step.
#include "Files/Exec/Exec_Game.h"
#include "Files/IO/IO_Ini.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Settings.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

namespace game::routines {

namespace {

constexpr double BACK_COLOUR = 4235519;

// A toggle of a setting: its text, its global and where it is stored.
struct Toggle
{
    const char* text;
    int32_t global;
    const char* section;
    const char* key;
    bool fullScreen;
};

constexpr Toggle FULL_SCREEN{"Full Screen", GLOBAL_settings_screen_full, "screen", "full", true};
constexpr Toggle GORE{"Show Gore", GLOBAL_settings_gore_show, "gore", "show", false};
constexpr Toggle SPLASH{"Show Splash Screen", GLOBAL_settings_team_show, "team", "show", false};
constexpr Toggle AMBIENT{"Ambient Sound", GLOBAL_settings_audio_ambient, "audio", "ambient", false};
constexpr Toggle EFFECTS{"Sound Effects", GLOBAL_settings_audio_effects, "audio", "effects", false};

// Create of a toggle: green when on, white when off; its state is the
// setting (full screen as it stands, the others as on or off).
ScriptValue* CreateToggle(CInstance* self, CInstance* other, ScriptValue* result, const Toggle& toggle)
{
    Context c(self, other);
    double on = c.Call(BI_make_colour_rgb, 40, 231, 7).Real();
    Button_Create(c, {asset::fnt_menu_btn, toggle.text, on, COLOUR_WHITE, COLOUR_HOVER});
    c.SetSlot(SLOT_toggle, 1);
    if (toggle.fullScreen)
        c.SetSlot(SLOT_state, Context::GlobalValue(toggle.global));
    else
        c.SetSlot(SLOT_state, Context::GlobalFlag(toggle.global) ? 1 : 0);
    return result;
}

// Step of a toggle: a state that differs from the setting becomes the
// setting and is stored (full screen switches the window first).
ScriptValue* StepToggle(CInstance* self, CInstance* other, ScriptValue* result, const Toggle& toggle)
{
    Context c(self, other);
    Value state = Value::CopyOf(c.Slot(SLOT_state));
    if (Eq(Context::GlobalValue(toggle.global), state))
        return result;
    if (toggle.fullScreen)
        c.Call(BI_window_set_fullscreen, state);
    Context::SetGlobal(toggle.global, state);
    Ini_Open(SETTINGS_FILE);
    Ini_WriteReal(toggle.section, toggle.key, Context::GlobalReal(toggle.global));
    c.Call(BI_ini_close);
    return result;
}

ScriptValue* Back(CInstance* self, CInstance* other, ScriptValue* result)
{
    Context c(self, other);
    Button_PressAll(c, asset::obj_options_back);
    return result;
}

} // namespace

// Create: the framework's Create and the title.
ScriptValue* kvl_Object_obj_options_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_title, "Options");
    return result;
}

// Room start: Back, Move Joystick on phones and tablets, Full Screen on a
// desktop outside a browser, then the four other toggles.
ScriptValue* kvl_Object_obj_options_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    Value items = Value::CopyOf(c.Slot(SLOT_create));
    auto set = [](int32_t flag) { return TruthyTruncated(Context::GlobalReal(flag)); };
    c.Call(BI_ds_list_add, items, asset::obj_options_back);
    if (set(GLOBAL_dev_phone) || set(GLOBAL_dev_tablet))
        c.Call(BI_ds_list_add, items, asset::obj_options_controls);
    if (set(GLOBAL_dev_desktop) && !Context::GlobalFlag(GLOBAL_dev_browser))
        c.Call(BI_ds_list_add, items, asset::obj_options_fullscreen);
    for (int32_t item :
         {asset::obj_options_gore, asset::obj_options_splash, asset::obj_options_ambient, asset::obj_options_effect})
        c.Call(BI_ds_list_add, items, item);
    c.Call(BI_event_inherited);
    return result;
}

// Escape and Backspace: Back.
ScriptValue* kvl_Object_obj_options_KeyPress_27(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    return Back(self, other, result);
}

ScriptValue* kvl_Object_obj_options_KeyPress_8(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    return Back(self, other, result);
}

// Back: to the pause screen.
ScriptValue* kvl_Object_obj_options_back_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_back, "Back", BACK_COLOUR, BACK_COLOUR, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_options_back_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] { CallScript(c, kvl_Script_menu_pop); });
    return result;
}

// Move Joystick: the touch-pad layout screen.
ScriptValue* kvl_Object_obj_options_controls_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_btn, "Move Joystick", COLOUR_WHITE, COLOUR_WHITE, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_options_controls_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] { CallScript(c, kvl_Script_menu_push, asset::rm_touchscreen); });
    return result;
}

ScriptValue* kvl_Object_obj_options_gore_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return CreateToggle(self, other, result, GORE);
}

ScriptValue* kvl_Object_obj_options_gore_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    return StepToggle(self, other, result, GORE);
}

ScriptValue* kvl_Object_obj_options_splash_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    return CreateToggle(self, other, result, SPLASH);
}

ScriptValue* kvl_Object_obj_options_splash_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return StepToggle(self, other, result, SPLASH);
}

ScriptValue* kvl_Object_obj_options_fullscreen_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                        ScriptValue**)
{
    return CreateToggle(self, other, result, FULL_SCREEN);
}

ScriptValue* kvl_Object_obj_options_fullscreen_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    return StepToggle(self, other, result, FULL_SCREEN);
}

ScriptValue* kvl_Object_obj_options_ambient_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    return CreateToggle(self, other, result, AMBIENT);
}

ScriptValue* kvl_Object_obj_options_ambient_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    return StepToggle(self, other, result, AMBIENT);
}

ScriptValue* kvl_Object_obj_options_effect_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    return CreateToggle(self, other, result, EFFECTS);
}

ScriptValue* kvl_Object_obj_options_effect_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return StepToggle(self, other, result, EFFECTS);
}

} // namespace game::routines
