/*
 * Checks how a physics world divides a game step into Box2D steps and how positions pass between
 * bodies and instances. The first tests use a bare world: a fixture binds a box to an instance,
 * Update runs, and the test reads the recorded time steps, the body or the instance. The later
 * ones start a game whose room world is copied for play, then cover paths, pausing and deletion.
 * Bodies use metres and radians, instances pixels and degrees with the opposite sign, and the
 * world's scale converts between the lengths.
 */
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"

#include "PhysicsTestGame.h"

#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using test::PI_F;

// The context is the vector given to SetStepObserver, so it must live as long as the world may
// still step. It gains one entry for each library step.
void Record(void* context, float timeStep)
{
    static_cast<std::vector<float>*>(context)->push_back(timeStep);
}

// A box of 2 x 2 metres bound to the instance.
CPhysicsObject* BindBox(CPhysicsWorld& world, CInstance& instance, float density)
{
    // The shape takes half sizes, and a density of 0 gives a static body. BindFixture reports
    // success with 0 and leaves the new body's object on the instance.
    CPhysicsFixture fixture;
    fixture.SetBoxShape(1.0f, 1.0f);
    fixture.density = density;
    if (world.BindFixture(fixture, &instance, 0.0f, 0.0f) != 0)
        return nullptr;
    return instance.physicsObject;
}

// The expected steps are updateSpeed / roomSpeed in number, each 1 / updateSpeed long, with a
// fraction left over shortening the last. For 45 over 30 that is 1.5: one full step, then one of
// half length.
struct StepCase
{
    int32_t updateSpeed;
    int32_t roomSpeed;
    std::vector<float> steps;
};

TEST(PhysicsWorldStep, LibraryStepsFollowUpdateSpeedOverRoomSpeed)
{
    const StepCase cases[] = {
        {60, 60, {1.0f / 60.0f}},
        {60, 30, {1.0f / 60.0f, 1.0f / 60.0f}},
        {30, 60, {0.5f * (1.0f / 30.0f)}},
        {45, 30, {1.0f / 45.0f, 0.5f * (1.0f / 45.0f)}},
        {0, 30, {}},
        {60, 0, {}},
        {60, -5, {}},
    };
    for (const StepCase& c : cases) {
        CPhysicsWorld world(0.1f, c.updateSpeed);
        std::vector<float> steps;
        world.SetStepObserver(Record, &steps);
        world.Update(c.roomSpeed, false);
        // The floats are compared exactly, so the table spells out the same products instead of
        // rounded decimals.
        EXPECT_EQ(steps, c.steps) << "update speed " << c.updateSpeed << " in a room of " << c.roomSpeed;
    }
}

TEST(PhysicsWorldStep, AHugeUpdateSpeedIsBoundedInStepsPerUpdate)
{
    // Past 2^24 steps a float count never reaches zero; beyond the bound the
    // world runs slower instead of freezing the game.
    for (int32_t updateSpeed : {1000000000, 2147483647, 30 * PHYSICS_MAX_STEPS_PER_UPDATE + 30}) {
        // The last speed divided by the room speed of 30 is one more than the bound, so the limit
        // is tried just past its edge as well as far beyond it.
        CPhysicsWorld world(0.1f, updateSpeed);
        world.iterations = 2000000000;
        std::vector<float> steps;
        world.SetStepObserver(Record, &steps);
        world.Update(30, false);
        EXPECT_EQ(steps.size(), size_t(PHYSICS_MAX_STEPS_PER_UPDATE)) << updateSpeed;
    }
}

TEST(PhysicsWorldStep, ABoundInstanceTakesItsBodysPlaceAndAngle)
{
    CPhysicsWorld world(0.1f, 30);
    CInstance instance;
    // The static body is not moved by gravity, so after the update it is still exactly where
    // SetTransform puts it.
    CPhysicsObject* object = BindBox(world, instance, 0.0f);
    ASSERT_NE(object, nullptr);
    object->body->SetTransform(b2Vec2(3.0f, 4.5f), 0.3f);

    world.Update(30, false);
    // The division is done in double and then narrowed, because the comparisons below are exact.
    // The x of 3 metres becomes about 30 pixels, and 0.3 radians about -17.2 degrees.
    auto inverse = static_cast<float>(1.0 / 0.1f);
    EXPECT_EQ(instance.x, 3.0f * inverse);
    EXPECT_EQ(instance.y, 4.5f * inverse);
    EXPECT_EQ(instance.imageAngle, -0.3f * 180.0f / PI_F);
    // The instance has moved, so its old bounding box no longer holds.
    EXPECT_TRUE(instance.bboxDirty);
}

