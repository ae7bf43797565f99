// What the shot's effects share (tracers, shells, ricochets, smoke and
// gore): the random choice among a few numbers, a sprite drawn turned and
// scaled in white, and the few steps every effect takes on itself.
#pragma once

#include "Files/Exec/Exec_Game.h"

#include <cstdint>
#include <initializer_list>

namespace game::effects {

/// Pure white, the blend colour of every effect drawn.
constexpr int32_t WHITE = 0xFFFFFF;

/// choose(...): one of the numbers, each with the same chance.
double Choose(std::initializer_list<double> values);

/// floor(random(n)) is 0: a chance of one in n (always for n of 1 or less).
bool OneIn(double n);

/// Draws frame `frame` of `sprite` at (x, y) with the scales, turned by
/// `angle` degrees, in white at opacity `alpha`.
void Draw(CInstance* self, double sprite, double frame, double x, double y, double xScale, double yScale, double angle,
          double alpha);

/// A new instance of `object` at self's position; its id.
int32_t CreateHere(Context& c, int32_t object);

/// instance_destroy for self.
void DestroySelf(Context& c);

/// Whether the shot's effects are drawn: the gore option.
bool GoreShown();

/// How many steps a stain or a demon's corpse lasts, drawn at random by
/// device: 100..200 on a phone, 200..500 on a tablet, 300..1000 elsewhere.
double RemainsLifetime();

} // namespace game::effects
