// The level's touch buttons on handhelds: a button takes a free finger
// that comes down inside its rectangle and keeps it until it lifts,
// running its user event 0 every step it is held and once more, released,
// when the finger lifts. The gesture area under the sticks turns swipes
// and holds into jumping, the double tap and the punch; the pause button
// opens the pause menu; the weapon button, over the HUD's weapon icon,
// switches the ammunition once per press.
#include "Files/Exec/Exec_Game.h"
#include "Files/Object/Event_Dispatch.h"
#include "Platform/VirtualKeys.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Touch.h"

namespace game::routines {

using touch::NO_DEVICE;
using touch::SetPlayers;

namespace {

constexpr int32_t WHEEL_DOWN = 61;
// The gesture area leaves this band at the top of the GUI layer (less half
// its own height) to the buttons there.
constexpr double GESTURE_TOP = 100;
// A finger moved further than this from the anchor is a swipe; one that
// stays closer than HOLD_DISTANCE is a hold.
constexpr double SWIPE_DISTANCE = 30;
constexpr double HOLD_DISTANCE = 4;
// Calls of the gesture logic after which the anchor moves to the finger,
// and the value that keeps the anchor for one more call.
constexpr double ANCHOR_CALLS = 10;
// Steps a jump or a punch flag stays set after the gesture that set it.
constexpr double FLAG_STEPS = 2;
constexpr int32_t ALARM_PUNCH = 0;
constexpr int32_t ALARM_JUMP = 1;
// The pause button's and the weapon button's padding around their images.
constexpr double PAUSE_PADDING = 60;
constexpr double WEAPON_PADDING = 20;

// Whether device `device`'s finger lies in the button's rectangle, edges
// included.
bool Inside(Context& c, int32_t device)
{
    const double x = c.GetReal(VAR_x), y = c.GetReal(VAR_y);
    const double halfWidth = c.SlotReal(SLOT_width) * 0.5, halfHeight = c.SlotReal(SLOT_height) * 0.5;
    return Truthy(c.Call(BI_point_in_rectangle, touch::GuiX(c, device), touch::GuiY(c, device), x - halfWidth,
                         y - halfHeight, x + halfWidth, y + halfHeight));
}

// The button lets go of its device.
void Release(Context& c)
{
    touch::SetOwner(static_cast<int32_t>(c.SlotReal(SLOT_touch)), NOONE);
    c.SetSlot(SLOT_touch, NO_DEVICE);
    c.SetSlot(SLOT_pressed, 0);
}

// A button's Create: its image and padding, then the buttons' Create.
void CreateButton(Context& c, double image, double padding)
{
    c.SetSlot(SLOT_image, image);
    c.SetSlot(SLOT_padding, padding);
    c.Call(BI_event_inherited);
}

} // namespace

// Create: idle; a visible button is as large as its image and padding.
ScriptValue* kvl_Object_obj_joybutton_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_touch, NO_DEVICE);
    c.SetSlot(SLOT_touch_x, 0);
    c.SetSlot(SLOT_touch_y, 0);
    c.SetSlot(SLOT_pressed, 0);
    c.SetSlot(SLOT_unique, 1);
    if (Gt(c.SlotReal(SLOT_image), 0)) {
        const Value image = Value::CopyOf(c.Slot(SLOT_image));
        c.SetSlot(SLOT_width, c.Call(BI_sprite_get_width, image).Real() + c.SlotReal(SLOT_padding));
        c.SetSlot(SLOT_height, c.Call(BI_sprite_get_height, image).Real() + c.SlotReal(SLOT_padding));
    }
    return result;
}

