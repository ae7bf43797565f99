// The built-in effects: their two systems, their 35 types and the recipe of
// each kind and size.
#include "Files/Particle/Particle_Effects.h"

#include "Files/Code/Code_Random.h"
#include "Files/Particle/Particle_Internal.h"
#include "Files/Room/Room_Class.h"
#include "Platform/Maths.h"
#include "Platform/RunState.h"

namespace {

// CreateEffect turns a kind and a size into particles: it makes sure the two systems and the types
// exist, works out the speed factor f, writes the recipe into the chosen type, then has a system
// make particles of that type. The recipe is written again on each call because f follows the
// current room speed and fps. Lives are divided by f, while speeds and size increments are
// multiplied by it. The ids stay in g_effects between calls, with SizeIndex choosing among the
// three entries of a row.
constexpr int32_t SIZES = 3;

struct EffectState
{
    int32_t below = -1, above = -1; // system ids
    // The ids cannot tell whether the types exist, since their initial 0 is also a valid type id.
    // This flag does.
    bool typesMade = false;
    // The types, per kind and size (rain and snow: one for every size).
    int32_t explosion[SIZES] = {}, explosionCore[SIZES] = {};
    int32_t ring[SIZES] = {}, ellipse[SIZES] = {}, firework[SIZES] = {};
    int32_t smoke[SIZES] = {}, smokeUp[SIZES] = {};
    int32_t star[SIZES] = {}, spark[SIZES] = {}, flare[SIZES] = {}, cloud[SIZES] = {};
    int32_t rain = 0, snow = 0;
};
EffectState g_effects;

// Size index: 0 small, 1 medium, 2 large.
int32_t SizeIndex(int32_t size)
{
    // Sizes such as -1 or 7 become 1, so the result is always a valid index into the three-entry
    // tables.
    return size == 0 ? 0 : size == 2 ? 2 : 1;
}

void MakeThree(int32_t (&types)[SIZES])
{
    for (int32_t& type : types)
        type = ParticleType_Create();
}

// A life of n steps at f = 1, rounded to whole steps.
int32_t L(double n, double f)
{
    // With f = 0.5 a life of 15 becomes 30 steps, which at twice the step rate lasts as long as
    // before.
    return RoundToInt32(n / f);
}

float F(double value)
{
    return static_cast<float>(value);
}

// Sets up two types: debris flying out in all directions while slowing down, and a core that
// swells in place. Growth per step is scaled by f and life by 1 / f, so the total growth stays the
// same: 10 steps of 0.05 and 20 steps of 0.025 both add 0.5.
void Explosion(int32_t s, double f)
{
    static constexpr double SIZE_INCREMENT[SIZES] = {0.05, 0.1, 0.2};
    static constexpr double SPEED[SIZES] = {2, 4, 7};
    static constexpr double SPEED_INCREMENT[SIZES] = {-0.1, -0.18, -0.2};
    static constexpr double LIFE_MIN[SIZES] = {10, 12, 15};
    static constexpr double SIZE[SIZES] = {0.1, 0.3, 0.4};
    static constexpr double CORE_INCREMENT[SIZES] = {0.1, 0.2, 0.4};
    static constexpr double CORE_LIFE[SIZES] = {15, 17, 20};
    const int32_t t = g_effects.explosion[s];
    ParticleType_Shape(t, PT_SHAPE_EXPLOSION);
    ParticleType_Size(t, F(SIZE[s]), F(SIZE[s]), F(SIZE_INCREMENT[s] * f), 0);
    ParticleType_Orientation(t, 0, 360, 0, 0, false);
    ParticleType_Direction(t, 0, 360, 0, 0);
    ParticleType_Speed(t, F(SPEED[s] * f), F(SPEED[s] * f), F(SPEED_INCREMENT[s] * f), 0);
    ParticleType_Alpha2(t, 0.6f, 0.0f);
    ParticleType_Life(t, L(LIFE_MIN[s], f), L(LIFE_MIN[s] + 5, f));
    // The core gets no speed or direction here. It relies on the type's default speed of 0 to stay
    // at the centre.
    const int32_t core = g_effects.explosionCore[s];
    ParticleType_Shape(core, PT_SHAPE_EXPLOSION);
    ParticleType_Size(core, F(SIZE[s]), F(SIZE[s]), F(CORE_INCREMENT[s] * f), 0);
    ParticleType_Orientation(core, 0, 360, 0, 0, false);
    ParticleType_Alpha2(core, 0.8f, 0.0f);
    ParticleType_Life(core, L(CORE_LIFE[s], f), L(CORE_LIFE[s], f));
}

// Ring and ellipse: a ring growing from nothing.
void Ring(int32_t t, const double (&increments)[SIZES], int32_t s, bool squashed, double f)
{
    static constexpr double LIFE_MIN[SIZES] = {10, 13, 18};
    ParticleType_Shape(t, PT_SHAPE_RING);
    // The size starts at 0, so the increment alone sets the final size. A medium ring at f = 1
    // lives 13 to 15 steps and reaches 0.25 * 13 = 3.25 to 0.25 * 15 = 3.75.
    ParticleType_Size(t, 0, 0, F(increments[s] * f), 0);
    if (squashed)
        ParticleType_Scale(t, 1.0f, 0.5f);
    ParticleType_Alpha2(t, 1.0f, 0.0f);
    ParticleType_Life(t, L(LIFE_MIN[s], f), L(LIFE_MIN[s] + 2, f));
}

void Firework(int32_t t, int32_t s, double f)
{
    static constexpr double SPEED_MAX[SIZES] = {3, 6, 8};
    static constexpr double LIFE_MIN[SIZES] = {15, 20, 30};
    static constexpr double GRAVITY[SIZES] = {0.1, 0.15, 0.17};
    ParticleType_Shape(t, PT_SHAPE_FLARE);
    ParticleType_Size(t, 0.1f, 0.2f, 0, 0);
    ParticleType_Speed(t, F(0.5 * f), F(SPEED_MAX[s] * f), 0, 0);
    ParticleType_Direction(t, 0, 360, 0, 0);
    ParticleType_Alpha2(t, 1.0f, 0.4f);
    ParticleType_Life(t, L(LIFE_MIN[s], f), L(LIFE_MIN[s] + 10, f));
    ParticleType_Gravity(t, F(GRAVITY[s] * f), 270);
}

void Smoke(int32_t t, int32_t s, bool rising, double f)
{
    static constexpr double SIZE_LOW[SIZES] = {0.2, 0.4, 0.4};
    static constexpr double SIZE_HIGH[SIZES] = {0.4, 0.7, 1.0};
    static constexpr double LIFE[SIZES] = {25, 30, 50};
    static constexpr double SPEED_MIN[SIZES] = {3, 5, 6};
    ParticleType_Shape(t, PT_SHAPE_EXPLOSION);
    ParticleType_Size(t, F(SIZE_LOW[s]), F(SIZE_HIGH[s]), F(-0.01 * f), 0);
    ParticleType_Alpha2(t, 0.4f, 0.0f);
    ParticleType_Life(t, L(LIFE[s], f), L(LIFE[s], f));
    // Speed and direction are set for rising smoke and never put back for the still kind. That is
    // why the two have separate types: with a shared one, still smoke would keep the upward speed
    // of an earlier rising effect.
    if (rising) {
        ParticleType_Speed(t, F(SPEED_MIN[s] * f), F((SPEED_MIN[s] + 1) * f), 0, 0);
        ParticleType_Direction(t, 90, 90, 0, 0);
    }
}

// Star, spark and flare: one particle shrinking as it turns.
void Shrinking(int32_t t, int32_t shape, int32_t s, double f)
{
    static constexpr double SIZE[SIZES] = {0.4, 0.75, 1.2};
    static constexpr double SIZE_INCREMENT[SIZES] = {-0.02, -0.03, -0.04};
    static constexpr double LIFE[SIZES] = {20, 25, 30};
    ParticleType_Shape(t, shape);
    // Size, increment and life belong together so that the particle reaches size 0 as its life
    // ends: 0.4 - 20 * 0.02, 0.75 - 25 * 0.03 and 1.2 - 30 * 0.04 are all 0. Change one and the
    // others must follow.
    ParticleType_Size(t, F(SIZE[s]), F(SIZE[s]), F(SIZE_INCREMENT[s] * f), 0);
    // The angle is random at birth and then stays, as increment and wiggle are both 0.
    ParticleType_Orientation(t, 0, 360, 0, 0, false);
    ParticleType_Life(t, L(LIFE[s], f), L(LIFE[s], f));
}

void Cloud(int32_t t, int32_t s, double f)
{
    static constexpr double SIZE[SIZES] = {2, 4, 8};
    ParticleType_Shape(t, PT_SHAPE_EXPLOSION);
    ParticleType_Size(t, F(SIZE[s]), F(SIZE[s]), 0, 0);
    ParticleType_Scale(t, 1.0f, 0.5f);
    // Fades in from nothing to 0.3 at half life and out again, so a cloud neither pops up nor
    // vanishes abruptly.
    ParticleType_Alpha3(t, 0.0f, 0.3f, 0.0f);
    ParticleType_Life(t, L(100, f), L(100, f));
}

void RoomSize(double* width, double* height)
{
    *width = CurrentRoom != nullptr ? CurrentRoom->width : 0;
    *height = CurrentRoom != nullptr ? CurrentRoom->height : 0;
}

} // namespace

