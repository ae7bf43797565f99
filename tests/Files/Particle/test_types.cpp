// Particle types, systems and emitters: id reuse, the setters' stored
// values, the random values at creation and their order, colours by mode,
// and the emitters' bursts over their region shapes.
#include "Files/Code/Code_Random.h"
#include "Files/Image/Image_Colour.h"
#include "ParticleTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using particletest::ParticleTest;

TEST_F(ParticleTest, IdsOfDestroyedTypesAndSystemsAreReusedLowestFirst)
{
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ParticleType_Create(), i);
    // The ids are freed as 3, then 2, yet 2 comes back first: the lowest free id wins, not the
    // last one freed. Once 0 to 4 are taken again, the next id is a new one, 5.
    ParticleType_Destroy(3);
    ParticleType_Destroy(2);
    EXPECT_FALSE(ParticleType_Exists(2));
    EXPECT_EQ(ParticleType_Create(), 2);
    EXPECT_EQ(ParticleType_Create(), 3);
    EXPECT_EQ(ParticleType_Create(), 5);

    // Systems number from 0 although types already hold those ids, so the two kinds share no
    // counter.
    EXPECT_EQ(ParticleSystem_Create(), 0);
    EXPECT_EQ(ParticleSystem_Create(), 1);
    ParticleSystem_Destroy(0);
    EXPECT_EQ(ParticleSystem_Create(), 0);

    for (int32_t bad : {-1, 99})
        EXPECT_FALSE(ParticleType_Exists(bad)) << bad;
}

TEST_F(ParticleTest, AlphaSettersSpreadTheirValuesOverLife)
{
    MakeBasics();
    struct Case
    {
        void (*set)(int32_t);
        float a1, a2, a3;
    };
    // The two-value form puts its middle halfway, (1 + 0) / 2 = 0.5. The rows run on the same
    // type, so a setter that left one of the three values alone would show the previous row's
    // number.
    const Case cases[] = {
        {[](int32_t t) { ParticleType_Alpha2(t, 1.0f, 0.0f); }, 1.0f, 0.5f, 0.0f},
        {[](int32_t t) { ParticleType_Alpha1(t, 0.3f); }, 0.3f, 0.3f, 0.3f},
        {[](int32_t t) { ParticleType_Alpha3(t, 0.0f, 0.3f, 0.0f); }, 0.0f, 0.3f, 0.0f},
    };
    for (const Case& c : cases) {
        c.set(type);
        const ParticleType* t = ParticleType_Get(type);
        EXPECT_FLOAT_EQ(t->alpha1, c.a1);
        EXPECT_FLOAT_EQ(t->alpha2, c.a2);
        EXPECT_FLOAT_EQ(t->alpha3, c.a3);
    }
}

TEST_F(ParticleTest, ClearKeepsTheAdditiveFlagAndTheLastThreeColourWords)
{
    MakeBasics();
    // The arguments are minimum and maximum pairs for red, green and blue, stored in that order:
    // word 3 holds the green maximum 4 and word 5 the blue maximum 6. Clearing puts white over the
    // front of the array and leaves these behind.
    ParticleType_ColourRGB(type, 1, 2, 3, 4, 5, 6);
    ParticleType_Blend(type, true);
    ParticleType_Size(type, 3, 4, 1, 1);
    // The flags are set to the opposite of what clearing gives for animate and random frame, so
    // that a reset which skipped them would be seen.
    ParticleType_Sprite(type, 7, false, true, true);
    ParticleType_Clear(type);
    const ParticleType* t = ParticleType_Get(type);
    EXPECT_TRUE(t->additive);
    EXPECT_EQ(t->colour[0], 0xFFFFFFu);
    EXPECT_EQ(t->colour[2], 0xFFFFFFu);
    EXPECT_EQ(t->colour[3], 4u);
    EXPECT_EQ(t->colour[5], 6u);
    EXPECT_EQ(t->colourMode, PARTICLE_COLOUR_ONE);
    EXPECT_FLOAT_EQ(t->sizeMin, 1.0f);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_TRUE(t->animate);
    EXPECT_FALSE(t->randomFrame);
}

