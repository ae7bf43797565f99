// Joints on the real library: the rope made of a distance joint's upper
// limit, springs of a frequency, the value table, gears, the instances the
// creators name, joints going with their bodies, and every joint the
// library would refuse reported instead.
#include "Files/Code/Code_Error.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Step.h"
#include "Platform/Maths.h"

#include "PhysicsTestGame.h"
#include "TestSupport.h"

#include <box2d/b2_common.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_friction_joint.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_pulley_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using test::PI_F;

// A world of one metre a pixel (so pixels and metres agree) at 60 steps a
// second, with bodies made of 1 m circles.
class PhysicsJoints : public testing::Test
{
protected:
    // The circle is bound with zero offsets, so the body's place comes from the instance's x and
    // y, which must be set before the bind. A density of zero is how the tests get a body that
    // stays put, such as the ceiling a rope hangs from. A failed bind gives null.
    CPhysicsObject* Body(CInstance& instance, float x, float y, float density)
    {
        CPhysicsFixture fixture;
        fixture.SetCircleShape(0.5f);
        fixture.density = density;
        instance.x = x;
        instance.y = y;
        return world.BindFixture(fixture, &instance, 0.0f, 0.0f) == 0 ? instance.physicsObject : nullptr;
    }
    // One Update is a sixtieth of a second, so Steps(30) is half a second. It also brings the
    // instances' x and y up to date, which is why tests can read weight.y afterwards.
    void Steps(int n)
    {
        for (int i = 0; i < n; i++)
            world.Update(60, false);
    }
    // Looks the id up afresh on each use and gives null once the joint has gone, so an id should
    // be known to be good before the pointer is followed.
    CPhysicsJoint* Joint(int32_t id) { return Joint_Find(id); }

    // Members are destroyed in reverse order, so the world, declared first, outlives the three
    // instances whose bodies live in it.
    CPhysicsWorld world{1.0f, 60};
    CInstance ceiling, weight, other;
};

TEST_F(PhysicsJoints, ARopeHoldsAtItsLengthAndNotBefore)
{
    CPhysicsObject* top = Body(ceiling, 0.0f, 0.0f, 0.0f);
    CPhysicsObject* hanging = Body(weight, 0.0f, 1.0f, 1.0f);
    // The anchors sit on the two centres, 1 m apart, so a maxLength of 4 leaves 3 m of slack to
    // fall through.
    int32_t id = world.CreateRopeJoint(top, hanging, {.x1 = 0, .y1 = 0, .x2 = 0, .y2 = 1, .maxLength = 4});
    ASSERT_GT(id, 0);
    EXPECT_EQ(Joint(id)->kind, JOINT_ROPE);
    // To the library a rope is a distance joint; the kind field is what tells the two apart.
    EXPECT_EQ(Joint(id)->joint->GetType(), e_distanceJoint);

    // Inside its length the rope lets the weight fall freely: after 0.5 s,
    // 1.25 m further down, as without it.
    Steps(30);
    // At 10 m/s² half a second gives 5 m/s and 0.5 * 10 * 0.25 = 1.25 m. Box2D moves a body by its
    // already updated speed, so 30 steps add up to about 1.29 m, hence the wider tolerance on the
    // position.
    b2Vec2 velocity = hanging->body->GetLinearVelocity();
    EXPECT_NEAR(velocity.y, 5.0f, 0.05f);
    EXPECT_NEAR(weight.y, 1.0f + 1.25f, 0.1f);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-6f);

    // Falling through the 3 m of slack takes about 0.77 s, so two more seconds leave time for the
    // rope to catch the weight and for it to come to rest.
    Steps(120);
    EXPECT_NEAR(weight.y, 4.0f, b2_linearSlop) << "held at the rope's length";
    EXPECT_NEAR(Joint(id)->GetValue(JOINT_VALUE_MAX_LENGTH), 4.0f, 1e-6f);

    // A shorter rope pulls the weight up to its new length (once it wakes:
    // the weight fell asleep hanging there).
    Joint(id)->SetValue(JOINT_VALUE_MAX_LENGTH, 3.0f);
    hanging->body->SetAwake(true);
    Steps(120);
    EXPECT_NEAR(weight.y, 3.0f, b2_linearSlop);
    // Values go by the joint's own kind: the length of a distance joint is not offered here,
    // although the library joint underneath has one.
    EXPECT_EQ(Joint(id)->GetValue(JOINT_VALUE_LENGTH_1), 0.0f) << "a rope has no length value of its own";
}