// Leaves the old type ids in place until Effect_CreateTypes overwrites them, and keeps both
// systems.
void Effect_ForgetTypes()
{
    g_effects.typesMade = false;
}

// Destroys nothing itself: a system still alive would stay in its table, and the next effect would
// make a new one beside it.
void Effect_Reset()
{
    g_effects = EffectState{};
}

int32_t Effect_BelowSystem()
{
    return g_effects.below;
}

int32_t Effect_AboveSystem()
{
    return g_effects.above;
}

double Effect_SpeedFactor()
{
    const int32_t speed = CurrentRoom != nullptr ? CurrentRoom->GetSpeed() : 0;
    // With no room the speed is 0 and ends here. Past this test both divisors are above 30, so the
    // factor is never above 1 and no division by zero can occur.
    if (speed <= 30 || MainLoop.Fps <= 30)
        return 1.0;
    const double ratio = static_cast<double>(speed) / MainLoop.Fps;
    // Room speed 60 at 58 fps gives a ratio of about 1.03 and a factor of 30 / 60 = 0.5. At 40 fps
    // the ratio is 1.5, the game lags well behind, and the measured rate counts instead: 30 / 40 =
    // 0.75. The limit is the float 1.2 widened to double.
    return ratio < 1.2000000476837158 ? 30.0 / speed : 30.0 / MainLoop.Fps;
}

