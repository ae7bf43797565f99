// What the player's event files share: the attacks that his Begin Step
// runs after the movement, the call of the animation choice that every
// change of state makes, and the small readers his events are written with.
#pragma once

#include "Files/Exec/Exec_Game.h"

#include <cstdint>

namespace game::player {

/// The player's alarms: the end of a demon's hit, the gun reloaded, a new
/// punch allowed, the aim flip of touch devices, the end of the double-tap
/// window.
constexpr int32_t ALARM_ATTACKED = 0;
constexpr int32_t ALARM_RELOAD = 1;
constexpr int32_t ALARM_PUNCH = 2;
constexpr int32_t ALARM_AIM_FLIP = 3;
constexpr int32_t ALARM_DOUBLE_TAP = 4;

/// Slot `slot` of `instance` as a number.
inline double SlotOf(CInstance* instance, int32_t slot)
{
    return Context::RealOf(Context::Slot(instance, slot));
}

/// Whether a flag of self is set (greater than 0.5).
inline bool On(const Context& c, int32_t slot)
{
    return Truthy(c.SlotReal(slot));
}

/// Whether a flag of self is set, read truncated toward zero.
inline bool OnTruncated(const Context& c, int32_t slot)
{
    return TruthyTruncated(c.SlotReal(slot));
}

/// Whether self's box, moved down by a step's fall (at least 1 pixel),
/// would touch a block.
bool BlockBelow(Context& c);

/// One axis of the camera: `view` a tenth of the way to centring `centre`,
/// kept inside the room, then pushed by the shake's offset.
double FollowAxis(double view, double centre, double viewSize, double roomSize, double shakeOffset);

/// Plays a sound effect once at priority 10, when sound effects are on.
void PlayEffect(Context& c, int32_t sound);

/// Runs self's user event 0, the animation choice (a descendant's own
/// version when it has one).
void Animate(Context& c);

/// Begin Step, the punch: starts one when the right button is held, no
/// punch runs and the last one has reloaded.
void Punch(Context& c);

/// Begin Step, the shot: fires when the left button is held and the gun
/// has reloaded.
void Shoot(Context& c);

/// Begin Step, the kill streak: a voice line for six kills (and for eleven)
/// within 10 seconds and 640 pixels.
void KillStreak(Context& c);

/// Begin Step, the camping rule: a player who stays within 320 pixels of
/// where he arrived for 30 seconds dies in a burst.
void Camping(Context& c);

/// End Step, first part: without life the player leaves gore and his
/// corpse and is destroyed.
void Die(Context& c);

// The steps of the Draw event that the player's variants share.

/// Draws frame `frame` (truncated) of `sprite` at (x, y), white and opaque.
void DrawLayer(CInstance* self, double sprite, double frame, double x, double y, double xScale, double yScale,
               double angle);

/// On a desktop the mouse aims (`actual_angle`).
void Aim(Context& c);

/// The facing follows `angle`, except that a climbing player who neither
/// punches nor shoots faces right; facing left sets `xscale` -1 and
/// `offset` to `leftOffset`.
void Face(Context& c, double leftOffset);

/// The gun is never drawn pointing straight down: `angle` stays out of
/// 230..310.
void LimitArm(Context& c);

/// The reload's animation, with the cocking sound and the shell half-way,
/// and the end of the shot.
void Reload(Context& c);

/// The punch's animation: `punchIndex` advances by `speed` times the
/// animation speed until it passes the frame count of the sprite in slot
/// `lastFrameSprite`, where the punch ends.
void Swing(Context& c, int32_t lastFrameSprite, double speed);

} // namespace game::player
