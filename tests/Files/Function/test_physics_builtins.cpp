// The physics_* built-ins called through CallBuiltin on the real library:
// how they read their arguments (rounded, truncated, flags), what they
// answer first, their reports, and the numbers they refuse before the
// library sees them.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"

#include "BuiltinTestSupport.h"
#include "PhysicsTestGame.h"
#include "TestSupport.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using test::NaN;
using test::R;

// Stands for the overflowed numbers a game can compute. The refusal test passes it as a box height
// and as a force, next to NaN, zero and negative sizes.
constexpr double INF = std::numeric_limits<double>::infinity();

// Pieces of the expected report texts, matched inside a longer report. W1 breaks off after "for"
// because what follows differs with the built-in that reports.
constexpr char W1[] = "No room is available to create a physics world for";
constexpr char W2[] = "The current room does not have a physics world representation";
constexpr char I1[] = "The instance does not have an associated physics representation";
constexpr char F1[] = "The physics fixture does not exist";
constexpr char J1[] = "A joint does not exist";

// Each test gets a freshly registered built-in table, a small game with two objects that it starts
// when it needs a room, and a capture of the reports. Tests drive the built-ins by name through
// Call or Real, then look at the world, bodies and joints directly to see what the call really
// did.
class PhysicsBuiltins : public testing::Test
{
protected:
    // The values are indexes into game.objects, so their order must match the list built in SetUp:
    // 0 is obj_box and 1 is obj_plain.
    enum : int32_t
    {
        OBJ_BOX,   // a dynamic 16x16 box
        OBJ_PLAIN, // no physics
    };

    void SetUp() override
    {
        {
            test::ConsoleCapture quiet; // the group names InitKVLFunctions writes
            // Registration appends to one shared table, so rows left by another test would shift
            // every id. Emptying the table first makes the numbering start at 0.
            FreeBuiltins();
            InitKVLFunctions();
        }
        writer::ObjectRecord plain;
        plain.name = "obj_plain";
        plain.sprite = 0;
        // The position in this list is the object index that game.Create takes, so a new object
        // belongs at the end, with a matching enum value.
        game.objects = {test::PhysicsBox("obj_box", 1.0f), plain};
    }

    void TearDown() override
    {
        // Buffers live in a global pool, outside the game member. Releasing them here keeps the
        // one made by the particle data test from reaching the next test.
        Buffer_FreeAll();
        FreeBuiltins();
    }

    // Calls built-in `name` as `self`; the result starts undefined, so a
    // member that sets none leaves it so.
    ScriptValue Call(CInstance* self, const char* name, std::vector<ScriptValue> args = {})
    {
        // Fatal gtest assertions need a void function, so an unknown name is only recorded as a
        // failure and the call still goes ahead with the id the lookup left behind.
        int32_t id = FUNCTION_ID_NONE;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        // The compiled calling form takes an array of pointers to the arguments. They point into
        // args, which is this function's own copy and must not grow once the first pointer is
        // taken.
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args)
            pointers.push_back(&arg);
        ScriptValue result = MakeUndefined();
        CallBuiltin(self, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
        return result;
    }

    double Real(CInstance* self, const char* name, std::vector<ScriptValue> args = {})
    {
        // A result of another kind fails here and comes back as NaN. NaN equals nothing, so the
        // caller's comparison fails as well instead of passing on a stray number.
        ScriptValue result = Call(self, name, std::move(args));
        EXPECT_EQ(result.Kind(), VALUE_REAL) << name;
        return result.Kind() == VALUE_REAL ? result.real : NaN;
    }

