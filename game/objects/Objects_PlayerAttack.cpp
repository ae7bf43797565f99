// obj_player's fighting and drawing: the punch (right button) and the
// shotgun (left button) with its three kinds of ammunition, the punch that
// lands on a demon, the change of ammunition (wheel and keys E, R, T, Q),
// the reload timers, and the Draw event, which aims, sets the facing, draws
// the figure in four layers and runs the punch and reload animations.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "Files/Function/Function_Math.h"
#include "Files/Object/Event_Dispatch.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Player.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace game::player {

namespace {

constexpr int32_t WHEEL_DOWN = 61;
constexpr int32_t WHITE = 0xFFFFFF;

// The muzzle and the ejection port, in pixels along the aim.
constexpr double MUZZLE_DISTANCE = 52;
constexpr double PORT_DISTANCE = 24;
// Smoke puffs of one shot, and their spread about the aim in degrees.
constexpr int SMOKE_PUFFS = 7;
constexpr double SMOKE_SPREAD = 60;
// How far a shot kicks the camera against the aim.
constexpr double SHOT_SHAKE = -10;

// One kind of ammunition: its tracer, how many a shot fires and how wide
// they spread about the aim, in degrees.
struct Ammunition
{
    int32_t tracer;
    int count;
    double spread;
};

constexpr Ammunition AMMUNITION[] = {
    {asset::obj_gun_tracer, 4, 12},  // 00 shot
    {asset::obj_bird_tracer, 6, 40}, // bird shot
    {asset::obj_slug_tracer, 2, 4},  // slug shot
};

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// A point `distance` pixels from the origin along the aim.
void AlongAim(Context& c, double distance, float* x, float* y)
{
    const double a = Radians(c.SlotReal(SLOT_actual_angle));
    *x = static_cast<float>(c.GetReal(VAR_x) + CosSnapped(a) * distance);
    *y = static_cast<float>(c.GetReal(VAR_y) - c.Call(BI_sin, a).Real() * distance);
}

// A new instance of `object` at the muzzle, and `direction` = the aim
// plus a random spread of `spread` degrees about it.
void FromMuzzle(Context& c, int32_t object, double spread)
{
    float x = 0;
    float y = 0;
    AlongAim(c, MUZZLE_DISTANCE, &x, &y);
    const int32_t id = InstanceCreate(x, y, object);
    c.With(id,
           [&] { c.Set(VAR_direction, player::SlotOf(c.other, SLOT_actual_angle) + RandomReal(spread) - spread / 2); });
}

bool Between(double low, double value, double high)
{
    return Lt(low, value) && Lt(value, high);
}

} // namespace

void DrawLayer(CInstance* self, double sprite, double frame, double x, double y, double xScale, double yScale,
               double angle)
{
    ScriptValue args[] = {MakeReal(sprite), MakeReal(std::trunc(frame)),
                          MakeReal(x),      MakeReal(y),
                          MakeReal(xScale), MakeReal(yScale),
                          MakeReal(angle),  MakeReal(WHITE),
                          MakeReal(1)};
    ScriptValue result{};
    F_DrawSpriteExt(&result, self, self, static_cast<int>(std::size(args)), args);
}

void Aim(Context& c)
{
    if (!Context::GlobalFlag(GLOBAL_dev_desktop))
        return;
    c.SetSlot(SLOT_actual_angle,
              PointDirection(static_cast<float>(c.GetReal(VAR_x)), static_cast<float>(c.GetReal(VAR_y)),
                             static_cast<float>(c.GetReal(VAR_mouse_x)), static_cast<float>(c.GetReal(VAR_mouse_y))));
}

void Face(Context& c, double leftOffset)
{
    const bool attacking = OnTruncated(c, SLOT_isPunching) || OnTruncated(c, SLOT_isShooting);
    if (Between(90, c.SlotReal(SLOT_angle), 270) && (!On(c, SLOT_isClimbing) || attacking)) {
        c.SetSlot(SLOT_xscale, -1);
        c.SetSlot(SLOT_offset, leftOffset);
        if (!On(c, SLOT_isFacingLeft)) {
            c.SetSlot(SLOT_isFacingLeft, 1);
            c.SetSlot(SLOT_isFacingRight, 0);
            Animate(c);
        }
    } else {
        c.SetSlot(SLOT_xscale, 1);
        if (!On(c, SLOT_isFacingRight)) {
            c.SetSlot(SLOT_isFacingLeft, 0);
            c.SetSlot(SLOT_isFacingRight, 1);
            Animate(c);
        }
    }
}

