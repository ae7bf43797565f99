// The level's two virtual sticks on handhelds, drawn on the GUI layer: a
// stick takes a free finger that comes down within reach of its centre and
// follows it until it lifts, with the knob limited to the stick's travel.
// The move stick turns the knob's direction into the player's direction
// flags, the shoot stick into his aim and trigger. Both stand where the
// touch-pad layout puts them, in their device's standard corner until a
// layout has been stored.
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "Files/Function/Function_Math.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Touch.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace game::routines {

using touch::NO_DEVICE;
using touch::SetPlayers;

namespace {

// A finger this many times the travel from the centre still takes the
// stick.
constexpr double REACH = 2.4;
// A stick's centre stays below the top band of the GUI layer.
constexpr double TOP_LIMIT = 200;
constexpr double WHITE = 0xFFFFFF;

// Whether the knob is pushed further than `fraction` of the travel.
bool PushedPast(const Context& c, double fraction)
{
    return Gt(c.SlotReal(SLOT_distance), c.SlotReal(SLOT_radius) * fraction);
}

void DrawSprite(Context& c, double sprite, double x, double y, double scale)
{
    ScriptValue args[] = {MakeReal(sprite), MakeReal(0), MakeReal(x),     MakeReal(y), MakeReal(scale),
                          MakeReal(scale),  MakeReal(0), MakeReal(WHITE), MakeReal(1)};
    ScriptValue result{};
    F_DrawSpriteExt(&result, c.self, c.self, static_cast<int>(std::size(args)), args);
}

// Begin Step: the centre where the layout has it, kept on the GUI layer
// and below its top band.
void Place(Context& c, int32_t savedX, int32_t savedY)
{
    c.Set(VAR_x, c.Call(BI_clamp, Value::CopyOf(Context::Global(savedX)), 0, c.Call(BI_display_get_gui_width)));
    c.Set(VAR_y,
          c.Call(BI_clamp, Value::CopyOf(Context::Global(savedY)), TOP_LIMIT, c.Call(BI_display_get_gui_height)));
}

// End Step: a stick whose layout has not been stored yet goes to its
// device's standard corner (the left one or the right one), and the layout
// is stored.
void PlaceByDefault(Context& c, bool left, int32_t savedX, int32_t savedY)
{
    if (!Eq(Context::GlobalReal(savedX), 0) && !Eq(Context::GlobalReal(savedY), 0))
        return;
    double side = 0, bottom = 0;
    if (touch::CornerMargins(&side, &bottom)) {
        const double halfWidth = c.SlotReal(SLOT_width) * 0.5;
        c.Set(VAR_x, left ? halfWidth + side : c.Call(BI_display_get_gui_width).Real() - halfWidth - side);
        c.Set(VAR_y, c.Call(BI_display_get_gui_height).Real() - c.SlotReal(SLOT_height) * 0.5 - bottom);
    }
    Context::SetGlobal(savedX, c.Get(VAR_x));
    Context::SetGlobal(savedY, c.Get(VAR_y));
    auto global = [](int32_t slot) { return Value::CopyOf(Context::Global(slot)); };
    CallScript(c, kvl_Script_save_interface, global(GLOBAL_settings_interface_pad_left_x),
               global(GLOBAL_settings_interface_pad_left_y), global(GLOBAL_settings_interface_pad_right_x),
               global(GLOBAL_settings_interface_pad_right_y));
}

// A stick's Create: its knob sprite, then the sticks' Create.
ScriptValue* CreateStick(CInstance* self, CInstance* other, ScriptValue* result, int32_t knob)
{
    Context c(self, other);
    c.SetSlot(SLOT_stick, knob);
    c.Call(BI_event_inherited);
    return result;
}

} // namespace

// Create: pad sprite, travel and drawn size by device, idle.
ScriptValue* kvl_Object_obj_joystick_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_pad, asset::spr_joystick_pad);
    c.SetSlot(SLOT_touch, NO_DEVICE);
    c.SetSlot(SLOT_touch_x, 0);
    c.SetSlot(SLOT_touch_y, 0);
    c.SetSlot(SLOT_snap, 1);
    c.SetSlot(SLOT_distance, 0);
    c.SetSlot(SLOT_angle, 0);
    touch::SizeStick(c, Value::CopyOf(c.Slot(SLOT_pad)));
    return result;
}

