/*
 * Exercises the script-visible variables of one instance by name: a value goes in through the
 * write helpers, and the tests check either what the read helpers return or the instance field
 * behind the name. Two fixtures split the work. The first runs against a table with a single
 * sprite, so bounding boxes and sizes have known numbers; the second replaces the physics services
 * with lambdas around one global fake body. The sprite table, the depth-change list, the physics
 * hooks and the current room are global, so the fixtures install or reset them around the tests.
 */
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using test::ReadReal;
using test::WriteReal;

// One sprite, 16 x 8 pixels with its origin at (8, 4) and 4 frames.
class OneSprite final : public ISpriteTable
{
public:
    // The mask edges are inclusive: 0 to 15 spans 16 pixels and 0 to 7 spans 8. Sprite 0 is the
    // one that exists; for other indices the call returns false and leaves the caller's struct
    // untouched.
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override
    {
        if (sprite != 0)
            return false;
        *info =
            SpriteMaskInfo{.left = 0, .top = 0, .right = 15, .bottom = 7, .originX = 8, .originY = 4, .frameCount = 4};
        return true;
    }
};

// Matches the signature of the spriteSize hook. It gives the same 16 x 8 as the mask table,
// because the sizes come through this hook and the mask through the table, and the two have to
// agree.
bool OneSpriteSize(int32_t sprite, int32_t* width, int32_t* height)
{
    if (sprite != 0)
        return false;
    *width = 16;
    *height = 8;
    return true;
}

class InstanceVariables : public testing::Test
{
protected:
    void SetUp() override { Sprite_SetTable(&sprites); }
    void TearDown() override
    {
        // The global table pointer refers to a member of this fixture, so it is cleared before the
        // fixture is destroyed and the pointer would dangle.
        Sprite_SetTable(nullptr);
        // A depth change leaves the address of self in the registry's list. Resetting it here
        // drops that address while self still exists and gives the next test an empty list.
        InstanceRegistry_Reset();
    }

    test::BuiltinTable table;
    OneSprite sprites;
    CInstance self;
};

TEST_F(InstanceVariables, SpeedsGiveDirectionAndSpeed)
{
    // The y axis points down, so a vspeed of -4 moves up and counts as positive for the angle:
    // atan2(4, 3) is 53.130 degrees, and the speed is sqrt(9 + 16) = 5.
    WriteReal(&self, "hspeed", 3);
    WriteReal(&self, "vspeed", -4);
    EXPECT_NEAR(ReadReal(&self, "direction"), 53.130, 0.001);
    EXPECT_EQ(ReadReal(&self, "speed"), 5.0);

    // With both components zero there is no angle left to compute. The direction must then read 0
    // and not keep a value from the earlier speeds.
    WriteReal(&self, "hspeed", 0);
    WriteReal(&self, "vspeed", 0);
    EXPECT_EQ(ReadReal(&self, "direction"), 0.0);
    EXPECT_EQ(ReadReal(&self, "speed"), 0.0);
}

TEST_F(InstanceVariables, DirectionIsBroughtIntoOneTurnAndDrivesTheSpeeds)
{
    struct Case
    {
        double written, read;
    };
    // One turn runs from 0 up to but not including 360: 450 - 360 = 90, -90 + 360 = 270, 360
    // itself becomes 0, and 725 - 720 = 5. No speed has been written yet, so the direction has to
    // be stored by itself and cannot be derived from hspeed and vspeed.
    for (Case k : {Case{450, 90}, Case{-90, 270}, Case{360, 0}, Case{725, 5}}) {
        WriteReal(&self, "direction", k.written);
        EXPECT_EQ(ReadReal(&self, "direction"), k.read) << k.written;
    }

    // Setting the direction must recompute both components from the stored speed: 2 * cos 90 gives
    // 0 and -2 * sin 90 gives -2. The comparisons are exact, so a tiny non-zero cosine would fail
    // the first one.
    WriteReal(&self, "speed", 2);
    WriteReal(&self, "direction", 90);
    EXPECT_EQ(ReadReal(&self, "hspeed"), 0.0) << "the cosine's residue is snapped";
    EXPECT_EQ(ReadReal(&self, "vspeed"), -2.0);
}