TEST(PhysicsWorldStep, WithoutStepsInstancesStillFollowTheirBodies)
{
    // At a scale of 0.5 one metre is two pixels, so the body's x of 2 is copied back as 4.
    CPhysicsWorld world(0.5f, 0);
    CInstance instance;
    CPhysicsObject* object = BindBox(world, instance, 1.0f);
    ASSERT_NE(object, nullptr);
    object->body->SetTransform(b2Vec2(2.0f, 1.0f), 0.0f);

    world.Update(30, false);
    EXPECT_EQ(instance.x, 4.0f) << "update speed 0: no library step, but the copy-back runs";
    EXPECT_EQ(object->body->GetLinearVelocity().y, 0.0f) << "gravity never acted";

    world.Update(0, false);
    // Had the copy-back run for room speed 0, the instance's x would now be 10.
    object->body->SetTransform(b2Vec2(5.0f, 1.0f), 0.0f);
    world.Update(0, false);
    EXPECT_EQ(instance.x, 4.0f) << "room speed 0: the world is not touched";
}

TEST(PhysicsWorldStep, PreviousPositionsAreTheBodysBeforeTheStep)
{
    CPhysicsWorld world(0.1f, 30);
    CInstance instance;
    CPhysicsObject* object = BindBox(world, instance, 1.0f);
    ASSERT_NE(object, nullptr);
    // The position is copied by value, since GetPosition returns a reference that would follow the
    // body through the step.
    b2Vec2 before = object->body->GetPosition();
    world.Update(30, false);
    EXPECT_EQ(object->previousX, before.x);
    EXPECT_EQ(object->previousY, before.y);
    EXPECT_GT(object->body->GetPosition().y, before.y) << "gravity pulls down the screen";
}

TEST(PhysicsWorldStep, OnlyGravityOtherThanZeroWakesSleepingBodies)
{
    CPhysicsWorld world(0.1f, 30);
    CInstance dynamic, fixed;
    ASSERT_NE(BindBox(world, dynamic, 1.0f), nullptr);
    ASSERT_NE(BindBox(world, fixed, 0.0f), nullptr);
    b2Body* body = dynamic.physicsObject->body;
    // Put to sleep by hand, so that a later change of state can only come from SetGravity.
    body->SetAwake(false);

    world.SetGravity(0.0f, 0.0f);
    EXPECT_FALSE(body->IsAwake());
    EXPECT_EQ(world.World()->GetGravity(), b2Vec2(0.0f, 0.0f));
    world.SetGravity(-2.0f, 0.0f);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_FALSE(fixed.physicsObject->body->IsAwake()) << "static bodies never wake";
}

TEST(PhysicsWorldStep, RotatingAZeroOffsetChangesNothing)
{
    b2Vec2 r = CPhysicsWorld::RotateOffset(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(r, b2Vec2(0.0f, 0.0f));
    // A quarter turn takes the offset (10, 0) to (0, 10). The sine and cosine are not exact, hence
    // the tolerance.
    r = CPhysicsWorld::RotateOffset(PI_F / 2, 10.0f, 0.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-5);
    EXPECT_NEAR(r.y, 10.0f, 1e-5);
}

// ---------------------------------------------------------------------------
// The world of a room
// ---------------------------------------------------------------------------

class PhysicsRoom : public testing::Test
{
protected:
    // Only the records are filled in here. Each test calls Start itself, so it can still change
    // the room first.
    void SetUp() override
    {
        game.objects = {test::PhysicsBox("obj_box", 0.5f), test::PhysicsBox("obj_mover", 0.0f)};
        // The mover has no density, yet must be moved along a path, so it is made kinematic
        // instead of static. The room holds no instance of it, and the path test creates one.
        game.objects[1].kinematic = true;
        game.room.instances = {{.x = 50, .y = 60, .object = 0, .id = 100001}};
    }

    test::PhysicsTestGame game;
};

TEST_F(PhysicsRoom, ARoomIsReadWithItsWorldAndPlayedOnACopy)
{
    // The fraction shows that gravity is cut to 2 rather than rounded to 3.
    game.room.gravityX = 2.7f;
    game.room.gravityY = -3.0f;
    ASSERT_TRUE(game.Start(45));
    CPhysicsWorld* source = Room_Get(0)->world;
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->updateSpeed, 45) << "the room speed";
    EXPECT_EQ(source->scale, 0.1f);
    EXPECT_EQ(source->World()->GetGravity(), b2Vec2(2.0f, -3.0f)) << "gravity is kept as whole numbers";
    // The room's own world stays empty. Bodies are made only in the copy, so playing the room
    // leaves its source unchanged.
    EXPECT_EQ(source->World()->GetBodyCount(), 0);

    CPhysicsWorld* played = game.World();
    ASSERT_NE(played, source);
    EXPECT_EQ(played->updateSpeed, 45);
    EXPECT_EQ(played->World()->GetGravity(), b2Vec2(2.0f, -3.0f));
    CInstance* box = Instance_Find(100001);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->physicsObject, nullptr) << "the room's instances get bodies in the copy's world";
    EXPECT_EQ(box->physicsObject->world, played);
    EXPECT_EQ(played->World()->GetBodyCount(), 1);
    // The instance's place of 50, 60 times the scale of 0.1.
    EXPECT_EQ(box->physicsObject->body->GetPosition(), b2Vec2(5.0f, 6.0f));
}

