// The twelve ready-made effects (explosion, ring, ellipse, firework, smoke,
// rising smoke, star, spark, flare, cloud, rain, snow) in three sizes and
// any colour. They are ordinary particle types and two ordinary systems,
// one behind the instances and one in front, made on the first effect.
#pragma once

#include <cstdint>

/// Effect kinds (ef_explosion .. ef_snow).
enum EffectKind : int32_t
{
    EF_EXPLOSION = 0,
    EF_RING = 1,
    EF_ELLIPSE = 2,
    EF_FIREWORK = 3,
    EF_SMOKE = 4,
    EF_SMOKEUP = 5,
    EF_STAR = 6,
    EF_SPARK = 7,
    EF_FLARE = 8,
    EF_CLOUD = 9,
    EF_RAIN = 10,
    EF_SNOW = 11,
};
/// Depths of the two effect systems.
constexpr float EFFECT_BELOW_DEPTH = 100000.0f;
constexpr float EFFECT_ABOVE_DEPTH = -100000.0f;
/// Number of effect types, made together.
constexpr int32_t EFFECT_TYPE_COUNT = 35;

/// The factor that keeps an effect's duration whatever the room speed: 1
/// unless the room speed and the measured fps are both above 30; then 30 /
/// room speed while room speed / fps is below 1.2, else 30 / fps.
double Effect_SpeedFactor();
/// Makes each effect system again when its id names no system, then the
/// effect types when they do not exist.
void Effect_CreateSystems();
/// Makes the 35 effect types on the lowest free type ids.
void Effect_CreateTypes();
/// Starts an effect of a kind (0..11; others make nothing) at (x, y) in a
/// size (0 small, 2 large, others medium) and colour, in the system behind
/// the instances (below) or in front.
void CreateEffect(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
/// Removes the particles of both effect systems (room start, effect_clear).
void Effect_Clear();
/// The ids of the two systems (-1 before the first effect).
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
