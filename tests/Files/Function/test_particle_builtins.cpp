// The "Particle.." built-ins: argument rounding (halves to even) and
// switches (on at 0.5), the answers of the seven that answer, and calls on
// destroyed systems.
#include "Files/Function/Function_Particle.h"
#include "Files/Particle/Particle_Main.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using Routine = void (*)(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*);

// Calls a built-in with real arguments; the result starts Undefined.
ScriptValue Call(Routine routine, std::initializer_list<double> reals)
{
    // The arguments live in this vector for the length of the call, so the routine gets a plain
    // array and a count, as its signature wants.
    std::vector<ScriptValue> args;
    for (double r : reals)
        args.push_back(MakeReal(r));
    // Starting from Undefined makes it visible when a routine writes no answer. A default of 0
    // would look like a real one.
    ScriptValue result = MakeUndefined();
    routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
}

// Resets the particle state before and after each test. The tests rely on this: they look up
// system 0 and type 0 directly, which holds only if ids start again from 0.
class ParticleBuiltins : public testing::Test
{
protected:
    void SetUp() override { Particle_Init(); }
    void TearDown() override { Particle_Init(); }
};

TEST_F(ParticleBuiltins, IdsAreRoundedHalvesToEven)
{
    // Ids are handed out in order, so the five types are 0 to 4 and destroying type 2 leaves a gap
    // to ask about.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Call(F_PartTypeCreate, {}).real, i);
    ParticleType_Destroy(2);
    struct Case
    {
        double id;
        double answer;
    };
    // 2.4 and 2.5 ask about type 2 (destroyed); 3.5 about type 4.
    const Case cases[] = {{2.4, 0}, {2.5, 0}, {3.5, 1}, {1.6, 0}, {1.4, 1}, {-0.5, 1}, {-0.6, 0}};
    for (const Case& c : cases) {
        const ScriptValue result = Call(F_PartTypeExists, {c.id});
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        EXPECT_EQ(result.real, c.answer) << c.id;
    }
}

TEST_F(ParticleBuiltins, SwitchesAreOnFromOneHalf)
{
    const double system = Call(F_PartSystemCreate, {}).real;
    // A switch is compared with 0.5 and not rounded like an id. Rounding halves to even would turn
    // 0.5 into 0 and leave the switch off.
    Call(F_PartSystemAutomaticDraw, {system, 0.49});
    EXPECT_FALSE(ParticleSystem_Get(0)->automaticDraw);
    Call(F_PartSystemAutomaticDraw, {system, 0.5});
    EXPECT_TRUE(ParticleSystem_Get(0)->automaticDraw);
    const double type = Call(F_PartTypeCreate, {}).real;
    Call(F_PartTypeBlend, {type, 0.5});
    EXPECT_TRUE(ParticleType_Get(0)->additive);
}

