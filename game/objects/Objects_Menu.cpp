// The menu-screen framework. obj_menu, the parent of every menu screen,
// lays the screen's items out as a centred column (buttons and text lines),
// scrolls it by wheel, drag or keyboard, hides what leaves the visible
// band, draws the title and the scroll arrows, and turns Enter into a press
// of the highlighted item. obj_button is every item: a centred line of
// text that is hovered and pressed by the pointer, a plain button, an
// on/off toggle with a tick, a title or a text line.
#include "game/objects/Objects_Menu.h"

#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Platform/VirtualKeys.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

#include <cstring>

namespace game::routines {

namespace {

// The layout values a screen starts with.
constexpr double START = 130;
constexpr double FINISH = 80;
constexpr double GAP = 80;
constexpr double SCROLL = 40;

// Buttons, events and cursors the framework uses.
constexpr int MOUSE_LEFT = 1;
constexpr int EVENT_OTHER = 7;
constexpr int EVENT_ROOM_START = 4;
constexpr int CURSOR_DEFAULT = 0;
constexpr int CURSOR_HANDPOINT = -21;
constexpr int ALIGN_LEFT = 0;
constexpr int ALIGN_CENTER = 1;

// Colours of the framework's text lines.
constexpr double TEXT_LINE_COLOUR = COLOUR_WHITE;

// Offsets of the tick beside a toggle that is on, and of the down arrow
// below the visible band.
constexpr double TICK_X = 20;
constexpr double TICK_Y = 10;
constexpr double ARROW_DOWN_Y = 45;
constexpr double TITLE_Y = 70;
constexpr double HIT_MARGIN = 10;

Value SlotValue(CInstance* instance, int32_t slot)
{
    return Value::CopyOf(Context::Slot(instance, slot));
}

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

double ItemCount(Context& c)
{
    return c.Call(BI_ds_list_size, Own(c, SLOT_select)).Real();
}

// Runs `body` on every live item of the screen, in list order; stops when
// it answers false.
template <typename Body> void ForEachItem(Context& c, Body&& body)
{
    double count = ItemCount(c);
    for (double i = 0; i < count; i++) {
        CInstance* item = Menu_ItemAt(c, i);
        if (item != nullptr && !body(item))
            return;
    }
}

void ClearOverrides(Context& c)
{
    ForEachItem(c, [](CInstance* item) {
        Context::SetSlot(item, SLOT_override, 0);
        return true;
    });
}

// The view's height less the bottom margin: the lower edge of the band.
double BandBottom(Context& c)
{
    return c.GetReal(VAR_view_hview, 0) - c.SlotReal(SLOT_finish);
}

// The largest scroll offset: the column's height beyond the band.
double LargestOffset(Context& c)
{
    return (ItemCount(c) - 1) * c.SlotReal(SLOT_gap) - (c.GetReal(VAR_view_hview, 0) - c.SlotReal(SLOT_start)) +
           c.SlotReal(SLOT_finish);
}

void ResetLayout(Context& c)
{
    c.SetSlot(SLOT_offset, 0);
    c.SetSlot(SLOT_start, START);
    c.SetSlot(SLOT_finish, FINISH);
    c.SetSlot(SLOT_gap, GAP);
    c.SetSlot(SLOT_scroll, SCROLL);
    for (int32_t slot : {SLOT_auto_down, SLOT_auto_up, SLOT_drag, SLOT_drag_x, SLOT_drag_y, SLOT_drag_offset})
        c.SetSlot(slot, 0);
}

// A button's text and colour as its state shows them.
void TakeFromState(const Context& c)
{
    bool on = Truthy(c.SlotReal(SLOT_state));
    c.SetSlot(SLOT_text, Own(c, on ? SLOT_text_on : SLOT_text_off));
    c.SetSlot(SLOT_colour, Own(c, on ? SLOT_colour_on : SLOT_colour_off));
}

bool Handheld()
{
    return Context::GlobalFlag(GLOBAL_dev_tablet) || Context::GlobalFlag(GLOBAL_dev_phone);
}

} // namespace

CInstance* Menu_Item(const Value& id)
{
    if (!id.IsReal())
        return nullptr;
    CInstance* instance = Instance_Find(static_cast<int32_t>(id.Real()));
    return instance != nullptr && !instance->markedForDeletion ? instance : nullptr;
}

void Menu_Add(Context& c, const Value& entry)
{
    c.Call(BI_ds_list_add, Own(c, SLOT_create), entry);
}

CInstance* Menu_ItemAt(Context& c, double index)
{
    return Menu_Item(c.Call(BI_ds_list_find_value, Own(c, SLOT_select), index));
}

void Button_Create(Context& c, const ButtonStyle& style)
{
    c.SetSlot(SLOT_font, style.font);
    c.SetSlot(SLOT_text_on, style.text);
    c.SetSlot(SLOT_text_off, Own(c, SLOT_text_on));
    c.SetSlot(SLOT_colour_on, style.colourOn);
    c.SetSlot(SLOT_colour_off, style.colourOff);
    c.SetSlot(SLOT_colour_hover, style.colourHover);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_toggle, 0);
    c.SetSlot(SLOT_state, 0);
}

