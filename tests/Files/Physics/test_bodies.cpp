/*
 * Checks how instances, fixtures and Box2D bodies are tied together: what the first binding
 * decides, what later ones add, how forces and mass changes act, and what goes when an instance is
 * destroyed. Most tests bind fixtures straight into the small world of the test class and then
 * look at the library's body. The test of speed variables runs a whole game instead, because it
 * needs built-in variables and game steps. Lengths given to the world are in metres, and instance
 * positions are in pixels.
 */
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"

#include "../Variable/BuiltinTestSupport.h"
#include "PhysicsTestGame.h"
#include "TestSupport.h"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using test::PI_F;

class PhysicsBodies : public testing::Test
{
protected:
    // A 2 x 2 metre box definition.
    static void Box(CPhysicsFixture& fixture, float density, bool kinematic = false)
    {
        // The arguments are half sizes. The box covers 4 square metres, so density 1 gives the
        // mass of 4 that later tests count on.
        fixture.SetBoxShape(1.0f, 1.0f);
        fixture.density = density;
        fixture.kinematic = kinematic;
    }
    // Works only for an instance without earlier fixtures: a first binding returns id 0, and a
    // further one returns a higher id, which would end up as null here. The local definition may
    // go out of scope because the world keeps a copy.
    CPhysicsObject* Bind(CInstance& instance, float density, bool kinematic = false)
    {
        CPhysicsFixture fixture;
        Box(fixture, density, kinematic);
        return world.BindFixture(fixture, &instance, 0.0f, 0.0f) == 0 ? instance.physicsObject : nullptr;
    }

    // Ten pixels make a metre. As a member, the world outlives the instances local to a test,
    // whose bodies leave it when they are destroyed.
    CPhysicsWorld world{0.1f, 30};
};

TEST_F(PhysicsBodies, TheFirstFixtureDecidesTheBodyType)
{
    struct Case
    {
        float density;
        bool kinematic;
        b2BodyType type;
    };
    // A density above zero gives a dynamic body whatever the kinematic flag says; the flag only
    // counts at density 0.
    const Case cases[] = {
        {0.0f, false, b2_staticBody},
        {0.0f, true, b2_kinematicBody},
        {0.5f, true, b2_dynamicBody},
        {0.5f, false, b2_dynamicBody},
    };
    for (const Case& c : cases) {
        CInstance instance;
        CPhysicsObject* object = Bind(instance, c.density, c.kinematic);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->body->GetType(), c.type) << "density " << c.density << " kinematic " << c.kinematic;
        EXPECT_EQ(Physics_BodyInstance(object->body), &instance);
    }
}

TEST_F(PhysicsBodies, AnOffsetBodyStandsWhereItsRotatedOffsetSays)
{
    CInstance instance;
    instance.x = 100.0f;
    instance.y = 50.0f;
    instance.imageAngle = 90.0f;
    CPhysicsFixture fixture;
    Box(fixture, 1.0f);
    ASSERT_EQ(world.BindFixture(fixture, &instance, 10.0f, 0.0f), 0);
    const b2Body* body = instance.physicsObject->body;
    EXPECT_FLOAT_EQ(body->GetAngle(), -PI_F / 2);
    EXPECT_NEAR(body->GetPosition().x, 10.0f, 1e-5);
    // The instance stands at (10, 5) metres and the offset is (1, 0). Turned by -90 degrees the
    // offset is (0, -1), and the body stands at the instance's place minus that: (10, 6).
    EXPECT_NEAR(body->GetPosition().y, 6.0f, 1e-5);

    // Writing back must undo the same rotated offset, or the instance would jump 10 pixels at each
    // update.
    world.UpdateInstancesFromBodies();
    EXPECT_NEAR(instance.x, 100.0f, 1e-4) << "back where it stood";
    EXPECT_NEAR(instance.y, 50.0f, 1e-4);
    EXPECT_FLOAT_EQ(instance.imageAngle, 90.0f);
}