void LimitArm(Context& c)
{
    const double angle = c.SlotReal(SLOT_angle);
    if (Between(230, angle, 270))
        c.SetSlot(SLOT_angle, 230);
    else if (Ge(angle, 270) && Lt(angle, 310))
        c.SetSlot(SLOT_angle, 310);
}

namespace {

// Step 5: arm, body, head and gun; only the body while climbing without
// an attack.
void DrawFigure(Context& c)
{
    const bool punching = On(c, SLOT_isPunching);
    const bool shooting = On(c, SLOT_isShooting);
    const bool limbs = !On(c, SLOT_isClimbing) || OnTruncated(c, SLOT_isPunching) || OnTruncated(c, SLOT_isShooting);
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    const double shoulderX = x - 20 + c.SlotReal(SLOT_offset);
    const double xscale = c.SlotReal(SLOT_xscale);
    const double angle = c.SlotReal(SLOT_angle);

    // The layer in hand: the punch's frames, the reload's, or the first.
    auto inHand = [&](int32_t punchSprite, int32_t shotSprite, double* frame) {
        *frame = punching ? c.SlotReal(SLOT_punchIndex) : shooting ? c.SlotReal(SLOT_reloadIndex) : 0;
        return punching ? c.SlotReal(punchSprite) : c.SlotReal(shotSprite);
    };

    double frame = 0;
    if (limbs) {
        const double arm = inHand(SLOT_sprPunchArm, SLOT_sprShootArm, &frame);
        DrawLayer(c.self, arm, frame, shoulderX, y - 26, 1, xscale, angle);
    }
    DrawLayer(c.self, c.GetReal(VAR_sprite_index), c.GetReal(VAR_image_index), x, y, xscale, 1, 0);
    if (!limbs)
        return;
    double head = angle;
    if (Between(270, head, 340))
        head = 340;
    if (Gt(head, 200) && Le(head, 270))
        head = 200;
    c.SetSlot(SLOT_head_angle, head);
    DrawLayer(c.self, c.SlotReal(SLOT_sprRunningHead), c.GetReal(VAR_image_index), shoulderX, y - 45, 1, xscale, head);
    const double gun = inHand(SLOT_sprPunchShotgun, SLOT_sprShotgun, &frame);
    DrawLayer(c.self, gun, frame, shoulderX, y - 26, 1, xscale, angle);
}

// The shell leaves the ejection port, turned like the aim, thrown back over
// the shoulder and carried along with the player's own motion.
void EjectShell(Context& c)
{
    float x = 0;
    float y = 0;
    AlongAim(c, PORT_DISTANCE, &x, &y);
    const int32_t id = InstanceCreate(x, y, asset::obj_gun_shell);
    c.With(id, [&] {
        CInstance* shooter = c.other;
        const double aim = player::SlotOf(shooter, SLOT_actual_angle);
        c.SetSlot(SLOT_angle, aim);
        c.Call(BI_motion_add, player::SlotOf(shooter, SLOT_xscale) * 90 + aim, RandomReal(16) + 8);
        c.Call(BI_motion_add, c.Get(shooter, VAR_direction), c.Get(shooter, VAR_speed));
    });
}

} // namespace

void Reload(Context& c)
{
    if (!On(c, SLOT_isShooting))
        return;
    if (Gt(c.SlotReal(SLOT_reloadIndex), 4) && !On(c, SLOT_reloadCock)) {
        c.SetSlot(SLOT_reloadCock, 1);
        PlayEffect(c, asset::snd_gun_cock);
        EjectShell(c);
    }
    if (Gt(c.SlotReal(SLOT_reloadIndex), c.Call(BI_sprite_get_number, c.SlotReal(SLOT_sprShotgun)).Real())) {
        c.SetSlot(SLOT_isShooting, 0);
        c.Set(VAR_alarm, c.GetReal(VAR_room_speed) * 0.5, ALARM_AIM_FLIP);
        Animate(c);
    } else {
        c.SetSlot(SLOT_reloadIndex, c.SlotReal(SLOT_reloadIndex) + c.SlotReal(SLOT_sprSpeed) * 2.2);
    }
}

