// The shot's effects on an open stage of the cement level: the player
// stands out of the way on a floor of his own at the right, and the test
// places blocks, demons, tracers, shells, smoke and gore in the open air
// at the left, where nothing else moves.
#pragma once

#include "Files/Function/Function_Math.h"
#include "tests/game/PlayerRunSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace test {

/// The open air where the effects are tried: nothing here but what a test
/// puts there.
constexpr double OPEN_X = 2000;
constexpr double OPEN_Y = 1000;

/// A stage with the player on a floor far right, and `blocks`.
inline Stage OpenStage(std::vector<Piece> blocks = {})
{
    Stage stage;
    stage.blocks = Floor(4160, 4960, 2400);
    stage.blocks.insert(stage.blocks.end(), blocks.begin(), blocks.end());
    stage.playerX = 4500;
    stage.playerY = StandingY(2400);
    stage.desktop = false;
    return stage;
}

/// A demon standing at (x, y) with `life`, its mask the walking sprite's
/// (80 pixels wide from x − 40, 158 high from y − 80); its own events do
/// not move it.
inline CInstance* Demon(double x, double y, double life)
{
    CInstance* demon = Create(game::asset::obj_demon, x, y);
    SetVar(demon, game::VAR_sprite_index, game::asset::spr_demon_walk_left);
    SetSlot(demon, game::SLOT_life, life);
    return demon;
}

/// A tracer of `object` at (x, y) flying along `direction` in `refresh`
/// moves a step, as the player makes it and then some.
inline CInstance* Tracer(int32_t object, double x, double y, double direction, double refresh)
{
    CInstance* tracer = Create(object, x, y);
    SetVar(tracer, game::VAR_direction, direction);
    SetSlot(tracer, game::SLOT_dir, direction);
    SetSlot(tracer, game::SLOT_refresh, refresh);
    return tracer;
}

/// Angles compared round the circle: `a` − `b` brought to [−180, 180).
inline double AngleOff(double a, double b)
{
    return std::fmod(std::fmod(a - b, 360) + 540, 360) - 180;
}

/// Seeds the engine's generator, so that two runs draw the same numbers.
inline void Seed(double seed)
{
    ScriptValue argument = MakeReal(seed);
    ScriptValue result{};
    F_RandomSetSeed(&result, nullptr, nullptr, 1, &argument);
}

} // namespace test