// Step: an idle button takes the first free device whose finger is down
// inside it; a held one follows the finger and runs its user event 0, and
// when the finger lifts lets go and runs it again.
ScriptValue* kvl_Object_obj_joybutton_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (Eq(c.SlotReal(SLOT_touch), NO_DEVICE)) {
        const int32_t devices = touch::DeviceCount(c);
        const bool takesHeld = Eq(c.SlotReal(SLOT_unique), 0);
        for (int32_t i = 0; i < devices; i++) {
            if ((takesHeld || touch::DeviceFree(i)) && touch::FingerDown(c, i) && Inside(c, i)) {
                touch::SetOwner(i, c.GetReal(VAR_id));
                c.SetSlot(SLOT_touch, i);
                break;
            }
        }
    }
    if (Eq(c.SlotReal(SLOT_touch), NO_DEVICE))
        return result;
    auto device = static_cast<int32_t>(c.SlotReal(SLOT_touch));
    c.SetSlot(SLOT_touch_x, touch::GuiX(c, device));
    c.SetSlot(SLOT_touch_y, touch::GuiY(c, device));
    c.SetSlot(SLOT_pressed, 1);
    c.Call(BI_event_user, 0);
    // The user event may have let go of the device already; no device
    // reports a release then.
    device = static_cast<int32_t>(c.SlotReal(SLOT_touch));
    if (!Eq(device, NO_DEVICE) && touch::FingerLifted(c, device)) {
        Release(c);
        c.Call(BI_event_user, 0);
    }
    return result;
}

// Draw GUI: the image, unscaled, when the button has one.
ScriptValue* kvl_Object_obj_joybutton_Draw_64(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    if (Gt(c.SlotReal(SLOT_image), 0))
        c.Call(BI_draw_sprite, Value::CopyOf(c.Slot(SLOT_image)), 0, c.Get(VAR_x), c.Get(VAR_y));
    return result;
}

// ---------------------------------------------------------------------------
// The gesture area
// ---------------------------------------------------------------------------

ScriptValue* kvl_Object_obj_joybutton_gesture_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_image, -1);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_start_x, 0);
    c.SetSlot(SLOT_start_y, 0);
    c.SetSlot(SLOT_touch_timer, 0);
    c.SetSlot(SLOT_width, 0);
    c.SetSlot(SLOT_height, 0);
    return result;
}

// Begin Step: the whole width of the GUI layer, from 150 below its top
// edge down past its bottom edge.
ScriptValue* kvl_Object_obj_joybutton_gesture_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    Context c(self, other);
    const double width = c.Call(BI_display_get_gui_width).Real();
    const double height = c.Call(BI_display_get_gui_height).Real();
    c.SetSlot(SLOT_width, width);
    c.SetSlot(SLOT_height, height - GESTURE_TOP);
    c.Set(VAR_x, width * 0.5);
    c.Set(VAR_y, height * 0.5 + GESTURE_TOP);
    return result;
}

// Alarm 0 and 1: the punch and the jump a gesture started are over.
ScriptValue* kvl_Object_obj_joybutton_gesture_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    SetPlayers(c, SLOT_rclick, 0);
    return result;
}

ScriptValue* kvl_Object_obj_joybutton_gesture_Alarm_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    SetPlayers(c, SLOT_space, 0);
    return result;
}

