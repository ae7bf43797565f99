// The touch-pad layout screen: the level's two on-screen pads (move on the
// left, shoot on the right) shown on the GUI layer, where any pointer
// device drags them by their centre. Reset puts them in the device's
// standard corners, Invert swaps them, and Back (or Escape, Backspace)
// stores their positions in "settings.ini" and returns to the options.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"
#include "game/objects/Objects_Touch.h"

#include <cmath>

namespace game::routines {

using touch::NO_DEVICE;

namespace {

// A dragged pad's centre stays below the band of the title and the
// buttons.
constexpr double TOP_LIMIT = 200;
constexpr double WHITE = 16777215;

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

// A pad's position, or where the saved layout has it when the pad is gone.
struct Position
{
    double x;
    double y;
};

Position PadPosition(Context& c, int32_t pad, int32_t savedX, int32_t savedY)
{
    CInstance* instance = Menu_First(c, pad);
    if (instance == nullptr)
        return {Context::GlobalReal(savedX), Context::GlobalReal(savedY)};
    return {c.Get(instance, VAR_x).Real(), c.Get(instance, VAR_y).Real()};
}

void MovePad(Context& c, int32_t pad, double x, double y)
{
    CInstance* instance = Menu_First(c, pad);
    if (instance == nullptr)
        return;
    c.Set(instance, VAR_x, x);
    c.Set(instance, VAR_y, y);
}

// A pad in its standard corner: `side` from the left or right edge of the
// GUI layer, `bottom` from its bottom edge.
void PlacePad(Context& c, int32_t pad, bool left, double side, double bottom)
{
    CInstance* instance = Menu_First(c, pad);
    if (instance == nullptr)
        return;
    double width = Context::RealOf(Context::Slot(instance, SLOT_width));
    double height = Context::RealOf(Context::Slot(instance, SLOT_height));
    double x = left ? width * 0.5 + side : c.Call(BI_display_get_gui_width).Real() - width * 0.5 - side;
    double y = c.Call(BI_display_get_gui_height).Real() - height * 0.5 - bottom;
    MovePad(c, pad, x, y);
}

void DrawSprite(int32_t sprite, double x, double y, double scale)
{
    if (CSprite* image = Sprite_Get(sprite))
        image->SpriteDraw(0, static_cast<float>(x), static_cast<float>(y), static_cast<float>(scale),
                          static_cast<float>(scale), 0, static_cast<uint32_t>(WHITE), 1);
}

// A pad's Draw GUI, then its label above it.
ScriptValue* DrawLabelled(CInstance* self, CInstance* other, ScriptValue* result, const char* label)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    GR_Text_SetFont(asset::fnt_menu_subtitle);
    CallScript(c, kvl_Script_draw_text_center, c.Get(VAR_x), c.GetReal(VAR_y) - c.SlotReal(SLOT_radius) * 2, label);
    return result;
}

// A pad's Create: its stick and its saved position, then the pads' Create.
ScriptValue* CreatePad(CInstance* self, CInstance* other, ScriptValue* result, int32_t stick, int32_t savedX,
                       int32_t savedY)
{
    Context c(self, other);
    c.SetSlot(SLOT_stick, stick);
    c.Set(VAR_x, Value::CopyOf(Context::Global(savedX)));
    c.Set(VAR_y, Value::CopyOf(Context::Global(savedY)));
    c.Call(BI_event_inherited);
    return result;
}

} // namespace

// Create: the framework's Create, the title and the two pads.
ScriptValue* kvl_Object_obj_touchscreen_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_title, "Controls");
    InstanceCreate(0, 0, asset::obj_touchscreen_joystick_move);
    InstanceCreate(0, 0, asset::obj_touchscreen_joystick_shoot);
    return result;
}

// Room start: Back, a hint, Reset and Invert.
ScriptValue* kvl_Object_obj_touchscreen_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    Menu_Add(c, asset::obj_touchscreen_back);
    Menu_Add(c, "Drag the joysticks into position");
    Menu_Add(c, asset::obj_touchscreen_reset);
    Menu_Add(c, asset::obj_touchscreen_invert);
    c.Call(BI_event_inherited);
    return result;
}