TEST_F(ParticleTest, ParticlesDrawTheirRandomValuesInTheFixedOrder)
{
    MakeBasics();
    // The ranges that are replayed below have a width above zero, so a draw taken out of turn
    // changes the values that follow it.
    ParticleType_Speed(type, 1, 2, 0, 0);
    ParticleType_Direction(type, 10, 20, 0, 0);
    ParticleType_Orientation(type, 30, 40, 0, 0, false);
    ParticleType_Life(type, 5, 15);
    ParticleType_Size(type, 2, 3, 0, 0);
    ParticleType_ColourMix(type, 0x000000, 0xFFFFFF);
    ParticleType_Sprite(type, -1, true, false, true);

    Random_SetSeed(77);
    ParticleSystem_CreateParticles(system, 5, 6, type, 1);

    // Starting again from the same seed replays the sequence the creation used. The order is
    // speed, direction, orientation, life, colour, size, frame offset, wiggle phase. An extra,
    // missing or swapped draw in the creation shifts the later ones, so a change there has to be
    // matched here and alters what a given seed produces.
    Random_SetSeed(77);
    const double speed = 1 + Random_Real(1);
    const double direction = 10 + Random_Real(1) * 10;
    const double orientation = 30 + Random_Real(1) * 10;
    // The life is cut down to a whole number: a draw of 0.57 gives 5 + 5.7 = 10.7, which becomes
    // 10.
    const auto life = static_cast<int32_t>(5 + Random_Real(1) * 10);
    // A single draw mixes the whole colour. Drawing per channel would use up three numbers and
    // could leave the line between the two colours.
    const uint32_t colour = Colour_Merge(0x000000, 0xFFFFFF, Random_Real(1));
    const double size = 2 + Random_Real(1);
    // The type has no sprite, yet the frame offset still takes its draw, as the random frame flag
    // is set. It is a large number and not a frame index of some sprite.
    const auto frame = static_cast<int32_t>(Random_IntMod(10000));
    const auto phase = static_cast<int32_t>(Random_IntMod(100000));

    ASSERT_EQ(Particles().size(), 1u);
    const Particle& p = Particles()[0];
    EXPECT_FLOAT_EQ(p.speed, static_cast<float>(speed));
    EXPECT_FLOAT_EQ(p.direction, static_cast<float>(direction));
    EXPECT_FLOAT_EQ(p.orientation, static_cast<float>(orientation));
    EXPECT_EQ(p.life, life);
    EXPECT_EQ(p.colour, colour);
    EXPECT_FLOAT_EQ(p.size, static_cast<float>(size));
    EXPECT_EQ(p.frameOffset, frame);
    EXPECT_EQ(p.wigglePhase, phase);
    EXPECT_EQ(p.age, 0);
    // The current and the previous position both begin at the point of creation.
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_FLOAT_EQ(p.previousY, 6.0f);
}

TEST_F(ParticleTest, ARangeWithItsMaximumBelowItsMinimumGivesTheMinimum)
{
    MakeBasics();
    // A range turned round is not swapped: 2 to 1 gives exactly 2, not something between 1 and 2.
    ParticleType_Size(type, 2, 1, 0, 0);
    ParticleType_Speed(type, 5, -5, 0, 0);
    ParticleType_Life(type, 30, 10);
    ParticleSystem_CreateParticles(system, 0, 0, type, 50);
    for (const Particle& p : Particles()) {
        EXPECT_FLOAT_EQ(p.size, 2.0f);
        EXPECT_FLOAT_EQ(p.speed, 5.0f);
        EXPECT_EQ(p.life, 30);
    }
}

