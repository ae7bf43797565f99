// What takes the level's life and what follows: a demon's hit (the
// player's user event 1), the voice lines of a kill streak, the camping
// rule, the death in the End Step, and the corpse obj_player_body, which
// follows the camera down and, two seconds later, leaves the level for the
// score screen.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "Files/Function/Function_Math.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Effects.h"
#include "game/objects/Objects_Menu.h"
#include "game/objects/Objects_Player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace game::player {

namespace {

// A demon's hit takes this much of the level's life.
constexpr double HIT_DAMAGE = 15;
// The player is unhurt by demons for this many steps after a hit.
constexpr double HIT_GRACE = 20;
// The pain line by the life before the hit: above 60, above 30, below.
constexpr double LIFE_HIGH = 60;
constexpr double LIFE_LOW = 30;
// A kill streak counts within 640 pixels and 10 seconds; six kills give
// one line, eleven the other.
constexpr double STREAK_RADIUS = 640;
constexpr double STREAK_SECONDS = 10;
constexpr double STREAK_KILLS = 5;
constexpr double STREAK_KILLS_MORE = 10;
// Camping: within 320 pixels for 30 seconds.
constexpr double CAMP_RADIUS = 320;
constexpr double CAMP_SECONDS = 30;
// The splash stands a little above the centre, the large stain a little
// to the right; the corpse falls 60 pixels forward.
constexpr double SPLASH_RISE = 6;
constexpr double STAIN_SHIFT = 12;
constexpr double FALL_FORWARD = 60;

bool VoicePlaying(Context& c)
{
    return Truthy(CallScript(c, routines::kvl_Script_audio_bm_playing));
}

double Seconds(const Context& c, double seconds)
{
    return c.GetReal(VAR_room_speed) * seconds;
}

double DistanceTo(Context& c, int32_t xSlot, int32_t ySlot)
{
    return c.Call(BI_distance_to_point, c.SlotReal(xSlot), c.SlotReal(ySlot)).Real();
}

void CreateAt(double x, double y, int32_t object)
{
    InstanceCreate(static_cast<float>(x), static_cast<float>(y), object);
}

} // namespace

void KillStreak(Context& c)
{
    c.SetSlot(SLOT_regionTimer, c.SlotReal(SLOT_regionTimer) - 1);
    if (Eq(c.SlotReal(SLOT_regionKills), 0) && Eq(c.SlotReal(SLOT_regionKillsMore), 0))
        c.SetSlot(SLOT_regionTimer, Seconds(c, STREAK_SECONDS));
    if (Gt(DistanceTo(c, SLOT_lastRegionX, SLOT_lastRegionY), STREAK_RADIUS) || Lt(c.SlotReal(SLOT_regionTimer), 0)) {
        c.SetSlot(SLOT_lastRegionX, c.Get(VAR_x));
        c.SetSlot(SLOT_lastRegionY, c.Get(VAR_y));
        c.SetSlot(SLOT_regionKills, 0);
        c.SetSlot(SLOT_regionKillsMore, 0);
        c.SetSlot(SLOT_regionTimer, Seconds(c, STREAK_SECONDS));
    }
    if (Gt(c.SlotReal(SLOT_regionKills), STREAK_KILLS) && !VoicePlaying(c)) {
        PlayEffect(c, asset::snd_bm_ohyeah);
        c.SetSlot(SLOT_regionKills, 0);
    } else if (Gt(c.SlotReal(SLOT_regionKillsMore), STREAK_KILLS_MORE) && !VoicePlaying(c)) {
        PlayEffect(c, asset::snd_bm_violence);
        c.SetSlot(SLOT_regionKillsMore, 0);
    }
}