// Escape and Backspace: Back.
ScriptValue* kvl_Object_obj_touchscreen_KeyPress_27(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    Button_PressAll(c, asset::obj_touchscreen_back);
    return result;
}

ScriptValue* kvl_Object_obj_touchscreen_KeyPress_8(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    Button_PressAll(c, asset::obj_touchscreen_back);
    return result;
}

// Back: the pads' positions are stored, and the options come back.
ScriptValue* kvl_Object_obj_touchscreen_back_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_back, "Back", COLOUR_BACK, COLOUR_BACK, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_touchscreen_back_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] {
        Position left = PadPosition(c, asset::obj_touchscreen_joystick_move, GLOBAL_settings_interface_pad_left_x,
                                    GLOBAL_settings_interface_pad_left_y);
        Position right = PadPosition(c, asset::obj_touchscreen_joystick_shoot, GLOBAL_settings_interface_pad_right_x,
                                     GLOBAL_settings_interface_pad_right_y);
        c.SetSlot(SLOT_left_x, left.x);
        c.SetSlot(SLOT_left_y, left.y);
        c.SetSlot(SLOT_right_x, right.x);
        c.SetSlot(SLOT_right_y, right.y);
        CallScript(c, kvl_Script_save_interface, Own(c, SLOT_left_x), Own(c, SLOT_left_y), Own(c, SLOT_right_x),
                   Own(c, SLOT_right_y));
        CallScript(c, kvl_Script_menu_pop);
    });
    return result;
}

// Reset: the pads in the standard corners of a phone or a tablet; on other
// devices they stay. Nothing is stored until Back.
ScriptValue* kvl_Object_obj_touchscreen_reset_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_btn, "Reset", COLOUR_WHITE, COLOUR_WHITE, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_touchscreen_reset_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] {
        double side = 0, bottom = 0;
        if (!touch::CornerMargins(&side, &bottom))
            return;
        PlacePad(c, asset::obj_touchscreen_joystick_move, true, side, bottom);
        PlacePad(c, asset::obj_touchscreen_joystick_shoot, false, side, bottom);
    });
    return result;
}

// Invert: the pads swap places. Nothing is stored until Back.
ScriptValue* kvl_Object_obj_touchscreen_invert_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                        ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_menu_btn, "Invert", COLOUR_WHITE, COLOUR_WHITE, COLOUR_HOVER});
    return result;
}

ScriptValue* kvl_Object_obj_touchscreen_invert_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] {
        CInstance* move = Menu_First(c, asset::obj_touchscreen_joystick_move);
        CInstance* shoot = Menu_First(c, asset::obj_touchscreen_joystick_shoot);
        if (move == nullptr || shoot == nullptr)
            return;
        c.SetSlot(SLOT_temp_x, c.Get(move, VAR_x));
        c.SetSlot(SLOT_temp_y, c.Get(move, VAR_y));
        c.Set(move, VAR_x, c.Get(shoot, VAR_x));
        c.Set(move, VAR_y, c.Get(shoot, VAR_y));
        c.Set(shoot, VAR_x, Own(c, SLOT_temp_x));
        c.Set(shoot, VAR_y, Own(c, SLOT_temp_y));
    });
    return result;
}

// ---------------------------------------------------------------------------
// The pads
// ---------------------------------------------------------------------------

// Create: ring sprite, size by device, and free.
ScriptValue* kvl_Object_obj_touchscreen_joystick_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                          ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_image, asset::spr_joystick_pad);
    c.SetSlot(SLOT_touch, NO_DEVICE);
    c.SetSlot(SLOT_touch_x, 0);
    c.SetSlot(SLOT_touch_y, 0);
    c.SetSlot(SLOT_pressed, 0);
    c.SetSlot(SLOT_unique, 1);
    touch::SizeStick(c, Own(c, SLOT_image));
    return result;
}

