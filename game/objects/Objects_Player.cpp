// obj_player: the player's figure. Its variables and their defaults, the
// input flags (from keyboard and mouse on a desktop; the touch controls
// write them on handhelds), the movement half of the Begin Step (gravity,
// walking with acceleration and braking, jumping and landing, ladders with
// climbing, sliding and getting off), the animation choice, the aim flip
// of touch devices and the camera that follows him. The attacks and the
// Draw event are in Objects_PlayerAttack.cpp.
#include "game/objects/Objects_Player.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Main.h"
#include "Platform/VirtualKeys.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace game::player {

void PlayEffect(Context& c, int32_t sound)
{
    if (Context::GlobalFlag(GLOBAL_settings_audio_effects))
        c.Call(BI_audio_play_sound, sound, 10, 0);
}

void Animate(Context& c)
{
    c.Call(BI_event_user, 0);
}

double FollowAxis(double view, double centre, double viewSize, double roomSize, double shakeOffset)
{
    // A tenth of the way each step.
    constexpr double CAMERA_EASE = 10;
    view = (view * 9 + centre - viewSize * 0.5) / CAMERA_EASE;
    view = std::min(view, roomSize - viewSize);
    view = std::max(0.0, view);
    return view + shakeOffset;
}

bool BlockBelow(Context& c)
{
    const double fall = std::max(1.0, c.GetReal(VAR_vspeed));
    return Truthy(c.Call(BI_place_meeting, c.GetReal(VAR_x), c.GetReal(VAR_y) + fall, asset::obj_block));
}

} // namespace game::player

namespace game::routines {

using player::ALARM_AIM_FLIP;
using player::ALARM_DOUBLE_TAP;
using player::Animate;
using player::BlockBelow;
using player::FollowAxis;
using player::On;
using player::OnTruncated;

namespace {

constexpr int32_t MOUSE_LEFT = 1;
constexpr int32_t MOUSE_RIGHT = 2;

// Steps in which a second press of Down makes a double tap.
constexpr double DOUBLE_TAP_STEPS = 10;

// The feet lie 80 pixels below the origin, the head 80 above.
constexpr double HALF_HEIGHT = 80;
// A ladder piece is 160 pixels wide with its origin at its left edge.
constexpr double LADDER_HALF_WIDTH = 80;
// Each step the shake swings to the other side and loses a tenth.
constexpr double SHAKE_DECAY = -0.9;

void SetFlags(Context& c, std::initializer_list<int32_t> slots, double value)
{
    for (int32_t slot : slots)
        c.SetSlot(slot, value);
}

bool Desktop()
{
    return Context::GlobalFlag(GLOBAL_dev_desktop);
}

bool AnyKey(Context& c, const BoundName& check, std::initializer_list<int32_t> keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](int32_t key) { return Truthy(c.Call(check, key)); });
}

double Fall(const Context& c)
{
    return std::max(1.0, c.GetReal(VAR_vspeed));
}

// A block at the point just under the feet.
bool OnGround(Context& c)
{
    return Truthy(
        c.Call(BI_position_meeting, c.GetReal(VAR_x), c.GetReal(VAR_y) + HALF_HEIGHT + Fall(c), asset::obj_block));
}

// Step 1: the input flags from the keyboard and mouse, and the double tap
// of Down.
void ReadInput(Context& c)
{
    c.SetSlot(SLOT_lclick, Truthy(c.Call(BI_mouse_check_button, MOUSE_LEFT)) ? 1 : 0);
    c.SetSlot(SLOT_rclick, Truthy(c.Call(BI_mouse_check_button, MOUSE_RIGHT)) ? 1 : 0);
    const double up = AnyKey(c, BI_keyboard_check, {VK_SPACE, VK_UP, 'W'}) ? 1 : 0;
    c.SetSlot(SLOT_up, up);
    c.SetSlot(SLOT_space, up);
    c.SetSlot(SLOT_down, AnyKey(c, BI_keyboard_check, {VK_DOWN, 'S'}) ? 1 : 0);
    c.SetSlot(SLOT_left, AnyKey(c, BI_keyboard_check, {VK_LEFT, 'A'}) ? 1 : 0);
    c.SetSlot(SLOT_right, AnyKey(c, BI_keyboard_check, {VK_RIGHT, 'D'}) ? 1 : 0);
    if (AnyKey(c, BI_keyboard_check_pressed, {VK_DOWN, 'S'}) && !On(c, SLOT_downtap)) {
        if (Eq(c.GetReal(VAR_alarm, ALARM_DOUBLE_TAP), -1))
            c.Set(VAR_alarm, DOUBLE_TAP_STEPS, ALARM_DOUBLE_TAP);
        else
            c.SetSlot(SLOT_downtap, 1);
    }
}