void Camping(Context& c)
{
    c.SetSlot(SLOT_campTimer, c.SlotReal(SLOT_campTimer) - 1);
    // The count has not started before the player's first Begin Step (its
    // timer was 0 and is now below it): it starts where he is, so a player
    // who arrives near the room's corner, where the region first lies, is
    // not taken for a camper.
    const bool notStarted = Lt(c.SlotReal(SLOT_campTimer), 0);
    if (notStarted || Gt(DistanceTo(c, SLOT_campRegionX, SLOT_campRegionY), CAMP_RADIUS)) {
        c.SetSlot(SLOT_campRegionX, c.Get(VAR_x));
        c.SetSlot(SLOT_campRegionY, c.Get(VAR_y));
        c.SetSlot(SLOT_campTimer, Seconds(c, CAMP_SECONDS));
    }
    if (!Le(c.SlotReal(SLOT_campTimer), 0))
        return;
    Context::SetGlobal(GLOBAL_life, 0);
    CreateAt(c.GetReal(VAR_x), c.GetReal(VAR_y), asset::obj_gore_explosion);
    PlayEffect(c, asset::snd_bm_explosion);
}

void Die(Context& c)
{
    if (!Le(Context::GlobalReal(GLOBAL_life), 0))
        return;
    PlayEffect(c, asset::snd_bm_thathurts);
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    CreateAt(x, y - SPLASH_RISE, asset::obj_gore_smack);
    CreateAt(x + STAIN_SHIFT, y, asset::obj_gore_stain_big);
    const int32_t body = InstanceCreate(static_cast<float>(x), static_cast<float>(y), asset::obj_player_body);
    c.With(body, [&] {
        c.Set(VAR_sprite_index, SlotOf(c.other, SLOT_sprDie));
        c.Set(VAR_hspeed, c.Get(c.other, VAR_hspeed));
        c.Set(VAR_image_xscale, SlotOf(c.other, SLOT_xscale));
        const double xscale = c.GetReal(VAR_image_xscale);
        if (Eq(xscale, 1))
            c.Set(VAR_x, c.GetReal(VAR_x) + FALL_FORWARD);
        else if (Eq(xscale, -1))
            c.Set(VAR_x, c.GetReal(VAR_x) - FALL_FORWARD);
        c.SetSlot(SLOT_shake, SlotOf(c.other, SLOT_shake));
        c.SetSlot(SLOT_shake_angle, SlotOf(c.other, SLOT_shake_angle));
    });
    effects::DestroySelf(c);
}

} // namespace game::player

namespace game::routines {

using player::Animate;
using player::On;
using player::SlotOf;

namespace {

constexpr double BODY_GRAVITY = 2;
constexpr double SLIDE_BRAKE = 4;
// The level ends this many seconds after the death.
constexpr double BODY_SECONDS = 2;
// Each step the shake swings to the other side and loses a tenth.
constexpr double SHAKE_DECAY = -0.9;
// On a phone the camera looks a little below the corpse.
constexpr double PHONE_LOOK_DOWN = 50;

} // namespace

// User event 1: hit by a demon (other). Pushed the way it walks (down a
// ladder when climbing), knocked into the air unless he keeps his hold on
// the ladder, a pain line, and 15 of the life.
ScriptValue* kvl_Object_obj_player_Other_11(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_isAttacked, 1);
    c.Set(VAR_alarm, player::HIT_GRACE, player::ALARM_ATTACKED);
    if (other != nullptr)
        c.SetSlot(SLOT_lastAttacked, c.Get(other, VAR_id));
    const double hspeed = c.GetReal(VAR_hspeed);
    const double pushed = c.SlotReal(SLOT_speed_attacked);
    if (On(c, SLOT_isClimbing))
        c.Set(VAR_vspeed, std::min(c.SlotReal(SLOT_speed_climb), hspeed + pushed));
    else if (other != nullptr && Truthy(SlotOf(other, SLOT_isWalkingLeft)))
        c.Set(VAR_hspeed, std::max(-c.SlotReal(SLOT_speed_walk), hspeed - pushed));
    else
        c.Set(VAR_hspeed, std::min(c.SlotReal(SLOT_speed_walk), hspeed + pushed));
    Value action = CallScript(c, kvl_Script_chance, 50, 50);
    if (!action.IsUndefined())
        c.SetSlot(SLOT_action, action);
    if (Eq(c.SlotReal(SLOT_action), 0) || !On(c, SLOT_isClimbing)) {
        c.SetSlot(SLOT_isJumping, 1);
        c.SetSlot(SLOT_isClimbing, 0);
        c.SetSlot(SLOT_isClimbingUp, 0);
        c.SetSlot(SLOT_isClimbingDown, 0);
        c.Set(VAR_vspeed, -pushed);
    }
    const double life = Context::GlobalReal(GLOBAL_life);
    if (TruthyTruncated(Context::GlobalReal(GLOBAL_settings_audio_effects)) && !player::VoicePlaying(c)) {
        const int32_t line = Gt(life, player::LIFE_HIGH)  ? asset::snd_bm_ugh
                             : Gt(life, player::LIFE_LOW) ? asset::snd_bm_ouch
                                                          : asset::snd_bm_thathurts;
        c.Call(BI_audio_play_sound, line, 10, 0);
    }
    if (Context::Global(GLOBAL_life).Kind() == VALUE_REAL)
        Context::SetGlobal(GLOBAL_life, life - player::HIT_DAMAGE);
    if (Le(Context::GlobalReal(GLOBAL_life), 0))
        CallExtension(c, BI_GoogleAnalytics_SendEventExt, "Ending", "Death", "Demon", "");
    Animate(c);
    return result;
}