TEST_F(InstanceVariables, WritingTheSpeedItAlreadyHasChangesNothing)
{
    WriteReal(&self, "speed", 3);
    // Computing the box clears the dirty flag, and the assertion makes sure of it. A flag found
    // set afterwards can then come from the second write alone.
    self.Compute_BoundingBox();
    ASSERT_FALSE(self.bboxDirty);
    WriteReal(&self, "speed", 3);
    EXPECT_FALSE(self.bboxDirty) << "not even the bounding-box flag";
}

TEST_F(InstanceVariables, TheBoundingBoxFollowsThePositionAndTheScale)
{
    // The origin is subtracted from the position and the mask edge added: left 100 - 8 + 0 = 92,
    // right 100 - 8 + 15 = 107, top 50 - 4 + 0 = 46, bottom 50 - 4 + 7 = 53.
    WriteReal(&self, "sprite_index", 0);
    WriteReal(&self, "x", 100);
    WriteReal(&self, "y", 50);
    EXPECT_EQ(ReadReal(&self, "bbox_left"), 92.0);
    EXPECT_EQ(ReadReal(&self, "bbox_right"), 107.0);
    EXPECT_EQ(ReadReal(&self, "bbox_top"), 46.0);
    EXPECT_EQ(ReadReal(&self, "bbox_bottom"), 53.0);

    WriteReal(&self, "x", 200);
    EXPECT_EQ(ReadReal(&self, "bbox_left"), 192.0) << "read right after the move";
    EXPECT_EQ(ReadReal(&self, "y"), 50.0) << "the other coordinate stays";
    // Scaling applies around the origin and keeps the right edge inclusive. Left is 200 - 8 * 2 =
    // 184; right is 200 + (16 - 8) * 2 - 1 = 215, so the box covers 32 pixels.
    WriteReal(&self, "image_xscale", 2);
    EXPECT_EQ(ReadReal(&self, "bbox_left"), 184.0);
    EXPECT_EQ(ReadReal(&self, "bbox_right"), 215.0);
}

TEST_F(InstanceVariables, SpriteSizesAndOffsetsFollowTheScale)
{
    BuiltinVariableServices.spriteSize = OneSpriteSize;
    EXPECT_EQ(ReadReal(&self, "sprite_width"), 0.0) << "without a sprite";
    EXPECT_EQ(ReadReal(&self, "sprite_xoffset"), 0.0);
    EXPECT_EQ(ReadReal(&self, "image_number"), 0.0);

    WriteReal(&self, "sprite_index", 0);
    WriteReal(&self, "image_xscale", 2);
    // A negative scale carries its sign into the results: height 8 * -0.5 = -4 and y offset 4 *
    // -0.5 = -2. Code that uses these sizes cannot assume they are positive.
    WriteReal(&self, "image_yscale", -0.5);
    EXPECT_EQ(ReadReal(&self, "sprite_width"), 32.0);
    EXPECT_EQ(ReadReal(&self, "sprite_height"), -4.0);
    EXPECT_EQ(ReadReal(&self, "sprite_xoffset"), 16.0);
    EXPECT_EQ(ReadReal(&self, "sprite_yoffset"), -2.0);
    EXPECT_EQ(ReadReal(&self, "image_number"), 4.0);

    // The field is set directly to a frame that is valid among sprite 0's four. Sprite 7 is not in
    // the table and so has no frames, which puts 3.5 out of range.
    self.imageIndex = 3.5f;
    WriteReal(&self, "sprite_index", 7);
    EXPECT_EQ(ReadReal(&self, "image_index"), 0.0) << "a frame the new sprite lacks goes back to 0";
    EXPECT_EQ(ReadReal(&self, "sprite_width"), 0.0) << "no such sprite";
}