void Button_CreateTitle(Context& c, const char* text)
{
    Button_Create(c, {asset::fnt_menu_heading, text, COLOUR_WHITE, COLOUR_WHITE, COLOUR_HOVER});
    c.SetSlot(SLOT_selectable, 0);
}

void Button_PressAll(Context& c, int32_t object)
{
    c.With(object, [&] { c.SetSlot(SLOT_state, 1); });
}

void Button_PressFirst(Context& c, int32_t object)
{
    ForEachItem(c, [&](CInstance* item) {
        if (item->objectIndex != object)
            return true;
        Context::SetSlot(item, SLOT_state, 1);
        return false;
    });
}

CInstance* Menu_First(Context& c, int32_t object)
{
    return Menu_Item(c.Call(BI_instance_find, object, 0));
}

// ---------------------------------------------------------------------------
// obj_menu
// ---------------------------------------------------------------------------

// Create: the two lists and the layout values, then the overlay's Create.
ScriptValue* kvl_Object_obj_menu_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_create, c.Call(BI_ds_list_create));
    c.SetSlot(SLOT_select, c.Call(BI_ds_list_create));
    ResetLayout(c);
    c.SetSlot(SLOT_selection, -1);
    c.Call(BI_event_inherited);
    return result;
}

// Room start: one item per entry of `create`, a row `gap` apart from
// `start` down; an object index makes an item of that object, a text a
// plain text line that cannot be selected.
ScriptValue* kvl_Object_obj_menu_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_selection, -1);
    double count = c.Call(BI_ds_list_size, Own(c, SLOT_create)).Real();
    for (double i = 0; i < count; i++) {
        c.SetSlot(SLOT_pos, c.SlotReal(SLOT_start) + i * c.SlotReal(SLOT_gap));
        auto row = static_cast<float>(c.SlotReal(SLOT_pos));
        Value entry = c.Call(BI_ds_list_find_value, Own(c, SLOT_create), i);
        if (Truthy(c.Call(BI_is_real, entry))) {
            c.SetSlot(SLOT_instance, InstanceCreate(0, row, static_cast<int32_t>(entry.Real())));
        } else {
            c.SetSlot(SLOT_instance, InstanceCreate(0, row, asset::obj_button));
            if (CInstance* line = Menu_Item(Own(c, SLOT_instance))) {
                Context::SetSlot(line, SLOT_font, asset::fnt_menu_txt);
                Context::SetSlot(line, SLOT_text_on, c.Call(BI_string, entry));
                Context::SetSlot(line, SLOT_text_off, SlotValue(line, SLOT_text_on));
                Context::SetSlot(line, SLOT_colour_on, TEXT_LINE_COLOUR);
                Context::SetSlot(line, SLOT_colour_off, TEXT_LINE_COLOUR);
                Context::SetSlot(line, SLOT_colour_hover, COLOUR_HOVER);
                Context::SetSlot(line, SLOT_selectable, 0);
            }
        }
        c.Call(BI_ds_list_add, Own(c, SLOT_select), Own(c, SLOT_instance));
    }
    return result;
}

// User event 0: the column is made again from the screen's Room Start.
ScriptValue* kvl_Object_obj_menu_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    ForEachItem(c, [](CInstance* item) {
        InstanceDestroy(item);
        return true;
    });
    c.Call(BI_ds_list_clear, Own(c, SLOT_create));
    c.Call(BI_ds_list_clear, Own(c, SLOT_select));
    ResetLayout(c);
    c.Call(BI_event_perform, EVENT_OTHER, EVENT_ROOM_START);
    return result;
}

