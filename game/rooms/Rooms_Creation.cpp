// The rooms' creation code: run once when a room is entered fresh, after
// its instances' Create events and before their Room Start. Every room but
// the start-up room names its screen to the analytics extension (a call
// that does nothing on this platform); the score room and the levels make
// themselves the root of the menu stack, and the levels set up their demon
// spawning.
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

namespace game::routines {

namespace {

void SendScreenView(const Context& c, const char* screen)
{
    CallExtension(c, BI_GoogleAnalytics_SendScreenView, screen);
}

void MakeRoomTheMenuRoot(const Context& c)
{
    CallScript(c, kvl_Script_menu_set_root, c.Get(VAR_room));
}

// The level's spawn parameters. Intervals between demon requests are in
// steps; phones get fewer demons, sooner; tablets fewer demons.
void SetUpLevel(Context& c, int32_t playerSpawner, int32_t demonSpawner)
{
    Context::SetGlobal(GLOBAL_player_spawner, playerSpawner);
    Context::SetGlobal(GLOBAL_demon_spawner, demonSpawner);
    Context::SetGlobal(GLOBAL_demon_spawned, 0);
    Context::SetGlobal(GLOBAL_demon_time_min, 10);
    Context::SetGlobal(GLOBAL_demon_time_max, 30);
    if (Context::GlobalFlag(GLOBAL_dev_phone)) {
        Context::SetGlobal(GLOBAL_demons_max, 10);
        Context::SetGlobal(GLOBAL_demon_time_min, 5);
        Context::SetGlobal(GLOBAL_demon_time_max, 10);
    } else if (Context::GlobalFlag(GLOBAL_dev_tablet)) {
        Context::SetGlobal(GLOBAL_demons_max, 40);
    } else {
        Context::SetGlobal(GLOBAL_demons_max, 80);
    }
    // The controller's first demon request; its Create has run already.
    c.With(asset::obj_controller, [&] {
        double steps =
            RandomRange(Context::GlobalReal(GLOBAL_demon_time_min), Context::GlobalReal(GLOBAL_demon_time_max));
        c.Set(VAR_alarm, steps, 1);
    });
}

ScriptValue* ScreenOnly(CInstance* self, CInstance* other, ScriptValue* result, const char* screen)
{
    SendScreenView(Context(self, other), screen);
    return result;
}

} // namespace

ScriptValue* kvl_Room_rm_splash_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Startup");
}

ScriptValue* kvl_Room_rm_advert_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Advert - Vuxa");
}

ScriptValue* kvl_Room_rm_clear_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Highscores - Clear");
}

ScriptValue* kvl_Room_rm_highscores_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Highscores");
}

ScriptValue* kvl_Room_rm_score_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    SendScreenView(c, "Ending");
    MakeRoomTheMenuRoot(c);
    return result;
}

ScriptValue* kvl_Room_rm_help_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Pause - Help");
}

ScriptValue* kvl_Room_rm_pause_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Pause");
}

ScriptValue* kvl_Room_rm_about_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Pause - About");
}

ScriptValue* kvl_Room_rm_options_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Pause - Options");
}

ScriptValue* kvl_Room_rm_touchscreen_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return ScreenOnly(self, other, result, "Pause - Options - Joystick");
}

ScriptValue* kvl_Room_lvl_cement_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    SendScreenView(c, "Level - Cement");
    MakeRoomTheMenuRoot(c);
    SetUpLevel(c, asset::obj_player_spawn, asset::obj_demon_spawn);
    return result;
}

// The legacy level names the same screen as the cement level.
ScriptValue* kvl_Room_lvl_legacy_Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    SendScreenView(c, "Level - Cement");
    MakeRoomTheMenuRoot(c);
    SetUpLevel(c, asset::obj_legacy_player_spawn, asset::obj_legacy_demon_spawn);
    return result;
}

} // namespace game::routines