void Swing(Context& c, int32_t lastFrameSprite, double speed)
{
    if (!On(c, SLOT_isPunching))
        return;
    if (Gt(c.SlotReal(SLOT_punchIndex), c.Call(BI_sprite_get_number, c.SlotReal(lastFrameSprite)).Real())) {
        c.SetSlot(SLOT_isPunching, 0);
        Animate(c);
    } else {
        c.SetSlot(SLOT_punchIndex, c.SlotReal(SLOT_punchIndex) + c.SlotReal(SLOT_sprSpeed) * speed);
    }
}

namespace {

void SetWeapon(CInstance* self, double weapon)
{
    Context::SetSlot(self, SLOT_weapon, weapon);
}

} // namespace

void Punch(Context& c)
{
    if (!OnTruncated(c, SLOT_rclick) || On(c, SLOT_isPunching) || !OnTruncated(c, SLOT_canPunch))
        return;
    c.SetSlot(SLOT_isPunching, 1);
    c.SetSlot(SLOT_punchIndex, 0);
    c.SetSlot(SLOT_canPunch, 0);
    c.Set(VAR_alarm, c.SlotReal(SLOT_punchTime), ALARM_PUNCH);
    PlayEffect(c, asset::snd_bm_punch_miss);
    if (BlockBelow(c)) {
        c.Set(VAR_vspeed, c.SlotReal(SLOT_speed_jump) * -0.25);
        // No lunge when aiming upwards.
        if (!Between(60, c.SlotReal(SLOT_angle), 120)) {
            const double hspeed = c.GetReal(VAR_hspeed);
            if (On(c, SLOT_isFacingLeft))
                c.Set(VAR_hspeed, std::max(-c.SlotReal(SLOT_speed_walk), hspeed - c.SlotReal(SLOT_speed_punch)));
            else if (On(c, SLOT_isFacingRight))
                c.Set(VAR_hspeed, std::min(c.SlotReal(SLOT_speed_walk), hspeed + c.SlotReal(SLOT_speed_punch)));
        }
        Animate(c);
    }
    if (On(c, SLOT_isClimbing))
        Animate(c);
}

void Shoot(Context& c)
{
    if (!OnTruncated(c, SLOT_lclick) || !OnTruncated(c, SLOT_canShoot))
        return;
    c.SetSlot(SLOT_canShoot, 0);
    c.SetSlot(SLOT_isShooting, 1);
    c.SetSlot(SLOT_reloadIndex, 0);
    c.SetSlot(SLOT_reloadCock, 0);
    c.Set(VAR_alarm, c.SlotReal(SLOT_reloadTime), ALARM_RELOAD);
    // The whole Draw event now, so that the aim and the facing are current.
    c.Call(BI_event_perform, EVENT_DRAW, 0);
    PlayEffect(c, asset::snd_gun_shoot);
    c.SetSlot(SLOT_shake_angle, c.SlotReal(SLOT_actual_angle));
    c.SetSlot(SLOT_shake, SHOT_SHAKE);

    const double hspeed = c.GetReal(VAR_hspeed);
    if (On(c, SLOT_isFacingLeft))
        c.Set(VAR_hspeed, std::min(c.SlotReal(SLOT_speed_walk), hspeed + c.SlotReal(SLOT_speed_kickback)));
    else if (On(c, SLOT_isFacingRight))
        c.Set(VAR_hspeed, std::max(-c.SlotReal(SLOT_speed_walk), hspeed - c.SlotReal(SLOT_speed_kickback)));

    const double weapon = c.SlotReal(SLOT_weapon);
    for (int kind = 0; kind < static_cast<int>(std::size(AMMUNITION)); kind++) {
        if (!Eq(weapon, kind))
            continue;
        for (int i = 0; i < AMMUNITION[kind].count; i++)
            FromMuzzle(c, AMMUNITION[kind].tracer, AMMUNITION[kind].spread);
    }
    for (int i = 0; i < SMOKE_PUFFS; i++)
        FromMuzzle(c, asset::obj_gun_smoke, SMOKE_SPREAD);

    if (On(c, SLOT_isClimbing))
        Animate(c);
}

} // namespace game::player