// Step 4: walking, and braking on the ground or a ladder.
void Walk(Context& c)
{
    const double hspeed = c.GetReal(VAR_hspeed);
    const double halfSecond = c.GetReal(VAR_room_speed) * 0.5;
    if (On(c, SLOT_right)) {
        c.Set(VAR_hspeed, std::min(c.SlotReal(SLOT_speed_walk), hspeed + c.SlotReal(SLOT_speed_accel)));
        if (!On(c, SLOT_isWalkingRight)) {
            c.Set(VAR_alarm, halfSecond, ALARM_AIM_FLIP);
            c.SetSlot(SLOT_isWalkingRight, 1);
            c.SetSlot(SLOT_isWalkingLeft, 0);
            Animate(c);
        }
    } else if (On(c, SLOT_left)) {
        c.Set(VAR_hspeed, std::max(-c.SlotReal(SLOT_speed_walk), hspeed - c.SlotReal(SLOT_speed_accel)));
        if (!On(c, SLOT_isWalkingLeft)) {
            c.Set(VAR_alarm, halfSecond, ALARM_AIM_FLIP);
            c.SetSlot(SLOT_isWalkingRight, 0);
            c.SetSlot(SLOT_isWalkingLeft, 1);
            Animate(c);
        }
    } else if (OnGround(c) || OnTruncated(c, SLOT_isClimbing)) {
        if (Gt(hspeed, 0))
            c.Set(VAR_hspeed, std::max(0.0, hspeed - c.SlotReal(SLOT_speed_slow)));
        else if (Lt(hspeed, 0))
            c.Set(VAR_hspeed, std::min(0.0, hspeed + c.SlotReal(SLOT_speed_slow)));
        if (OnTruncated(c, SLOT_isWalkingLeft) || OnTruncated(c, SLOT_isWalkingRight)) {
            SetFlags(c, {SLOT_isWalkingLeft, SLOT_isWalkingRight}, 0);
            Animate(c);
        }
    }
}

// Half-way to the ladder piece's centre column.
void CentreOnLadder(Context& c)
{
    CInstance* piece = Instance_Find(static_cast<int32_t>(c.SlotReal(SLOT_ladder)));
    if (piece == nullptr)
        return;
    c.Set(VAR_x, (c.GetReal(VAR_x) + c.Get(piece, VAR_x).Real() + LADDER_HALF_WIDTH) * 0.5);
}

// Sets the ladder state: one of climbing up, climbing down or sliding (or
// none, holding on), on the ladder or off it; never in the air.
void SetClimbing(Context& c, double climbingUp, double climbingDown, double sliding, double climbing)
{
    c.SetSlot(SLOT_isClimbingUp, climbingUp);
    c.SetSlot(SLOT_isClimbingDown, climbingDown);
    c.SetSlot(SLOT_isClimbingSliding, sliding);
    c.SetSlot(SLOT_isClimbing, climbing);
    c.SetSlot(SLOT_isJumping, 0);
}