// image_single reads -1 while the animation runs and the frame number while it stands still.
// Writing a frame sets image_index and stops the speed; writing -1 sets the speed to 1, not back
// to the earlier 0.5, and leaves the frame at 2.
TEST_F(InstanceVariables, ImageSingleStopsAndStartsTheAnimation)
{
    WriteReal(&self, "image_speed", 0.5);
    EXPECT_EQ(ReadReal(&self, "image_single"), -1.0);
    WriteReal(&self, "image_single", 2);
    EXPECT_EQ(ReadReal(&self, "image_index"), 2.0);
    EXPECT_EQ(ReadReal(&self, "image_speed"), 0.0);
    EXPECT_EQ(ReadReal(&self, "image_single"), 2.0);
    WriteReal(&self, "image_single", -1);
    EXPECT_EQ(ReadReal(&self, "image_speed"), 1.0);
    EXPECT_EQ(ReadReal(&self, "image_index"), 2.0);
}

TEST_F(InstanceVariables, AlarmsOutsideTheTwelveAreAlarmZero)
{
    WriteReal(&self, "alarm", 30, 3);
    EXPECT_EQ(self.alarms[3], 30);
    EXPECT_EQ(ReadReal(&self, "alarm", 3), 30.0);
    // Each round writes a new number, 101 for index 12, 102 for -1 and 103 for no index, so a
    // value left over from the round before cannot satisfy the checks.
    int32_t written = 100;
    for (int32_t index : {12, -1, ARRAY_NO_INDEX}) {
        written++;
        WriteReal(&self, "alarm", written, index);
        EXPECT_EQ(self.alarms[0], written) << index;
        EXPECT_EQ(ReadReal(&self, "alarm", index), written) << index;
    }
    EXPECT_EQ(ReadReal(&self, "alarm", 11), -1.0) << "unset";
    WriteReal(&self, "alarm", 2.5, 1);
    EXPECT_EQ(self.alarms[1], 2) << "halves to even";
}

TEST_F(InstanceVariables, FlagsTakeTheirOwnRules)
{
    struct Case
    {
        const char* name;
        double written;
        bool expected;
    };
    // The flags differ on negative numbers: -1 turns solid on but leaves timeline_running off.
    // Around one half they agree, with 0.5 still off and 0.6 on.
    const Case cases[] = {
        {"solid", -1, true},
        {"solid", 0.4, false},
        {"solid", 0.6, true},
        {"visible", 0.5, false},
        {"visible", 1.5, true},
        {"persistent", 2, true},
        {"timeline_running", -1, false},
        {"timeline_running", 0.5, false},
        {"timeline_running", 0.6, true},
        {"timeline_loop", 2, true},
        {"timeline_loop", 0, false},
    };
    for (const Case& k : cases) {
        // Without this first write, a flag that already had the expected state would pass even if
        // the tested write did nothing.
        WriteReal(&self, k.name, k.expected ? 0 : 1); // start from the other state
        ASSERT_TRUE(WriteReal(&self, k.name, k.written));
        EXPECT_EQ(ReadReal(&self, k.name), k.expected ? 1.0 : 0.0) << k.name << " = " << k.written;
    }
}

TEST_F(InstanceVariables, FieldsAreSinglePrecisionAndWholeNumbersRoundHalvesToEven)
{
    struct Case
    {
        const char* name;
        double written, read;
    };
    // 0.1 and 0.3 have no exact binary form, so they come back as the nearest float widened to
    // double, while 1.25 survives unchanged. Whole-number fields round halves to the even
    // neighbour: 2.5 to 2, 3.5 to 4, -7.5 to -8. The two path positions are held within 0 to 1,
    // whereas path_speed may be negative.
    const Case cases[] = {
        {"xprevious", 0.1, static_cast<double>(0.1f)},
        {"gravity", 1.25, 1.25},
        {"image_alpha", 0.3, static_cast<double>(0.3f)},
        {"mask_index", 2.5, 2},
        {"mask_index", 3.5, 4},
        {"path_endaction", -7.5, -8},
        {"timeline_index", 1.5, 2},
        {"image_blend", 255.5, 256},
        {"path_position", 1.5, 1},
        {"path_position", -0.2, 0},
        {"path_positionprevious", 2, 1},
        {"path_speed", -3, -3},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(WriteReal(&self, k.name, k.written)) << k.name;
        EXPECT_EQ(ReadReal(&self, k.name), k.read) << k.name << " = " << k.written;
    }
}

