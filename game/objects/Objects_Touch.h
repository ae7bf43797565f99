// What the level's touch controls share: the table of touch-device owners
// (which control holds which pointer device), the pointer devices' GUI
// positions and the writes of input flags into the player.
#pragma once

#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Names.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

#include <cstdint>

namespace game::touch {

/// A control that holds no device (a free device's owner is `NOONE`).
constexpr int32_t NO_DEVICE = -1;
/// A finger down is the device's left button.
constexpr int32_t MOUSE_LEFT = 1;

/// The table of touch-device owners that the controls share with the
/// touch-pad layout screen (the level controller fills it): the global
/// slot that the variable-name table calls "version".
constexpr int32_t GLOBAL_TOUCH_OWNERS = GLOBAL_version;

/// A stick's travel on a tablet and elsewhere; its pad's drawn size per
/// unit of travel, and the phone's enlargement.
constexpr double TABLET_RADIUS = 40;
constexpr double RADIUS = 60;
constexpr double SCALE_PER_RADIUS = 2.6;
constexpr double PHONE_SCALE = 1.2;

/// Sets self's `radius` (the stick's travel) by device, and `sprite`,
/// `scale`, `width` and `height`: the width of the pad sprite `pad`, its
/// drawing scale and its drawn size.
inline void SizeStick(Context& c, const Value& pad)
{
    c.SetSlot(SLOT_radius, Context::GlobalFlag(GLOBAL_dev_tablet) ? TABLET_RADIUS : RADIUS);
    c.SetSlot(SLOT_sprite, c.Call(BI_sprite_get_width, pad));
    c.SetSlot(SLOT_scale, c.SlotReal(SLOT_radius) * SCALE_PER_RADIUS / c.SlotReal(SLOT_sprite));
    if (Context::GlobalFlag(GLOBAL_dev_phone))
        c.SetSlot(SLOT_scale, c.SlotReal(SLOT_scale) * PHONE_SCALE);
    c.SetSlot(SLOT_width, c.Call(BI_sprite_get_width, pad).Real() * c.SlotReal(SLOT_scale));
    c.SetSlot(SLOT_height, c.Call(BI_sprite_get_height, pad).Real() * c.SlotReal(SLOT_scale));
}

/// The sticks' standard corners on this device: their margins from the
/// side and from the bottom of the GUI layer. False on a device that is
/// neither a phone nor a tablet (it has no standard corners).
inline bool CornerMargins(double* side, double* bottom)
{
    if (Context::GlobalFlag(GLOBAL_dev_phone)) {
        *side = 60;
        *bottom = 40;
        return true;
    }
    if (Context::GlobalFlag(GLOBAL_dev_tablet)) {
        *side = 20;
        *bottom = 20;
        return true;
    }
    return false;
}

/// The number of devices the owners' table covers (its length).
inline int32_t DeviceCount(Context& c)
{
    return static_cast<int32_t>(c.Call(BI_array_length_1d, Value::CopyOf(Context::Global(GLOBAL_TOUCH_OWNERS))).Real());
}

/// Whether no control holds `device` (its entry is noone).
inline bool DeviceFree(int32_t device)
{
    ScriptValue entry;
    if (!ArrayGet(&entry, &Context::Global(GLOBAL_TOUCH_OWNERS), device))
        return false;
    const bool free = entry.Kind() == VALUE_REAL && Eq(entry.real, NOONE);
    ReleaseValue(&entry);
    return free;
}

/// Writes `owner` (an instance id, or NOONE) as the holder of `device`.
inline void SetOwner(int32_t device, double owner)
{
    ScriptValue* element = ArrayElementRef(&Context::Global(GLOBAL_TOUCH_OWNERS), device);
    if (element == nullptr)
        return;
    ReleaseValue(element);
    *element = MakeReal(owner);
}

/// Whether `device`'s finger is down (its left button held).
inline bool FingerDown(Context& c, int32_t device)
{
    return Truthy(c.Call(BI_device_mouse_check_button, device, MOUSE_LEFT));
}

/// Whether `device`'s finger was lifted during this step.
inline bool FingerLifted(Context& c, int32_t device)
{
    return Truthy(c.Call(BI_device_mouse_check_button_released, device, MOUSE_LEFT));
}

/// `device`'s position on the GUI layer.
inline double GuiX(Context& c, int32_t device)
{
    return c.Call(BI_device_mouse_x_to_gui, device).Real();
}

inline double GuiY(Context& c, int32_t device)
{
    return c.Call(BI_device_mouse_y_to_gui, device).Real();
}

/// Writes `value` into variable slot `slot` of every player (none when no
/// player exists).
inline void SetPlayers(Context& c, int32_t slot, const Value& value)
{
    c.With(asset::obj_player, [&] { c.SetSlot(slot, value); });
}

} // namespace game::touch
