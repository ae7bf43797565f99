// The built-in effects: the speed factor, the two systems and the 35 types
// made on the first effect, the recipes' lives and speeds at different room
// speeds, and the effects' particles cleared at room start.
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Step.h"
#include "ParticleTestSupport.h"
#include "Platform/RuntimeHooks.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Starts built-in effects in a room of 200 x 100 and inspects the particles and types they leave,
// without drawing. The first CreateEffect makes the systems and types that later calls reuse until
// Particle_Init forgets them, so the module is reset around each test. Effect_Clear empties the
// systems between the cases of a table, which keeps their counts from adding up. Room speed and
// frame rate are set together, because lives and speeds are scaled by both.
class Effects : public particletest::ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The frame rate is global and outlives the fixture, so it is put back afterwards; the
        // room is a member, so CurrentRoom is set to null before it dies.
        savedFps = MainLoop.Fps;
        room.width = 200;
        room.height = 100;
        CurrentRoom = &room;
        SetSpeed(30, 30);
    }
    void TearDown() override
    {
        CurrentRoom = nullptr;
        MainLoop.Fps = savedFps;
        ParticleTest::TearDown();
    }
    void SetSpeed(int32_t speed, int32_t fps)
    {
        room.speed = speed;
        MainLoop.Fps = fps;
    }
    // Needs an effect to have been created first, since that makes the system looked up here.
    const std::vector<Particle>& Above() const { return ParticleSystem_Get(Effect_AboveSystem())->particles; }

    CRoom room;
    int32_t savedFps = 0;
};

TEST_F(Effects, TheSpeedFactorKeepsAnEffectsDuration)
{
    struct Case
    {
        int32_t speed, fps;
        double factor;
    };
    // The factor is 1 when either number is 30 or less. At 60 / 40 it follows the lower one, 30 /
    // 40 = 0.75, but 90 / 80 gives 1 / 3 and not 30 / 80 = 0.375.
    const Case cases[] = {{30, 30, 1.0}, {20, 60, 1.0},  {60, 30, 1.0},
                          {60, 60, 0.5}, {60, 40, 0.75}, {90, 80, 1.0 / 3}};
    for (const Case& c : cases) {
        SetSpeed(c.speed, c.fps);
        EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), c.factor) << c.speed << " / " << c.fps;
    }
}

TEST_F(Effects, AnExplosionsLivesAndSpeedsFollowTheRoomSpeed)
{
    struct Case
    {
        int32_t speed, fps;
        int32_t lifeMin, lifeMax;
        float speedValue;
    };
    // Lives are divided by the factor and speeds multiplied by it. At 60 / 40 the factor is 0.75,
    // so 10 / 0.75 = 13.3 is cut to 13, 15 / 0.75 = 20 and 2 * 0.75 = 1.5.
    const Case cases[] = {{30, 30, 10, 15, 2.0f}, {60, 60, 20, 30, 1.0f}, {60, 40, 13, 20, 1.5f}};
    for (const Case& c : cases) {
        SetSpeed(c.speed, c.fps);
        CreateEffect(false, EF_EXPLOSION, 50, 60, 0, 0x00FF00);
        ASSERT_EQ(Above().size(), 21u);
        const ParticleType* t = ParticleType_Get(Above()[0].type);
        EXPECT_EQ(t->lifeMin, c.lifeMin) << c.speed << " / " << c.fps;
        EXPECT_EQ(t->lifeMax, c.lifeMax) << c.speed << " / " << c.fps;
        EXPECT_FLOAT_EQ(Above()[0].speed, c.speedValue);
        EXPECT_EQ(Above()[0].colour, 0x00FF00u);
        EXPECT_EQ(Above()[20].colour, 0u) << "the dark core comes last";
        Effect_Clear();
    }
}

TEST_F(Effects, AnUnknownKindMakesOnlyTheSystemsAndTypes)
{
    // The kind matches no recipe, so no particles appear, but the preparation shared by the
    // effects still runs.
    CreateEffect(true, 12, 0, 0, 1, 0);
    EXPECT_TRUE(ParticleSystem_Exists(Effect_BelowSystem()));
    EXPECT_TRUE(ParticleSystem_Exists(Effect_AboveSystem()));
    EXPECT_FLOAT_EQ(ParticleSystem_Get(Effect_BelowSystem())->depth, EFFECT_BELOW_DEPTH);
    EXPECT_FLOAT_EQ(ParticleSystem_Get(Effect_AboveSystem())->depth, EFFECT_ABOVE_DEPTH);
    EXPECT_EQ(ParticleType_SlotCount(), EFFECT_TYPE_COUNT);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_BelowSystem()), 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
}

