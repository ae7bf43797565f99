// obj_enemy: the demon of the level. It wanders the blocks and ladders by
// weighted chances (turn, stop, leap, climb), notices the player by sight,
// by the shot or by a punch close by, stops for its alert, then chases him
// at run speed and hops at him; a hop that reaches him hurts him. Every
// decision is taken in the Begin Step, one a step at most, and ends with
// the animation choice (Objects_DemonLooks.cpp). The engine moves the
// demon; obj_pawn's Step and block collision hold it in the room and stop
// it at blocks.
#include "game/objects/Objects_Demon.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Main.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Effects.h"
#include "game/objects/Objects_Player.h"

#include <algorithm>
#include <cmath>

namespace game::demon {

void Face(Context& c, bool left)
{
    c.SetSlot(SLOT_isWalkingLeft, left ? 1 : 0);
    c.SetSlot(SLOT_isWalkingRight, left ? 0 : 1);
}

void PickSide(Context& c)
{
    const double left = effects::Choose({1, 0});
    c.SetSlot(SLOT_isWalkingLeft, left);
    c.SetSlot(SLOT_isWalkingRight, Truthy(left) ? 0 : 1);
}

void Animate(Context& c)
{
    c.Call(BI_event_user, 0);
}

} // namespace game::demon

namespace game::routines {

using demon::Animate;
using demon::Face;
using demon::On;
using demon::PickSide;

namespace {

// The feet lie 80 pixels below the centre.
constexpr double HALF_HEIGHT = 80;
// The side points: a block beside the demon, and a wall close ahead.
constexpr double SIDE_REACH = 120;
constexpr double NEAR_REACH = 80;
// Block cells and ladder pieces are 160 pixels wide; a ladder's centre
// column lies 80 pixels right of its corner.
constexpr double CELL = 160;
constexpr double LADDER_CENTRE = 80;
// How far beyond h+ a climbing demon that still walks looks for its ladder.
constexpr double LADDER_REACH = 15;
// The exit line of a ladder piece: the band below its top in which a demon
// climbing up (60..80) or down (0..20) decides.
constexpr double EXIT_UP_FROM = 60;
constexpr double EXIT_UP_TO = 80;
constexpr double EXIT_DOWN_TO = 20;
// The player is noticed within this box gap, a punch within the smaller.
constexpr double NOTICE_DISTANCE = 280;
constexpr double PUNCH_HEARD = 128;
constexpr double ATTACK_DISTANCE = 32;
// An airborne demon moves at this many times its walking speed.
constexpr double AIR_SPEED = 2.2;
// Leaps: onto a wall, off a ladder going up or down.
constexpr double WALL_LEAP = -1.1;
constexpr double LADDER_OFF_UP = -0.5;
constexpr double LADDER_OFF_DOWN = -0.25;
// The demon's growls, snd_dz_1..snd_dz_4.
constexpr double GROWL_FIRST = 3;

// h+ and v+: the speed (at least 1 pixel) added to a test point.
double HPlus(const Context& c)
{
    return std::max(1.0, c.GetReal(VAR_hspeed));
}

double VPlus(const Context& c)
{
    return std::max(1.0, c.GetReal(VAR_vspeed));
}

bool BlockAt(Context& c, double x, double y)
{
    return Truthy(c.Call(BI_position_meeting, x, y, asset::obj_block));
}

double BlockIdAt(Context& c, double x, double y)
{
    return c.Call(BI_instance_position, x, y, asset::obj_block).Real();
}

double LadderIdAt(Context& c, double x, double y)
{
    return c.Call(BI_instance_position, x, y, asset::obj_ladder).Real();
}

// An instance id read from a slot; null when no such instance lives.
CInstance* InstanceIn(const Context& c, int32_t slot)
{
    return Instance_Find(static_cast<int32_t>(c.SlotReal(slot)));
}

double Chance(Context& c, std::initializer_list<int32_t> weights)
{
    Value result;
    if (weights.size() == 2) {
        const int32_t* w = weights.begin();
        result = CallScript(c, kvl_Script_chance, c.SlotReal(w[0]), c.SlotReal(w[1]));
    } else {
        const int32_t* w = weights.begin();
        result = CallScript(c, kvl_Script_chance, c.SlotReal(w[0]), c.SlotReal(w[1]), c.SlotReal(w[2]));
    }
    c.SetSlot(SLOT_action, result);
    return result.Real();
}

void Reverse(Context& c)
{
    const double left = On(c, SLOT_isWalkingLeft) ? 0 : 1;
    c.SetSlot(SLOT_isWalkingLeft, left);
    c.SetSlot(SLOT_isWalkingRight, Truthy(left) ? 0 : 1);
}

void Stop(Context& c)
{
    c.Set(VAR_alarm, RandomRange(c.SlotReal(SLOT_stop_max), c.SlotReal(SLOT_stop_min)), demon::ALARM_STOP);
    c.SetSlot(SLOT_isStopped, 1);
}

void Leap(Context& c, double vspeed)
{
    c.SetSlot(SLOT_isJumping, 1);
    c.Set(VAR_vspeed, vspeed);
}

bool Climbing(const Context& c)
{
    return On(c, SLOT_isClimbingUp) || On(c, SLOT_isClimbingDown);
}

// Step 5: the horizontal top speed and the speeding up, or on a ladder
// the braking and the climb.
void Accelerate(Context& c)
{
    double walk = c.SlotReal(SLOT_speed_walk);
    if (On(c, SLOT_isAlerted))
        walk = c.SlotReal(SLOT_speed_run);
    if (On(c, SLOT_isJumping))
        walk = c.SlotReal(SLOT_speed_walk) * AIR_SPEED;
    c.SetSlot(SLOT_walk, walk);
    const double hspeed = c.GetReal(VAR_hspeed);
    const double accel = c.SlotReal(SLOT_speed_accel);
    if (On(c, SLOT_isWalkingRight)) {
        c.Set(VAR_hspeed, std::min(walk, hspeed + accel));
    } else if (On(c, SLOT_isWalkingLeft)) {
        c.Set(VAR_hspeed, std::max(-walk, hspeed - accel));
    } else if (Climbing(c)) {
        const double slow = c.SlotReal(SLOT_speed_slow);
        if (Gt(hspeed, 0))
            c.Set(VAR_hspeed, std::max(0.0, hspeed - slow));
        else if (Lt(hspeed, 0))
            c.Set(VAR_hspeed, std::min(0.0, hspeed + slow));
        const double vspeed = c.GetReal(VAR_vspeed);
        const double climb = c.SlotReal(SLOT_speed_climb);
        if (On(c, SLOT_isClimbingUp))
            c.Set(VAR_vspeed, std::max(-climb, vspeed - accel));
        else if (On(c, SLOT_isClimbingDown))
            c.Set(VAR_vspeed, std::min(climb, vspeed + accel));
    }
}

// Step 7.7: off the ladder to the side with a floor, or to either.
void JumpOffLadder(Context& c)
{
    const bool left = On(c, SLOT_left);
    const bool right = On(c, SLOT_right);
    if (left && right)
        PickSide(c);
    else
        Face(c, left);
    c.SetSlot(SLOT_isJumping, 1);
    if (On(c, SLOT_isClimbingDown))
        c.Set(VAR_vspeed, c.SlotReal(SLOT_speed_jump) * LADDER_OFF_DOWN);
    else if (On(c, SLOT_isClimbingUp))
        c.Set(VAR_vspeed, c.SlotReal(SLOT_speed_jump) * LADDER_OFF_UP);
    c.SetSlot(SLOT_isClimbingDown, 0);
    c.SetSlot(SLOT_isClimbingUp, 0);
    Animate(c);
}

// Step 7: on a ladder (or walking onto the one it decided to climb).
void Climb(Context& c)
{
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    if (!On(c, SLOT_isWalkingLeft) && !On(c, SLOT_isWalkingRight)) {
        if (CInstance* ladder = InstanceIn(c, SLOT_ladderId))
            c.Set(VAR_x, (x + c.Get(ladder, VAR_x).Real() + LADDER_CENTRE) / 2);
    } else {
        const double ladder = c.SlotReal(SLOT_ladderId);
        const double reach = HPlus(c) + LADDER_REACH;
        c.SetSlot(SLOT_meeting_left, c.Call(BI_position_meeting, x - reach, y, ladder));
        c.SetSlot(SLOT_meeting_right, c.Call(BI_position_meeting, x + reach, y, ladder));
        if ((On(c, SLOT_isWalkingLeft) && On(c, SLOT_meeting_left)) ||
            (On(c, SLOT_isWalkingRight) && On(c, SLOT_meeting_right))) {
            c.SetSlot(SLOT_isWalkingLeft, 0);
            c.SetSlot(SLOT_isWalkingRight, 0);
            Animate(c);
            return;
        }
    }
    const double centre = LadderIdAt(c, c.GetReal(VAR_x), c.GetReal(VAR_y));
    c.SetSlot(SLOT_ladder_center, centre);
    if (Eq(centre, c.SlotReal(SLOT_ladderId)))
        return;
    CInstance* piece = Instance_Find(static_cast<int32_t>(centre));
    if (Eq(centre, NOONE) || piece == nullptr)
        return;
    const double top = c.Get(piece, VAR_y).Real();
    const double yNow = c.GetReal(VAR_y);
    const bool atExit = (On(c, SLOT_isClimbingUp) && Lt(top + EXIT_UP_FROM, yNow) && Lt(yNow, top + EXIT_UP_TO)) ||
                        (On(c, SLOT_isClimbingDown) && Lt(top, yNow) && Lt(yNow, top + EXIT_DOWN_TO));
    if (!atExit)
        return;
    const double left = c.Get(piece, VAR_x).Real();
    c.SetSlot(SLOT_ladderId, centre);
    c.SetSlot(SLOT_up, Value::CopyOf(Context::Slot(piece, SLOT_top)));
    c.SetSlot(SLOT_down, Value::CopyOf(Context::Slot(piece, SLOT_bottom)));
    c.SetSlot(SLOT_ignore, 0);
    c.SetSlot(SLOT_left, 0);
    c.SetSlot(SLOT_right, 0);
    c.SetSlot(SLOT_block_left_down, BlockAt(c, left - CELL, top + CELL) ? 1 : 0);
    c.SetSlot(SLOT_block_right_down, BlockAt(c, left + CELL, top + CELL) ? 1 : 0);
    c.SetSlot(SLOT_block_left, BlockAt(c, left - CELL, top) ? 0 : 1);
    c.SetSlot(SLOT_block_right, BlockAt(c, left + CELL, top) ? 0 : 1);
    const bool goesOn =
        (On(c, SLOT_isClimbingUp) && On(c, SLOT_up)) || (On(c, SLOT_isClimbingDown) && On(c, SLOT_down));
    c.SetSlot(SLOT_ignore, goesOn ? 1 : 0);
    c.SetSlot(SLOT_left, On(c, SLOT_block_left_down) && On(c, SLOT_block_left) ? 1 : 0);
    c.SetSlot(SLOT_right, On(c, SLOT_block_right_down) && On(c, SLOT_block_right) ? 1 : 0);
    if (!goesOn && !On(c, SLOT_left) && !On(c, SLOT_right)) {
        c.SetSlot(SLOT_left, 1);
        c.SetSlot(SLOT_right, 1);
    }
    if (On(c, SLOT_left) || On(c, SLOT_right)) {
        const double action = Chance(c, {SLOT_ladder_climb, SLOT_ladder_ignore});
        if (Ne(action, 0) || !goesOn)
            JumpOffLadder(c);
    }
}

// The first player, or null.
CInstance* Player(Context& c)
{
    return Instance_Find(static_cast<int32_t>(c.Call(BI_instance_find, asset::obj_player, 0).Real()));
}

void Growl(Context& c, double sound)
{
    c.SetSlot(SLOT_sound, sound);
    player::PlayEffect(c, static_cast<int32_t>(sound));
}

// Step 8.3: whether the demon noticed the player just now (and so ends
// its step).
bool Notice(Context& c, CInstance* player)
{
    const double distance = c.SlotReal(SLOT_player_distance);
    if (Le(distance, NOTICE_DISTANCE) && player != nullptr) {
        const double dir = PointDirection(static_cast<float>(c.GetReal(VAR_x)), static_cast<float>(c.GetReal(VAR_y)),
                                          static_cast<float>(c.Get(player, VAR_x).Real()),
                                          static_cast<float>(c.Get(player, VAR_y).Real()));
        c.SetSlot(SLOT_dir, dir);
        const bool inSight = (On(c, SLOT_isWalkingLeft) && Lt(90, dir) && Lt(dir, 270)) ||
                             (On(c, SLOT_isWalkingRight) && (Le(dir, 90) || Ge(dir, 270)));
        const bool heard =
            Truthy(Context::RealOf(Context::Slot(player, SLOT_isShooting))) ||
            (Le(distance, PUNCH_HEARD) && Truthy(Context::RealOf(Context::Slot(player, SLOT_isPunching))));
        if ((inSight || heard) && !On(c, SLOT_isAlerted)) {
            if (Context::GlobalFlag(GLOBAL_settings_audio_effects)) {
                c.SetSlot(SLOT_index, c.Call(BI_round, RandomReal(3)));
                Growl(c, GROWL_FIRST + c.SlotReal(SLOT_index));
            }
            c.SetSlot(SLOT_isStopped, 1);
            c.SetSlot(SLOT_isAlerted, 1);
            Animate(c);
            return true;
        }
        return false;
    }
    if (Gt(distance, NOTICE_DISTANCE) && On(c, SLOT_isAlerted) && Eq(c.GetReal(VAR_alarm, demon::ALARM_ALERT), -1)) {
        c.Set(VAR_alarm, Value::CopyOf(c.Slot(SLOT_alertCooldown)), demon::ALARM_ALERT);
        return true;
    }
    return false;
}

// Step 8.4: the hop at the player, or the turn towards him. Whether the
// step ends.
bool Chase(Context& c, CInstance* player)
{
    if (On(c, SLOT_canAttack) && Le(c.SlotReal(SLOT_player_distance), ATTACK_DISTANCE)) {
        c.SetSlot(SLOT_isJumping, 1);
        c.SetSlot(SLOT_canAttack, 0);
        c.Set(VAR_vspeed, -c.SlotReal(SLOT_speed_attack));
        c.Set(VAR_alarm, Value::CopyOf(c.Slot(SLOT_reloadAttack)), demon::ALARM_ATTACK);
        if (Context::GlobalFlag(GLOBAL_settings_audio_effects)) {
            c.SetSlot(SLOT_index, c.Call(BI_round, RandomReal(1)));
            Growl(c, Eq(c.SlotReal(SLOT_index), 1) ? GROWL_FIRST + 3 : GROWL_FIRST + 2);
        }
        Animate(c);
        return true;
    }
    if ((On(c, SLOT_isWalkingLeft) || On(c, SLOT_isWalkingRight)) && player != nullptr) {
        const double gap = c.Get(player, VAR_x).Real() - c.GetReal(VAR_x);
        const double dir = Gt(gap, 0) ? 1 : (Lt(gap, 0) ? -1 : 0);
        c.SetSlot(SLOT_dir, dir);
        if (Eq(dir, -1) && !On(c, SLOT_isWalkingLeft)) {
            Face(c, true);
            Animate(c);
            return true;
        }
        if (Eq(dir, 1) && !On(c, SLOT_isWalkingRight)) {
            Face(c, false);
            Animate(c);
            return true;
        }
    }
    return false;
}

// Step 8.9.2: a ladder piece beyond the edge: climb it up or down, or not.
// Whether the step ends.
bool LadderBeyondEdge(Context& c)
{
    const bool walkingLeft = On(c, SLOT_isWalkingLeft);
    const double ladderId = c.SlotReal(SLOT_ladderId);
    const double ladderLeft = c.SlotReal(SLOT_ladder_left);
    const double ladderRight = c.SlotReal(SLOT_ladder_right);
    const bool leftNew = walkingLeft && Ne(ladderLeft, NOONE) && Ne(ladderLeft, ladderId);
    const bool rightNew = On(c, SLOT_isWalkingRight) && Ne(ladderRight, NOONE) && Ne(ladderRight, ladderId);
    if (On(c, SLOT_isAlerted) || !(leftNew || rightNew))
        return false;
    const double chosen = walkingLeft ? ladderLeft : ladderRight;
    c.SetSlot(SLOT_ladderId, chosen);
    CInstance* piece = Instance_Find(static_cast<int32_t>(chosen));
    if (piece == nullptr)
        return false;
    c.SetSlot(SLOT_up, Value::CopyOf(Context::Slot(piece, SLOT_top)));
    c.SetSlot(SLOT_down, Value::CopyOf(Context::Slot(piece, SLOT_bottom)));
    if (Eq(Chance(c, {SLOT_ladder_climb, SLOT_ladder_ignore}), 1)) {
        c.SetSlot(SLOT_up, 0);
        c.SetSlot(SLOT_down, 0);
    }
    if (On(c, SLOT_up) && On(c, SLOT_down)) {
        if (Eq(Chance(c, {SLOT_ladder_up, SLOT_ladder_down}), 0))
            c.SetSlot(SLOT_down, 0);
        else
            c.SetSlot(SLOT_up, 0);
    }
    if (On(c, SLOT_up)) {
        c.SetSlot(SLOT_isClimbingUp, 1);
        c.SetSlot(SLOT_isClimbingDown, 0);
        Animate(c);
        return true;
    }
    if (On(c, SLOT_down)) {
        c.SetSlot(SLOT_isClimbingUp, 0);
        c.SetSlot(SLOT_isClimbingDown, 1);
        Animate(c);
        return true;
    }
    return false;
}

// The decision at a wall or an edge: leap with `leap` as vspeed, stop or
// turn back.
void EdgeDecision(Context& c, double leap)
{
    const double action = Chance(c, {SLOT_edge_leap, SLOT_edge_stop, SLOT_edge_reverse});
    if (Eq(action, 0))
        Leap(c, leap);
    else if (Eq(action, 1))
        Stop(c);
    else if (Eq(action, 2))
        Reverse(c);
    Animate(c);
}

// Steps 8.7 to 8.9: a wall or an edge ahead. Whether the step ends.
bool WallOrEdge(Context& c)
{
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    const bool left = On(c, SLOT_isWalkingLeft);
    const bool right = On(c, SLOT_isWalkingRight);
    const bool alerted = On(c, SLOT_isAlerted);
    // 8.7: a wall whose top cell is free.
    if ((left && On(c, SLOT_block_left) && !BlockAt(c, x - SIDE_REACH - HPlus(c), y - CELL - c.GetReal(VAR_vspeed))) ||
        (right && On(c, SLOT_block_right) &&
         !BlockAt(c, x + SIDE_REACH + HPlus(c), y - CELL - c.GetReal(VAR_vspeed)))) {
        EdgeDecision(c, c.SlotReal(SLOT_speed_jump) * WALL_LEAP);
        return true;
    }
    // 8.8: a wall close ahead turns a wandering demon back.
    if ((left && BlockAt(c, x - NEAR_REACH - HPlus(c), y)) || (right && BlockAt(c, x + NEAR_REACH + HPlus(c), y))) {
        if (!alerted) {
            Reverse(c);
            Animate(c);
            return true;
        }
    }
    // 8.9: an edge ahead.
    const double feet = y + HALF_HEIGHT + VPlus(c);
    if (!((left && !BlockAt(c, x - NEAR_REACH - HPlus(c), feet)) ||
          (right && !BlockAt(c, x + NEAR_REACH + HPlus(c), feet))))
        return false;
    c.SetSlot(SLOT_ladder_left, LadderIdAt(c, x - SIDE_REACH - HPlus(c), y));
    c.SetSlot(SLOT_ladder_right, LadderIdAt(c, x + SIDE_REACH + HPlus(c), y));
    if (LadderBeyondEdge(c))
        return true;
    if (!alerted) {
        const bool standing = Ne(c.SlotReal(SLOT_block_underneth), NOONE);
        if (standing && On(c, SLOT_block_right) && !BlockAt(c, x - SIDE_REACH - HPlus(c), y + HALF_HEIGHT + VPlus(c))) {
            Face(c, true);
            Leap(c, -c.SlotReal(SLOT_speed_jump));
            Animate(c);
            return true;
        }
        if (standing && On(c, SLOT_block_left) && !BlockAt(c, x + SIDE_REACH + HPlus(c), y + HALF_HEIGHT + VPlus(c))) {
            Face(c, false);
            Leap(c, -c.SlotReal(SLOT_speed_jump));
            Animate(c);
            return true;
        }
    }
    EdgeDecision(c, -c.SlotReal(SLOT_speed_jump));
    return true;
}

// Step 8: on the ground.
void Wander(Context& c)
{
    CInstance* player = Player(c);
    if (On(c, SLOT_isAlerted) && player == nullptr) {
        c.SetSlot(SLOT_isStopped, 0);
        c.SetSlot(SLOT_isAlerted, 0);
        c.SetSlot(SLOT_isJumping, 0);
        Animate(c);
    }
    c.SetSlot(SLOT_player_distance, c.Call(BI_distance_to_object, asset::obj_player));
    if (Notice(c, player))
        return;
    if (On(c, SLOT_isAlerted) && Chase(c, player))
        return;
    // 8.5: a ladder on the way is climbed up, or not.
    const double centre = LadderIdAt(c, c.GetReal(VAR_x), c.GetReal(VAR_y));
    c.SetSlot(SLOT_ladder_center, centre);
    if (Ne(centre, NOONE) && !On(c, SLOT_isAlerted) && Ne(centre, c.SlotReal(SLOT_ladderId))) {
        c.SetSlot(SLOT_ladderId, centre);
        if (Eq(Chance(c, {SLOT_ladder_climb, SLOT_ladder_ignore}), 0)) {
            c.SetSlot(SLOT_isClimbingUp, 1);
            c.SetSlot(SLOT_isClimbingDown, 0);
            c.SetSlot(SLOT_isWalkingLeft, 0);
            c.SetSlot(SLOT_isWalkingRight, 0);
            Animate(c);
            return;
        }
    }
    if (Eq(centre, NOONE))
        c.SetSlot(SLOT_ladderId, 0);
    if (WallOrEdge(c))
        return;
    // 8.10: the walking decision on a new block.
    const double under = c.SlotReal(SLOT_block_underneth);
    if (Eq(under, NOONE) || Eq(under, c.SlotReal(SLOT_blockId)))
        return;
    c.SetSlot(SLOT_blockId, under);
    const double action = Chance(c, {SLOT_walk_reverse, SLOT_walk_stop, SLOT_walk_resume});
    if (Eq(action, 0)) {
        c.SetSlot(SLOT_isWalkingLeft, On(c, SLOT_isWalkingLeft) ? 0 : 1);
        c.SetSlot(SLOT_isWalkingRight, On(c, SLOT_isWalkingRight) ? 0 : 1);
    } else if (Eq(action, 1)) {
        Stop(c);
    }
    Animate(c);
}

} // namespace

// Create: the demon's variables; its speeds are drawn once, so demons
// differ. A new demon falls until it lands.
ScriptValue* kvl_Object_obj_enemy_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_life, 100);
    c.SetSlot(SLOT_canAttack, 1);
    c.SetSlot(SLOT_reloadAttack, RandomRange(20, 40));
    c.SetSlot(SLOT_reloadAttacked, 8);
    c.SetSlot(SLOT_alertCooldown, 15);
    c.SetSlot(SLOT_ladderId, 0);
    c.SetSlot(SLOT_blockId, 0);
    c.SetSlot(SLOT_hit, 0);
    c.SetSlot(SLOT_speed_walk, RandomRange(4, 7));
    c.SetSlot(SLOT_speed_run, RandomRange(12, 16));
    c.SetSlot(SLOT_speed_climb, 5);
    c.SetSlot(SLOT_speed_jump, RandomRange(26, 30));
    c.SetSlot(SLOT_speed_attack, RandomRange(8, 12));
    c.SetSlot(SLOT_speed_attacked, 10);
    c.SetSlot(SLOT_speed_accel, 4);
    c.SetSlot(SLOT_speed_slow, 5);
    c.SetSlot(SLOT_speed_gravity, 2);
    c.SetSlot(SLOT_isAttacked, 0);
    c.SetSlot(SLOT_isStopped, 0);
    c.SetSlot(SLOT_isAlerted, 0);
    PickSide(c);
    c.SetSlot(SLOT_isJumping, 1);
    c.SetSlot(SLOT_isClimbingUp, 0);
    c.SetSlot(SLOT_isClimbingDown, 0);
    c.SetSlot(SLOT_isHitLeft, 0);
    c.SetSlot(SLOT_isHitRight, 0);
    c.SetSlot(SLOT_sprSpeed, Value::CopyOf(Context::Global(GLOBAL_anim_speed)));
    c.SetSlot(SLOT_stop_max, 20);
    c.SetSlot(SLOT_stop_min, 60);
    c.SetSlot(SLOT_walk_reverse, 10);
    c.SetSlot(SLOT_walk_stop, 10);
    c.SetSlot(SLOT_walk_resume, 80);
    c.SetSlot(SLOT_edge_leap, 50);
    c.SetSlot(SLOT_edge_stop, 20);
    c.SetSlot(SLOT_edge_reverse, 30);
    c.SetSlot(SLOT_ladder_climb, 50);
    c.SetSlot(SLOT_ladder_ignore, 50);
    c.SetSlot(SLOT_ladder_up, 60);
    c.SetSlot(SLOT_ladder_down, 40);
    return result;
}