// User event 0: a held finger is measured from an anchor. Up past 30
// pixels jumps, down past 30 is the double tap, and keeping within 4
// pixels from the second call on punches. Each gesture keeps the anchor
// for one more call; an anchor more than 10 calls old moves to the finger.
// A lifted finger clears the anchor.
ScriptValue* kvl_Object_obj_joybutton_gesture_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**)
{
    Context c(self, other);
    if (Eq(c.SlotReal(SLOT_pressed), 0)) {
        c.SetSlot(SLOT_start_x, 0);
        c.SetSlot(SLOT_start_y, 0);
        return result;
    }
    if (!Eq(c.SlotReal(SLOT_pressed), 1))
        return result;
    if (Gt(c.SlotReal(SLOT_touch_timer), ANCHOR_CALLS) ||
        (Eq(c.SlotReal(SLOT_start_x), 0) && Eq(c.SlotReal(SLOT_start_y), 0))) {
        c.SetSlot(SLOT_start_x, Value::CopyOf(c.Slot(SLOT_touch_x)));
        c.SetSlot(SLOT_start_y, Value::CopyOf(c.Slot(SLOT_touch_y)));
        c.SetSlot(SLOT_touch_timer, 0);
    }
    c.SetSlot(SLOT_touch_timer, c.SlotReal(SLOT_touch_timer) + 1);
    const double startY = c.SlotReal(SLOT_start_y), touchY = c.SlotReal(SLOT_touch_y);
    if (Gt(startY - touchY, SWIPE_DISTANCE)) {
        SetPlayers(c, SLOT_space, 1);
        c.Set(VAR_alarm, FLAG_STEPS, ALARM_JUMP);
        c.SetSlot(SLOT_touch_timer, ANCHOR_CALLS);
    }
    if (Gt(touchY - startY, SWIPE_DISTANCE)) {
        SetPlayers(c, SLOT_downtap, 1);
        c.SetSlot(SLOT_touch_timer, ANCHOR_CALLS);
    }
    if (Gt(c.SlotReal(SLOT_touch_timer), 1) &&
        Lt(c.Call(BI_point_distance, Value::CopyOf(c.Slot(SLOT_start_x)), Value::CopyOf(c.Slot(SLOT_start_y)),
                  Value::CopyOf(c.Slot(SLOT_touch_x)), Value::CopyOf(c.Slot(SLOT_touch_y)))
               .Real(),
           HOLD_DISTANCE)) {
        SetPlayers(c, SLOT_rclick, 1);
        c.Set(VAR_alarm, FLAG_STEPS, ALARM_PUNCH);
        c.SetSlot(SLOT_touch_timer, ANCHOR_CALLS);
    }
    return result;
}

// ---------------------------------------------------------------------------
// The pause button
// ---------------------------------------------------------------------------

ScriptValue* kvl_Object_obj_joybutton_pause_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    Context c(self, other);
    CreateButton(c, asset::spr_pause, PAUSE_PADDING);
    return result;
}

// Begin Step: the top right corner.
ScriptValue* kvl_Object_obj_joybutton_pause_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_x, c.Call(BI_display_get_gui_width).Real() - c.SlotReal(SLOT_width) * 0.5);
    c.Set(VAR_y, c.SlotReal(SLOT_height) * 0.5);
    return result;
}

// User event 0, pressed: the level's Escape key (the pause menu), and the
// device is let go at once.
ScriptValue* kvl_Object_obj_joybutton_pause_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    Context c(self, other);
    if (!Truthy(c.SlotReal(SLOT_pressed)))
        return result;
    c.Call(BI_event_perform_object, asset::obj_controller, EVENT_KEYPRESS, VK_ESCAPE);
    Release(c);
    return result;
}

// ---------------------------------------------------------------------------
// The weapon button
// ---------------------------------------------------------------------------

// Create: invisible, covering the HUD's weapon icon (twice its width,
// three times its height).
ScriptValue* kvl_Object_obj_joybutton_weapon_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    CreateButton(c, 0, WEAPON_PADDING);
    c.SetSlot(SLOT_active, 0);
    c.SetSlot(SLOT_width, c.Call(BI_sprite_get_width, asset::spr_hud_gun).Real() * 2);
    c.SetSlot(SLOT_height, c.Call(BI_sprite_get_height, asset::spr_hud_gun).Real() * 3);
    return result;
}

// Begin Step: the top left corner.
ScriptValue* kvl_Object_obj_joybutton_weapon_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_x, c.SlotReal(SLOT_width) * 0.5);
    c.Set(VAR_y, c.SlotReal(SLOT_height) * 0.5);
    return result;
}

// User event 0: the first call of a press gives the player the next
// ammunition (his wheel-down event); the release arms the button again.
ScriptValue* kvl_Object_obj_joybutton_weapon_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    if (!Truthy(c.SlotReal(SLOT_pressed))) {
        c.SetSlot(SLOT_active, 0);
        return result;
    }
    c.SetSlot(SLOT_player, c.Call(BI_instance_find, asset::obj_player, 0));
    const double player = c.SlotReal(SLOT_player);
    if (Eq(player, NOONE) || !Eq(c.SlotReal(SLOT_active), 0))
        return result;
    c.With(static_cast<int32_t>(player), [&] { c.Call(BI_event_perform, EVENT_MOUSE, WHEEL_DOWN); });
    c.SetSlot(SLOT_active, 1);
    return result;
}

} // namespace game::routines
