// The level controller: one per level room. It starts a game (counters,
// the player's spawn, the ambient sound and, on handhelds, the touch
// controls), keeps the survival clock, asks a demon spawner out of sight
// for a demon at random intervals, fits the view and the GUI layer to the
// window, and pauses the game (keys M and Escape, lost focus, a system
// pause). Its two draw events are the HUD's.
#include "Files/Code/Code_Array.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Main.h"
#include "Platform/VirtualKeys.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

#include <cmath>
#include <vector>

namespace game::routines {

namespace {

constexpr int32_t CURSOR_NONE = -1;
constexpr int32_t EVENT_KEY_PRESS = 9;
// The touch devices whose owners the touch controls share.
constexpr int32_t TOUCH_DEVICES = 6;
// A demon spawner's box, one block cell wide and two high.
constexpr double SPAWNER_SIZE = 160;
// The level shows this many room pixels vertically; the GUI layer is this
// high.
constexpr double LEVEL_VIEW_HEIGHT = 1152;
constexpr double LEVEL_GUI_HEIGHT = 704;

bool Handheld()
{
    return Context::GlobalFlag(GLOBAL_dev_phone) || Context::GlobalFlag(GLOBAL_dev_tablet);
}

// No control holds any touch device.
void FreeTouchDevices()
{
    for (int32_t i = 0; i < TOUCH_DEVICES; i++) {
        ScriptValue* element = ArrayElementRef(&Context::Global(GLOBAL_version), i);
        ReleaseValue(element);
        *element = MakeReal(NOONE);
    }
}

// Forgets held keys and hides the system cursor.
void ResetInput(Context& c)
{
    c.Call(BI_io_clear);
    c.Call(BI_window_set_cursor, CURSOR_NONE);
}

// Whether the spawner's box lies at least partly inside view 0.
bool InView(Context& c, CInstance* spawner)
{
    double x = c.Get(spawner, VAR_x).Real();
    double y = c.Get(spawner, VAR_y).Real();
    double left = c.GetReal(VAR_view_xview, 0);
    double top = c.GetReal(VAR_view_yview, 0);
    Value overlap = c.Call(BI_rectangle_in_rectangle, x, y, x + SPAWNER_SIZE, y + SPAWNER_SIZE, left, top,
                           left + c.GetReal(VAR_view_wview, 0), top + c.GetReal(VAR_view_hview, 0));
    return Ne(overlap.Real(), 0);
}

// The spawner to ask: drawn evenly from those out of sight (from all of
// them while the views are off). When every spawner is in sight there is
// none this time (noone), and when the level has no spawner either.
Value PickSpawner(Context& c)
{
    const int32_t object = static_cast<int32_t>(Context::GlobalReal(GLOBAL_demon_spawner));
    const int32_t count = InstanceNumber(c.self, c.other, object);
    const bool viewsOn = Truthy(c.Get(VAR_view_enabled));
    std::vector<Value> candidates;
    for (int32_t i = 0; i < count; i++) {
        Value spawner = c.Call(BI_instance_find, object, i);
        CInstance* instance = Instance_Find(static_cast<int32_t>(spawner.Real()));
        if (instance == nullptr)
            continue;
        if (viewsOn && InView(c, instance))
            continue;
        candidates.push_back(spawner);
    }
    if (candidates.empty())
        return Value(NOONE);
    return candidates[static_cast<size_t>(IRandomInt(static_cast<int32_t>(candidates.size()) - 1))];
}

// Fits view 0 to the window's shape (the display's on a handheld), 1152
// room pixels high, and the GUI layer to 704 units high.
void FitView(Context& c)
{
    c.SetSlot(SLOT_width, c.Call(Handheld() ? BI_display_get_width : BI_window_get_width));
    c.SetSlot(SLOT_height, c.Call(Handheld() ? BI_display_get_height : BI_window_get_height));
    double width = c.SlotReal(SLOT_width);
    double height = c.SlotReal(SLOT_height);
    if (Eq(width, c.GetReal(VAR_view_wport, 0)) && Eq(height, c.GetReal(VAR_view_hport, 0)) &&
        Eq(c.SlotReal(SLOT_startScreenAjust), 1)) {
        CallScript(c, kvl_Script_fullscreen_detect);
        return;
    }
    // A window without a client area (minimised) has no shape to follow.
    if (!(width > 0) || !(height > 0))
        return;
    c.SetSlot(SLOT_startScreenAjust, 1);
    c.SetSlot(SLOT_aspect, width / height);
    c.Set(VAR_view_hview, LEVEL_VIEW_HEIGHT, 0);
    c.Set(VAR_view_wview, std::floor(c.GetReal(VAR_view_hview, 0) * c.SlotReal(SLOT_aspect)), 0);
    c.Set(VAR_view_wport, width, 0);
    c.Set(VAR_view_hport, height, 0);
    c.SetSlot(SLOT_gui, LEVEL_GUI_HEIGHT);
    c.Call(BI_display_set_gui_size, std::floor(c.SlotReal(SLOT_gui) * c.SlotReal(SLOT_aspect)), c.SlotReal(SLOT_gui));
    CallScript(c, kvl_Script_fullscreen_detect);
}

// Keys M and Escape: a picture of the game as the pause menu's backdrop,
// and the pause menu on the menu stack (the inherited begin step changes
// the room). A second request while another screen is already on its way
// (both keys in one step, or a key and lost focus) does nothing.
ScriptValue* Pause(CInstance* self, CInstance* other, ScriptValue* result)
{
    Context c(self, other);
    if (!Eq(CallScript(c, kvl_Script_menu_top), c.Get(VAR_room)))
        return result;
    Screen_PushOverSnapshot(c, asset::rm_pause);
    return result;
}

} // namespace

// Create: a new game in this level.
ScriptValue* kvl_Object_obj_controller_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_alarm, 1, 2);
    c.Set(VAR_room_persistent, 1);
    c.Set(VAR_depth, -1000);
    ResetInput(c);
    FreeTouchDevices();
    Context::SetGlobal(GLOBAL_kills, 0);
    Context::SetGlobal(GLOBAL_time, 0);
    Context::SetGlobal(GLOBAL_life, 100);
    c.Set(VAR_alarm, c.Get(VAR_room_speed), 0);
    Context::SetGlobal(GLOBAL_anim_speed, 0.4);
    Context::SetGlobal(GLOBAL_debug, 0);
    c.SetSlot(SLOT_startTextTimer, c.GetReal(VAR_room_speed) * 2.5);
    c.SetSlot(SLOT_startScreenAjust, 0);
    InstanceCreate(0, 0, asset::obj_ambient);
    if (Handheld()) {
        for (int32_t control : {asset::obj_joystick_move, asset::obj_joystick_shoot, asset::obj_joybutton_gesture,
                                asset::obj_joybutton_pause, asset::obj_joybutton_weapon})
            InstanceCreate(0, 0, control);
    }
    for (int32_t sound : {asset::snd_gun_shoot, asset::snd_gun_cock, asset::snd_bm_punch, asset::snd_bm_punch_miss})
        c.Call(BI_audio_sound_gain, sound, 0.3, 0);
    return result;
}