TEST_F(PhysicsJoints, ASpringDistanceJointSwingsAtItsFrequency)
{
    // Without gravity the spring is the only thing that moves the mass, and it stays on the x
    // axis.
    world.SetGravity(0.0f, 0.0f);
    CPhysicsObject* wall = Body(ceiling, 0.0f, 0.0f, 0.0f);
    CPhysicsObject* mass = Body(weight, 2.0f, 0.0f, 3.0f);
    int32_t id = world.CreateDistanceJoint(wall, mass, {.x1 = 0, .y1 = 0, .x2 = 2, .y2 = 0});
    ASSERT_GT(id, 0);
    // The mass is about 2.36 kg (pi * 0.25 * 3), so a period of one second also shows that the
    // frequency was turned into a stiffness that fits this mass. Zero damping keeps the swing from
    // dying away.
    Joint(id)->SetValue(JOINT_VALUE_FREQUENCY, 1.0f);
    Joint(id)->SetValue(JOINT_VALUE_DAMPING_RATIO, 0.0f);
    EXPECT_FLOAT_EQ(Joint(id)->GetValue(JOINT_VALUE_FREQUENCY), 1.0f);

    // Pulled 0.5 m out and let go, it crosses its rest length going the
    // same way once a period.
    mass->body->SetTransform(b2Vec2(2.5f, 0.0f), 0.0f);
    std::vector<int> crossings;
    // Matches the 0.5 m pull, so the first crossing is seen a quarter period in. Four seconds then
    // give crossings near steps 15, 75, 135 and 195.
    float previous = 0.5f;
    for (int step = 1; step <= 60 * 4; step++) {
        Steps(1);
        float now = weight.x - 2.0f;
        // Counts only the way from stretched to compressed. Counting both ways would give half
        // periods of about 30 steps.
        if (previous > 0.0f && now <= 0.0f)
            crossings.push_back(step);
        previous = now;
    }
    // With fewer than two crossings the loop below would compare nothing and pass.
    ASSERT_GE(crossings.size(), 3u);
    for (size_t i = 1; i < crossings.size(); i++)
        EXPECT_NEAR(crossings[i] - crossings[i - 1], 60, 3) << "a period of one second";

    // Without its frequency the joint is a rod again.
    Joint(id)->SetValue(JOINT_VALUE_FREQUENCY, 0.0f);
    // Free, the mass would drift 1.5 m in these 30 steps; a rod has to hold it at the joint's own
    // length.
    mass->body->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    Steps(30);
    EXPECT_NEAR(b2Distance(mass->body->GetPosition(), b2Vec2(0.0f, 0.0f)),
                static_cast<b2DistanceJoint*>(Joint(id)->joint)->GetLength(), 0.01f);
}

TEST_F(PhysicsJoints, SpringsFollowTheBodiesMassAtEveryUpdate)
{
    CPhysicsObject* wall = Body(ceiling, 0.0f, 0.0f, 0.0f);
    CPhysicsObject* mass = Body(weight, 2.0f, 0.0f, 1.0f);
    int32_t id = world.CreateWeldJoint(wall, mass, {.x = 1, .y = 0, .frequency = 2.0f, .dampingRatio = 0.5f});
    ASSERT_GT(id, 0);
    // Reads the library joint on each call, so the same lambda serves before and after the change
    // of mass.
    auto stiffness = [&] { return static_cast<b2WeldJoint*>(Joint(id)->joint)->GetStiffness(); };
    float light = stiffness();
    EXPECT_GT(light, 0.0f);
    // Only the hanging body has mass, so doubling its density from 1 to 2 doubles both the mass
    // and the rotational inertia the stiffness is worked out from. The step comes before the
    // second reading because the stiffness follows in Update.
    mass->SetDensity(0, 2.0f);
    Steps(1);
    EXPECT_NEAR(stiffness() / light, 2.0f, 1e-3f) << "twice the mass, twice the stiffness";
}