TEST_F(PhysicsRoom, APausedWorldStillMovesPathBodies)
{
    ASSERT_TRUE(game.Start(30));
    Path_InitTable();
    int32_t path = Path_Add();
    Path_Get(path)->AddPoint(100.0f, 100.0f, 100.0f);
    Path_Get(path)->AddPoint(200.0f, 100.0f, 100.0f);
    CInstance* mover = game.Create(1, 100.0f, 100.0f);
    ASSERT_NE(mover->physicsObject, nullptr);
    b2Body* body = mover->physicsObject->body;
    ASSERT_EQ(body->GetType(), b2_kinematicBody);
    // A velocity across the path's direction would show up if the pause failed or if moving the
    // body along the path overwrote it.
    body->SetLinearVelocity(b2Vec2(0.0f, 3.0f));
    // At a speed of 4 pixels, one update takes the instance from 100 to 104, and its body to 10.4
    // metres.
    mover->StartPath(path, 4.0f, 1.0f, 0.0f, false, 0);

    CPhysicsWorld* world = game.World();
    world->paused = true;
    std::vector<float> steps;
    world->SetStepObserver(Record, &steps);
    world->Update(30, true);
    EXPECT_TRUE(steps.empty());
    EXPECT_NEAR(mover->x, 104.0f, 1e-3) << "the instance walked its path";
    EXPECT_NEAR(body->GetPosition().x, 10.4f, 1e-4) << "and its body followed";
    EXPECT_EQ(body->GetLinearVelocity(), b2Vec2(0.0f, 3.0f)) << "the velocity is untouched";
    EXPECT_TRUE(body->IsAwake());

    world->Update(0, true);
    EXPECT_NEAR(mover->x, 104.0f, 1e-3) << "room speed 0: no path step either";
    // The path table is shared beyond this test, so it is emptied before the next one.
    Path_FreeAll();
}

TEST_F(PhysicsRoom, DeletingAWorldLetsGoOfItsInstancesInAnyRoom)
{
    ASSERT_TRUE(game.Start(30));
    // A world of another room record, and an instance bound to it that is
    // not in the current room.
    auto other = std::make_unique<CPhysicsWorld>(0.1f, 30);
    // This instance is made directly and not through the game, so it is in no room's list. The
    // dying world must find it through its own bodies.
    auto stray = std::make_unique<CInstance>();
    ASSERT_NE(BindBox(*other, *stray, 1.0f), nullptr);
    CInstance* box = Instance_Find(100001);
    int32_t bodies = game.World()->World()->GetBodyCount();

    // The world goes first here. It must clear the instance's pointer, or the instance's
    // destructor would reach for a body that is gone.
    other.reset();
    EXPECT_EQ(stray->physicsObject, nullptr);
    stray.reset(); // never reaches the current room's world
    EXPECT_EQ(game.World()->World()->GetBodyCount(), bodies);
    EXPECT_NE(box->physicsObject, nullptr);

    // An instance of another world freed while this one is current: its
    // body goes from its own world.
    CPhysicsWorld third(0.1f, 30);
    // Now the instance goes first while its world lives on. The two counts show that the body left
    // the third world and that the current room's world lost none.
    auto instance = std::make_unique<CInstance>();
    ASSERT_NE(BindBox(third, *instance, 1.0f), nullptr);
    instance.reset();
    EXPECT_EQ(third.World()->GetBodyCount(), 0);
    EXPECT_EQ(game.World()->World()->GetBodyCount(), bodies);
}

} // namespace