// Alarm 2: the player's spawn, once, in the first step.
ScriptValue* kvl_Object_obj_controller_Alarm_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.With(static_cast<int32_t>(Context::GlobalReal(GLOBAL_player_spawner)), [&] { c.Call(BI_event_user, 0); });
    return result;
}

// Alarm 1: a demon from a spawner out of sight, then the next request
// after a random interval.
ScriptValue* kvl_Object_obj_controller_Alarm_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_spawned, 0);
    c.SetSlot(SLOT_spawner, PickSpawner(c));
    const auto spawner = static_cast<int32_t>(c.SlotReal(SLOT_spawner));
    if (spawner != NOONE) {
        c.With(spawner, [&] { c.Call(BI_event_user, 0); });
        c.SetSlot(SLOT_spawned, 1);
    }
    c.Set(VAR_alarm,
          RandomRange(Context::GlobalReal(GLOBAL_demon_time_min), Context::GlobalReal(GLOBAL_demon_time_max)), 1);
    return result;
}

// Alarm 0: the survival clock, one second at a time.
ScriptValue* kvl_Object_obj_controller_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    Context::SetGlobal(GLOBAL_time, Context::GlobalReal(GLOBAL_time) + 1);
    c.Set(VAR_alarm, c.Get(VAR_room_speed), 0);
    return result;
}

// Step: pauses when a desktop window loses the focus or the system pauses
// the game; otherwise keeps the view fitted to the window.
ScriptValue* kvl_Object_obj_controller_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    if ((!Truthy(c.Call(BI_window_has_focus)) && Context::GlobalFlag(GLOBAL_dev_desktop)) ||
        Truthy(c.Call(BI_os_is_paused))) {
        c.Call(BI_event_perform, EVENT_KEY_PRESS, VK_ESCAPE);
        return result;
    }
    FitView(c);
    return result;
}

// Room Start: entering the level, also back from the pause menu: held keys
// and touches are forgotten.
ScriptValue* kvl_Object_obj_controller_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    ResetInput(c);
    FreeTouchDevices();
    return result;
}

ScriptValue* kvl_Object_obj_controller_KeyPress_77(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    return Pause(self, other, result);
}

ScriptValue* kvl_Object_obj_controller_KeyPress_27(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    return Pause(self, other, result);
}

// Key 9 released: the room's views off and on.
ScriptValue* kvl_Object_obj_controller_KeyRelease_57(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_view_enabled, Truthy(c.Get(VAR_view_enabled)) ? 0 : 1);
    return result;
}

// Key 0 released: the HUD's debug lines off and on.
ScriptValue* kvl_Object_obj_controller_KeyRelease_48(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    Context::SetGlobal(GLOBAL_debug, Context::GlobalFlag(GLOBAL_debug) ? 0 : 1);
    return result;
}

} // namespace game::routines