// Step: the keyboard highlight. The pointer over an item takes over; the
// down and up keys (and S and W) move the highlight, skipping items that
// cannot be selected one per step, and scroll it into the band.
ScriptValue* kvl_Object_obj_menu_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    double count = ItemCount(c);
    if (count < 2)
        return result;

    ForEachItem(c, [&](CInstance* item) {
        if (Eq(Context::RealOf(Context::Slot(item, SLOT_hover)), 1) &&
            Eq(Context::RealOf(Context::Slot(item, SLOT_override)), 0)) {
            c.SetSlot(SLOT_selection, -1);
            ClearOverrides(c);
            return false;
        }
        return true;
    });

    auto pressed = [&](int key) { return Truthy(c.Call(BI_keyboard_check_pressed, key)); };
    bool down = c.SlotReal(SLOT_auto_down) >= 1 || pressed(VK_DOWN) || pressed('S');
    bool up = !down && (c.SlotReal(SLOT_auto_up) >= 1 || pressed(VK_UP) || pressed('W'));
    if (!down && !up)
        return result;

    double selection = c.SlotReal(SLOT_selection);
    if (Eq(selection, -1)) {
        c.SetSlot(SLOT_selection, 0);
    } else {
        // The skip over items that cannot be selected ends at either end of
        // the column, so it never pulls the highlight back there later.
        int32_t skipSlot = down ? SLOT_auto_down : SLOT_auto_up;
        bool canMove = down ? selection < count - 1 : selection > 0;
        if (canMove) {
            c.SetSlot(SLOT_selection, selection + (down ? 1 : -1));
            CInstance* item = Menu_ItemAt(c, c.SlotReal(SLOT_selection));
            if (item != nullptr && Truthy(Context::RealOf(Context::Slot(item, SLOT_selectable)))) {
                c.SetSlot(skipSlot, 0);
            } else {
                c.SetSlot(skipSlot, 1);
                c.SetSlot(SLOT_drag, 0);
            }
        } else {
            c.SetSlot(skipSlot, 0);
        }
    }

    CInstance* highlighted = Menu_ItemAt(c, c.SlotReal(SLOT_selection));
    if (Eq(c.SlotReal(SLOT_selection), 0)) {
        c.SetSlot(SLOT_offset, 0);
    } else if (highlighted != nullptr) {
        Context item(highlighted, highlighted);
        c.SetSlot(SLOT_y_pos, item.GetReal(VAR_y) - item.SlotReal(SLOT_offset));
        if (Gt(c.SlotReal(SLOT_y_pos), BandBottom(c)))
            c.SetSlot(SLOT_offset, c.SlotReal(SLOT_offset) + c.SlotReal(SLOT_gap));
        else if (Lt(c.SlotReal(SLOT_y_pos), c.SlotReal(SLOT_start)))
            c.SetSlot(SLOT_offset, c.SlotReal(SLOT_offset) - c.SlotReal(SLOT_gap));
    }

    ClearOverrides(c);
    if (highlighted != nullptr)
        Context::SetSlot(highlighted, SLOT_override, 1);
    return result;
}

// End step: the overlay's end step, then the wheel and the drag scroll the
// column within its clamps; the items follow the offset and hide outside
// the band.
ScriptValue* kvl_Object_obj_menu_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);

    bool wheelUp = Truthy(c.Call(BI_mouse_wheel_up));
    bool wheelDown = !wheelUp && Truthy(c.Call(BI_mouse_wheel_down));
    if (wheelUp || wheelDown) {
        double scroll = c.SlotReal(SLOT_scroll);
        c.SetSlot(SLOT_offset, c.SlotReal(SLOT_offset) + (wheelUp ? -scroll : scroll));
        if (Ne(c.SlotReal(SLOT_selection), -1))
            ClearOverrides(c);
    }

    if (Truthy(c.Call(BI_mouse_check_button, MOUSE_LEFT))) {
        if (!Truthy(c.SlotReal(SLOT_drag))) {
            c.SetSlot(SLOT_drag_x, c.Get(VAR_mouse_x));
            c.SetSlot(SLOT_drag_y, c.Get(VAR_mouse_y));
            c.SetSlot(SLOT_drag, 1);
            c.SetSlot(SLOT_drag_offset, Own(c, SLOT_offset));
        }
        c.SetSlot(SLOT_offset, c.SlotReal(SLOT_drag_offset) + c.SlotReal(SLOT_drag_y) - c.GetReal(VAR_mouse_y));
    } else {
        c.SetSlot(SLOT_drag, 0);
    }

    double largest = LargestOffset(c);
    if (Gt(largest, 0))
        c.SetSlot(SLOT_offset, c.Call(BI_clamp, Own(c, SLOT_offset), 0, largest));
    else
        c.SetSlot(SLOT_offset, 0);

    double offset = c.SlotReal(SLOT_offset);
    double top = c.SlotReal(SLOT_start);
    double bottom = BandBottom(c);
    ForEachItem(c, [&](CInstance* item) {
        Context i(item, item);
        i.SetSlot(SLOT_offset, offset);
        c.SetSlot(SLOT_y_pos, i.GetReal(VAR_y) - offset);
        double y = c.SlotReal(SLOT_y_pos);
        i.Set(VAR_visible, Lt(y, top) || Gt(y, bottom) ? 0 : 1);
        return true;
    });
    return result;
}