// Step 8, on a ladder piece: sliding, climbing up or down, or holding on.
void Climb(Context& c)
{
    c.SetSlot(SLOT_ladder, c.Call(BI_instance_position, c.GetReal(VAR_x), c.GetReal(VAR_y), asset::obj_ladder));
    if ((OnTruncated(c, SLOT_up) || OnTruncated(c, SLOT_down)) && OnTruncated(c, SLOT_isShooting) &&
        Gt(c.SlotReal(SLOT_reloadIndex), 6)) {
        c.SetSlot(SLOT_isShooting, 0);
        Animate(c);
    }
    const bool attacking = On(c, SLOT_isPunching) || On(c, SLOT_isShooting);
    const double vspeed = c.GetReal(VAR_vspeed);
    if ((OnTruncated(c, SLOT_downtap) || OnTruncated(c, SLOT_isClimbingSliding)) && !attacking) {
        if (On(c, SLOT_isClimbingSliding)) {
            CentreOnLadder(c);
            c.Set(VAR_vspeed, std::min(c.SlotReal(SLOT_speed_climb) * 3, vspeed + c.SlotReal(SLOT_speed_accel)));
            if (BlockBelow(c)) {
                c.SetSlot(SLOT_downtap, 0);
                SetClimbing(c, 0, 0, 0, 0);
                Animate(c);
            }
        } else {
            c.SetSlot(SLOT_downtap, 0);
            SetClimbing(c, 0, 0, 1, 1);
            Animate(c);
        }
    } else if (OnTruncated(c, SLOT_up) && !attacking) {
        if (On(c, SLOT_isClimbingUp)) {
            CentreOnLadder(c);
            c.Set(VAR_vspeed, std::max(-c.SlotReal(SLOT_speed_climb), vspeed - c.SlotReal(SLOT_speed_accel)));
        } else {
            SetClimbing(c, 1, 0, 0, 1);
            Animate(c);
        }
    } else if (OnTruncated(c, SLOT_down) && !attacking) {
        if (On(c, SLOT_isClimbingDown)) {
            CentreOnLadder(c);
            c.Set(VAR_vspeed, std::min(c.SlotReal(SLOT_speed_climb), vspeed + c.SlotReal(SLOT_speed_accel)));
        } else if (!BlockBelow(c)) {
            SetClimbing(c, 0, 1, 0, 1);
            Animate(c);
        }
    } else if (On(c, SLOT_isClimbing)) {
        c.Set(VAR_vspeed, std::max(0.0, vspeed - c.SlotReal(SLOT_speed_slow)));
        if (OnTruncated(c, SLOT_isClimbingUp) || OnTruncated(c, SLOT_isClimbingDown)) {
            SetClimbing(c, 0, 0, 0, 1);
            Animate(c);
        }
    }
}

// Steps 2 to 8 of the Begin Step: the movement.
void Move(Context& c)
{
    c.Set(VAR_gravity, On(c, SLOT_isClimbing) ? 0.0 : c.SlotReal(SLOT_speed_gravity));

    if (!OnGround(c) && !On(c, SLOT_isClimbing) && !On(c, SLOT_isJumping)) {
        c.SetSlot(SLOT_isJumping, 1);
        Animate(c);
    }

    Walk(c);

    if (On(c, SLOT_isJumping) && OnGround(c)) {
        c.SetSlot(SLOT_isJumping, 0);
        Animate(c);
    }

    if (OnTruncated(c, SLOT_space) && !On(c, SLOT_isJumping) && !On(c, SLOT_isClimbing) && OnGround(c)) {
        c.Set(VAR_vspeed, -c.SlotReal(SLOT_speed_jump));
        c.SetSlot(SLOT_isJumping, 1);
        Animate(c);
    }

    // The foot of a ladder that goes on above the head.
    if (On(c, SLOT_isClimbingDown) && OnGround(c) &&
        Truthy(c.Call(BI_position_meeting, c.GetReal(VAR_x), c.GetReal(VAR_y) - HALF_HEIGHT - Fall(c),
                      asset::obj_ladder))) {
        SetFlags(c, {SLOT_isClimbingUp, SLOT_isClimbingDown, SLOT_isClimbing}, 0);
        Animate(c);
    }

    if (Truthy(c.Call(BI_position_meeting, c.GetReal(VAR_x), c.GetReal(VAR_y), asset::obj_ladder))) {
        Climb(c);
    } else if (On(c, SLOT_isClimbing)) {
        SetFlags(c, {SLOT_isClimbing, SLOT_isClimbingUp, SLOT_isClimbingDown, SLOT_isClimbingSliding}, 0);
        Animate(c);
    }
}

} // namespace

