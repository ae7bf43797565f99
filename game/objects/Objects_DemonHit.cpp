// obj_enemy, what the blows do: the player's punch (user event 1) turns
// the demon to him and staggers it until Alarm 2, a pellet (user event 2,
// the tracer has already taken its life) records where and from which side
// it struck, and the End Step turns a demon without life into a splash, a
// large stain, a corpse whose death sprite the last blow chooses, and a
// point for the kill counters.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Main.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Demon.h"
#include "game/objects/Objects_Effects.h"
#include "game/objects/Objects_Player.h"

#include <algorithm>

namespace game::demon {

int32_t DeathSpriteSlot(bool hitLeft, bool hitRight, bool facingLeft, bool facingRight, double hit)
{
    // The rows of the table by blow and facing; the columns by the height
    // of the last pellet: up, middle, low.
    struct Row
    {
        int32_t up, middle, low;
    };
    static constexpr Row HIT_LEFT_FACING_LEFT = {SLOT_sprDieHeadLeft, SLOT_sprDieBackLeft, SLOT_sprDieCalvesLeft};
    static constexpr Row HIT_LEFT_FACING_RIGHT = {SLOT_sprDieFaceRight, SLOT_sprDieChestRight, SLOT_sprDieShinsRight};
    static constexpr Row HIT_LEFT_FACING_NEITHER = {SLOT_sprDieChestRight, SLOT_sprDieChestRight,
                                                    SLOT_sprDieChestRight};
    static constexpr Row HIT_RIGHT_FACING_LEFT = {SLOT_sprDieFaceLeft, SLOT_sprDieChestLeft, SLOT_sprDieShinsLeft};
    static constexpr Row HIT_RIGHT_FACING_RIGHT = {SLOT_sprDieHeadRight, SLOT_sprDieBackRight, SLOT_sprDieCalvesRight};
    static constexpr Row HIT_RIGHT_FACING_NEITHER = {SLOT_sprDieBackRight, SLOT_sprDieBackRight, SLOT_sprDieBackRight};
    const Row* row = nullptr;
    if (hitLeft)
        row = facingLeft ? &HIT_LEFT_FACING_LEFT : facingRight ? &HIT_LEFT_FACING_RIGHT : &HIT_LEFT_FACING_NEITHER;
    else if (hitRight)
        row = facingLeft ? &HIT_RIGHT_FACING_LEFT : facingRight ? &HIT_RIGHT_FACING_RIGHT : &HIT_RIGHT_FACING_NEITHER;
    if (row == nullptr)
        return NO_DEATH_SPRITE_SLOT;
    if (Lt(hit, HIT_UP))
        return row->up;
    if (Gt(hit, HIT_LOW))
        return row->low;
    return row->middle;
}

} // namespace game::demon

