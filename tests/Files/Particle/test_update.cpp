// One update of a system: ageing with death and step spawning (and the
// bounds on it), motion with gravity, change over life, streams, and the
// automatic update of every system.
#include "ParticleTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using particletest::ParticleTest;

TEST_F(ParticleTest, GravityTurnsAStillParticleDownwards)
{
    MakeBasics();
    // The direction is in degrees, with 0 to the right and 90 up. Gravity changes the velocity
    // before the particle moves, so one update already carries it from y 20 to 21.
    ParticleType_Gravity(type, 1, 270);
    ParticleSystem_CreateParticles(system, 10, 20, type, 1);
    ParticleSystem_Update(system);
    const Particle& p = Particles().at(0);
    EXPECT_FLOAT_EQ(p.direction, 270.0f);
    EXPECT_FLOAT_EQ(p.speed, 1.0f);
    EXPECT_NEAR(p.x, 10.0f, 1e-5);
    EXPECT_NEAR(p.y, 21.0f, 1e-5) << "270 is down the screen";
    EXPECT_FLOAT_EQ(p.previousY, 20.0f);
}

TEST_F(ParticleTest, VelocitiesTurnIntoDirectionsFromZeroTo360)
{
    struct Case
    {
        float vx, vy, direction, speed;
    };
    // Screen y grows downwards, so (0, -2) points up and gives 90, and (1, 1), right and down,
    // gives 315. The last row has no velocity: the speed becomes 0 and the direction keeps the 42
    // it came in with, so a particle at rest does not lose its heading.
    const Case cases[] = {
        {1, 0, 0, 1}, {0, -2, 90, 2}, {-1, 0, 180, 1}, {0, 3, 270, 3}, {1, 1, 315, 1.4142135f}, {0, 0, 42, 0},
    };
    for (const Case& c : cases) {
        float direction = 42, speed = -1;
        Particle_VectorToDirection(c.vx, c.vy, &direction, &speed);
        EXPECT_NEAR(direction, c.direction, 1e-4) << c.vx << ", " << c.vy;
        EXPECT_NEAR(speed, c.speed, 1e-5) << c.vx << ", " << c.vy;
    }
}

TEST_F(ParticleTest, ParticlesMoveAndChangeByTheirIncrements)
{
    MakeBasics();
    // The increments are applied before the move. The first step therefore uses speed 2 - 0.75 =
    // 1.25 and direction 0 + 90. The speed then goes 0.5 and 0, held there instead of reaching
    // -0.25.
    ParticleType_Speed(type, 2, 2, -0.75f, 0);
    ParticleType_Direction(type, 0, 0, 90, 0);
    ParticleType_Size(type, 1, 1, -0.75f, 0);
    ParticleType_Life(type, 4, 4);
    // Alpha runs from 1 to 0.5 over ages 0 to 2 and on to 0 at age 4, so ages 1, 2 and 3 read
    // 0.75, 0.5 and 0.25.
    ParticleType_Alpha3(type, 1, 0.5f, 0);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_Update(system);
    const Particle& p = Particles().at(0);
    // Speed 1.25 towards 90 (up).
    EXPECT_NEAR(p.x, 0.0f, 1e-5);
    EXPECT_NEAR(p.y, -1.25f, 1e-5);
    EXPECT_FLOAT_EQ(p.size, 0.25f);
    EXPECT_FLOAT_EQ(p.alpha, 0.75f) << "a quarter of the way to half life";
    ParticleSystem_Update(system);
    // Without the limit the size would be 0.25 - 0.75 = -0.5.
    EXPECT_FLOAT_EQ(Particles().at(0).size, 0.0f) << "never below 0";
    EXPECT_FLOAT_EQ(Particles().at(0).alpha, 0.5f);
    ParticleSystem_Update(system);
    EXPECT_FLOAT_EQ(Particles().at(0).alpha, 0.25f);
    EXPECT_FLOAT_EQ(Particles().at(0).speed, 0.0f);
}

