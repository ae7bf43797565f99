// The level controller's two draw events: on the GUI layer the head-up
// display (the ammunition badge over the life bar, the kill counter, the
// survival time, the camping warning, the debug lines and the start
// hints); in the room the mouse cursor on desktops and an arrow at the
// bottom of the view for each demon a little below it.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Object/Instance_Main.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

#include <algorithm>
#include <cmath>

namespace game::routines {

namespace {

constexpr double C_GRAY = 8421504;
constexpr double C_WHITE = 16777215;
// Orange: red 255, green 160, blue 64.
constexpr double C_ORANGE = 4235519;
// The badge stands 10 units from the top-left corner.
constexpr double BADGE_AT = 10;
// The counter's and the clock's centres relative to the badge's middle
// (with the 160 x 50 badges at (82, 37) and (70, 79)).
constexpr double COUNTER_DX = 2;
constexpr double COUNTER_DY = 12;
constexpr double CLOCK_DX = -10;
constexpr double CLOCK_DY = 54;
constexpr double COUNTER_DIGITS = 3;
constexpr double CLOCK_DIGITS = 2;
// The camping warning shows in the last 7 seconds.
constexpr double CAMP_WARNING_SECONDS = 7;
// Texts on a phone stand 50 units higher.
constexpr double PHONE_RAISE = -50;
// Debug lines: at x 22, from 12 units above the bottom edge upwards,
// 4 units between lines.
constexpr double DEBUG_X = 22;
constexpr double DEBUG_BOTTOM = 12;
constexpr double DEBUG_GAP = 4;
// The hints fade out over their last half second, 35 units above and
// below the middle.
constexpr double HINT_FADE_SECONDS = 0.5;
constexpr double HINT_SPREAD = 35;

// `value` as text, padded with zeros in front to `digits` characters.
Value Padded(Context& c, const Value& value, double digits)
{
    Value text = c.Call(BI_string, value);
    return c.Call(BI_string_repeat, "0", std::max(0.0, digits - c.Call(BI_string_length, text).Real())) + text;
}

void DrawCentred(Context& c, double x, double y, const Value& text)
{
    CallScript(c, kvl_Script_draw_text_center, x, y, text);
}

// The badge of the player's ammunition over the life bar, the kill counter
// and the survival clock.
void DrawBadge(Context& c, CInstance* player)
{
    const double weapon = Context::RealOf(Context::Slot(player, SLOT_weapon));
    static constexpr int32_t BADGES[][2] = {
        {asset::spr_hud_gun, asset::spr_hud_gun_bar},
        {asset::spr_hud_bird, asset::spr_hud_bird_bar},
        {asset::spr_hud_slug, asset::spr_hud_slug_bar},
    };
    for (int32_t kind = 0; kind < 3; kind++) {
        if (Eq(weapon, kind)) {
            c.SetSlot(SLOT_hud_sprite, BADGES[kind][0]);
            c.SetSlot(SLOT_hud_sprite_bar, BADGES[kind][1]);
        }
    }
    const double life = Context::GlobalReal(GLOBAL_life);
    c.SetSlot(SLOT_colour, c.Call(BI_merge_colour, C_GRAY, C_WHITE, life / 100));
    Value bar = Value::CopyOf(c.Slot(SLOT_hud_sprite_bar));
    c.Call(BI_draw_sprite_part_ext, bar, 0, 0, 0, std::max(0.0, life) * c.Call(BI_sprite_get_width, bar).Real() / 100,
           c.Call(BI_sprite_get_height, bar), BADGE_AT, BADGE_AT, 1, 1, Value::CopyOf(c.Slot(SLOT_colour)), 1);
    Value badge = Value::CopyOf(c.Slot(SLOT_hud_sprite));
    c.Call(BI_draw_sprite, badge, 0, BADGE_AT, BADGE_AT);
    const double middleX = c.Call(BI_sprite_get_width, badge).Real() * 0.5;
    const double middleY = c.Call(BI_sprite_get_height, badge).Real() * 0.5;

    c.SetSlot(SLOT_kills, c.Call(BI_string, Value::CopyOf(Context::Global(GLOBAL_kills))));
    c.SetSlot(
        SLOT_zeros,
        c.Call(BI_string_repeat, "0",
               std::max(0.0, COUNTER_DIGITS - c.Call(BI_string_length, Value::CopyOf(c.Slot(SLOT_kills))).Real())));
    c.Call(BI_draw_set_colour, C_WHITE);
    GR_Text_SetFont(asset::fnt_hud_score);
    DrawCentred(c, middleX + COUNTER_DX, middleY + COUNTER_DY,
                Value::CopyOf(c.Slot(SLOT_zeros)) + Value::CopyOf(c.Slot(SLOT_kills)));

    const double time = Context::GlobalReal(GLOBAL_time);
    const double days = std::floor(time / 86400);
    const double hours = std::floor((time - days * 86400) / 3600);
    const double minutes = std::floor((time - days * 86400 - hours * 3600) / 60);
    const double seconds = std::floor(time - days * 86400 - hours * 3600 - minutes * 60);
    c.SetSlot(SLOT_days, days);
    c.SetSlot(SLOT_hours, Padded(c, hours + days * 24, CLOCK_DIGITS));
    c.SetSlot(SLOT_minutes, Padded(c, minutes, CLOCK_DIGITS));
    c.SetSlot(SLOT_seconds, Padded(c, seconds, CLOCK_DIGITS));
    GR_Text_SetFont(asset::fnt_hud_time);
    DrawCentred(c, middleX + CLOCK_DX, middleY + CLOCK_DY,
                Value::CopyOf(c.Slot(SLOT_hours)) + Value(":") + Value::CopyOf(c.Slot(SLOT_minutes)) + Value(":") +
                    Value::CopyOf(c.Slot(SLOT_seconds)));
}

void DrawDebugLines(Context& c)
{
    c.Call(BI_draw_set_colour, C_ORANGE);
    GR_Text_SetFont(asset::fnt_hud_debug);
    c.SetSlot(SLOT_height, c.Call(BI_string_height, "T").Real() + DEBUG_GAP);
    const double height = c.SlotReal(SLOT_height);
    const double bottom = c.Call(BI_display_get_gui_height).Real() - DEBUG_BOTTOM;
    c.Call(BI_draw_text, DEBUG_X, bottom - height, Value("FPS - ") + c.Call(BI_string, c.Get(VAR_fps)));
    c.Call(BI_draw_text, DEBUG_X, bottom - 2 * height,
           Value("DZ Spawned - ") + c.Call(BI_string, Value::CopyOf(Context::Global(GLOBAL_demon_spawned))));
    c.Call(BI_draw_text, DEBUG_X, bottom - 3 * height,
           Value("DZ Live - ") + c.Call(BI_string, InstanceNumber(c.self, c.other, asset::obj_enemy)));
}

void DrawHints(Context& c)
{
    c.SetSlot(SLOT_startTextTimer, c.SlotReal(SLOT_startTextTimer) - 1);
    const double fade = c.GetReal(VAR_room_speed) * HINT_FADE_SECONDS;
    if (Le(c.SlotReal(SLOT_startTextTimer) - fade, 0))
        GR_Draw_SetAlpha(static_cast<float>(c.SlotReal(SLOT_startTextTimer) / fade));
    c.Call(BI_draw_set_colour, C_ORANGE);
    GR_Text_SetFont(asset::fnt_hud_warning);
    const bool touch = Context::GlobalFlag(GLOBAL_dev_phone) || Context::GlobalFlag(GLOBAL_dev_tablet);
    const double x = c.Call(BI_display_get_gui_width).Real() * 0.5 + c.SlotReal(SLOT_x_offset);
    const double middle = c.Call(BI_display_get_gui_height).Real() * 0.5 + c.SlotReal(SLOT_y_offset);
    DrawCentred(c, x, middle - HINT_SPREAD, touch ? "Joysticks to Move" : "Arrow Keys to Move");
    DrawCentred(c, x, middle + HINT_SPREAD, touch ? "Swipe to Jump" : "Mouse to Shoot");
    GR_Draw_SetAlpha(1);
}

} // namespace

// Draw GUI: the head-up display.
ScriptValue* kvl_Object_obj_controller_Draw_64(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_player, c.Call(BI_instance_find, asset::obj_player, 0));
    CInstance* player = Instance_Find(static_cast<int32_t>(c.SlotReal(SLOT_player)));
    if (Ne(c.SlotReal(SLOT_player), NOONE) && player != nullptr)
        DrawBadge(c, player);