TEST_F(PhysicsJoints, TheValueTable)
{
    CPhysicsObject* a = Body(ceiling, 0.0f, 0.0f, 0.0f);
    CPhysicsObject* b = Body(weight, 20.0f, 0.0f, 1.0f);

    int32_t revolute =
        world.CreateRevoluteJoint(a, b, {.x = 10, .y = 0, .lowerAngle = -45, .upperAngle = 45, .limit = true});
    ASSERT_GT(revolute, 0);
    CPhysicsJoint* r = Joint(revolute);
    EXPECT_FLOAT_EQ(r->GetValue(JOINT_VALUE_LOWER_ANGLE), -45.0f);
    EXPECT_FLOAT_EQ(r->GetValue(JOINT_VALUE_UPPER_ANGLE), 45.0f);
    EXPECT_EQ(r->GetValue(JOINT_VALUE_LIMIT_ENABLED), 1.0f);
    // The library sets both limits in one call, so changing the lower one has to hand the present
    // upper one back unchanged.
    r->SetValue(JOINT_VALUE_LOWER_ANGLE, -30.0f);
    EXPECT_FLOAT_EQ(r->GetValue(JOINT_VALUE_LOWER_ANGLE), -30.0f);
    EXPECT_FLOAT_EQ(r->GetValue(JOINT_VALUE_UPPER_ANGLE), 45.0f) << "the other limit stays";
    EXPECT_EQ(r->GetValue(JOINT_VALUE_LENGTH_1), 0.0f) << "no length on a revolute joint";
    // Writing a value the kind does not have is ignored, and reading it, like reading an unknown
    // index such as 99, gives zero.
    r->SetValue(JOINT_VALUE_LENGTH_1, 5.0f);
    EXPECT_EQ(r->GetValue(JOINT_VALUE_LENGTH_1), 0.0f);
    EXPECT_EQ(r->GetValue(99), 0.0f);
    // The number is not simply compared with zero: 0.4 switches the limit off.
    r->SetValue(JOINT_VALUE_LIMIT_ENABLED, 0.4f);
    EXPECT_EQ(r->GetValue(JOINT_VALUE_LIMIT_ENABLED), 0.0f);

    CPhysicsWorld scaled(0.1f, 30);
    // Declared after the scaled world, so that both instances are destroyed before it.
    CInstance p, q;
    p.y = q.y = 0.0f;
    q.x = 50.0f;
    CPhysicsFixture circle;
    circle.SetCircleShape(0.5f);
    circle.density = 1.0f;
    ASSERT_EQ(scaled.BindFixture(circle, &p, 0.0f, 0.0f), 0);
    ASSERT_EQ(scaled.BindFixture(circle, &q, 0.0f, 0.0f), 0);
    // The anchors are given in pixels and read back in metres: 100 and 50 become 10 and 5, and the
    // rest length is the 5 m between them.
    int32_t distance =
        scaled.CreateDistanceJoint(p.physicsObject, q.physicsObject, {.x1 = 100, .y1 = 0, .x2 = 50, .y2 = 0});
    EXPECT_FLOAT_EQ(Joint(distance)->GetValue(JOINT_VALUE_ANCHOR_1_X), 10.0f) << "pixel 100 at 0.1 m a pixel";
    EXPECT_FLOAT_EQ(Joint(distance)->GetValue(JOINT_VALUE_ANCHOR_2_X), 5.0f);
    EXPECT_FLOAT_EQ(Joint(distance)->GetValue(JOINT_VALUE_LENGTH_1), 5.0f);

    int32_t weld = scaled.CreateWeldJoint(p.physicsObject, q.physicsObject, {.x = 0, .y = 0, .angle = 90});
    EXPECT_FLOAT_EQ(Joint(weld)->GetValue(JOINT_VALUE_ANGLE), -PI_F / 2)
        << "counter-clockwise degrees, clockwise radians";

    int32_t friction = world.CreateFrictionJoint(a, b, {.maxForce = 3, .maxTorque = 4});
    EXPECT_EQ(Joint(friction)->GetValue(JOINT_VALUE_MAX_FORCE), 3.0f);
    Joint(friction)->SetValue(JOINT_VALUE_MAX_TORQUE, 6.0f);
    EXPECT_EQ(Joint(friction)->GetValue(JOINT_VALUE_MAX_TORQUE), 6.0f);
}