TEST_F(PhysicsBodies, LaterBindingsAddFixturesAndLeaveTheBodyAlone)
{
    CInstance instance;
    CPhysicsFixture first;
    Box(first, 0.0f);
    first.linearDamping = 0.3f;
    first.awake = false;
    ASSERT_EQ(world.BindFixture(first, &instance, 0.0f, 0.0f), 0);
    b2Body* body = instance.physicsObject->body;
    EXPECT_FALSE(body->IsAwake());

    CPhysicsFixture second;
    second.SetCircleShape(0.5f);
    second.density = 2.0f;
    second.linearDamping = 0.9f;
    second.awake = true;
    second.friction = 0.7f;
    EXPECT_EQ(world.BindFixture(second, &instance, 5.0f, 5.0f), 1);
    EXPECT_EQ(instance.physicsObject->body, body);
    // Density 2 would have made a dynamic body on a first binding. Here the type, the damping and
    // the sleep state stay as the first fixture set them.
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.3f);
    EXPECT_FALSE(body->IsAwake());
    EXPECT_FLOAT_EQ(instance.physicsObject->GetFriction(1), 0.7f);
    second.friction = 0.1f;
    EXPECT_FLOAT_EQ(instance.physicsObject->GetFriction(1), 0.7f) << "the fixture is a copy";
}

TEST_F(PhysicsBodies, RemovedFixtureIdsAreNeverReused)
{
    CInstance instance;
    CPhysicsObject* object = Bind(instance, 1.0f);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->RemoveFixture(0));
    EXPECT_FALSE(object->RemoveFixture(0));
    EXPECT_EQ(object->body->GetFixtureList(), nullptr) << "the body stays without fixtures";
    EXPECT_EQ(object->GetDensity(0), 0.0f);
    object->SetFriction(0, 3.0f); // ignored
    CPhysicsFixture again;
    Box(again, 1.0f);
    // The next id is 1 although no fixture is left, so an old id 0 can't come to mean a different
    // fixture.
    EXPECT_EQ(world.BindFixture(again, &instance, 0.0f, 0.0f), 1);
}

TEST_F(PhysicsBodies, DensityChangesTheMass)
{
    CInstance instance;
    CPhysicsObject* object = Bind(instance, 1.0f);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->body->GetMass(), 4.0f);
    // In Box2D a new fixture density alone leaves the body's mass as it was, so the mass must be
    // computed again as part of this call: 4 x 2 = 8.
    object->SetDensity(0, 2.0f);
    EXPECT_FLOAT_EQ(object->GetDensity(0), 2.0f);
    EXPECT_FLOAT_EQ(object->body->GetMass(), 8.0f);
}