    // A particle group: a box of the half sizes (pixels) about (x, y).
    double Group(float x, float y, float halfWidth, float halfHeight)
    {
        // The three calls have to run in this order: begin opens a group, box gives it its shape
        // and end creates it. Only the answer of end is kept; it is the slot number the group
        // getters take, 0 for the first group of a world.
        Call(nullptr, "physics_particle_group_begin",
             {R(0), R(0), R(x), R(y), R(0), R(0), R(0), R(0), R(0xFFFFFF), R(1), R(1), R(0)});
        Call(nullptr, "physics_particle_group_box", {R(halfWidth), R(halfHeight), R(0)});
        return Real(nullptr, "physics_particle_group_end");
    }

    // gtest runs TearDown before it destroys the fixture's members, so the game is still there
    // while the buffers and the built-in table are released.
    test::PhysicsTestGame game;
    test::RunErrorCapture errors;
};

// The ties 59.5 and 58.5 become 60 and 58, and 2.5 becomes 2. Rounding halves upwards would give
// 59 and 3 for the last two, and truncating would turn 59.5 into 59.
TEST_F(PhysicsBuiltins, WorldSettingsRoundHalvesToEven)
{
    ASSERT_TRUE(game.Start());
    struct Case
    {
        const char* name;
        double argument;
        int32_t expected;
        // A pointer to the member each built-in should change, so one loop can check different
        // fields of the world.
        int32_t CPhysicsWorld::*field;
    };
    const Case cases[] = {
        {"physics_world_update_speed", 59.5, 60, &CPhysicsWorld::updateSpeed},
        {"physics_world_update_speed", 58.5, 58, &CPhysicsWorld::updateSpeed},
        {"physics_world_update_speed", 30.4, 30, &CPhysicsWorld::updateSpeed},
        {"physics_world_update_iterations", 2.5, 2, &CPhysicsWorld::iterations},
        {"physics_world_update_iterations", 7.6, 8, &CPhysicsWorld::iterations},
    };
    // All cases share one world. Within a field each case expects another number than the case
    // before it, so a call that changed nothing could not pass on the value left over.
    for (const Case& c : cases) {
        Call(nullptr, c.name, {R(c.argument)});
        EXPECT_EQ(game.World()->*c.field, c.expected) << c.name << "(" << c.argument << ")";
    }
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(PhysicsBuiltins, WorldCreateMakesOrRescalesTheRoomsWorld)
{
    game.room.physicsWorld = false;
    // The room starts without a world, so the first create has to make one. The 40 passed here is
    // the number updateSpeed must take from the room later.
    game.Start(40);
    ASSERT_NE(CurrentRoom, nullptr);
    ASSERT_EQ(CurrentRoom->world, nullptr);

    Call(nullptr, "physics_world_create", {R(0.05)});
    // Kept so that the second create can be shown to reuse this same world. Replacing it would
    // drop the bodies and joints already in it.
    CPhysicsWorld* world = CurrentRoom->world;
    ASSERT_NE(world, nullptr);
    EXPECT_FLOAT_EQ(world->scale, 0.05f);
    EXPECT_EQ(world->updateSpeed, 40);
    EXPECT_FLOAT_EQ(world->World()->GetGravity().y, 10.0f);

    // Puts in a value that is neither the old nor the expected one; without it the check for 40
    // after the second create would pass even if create left the speed alone.
    world->updateSpeed = 5;
    Call(nullptr, "physics_world_create", {R(0.2)});
    EXPECT_EQ(CurrentRoom->world, world) << "the world stays";
    EXPECT_FLOAT_EQ(world->scale, 0.2f);
    EXPECT_EQ(world->updateSpeed, 40);

    Call(nullptr, "physics_world_gravity", {R(3), R(-4)});
    EXPECT_FLOAT_EQ(world->World()->GetGravity().x, 3.0f);
    EXPECT_FLOAT_EQ(world->World()->GetGravity().y, -4.0f);
    // The flag is rounded, so 0.6 becomes 1 and pauses, while the tie 0.5 goes to the even 0 and
    // resumes. Pausing first makes the second call's effect visible.
    Call(nullptr, "physics_pause_enable", {R(0.6)});
    EXPECT_TRUE(world->paused);
    Call(nullptr, "physics_pause_enable", {R(0.5)});
    EXPECT_FALSE(world->paused);
    EXPECT_EQ(errors.Reported(), "");
}

// With no room at all most world members report W1, but physics_world_draw_debug reports W2 in
// both situations. Several particle members report under a name that differs from the built-in's
// own, for example physics_particles_draw() for physics_particle_draw, and the table pins those
// spellings as they are.
TEST_F(PhysicsBuiltins, WorldMembersReportAMissingRoomOrWorld)
{
    struct Case
    {
        // False runs the case before any room exists; true runs it in a room that has no physics
        // world.
        bool room;
        const char* name;
        std::vector<double> args;
        const char* report;
    };
    const Case cases[] = {
        {false, "physics_world_create", {0.1}, W1},
        {false, "physics_world_gravity", {0, 10}, W1},
        {false, "physics_world_update_speed", {60}, W1},
        {false, "physics_world_draw_debug", {1}, W2},
        {true, "physics_world_gravity", {0, 10}, W2},
        {true, "physics_world_update_iterations", {4}, W2},
        {true, "physics_world_draw_debug", {1}, W2},
        {true,
         "physics_pause_enable",
         {1},
         "physics_pause_enable() The current room does not have a physics world representation"},
        {true, "physics_particle_count", {}, "physics_particle_count() The current room"},
        {true, "physics_particle_get_radius", {}, "physics_particle_radius() The current room"},
        {true, "physics_particle_draw", {0, 0, 0, 0}, "physics_particles_draw() The current room"},
        {true, "physics_particle_get_data", {0, 2}, "physics_particle_data() The current room"},
        {true, "physics_particle_group_get_x", {0}, "physics_particle_group_get_x() The current room"},
        {true, "physics_joint_delete", {1}, W2},
    };
    // The cases without a room come first.
    ASSERT_EQ(CurrentRoom, nullptr);
    // Has to be set before the game starts inside the loop, or the room would come up with a world
    // and the remaining cases would have nothing to report.
    game.room.physicsWorld = false;
    for (const Case& c : cases) {
        // Starts the game once, at the first case that wants a room. Nothing ends it again in the
        // loop, so a case without a room placed after this point fails the assertion below.
        if (c.room && CurrentRoom == nullptr)
            game.Start();
        ASSERT_EQ(CurrentRoom != nullptr, c.room);
        std::vector<ScriptValue> args;
        for (double value : c.args)
            args.push_back(R(value));
        // Many cases expect the same text, so a report left from the case before could hide one
        // that stays silent.
        errors.Clear();
        Call(nullptr, c.name, std::move(args));
        EXPECT_TRUE(errors.Saw(c.report)) << c.name << ": " << errors.Reported();
        // A missing world is an ordinary report that lets the game run on; it must not be raised
        // as a fatal error.
        EXPECT_EQ(errors.Reported().find("FATAL"), std::string::npos) << c.name;
    }
}

TEST_F(PhysicsBuiltins, BindingAnswersTheFixtureIdOrMinusOne)
{
    ASSERT_TRUE(game.Start());
    // Despite the variable's name this is the object without physics. It begins with no body, so a
    // body found later can only have come from the bind.
    CInstance* box = game.Create(OBJ_PLAIN, 100, 100);
    double fixture = Real(nullptr, "physics_fixture_create");
    Call(nullptr, "physics_fixture_set_circle_shape", {R(fixture), R(8)});
    Call(nullptr, "physics_fixture_set_density", {R(fixture), R(1)});

    // Other (-2) names nobody here and is silent.
    EXPECT_EQ(Real(box, "physics_fixture_bind", {R(fixture), R(-2)}), -1.0);
    EXPECT_EQ(errors.Reported(), "");
    // A bind that finds no target must not leave a body behind.
    EXPECT_EQ(box->physicsObject, nullptr);

    // Self binds through the caller's id; the definition's id is rounded.
    double id = Real(box, "physics_fixture_bind", {R(fixture + 0.4), R(-1)});
    EXPECT_EQ(id, 0.0) << "the instance's first fixture";
    ASSERT_NE(box->physicsObject, nullptr);
    const b2Fixture* made = box->physicsObject->body->GetFixtureList();
    ASSERT_NE(made, nullptr);
    // The definition keeps its size in pixels and the world's scale is applied when the fixture is
    // made: 8 * 0.1 = 0.8.
    EXPECT_FLOAT_EQ(made->GetShape()->m_radius, 0.8f) << "8 pixels at 0.1 m per pixel";

    struct Case
    {
        std::vector<double> args;
        const char* report;
    };
    // Both failures answer -1, the same as the silent case above, so only the report tells them
    // apart. The first has an unknown definition with a valid target, the second a valid
    // definition with an unknown instance.
    const Case cases[] = {
        {{fixture + 100, -1}, F1},
        {{fixture, 123456}, "  is not valid."},
    };
    for (const Case& c : cases) {
        errors.Clear();
        std::vector<ScriptValue> args;
        for (double value : c.args)
            args.push_back(R(value));
        EXPECT_EQ(Real(box, "physics_fixture_bind", std::move(args)), -1.0);
        EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
    }
    // Deleting a definition makes its id unknown again, which the lookup shows by returning null.
    Call(nullptr, "physics_fixture_delete", {R(fixture)});
    EXPECT_EQ(Fixture_Find(static_cast<int32_t>(fixture)), nullptr);
}

// The answer without a body depends on the member: the property getters give -1,
// physics_set_friction and physics_test_overlap give 0, and the force, torque and mass members set
// no result at all.
TEST_F(PhysicsBuiltins, BodyMembersWithoutABodyReportI1AndKeepTheirFirstAnswer)
{
    ASSERT_TRUE(game.Start());
    CInstance* plain = game.Create(OBJ_PLAIN, 50, 50);
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double first; // NaN: no result
    };
    const Case cases[] = {
        {"physics_get_friction", {0}, -1},          {"physics_get_density", {0}, -1},
        {"physics_get_restitution", {0}, -1},       {"physics_set_friction", {0, 1}, 0},
        {"physics_test_overlap", {0, 0, 0, -3}, 0}, {"physics_apply_force", {0, 0, 1, 1}, NaN},
        {"physics_apply_torque", {1}, NaN},         {"physics_mass_properties", {1, 0, 0, 1}, NaN},
    };
    for (const Case& c : cases) {
        errors.Clear();
        std::vector<ScriptValue> args;
        for (double value : c.args)
            args.push_back(R(value));
        ScriptValue result = Call(plain, c.name, std::move(args));
        EXPECT_TRUE(errors.Saw(I1)) << c.name << ": " << errors.Reported();
        // NaN never equals itself, so the marker for "no result" needs its own test. Those cases
        // must keep the undefined value that Call put in before the call.
        if (std::isnan(c.first))
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << c.name;
        else
            EXPECT_EQ(result.real, c.first) << c.name;
    }
}