TEST_F(PhysicsJoints, MotorsAreSwitchedOnTheKindsThatHaveThem)
{
    world.SetGravity(0.0f, 0.0f);
    CPhysicsObject* a = Body(ceiling, 0.0f, 0.0f, 0.0f);
    CPhysicsObject* b = Body(weight, 2.0f, 0.0f, 1.0f);
    // The pivot is the centre of a, and b sits 2 m out. Turning about it keeps that distance, so
    // the rod made next does not work against the motor.
    int32_t revolute = world.CreateRevoluteJoint(a, b, {.x = 0, .y = 0, .maxMotorTorque = 100, .motorSpeed = 2});
    int32_t distance = world.CreateDistanceJoint(a, b, {.x2 = 2});
    auto* turning = static_cast<b2RevoluteJoint*>(Joint(revolute)->joint);
    EXPECT_FALSE(turning->IsMotorEnabled());
    // Put to sleep on purpose: a sleeping body is not moved by the solver, so switching the motor
    // on has to wake it.
    b->body->SetAwake(false);
    Joint(revolute)->EnableMotor(true);
    EXPECT_TRUE(turning->IsMotorEnabled());
    EXPECT_TRUE(b->body->IsAwake());
    Joint(distance)->EnableMotor(true); // nothing to switch
    Joint(revolute)->SetValue(JOINT_VALUE_MOTOR_SPEED, 3.0f);
    EXPECT_EQ(Joint(revolute)->GetValue(JOINT_VALUE_MOTOR_SPEED), 3.0f);
    // About b's offset pivot the inertia is near 3.2 kg m², so a torque of 100 reaches 3 rad/s in
    // about a tenth of a second, well within this second.
    Steps(60);
    EXPECT_NEAR(b->body->GetAngularVelocity(), 3.0f, 0.05f) << "the motor turns the wheel";
}

TEST_F(PhysicsJoints, GearsJoinOnlyTurningAndSlidingJoints)
{
    test::RunErrorCapture errors;
    CPhysicsObject* ground = Body(ceiling, 0.0f, 0.0f, 0.0f);
    CPhysicsObject* a = Body(weight, 2.0f, 0.0f, 1.0f);
    CPhysicsObject* b = Body(other, 5.0f, 0.0f, 1.0f);
    int32_t revolute = world.CreateRevoluteJoint(ground, a, {.x = 2, .y = 0});
    int32_t prismatic = world.CreatePrismaticJoint(ground, b, {.x = 5, .y = 0, .axisX = 1, .axisY = 0});
    // These two hang on the same bodies as the sliding joint, so their kind is the only ground for
    // refusing them below. Each gear slot is tried with a wrong kind once.
    int32_t distance = world.CreateDistanceJoint(ground, b, {.x2 = 5});
    int32_t rope = world.CreateRopeJoint(ground, b, {.x2 = 5, .maxLength = 6});
    EXPECT_GT(world.CreateGearJoint(a, b, {.joint1 = revolute, .joint2 = prismatic, .ratio = 1}), 0);
    EXPECT_EQ(world.CreateGearJoint(a, b, {.joint1 = revolute, .joint2 = distance, .ratio = 1}), -1);
    EXPECT_EQ(world.CreateGearJoint(a, b, {.joint1 = rope, .joint2 = prismatic, .ratio = 1}), -1);
    // A joint of the wrong kind is refused silently, while an id that names no joint is refused
    // with an error.
    EXPECT_EQ(errors.Reported(), "");
    EXPECT_EQ(world.CreateGearJoint(a, b, {.joint1 = revolute, .joint2 = 99999, .ratio = 1}), -1);
    EXPECT_TRUE(errors.Saw("A joint does not exist"));
}