// Create: the player's variables, then his first animation.
ScriptValue* kvl_Object_obj_player_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    struct Default
    {
        int32_t slot;
        double value;
    };
    static constexpr Default DEFAULTS[] = {
        {SLOT_shake, 0},
        {SLOT_shake_angle, 0},
        {SLOT_actual_angle, 0},
        {SLOT_weapon, 0},
        {SLOT_up, 0},
        {SLOT_down, 0},
        {SLOT_downtap, 0},
        {SLOT_left, 0},
        {SLOT_right, 0},
        {SLOT_space, 0},
        {SLOT_lclick, 0},
        {SLOT_rclick, 0},
        {SLOT_canPunch, 1},
        {SLOT_punchIndex, 0},
        {SLOT_punchTime, 12},
        {SLOT_canShoot, 1},
        {SLOT_reloadIndex, 0},
        {SLOT_reloadTime, 15},
        {SLOT_reloadCock, 0},
        {SLOT_lastAttacked, 0},
        {SLOT_lastRegionX, 0},
        {SLOT_lastRegionY, 0},
        {SLOT_regionKills, 0},
        {SLOT_regionKillsMore, 0},
        {SLOT_regionTimer, 0},
        {SLOT_campRegionX, 0},
        {SLOT_campRegionY, 0},
        {SLOT_campTimer, 0},
        {SLOT_speed_walk, 16},
        {SLOT_speed_climb, 10},
        {SLOT_speed_jump, 45},
        {SLOT_speed_attacked, 10},
        {SLOT_speed_punch, 12},
        {SLOT_speed_kickback, 2},
        {SLOT_speed_accel, 5},
        {SLOT_speed_slow, 5},
        {SLOT_speed_gravity, 2.5},
        {SLOT_isJumping, 0},
        {SLOT_isWalkingLeft, 0},
        {SLOT_isWalkingRight, 0},
        {SLOT_isClimbing, 0},
        {SLOT_isClimbingUp, 0},
        {SLOT_isClimbingDown, 0},
        {SLOT_isClimbingSliding, 0},
        {SLOT_isAttacked, 0},
        {SLOT_isFacingLeft, 0},
        {SLOT_isFacingRight, 0},
        {SLOT_isPunching, 0},
        {SLOT_isShooting, 0},
    };
    for (const Default& d : DEFAULTS)
        c.SetSlot(d.slot, d.value);
    c.SetSlot(SLOT_sprSpeed, Value::CopyOf(Context::Global(GLOBAL_anim_speed)));
    c.SetSlot(SLOT_sprRunningBody, asset::spr_player_body);
    c.SetSlot(SLOT_sprRunningHead, asset::spr_player_head);
    c.SetSlot(SLOT_sprShotgun, asset::spr_player_shotgun);
    c.SetSlot(SLOT_sprClimb, asset::spr_player_climb);
    c.SetSlot(SLOT_sprPunchShotgun, asset::spr_player_punch_shotgun);
    c.SetSlot(SLOT_sprPunchArm, asset::spr_player_punch_arm);
    c.SetSlot(SLOT_sprShootArm, asset::spr_player_shoot_arm);
    c.SetSlot(SLOT_sprDie, asset::spr_player_die);
    Animate(c);
    return result;
}

// Begin Step: input, movement, the punch and the shot, then the kill
// streak and the camping rule.
ScriptValue* kvl_Object_obj_player_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (Desktop())
        ReadInput(c);
    Move(c);
    player::Punch(c);
    player::Shoot(c);
    player::KillStreak(c);
    player::Camping(c);
    return result;
}