// The order of creation decides the ids, as a new type takes the first free slot. In an empty
// table explosion gets 0 to 2, explosionCore 3 to 5, and so on up to rain 33 and snow 34.
void Effect_CreateTypes()
{
    EffectState& e = g_effects;
    MakeThree(e.explosion);
    MakeThree(e.explosionCore);
    MakeThree(e.ring);
    MakeThree(e.ellipse);
    MakeThree(e.firework);
    MakeThree(e.smoke);
    MakeThree(e.smokeUp);
    MakeThree(e.star);
    MakeThree(e.spark);
    MakeThree(e.flare);
    MakeThree(e.cloud);
    e.rain = ParticleType_Create();
    e.snow = ParticleType_Create();
    e.typesMade = true;
}

void Effect_CreateSystems()
{
    EffectState& e = g_effects;
    // Tested on each effect, since a system can be destroyed between two effects. The initial -1
    // names no system and so leads to creation as well.
    if (!ParticleSystem_Exists(e.below)) {
        e.below = ParticleSystem_Create();
        ParticleSystem_Depth(e.below, EFFECT_BELOW_DEPTH);
    }
    if (!ParticleSystem_Exists(e.above)) {
        e.above = ParticleSystem_Create();
        ParticleSystem_Depth(e.above, EFFECT_ABOVE_DEPTH);
    }
    if (!e.typesMade)
        Effect_CreateTypes();
}