TEST_F(PhysicsJoints, JointsGoWithTheirBodiesAndGearsWithTheirJoints)
{
    // Held by pointer so that the test can destroy it half way; g must not be used after the
    // reset.
    auto ground = std::make_unique<CInstance>();
    CPhysicsObject* g = Body(*ground, 0.0f, 0.0f, 0.0f);
    CPhysicsObject* a = Body(weight, 2.0f, 0.0f, 1.0f);
    CPhysicsObject* b = Body(other, 5.0f, 0.0f, 1.0f);
    int32_t turn1 = world.CreateRevoluteJoint(g, a, {.x = 2, .y = 0});
    int32_t turn2 = world.CreateRevoluteJoint(g, b, {.x = 5, .y = 0});
    int32_t gear = world.CreateGearJoint(a, b, {.joint1 = turn1, .joint2 = turn2, .ratio = 2});
    int32_t tie = world.CreateDistanceJoint(a, b, {.x1 = 2, .x2 = 5});
    ASSERT_GT(gear, 0);
    // The gear hangs on a and b; its joints on the ground body too.
    ground.reset();
    // Both turning joints lose their ground body. The gear's own bodies remain, but it refers to
    // those two joints, so it has to go as well.
    for (int32_t id : {turn1, turn2, gear})
        EXPECT_EQ(Joint_Find(id), nullptr) << id;
    EXPECT_NE(Joint_Find(tie), nullptr);
    // Asks the library too, since a joint could be missing from the id table and still be in the
    // simulation.
    EXPECT_EQ(world.World()->GetJointCount(), 1);
    Steps(10); // nothing holds a joint that went

    int32_t again = world.CreateRevoluteJoint(a, b, {.x = 3, .y = 0});
    EXPECT_TRUE(world.DeleteJoint(again));
    EXPECT_FALSE(world.DeleteJoint(again)) << "an id goes once";
    EXPECT_GT(world.CreateRevoluteJoint(a, b, {.x = 3, .y = 0}), again) << "ids are not given again";
}