TEST_F(ParticleTest, ParticlesOfAlternatingTypesEachFollowTheirOwnType)
{
    MakeBasics();
    const int32_t other = ParticleType_Create();
    ParticleType_Speed(type, 1, 1, 0, 0);
    ParticleType_Size(type, 1, 1, 0.5f, 0);
    ParticleType_Speed(other, 2, 2, 0, 0);
    ParticleType_Direction(other, 90, 90, 0, 0);
    ParticleType_Size(other, 1, 1, -0.25f, 0);
    // Neighbours in the list differ in type, so values carried over from the particle before would
    // show up at once in position or size.
    for (int32_t i = 0; i < 4; ++i)
        ParticleSystem_CreateParticles(system, 0, 0, i % 2 == 0 ? type : other, 1);
    ParticleSystem_Update(system);
    ASSERT_EQ(Particles().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const Particle& p = Particles()[i];
        EXPECT_NEAR(p.x, i % 2 == 0 ? 1.0f : 0.0f, 1e-5) << i;
        EXPECT_NEAR(p.y, i % 2 == 0 ? 0.0f : -2.0f, 1e-5) << i;
        EXPECT_FLOAT_EQ(p.size, i % 2 == 0 ? 1.5f : 0.75f) << i;
    }
}

TEST_F(ParticleTest, AParticleWithLifeOneDiesInItsFirstUpdate)
{
    MakeBasics();
    // The age goes up first and is then held against the life: it becomes 1, which is not below 1,
    // and the particle dies before it is ever a step old.
    ParticleType_Life(type, 1, 1);
    ParticleSystem_CreateParticles(system, 0, 0, type, 3);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 0);
}

TEST_F(ParticleTest, DyingParticlesLeaveTheRestInTheirOrder)
{
    MakeBasics();
    const int32_t brief = ParticleType_Create();
    ParticleType_Life(brief, 1, 1);
    // The brief ones are at odd x. Removing them has to close the gaps without reordering, leaving
    // x at 0, 2 and 4; moving the last particle into a hole would fail here.
    for (int32_t i = 0; i < 6; ++i)
        ParticleSystem_CreateParticles(system, static_cast<float>(i), 0, i % 2 == 0 ? type : brief, 1);
    ParticleSystem_Update(system);
    ASSERT_EQ(Particles().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(Particles()[i].x, static_cast<float>(2 * i));
}

TEST_F(ParticleTest, DeathAndStepSpawningMakeParticlesWhereTheParentIs)
{
    MakeBasics();
    const int32_t child = ParticleType_Create();
    ParticleType_Life(type, 2, 2);
    ParticleType_Step(type, 2, child);
    ParticleType_Death(type, 3, child);
    ParticleSystem_CreateParticles(system, 7, 8, type, 1);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 3) << "the parent and its two step children";
    // The parent reaches age 2, its whole life, and dies into three children without making step
    // children again. With the two from the first update that is 2 + 3 = 5.
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 5) << "the parent died into three";
    for (size_t i = 0; i < Particles().size(); ++i)
        EXPECT_EQ(Particles()[i].type, child);
}

TEST_F(ParticleTest, ADeathCountOfMinusTwoMakesAChildForAboutHalf)
{
    MakeBasics();
    const int32_t child = ParticleType_Create();
    ParticleType_Life(type, 1, 1);
    // A negative count is a chance, one child in two deaths for -2. The 2000 parents all die in
    // this update, so what is left are children: about 1000, with an allowance of more than four
    // standard deviations.
    ParticleType_Death(type, -2, child);
    ParticleSystem_CreateParticles(system, 0, 0, type, 2000);
    ParticleSystem_Update(system);
    EXPECT_NEAR(ParticleSystem_ParticleCount(system), 1000, 100);
}

TEST_F(ParticleTest, ATypeThatStepsIntoItselfIsReportedAndSpawnsNothing)
{
    test::RunErrorCapture errors;
    MakeBasics();
    ParticleType_Step(type, 1, type);
    ParticleSystem_CreateParticles(system, 0, 0, type, 2);
    ParticleSystem_Update(system);
    ParticleSystem_Update(system);
    // The refused step costs the particles nothing: both are still there after two updates.
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 2);
    const std::string& text = errors.Reported();
    size_t reports = 0;
    // Searching on from one place past the last hit counts the reports in the text. Two particles
    // over two updates make four.
    for (size_t at = text.find("a particle cannot spawn another of the same type"); at != std::string::npos;
         at = text.find("a particle cannot spawn another of the same type", at + 1))
        ++reports;
    EXPECT_EQ(reports, 4u) << "one for each particle and step";
}

