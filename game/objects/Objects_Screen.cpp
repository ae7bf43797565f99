// The two parents every screen shares. obj_screen makes the current room
// follow the top of the menu stack at once (the level). obj_overlay, the
// parent of every menu-like screen, fades out before the room changes and
// in after it, draws the backdrop under a black veil of the fade level,
// keeps the view fitted to the window and the full-screen setting in step.
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Draw_State.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/objects/Objects_Menu.h"

#include <algorithm>

namespace game::routines {

namespace {

// The fade level a menu settles at, and its change per step.
constexpr double SHOWN_ALPHA = 0.8;
constexpr double FADE_STEP = 0.2;

Value MenuTop(const Context& c)
{
    return CallScript(c, kvl_Script_menu_top);
}

} // namespace

void Screen_PushOverSnapshot(Context& c, int32_t room)
{
    Value surface = c.Get(VAR_application_surface);
    Context::SetGlobal(GLOBAL_screen_background,
                       c.Call(BI_background_create_from_surface, surface, 0, 0, c.Call(BI_surface_get_width, surface),
                              c.Call(BI_surface_get_height, surface), 0, 0));
    CallScript(c, kvl_Script_menu_push, room);
}

bool Screen_FitView(Context& c, bool handheld, double viewHeight)
{
    c.SetSlot(SLOT_width, c.Call(handheld ? BI_display_get_width : BI_window_get_width));
    c.SetSlot(SLOT_height, c.Call(handheld ? BI_display_get_height : BI_window_get_height));
    double width = c.SlotReal(SLOT_width);
    double height = c.SlotReal(SLOT_height);
    if (Eq(width, c.GetReal(VAR_view_wport, 0)) && Eq(height, c.GetReal(VAR_view_hport, 0)))
        return false;
    c.SetSlot(SLOT_aspect, width / height);
    c.Set(VAR_view_hview, viewHeight, 0);
    c.Set(VAR_view_wview, c.Call(BI_floor, viewHeight * c.SlotReal(SLOT_aspect)), 0);
    c.Set(VAR_view_wport, width, 0);
    c.Set(VAR_view_hport, height, 0);
    return true;
}

// obj_screen begin step: the level switches at once; back from a menu it
// shows itself at full brightness and frees the snapshot backdrop.
ScriptValue* kvl_Object_obj_screen_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (Eq(MenuTop(c), c.Get(VAR_room))) {
        if (Ne(Context::GlobalReal(GLOBAL_screen_alpha), 1)) {
            Context::SetGlobal(GLOBAL_screen_alpha, 1);
            GR_Draw_SetAlpha(1);
            if (Truthy(c.Call(BI_background_exists, Context::GlobalValue(GLOBAL_screen_background)))) {
                c.Call(BI_background_delete, Context::GlobalValue(GLOBAL_screen_background));
                Context::SetGlobal(GLOBAL_screen_background, -1);
            }
        }
    } else {
        Context::SetGlobal(GLOBAL_screen_alpha, 0);
        c.Call(BI_room_goto, MenuTop(c));
    }
    return result;
}

// obj_overlay create: the default cursor.
ScriptValue* kvl_Object_obj_overlay_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_window_set_cursor, 0);
    return result;
}

// obj_overlay begin step: fades in while the room is the top of the menu
// stack, else fades out and then moves to the top.
ScriptValue* kvl_Object_obj_overlay_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    double alpha = Context::GlobalReal(GLOBAL_screen_alpha);
    if (Eq(MenuTop(c), c.Get(VAR_room))) {
        if (Lt(alpha, SHOWN_ALPHA))
            Context::SetGlobal(GLOBAL_screen_alpha, alpha + FADE_STEP);
    } else {
        Context::SetGlobal(GLOBAL_screen_alpha, alpha - FADE_STEP);
        if (Lt(Context::GlobalReal(GLOBAL_screen_alpha), FADE_STEP))
            c.Call(BI_room_goto, MenuTop(c));
    }
    return result;
}

// obj_overlay end step: fits the view to the window (or the display on a
// tablet or phone), keeping its height and following the shape, and lays
// the screen out again when the size changed; then follows the full-screen
// state. Nothing while a desktop window lacks focus or the game is paused.
ScriptValue* kvl_Object_obj_overlay_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (Context::GlobalFlag(GLOBAL_dev_desktop) && !Truthy(c.Call(BI_window_has_focus)))
        return result;
    if (Truthy(c.Call(BI_os_is_paused)))
        return result;
    bool handheld = Context::GlobalFlag(GLOBAL_dev_tablet) || Context::GlobalFlag(GLOBAL_dev_phone);
    if (Screen_FitView(c, handheld, Context::GlobalFlag(GLOBAL_dev_phone) ? 640 : 768))
        c.Call(BI_event_user, 0);
    CallScript(c, kvl_Script_fullscreen_detect);
    return result;
}

// obj_overlay draw begin: the snapshot of the level (or mid grey) under a
// black veil of the fade level.
ScriptValue* kvl_Object_obj_overlay_Draw_72(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    GR_Draw_SetAlpha(1);
    double viewWidth = c.GetReal(VAR_view_wview, 0);
    double viewHeight = c.GetReal(VAR_view_hview, 0);
    Value background = Context::GlobalValue(GLOBAL_screen_background);
    if (Truthy(c.Call(BI_background_exists, background)))
        c.Call(BI_draw_background_stretched, background, 0, 0, viewWidth, viewHeight);
    else
        c.Call(BI_draw_clear, 8421504);
    c.Call(BI_draw_set_colour, 0);
    GR_Draw_SetAlpha(static_cast<float>(std::max(0.0, Context::GlobalReal(GLOBAL_screen_alpha))));
    GR_Draw_Rectangle(0, 0, static_cast<float>(viewWidth), static_cast<float>(viewHeight), 0);
    GR_Draw_SetAlpha(1);
    return result;
}

} // namespace game::routines