TEST_F(PhysicsJoints, JointsTheLibraryWouldRefuseAreReported)
{
    CPhysicsObject* a = Body(ceiling, 0.0f, 0.0f, 0.0f);
    CPhysicsObject* b = Body(weight, 2.0f, 0.0f, 1.0f);
    // The setter cases below start from known values: limits of -10 and 10 here, and a friction
    // joint with a force and torque of zero.
    int32_t revolute = world.CreateRevoluteJoint(a, b, {.x = 0, .y = 0, .lowerAngle = -10, .upperAngle = 10});
    int32_t friction = world.CreateFrictionJoint(a, b, {});
    struct Case
    {
        const char* what;
        std::function<int32_t()> call; // -1 when refused
        // The text of the failed condition, as the error has to contain it.
        const char* text;
    };
    const Case cases[] = {
        {"one body twice", [&] { return world.CreateWeldJoint(b, b, {}); }, "def->bodyA != def->bodyB "},
        {"sliding limits", [&] { return world.CreatePrismaticJoint(a, b, {.axisX = 1, .lower = 2, .upper = 1}); },
         "m_lowerTranslation <= m_upperTranslation "},
        {"pulley ratio", [&] { return world.CreatePulleyJoint(a, b, {.ratio = 0}); }, "ratio > b2_epsilon "},
        {"lower limit above the upper",
         [&] {
             // Setters return nothing, so the lambda reads the value back: -10 still there means
             // the 20 was refused, as it lies above the upper limit of 10.
             Joint(revolute)->SetValue(JOINT_VALUE_LOWER_ANGLE, 20.0f);
             return Joint(revolute)->GetValue(JOINT_VALUE_LOWER_ANGLE) == -10.0f ? -1 : 0;
         },
         "lower <= upper "},
        {"negative friction force",
         [&] {
             Joint(friction)->SetValue(JOINT_VALUE_MAX_FORCE, -1.0f);
             return Joint(friction)->GetValue(JOINT_VALUE_MAX_FORCE) == 0.0f ? -1 : 0;
         },
         "b2IsValid(force) && force >= 0.0f "},
        {"torque of no number",
         [&] {
             // NaN compares unequal to everything, so reading back exactly zero proves that it was
             // not stored.
             Joint(friction)->SetValue(JOINT_VALUE_MAX_TORQUE, NAN);
             return Joint(friction)->GetValue(JOINT_VALUE_MAX_TORQUE) == 0.0f ? -1 : 0;
         },
         "b2IsValid(torque) && torque >= 0.0f "},
    };
    for (const Case& c : cases) {
        // A capture for each case, so that an earlier error cannot satisfy a later check.
        test::RunErrorCapture errors;
        int32_t joints = world.World()->GetJointCount();
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_TRUE(errors.Saw(c.text)) << c.what << ": " << errors.Reported();
        EXPECT_EQ(world.World()->GetJointCount(), joints) << c.what;
    }
    Steps(5);
}

class PhysicsJointTargets : public testing::Test
{
protected:
    // A failed assertion here makes the test framework skip the test body, so the tests can rely
    // on a started game. Object 0 has physics and object 1 does not; both must be set up before
    // Start.
    void SetUp() override
    {
        game.objects = {test::PhysicsBox("obj_body", 1.0f), test::PhysicsBox("obj_plain", 1.0f)};
        game.objects[1].usesPhysics = false;
        ASSERT_TRUE(game.Start());
    }
    test::PhysicsTestGame game;
};

TEST_F(PhysicsJointTargets, CreatorsFindTheirInstances)
{
    test::RunErrorCapture errors;
    CInstance* first = game.Create(0, 100.0f, 100.0f);
    CInstance* second = game.Create(0, 200.0f, 100.0f);
    CInstance* plain = game.Create(1, 300.0f, 100.0f);
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
    // Only used to head the error messages, as the last check shows.
    const char* name = "physics_joint_weld_create";

    // The first two arguments name the instances: -1 stands for the third argument and -2 for the
    // fourth, while other numbers may be an instance id or an object index.
    EXPECT_EQ(Joint_ResolveBodies(-1, second->id, first, nullptr, name, &a, &b), game.World());
    EXPECT_EQ(a, first->physicsObject);
    EXPECT_EQ(b, second->physicsObject);
    EXPECT_EQ(Joint_ResolveBodies(0, -2, nullptr, second, name, &a, &b), game.World()) << "an object's first instance";
    EXPECT_EQ(b, second->physicsObject);
    EXPECT_EQ(errors.Reported(), "");

    EXPECT_EQ(Joint_ResolveBodies(123456, -1, first, nullptr, name, &a, &b), nullptr);
    EXPECT_TRUE(errors.Saw("Unable to find instance: 123456")) << errors.Reported();
    // Cleared between the checks so that each sees only its own message.
    errors.Clear();
    // Here -2 has no instance behind it, because the fourth argument is null.
    EXPECT_EQ(Joint_ResolveBodies(-1, -2, first, nullptr, name, &a, &b), nullptr);
    EXPECT_TRUE(errors.Saw("Unable to find instance: -2")) << errors.Reported();
    errors.Clear();
    EXPECT_EQ(Joint_ResolveBodies(first->id, plain->id, nullptr, nullptr, name, &a, &b), nullptr);
    EXPECT_TRUE(errors.Saw("physics_joint_weld_create: An instance does not have an associated physics representation"))
        << errors.Reported();
}

