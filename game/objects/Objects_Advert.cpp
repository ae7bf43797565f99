// The advert screen: another game of the company, its picture as large as
// the view allows above a "Skip Advert" button. A click on the picture
// opens that game's web site; the button goes on to the level or the score
// screen, whichever the player came towards. Leaving the screen tells the
// analytics whether the picture was clicked.
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Settings.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

#include <algorithm>

namespace game::routines {

namespace {

constexpr int MOUSE_LEFT = 1;
constexpr int CURSOR_DEFAULT = 0;
constexpr int CURSOR_HANDPOINT = -21;
// The button's row stands this far above the bottom of the view; the
// picture leaves this much of the view's height free for it.
constexpr double BUTTON_FROM_BOTTOM = 130;
constexpr double BUTTON_BAND = 200;
constexpr double BUTTON_COLOUR = 8421504;

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

bool InMenu(Context& c, int32_t room)
{
    return Truthy(CallScript(c, kvl_Script_menu_exists, room));
}

} // namespace

// Create: the framework's Create, no title, no click and no picture yet.
ScriptValue* kvl_Object_obj_advert_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_title, "");
    c.SetSlot(SLOT_click, 0);
    for (int32_t slot : {SLOT_vuxa_x, SLOT_vuxa_y, SLOT_vuxa_width, SLOT_vuxa_height})
        c.SetSlot(slot, 0);
    return result;
}

// Room start: the one button near the bottom of the view.
ScriptValue* kvl_Object_obj_advert_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_start, c.GetReal(VAR_view_hview, 0) - BUTTON_FROM_BOTTOM);
    Menu_Add(c, asset::obj_advert_next);
    c.Call(BI_event_inherited);
    return result;
}

// Step: the pointer over the picture (as last drawn) shows the hand, and
// a click there opens the game's site; elsewhere the arrow comes back,
// unless the button has the pointer. Then the framework's navigation.
ScriptValue* kvl_Object_obj_advert_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    double x = c.SlotReal(SLOT_vuxa_x), y = c.SlotReal(SLOT_vuxa_y);
    bool over = Truthy(c.Call(BI_point_in_rectangle, c.Get(VAR_mouse_x), c.Get(VAR_mouse_y), x, y,
                              x + c.SlotReal(SLOT_vuxa_width), y + c.SlotReal(SLOT_vuxa_height)));
    if (over) {
        c.Call(BI_window_set_cursor, CURSOR_HANDPOINT);
        if (Truthy(c.Call(BI_mouse_check_button_pressed, MOUSE_LEFT))) {
            c.Call(BI_url_open_ext, GameSettings.advertAddress.c_str(), "_blank");
            c.SetSlot(SLOT_click, 1);
        }
    } else {
        CInstance* button = Menu_First(c, asset::obj_advert_next);
        if (button == nullptr || !Truthy(Context::RealOf(Context::Slot(button, SLOT_hover))))
            c.Call(BI_window_set_cursor, CURSOR_DEFAULT);
    }
    c.Call(BI_event_inherited);
    return result;
}

// Draw: the framework's Draw, then the picture fitted to the view's width
// and its height less the button's band, proportions kept, centred at the
// top.
ScriptValue* kvl_Object_obj_advert_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_vuxa_width, c.Call(BI_background_get_width, asset::vuxa));
    c.SetSlot(SLOT_vuxa_height, c.Call(BI_background_get_height, asset::vuxa));
    double viewWidth = c.GetReal(VAR_view_wview, 0);
    double viewHeight = c.GetReal(VAR_view_hview, 0);
    c.SetSlot(SLOT_scale, std::min(viewWidth / c.SlotReal(SLOT_vuxa_width),
                                   (viewHeight - BUTTON_BAND) / c.SlotReal(SLOT_vuxa_height)));
    c.SetSlot(SLOT_vuxa_width, c.SlotReal(SLOT_vuxa_width) * c.SlotReal(SLOT_scale));
    c.SetSlot(SLOT_vuxa_height, c.SlotReal(SLOT_vuxa_height) * c.SlotReal(SLOT_scale));
    c.SetSlot(SLOT_vuxa_x, viewWidth * 0.5 - 0.5 * c.SlotReal(SLOT_vuxa_width));
    c.SetSlot(SLOT_vuxa_y, 0);
    c.Call(BI_draw_background_stretched, asset::vuxa, Own(c, SLOT_vuxa_x), Own(c, SLOT_vuxa_y), Own(c, SLOT_vuxa_width),
           Own(c, SLOT_vuxa_height));
    return result;
}

// Room end: whether the picture was clicked during the visit.
ScriptValue* kvl_Object_obj_advert_Other_5(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    CallExtension(c, BI_GoogleAnalytics_SendEventExt, "Advert", "Vuxa",
                  Truthy(c.SlotReal(SLOT_click)) ? "Click" : "Skip", "");
    return result;
}

// "Skip Advert".
ScriptValue* kvl_Object_obj_advert_next_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    Button_Create(c, {asset::fnt_score_button, "Skip Advert", BUTTON_COLOUR, BUTTON_COLOUR, COLOUR_HOVER});
    return result;
}

// On to the level after the splash screen, or to the score screen after a
// level; with neither on the menu stack the screen stays.
ScriptValue* kvl_Object_obj_advert_next_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    Button_Act(c, [&] {
        if (InMenu(c, asset::rm_splash))
            CallScript(c, kvl_Script_menu_push, asset::lvl_cement);
        else if (InMenu(c, asset::lvl_cement) || InMenu(c, asset::lvl_legacy))
            CallScript(c, kvl_Script_menu_push, asset::rm_score);
    });
    return result;
}

} // namespace game::routines