// Step: a free pad takes the first free device whose button goes down
// inside it (the scan stops there, so no other device is left naming the
// pad); a held pad follows its device and lets go when its button is
// released, wherever the device is.
ScriptValue* kvl_Object_obj_touchscreen_joystick_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                        ScriptValue**)
{
    Context c(self, other);
    if (Eq(c.SlotReal(SLOT_touch), NO_DEVICE)) {
        double halfWidth = c.SlotReal(SLOT_width) * 0.5, halfHeight = c.SlotReal(SLOT_height) * 0.5;
        double x = c.GetReal(VAR_x), y = c.GetReal(VAR_y);
        const int32_t devices = touch::DeviceCount(c);
        for (int32_t i = 0; i < devices; i++) {
            bool free = touch::DeviceFree(i) || std::trunc(c.SlotReal(SLOT_unique)) < 1;
            if (free && touch::FingerDown(c, i) &&
                Truthy(c.Call(BI_point_in_rectangle, c.Call(BI_device_mouse_x_to_gui, i),
                              c.Call(BI_device_mouse_y_to_gui, i), x - halfWidth, y - halfHeight, x + halfWidth,
                              y + halfHeight))) {
                touch::SetOwner(i, c.GetReal(VAR_id));
                c.SetSlot(SLOT_touch, i);
                break;
            }
        }
    }
    if (!Eq(c.SlotReal(SLOT_touch), NO_DEVICE)) {
        Value device = Own(c, SLOT_touch);
        c.SetSlot(SLOT_touch_x, c.Call(BI_device_mouse_x_to_gui, device));
        c.SetSlot(SLOT_touch_y, c.Call(BI_device_mouse_y_to_gui, device));
        c.SetSlot(SLOT_pressed, 1);
        if (touch::FingerLifted(c, static_cast<int32_t>(device.Real()))) {
            touch::SetOwner(static_cast<int32_t>(device.Real()), NOONE);
            c.SetSlot(SLOT_touch, NO_DEVICE);
            c.SetSlot(SLOT_pressed, 0);
        }
    }
    return result;
}

// End step: a held pad's centre follows its device, kept below the top
// band and inside the view.
ScriptValue* kvl_Object_obj_touchscreen_joystick_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                        ScriptValue**)
{
    Context c(self, other);
    if (!Truthy(c.SlotReal(SLOT_pressed)))
        return result;
    Value device = Own(c, SLOT_touch);
    c.Set(VAR_x, c.Call(BI_clamp, c.Call(BI_device_mouse_x_to_gui, device), 0, c.Get(VAR_view_wview, 0)));
    c.Set(VAR_y, c.Call(BI_clamp, c.Call(BI_device_mouse_y_to_gui, device), TOP_LIMIT, c.Get(VAR_view_hview, 0)));
    return result;
}

// Draw GUI: the ring and the stick centred on the pad, white and opaque.
ScriptValue* kvl_Object_obj_touchscreen_joystick_Draw_64(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                         ScriptValue**)
{
    Context c(self, other);
    double x = c.GetReal(VAR_x), y = c.GetReal(VAR_y), scale = c.SlotReal(SLOT_scale);
    DrawSprite(static_cast<int32_t>(c.SlotReal(SLOT_image)), x, y, scale);
    DrawSprite(static_cast<int32_t>(c.SlotReal(SLOT_stick)), x, y, scale);
    return result;
}

ScriptValue* kvl_Object_obj_touchscreen_joystick_move_Create_0(CInstance* self, CInstance* other, ScriptValue* result,
                                                               int, ScriptValue**)
{
    return CreatePad(self, other, result, asset::spr_joystick_stick_move, GLOBAL_settings_interface_pad_left_x,
                     GLOBAL_settings_interface_pad_left_y);
}

ScriptValue* kvl_Object_obj_touchscreen_joystick_move_Draw_64(CInstance* self, CInstance* other, ScriptValue* result,
                                                              int, ScriptValue**)
{
    return DrawLabelled(self, other, result, "Move");
}

ScriptValue* kvl_Object_obj_touchscreen_joystick_shoot_Create_0(CInstance* self, CInstance* other, ScriptValue* result,
                                                                int, ScriptValue**)
{
    return CreatePad(self, other, result, asset::spr_joystick_stick_shoot, GLOBAL_settings_interface_pad_right_x,
                     GLOBAL_settings_interface_pad_right_y);
}

ScriptValue* kvl_Object_obj_touchscreen_joystick_shoot_Draw_64(CInstance* self, CInstance* other, ScriptValue* result,
                                                               int, ScriptValue**)
{
    return DrawLabelled(self, other, result, "Shoot");
}

} // namespace game::routines
