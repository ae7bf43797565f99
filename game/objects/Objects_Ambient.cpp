// obj_ambient: water drops somewhere in the dark while a level is played,
// one of three sounds at a random volume every 30 to 90 steps, unless
// ambient sound is switched off (read at every drop).
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

#include <cmath>

namespace game::routines {

namespace {

// The delay to the next drop: 30 steps and up to 60 more.
constexpr double DROP_DELAY_MIN = 30;
constexpr double DROP_DELAY_SPREAD = 60;
constexpr int32_t DROP_PRIORITY = 10;

void NextDrop(Context& c)
{
    c.SetSlot(SLOT_timer, RandomReal(DROP_DELAY_SPREAD) + DROP_DELAY_MIN);
    c.Set(VAR_alarm, Value::CopyOf(c.Slot(SLOT_timer)), 0);
}

} // namespace

// Alarm 0: a drop (when ambient sound is on), then the next one.
ScriptValue* kvl_Object_obj_ambient_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (Context::GlobalFlag(GLOBAL_settings_audio_ambient)) {
        c.SetSlot(SLOT_volume, RandomReal(1));
        c.SetSlot(SLOT_index, c.Call(BI_round, RandomReal(2)));
        c.SetSlot(SLOT_sound, 0);
        double index = std::trunc(c.SlotReal(SLOT_index));
        if (index == 2)
            c.SetSlot(SLOT_sound, asset::snd_waterdrops_3);
        else if (index == 1)
            c.SetSlot(SLOT_sound, asset::snd_waterdrops_2);
        else if (index == 0)
            c.SetSlot(SLOT_sound, asset::snd_waterdrops_1);
        Value sound = Value::CopyOf(c.Slot(SLOT_sound));
        c.Call(BI_audio_sound_gain, sound, Value::CopyOf(c.Slot(SLOT_volume)), 0);
        c.Call(BI_audio_play_sound, sound, DROP_PRIORITY, 0);
    }
    NextDrop(c);
    return result;
}

// Room End: leaving the level drops the pending drop.
ScriptValue* kvl_Object_obj_ambient_Other_5(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_alarm, 0, 0);
    return result;
}

// Room Start: the first drop after entering (or coming back to) the level.
ScriptValue* kvl_Object_obj_ambient_Other_4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    NextDrop(c);
    return result;
}

} // namespace game::routines
