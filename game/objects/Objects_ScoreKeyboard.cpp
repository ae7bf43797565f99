// Name entry on a phone or tablet: the name comes through the on-screen
// keyboard scripts. The keyboard is shown a second after the entry opens
// and counts as shown half a second later; from then on its Return key,
// or closing it, stores the name with the final score. The view moves
// down by the keyboard's height so that the texts stay above it.
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/objects/Objects_ScoreInput.h"

#include <algorithm>

namespace game::routines {

namespace {

// On iOS the keyboard's height is in points: scaled to pixels, with room.
constexpr double IOS_HEIGHT_ROOM = 1.1;
// When the keyboard is shown and when it counts as shown, in seconds.
constexpr double SHOW_AFTER = 1;
constexpr double VISIBLE_AFTER = 1.5;

Value Own(const Context& c, int32_t slot)
{
    return Value::CopyOf(c.Slot(slot));
}

} // namespace

ScriptValue* kvl_Object_obj_score_keyboard_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_io_clear);
    c.Set(VAR_keyboard_string, "");
    Context::SetGlobal(GLOBAL_input, "");
    CallScript(c, kvl_Script_kvkb_set_text, "");
    CallScript(c, kvl_Script_kvkb_language_disable, "");
    CallScript(c, kvl_Script_kvkb_language_disable, "emoji");
    for (int32_t slot : {SLOT_is_visible, SLOT_blink, SLOT_full, SLOT_done})
        c.SetSlot(slot, 0);
    double speed = c.GetReal(VAR_room_speed);
    c.Set(VAR_alarm, 1, 0);
    c.Set(VAR_alarm, speed * SHOW_AFTER, 1);
    c.Set(VAR_alarm, speed * VISIBLE_AFTER, 2);
    return result;
}

ScriptValue* kvl_Object_obj_score_keyboard_Alarm_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_is_visible, 1);
    return result;
}

ScriptValue* kvl_Object_obj_score_keyboard_Alarm_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    CallScript(c, kvl_Script_kvkb_show_keyboard);
    return result;
}

ScriptValue* kvl_Object_obj_score_keyboard_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    NameEntry_Flip(c);
    return result;
}

// Step: the view follows the keyboard, the keyboard's text becomes the
// name while it fits, and Return or a closed keyboard confirms. The Return
// that confirms has already added a line break to the name, which storing
// removes.
ScriptValue* kvl_Object_obj_score_keyboard_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    Context c(self, other);
    if (Truthy(c.SlotReal(SLOT_is_visible))) {
        c.SetSlot(SLOT_height, CallScript(c, kvl_Script_kvkb_keyboard_get_height));
        if (Context::GlobalFlag(GLOBAL_ops_ios))
            c.Set(VAR_view_yview,
                  Own(c, SLOT_height) * std::max(Context::GlobalReal(GLOBAL_scr_retina), 1.0) * IOS_HEIGHT_ROOM, 0);
        else
            c.Set(VAR_view_yview, Own(c, SLOT_height), 0);
    }

    if (Truthy(CallScript(c, kvl_Script_kvkb_text_did_change))) {
        c.SetSlot(SLOT_new_input, CallScript(c, kvl_Script_kvkb_get_text));
        if (Gt(c.Call(BI_string_width, Own(c, SLOT_new_input)).Real(), NAME_WIDTH_KEYBOARD)) {
            CallScript(c, kvl_Script_kvkb_set_text, Value::CopyOf(Context::Global(GLOBAL_input)));
            c.SetSlot(SLOT_full, 1);
        } else {
            Context::SetGlobal(GLOBAL_input, Own(c, SLOT_new_input));
        }
    }

    if (TruthyTruncated(c.SlotReal(SLOT_is_visible)) && !Truthy(c.SlotReal(SLOT_done))) {
        if (Truthy(CallScript(c, kvl_Script_kvkb_return_key_was_pressed))) {
            CallScript(c, kvl_Script_kvkb_hide_keyboard);
            c.SetSlot(SLOT_done, 1);
        }
        // Closed by the user, or by the hide just made.
        if (Truthy(CallScript(c, kvl_Script_kvkb_keyboard_did_hide)))
            c.SetSlot(SLOT_done, 1);
    }

    if (Truthy(c.SlotReal(SLOT_done))) {
        c.SetSlot(SLOT_done, 0);
        c.SetSlot(SLOT_is_visible, 0);
        c.Set(VAR_view_yview, 0, 0);
        NameEntry_Confirm(c);
    }
    return result;
}

ScriptValue* kvl_Object_obj_score_keyboard_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    Context c(self, other);
    NameEntry_Draw(c);
    return result;
}

} // namespace game::routines