TEST_F(ParticleTest, DistributionsStayInTheirRangeAndGatherWhereTheySay)
{
    // Counts in the middle third and the outer thirds of [10, 40).
    struct Case
    {
        int32_t distribution;
        bool middleHeavy;
    };
    for (const Case c : {Case{PS_DISTR_GAUSSIAN, true}, Case{PS_DISTR_INVGAUSSIAN, false}}) {
        int middle = 0, outer = 0;
        for (int i = 0; i < 3000; ++i) {
            // An even spread would put about 1000 of the 3000 values into the middle third. The
            // Gaussian has to put more than 1500 there, and the inverse one fewer than 750, since
            // three times the middle must stay below the rest.
            const double v = Particle_Random(10, 40, c.distribution);
            ASSERT_GE(v, 10.0);
            ASSERT_LT(v, 40.0);
            (v >= 20 && v < 30 ? middle : outer)++;
        }
        if (c.middleHeavy)
            EXPECT_GT(middle, outer) << c.distribution;
        else
            EXPECT_LT(middle * 3, outer) << c.distribution;
    }
}

TEST_F(ParticleTest, ColourModesGiveTheirColourAtBirthAndOverLife)
{
    MakeBasics();
    // Fetched once and used to the end: the setters change the type in place and no type is made
    // or destroyed meanwhile.
    ParticleType* t = ParticleType_Get(type);
    Particle p;
    p.life = 10;

    ParticleType_Colour2(type, 0x000000, 0x0000FF);
    p.age = 5;
    Particle_ComputeColour(p, *t);
    EXPECT_EQ(p.colour, 0x000080u) << "127.5 rounds to the even 128";
    // Age 20 is twice the life of 10. The fraction is held at the end of the blend, where running
    // on would take blue past 255.
    p.age = 20;
    Particle_ComputeColour(p, *t);
    EXPECT_EQ(p.colour, 0x0000FFu) << "past its life the second colour";

    ParticleType_Colour3(type, 0x000000, 0x0000FF, 0x00FF00);
    // The second colour is reached at half life, age 5 of 10, and the third at the full life. Age
    // 11 stays on the third.
    for (const auto& [age, expected] : {std::pair{0, 0x000000u}, {5, 0x0000FFu}, {10, 0x00FF00u}, {11, 0x00FF00u}}) {
        p.age = age;
        Particle_ComputeColour(p, *t);
        EXPECT_EQ(p.colour, expected) << "age " << age;
    }

    // Equal minimum and maximum leave nothing to chance, so the results for this mode and the next
    // are exact without a seed.
    ParticleType_ColourRGB(type, 10, 10, 20, 20, 30, 30);
    p.age = 0;
    Particle_ComputeColour(p, *t);
    EXPECT_EQ(p.colour, GR_MakeColour(10, 20, 30));
    ParticleType_ColourHSV(type, 0, 0, 0, 0, 200, 200);
    Particle_ComputeColour(p, *t);
    EXPECT_EQ(p.colour, 0xC8C8C8u) << "no saturation: grey of the value";

    // One colour and the random kinds keep what the particle has.
    ParticleType_Colour1(type, 0x123456);
    p.age = 3;
    // Set to something other than the type's own colour, to tell a kept value from one that was
    // written again.
    p.colour = 0xABCDEF;
    Particle_ComputeColour(p, *t);
    EXPECT_EQ(p.colour, 0xABCDEFu);
}

TEST_F(ParticleTest, TheColourFormOverridesTheTypesColour)
{
    MakeBasics();
    ParticleType_Colour1(type, 0x00FF00);
    // The colour given here differs from the type's green, and the three particles have to carry
    // it instead.
    ParticleSystem_CreateParticlesColour(system, 0, 0, type, 0x0000FF, 3);
    ASSERT_EQ(Particles().size(), 3u);
    for (const Particle& p : Particles())
        EXPECT_EQ(p.colour, 0x0000FFu);
}