// Begin Step: sensing, speed, and at most one decision.
ScriptValue* kvl_Object_obj_enemy_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_gravity, Climbing(c) ? 0.0 : c.SlotReal(SLOT_speed_gravity));
    if (On(c, SLOT_isAttacked)) {
        c.Set(VAR_hspeed, 0);
        return result;
    }
    if (On(c, SLOT_isStopped)) {
        c.Set(VAR_vspeed, 0);
        c.Set(VAR_hspeed, 0);
        return result;
    }
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    c.SetSlot(SLOT_block_underneth, BlockIdAt(c, x, y + HALF_HEIGHT + VPlus(c)));
    c.SetSlot(SLOT_block_left, BlockAt(c, x - SIDE_REACH - HPlus(c), y) ? 1 : 0);
    c.SetSlot(SLOT_block_right, BlockAt(c, x + SIDE_REACH + HPlus(c), y) ? 1 : 0);
    Accelerate(c);
    if (On(c, SLOT_isJumping)) {
        const double under = c.SlotReal(SLOT_block_underneth);
        if (Ne(under, NOONE)) {
            c.SetSlot(SLOT_isJumping, 0);
            c.SetSlot(SLOT_blockId, under);
            Animate(c);
        }
        return result;
    }
    if (Climbing(c)) {
        Climb(c);
        return result;
    }
    Wander(c);
    return result;
}