TEST_F(InstanceVariables, ADepthChangeIsQueuedOnceAndOnlyWhenItChanges)
{
    WriteReal(&self, "depth", 0);
    EXPECT_TRUE(InstanceRegistry.DepthChangeList.Empty()) << "the depth it already has";
    // Two changes leave a single entry, because the list holds the instance and not a depth.
    // Whoever works through the list finds the latest value, -20, on the instance itself.
    WriteReal(&self, "depth", -10);
    WriteReal(&self, "depth", -20);
    EXPECT_EQ(ReadReal(&self, "depth"), -20.0);
    ASSERT_EQ(InstanceRegistry.DepthChangeList.Size(), 1u);
    EXPECT_EQ(InstanceRegistry.DepthChangeList[0], &self);
}

TEST_F(InstanceVariables, StringsAreRefusedAndChangeNothing)
{
    test::RunErrorCapture errors;
    self.x = 5.0f;
    // The text would parse as a number, which shows that the refusal depends on the kind of the
    // value and not on its content.
    EXPECT_FALSE(test::WriteText(&self, "x", "12"));
    EXPECT_EQ(self.x, 5.0f);
    EXPECT_TRUE(errors.Saw("Variable x incorrect type expecting a Number")) << errors.Reported();
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_NONE) << "not fatal";

    errors.Clear();
    EXPECT_FALSE(test::Write(&self, "alarm", MakeUndefined(), 2));
    EXPECT_EQ(self.alarms[2], -1);
    EXPECT_TRUE(errors.Saw("Variable alarm incorrect type")) << errors.Reported();

    EXPECT_TRUE(test::Write(&self, "speed", MakeInt32(4))) << "whole-number kinds are numbers";
    EXPECT_EQ(self.GetSpeed(), 4.0f);
    EXPECT_TRUE(test::Write(&self, "depth", MakeInt64(-3)));
    EXPECT_EQ(self.depth, -3.0f);
}

TEST_F(InstanceVariables, ReadOnlyIdentityRefusesWrites)
{
    // The identity fields are set directly, since writes by name are refused. The reads below then
    // prove that the refused values of 5 did not get through.
    self.id = 100123;
    self.objectIndex = 4;
    EXPECT_FALSE(WriteReal(&self, "id", 5));
    EXPECT_FALSE(WriteReal(&self, "object_index", 5));
    EXPECT_FALSE(WriteReal(&self, "path_index", 5));
    EXPECT_EQ(ReadReal(&self, "id"), 100123.0);
    EXPECT_EQ(ReadReal(&self, "object_index"), 4.0);
    EXPECT_EQ(ReadReal(&self, "path_index"), -1.0);
}