    c.SetSlot(SLOT_x_offset, 0);
    c.SetSlot(SLOT_y_offset, Context::GlobalFlag(GLOBAL_dev_phone) ? PHONE_RAISE : 0);

    if (player != nullptr &&
        Le(Context::RealOf(Context::Slot(player, SLOT_campTimer)) - CAMP_WARNING_SECONDS * c.GetReal(VAR_room_speed),
           0) &&
        Le(c.SlotReal(SLOT_startTextTimer), 0)) {
        GR_Text_SetFont(asset::fnt_hud_warning);
        DrawCentred(c, c.Call(BI_display_get_gui_width).Real() * 0.5 + c.SlotReal(SLOT_x_offset),
                    c.Call(BI_display_get_gui_height).Real() * 0.5 + c.SlotReal(SLOT_y_offset), "Stop Camping!!!");
    }

    if (Context::GlobalFlag(GLOBAL_debug))
        DrawDebugLines(c);

    if (Gt(c.SlotReal(SLOT_startTextTimer), 0))
        DrawHints(c);
    return result;
}

// Draw: the cursor on desktops, and the arrows for demons a little below
// the view (also across the room's wrap from bottom to top).
ScriptValue* kvl_Object_obj_controller_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    if (Context::GlobalFlag(GLOBAL_dev_desktop))
        c.Call(BI_draw_sprite, asset::spr_cursor, 0, c.Get(VAR_mouse_x), c.Get(VAR_mouse_y));
    const double left = c.GetReal(VAR_view_xview, 0);
    const double top = c.GetReal(VAR_view_yview, 0);
    const double width = c.GetReal(VAR_view_wview, 0);
    const double height = c.GetReal(VAR_view_hview, 0);
    const double roomHeight = c.GetReal(VAR_room_height);
    c.With(asset::obj_enemy, [&] {
        const double x = c.GetReal(VAR_x);
        const double y = c.GetReal(VAR_y);
        if (!(Lt(left, x) && Lt(x, left + width)))
            return;
        const bool below = Lt(top + height, y) && Lt(y, top + 2 * height);
        const bool belowAcrossWrap = Lt(y, top - roomHeight + 2 * height);
        if (below || belowAcrossWrap)
            c.Call(BI_draw_sprite, asset::spr_indicator, 0, x, top + height);
    });
    return result;
}

} // namespace game::routines