TEST_F(Effects, TheEffectTypesTakeTheLowestFreeIds)
{
    for (int32_t i = 0; i < 3; ++i)
        ParticleType_Create();
    ParticleType_Destroy(1);
    CreateEffect(true, EF_RING, 0, 0, 1, 0);
    // Destroying type 1 leaves one gap among three slots. One of the 35 effect types fills it and
    // 34 go on the end, so there are 3 + 35 - 1 = 37 slots and the next new id is 37.
    EXPECT_EQ(ParticleType_SlotCount(), 3 + EFFECT_TYPE_COUNT - 1);
    EXPECT_EQ(ParticleType_Create(), 3 + EFFECT_TYPE_COUNT - 1) << "no gap was left";
    // A second effect makes no more types.
    CreateEffect(true, EF_RING, 0, 0, 1, 0);
    EXPECT_EQ(ParticleType_SlotCount(), 3 + EFFECT_TYPE_COUNT);
}

TEST_F(Effects, SizesPickTheirCountsAndAnyOtherSizeIsMedium)
{
    struct Case
    {
        int32_t kind, size, count;
    };
    // Sizes 5 and 7 are outside the range 0 to 2 and count as 1: a firework of size 5 has 150
    // particles, as at size 1.
    const Case cases[] = {{EF_FIREWORK, 0, 75}, {EF_FIREWORK, 1, 150}, {EF_FIREWORK, 5, 150}, {EF_FIREWORK, 2, 250},
                          {EF_SMOKE, 0, 6},     {EF_SMOKEUP, 2, 16},   {EF_RAIN, 2, 9},       {EF_SNOW, 7, 3},
                          {EF_STAR, 0, 1},      {EF_CLOUD, 1, 1},      {EF_ELLIPSE, 2, 1},    {EF_SPARK, 1, 1}};
    for (const Case& c : cases) {
        CreateEffect(false, c.kind, 100, 50, c.size, 0xFFFFFF);
        EXPECT_EQ(static_cast<int32_t>(Above().size()), c.count) << "kind " << c.kind << " size " << c.size;
        Effect_Clear();
    }
}

TEST_F(Effects, SmokeSpreadsAroundThePointAndRainFallsFromAboveTheRoom)
{
    CreateEffect(false, EF_SMOKE, 100, 50, 1, 0);
    for (const Particle& p : Above()) {
        EXPECT_GE(p.x, 85.0f);
        EXPECT_LT(p.x, 115.0f);
        EXPECT_GE(p.y, 35.0f);
        EXPECT_LT(p.y, 65.0f);
    }
    Effect_Clear();
    CreateEffect(false, EF_RAIN, 5, 5, 2, 0);
    for (const Particle& p : Above()) {
        // Rain ignores the given point (5, 5) and spreads over 1.2 times the room's width, 200 *
        // 1.2 = 240, starting above its top edge. Its life is 100 / 5 = 20 steps.
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LT(p.x, 240.0f);
        EXPECT_GE(p.y, -30.0f);
        EXPECT_LT(p.y, -10.0f);
        EXPECT_EQ(p.life, 20) << "a fifth of the room's height";
        EXPECT_FLOAT_EQ(p.direction, 260.0f);
    }
}

TEST_F(Effects, ADestroyedSystemComesBackButADestroyedTypeDoesNot)
{
    test::ConsoleCapture consoles;
    CreateEffect(false, EF_STAR, 0, 0, 1, 0);
    const int32_t starType = Above().at(0).type;
    ParticleSystem_Destroy(Effect_AboveSystem());
    CreateEffect(false, EF_STAR, 0, 0, 1, 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 1);

    ParticleType_Destroy(starType);
    // Destroying a type also takes its living particles away. The next effect does not make the
    // type again, so it creates nothing and the console gets the message checked below.
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
    CreateEffect(false, EF_STAR, 0, 0, 1, 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
    EXPECT_NE(consoles.debug.text.find("part_particles_create :: particle type does not exist!"), std::string::npos);

    // After the module is reset the types are made again.
    Particle_Init();
    CreateEffect(false, EF_STAR, 0, 0, 1, 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 1);
}

TEST_F(Effects, EnteringARoomClearsTheEffects)
{
    Particle_InstallServices();
    CreateEffect(true, EF_FLARE, 0, 0, 1, 0);
    CreateEffect(false, EF_FLARE, 0, 0, 1, 0);
    const int32_t own = ParticleSystem_Create();
    // Type 0 is one of the effect types made by the calls above, so this line has to come after
    // them. A particle of an effect type still survives when it lives in another system, as the
    // clearing goes by system.
    ParticleSystem_CreateParticles(own, 0, 0, 0, 1);
    Hook_ClearEffects();
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_BelowSystem()), 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(own), 1) << "the scripts' own systems keep theirs";
    // Takes out what Particle_InstallServices put into the global tables, so later tests do not
    // run it.
    RuntimeHooks.clearEffects = NullRuntime_Nothing;
    StepServices.updateParticles = NullStep_Nothing;
    ParticleDrawServices = ParticleDrawServicesRecord{};
}

} // namespace