TEST_F(ParticleTest, MakingParticlesInAMissingSystemOrTypeIsLoggedAndMakesNone)
{
    test::ConsoleCapture consoles;
    MakeBasics();
    // One past the fixture's own id names no system, and likewise for the type below, because this
    // test makes no others.
    ParticleSystem_CreateParticles(system + 1, 0, 0, type, 4);
    // The system is there but the type is not. The colour form logs under the same name as the
    // plain one, so this call is the source of the second message looked for below.
    ParticleSystem_CreateParticlesColour(system, 0, 0, type + 1, 0, 4);
    ParticleEmitter_Stream(system + 1, 0, type, 1);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 0);
    EXPECT_NE(consoles.debug.text.find("part_particles_create :: particle system does not exist!"), std::string::npos);
    EXPECT_NE(consoles.debug.text.find("part_particles_create :: particle type does not exist!"), std::string::npos);
    EXPECT_NE(consoles.debug.text.find("part_emitter_stream :: particle system does not exist!"), std::string::npos);
}

TEST_F(ParticleTest, ADestroyedTypeTakesItsParticlesWithIt)
{
    MakeBasics();
    const int32_t other = ParticleType_Create();
    ParticleSystem_CreateParticles(system, 1, 0, type, 2);
    ParticleSystem_CreateParticles(system, 2, 0, other, 1);
    ParticleSystem_CreateParticles(system, 3, 0, type, 1);
    // Three of the four particles go, from both ends of the list. The one at x = 2 belongs to the
    // other type and remains.
    ParticleType_Destroy(type);
    ASSERT_EQ(Particles().size(), 1u);
    EXPECT_FLOAT_EQ(Particles()[0].x, 2.0f);

    // A new type on the freed id starts with no particles of the old one.
    EXPECT_EQ(ParticleType_Create(), type);
    // Updating and drawing after the id is taken again shows that the survivor still finds its own
    // type.
    ParticleSystem_Update(system);
    ParticleSystem_Draw(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 1);

    // Freeing all types removes their particles from the system and brings the slot count to 0,
    // which is more than marking the slots as free.
    ParticleType_FreeAll();
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 0);
    EXPECT_EQ(ParticleType_SlotCount(), 0);
}

TEST_F(ParticleTest, EmittersReuseFreeSlotsAndCheckTheirIndex)
{
    MakeBasics();
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 1);
    ParticleEmitter_Destroy(system, 0);
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    EXPECT_TRUE(ParticleEmitter_Exists(system, 1));
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
    EXPECT_EQ(ParticleEmitter_Create(system), 2);
    // A system that does not exist gives -1 instead of an index.
    EXPECT_EQ(ParticleEmitter_Create(system + 1), -1);
    // Neither index names an emitter, 7 being too high and -1 too low. Both calls come back
    // without making a particle.
    ParticleEmitter_Burst(system, 7, type, 5);
    ParticleEmitter_Region(system, -1, 0, 1, 0, 1, 0, 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 0);
    ParticleEmitter_DestroyAll(system);
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    // After all are destroyed the numbering begins at 0 again, not at 3.
    EXPECT_EQ(ParticleEmitter_Create(system), 0);
}