// Alarm 0: the demons may hurt him again.
ScriptValue* kvl_Object_obj_player_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context(self, other).SetSlot(SLOT_isAttacked, 0);
    return result;
}

// Create, corpse: it falls, plays the death animation, and ends the level
// two seconds later.
ScriptValue* kvl_Object_obj_player_body_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.Set(VAR_gravity, BODY_GRAVITY);
    c.Set(VAR_image_speed, Value::CopyOf(Context::Global(GLOBAL_anim_speed)));
    c.Set(VAR_alarm, c.GetReal(VAR_room_speed) * BODY_SECONDS, 0);
    return result;
}

// Alarm 0, corpse: the level is over. It starts afresh next time; the last
// frame is the score screen's backdrop, and the score screen comes next.
ScriptValue* kvl_Object_obj_player_body_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_room_persistent, 0);
    Screen_PushOverSnapshot(c, asset::rm_score);
    return result;
}

// End Step, corpse: the camera follows it as it followed the player.
ScriptValue* kvl_Object_obj_player_body_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_shake, c.SlotReal(SLOT_shake) * SHAKE_DECAY);
    c.SetSlot(SLOT_x_offset, c.Get(VAR_x));
    c.SetSlot(SLOT_y_offset, c.GetReal(VAR_y) + (Context::GlobalFlag(GLOBAL_dev_phone) ? PHONE_LOOK_DOWN : 0));
    const double shake = c.SlotReal(SLOT_shake);
    const double shakeAngle = c.SlotReal(SLOT_shake_angle) * std::numbers::pi / 180;
    c.Set(VAR_view_xview,
          player::FollowAxis(c.GetReal(VAR_view_xview, 0), c.SlotReal(SLOT_x_offset), c.GetReal(VAR_view_wview, 0),
                             c.GetReal(VAR_room_width), CosSnapped(shakeAngle) * shake),
          0);
    c.Set(VAR_view_yview,
          player::FollowAxis(c.GetReal(VAR_view_yview, 0), c.SlotReal(SLOT_y_offset), c.GetReal(VAR_view_hview, 0),
                             c.GetReal(VAR_room_height), -c.Call(BI_sin, shakeAngle).Real() * shake),
          0);
    return result;
}

// Step, corpse: the pawn's, then the slide: moving right it brakes,
// moving left it stops at once.
ScriptValue* kvl_Object_obj_player_body_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.Set(VAR_hspeed, std::max(0.0, c.GetReal(VAR_hspeed) - SLIDE_BRAKE));
    return result;
}

// Animation End, corpse: the death animation holds its last frame (as the demon's corpse does).
ScriptValue* kvl_Object_obj_player_body_Other_7(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                                ScriptValue** args)
{
    return kvl_Object_obj_enemy_body_Other_7(self, other, result, argc, args);
}

} // namespace game::routines
