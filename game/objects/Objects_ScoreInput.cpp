// Name entry on a desktop: the name is typed on the keyboard into the
// engine's typed text, one character too many for the width limit is
// taken back with a warning, and Enter or Escape stores the name with the
// final score.
#include "game/objects/Objects_ScoreInput.h"

#include "Files/Command/Command_Instance.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/IO/IO_Input.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

#include <algorithm>
#include <cmath>

namespace game::routines {

namespace {

// Where the prompt and the name stand, above the bottom of the view.
constexpr double PROMPT_RISE = 190;
constexpr double NAME_RISE = 120;

constexpr double COLOUR_PROMPT = 8421504;
constexpr double COLOUR_NAME = 16777215;

constexpr const char* PROMPT = "Please enter your name";
constexpr const char* TOO_LONG = "Name too long";
constexpr const char* CARET = "_";

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

// Enter and Escape alike.
ScriptValue* Confirm(CInstance* self, CInstance* other, ScriptValue* result)
{
    Context c(self, other);
    NameEntry_Confirm(c);
    return result;
}

} // namespace

Value NameEntry_Clip(Context& c, const Value& name)
{
    if (!name.IsString())
        return name;
    // Either entry may have stored the name (a settings file goes from a
    // tablet to a desktop): the wider limit of the two holds.
    const double limit = std::max(NAME_WIDTH_DESKTOP, NAME_WIDTH_KEYBOARD);
    // The typed text holds at most KEYBOARD_STRING_MAX characters; the cut
    // to those comes first, so a long text is measured once.
    Value text = c.Call(BI_string_copy, name, 1, KEYBOARD_STRING_MAX);
    const int32_t font = GR_Text_GetFont();
    GR_Text_SetFont(asset::fnt_score_final);
    auto fits = [&](double characters) {
        return !Gt(c.Call(BI_string_width, c.Call(BI_string_copy, text, 1, characters)).Real(), limit);
    };
    // Widths grow with every character added: the longest prefix that fits.
    double low = 0, high = c.Call(BI_string_length, text).Real();
    if (!fits(high)) {
        while (high - low > 1) {
            const double middle = std::floor((low + high) / 2);
            (fits(middle) ? low : high) = middle;
        }
        text = c.Call(BI_string_copy, text, 1, low);
    }
    GR_Text_SetFont(font);
    return text;
}

void NameEntry_Flip(Context& c)
{
    c.SetSlot(SLOT_blink, Truthy(c.SlotReal(SLOT_blink)) ? 0 : 1);
    c.SetSlot(SLOT_full, 0);
    c.Set(VAR_alarm, c.Get(VAR_room_speed), 0);
}

void NameEntry_Draw(Context& c)
{
    double wide = c.GetReal(VAR_view_wview, 0);
    double high = c.GetReal(VAR_view_hview, 0);

    GR_Text_SetFont(asset::fnt_score_subtitle);
    c.Call(BI_draw_set_colour, COLOUR_PROMPT);
    c.SetSlot(SLOT_text, Truthy(c.SlotReal(SLOT_full)) ? TOO_LONG : PROMPT);
    c.Call(BI_draw_text, wide * 0.5 - c.Call(BI_string_width, Own(c, SLOT_text)).Real() * 0.5, high - PROMPT_RISE,
           Own(c, SLOT_text));

    GR_Text_SetFont(asset::fnt_score_value);
    c.Call(BI_draw_set_colour, COLOUR_NAME);
    c.SetSlot(SLOT_text, Value::CopyOf(Context::Global(GLOBAL_input)));
    c.SetSlot(SLOT_blinking, Truthy(c.SlotReal(SLOT_blink)) ? CARET : "");
    // The name is centred without its caret, which hangs after it.
    c.Call(BI_draw_text, wide * 0.5 - 0.5 * c.Call(BI_string_width, Own(c, SLOT_text)).Real(), high - NAME_RISE,
           Own(c, SLOT_text) + Own(c, SLOT_blinking));
}

void NameEntry_Confirm(Context& c)
{
    CallScript(c, kvl_Script_save_highscore, Value::CopyOf(Context::Global(GLOBAL_input)),
               Value::CopyOf(Context::Global(GLOBAL_final)));
    for (int32_t button : {asset::obj_score_end, asset::obj_score_play, asset::obj_score_highscores})
        InstanceCreate(0, 0, button);
    InstanceDestroy(c.self);
}

// Create: the typed text starts empty; the caret's first flip comes in
// the next step.
ScriptValue* kvl_Object_obj_score_input_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_io_clear);
    c.Set(VAR_keyboard_string, "");
    Context::SetGlobal(GLOBAL_input, "");
    c.SetSlot(SLOT_blink, 0);
    c.SetSlot(SLOT_full, 0);
    c.Set(VAR_alarm, 1, 0);
    return result;
}

ScriptValue* kvl_Object_obj_score_input_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    NameEntry_Flip(c);
    return result;
}

// Step: the typed text becomes the name while it fits; the character that
// made it too wide is taken back and the warning shows.
ScriptValue* kvl_Object_obj_score_input_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    Value typed = c.Get(VAR_keyboard_string);
    if (Gt(c.Call(BI_string_width, typed).Real(), NAME_WIDTH_DESKTOP)) {
        c.Set(VAR_keyboard_string, Value::CopyOf(Context::Global(GLOBAL_input)));
        c.SetSlot(SLOT_full, 1);
    } else {
        Context::SetGlobal(GLOBAL_input, typed);
    }
    return result;
}

ScriptValue* kvl_Object_obj_score_input_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    NameEntry_Draw(c);
    return result;
}

// Escape does not skip the entry: the name typed so far is stored, as
// with Enter.
ScriptValue* kvl_Object_obj_score_input_KeyRelease_27(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    return Confirm(self, other, result);
}

ScriptValue* kvl_Object_obj_score_input_KeyRelease_13(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**)
{
    return Confirm(self, other, result);
}

} // namespace game::routines
