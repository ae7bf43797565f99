// The game's start-up: the Create event of the one obj_setup in rm_setup.
// It makes the menu stack, derives the platform and device flags, creates
// or completes "settings.ini", loads the settings and the ten high scores,
// prepares the window and pushes the first screen.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/IO/IO_Ini.h"
#include "Files/Support/Support_DsStack.h"
#include "Platform/MemoryManager.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Settings.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_ScoreInput.h"

#include <string>

namespace game::routines {

namespace {

constexpr int HIGHSCORE_PLACES = 10;

// A settings key kept as a number: its section and key, the value written
// when it is missing, the value read when it is missing, and its global.
struct RealSetting
{
    const char* section;
    const char* key;
    double written;
    double read;
    int32_t global;
};

// A fatal error must not lose settings written to the open ini but not yet
// closed: the file is written before the process ends.
void WriteOpenSettings()
{
    FreeMemory(Ini_Close());
}

void SetPlatformFlags(Context& c)
{
    for (int32_t flag : {GLOBAL_ops_mac, GLOBAL_ops_android, GLOBAL_ops_windows, GLOBAL_ops_ios, GLOBAL_dev_tablet,
                         GLOBAL_dev_phone, GLOBAL_dev_browser, GLOBAL_dev_desktop})
        Context::SetGlobal(flag, 0);
    Context::SetGlobal(GLOBAL_scr_retina, 1);

    auto osType = static_cast<int64_t>(c.GetReal(VAR_os_type));
    if (osType == 4)
        Context::SetGlobal(GLOBAL_ops_android, 1);
    else if (osType == 3)
        Context::SetGlobal(GLOBAL_ops_ios, 1);
    else if (osType == 1)
        Context::SetGlobal(GLOBAL_ops_mac, 1);
    else
        Context::SetGlobal(GLOBAL_ops_windows, 1);

    double device = c.GetReal(VAR_os_device);
    auto deviceIs = [device](std::initializer_list<double> values) {
        for (double value : values)
            if (Eq(device, value))
                return true;
        return false;
    };
    if (deviceIs({6}))
        Context::SetGlobal(GLOBAL_scr_retina, 3);
    else if (deviceIs({1, 3, 4, 5}))
        Context::SetGlobal(GLOBAL_scr_retina, 2);
    if (deviceIs({2, 3}))
        Context::SetGlobal(GLOBAL_dev_tablet, 1);
    else if (deviceIs({0, 1, 4, 5, 6, 256}))
        Context::SetGlobal(GLOBAL_dev_phone, 1);
    else
        Context::SetGlobal(GLOBAL_dev_desktop, 1);
    if (Ne(c.GetReal(VAR_os_browser), -1))
        Context::SetGlobal(GLOBAL_dev_browser, 1);
}

bool KeyExists(Context& c, const char* section, const char* key)
{
    return Truthy(c.Call(BI_ini_key_exists, section, key));
}

void SendSetting(Context& c, const char* action, int32_t global)
{
    bool on = Context::GlobalFlag(global);
    CallExtension(c, BI_GoogleAnalytics_SendEventExt, "Settings", action, on ? "True" : "False", on ? 1 : 0);
}

} // namespace

ScriptValue* kvl_Object_obj_setup_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    static bool hookAdded = false;
    if (!hookAdded) {
        AddFatalExitHook(WriteOpenSettings);
        hookAdded = true;
    }
    Context c(self, other);

    Context::SetGlobal(GLOBAL_screen_alpha, 0);
    Context::SetGlobal(GLOBAL_screen_background, -1);
    Context::SetGlobal(GLOBAL_stack, DS_Stack_New());
    CallScript(c, kvl_Script_menu_set_root, c.Get(VAR_room));

    SetPlatformFlags(c);

    const RealSetting audio[] = {
        {"audio", "ambient", 1, 1, GLOBAL_settings_audio_ambient},
        {"audio", "effects", 1, 1, GLOBAL_settings_audio_effects},
        {"gore", "show", 1, 1, GLOBAL_settings_gore_show},
    };
    const RealSetting team[] = {
        {"team", "identifier", 0, 0, GLOBAL_settings_team_identifier},
        {"team", "show", 1, 0, GLOBAL_settings_team_show},
        {"screen", "full", 0, 0, GLOBAL_settings_screen_full},
        {"interface", "pad_left_x", 0, 0, GLOBAL_settings_interface_pad_left_x},
        {"interface", "pad_left_y", 0, 0, GLOBAL_settings_interface_pad_left_y},
        {"interface", "pad_right_x", 0, 0, GLOBAL_settings_interface_pad_right_x},
        {"interface", "pad_right_y", 0, 0, GLOBAL_settings_interface_pad_right_y},
    };