void CreateEffect(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour)
{
    // Runs before the kind is looked at, so even an unknown kind makes the systems and types.
    Effect_CreateSystems();
    const EffectState& e = g_effects;
    const int32_t system = below ? e.below : e.above;
    const int32_t s = SizeIndex(size);
    const double f = Effect_SpeedFactor();
    switch (kind) {
    case EF_EXPLOSION:
        Explosion(s, f);
        ParticleSystem_CreateParticlesColour(system, x, y, e.explosion[s], colour, 20);
        // The core is black whatever colour was asked for, and is made after the 20 coloured
        // particles.
        ParticleSystem_CreateParticlesColour(system, x, y, e.explosionCore[s], 0, 1);
        break;
    case EF_RING: {
        static constexpr double INCREMENT[SIZES] = {0.15, 0.25, 0.4};
        Ring(e.ring[s], INCREMENT, s, false, f);
        ParticleSystem_CreateParticlesColour(system, x, y, e.ring[s], colour, 1);
        break;
    }
    case EF_ELLIPSE: {
        static constexpr double INCREMENT[SIZES] = {0.2, 0.35, 0.6};
        Ring(e.ellipse[s], INCREMENT, s, true, f);
        ParticleSystem_CreateParticlesColour(system, x, y, e.ellipse[s], colour, 1);
        break;
    }
    case EF_FIREWORK: {
        // The medium type serves every size.
        static constexpr int32_t COUNT[SIZES] = {75, 150, 250};
        Firework(e.firework[1], s, f);
        ParticleSystem_CreateParticlesColour(system, x, y, e.firework[1], colour, COUNT[s]);
        break;
    }
    case EF_SMOKE:
    case EF_SMOKEUP: {
        static constexpr int32_t COUNT[SIZES] = {6, 11, 16};
        static constexpr int32_t SPREAD[SIZES] = {5, 15, 30};
        const bool rising = kind == EF_SMOKEUP;
        const int32_t type = rising ? e.smokeUp[s] : e.smoke[s];
        Smoke(type, s, rising, f);
        const int32_t r = SPREAD[s];
        for (int32_t i = 0; i < COUNT[s]; ++i) {
            // Subtracting r centres the draw on the point: with r = 15, a draw of 0 lands at x -
            // 15 and a draw of 15 at x. The order dy, dx, then the particle's own draws fixes the
            // random sequence, so swapping these lines would change later results.
            const auto dy = static_cast<float>(Random_IntMod(2 * r));
            const auto dx = static_cast<float>(Random_IntMod(2 * r));
            ParticleSystem_CreateParticlesColour(system, x - r + dx, y - r + dy, type, colour, 1);
        }
        break;
    }
    case EF_STAR:
        Shrinking(e.star[s], PT_SHAPE_STAR, s, f);
        ParticleSystem_CreateParticlesColour(system, x, y, e.star[s], colour, 1);
        break;
    case EF_SPARK:
        Shrinking(e.spark[s], PT_SHAPE_SPARK, s, f);
        ParticleSystem_CreateParticlesColour(system, x, y, e.spark[s], colour, 1);
        break;
    case EF_FLARE:
        Shrinking(e.flare[s], PT_SHAPE_FLARE, s, f);
        ParticleSystem_CreateParticlesColour(system, x, y, e.flare[s], colour, 1);
        break;
    case EF_CLOUD:
        Cloud(e.cloud[s], s, f);
        ParticleSystem_CreateParticlesColour(system, x, y, e.cloud[s], colour, 1);
        break;
    case EF_RAIN: {
        static constexpr int32_t COUNT[SIZES] = {2, 5, 9};
        double width = 0, height = 0;
        RoomSize(&width, &height);
        const int32_t t = e.rain;
        ParticleType_Shape(t, PT_SHAPE_LINE);
        ParticleType_Size(t, 0.2f, 0.3f, 0, 0);
        // The angle is relative to the direction of travel, which keeps the line along its fall.
        ParticleType_Orientation(t, 0, 0, 0, 0, true);
        ParticleType_Speed(t, F(7 * f), F(7 * f), 0, 0);
        ParticleType_Direction(t, 260, 260, 0, 0);
        ParticleType_Alpha1(t, 0.4f);
        // Long enough to cross the room: in a height of 480 at f = 1 a drop lives 96 steps and
        // travels 672 pixels, about 662 of them downwards, from just above the top edge. With no
        // room the height and so the life are 0.
        const int32_t life = RoundToInt32(height * 0.2 / f);
        ParticleType_Life(t, life, life);
        for (int32_t i = 0; i < COUNT[s]; ++i) {
            const double py = Random_Real(20.0) - 30.0;
            // Direction 260 drifts to the left, so drops also start up to a fifth of the width
            // beyond the right edge to keep that side filled.
            const double px = Random_Real(1.0) * 1.2 * width;
            ParticleSystem_CreateParticlesColour(system, F(px), F(py), t, colour, 1);
        }
        break;
    }
    case EF_SNOW: {
        static constexpr int32_t COUNT[SIZES] = {1, 3, 7};
        double width = 0, height = 0;
        RoomSize(&width, &height);
        const int32_t t = e.snow;
        ParticleType_Shape(t, PT_SHAPE_SNOW);
        ParticleType_Size(t, 0.1f, 0.25f, 0, 0);
        ParticleType_Alpha1(t, 0.6f);
        ParticleType_Orientation(t, 0, 360, 0, 0, false);
        ParticleType_Speed(t, F(2.5 * f), F(3 * f), 0, 0);
        ParticleType_Direction(t, 240, 300, 0, 20);
        // Half the height in steps suits the slower flakes: for a height of 480 at f = 1, 240
        // steps cover 600 to 720 pixels along the path.
        const int32_t life = RoundToInt32(height * 0.5 / f);
        ParticleType_Life(t, life, life);
        for (int32_t i = 0; i < COUNT[s]; ++i) {
            const double py = Random_Real(20.0) - 30.0;
            // Flakes drift both ways, so the starting range overlaps both edges: for a width of
            // 640 it runs from -60 to 708.
            const double px = Random_Real(1.0) * 1.2 * width - 60.0;
            ParticleSystem_CreateParticlesColour(system, F(px), F(py), t, colour, 1);
        }
        break;
    }
    default:
        break;
    }
}

void Effect_Clear()
{
    // Before the first effect both ids are -1, which the call ignores.
    ParticleSystem_ClearParticles(g_effects.below);
    ParticleSystem_ClearParticles(g_effects.above);
}