TEST_F(InstanceVariables, WithoutAnInstanceReadsAndWritesFail)
{
    // Starts as true so that the false checked below has to come from the call.
    bool ok = true;
    ScriptValue out = test::ReadVariable(nullptr, "x", ARRAY_NO_INDEX, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
    EXPECT_FALSE(WriteReal(nullptr, "x", 1));
}

// ---------------------------------------------------------------------------
// Physics, against a body that records what it is given
// ---------------------------------------------------------------------------

struct FakeBody
{
    PhysicsBodyReading state;
    // The position and velocity setters record into the same setX and setY, so a test must check
    // them before its next write through either one.
    float setX = 0.0f, setY = 0.0f, setAngle = 0.0f;
    int calls = 0;
};

FakeBody g_body;
// These two are opaque handles, not real physics objects: they may be passed around and compared
// but not dereferenced. The world borrows the address of a member so that its handle differs from
// the body's.
CPhysicsObject* const BODY = reinterpret_cast<CPhysicsObject*>(&g_body);
CPhysicsWorld* const WORLD = reinterpret_cast<CPhysicsWorld*>(&g_body.calls);

class PhysicsVariables : public testing::Test
{
protected:
    void SetUp() override
    {
        // The body is global, because the lambdas below capture nothing, so recorded calls and
        // state from the previous test are wiped here.
        g_body = FakeBody{};
        PhysicsVariableServices.readBody = [](CPhysicsObject* body, PhysicsBodyReading* out) {
            EXPECT_EQ(body, BODY);
            *out = g_body.state;
            return true;
        };
        // The scale is metres per pixel: reads divide by 0.1 and writes multiply by it.
        PhysicsVariableServices.worldScale = [](CPhysicsWorld*) { return 0.1f; };
        PhysicsVariableServices.setPosition = [](CPhysicsObject*, float x, float y) {
            g_body.setX = x;
            g_body.setY = y;
            g_body.calls++;
        };
        PhysicsVariableServices.setLinearVelocity = [](CPhysicsObject*, float x, float y) {
            g_body.setX = x;
            g_body.setY = y;
            g_body.calls++;
        };
        PhysicsVariableServices.setRotation = [](CPhysicsObject*, float radians) {
            g_body.setAngle = radians;
            g_body.calls++;
        };
        // Unlike the other setters, this one changes the state that readBody hands out.
        PhysicsVariableServices.setBullet = [](CPhysicsObject*, bool on) {
            g_body.state.bullet = on;
            g_body.calls++;
        };
        PhysicsVariableServices.collisionPointCount = [](CPhysicsWorld*, CInstance*) { return 2; };
        PhysicsVariableServices.collisionPoint = [](CPhysicsWorld*, CInstance*, int32_t n, float* x, float* y) {
            if (n < 0 || n >= 2)
                return false;
            *x = 10.0f + static_cast<float>(n);
            *y = 20.0f;
            return true;
        };
        room.world = WORLD;
        // Body velocities are per second; the room speed of 30 steps per second turns them into
        // the per-step phy_speed values.
        room.speed = 30;
        CurrentRoom = &room;
        self.physicsObject = BODY;
    }
    void TearDown() override
    {
        // Stand-ins, not objects the room and instance could delete.
        room.world = nullptr;
        self.physicsObject = nullptr;
        CurrentRoom = nullptr;
    }

    test::BuiltinTable table;
    CRoom room;
    CInstance self;
};

TEST_F(PhysicsVariables, ReadsConvertTheWorldsUnits)
{
    // Pi / 2 radians read as 90 degrees, and 3 metres / 0.1 as 30 pixels. A velocity of 6 is 60
    // pixels per second, or 2 per step at 30 steps per second. The inertia is moved from the
    // centre of mass to the origin by adding mass times squared distance: 1 + 2 * (9 + 16) = 51.
    g_body.state.angle = static_cast<float>(std::numbers::pi / 2);
    g_body.state.x = 3.0f;
    g_body.state.linearVelocityX = 6.0f;
    g_body.state.linearVelocityY = 8.0f;
    g_body.state.mass = 2.0f;
    g_body.state.inertia = 1.0f;
    g_body.state.localCentreX = 3.0f;
    g_body.state.localCentreY = 4.0f;
    g_body.state.type = 2;
    g_body.state.awake = false;

    EXPECT_NEAR(ReadReal(&self, "phy_rotation"), 90.0, 1e-4);
    EXPECT_NEAR(ReadReal(&self, "phy_position_x"), 30.0, 1e-4) << "metres / scale";
    EXPECT_NEAR(ReadReal(&self, "phy_linear_velocity_x"), 60.0, 1e-4);
    EXPECT_NEAR(ReadReal(&self, "phy_speed_x"), 2.0, 1e-4) << "per step at room speed 30";
    EXPECT_NEAR(ReadReal(&self, "phy_speed"), std::sqrt(2.0 * 2.0 + (80.0 / 30) * (80.0 / 30)), 1e-4);
    EXPECT_EQ(ReadReal(&self, "phy_inertia"), 1.0 + 2.0 * 25.0) << "about the body's origin";
    EXPECT_EQ(ReadReal(&self, "phy_dynamic"), 1.0);
    EXPECT_EQ(ReadReal(&self, "phy_kinematic"), 0.0);
    EXPECT_EQ(ReadReal(&self, "phy_sleeping"), 1.0);
}

TEST_F(PhysicsVariables, WritesKeepTheOtherComponent)
{
    // The position setter takes both coordinates at once, so writing one must first read the body
    // and pass the other back unchanged. Here 50 pixels * 0.1 gives 5 metres, while y stays at 2
    // metres without being converted again.
    g_body.state.x = 1.0f;
    g_body.state.y = 2.0f;
    ASSERT_TRUE(WriteReal(&self, "phy_position_x", 50));
    EXPECT_FLOAT_EQ(g_body.setX, 5.0f);
    EXPECT_EQ(g_body.setY, 2.0f);

    // The velocity setter also takes a pair: 1 pixel per step * 0.1 * 30 gives 3 metres per second
    // for y, and the body's x velocity of 4 is passed along.
    g_body.state.linearVelocityX = 4.0f;
    ASSERT_TRUE(WriteReal(&self, "phy_speed_y", 1));
    EXPECT_EQ(g_body.setX, 4.0f);
    EXPECT_FLOAT_EQ(g_body.setY, 3.0f) << "pixels per step x scale x room speed";

    ASSERT_TRUE(WriteReal(&self, "phy_rotation", 180));
    EXPECT_NEAR(g_body.setAngle, std::numbers::pi, 1e-6);

    ASSERT_TRUE(WriteReal(&self, "phy_bullet", 0.6));
    EXPECT_TRUE(g_body.state.bullet);
    ASSERT_TRUE(WriteReal(&self, "phy_bullet", 0.5));
    EXPECT_FALSE(g_body.state.bullet) << "on only above 0.5";
}

TEST_F(PhysicsVariables, WithoutABodyOrAWorldNothingIsReadOrWritten)
{
    self.physicsObject = nullptr;
    self.x = 12.0f;
    bool ok = true;
    // The marker value 99 shows whether a failed read touches the caller's variable, which is why
    // GetVariable is called directly here.
    ScriptValue out = MakeReal(99.0);
    ASSERT_FALSE(GetVariable(&self, test::BuiltinId("phy_position_x"), ARRAY_NO_INDEX, &out));
    EXPECT_EQ(out.real, 99.0) << "the value read is left as it was";
    EXPECT_FALSE(WriteReal(&self, "phy_position_x", 40));
    EXPECT_EQ(self.x, 12.0f) << "the instance keeps its x";
    EXPECT_EQ(g_body.calls, 0);

    // The body is back but the world is gone, which separates the variables that need only the
    // body from those that also need the scale or the collisions.
    self.physicsObject = BODY;
    room.world = nullptr;
    test::ReadVariable(&self, "phy_rotation", ARRAY_NO_INDEX, &ok);
    EXPECT_TRUE(ok) << "the angle needs no world";
    test::ReadVariable(&self, "phy_position_x", ARRAY_NO_INDEX, &ok);
    EXPECT_FALSE(ok) << "positions need the world's scale";
    test::ReadVariable(&self, "phy_collision_points", ARRAY_NO_INDEX, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(PhysicsVariables, CollisionPointsComeFromTheWorld)
{
    self.physicsObject = nullptr; // the collision variables need only the world
    EXPECT_EQ(ReadReal(&self, "phy_collision_points"), 2.0);
    EXPECT_EQ(ReadReal(&self, "phy_collision_x", 1), 11.0);
    EXPECT_EQ(ReadReal(&self, "phy_collision_y", 1), 20.0);
    EXPECT_EQ(ReadReal(&self, "phy_collision_x"), 10.0) << "no index: the first point";
    // The fake world offers points 0 and 1, so index 2 equals the count and is the first one to
    // fail.
    bool ok = true;
    test::ReadVariable(&self, "phy_collision_x", 2, &ok);
    EXPECT_FALSE(ok) << "a point the collision lacks";
    test::ReadVariable(&self, "phy_col_normal_x", 0, &ok);
    EXPECT_FALSE(ok) << "the world offers no normals";
}

} // namespace