// End Step: death without life; then the shake dies away (no shake on
// touch devices) and the camera follows the player.
ScriptValue* kvl_Object_obj_player_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    player::Die(c);
    c.SetSlot(SLOT_shake, Desktop() ? c.SlotReal(SLOT_shake) * SHAKE_DECAY : 0.0);
    const double shake = c.SlotReal(SLOT_shake);
    const double shakeAngle = c.SlotReal(SLOT_shake_angle) * std::numbers::pi / 180;
    c.Set(VAR_view_xview,
          FollowAxis(c.GetReal(VAR_view_xview, 0), c.GetReal(VAR_x), c.GetReal(VAR_view_wview, 0),
                     c.GetReal(VAR_room_width), CosSnapped(shakeAngle) * shake),
          0);
    c.Set(VAR_view_yview,
          FollowAxis(c.GetReal(VAR_view_yview, 0), c.GetReal(VAR_y), c.GetReal(VAR_view_hview, 0),
                     c.GetReal(VAR_room_height), -c.Call(BI_sin, shakeAngle).Real() * shake),
          0);
    return result;
}

// User event 0, the animation choice: the body's sprite, frame and speed
// for the movement and attack state.
ScriptValue* kvl_Object_obj_player_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_sprite_index, c.SlotReal(SLOT_sprRunningBody));
    c.Set(VAR_image_speed, c.SlotReal(SLOT_sprSpeed));
    auto hold = [&](double frame) {
        c.Set(VAR_image_speed, 0);
        c.Set(VAR_image_index, frame);
    };
    auto run = [&](int32_t facingAway) {
        c.Set(VAR_image_index, 1);
        if (On(c, facingAway))
            c.Set(VAR_image_speed, -c.GetReal(VAR_image_speed));
    };
    if (On(c, SLOT_isPunching) && On(c, SLOT_isClimbing)) {
        hold(1);
    } else if (On(c, SLOT_isPunching)) {
        hold(2);
    } else if (OnTruncated(c, SLOT_isShooting) && OnTruncated(c, SLOT_isClimbing)) {
        hold(1);
    } else if (On(c, SLOT_isClimbing)) {
        c.Set(VAR_sprite_index, c.SlotReal(SLOT_sprClimb));
        if (On(c, SLOT_isClimbingSliding)) {
            c.Set(VAR_image_index, 1);
            c.Set(VAR_image_speed, 0);
        } else if (OnTruncated(c, SLOT_isClimbingUp) || OnTruncated(c, SLOT_isClimbingDown)) {
            c.Set(VAR_image_speed, c.SlotReal(SLOT_sprSpeed));
            c.Set(VAR_image_index, 1);
        } else {
            c.Set(VAR_image_speed, 0);
        }
    } else if (On(c, SLOT_isJumping)) {
        hold(2);
    } else if (On(c, SLOT_isWalkingLeft)) {
        run(SLOT_isFacingRight);
    } else if (On(c, SLOT_isWalkingRight)) {
        run(SLOT_isFacingLeft);
    } else {
        hold(0);
    }
    return result;
}

// Alarm 3: on a touch device, a player who keeps walking away from his aim
// turns about.
ScriptValue* kvl_Object_obj_player_Alarm_3(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    const bool walkingAway = (OnTruncated(c, SLOT_isFacingLeft) && OnTruncated(c, SLOT_isWalkingRight)) ||
                             (OnTruncated(c, SLOT_isFacingRight) && OnTruncated(c, SLOT_isWalkingLeft));
    const bool handheld = TruthyTruncated(Context::GlobalReal(GLOBAL_dev_phone)) ||
                          TruthyTruncated(Context::GlobalReal(GLOBAL_dev_tablet));
    if (walkingAway && !On(c, SLOT_isShooting) && handheld)
        c.SetSlot(SLOT_actual_angle, CallScript(c, kvl_Script_mirror_angle, c.SlotReal(SLOT_actual_angle), 1, 0));
    return result;
}

// Alarm 4: the end of the double-tap window; nothing happens, the alarm
// only has to stop running.
ScriptValue* kvl_Object_obj_player_Alarm_4(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return result;
}

} // namespace game::routines