// Step: an idle stick takes the first free device whose finger is down
// within reach of its centre; a held stick puts its knob towards the
// finger, at most its travel away, and goes idle when the finger lifts.
ScriptValue* kvl_Object_obj_joystick_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (Eq(c.SlotReal(SLOT_touch), NO_DEVICE)) {
        const int32_t devices = touch::DeviceCount(c);
        for (int32_t i = 0; i < devices; i++) {
            if (!touch::DeviceFree(i) || !touch::FingerDown(c, i))
                continue;
            // The stick has no sprite: the distance is measured from its
            // position cut to whole pixels.
            const double reach = c.Call(BI_distance_to_point, touch::GuiX(c, i), touch::GuiY(c, i)).Real();
            if (Le(reach, c.SlotReal(SLOT_radius) * REACH)) {
                touch::SetOwner(i, c.GetReal(VAR_id));
                c.SetSlot(SLOT_touch, i);
                break;
            }
        }
    }
    if (Eq(c.SlotReal(SLOT_touch), NO_DEVICE))
        return result;
    const auto device = static_cast<int32_t>(c.SlotReal(SLOT_touch));
    const double x = c.GetReal(VAR_x), y = c.GetReal(VAR_y);
    const double fingerX = touch::GuiX(c, device), fingerY = touch::GuiY(c, device);
    c.SetSlot(SLOT_distance, c.Call(BI_clamp, c.Call(BI_point_distance, x, y, fingerX, fingerY), 0,
                                    Value::CopyOf(c.Slot(SLOT_radius))));
    const double direction = PointDirection(static_cast<float>(x), static_cast<float>(y), static_cast<float>(fingerX),
                                            static_cast<float>(fingerY));
    const double snap = c.SlotReal(SLOT_snap);
    c.SetSlot(SLOT_angle, snap * std::ceil(std::fabs(direction / snap)));
    const auto distance = static_cast<float>(c.SlotReal(SLOT_distance));
    const auto angle = static_cast<float>(c.SlotReal(SLOT_angle));
    c.SetSlot(SLOT_touch_x, x + LengthDirX(distance, angle));
    c.SetSlot(SLOT_touch_y, y + LengthDirY(distance, angle));
    if (touch::FingerLifted(c, device)) {
        touch::SetOwner(device, NOONE);
        c.SetSlot(SLOT_distance, 0);
        c.SetSlot(SLOT_angle, 0);
        c.SetSlot(SLOT_touch, NO_DEVICE);
        c.SetSlot(SLOT_touch_x, 0);
        c.SetSlot(SLOT_touch_y, 0);
    }
    return result;
}

// Draw GUI: the pad at the centre, the knob where the finger holds it (at
// the centre while idle).
ScriptValue* kvl_Object_obj_joystick_Draw_64(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    const double x = c.GetReal(VAR_x), y = c.GetReal(VAR_y), scale = c.SlotReal(SLOT_scale);
    DrawSprite(c, c.SlotReal(SLOT_pad), x, y, scale);
    const double knobX = c.SlotReal(SLOT_touch_x), knobY = c.SlotReal(SLOT_touch_y);
    const bool held = Gt(knobX, 0) && Gt(knobY, 0);
    DrawSprite(c, c.SlotReal(SLOT_stick), held ? knobX : x, held ? knobY : y, scale);
    return result;
}

// ---------------------------------------------------------------------------
// The move stick
// ---------------------------------------------------------------------------

ScriptValue* kvl_Object_obj_joystick_move_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    return CreateStick(self, other, result, asset::spr_joystick_stick_move);
}

ScriptValue* kvl_Object_obj_joystick_move_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    Place(c, GLOBAL_settings_interface_pad_left_x, GLOBAL_settings_interface_pad_left_y);
    return result;
}

// End Step: pushed past a third of its travel, the knob's direction sets
// the player's direction flags (the sectors overlap, so a diagonal sets
// two); otherwise none is set.
ScriptValue* kvl_Object_obj_joystick_move_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    if (PushedPast(c, 1.0 / 3)) {
        const double angle = c.SlotReal(SLOT_angle);
        SetPlayers(c, SLOT_right, Lt(angle, 70) || Gt(angle, 290) ? 1 : 0);
        SetPlayers(c, SLOT_left, Gt(angle, 110) && Lt(angle, 250) ? 1 : 0);
        SetPlayers(c, SLOT_up, Gt(angle, 20) && Lt(angle, 160) ? 1 : 0);
        SetPlayers(c, SLOT_down, Gt(angle, 200) && Lt(angle, 340) ? 1 : 0);
    } else {
        for (int32_t flag : {SLOT_up, SLOT_down, SLOT_left, SLOT_right})
            SetPlayers(c, flag, 0);
    }
    PlaceByDefault(c, true, GLOBAL_settings_interface_pad_left_x, GLOBAL_settings_interface_pad_left_y);
    return result;
}

// ---------------------------------------------------------------------------
// The shoot stick
// ---------------------------------------------------------------------------

ScriptValue* kvl_Object_obj_joystick_shoot_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    return CreateStick(self, other, result, asset::spr_joystick_stick_shoot);
}

ScriptValue* kvl_Object_obj_joystick_shoot_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    Context c(self, other);
    Place(c, GLOBAL_settings_interface_pad_right_x, GLOBAL_settings_interface_pad_right_y);
    return result;
}

// End Step: pushed past a quarter of its travel the knob aims the player,
// past half it also pulls the trigger; otherwise the trigger is released
// and the aim stays.
ScriptValue* kvl_Object_obj_joystick_shoot_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    Context c(self, other);
    if (PushedPast(c, 0.25)) {
        SetPlayers(c, SLOT_lclick, PushedPast(c, 0.5) ? 1 : 0);
        SetPlayers(c, SLOT_actual_angle, Value::CopyOf(c.Slot(SLOT_angle)));
    } else {
        SetPlayers(c, SLOT_lclick, 0);
    }
    PlaceByDefault(c, false, GLOBAL_settings_interface_pad_right_x, GLOBAL_settings_interface_pad_right_y);
    return result;
}

} // namespace game::routines