TEST_F(PhysicsBodies, ForcesActOnDynamicBodiesForOneLibraryStep)
{
    world.SetGravity(0.0f, 0.0f);
    world.updateSpeed = 60; // two library steps a game step in a room of 30
    CInstance dynamic, fixed, moving;
    CPhysicsObject* body = Bind(dynamic, 1.0f); // 4 kg
    CPhysicsObject* wall = Bind(fixed, 0.0f);
    CPhysicsObject* mover = Bind(moving, 0.0f, true);
    ASSERT_TRUE(body && wall && mover);
    // Pushing at the centre of mass gives no spin, so the speeds below follow from force and mass
    // alone.
    b2Vec2 centre = body->body->GetWorldCenter();

    body->ApplyForce(centre.x, centre.y, 240.0f, 0.0f);
    wall->ApplyForce(0.0f, 0.0f, 240.0f, 0.0f);
    mover->ApplyImpulse(0.0f, 0.0f, 240.0f, 0.0f);
    world.Update(30, false);
    // 240 / 4 is 60 metres per second squared, and a sixtieth of a second of it gives 1. Had the
    // force lasted for both library steps, the speed would be 2.
    EXPECT_NEAR(body->body->GetLinearVelocity().x, 60.0f / 60.0f, 1e-5) << "acts during the first step only";
    EXPECT_EQ(wall->body->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(mover->body->GetLinearVelocity().x, 0.0f);

    body->ApplyImpulse(centre.x, centre.y, 0.0f, 8.0f);
    EXPECT_FLOAT_EQ(body->body->GetLinearVelocity().y, 2.0f) << "an impulse acts at once";
    body->ApplyLocalImpulse(0.0f, 0.0f, 4.0f, 0.0f);
    // The body is not turned, so its local x axis is the world's. The impulse adds 4 / 4 = 1 to
    // the speed of 1 from the force.
    EXPECT_FLOAT_EQ(body->body->GetLinearVelocity().x, 2.0f);
}

TEST_F(PhysicsBodies, AStaticBodyGivenASpeedBecomesKinematic)
{
    test::PhysicsTestGame game;
    test::BuiltinTable variables;
    game.objects = {test::PhysicsBox("obj_wall", 0.0f)};
    ASSERT_TRUE(game.Start(30));
    CInstance* still = game.Create(0, 100.0f, 100.0f);
    CInstance* moved = game.Create(0, 200.0f, 100.0f);
    // A speed of zero must not change the type. The body therefore stays static, and the angular
    // velocity written next has no effect on it.
    ASSERT_TRUE(test::WriteReal(still, "phy_speed_x", 0));
    ASSERT_TRUE(test::WriteReal(still, "phy_angular_velocity", 90));
    EXPECT_EQ(still->physicsObject->body->GetType(), b2_staticBody);
    EXPECT_EQ(still->physicsObject->body->GetAngularVelocity(), 0.0f);

    // Two pixels a step are 2 x 0.1 x 30 = 6 metres per second. One step of 1/30 second then moves
    // the body 0.2 metres, which is 2 pixels.
    ASSERT_TRUE(test::WriteReal(moved, "phy_speed_x", 2));
    EXPECT_EQ(moved->physicsObject->body->GetType(), b2_kinematicBody);
    game.Step(1);
    EXPECT_NEAR(moved->x, 202.0f, 1e-3) << "two pixels a step";
    EXPECT_NEAR(test::ReadReal(moved, "phy_speed_x"), 2.0, 1e-4);
}

TEST_F(PhysicsBodies, MassDataTheLibraryWouldRefuseIsReported)
{
    test::RunErrorCapture errors;
    CInstance instance;
    CPhysicsObject* object = Bind(instance, 1.0f);
    ASSERT_NE(object, nullptr);
    // The inertia is given about the body's origin. Moved to the centre of mass at (1, 0) it is
    // 1.5 - 2 = -0.5, which Box2D would assert on, so the call must stop before the library sees
    // it. With 3.0 below, 1 is left.
    object->SetMassData(2.0f, 1.0f, 0.0f, 1.5f); // 1.5 - 2 x 1 about the centre
    EXPECT_TRUE(errors.Saw("m_I > 0.0f ")) << errors.Reported();
    EXPECT_FLOAT_EQ(object->body->GetMass(), 4.0f) << "unchanged";
    object->SetMassData(2.0f, 1.0f, 0.0f, 3.0f);
    EXPECT_FLOAT_EQ(object->body->GetMass(), 2.0f);
    EXPECT_FLOAT_EQ(object->body->GetInertia(), 3.0f);
}

TEST_F(PhysicsBodies, OverlapTestsPlaceTheFirstBody)
{
    CInstance a, b, none;
    ASSERT_NE(Bind(a, 1.0f), nullptr);
    ASSERT_NE(Bind(b, 0.0f), nullptr);
    b.physicsObject->body->SetTransform(b2Vec2(10.0f, 0.0f), 0.0f);
    EXPECT_FALSE(world.TestOverlap(&a, &b, 0.0f, 0.0f, 0.0f));
    // The other box has its near side at x = 9. From 8.5 this one reaches 9.5. From 7.7 it would
    // reach only 8.7 unturned, but its corner gets to 9.11 at 45 degrees.
    EXPECT_TRUE(world.TestOverlap(&a, &b, 8.5f, 0.0f, 0.0f));
    EXPECT_TRUE(world.TestOverlap(&a, &b, 7.7f, 0.0f, PI_F / 4)) << "a diagonal reaches 1.41 m";
    EXPECT_FALSE(world.TestOverlap(&a, &none, 10.0f, 0.0f, 0.0f));
}

TEST_F(PhysicsBodies, ABodyGoesWithItsJoints)
{
    auto a = std::make_unique<CInstance>();
    CInstance b;
    ASSERT_NE(Bind(*a, 1.0f), nullptr);
    ASSERT_NE(Bind(b, 1.0f), nullptr);
    int32_t made = world.CreateDistanceJoint(a->physicsObject, b.physicsObject, {.x2 = 10.0f});
    ASSERT_GT(made, 0);
    // A joint the library was handed directly has no wrapper and goes too.
    b2DistanceJointDef def;
    def.Initialize(a->physicsObject->body, b.physicsObject->body, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f));
    world.World()->CreateJoint(&def);
    // Destroying the instance frees its body, and Box2D takes the attached joints along. The
    // wrapper must leave the joint table at that moment, or its id would lead to a joint that no
    // longer exists.
    a.reset();
    EXPECT_EQ(Joint_Find(made), nullptr);
    EXPECT_EQ(world.World()->GetJointCount(), 0);
    EXPECT_EQ(world.World()->GetBodyCount(), 1);
}

} // namespace