namespace game::routines {

using player::On;
using player::OnTruncated;

// Alarm 1: the gun has reloaded.
ScriptValue* kvl_Object_obj_player_Alarm_1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    Context::SetSlot(self, SLOT_canShoot, 1);
    return result;
}

// Alarm 2: a new punch may start.
ScriptValue* kvl_Object_obj_player_Alarm_2(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    Context::SetSlot(self, SLOT_canPunch, 1);
    return result;
}

// Collision with a demon (other): a punch that reaches it lands, once per
// demon, and the player bounces back.
ScriptValue* kvl_Object_obj_player_Collision_99(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    if (Truthy(player::SlotOf(other, SLOT_isAttacked)) || !OnTruncated(c, SLOT_isPunching))
        return result;
    const Value demon = c.Get(other, VAR_id);
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    bool lands = false;
    if (OnTruncated(c, SLOT_isFacingLeft))
        lands = Truthy(c.Call(BI_place_meeting, x - 10, y, demon));
    else if (OnTruncated(c, SLOT_isFacingRight))
        lands = Truthy(c.Call(BI_place_meeting, x + 10, y, demon));
    if (!lands)
        return result;
    const double recoil = c.SlotReal(SLOT_speed_attacked) * 0.5;
    c.Set(VAR_hspeed, On(c, SLOT_isFacingRight) ? -recoil : recoil);
    if (Context::GlobalFlag(GLOBAL_settings_audio_effects)) {
        c.Call(BI_audio_stop_sound, asset::snd_bm_punch_miss);
        c.Call(BI_audio_play_sound, asset::snd_bm_punch, 10, 0);
    }
    c.With(static_cast<int32_t>(demon.Real()), [&] { c.Call(BI_event_user, 1); });
    return result;
}

// Wheel down: the next kind of ammunition, round from slug to 00.
ScriptValue* kvl_Object_obj_player_Mouse_61(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    const double weapon = player::SlotOf(self, SLOT_weapon);
    player::SetWeapon(self, Ge(weapon, 2) ? 0 : weapon + 1);
    return result;
}

// Wheel up: the previous kind, round from 00 to slug.
ScriptValue* kvl_Object_obj_player_Mouse_60(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    const double weapon = player::SlotOf(self, SLOT_weapon);
    player::SetWeapon(self, Le(weapon, 0) ? 2 : weapon - 1);
    return result;
}

// E: 00 shot.
ScriptValue* kvl_Object_obj_player_KeyPress_69(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    player::SetWeapon(self, 0);
    return result;
}

// R: bird shot.
ScriptValue* kvl_Object_obj_player_KeyPress_82(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    player::SetWeapon(self, 1);
    return result;
}

// T: slug shot.
ScriptValue* kvl_Object_obj_player_KeyPress_84(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    player::SetWeapon(self, 2);
    return result;
}

// Q: the wheel-down cycle.
ScriptValue* kvl_Object_obj_player_KeyPress_81(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_perform, EVENT_MOUSE, player::WHEEL_DOWN);
    return result;
}

// Facing left, the arm and gun layers move this far right; the punch's
// frames advance this many times the animation speed.
constexpr double FACING_LEFT_OFFSET = 40;
constexpr double PUNCH_SPEED = 1.5;

// Draw: aim, facing and arm limits, the four layers, then the reload and
// punch animations. The shot also runs it once from the Begin Step.
ScriptValue* kvl_Object_obj_player_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    player::Aim(c);
    c.SetSlot(SLOT_angle, c.SlotReal(SLOT_actual_angle));
    c.SetSlot(SLOT_offset, 0);
    player::Face(c, FACING_LEFT_OFFSET);
    player::LimitArm(c);
    player::DrawFigure(c);
    player::Reload(c);
    player::Swing(c, SLOT_sprPunchShotgun, PUNCH_SPEED);
    return result;
}

} // namespace game::routines
