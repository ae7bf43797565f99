// The game's shared utility scripts: ancestry test, weighted choice, angle
// mirroring, the player's voice test, splitting and wrapping texts, and
// centred text. Some keep their working values in the caller's variables,
// as the game has always done.
#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

namespace game::routines {

// is_child(instance, object): whether the object is an ancestor of the
// instance's object; 0 for noone, without reading any instance.
ScriptValue* kvl_Script_is_child(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args)
{
    Context c(self, other);
    Value instance = ScriptArgument(argc, args, 0);
    Value object = ScriptArgument(argc, args, 1);
    if (instance.IsReal() && Eq(instance.Real(), NOONE)) {
        ScriptResult(result, 0);
        return result;
    }
    Value objectIndex;
    c.With(static_cast<int32_t>(instance.Real()), [&] { objectIndex = c.Get(VAR_object_index); });
    ScriptResult(result, c.Call(BI_object_is_ancestor, objectIndex, object));
    return result;
}

// chance(w0, w1, ...): the index of a weight picked at random in proportion
// to the weights out of 100. When the weights add up to less than the draw
// the result is left as the caller passed it.
ScriptValue* kvl_Script_chance(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args)
{
    Context c(self, other);
    c.SetSlot(SLOT_rand, RandomReal(100));
    c.SetSlot(SLOT_count, 0);
    for (c.SetSlot(SLOT_i, 0); Lt(c.SlotReal(SLOT_i), argc); c.SetSlot(SLOT_i, c.SlotReal(SLOT_i) + 1)) {
        int index = static_cast<int>(c.SlotReal(SLOT_i));
        c.SetSlot(SLOT_count, Value::CopyOf(c.Slot(SLOT_count)) + Value::CopyOf(*args[index]));
        if (Le(c.SlotReal(SLOT_rand), c.SlotReal(SLOT_count))) {
            ScriptResult(result, Value::CopyOf(c.Slot(SLOT_i)));
            return result;
        }
    }
    return result;
}

// mirror_angle(angle, horizontal, vertical): the angle mirrored about the
// vertical axis (horizontal flag) and/or the horizontal axis (vertical flag),
// brought into [0, 360) once when negative.
ScriptValue* kvl_Script_mirror_angle(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args)
{
    Value angle = ScriptArgument(argc, args, 0);
    bool horizontal = Truthy(ScriptArgument(argc, args, 1));
    bool vertical = Truthy(ScriptArgument(argc, args, 2));
    if (!horizontal && !vertical) {
        ScriptResult(result, angle);
        return result;
    }
    Value a = angle;
    if (horizontal)
        a = Value(180) - a;
    if (vertical)
        a = a * -1.0;
    if (a.IsReal() && a.Real() < 0)
        a = a + Value(360);
    ScriptResult(result, a);
    return result;
}

// audio_bm_playing(): 1 while one of the player's voice sounds plays.
ScriptValue* kvl_Script_audio_bm_playing(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    static constexpr int32_t VOICES[] = {asset::snd_bm_ugh,       asset::snd_bm_ohyeah,   asset::snd_bm_ouch,
                                         asset::snd_bm_thathurts, asset::snd_bm_violence, asset::snd_bm_youllpay};
    for (int32_t i = 0; i < 6; i++) {
        ScriptValue* element = ArrayElementRef(&c.Slot(SLOT_sound), i);
        ReleaseValue(element);
        *element = MakeReal(VOICES[i]);
    }
    for (c.SetSlot(SLOT_i, 0);; c.SetSlot(SLOT_i, c.SlotReal(SLOT_i) + 1)) {
        Value sound = Value::CopyOf(c.Slot(SLOT_sound));
        if (!Lt(c.SlotReal(SLOT_i), c.Call(BI_array_length_1d, sound).Real()))
            break;
        Value voice;
        ArrayGet(voice.Raw(), &c.Slot(SLOT_sound), static_cast<int32_t>(c.SlotReal(SLOT_i)));
        if (Truthy(c.Call(BI_audio_is_playing, voice))) {
            ScriptResult(result, 1);
            return result;
        }
    }
    ScriptResult(result, 0);
    return result;
}

// string_parse(text, separator, skip_empty): a new list of the pieces
// between separators (the caller owns it). A separator at the end adds no
// empty last piece.
ScriptValue* kvl_Script_string_parse(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args)
{
    Context c(self, other);
    Value text = ScriptArgument(argc, args, 0);
    Value separator = ScriptArgument(argc, args, 1);
    bool skipEmpty = Truthy(ScriptArgument(argc, args, 2));
    Value list = c.Call(BI_ds_list_create);
    double n = c.Call(BI_string_length, separator).Real();
    while (!Eq(text, Value(""))) {
        double p = c.Call(BI_string_pos, separator, text).Real();
        if (Eq(p, 0)) {
            c.Call(BI_ds_list_add, list, text);
            text = Value("");
        } else {
            Value piece = c.Call(BI_string_copy, text, 1, p - 1);
            if (!(Eq(piece, Value("")) && skipEmpty))
                c.Call(BI_ds_list_add, list, piece);
            text = c.Call(BI_string_copy, text, p + n, c.Call(BI_string_length, text));
        }
    }
    ScriptResult(result, list);
    return result;
}

// string_wrap(text, width, line_break): the text with the line-break text put
// in place of spaces until every line fits the width in the current font.
ScriptValue* kvl_Script_string_wrap(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    Context c(self, other);
    Value text = ScriptArgument(argc, args, 0);
    double width = ScriptArgument(argc, args, 1).Real();
    Value lineBreak = ScriptArgument(argc, args, 2);
    double i = 1, space = 1, start = 1;
    while (Gt(c.Call(BI_string_width, text).Real(), width) && Le(i, c.Call(BI_string_length, text).Real())) {
        bool atSpace = Eq(c.Call(BI_string_char_at, text, i), Value(" "));
        if (atSpace || Eq(i, c.Call(BI_string_length, text).Real())) {
            Value line = c.Call(BI_string_copy, text, start, i - start);
            if (Gt(c.Call(BI_string_width, line).Real(), width)) {
                text = c.Call(BI_string_delete, text, space, 1);
                text = c.Call(BI_string_insert, lineBreak, text, space);
                start = space + 1;
            } else {
                space = i;
            }
        }
        i = i + 1;
    }
    ScriptResult(result, text);
    return result;
}

// draw_text_center(x, y, text): draws the text centred on (x, y).
ScriptValue* kvl_Script_draw_text_center(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args)
{
    Context c(self, other);
    c.SetSlot(SLOT_x_origin, ScriptArgument(argc, args, 0));
    c.SetSlot(SLOT_y_origin, ScriptArgument(argc, args, 1));
    c.SetSlot(SLOT_text, ScriptArgument(argc, args, 2));
    Value text = Value::CopyOf(c.Slot(SLOT_text));
    c.SetSlot(SLOT_x_center, Value::CopyOf(c.Slot(SLOT_x_origin)) - c.Call(BI_string_width, text) * 0.5);
    c.SetSlot(SLOT_y_center, Value::CopyOf(c.Slot(SLOT_y_origin)) - c.Call(BI_string_height, text) * 0.5);
    c.Call(BI_draw_text, Value::CopyOf(c.Slot(SLOT_x_center)), Value::CopyOf(c.Slot(SLOT_y_center)), text);
    return result;
}

} // namespace game::routines