TEST_F(PhysicsBuiltins, BodyMembersActOnTheCallersBody)
{
    ASSERT_TRUE(game.Start());
    CInstance* box = game.Create(OBJ_BOX, 100, 100);
    // Stands 200 pixels to the right of the caller, far enough that the two 16 pixel boxes do not
    // touch until the overlap test moves one onto the other.
    CInstance* far = game.Create(OBJ_BOX, 300, 100);
    ASSERT_NE(box->physicsObject, nullptr);
    b2Body* body = box->physicsObject->body;

    EXPECT_FLOAT_EQ(Real(box, "physics_get_friction", {R(0.4)}), 0.5f) << "id 0.4 rounds to 0";
    EXPECT_EQ(Real(box, "physics_set_friction", {R(0), R(0.9)}), 0.0);
    EXPECT_FLOAT_EQ(Real(box, "physics_get_friction", {R(0)}), 0.9f);
    // With a body but no such fixture the density is 0, while an instance without a body answers
    // -1.
    EXPECT_EQ(Real(box, "physics_get_density", {R(7)}), 0.0) << "an unknown fixture";

    // An impulse through the centre: no turn, velocity = impulse / mass.
    float mass = body->GetMass();
    Call(box, "physics_apply_impulse", {R(100), R(100), R(mass * 2), R(0)});
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 0.0f);

    // Overlap: placed on the far box, or next to it (targets by id and object).
    EXPECT_EQ(Real(box, "physics_test_overlap", {R(300), R(100), R(45), R(far->id)}), 1.0);
    EXPECT_EQ(Real(box, "physics_test_overlap", {R(200), R(100), R(0), R(far->id)}), 0.0);
    EXPECT_EQ(Real(box, "physics_test_overlap", {R(305), R(95), R(0), R(OBJ_BOX)}), 1.0);
    // An unknown target answers 0 just as a miss does, so the report is what separates the two.
    errors.Clear();
    EXPECT_EQ(Real(box, "physics_test_overlap", {R(0), R(0), R(0), R(999999)}), 0.0);
    EXPECT_TRUE(errors.Saw("physics_test_overlap:   is not valid.")) << errors.Reported();

    // Removing the fixture: 1 for the last target with a body.
    EXPECT_EQ(Real(box, "physics_remove_fixture", {R(box->id), R(0)}), 1.0);
    EXPECT_EQ(Real(box, "physics_remove_fixture", {R(box->id), R(0)}), 0.0);
    // The body outlives its last fixture, so the pointer taken at the start can still be read
    // here.
    EXPECT_EQ(body->GetFixtureList(), nullptr);
}

