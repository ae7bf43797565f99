// The results on the score screen: the survival time spelled out and the
// kills along the top, then the time and the aggression with their units,
// and the final score as the equation time x aggression = final score. All
// of it fades with the screen; positions are room pixels from the top left
// of the view, the kills kept 40 pixels from its right edge.
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Menu.h"

#include <algorithm>

namespace game::routines {

namespace {

constexpr double COLOUR_GREY = 8421504;
constexpr double COLOUR_ORANGE = 4235519;
constexpr double MARGIN = 40;
constexpr double VALUE_OFFSET = 12;
constexpr double VALUE_X = 480;
constexpr double TIME_ROW = 150;
constexpr double AGGRESSION_ROW = 250;
constexpr double FINAL_ROW = 400;
constexpr double PIECE_GAP = 20;
constexpr double FINAL_GAP = 40;

// A unit of the spelled-out time: where its count is kept, and its words.
struct TimeUnit
{
    int32_t slot;
    const char* singular;
    const char* plural;
};

constexpr TimeUnit TIME_UNITS[] = {
    {SLOT_days, " day ", " days "},
    {SLOT_hours, " hour ", " hours "},
    {SLOT_minutes, " minute ", " minutes "},
    {SLOT_seconds, " second", " seconds"},
};

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

double Width(Context& c, const Value& text)
{
    return c.Call(BI_string_width, text).Real();
}

} // namespace

// Draw: the results, faded with the screen.
ScriptValue* kvl_Object_obj_score_info_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    GR_Draw_SetAlpha(static_cast<float>(std::max(0.0, Context::GlobalReal(GLOBAL_screen_alpha))));
    c.SetSlot(SLOT_c_light_purple, c.Call(BI_make_colour_rgb, 108, 95, 255));
    c.SetSlot(SLOT_value_offset, VALUE_OFFSET);
    Value purple = Own(c, SLOT_c_light_purple);
    double offset = c.SlotReal(SLOT_value_offset);

    // The time spelled out, and the kills at the right.
    c.Call(BI_draw_set_colour, COLOUR_GREY);
    GR_Text_SetFont(asset::fnt_score_subtitle);
    double time = Context::GlobalReal(GLOBAL_time);
    c.SetSlot(SLOT_days, c.Call(BI_floor, time / 86400));
    double days = c.SlotReal(SLOT_days);
    c.SetSlot(SLOT_hours, c.Call(BI_floor, (time - days * 86400) / 3600));
    double hours = c.SlotReal(SLOT_hours);
    c.SetSlot(SLOT_minutes, c.Call(BI_floor, (time - days * 86400 - hours * 3600) / 60));
    double minutes = c.SlotReal(SLOT_minutes);
    c.SetSlot(SLOT_seconds, c.Call(BI_floor, time - days * 86400 - hours * 3600 - minutes * 60));
    c.SetSlot(SLOT_text, "");
    for (const TimeUnit& unit : TIME_UNITS) {
        double value = c.SlotReal(unit.slot);
        if (Gt(value, 0))
            c.SetSlot(SLOT_text,
                      Own(c, SLOT_text) + c.Call(BI_string, value) + Value(Eq(value, 1) ? unit.singular : unit.plural));
    }
    c.Call(BI_draw_text, MARGIN, MARGIN, Own(c, SLOT_text));

    double kills = Context::GlobalReal(GLOBAL_kills);
    c.SetSlot(SLOT_suffix, Eq(kills, 0) ? "demons killed noob" : Eq(kills, 1) ? "demon killed" : "demons killed");
    c.SetSlot(SLOT_text, c.Call(BI_string, kills) + Value(" ") + Own(c, SLOT_suffix));
    Value text = Own(c, SLOT_text);
    c.Call(BI_draw_text, c.GetReal(VAR_view_wview, 0) - Width(c, text) - MARGIN, MARGIN, text);

    // The labels, and the time and the aggression with their units.
    c.Call(BI_draw_set_colour, COLOUR_WHITE);
    GR_Text_SetFont(asset::fnt_score_name);
    c.Call(BI_draw_text, MARGIN, TIME_ROW, "Time: ");
    c.Call(BI_draw_text, MARGIN, AGGRESSION_ROW, "Aggression: ");
    c.Call(BI_draw_text, MARGIN, FINAL_ROW, "Final Score: ");
    GR_Text_SetFont(asset::fnt_score_value);
    Value timeText = c.Call(BI_string, Context::GlobalValue(GLOBAL_time));
    Value aggressionText = c.Call(BI_string, Context::GlobalValue(GLOBAL_aggression));
    c.Call(BI_draw_set_colour, purple);
    c.Call(BI_draw_text, VALUE_X, TIME_ROW + offset, timeText + Value(" seconds"));
    c.Call(BI_draw_set_colour, COLOUR_ORANGE);
    c.Call(BI_draw_text, VALUE_X, AGGRESSION_ROW + offset, aggressionText + Value(" demons / 2 secs"));

    // The equation: time x aggression = final score, the score larger and
    // raised above the row.
    double row = FINAL_ROW + offset;
    c.SetSlot(SLOT_final_offset, 0);
    auto piece = [&](const Value& colour, const Value& drawn) {
        c.Call(BI_draw_set_colour, colour);
        c.Call(BI_draw_text, VALUE_X + c.SlotReal(SLOT_final_offset), row, drawn);
    };
    auto advance = [&](const Value& drawn, double gap) {
        c.SetSlot(SLOT_final_offset, c.SlotReal(SLOT_final_offset) + Width(c, drawn) + gap);
    };
    piece(purple, timeText);
    advance(timeText, PIECE_GAP);
    piece(COLOUR_WHITE, "x");
    advance("x", PIECE_GAP);
    piece(COLOUR_ORANGE, aggressionText);
    advance(aggressionText, PIECE_GAP);
    piece(COLOUR_WHITE, "=");
    c.Call(BI_draw_set_colour, COLOUR_HOVER);
    GR_Text_SetFont(asset::fnt_score_final);
    advance("=", FINAL_GAP);
    c.Call(BI_draw_text, VALUE_X + c.SlotReal(SLOT_final_offset), FINAL_ROW - offset,
           c.Call(BI_string, Context::GlobalValue(GLOBAL_final)));
    GR_Draw_SetAlpha(1);
    return result;
}

} // namespace game::routines
