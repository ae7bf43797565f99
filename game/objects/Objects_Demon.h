// What the demon's event files share: the flags, the facing and the call
// of the animation choice that ends every decision.
#pragma once

#include "Files/Exec/Exec_Game.h"

#include <cstdint>

namespace game::demon {

/// The demon's alarms: the end of a stop, the attack reloaded, the end of
/// the stagger after a punch, the end of the alert.
constexpr int32_t ALARM_STOP = 0;
constexpr int32_t ALARM_ATTACK = 1;
constexpr int32_t ALARM_STAGGER = 2;
constexpr int32_t ALARM_ALERT = 3;

/// Whether a flag of self is set.
inline bool On(const Context& c, int32_t slot)
{
    return Truthy(c.SlotReal(slot));
}

/// Walks and faces left (or right).
void Face(Context& c, bool left);

/// Takes one side or the other at random, each half the time.
void PickSide(Context& c);

/// Runs self's user event 0, the animation choice.
void Animate(Context& c);

/// A punch takes this much of a demon's life.
constexpr double PUNCH_DAMAGE = 50;

/// A pellet that struck more than 10 pixels above the centre hit high,
/// one more than 30 below it low.
constexpr double HIT_UP = -10;
constexpr double HIT_LOW = 30;

/// No death sprite: no blow has a side.
constexpr int32_t NO_DEATH_SPRITE_SLOT = -1;

/// The slot of the death sprite (one of the twelve the skin sets) for the
/// last blow's side, the facing and the last pellet's height `hit`; the
/// left blow and the left facing are tested first.
int32_t DeathSpriteSlot(bool hitLeft, bool hitRight, bool facingLeft, bool facingRight, double hit);

} // namespace game::demon