TEST_F(ParticleTest, ANegativeBurstReleasesOneParticleAboutOneTimeInN)
{
    MakeBasics();
    const int32_t emitter = ParticleEmitter_Create(system);
    ParticleEmitter_Region(system, emitter, 0, 10, 0, 10, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    int32_t bursts = 0;
    constexpr int32_t TRIES = 4000;
    for (int32_t seed = 0; seed < TRIES; ++seed) {
        // A seed for every try makes the outcome repeatable. Of 4000 tries about 1000 should
        // release a particle, and the allowance of 200 is some seven standard deviations.
        Random_SetSeed(seed);
        // Emptied first, so that the count below belongs to this burst alone.
        ParticleSystem_ClearParticles(system);
        ParticleEmitter_Burst(system, emitter, type, -4);
        const int32_t made = ParticleSystem_ParticleCount(system);
        ASSERT_LE(made, 1) << "seed " << seed;
        bursts += made;
    }
    EXPECT_NEAR(bursts, TRIES / 4, TRIES / 20);
}

TEST_F(ParticleTest, RegionShapesKeepEveryParticleInside)
{
    MakeBasics();
    const int32_t emitter = ParticleEmitter_Create(system);
    // A box from (100, 50) to (300, 150): centre (200, 100), half sizes 100
    // and 50.
    struct Case
    {
        int32_t shape;
        const char* name;
        // Written for the box scaled to -1 to 1 on both axes, so one test serves a region of any
        // proportions. The line runs along the diagonal, where u equals v. The 1e-5 absorbs the
        // rounding of positions held as floats.
        bool (*inside)(double u, double v); // u, v from -1 to 1 over the box
    };
    const Case cases[] = {
        {PS_SHAPE_ELLIPSE, "ellipse", [](double u, double v) { return u * u + v * v <= 1.0 + 1e-5; }},
        {PS_SHAPE_DIAMOND, "diamond", [](double u, double v) { return std::fabs(u) + std::fabs(v) <= 1.0 + 1e-5; }},
        {PS_SHAPE_LINE, "line", [](double u, double v) { return std::fabs(u - v) < 1e-5; }},
        {PS_SHAPE_RECTANGLE, "rectangle",
         [](double u, double v) { return std::fabs(u) <= 1.0 + 1e-5 && std::fabs(v) <= 1.0 + 1e-5; }},
    };
    for (const Case& c : cases) {
        for (int32_t distribution : {PS_DISTR_LINEAR, PS_DISTR_GAUSSIAN, PS_DISTR_INVGAUSSIAN}) {
            ParticleSystem_ClearParticles(system);
            ParticleEmitter_Region(system, emitter, 100, 300, 50, 150, c.shape, distribution);
            ParticleEmitter_Burst(system, emitter, type, 500);
            // The full number has to arrive in every shape, so points may not be dropped for
            // falling outside.
            ASSERT_EQ(ParticleSystem_ParticleCount(system), 500);
            int32_t outside = 0;
            // Takes away the centre and divides by the half sizes: the corner (300, 50) becomes
            // (1, -1), and (250, 125) becomes (0.5, 0.5), a point on the line.
            for (const Particle& p : Particles())
                outside += c.inside((p.x - 200.0) / 100.0, (p.y - 100.0) / 50.0) ? 0 : 1;
            EXPECT_EQ(outside, 0) << c.name << " distribution " << distribution;
        }
    }
}

TEST_F(ParticleTest, ClearingASystemResetsItsSettingsButClearingParticlesKeepsThem)
{
    MakeBasics();
    // Depth and draw order are moved off their defaults, so that the reset at the end can be told
    // from values that were left alone.
    ParticleSystem_Depth(system, 5);
    ParticleSystem_DrawOrder(system, false);
    ParticleEmitter_Create(system);
    ParticleSystem_CreateParticles(system, 0, 0, type, 3);
    ParticleSystem_ClearParticles(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 0);
    EXPECT_TRUE(ParticleEmitter_Exists(system, 0));
    EXPECT_FLOAT_EQ(ParticleSystem_Get(system)->depth, 5.0f);

    // Unlike clearing the particles, this also removes the emitters and restores the depth and the
    // drawing order.
    ParticleSystem_Clear(system);
    const ParticleSystem* s = ParticleSystem_Get(system);
    EXPECT_FALSE(ParticleEmitter_Exists(system, 0));
    EXPECT_FLOAT_EQ(s->depth, 0.0f);
    EXPECT_TRUE(s->drawOldToNew);
    EXPECT_TRUE(s->automaticDraw);
}

} // namespace