    // Missing keys get their defaults, in file order.
    Ini_Open(SETTINGS_FILE);
    for (const RealSetting& s : audio)
        if (!KeyExists(c, s.section, s.key))
            Ini_WriteReal(s.section, s.key, s.written);
    c.SetSlot(SLOT_default_team, DEFAULT_NEWS_TEXT);
    if (!KeyExists(c, "team", "message"))
        c.Call(BI_ini_write_string, "team", "message", Value::CopyOf(c.Slot(SLOT_default_team)));
    for (const RealSetting& s : team) {
        if (KeyExists(c, s.section, s.key))
            continue;
        double written = s.global == GLOBAL_settings_team_identifier ? IRandomInt(999999) : s.written;
        Ini_WriteReal(s.section, s.key, written);
    }

    // Every setting into its global.
    for (const RealSetting& s : audio)
        Context::SetGlobal(s.global, Ini_ReadReal(s.section, s.key, s.read));
    Context::SetGlobal(GLOBAL_settings_team_message,
                       c.Call(BI_base64_decode,
                              c.Call(BI_ini_read_string, "team", "message", Value::CopyOf(c.Slot(SLOT_default_team)))));
    for (const RealSetting& s : team)
        Context::SetGlobal(s.global, Ini_ReadReal(s.section, s.key, s.read));

    // The high scores: an empty table when the section is missing.
    if (!Truthy(c.Call(BI_ini_section_exists, "highscores"))) {
        for (int i = 0; i < HIGHSCORE_PLACES; i++) {
            std::string place = c.Call(BI_string, i).Text();
            Ini_WriteReal("highscores", ("score_" + place).c_str(), 0);
            c.Call(BI_ini_write_string, "highscores", ("name_" + place).c_str(), "");
        }
    }
    Context::SetGlobal(GLOBAL_highscores_names, c.Call(BI_ds_list_create));
    Context::SetGlobal(GLOBAL_highscores_scores, c.Call(BI_ds_list_create));
    for (int i = 0; i < HIGHSCORE_PLACES; i++) {
        std::string place = c.Call(BI_string, i).Text();
        // A name longer than the name entry lets through (a file edited by
        // hand) is cut to what the entry could have stored: the table never
        // holds or draws more than that.
        c.Call(BI_ds_list_add, Value::CopyOf(Context::Global(GLOBAL_highscores_names)),
               NameEntry_Clip(c, c.Call(BI_ini_read_string, "highscores", ("name_" + place).c_str(), 0)));
        c.Call(BI_ds_list_add, Value::CopyOf(Context::Global(GLOBAL_highscores_scores)),
               Ini_ReadReal("highscores", ("score_" + place).c_str(), 0));
    }
    c.Call(BI_ini_close);

    c.Call(BI_device_mouse_dbclick_enable, 0);
    c.Call(BI_randomize);
    if (Context::GlobalFlag(GLOBAL_dev_desktop)) {
        c.Call(BI_window_set_fullscreen, Value::CopyOf(Context::Global(GLOBAL_settings_screen_full)));
        c.Call(BI_window_set_min_height, 670);
        c.Call(BI_window_set_min_width, 1010);
    }

    CallExtension(c, BI_GoogleAnalytics_Init, ANALYTICS_PROPERTY, 0);
    SendSetting(c, "Gore", GLOBAL_settings_gore_show);
    if (Context::GlobalFlag(GLOBAL_dev_desktop))
        SendSetting(c, "Full Screen", GLOBAL_settings_screen_full);
    SendSetting(c, "Sound Ambient", GLOBAL_settings_audio_ambient);
    SendSetting(c, "Sound Effects", GLOBAL_settings_audio_effects);

    int32_t first = Context::GlobalFlag(GLOBAL_settings_team_show) ? asset::rm_splash : asset::lvl_cement;
    CallScript(c, kvl_Script_menu_push, first);
    return result;
}

} // namespace game::routines