// Draw: the title, and an arrow at each end of the band the column can
// still scroll towards.
ScriptValue* kvl_Object_obj_menu_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    double centre = c.GetReal(VAR_view_wview, 0) * 0.5;
    c.Call(BI_draw_set_colour, COLOUR_WHITE);
    GR_Text_SetFont(asset::fnt_menu_title);
    GR_Draw_SetAlpha(static_cast<float>(Context::GlobalReal(GLOBAL_screen_alpha)));
    CallScript(c, kvl_Script_draw_text_center, centre, TITLE_Y, Own(c, SLOT_title));
    if (ItemCount(c) > 1) {
        double offset = c.SlotReal(SLOT_offset);
        if (Gt(offset, 0))
            c.Call(BI_draw_sprite, asset::spr_arrow_up, 0, centre, Own(c, SLOT_start));
        if (Lt(offset, LargestOffset(c)))
            c.Call(BI_draw_sprite, asset::spr_arrow_down, 0, centre, BandBottom(c) + ARROW_DOWN_Y);
    }
    return result;
}

// Key press Enter: presses the highlighted item (the first when none is):
// a toggle flips, a button is pressed.
ScriptValue* kvl_Object_obj_menu_KeyPress_13(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_selected, Eq(c.SlotReal(SLOT_selection), -1) ? Value(0) : Own(c, SLOT_selection));
    CInstance* item = Menu_ItemAt(c, c.SlotReal(SLOT_selected));
    if (item == nullptr)
        return result;
    Context i(item, item);
    if (Truthy(i.SlotReal(SLOT_toggle)))
        i.SetSlot(SLOT_state, Truthy(i.SlotReal(SLOT_state)) ? 0 : 1);
    else
        i.SetSlot(SLOT_state, 1);
    i.SetSlot(SLOT_update, 1);
    return result;
}

// ---------------------------------------------------------------------------
// obj_button
// ---------------------------------------------------------------------------

// Create: a selectable item with no text yet, centred in the view.
ScriptValue* kvl_Object_obj_button_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_text, "");
    for (int32_t slot : {SLOT_state, SLOT_toggle, SLOT_hover, SLOT_override, SLOT_colour, SLOT_update, SLOT_offset})
        c.SetSlot(slot, 0);
    c.SetSlot(SLOT_selectable, 1);
    c.Set(VAR_x, c.GetReal(VAR_view_wview, 0) * 0.5);
    return result;
}