TEST_F(ParticleBuiltins, SettersPassTheirArgumentsInOrder)
{
    const double t = Call(F_PartTypeCreate, {}).real;
    // Two alphas are given but three are stored. The middle one is their average: (1 + 0) / 2 =
    // 0.5.
    Call(F_PartTypeAlpha2, {t, 1, 0});
    Call(F_PartTypeOrientation, {t, 1, 2, 3, 4, 1});
    Call(F_PartTypeColour3, {t, 0x10, 0x20, 0x30});
    // The step count may be negative and is kept as given, not clamped to 0.
    Call(F_PartTypeStep, {t, -3, 7});
    // Both ends are halves and go to the even number, 2.5 down to 2 and 3.5 up to 4.
    Call(F_PartTypeLife, {t, 2.5, 3.5});
    const ParticleType* type = ParticleType_Get(0);
    EXPECT_FLOAT_EQ(type->alpha1, 1.0f);
    EXPECT_FLOAT_EQ(type->alpha2, 0.5f);
    EXPECT_FLOAT_EQ(type->alpha3, 0.0f);
    EXPECT_FLOAT_EQ(type->orientationWiggle, 4.0f);
    EXPECT_TRUE(type->orientationRelative);
    EXPECT_EQ(type->colourMode, PARTICLE_COLOUR_THREE);
    EXPECT_EQ(type->colour[2], 0x30u);
    EXPECT_EQ(type->stepCount, -3);
    EXPECT_EQ(type->stepType, 7);
    EXPECT_EQ(type->lifeMin, 2);
    EXPECT_EQ(type->lifeMax, 4);

    const double s = Call(F_PartSystemCreate, {}).real;
    const double e = Call(F_PartEmitterCreate, {s}).real;
    // After the system and emitter come both x values and then both y values, not two corner
    // points. The last two are the shape and the distribution: 1 is the ellipse and 2 the inverse
    // Gaussian.
    Call(F_PartEmitterRegion, {s, e, 1, 2, 3, 4, 1, 2});
    const ParticleEmitter& emitter = ParticleSystem_Get(0)->emitters.at(0);
    EXPECT_FLOAT_EQ(emitter.x1, 1.0f);
    EXPECT_FLOAT_EQ(emitter.x2, 2.0f);
    EXPECT_FLOAT_EQ(emitter.y1, 3.0f);
    EXPECT_FLOAT_EQ(emitter.y2, 4.0f);
    EXPECT_EQ(emitter.shape, PS_SHAPE_ELLIPSE);
    EXPECT_EQ(emitter.distribution, PS_DISTR_INVGAUSSIAN);
    Call(F_PartEmitterBurst, {s, e, t, 3});
    EXPECT_EQ(Call(F_PartParticlesCount, {s}).real, 3);
    Call(F_PartParticlesCreateColour, {s, 0, 0, t, 0xFF, 2});
    // New particles are added at the end, so the last one comes from this call and carries its
    // colour. The two join the burst of 3, which makes 5.
    EXPECT_EQ(ParticleSystem_Get(0)->particles.back().colour, 0xFFu);
    EXPECT_EQ(Call(F_PartParticlesCount, {s}).real, 5);
}

TEST_F(ParticleBuiltins, ADestroyedSystemAnswersNeutrally)
{
    const double s = Call(F_PartSystemCreate, {}).real;
    const double t = Call(F_PartTypeCreate, {}).real;
    Call(F_PartParticlesCreate, {s, 0, 0, t, 4});
    EXPECT_EQ(Call(F_PartParticlesCount, {s}).real, 4);
    // The system exists but has had no emitter created, so emitter 0 is not found.
    EXPECT_EQ(Call(F_PartEmitterExists, {s, 0}).real, 0);
    Call(F_PartSystemDestroy, {s});
    EXPECT_EQ(Call(F_PartSystemExists, {s}).real, 0);
    EXPECT_EQ(Call(F_PartParticlesCount, {s}).real, 0);
    // The answer is -1 because 0 would be a valid emitter id. The count and the exists questions
    // can answer 0.
    EXPECT_EQ(Call(F_PartEmitterCreate, {s}).real, -1);
    // Routines without an answer leave the result as it came.
    EXPECT_EQ(Call(F_PartSystemClear, {s}).Kind(), VALUE_UNDEFINED);
}

TEST_F(ParticleBuiltins, MissingOrTextArgumentsReadAsZero)
{
    // Creates type 0, so that an id read as 0 is answered with 1. Without it the answer would be 0
    // and prove nothing.
    Call(F_PartTypeCreate, {});
    ScriptValue text = MakeString("0");
    ScriptValue result = MakeUndefined();
    // Called directly because the helper builds real arguments only. The routine does not take
    // over the text, which is released below.
    F_PartTypeExists(&result, nullptr, nullptr, 1, &text);
    EXPECT_EQ(result.real, 1) << "type 0";
    ReleaseValue(&text);
    EXPECT_EQ(Call(F_PartTypeExists, {}).real, 1);
}

} // namespace