// Alarm 0: the stop is over; off to either side.
ScriptValue* kvl_Object_obj_enemy_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_isStopped, 0);
    PickSide(c);
    Animate(c);
    return result;
}

// Alarm 1: the attack has reloaded.
ScriptValue* kvl_Object_obj_enemy_Alarm_1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context(self, other).SetSlot(SLOT_canAttack, 1);
    return result;
}

// Alarm 3: the player is lost; the alert is over.
ScriptValue* kvl_Object_obj_enemy_Alarm_3(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_isStopped, 0);
    c.SetSlot(SLOT_isAlerted, 0);
    c.SetSlot(SLOT_isJumping, 0);
    Animate(c);
    return result;
}

// Collision with the player: his touch knocks a climbing demon off its
// ladder, alerted; a hop while chasing hurts him (his user event 1, with
// this demon as other).
ScriptValue* kvl_Object_obj_enemy_Collision_75(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    if (Climbing(c)) {
        c.SetSlot(SLOT_isClimbingUp, 0);
        c.SetSlot(SLOT_isClimbingDown, 0);
        PickSide(c);
        c.SetSlot(SLOT_isAlerted, 1);
        c.SetSlot(SLOT_canAttack, 1);
        Animate(c);
        return result;
    }
    if (other == nullptr)
        return result;
    const bool playerFree = !Truthy(Context::RealOf(Context::Slot(other, SLOT_isAttacked))) &&
                            !Truthy(Context::RealOf(Context::Slot(other, SLOT_isJumping)));
    if (playerFree && On(c, SLOT_isAlerted) && !On(c, SLOT_isStopped) && On(c, SLOT_isJumping)) {
        c.Set(VAR_hspeed, 0);
        c.With(static_cast<int32_t>(c.Get(other, VAR_id).Real()), [&] { c.Call(BI_event_user, 1); });
    }
    return result;
}

} // namespace game::routines