// Begin step: the hit rectangle of the text, hover and press by the
// pointer, and text and colour kept in step with the state. An item the
// menu hides (scrolled out of its band) takes no hover and no press.
ScriptValue* kvl_Object_obj_button_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (Eq(Own(c, SLOT_text), Value("")) || Eq(c.SlotReal(SLOT_colour), 0))
        TakeFromState(c);

    GR_Text_SetFont(static_cast<int32_t>(c.SlotReal(SLOT_font)));
    c.SetSlot(SLOT_extra, HIT_MARGIN);
    double w = c.Call(BI_string_width, Own(c, SLOT_text)).Real();
    double h = c.Call(BI_string_height, Own(c, SLOT_text)).Real();
    double x = c.GetReal(VAR_x), y = c.GetReal(VAR_y);
    double offset = c.SlotReal(SLOT_offset), extra = c.SlotReal(SLOT_extra);
    c.SetSlot(SLOT_x1, x - w * 0.5 - extra);
    c.SetSlot(SLOT_y1, y - offset - extra);
    c.SetSlot(SLOT_x2, x + w * 0.5 + extra);
    c.SetSlot(SLOT_y2, y + h - offset + extra);

    c.SetSlot(SLOT_pre_state, Own(c, SLOT_state));
    c.SetSlot(SLOT_pre_hover, Own(c, SLOT_hover));

    bool inside = Truthy(c.Call(BI_point_in_rectangle, c.Get(VAR_mouse_x), c.Get(VAR_mouse_y), Own(c, SLOT_x1),
                                Own(c, SLOT_y1), Own(c, SLOT_x2), Own(c, SLOT_y2))) &&
                  Truthy(c.GetReal(VAR_visible));
    bool selectable = Truthy(c.SlotReal(SLOT_selectable));
    if (Eq(c.SlotReal(SLOT_override), 1)) {
        c.SetSlot(SLOT_hover, 1);
        if (inside)
            c.SetSlot(SLOT_override, 0);
    } else if (selectable && inside) {
        bool press = false;
        if (Handheld())
            press = Truthy(c.Call(BI_mouse_check_button_released, MOUSE_LEFT));
        else if (Context::GlobalFlag(GLOBAL_dev_desktop))
            press = Truthy(c.Call(BI_mouse_check_button_pressed, MOUSE_LEFT));
        if (press) {
            bool on = Truthy(c.SlotReal(SLOT_toggle)) && Truthy(c.SlotReal(SLOT_state));
            c.SetSlot(SLOT_state, on ? 0 : 1);
            c.SetSlot(SLOT_hover, 0);
            c.Call(BI_window_set_cursor, CURSOR_DEFAULT);
        } else {
            if (!Truthy(c.SlotReal(SLOT_toggle)))
                c.SetSlot(SLOT_state, 0);
            c.SetSlot(SLOT_hover, 1);
            c.Call(BI_window_set_cursor, CURSOR_HANDPOINT);
            if (Handheld() && !Truthy(c.Call(BI_mouse_check_button, MOUSE_LEFT)))
                c.SetSlot(SLOT_hover, 0);
        }
    } else if (selectable && Truthy(c.SlotReal(SLOT_hover))) {
        c.SetSlot(SLOT_hover, 0);
        c.Call(BI_window_set_cursor, CURSOR_DEFAULT);
    }

    bool update = c.SlotReal(SLOT_update) >= 1;
    if (!Eq(Own(c, SLOT_state), Own(c, SLOT_pre_state)) || update)
        TakeFromState(c);
    if (!Eq(Own(c, SLOT_hover), Own(c, SLOT_pre_hover)) || update) {
        int32_t colour = Truthy(c.SlotReal(SLOT_hover))   ? SLOT_colour_hover
                         : Truthy(c.SlotReal(SLOT_state)) ? SLOT_colour_on
                                                          : SLOT_colour_off;
        c.SetSlot(SLOT_colour, Own(c, colour));
    }
    if (!selectable) {
        c.SetSlot(SLOT_colour, Own(c, SLOT_colour_off));
        if (!Truthy(c.SlotReal(SLOT_override)))
            c.SetSlot(SLOT_hover, 0);
    }
    c.SetSlot(SLOT_update, 0);
    return result;
}

// Draw: the text centred on the item's row ("nil" draws nothing), with a
// tick beside a toggle that is on.
ScriptValue* kvl_Object_obj_button_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    Value text = Own(c, SLOT_text);
    if (Eq(text, Value("nil")))
        return result;
    double x = c.GetReal(VAR_x);
    double y = c.GetReal(VAR_y) - c.SlotReal(SLOT_offset);
    GR_Text_SetFont(static_cast<int32_t>(c.SlotReal(SLOT_font)));
    c.Call(BI_draw_set_colour, Own(c, SLOT_colour));
    GR_Draw_SetAlpha(static_cast<float>(Context::GlobalReal(GLOBAL_screen_alpha)));
    GR_Text_SetHAlign(ALIGN_CENTER);
    c.Call(BI_draw_text, x, y, text);
    GR_Text_SetHAlign(ALIGN_LEFT);
    if (TruthyTruncated(c.SlotReal(SLOT_toggle)) && TruthyTruncated(c.SlotReal(SLOT_state)))
        c.Call(BI_draw_sprite, asset::spr_tick, 0, x + c.Call(BI_string_width, text).Real() * 0.5 + TICK_X, y + TICK_Y);
    return result;
}

} // namespace game::routines