TEST_F(PhysicsJointTargets, AJointGoesWhenItsInstanceIsDestroyed)
{
    CInstance* first = game.Create(0, 100.0f, 100.0f);
    CInstance* second = game.Create(0, 200.0f, 100.0f);
    int32_t id = game.World()->CreateDistanceJoint(first->physicsObject, second->physicsObject,
                                                   {.x1 = 100, .y1 = 100, .x2 = 200, .y2 = 100});
    ASSERT_NE(Joint_Find(id), nullptr);
    Command_Destroy(first);
    CurrentRoom->DeleteMarkedInstances();
    game.Step(2);
    EXPECT_EQ(Joint_Find(id), nullptr);
    // Neither the id table nor the library may still hold the joint.
    EXPECT_EQ(game.World()->World()->GetJointCount(), 0);
}

// The conditions the creators and setters check are the library's own: in
// a child process the library ends it on each of them.
struct LibraryBodies
{
    // Owns both bodies, which are freed with it. It is plain Box2D, with none of the program's own
    // checks in front.
    b2World world{b2Vec2(0.0f, 10.0f)};
    b2Body* a = nullptr;
    b2Body* b = nullptr;
    LibraryBodies()
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        a = world.CreateBody(&def);
        def.position.Set(3.0f, 0.0f);
        b = world.CreateBody(&def);
    }
};

// Each statement runs in a child process and its error output is matched against the pattern, so
// each builds its own world inside the statement.
TEST(PhysicsJointChecksDeathTest, TheLibraryRefusesWhatTheCreatorsCheck)
{
    EXPECT_DEATH(
        {
            LibraryBodies w;
            b2WeldJointDef def;
            def.Initialize(w.a, w.a, b2Vec2(0.0f, 0.0f));
            w.world.CreateJoint(&def);
        },
        "bodyA != def->bodyB");
    EXPECT_DEATH(
        {
            LibraryBodies w;
            b2PrismaticJointDef def;
            def.Initialize(w.a, w.b, b2Vec2(0.0f, 0.0f), b2Vec2(1.0f, 0.0f));
            def.lowerTranslation = 1.0f;
            def.upperTranslation = -1.0f;
            w.world.CreateJoint(&def);
        },
        "m_lowerTranslation <= m_upperTranslation");
    // The ratio is already checked in Initialize, so no joint needs to be created.
    EXPECT_DEATH(
        {
            LibraryBodies w;
            b2PulleyJointDef def;
            def.Initialize(w.a, w.b, b2Vec2(0, -5), b2Vec2(3, -5), b2Vec2(0, 0), b2Vec2(3, 0), 0.0f);
        },
        "ratio >");
    // The joint is created with valid defaults, so it is the setter that ends the process, not the
    // creation.
    EXPECT_DEATH(
        {
            LibraryBodies w;
            b2RevoluteJointDef def;
            def.Initialize(w.a, w.b, b2Vec2(1.0f, 0.0f));
            static_cast<b2RevoluteJoint*>(w.world.CreateJoint(&def))->SetLimits(1.0f, -1.0f);
        },
        "lower <= upper");
    EXPECT_DEATH(
        {
            LibraryBodies w;
            b2FrictionJointDef def;
            def.Initialize(w.a, w.b, b2Vec2(1.0f, 0.0f));
            static_cast<b2FrictionJoint*>(w.world.CreateJoint(&def))->SetMaxForce(-1.0f);
        },
        "force >= 0.0f");
}

} // namespace