TEST_F(PhysicsBuiltins, JointCreatorsTakeRoundedFlagsAndReportTheirMember)
{
    ASSERT_TRUE(game.Start());
    CInstance* a = game.Create(OBJ_BOX, 100, 100);
    CInstance* b = game.Create(OBJ_BOX, 120, 100);
    // Exists but has no body, which is a different failure for the joint creators than an id that
    // belongs to nobody.
    CInstance* plain = game.Create(OBJ_PLAIN, 0, 0);
    // Creates the same joint each time except for its two flags. The built-in takes the limit flag
    // before the motor flag, the reverse of this lambda's parameters, so the two change places in
    // the call.
    auto revolute = [&](double motor, double limit) {
        return Real(nullptr, "physics_joint_revolute_create",
                    {R(a->id), R(b->id), R(110), R(100), R(-30), R(30), R(limit), R(5), R(1), R(motor), R(0)});
    };
    struct Case
    {
        double motor, limit;
        bool motorOn, limitOn;
    };
    // The first two cases mirror each other, so a creator that mixed up the flags would fail both.
    // In the third 1.5 rounds to 2, which still counts as on, and 0.5 rounds to 0.
    for (const Case& c : {Case{0.6, 0.4, true, false}, Case{0.4, 0.6, false, true}, Case{1.5, 0.5, true, false}}) {
        double id = revolute(c.motor, c.limit);
        ASSERT_GT(id, 0.0);
        CPhysicsJoint* joint = Joint_Find(static_cast<int32_t>(id));
        ASSERT_NE(joint, nullptr);
        // The wrapper holds the library's base joint. The cast is unchecked and holds only because
        // the creator called above makes revolute joints.
        auto* library = static_cast<b2RevoluteJoint*>(joint->joint);
        EXPECT_EQ(library->IsMotorEnabled(), c.motorOn) << "motor " << c.motor;
        EXPECT_EQ(library->IsLimitEnabled(), c.limitOn) << "limit " << c.limit;
    }

    errors.Clear();
    EXPECT_EQ(Real(nullptr, "physics_joint_weld_create", {R(a->id), R(plain->id), R(0), R(0), R(0), R(0), R(0), R(0)}),
              -1.0);
    EXPECT_TRUE(errors.Saw("physics_joint_weld_create: An instance does not have an associated physics representation"))
        << errors.Reported();
    errors.Clear();
    // The rope creator reports under the name physics_rope_distance_create, not under its own, and
    // the test pins that spelling.
    EXPECT_EQ(Real(nullptr, "physics_joint_rope_create", {R(a->id), R(plain->id), R(0), R(0), R(0), R(0), R(9), R(0)}),
              -1.0);
    EXPECT_TRUE(errors.Saw("physics_rope_distance_create: An instance")) << errors.Reported();
    errors.Clear();
    EXPECT_EQ(Real(nullptr, "physics_joint_distance_create", {R(a->id), R(555555), R(0), R(0), R(0), R(0), R(0)}),
              -1.0);
    EXPECT_TRUE(errors.Saw("Unable to find instance: 555555")) << errors.Reported();

    // The value table and J1.
    double id = revolute(1, 0);
    Call(nullptr, "physics_joint_set_value", {R(id), R(JOINT_VALUE_MOTOR_SPEED), R(2.5)});
    EXPECT_FLOAT_EQ(Real(nullptr, "physics_joint_get_value", {R(id), R(JOINT_VALUE_MOTOR_SPEED)}), 2.5f);
    Call(nullptr, "physics_joint_enable_motor", {R(id), R(0.4)});
    EXPECT_FALSE(static_cast<b2RevoluteJoint*>(Joint_Find(static_cast<int32_t>(id))->joint)->IsMotorEnabled());
    errors.Clear();
    // An unknown joint gives a report and no result, so the value stays undefined and Real could
    // not be used here.
    EXPECT_EQ(Call(nullptr, "physics_joint_get_value", {R(id + 1000), R(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(errors.Saw(J1)) << errors.Reported();
    Call(nullptr, "physics_joint_delete", {R(id)});
    EXPECT_EQ(Joint_Find(static_cast<int32_t>(id)), nullptr);
    // The J1 report from the failed read is still stored; it has to go before the second delete
    // can be shown to say nothing.
    errors.Clear();
    Call(nullptr, "physics_joint_delete", {R(id)});
    EXPECT_EQ(errors.Reported(), "") << "an unknown joint is ignored";
}

TEST_F(PhysicsBuiltins, GroupGettersTruncateWhereTheCountRounds)
{
    ASSERT_TRUE(game.Start());
    // The slots come out as 0, 1 and 2 in the order of creation. The checks below pass fractions
    // of these numbers.
    EXPECT_EQ(Group(0, 0, 20, 20), 0.0);
    EXPECT_EQ(Group(200, 50, 40, 40), 1.0);
    EXPECT_EQ(Group(400, 80, 60, 30), 2.0);
    CPhysicsWorld* world = game.World();
    // If groups 1 and 2 had equal counts or equal x, the reads with 1.9 below could not tell which
    // of them was picked, so the test stops here in that case.
    ASSERT_NE(world->GetParticleGroupCount(1), world->GetParticleGroupCount(2));
    ASSERT_NE(world->GetParticleGroupX(1), world->GetParticleGroupX(2));

    // One argument, two readings: the count rounds 1.9 to slot 2, while the x getter cuts it to
    // slot 1. For y, 2.9 stays at slot 2, where rounding would leave the table. For the mass, -0.9
    // is cut towards zero to slot 0, where rounding or flooring would give -1.
    EXPECT_EQ(Real(nullptr, "physics_particle_group_count", {R(1.9)}), world->GetParticleGroupCount(2));
    EXPECT_FLOAT_EQ(Real(nullptr, "physics_particle_group_get_x", {R(1.9)}), world->GetParticleGroupX(1));
    EXPECT_FLOAT_EQ(Real(nullptr, "physics_particle_group_get_y", {R(2.9)}), world->GetParticleGroupY(2));
    EXPECT_FLOAT_EQ(Real(nullptr, "physics_particle_group_get_mass", {R(-0.9)}), world->GetParticleGroupMass(0));
    EXPECT_EQ(Real(nullptr, "physics_particle_group_get_x", {R(7)}), 0.0) << "a slot outside the table";
    EXPECT_EQ(Real(nullptr, "physics_particle_count"), world->GetParticleCount());
}

TEST_F(PhysicsBuiltins, GroupCircleIgnoresItsSecondArgument)
{
    ASSERT_TRUE(game.Start());
    std::vector<double> counts;
    // Only the second circle argument changes between the passes; radius, centre and the values
    // given to begin stay the same, so any difference in the particle count would come from it.
    for (double unused : {0.0, 999.0, -5.0}) {
        Call(nullptr, "physics_particle_group_begin",
             {R(0), R(0), R(100), R(100), R(0), R(0), R(0), R(0), R(0), R(1), R(1), R(0)});
        Call(nullptr, "physics_particle_group_circle", {R(50), R(unused)});
        double slot = Real(nullptr, "physics_particle_group_end");
        counts.push_back(Real(nullptr, "physics_particle_group_count", {R(slot)}));
    }
    // Without this, three empty groups would also have equal counts and the test would prove
    // nothing.
    EXPECT_GT(counts[0], 0.0);
    EXPECT_EQ(counts[1], counts[0]);
    EXPECT_EQ(counts[2], counts[0]);
}

TEST_F(PhysicsBuiltins, ParticleDataAnswersMinusOneAfterWriting)
{
    ASSERT_TRUE(game.Start());
    EXPECT_EQ(Real(nullptr, "physics_particle_create", {R(0), R(40), R(50), R(0), R(0), R(0xFF), R(1), R(3)}), 0.0);
    int32_t buffer = Buffer_Create(64, 1, 1);
    // The answer is -1 although the data was written, so success can only be seen in the buffer
    // itself: x and y as two floats at its start.
    EXPECT_EQ(Real(nullptr, "physics_particle_get_data", {R(buffer), R(2)}), -1.0);
    float xy[2] = {};
    std::memcpy(xy, Buffer_Get(buffer)->GetData(), sizeof xy);
    EXPECT_FLOAT_EQ(xy[0], 40.0f);
    EXPECT_FLOAT_EQ(xy[1], 50.0f);
    // This output also begins at the start of the buffer, over the x written before, which is why
    // the category is read from the first four bytes again.
    EXPECT_EQ(Real(nullptr, "physics_particle_get_data_particle", {R(0), R(buffer), R(16)}), -1.0);
    int32_t category = 0;
    std::memcpy(&category, Buffer_Get(buffer)->GetData(), sizeof category);
    EXPECT_EQ(category, 3);

    errors.Clear();
    // A missing buffer answers the same -1 as a successful write. A caller can tell them apart
    // only by the report.
    EXPECT_EQ(Real(nullptr, "physics_particle_get_data", {R(buffer + 50), R(2)}), -1.0);
    EXPECT_TRUE(errors.Saw("Illegal Buffer Index")) << errors.Reported();

    // Region deletion from a list of x, y pairs (the odd last value left out).
    double list = Real(nullptr, "ds_list_create");
    for (double value : {0.0, 0.0, 100.0, 0.0, 100.0, 100.0, 0.0, 100.0, 7.0})
        Call(nullptr, "ds_list_add", {R(list), R(value)});
    Call(nullptr, "physics_particle_delete_region_poly", {R(list)});
    // The library only marks particles for deletion and removes them in its next step, so the
    // count is read after one.
    game.Step();
    EXPECT_EQ(Real(nullptr, "physics_particle_count"), 0.0);
    errors.Clear();
    Call(nullptr, "physics_particle_delete_region_poly", {R(list + 9)});
    EXPECT_TRUE(errors.Saw("Data structure with index does not exist.")) << errors.Reported();
}

// Box2D checks its inputs with assertions that can end the whole program, so each built-in has to
// turn such numbers away with a report and leave its target as it was.
TEST_F(PhysicsBuiltins, NumbersTheLibraryWouldAssertOnAreRefused)
{
    ASSERT_TRUE(game.Start());
    CInstance* box = game.Create(OBJ_BOX, 100, 100);
    b2Body* body = box->physicsObject->body;
    double fixture = Real(nullptr, "physics_fixture_create");
    // The definition gets a valid box and density before the refused calls, so the checks after
    // the loop can show that none of them replaced either.
    Call(nullptr, "physics_fixture_set_box_shape", {R(fixture), R(8), R(8)});
    Call(nullptr, "physics_fixture_set_density", {R(fixture), R(2)});

    struct Case
    {
        const char* name;
        std::vector<double> args;
    };
    const Case cases[] = {
        {"physics_fixture_set_density", {fixture, NaN}},
        {"physics_fixture_set_density", {fixture, -1}},
        {"physics_fixture_set_circle_shape", {fixture, 0}},
        {"physics_fixture_set_circle_shape", {fixture, -3}},
        {"physics_fixture_set_box_shape", {fixture, 0, 5}},
        {"physics_fixture_set_box_shape", {fixture, 5, INF}},
        {"physics_fixture_set_friction", {fixture, NaN}},
        {"physics_fixture_add_point", {fixture, NaN, 0}},
        {"physics_world_gravity", {NaN, 10}},
        {"physics_world_create", {0}},
        {"physics_apply_force", {100, 100, INF, 0}},
        {"physics_apply_impulse", {NaN, 100, 1, 0}},
        {"physics_apply_torque", {NaN}},
        {"physics_mass_properties", {NaN, 0, 0, 1}},
        {"physics_set_density", {0, NaN}},
        {"physics_set_density", {0, -2}},
        {"physics_test_overlap", {NaN, 0, 0, -3}},
        {"physics_particle_set_radius", {0}},
        {"physics_particle_create", {0, NaN, 0, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        errors.Clear();
        std::vector<ScriptValue> args;
        for (double value : c.args)
            args.push_back(R(value));
        // The instance with a body is the caller in every case. Without it the force, torque, mass
        // and overlap members would report the missing body instead of their numbers, and the case
        // would pass for the wrong reason.
        Call(box, c.name, std::move(args));
        EXPECT_NE(errors.Reported(), "") << c.name << " refuses its numbers with a report";
        EXPECT_EQ(errors.Reported().find("FATAL"), std::string::npos) << c.name;
    }

    // Nothing took: the definition still binds with its box and density,
    // the world steps and the body stays finite.
    EXPECT_FLOAT_EQ(game.World()->scale, 0.1f);
    EXPECT_EQ(Real(nullptr, "physics_particle_count"), 0.0);
    CInstance* other = game.Create(OBJ_PLAIN, 300, 300);
    // A fresh instance without a body makes 0 the expected fixture number, and its density of 2
    // shows that neither NaN nor -1 was stored in the definition.
    EXPECT_EQ(Real(other, "physics_fixture_bind", {R(fixture), R(-1)}), 0.0);
    EXPECT_FLOAT_EQ(other->physicsObject->body->GetFixtureList()->GetDensity(), 2.0f);
    // A NaN or infinite force kept by the body would reach its position once the world steps, and
    // from there the instance's x and y.
    game.Step(10);
    EXPECT_TRUE(body->GetPosition().IsValid());
    EXPECT_TRUE(std::isfinite(box->x) && std::isfinite(box->y));
}

} // namespace