TEST_F(ParticleTest, TypesThatMakeEachOtherEndEachUpdate)
{
    MakeBasics();
    // A dies into A at once; B and C step into each other.
    ParticleType_Life(type, 1, 1);
    ParticleType_Death(type, 1, type);
    const int32_t b = ParticleType_Create(), c = ParticleType_Create();
    ParticleType_Step(b, 1, c);
    ParticleType_Step(c, 1, b);
    ParticleSystem_CreateParticles(system, 0, 0, type, 10);
    ParticleSystem_CreateParticles(system, 0, 0, b, 1);
    // Particles born during an update are not aged or stepped until the next one. Otherwise the
    // type with life 1 would go on dying into itself without end, and B and C would go on making
    // each other.
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 12) << "ten new A, B and its new C";
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 14) << "ten new A, then B, C, C's B and B's C";
}

TEST_F(ParticleTest, OneUpdateMakesABoundedNumberOfParticles)
{
    MakeBasics();
    const int32_t child = ParticleType_Create();
    ParticleType_Life(type, 1, 1);
    // Five deaths ask for five million children, far more than the update grants.
    ParticleType_Death(type, 1000000, child);
    ParticleSystem_CreateParticles(system, 0, 0, type, 5);
    const int32_t emitter = ParticleEmitter_Create(system);
    // The stream draws on the same budget as the deaths: after the update the five parents are
    // gone and the total is exactly the limit.
    ParticleEmitter_Stream(system, emitter, child, 1000);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), PARTICLE_MAX_SPAWNS_PER_UPDATE);
    // The next update has its own budget: the stream goes on.
    ParticleType_Life(child, 1000, 1000);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), PARTICLE_MAX_SPAWNS_PER_UPDATE + 1000);
    // Outside an update a script may make as many as it asks for.
    ParticleSystem_CreateParticles(system, 0, 0, child, 1000);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), PARTICLE_MAX_SPAWNS_PER_UPDATE + 2000);
}

TEST_F(ParticleTest, StreamsAddParticlesThatWaitForTheNextUpdate)
{
    MakeBasics();
    ParticleType_Speed(type, 3, 3, 0, 0);
    const int32_t emitter = ParticleEmitter_Create(system);
    // The region is a single point, which makes the starting position certain.
    ParticleEmitter_Region(system, emitter, 5, 5, 5, 5, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    ParticleEmitter_Stream(system, emitter, type, 2);
    // The emitters run after ageing and motion, so the new particles still have age 0 and stand at
    // x = 5.
    ParticleSystem_Update(system);
    ASSERT_EQ(ParticleSystem_ParticleCount(system), 2);
    EXPECT_EQ(Particles()[0].age, 0);
    EXPECT_FLOAT_EQ(Particles()[0].x, 5.0f);
    // The first two now age and move from 5 to 5 + 3 = 8, and two new ones join behind them. Index
    // 0 is still the oldest.
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 4);
    EXPECT_EQ(Particles()[0].age, 1);
    EXPECT_FLOAT_EQ(Particles()[0].x, 8.0f);

    // Destroying the emitter ends its stream, but the four particles it made stay.
    ParticleEmitter_Destroy(system, emitter);
    ParticleSystem_Update(system);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 4);
}

TEST_F(ParticleTest, TheAutomaticUpdateSkipsSystemsThatAskedOut)
{
    MakeBasics();
    const int32_t manual = ParticleSystem_Create();
    ParticleSystem_AutomaticUpdate(manual, false);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_CreateParticles(manual, 0, 0, type, 1);
    // The opted-out system is passed over entirely: its particle does not even age.
    ParticleSystem_UpdateAll();
    EXPECT_EQ(Particles()[0].age, 1);
    EXPECT_EQ(ParticleSystem_Get(manual)->particles[0].age, 0);
}

} // namespace