namespace game::routines {

using demon::Animate;
using demon::Face;
using demon::On;
using demon::PickSide;

namespace {

// The splash stands a little above the centre, the large stain a little
// to the right.
constexpr double SPLASH_RISE = 6;
constexpr double STAIN_SHIFT = 12;

bool Climbing(const Context& c)
{
    return On(c, SLOT_isClimbingUp) || On(c, SLOT_isClimbingDown);
}

// A blow to a climbing demon pushes it down its ladder.
void PushDownLadder(Context& c)
{
    if (Climbing(c))
        c.Set(VAR_vspeed,
              std::min(c.SlotReal(SLOT_speed_climb), c.GetReal(VAR_hspeed) + c.SlotReal(SLOT_speed_attacked)));
}

void SetHitSide(Context& c, bool left)
{
    c.SetSlot(SLOT_isHitLeft, left ? 1 : 0);
    c.SetSlot(SLOT_isHitRight, left ? 0 : 1);
}

// The kill's point for every player's kill-streak counters.
void CountKill(Context& c)
{
    Context::SetGlobal(GLOBAL_kills, Context::GlobalReal(GLOBAL_kills) + 1);
    c.With(asset::obj_player, [&] {
        c.SetSlot(SLOT_regionKills, c.SlotReal(SLOT_regionKills) + 1);
        c.SetSlot(SLOT_regionKillsMore, c.SlotReal(SLOT_regionKillsMore) + 1);
    });
}

// The player's line for the demon that last hurt him, half the time, when
// none of his lines plays; the score is settled either way.
void Revenge(Context& c)
{
    if (!Context::GlobalFlag(GLOBAL_settings_audio_effects) || Truthy(CallScript(c, kvl_Script_audio_bm_playing)))
        return;
    CInstance* player = Instance_Find(static_cast<int32_t>(c.Call(BI_instance_find, asset::obj_player, 0).Real()));
    if (player == nullptr || Ne(player::SlotOf(player, SLOT_lastAttacked), c.GetReal(VAR_id)))
        return;
    if (Truthy(effects::Choose({1, 0})))
        c.Call(BI_audio_play_sound, asset::snd_bm_youllpay, 10, 0);
    Context::SetSlot(player, SLOT_lastAttacked, 0);
}

} // namespace

// User event 1, punched by the player (other): half its life, turned to
// face him; a demon that survives is staggered, and thrown off a ladder.
ScriptValue* kvl_Object_obj_enemy_Other_11(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_life, c.SlotReal(SLOT_life) - demon::PUNCH_DAMAGE);
    if (other != nullptr) {
        if (Truthy(player::SlotOf(other, SLOT_isFacingLeft))) {
            Face(c, false);
            SetHitSide(c, true);
        } else if (Truthy(player::SlotOf(other, SLOT_isFacingRight))) {
            Face(c, true);
            SetHitSide(c, false);
        }
    }
    PushDownLadder(c);
    if (!Gt(c.SlotReal(SLOT_life), 0))
        return result;
    c.SetSlot(SLOT_isAttacked, 1);
    if (Climbing(c)) {
        c.SetSlot(SLOT_isJumping, 1);
        c.SetSlot(SLOT_isClimbingUp, 0);
        c.SetSlot(SLOT_isClimbingDown, 0);
        c.Set(VAR_vspeed, -c.SlotReal(SLOT_speed_attacked));
    }
    player::PlayEffect(c, asset::snd_dz_2);
    Animate(c);
    return result;
}

// User event 2, hit by a pellet (other is the tracer): where it struck and
// which way it flew.
ScriptValue* kvl_Object_obj_enemy_Other_12(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (other != nullptr) {
        c.SetSlot(SLOT_hit, c.Get(other, VAR_y).Real() - c.GetReal(VAR_y));
        const double direction = c.Get(other, VAR_direction).Real();
        SetHitSide(c, Gt(direction, 90) && Lt(direction, 270));
    }
    PushDownLadder(c);
    return result;
}

// Alarm 2: the stagger is over; off to either side.
ScriptValue* kvl_Object_obj_enemy_Alarm_2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_isAttacked, 0);
    PickSide(c);
    Animate(c);
    return result;
}

// End Step: a demon without life dies here, whichever blow took it.
ScriptValue* kvl_Object_obj_enemy_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (Gt(c.SlotReal(SLOT_life), 0))
        return result;
    CountKill(c);
    Revenge(c);
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    InstanceCreate(static_cast<float>(x), static_cast<float>(y - SPLASH_RISE), asset::obj_gore_smack);
    InstanceCreate(static_cast<float>(x + STAIN_SHIFT), static_cast<float>(y), asset::obj_gore_stain_big);
    const int32_t sprite =
        demon::DeathSpriteSlot(On(c, SLOT_isHitLeft), On(c, SLOT_isHitRight), On(c, SLOT_isWalkingLeft),
                               On(c, SLOT_isWalkingRight), c.SlotReal(SLOT_hit));
    if (sprite != demon::NO_DEATH_SPRITE_SLOT)
        c.Set(VAR_sprite_index, Value::CopyOf(c.Slot(sprite)));
    const int32_t body = InstanceCreate(static_cast<float>(x), static_cast<float>(y), asset::obj_enemy_body);
    c.With(body, [&] {
        c.Set(VAR_sprite_index, c.Get(c.other, VAR_sprite_index));
        c.Set(VAR_hspeed, c.Get(c.other, VAR_hspeed));
    });
    effects::DestroySelf(c);
    return result;
}

} // namespace game::routines
