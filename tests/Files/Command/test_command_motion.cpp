// Place tests, moves by rule, bounces, motion, distances and collision
// queries over blocks with rectangular masks.
#include "Files/Command/Command_Instance.h"
#include "Files/Command/Command_Motion.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"

#include "CommandTestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using test::Call;
using test::CommandGame;

using test::SELF, test::OTHER, test::ALL, test::NOONE;

// Places a 16x16 mover at (100, 100) before each test. Its box is 100..115 both ways, and the
// expected numbers below follow from such inclusive edges.
class Motion : public testing::Test
{
protected:
    void SetUp() override { mover = world.Make(CommandGame::MOVER, 100, 100); }

    // A column of blocks at x from y = 0 to the bottom of the room.
    void Wall(float x)
    {
        // Fifteen blocks, at y = 0 to 224, cover the full height of 240 without a gap.
        for (float y = 0; y < CommandGame::ROOM_HEIGHT; y += 16)
            world.Make(CommandGame::BLOCK, x, y);
    }

    static void Motion_(CInstance* instance, float h, float v)
    {
        instance->SetHSpeed(h);
        instance->SetVSpeed(v);
    }

    CommandGame world;
    CInstance* mover = nullptr; // 16x16 at (100, 100)
};

TEST_F(Motion, PlaceTestsLookAtSolidOrAllInstancesAndPutSelfBack)
{
    CInstance* block = world.Make(CommandGame::BLOCK, 140, 100);
    CInstance* plate = world.Make(CommandGame::PLATE, 100, 140);
    struct Case
    {
        float x, y;
        bool free, empty;
    };
    // At x = 125 the mover ends at 140, the block's first column; at 124 it ends at 139 and is
    // clear. At y = 125 it meets the plate, which is not solid: the place is free but not empty.
    const Case cases[] = {
        {100, 100, true, true},  {125, 100, false, false}, {124, 100, true, true},
        {100, 125, true, false}, {0, 0, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(F_PlaceFree, mover, nullptr, {c.x, c.y}), c.free) << c.x << "," << c.y;
        EXPECT_EQ(Call(F_PlaceEmpty, mover, nullptr, {c.x, c.y}), c.empty) << c.x << "," << c.y;
        EXPECT_EQ(PlaceFree(mover, c.x, c.y), c.free);
    }
    EXPECT_EQ(mover->x, 100.0f);
    EXPECT_EQ(mover->y, 100.0f);

    EXPECT_EQ(Call(F_PlaceMeeting, mover, plate, {100, 125, OTHER}), 1.0) << "other as its id";
    EXPECT_EQ(Call(F_PlaceMeeting, mover, plate, {100, 125, CommandGame::BLOCK}), 0.0);
    EXPECT_EQ(Call(F_PlaceMeeting, mover, plate, {130, 100, double(block->id)}), 1.0);
    // The mover does overlap itself at this place, so the 0 comes from leaving the caller out.
    EXPECT_EQ(Call(F_PlaceMeeting, mover, plate, {100, 100, SELF}), 0.0) << "never itself";
    block->deactivated = true;
    EXPECT_EQ(Call(F_PlaceFree, mover, nullptr, {125, 100}), 1.0) << "deactivated instances are skipped";
}

// place_meeting reads numbers of every kind as Reals, and anything else
// (or nothing) as 0.
TEST_F(Motion, PlaceMeetingReadsItsArgumentsOfEveryKind)
{
    CInstance* block = world.Make(CommandGame::BLOCK, 140, 100);
    CInstance* plate = world.Make(CommandGame::PLATE, 100, 140);
    struct Case
    {
        const char* what;
        std::vector<ScriptValue> args;
        double met;
    };
    // The special ids must work as whole numbers too: -2 is the plate through other, -1 is the
    // caller. A text or undefined coordinate moves the tested place to 0 on that axis, away from
    // the block, and raises no error.
    const Case cases[] = {
        {"whole numbers", {MakeInt32(130), MakeInt64(100), MakeInt32(CommandGame::BLOCK)}, 1.0},
        {"a long id", {MakeReal(130), MakeReal(100), MakeInt64(block->id)}, 1.0},
        {"other as a whole number", {MakeInt32(100), MakeInt32(125), MakeInt32(-2)}, 1.0},
        {"self as a whole number", {MakeInt32(100), MakeInt32(100), MakeInt32(-1)}, 0.0},
        {"x as text reads 0", {MakeString("130"), MakeReal(100), MakeReal(CommandGame::BLOCK)}, 0.0},
        {"y undefined reads 0", {MakeReal(130), MakeUndefined(), MakeReal(CommandGame::BLOCK)}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(test::CallValues(F_PlaceMeeting, mover, plate, c.args), c.met) << c.what;
    // Moved to where y reads 0, the block is met there.
    block->SetPosition(140, 0);
    EXPECT_EQ(test::CallValues(F_PlaceMeeting, mover, plate, {MakeReal(130), MakeUndefined(), MakeReal(block->id)}),
              1.0);
    EXPECT_EQ(mover->x, 100.0f);
    EXPECT_EQ(mover->y, 100.0f);
}

TEST_F(Motion, MoveContactSolidStopsInFrontOfTheFirstSolid)
{
    world.Make(CommandGame::BLOCK, 200, 100);
    world.Make(CommandGame::PLATE, 150, 100); // not solid: passed through
    // A distance of 0 means no limit of its own. The mover passes the plate and stops at 184,
    // where its box ends at 199, one short of the block.
    Call(F_MoveContactSolid, mover, nullptr, {0, 0});
    EXPECT_EQ(mover->x, 184.0f);
    EXPECT_EQ(mover->y, 100.0f);

    // Going left, the mover stops at 166, directly after the plate's last column 165. The -1 does
    // not limit the move either.
    Call(F_MoveContactAll, mover, nullptr, {180, -1});
    EXPECT_EQ(mover->x, 166.0f) << "back to the plate, which stops it now";

    // Its row, 200..215, holds no other instance, so only the built-in limit of 1000 steps ends
    // the move.
    CInstance* free = world.Make(CommandGame::MOVER, 0, 200);
    Call(F_MoveContactSolid, free, nullptr, {0, 0});
    EXPECT_EQ(free->x, 1000.0f) << "1000 pixels without a limit";
    // 10.5 rounds to 10, so the mover goes from 1000 to 990.
    Call(F_MoveContactSolid, free, nullptr, {180, 10.5});
    EXPECT_EQ(free->x, 990.0f) << "the limit rounded, halves to even";
    // Direction 90 is up, which lowers y: 200 - 1000 is -800.
    Call(F_MoveContactSolid, free, nullptr, {90, 0});
    EXPECT_EQ(free->x, 990.0f);
    EXPECT_EQ(free->y, -800.0f) << "the room's edges do not stop it";
}

TEST_F(Motion, MoveContactFromInsideASolidMovesOutInstead)
{
    // The block covers 110..125 and overlaps the mover's 100..115, so the mover starts inside it.
    world.Make(CommandGame::BLOCK, 110, 100);
    Call(F_MoveContactSolid, mover, nullptr, {180, 0});
    EXPECT_EQ(mover->x, 100.0f) << "not free where it stands";
    // When the start is not free, this one moves along the direction until it is: at 94 the box
    // ends at 109, just before the block.
    Call(F_MoveContact, mover, nullptr, {180});
    EXPECT_EQ(mover->x, 94.0f) << "moved out to the left";
    Call(F_MoveContact, mover, nullptr, {0});
    EXPECT_EQ(mover->x, 94.0f) << "free: moves to contact, which it is in";
}

TEST_F(Motion, MoveOutsideMovesAtMostTheDistance)
{
    world.Make(CommandGame::PLATE, 100, 100);
    // The plate lies exactly under the mover but is not solid, so the solid version has nothing to
    // leave.
    Call(F_MoveOutsideSolid, mover, nullptr, {0, 5});
    EXPECT_EQ(mover->x, 100.0f) << "free of solids already";
    // Five pixels are not enough to leave the plate, and the mover stays at 105, still overlapping
    // it.
    Call(F_MoveOutsideAll, mover, nullptr, {0, 5});
    EXPECT_EQ(mover->x, 105.0f);
    // Without a limit it goes on to 116, the first place past the plate's last column 115.
    Call(F_MoveOutsideAll, mover, nullptr, {0, 0});
    EXPECT_EQ(mover->x, 116.0f);
    // The mover is clear already, and the command answers true in that case.
    EXPECT_TRUE(Command_MoveOutside(mover, 0, 3, true));
}

TEST_F(Motion, PlainBounceNegatesTheBlockedAxes)
{
    // Moving right by 4 would put the box at 104..119, into the wall at 118. Moving down by 2
    // alone is clear, so only the horizontal speed is turned.
    Wall(118);
    Motion_(mover, 4, 2);
    Call(F_MoveBounceSolid, mover, nullptr, {0});
    EXPECT_EQ(mover->hSpeed, -4.0f);
    EXPECT_EQ(mover->vSpeed, 2.0f);

    CInstance* ball = world.Make(CommandGame::MOVER, 20, 20);
    // Either axis alone is clear, as the ball's box reaches 39 on one axis and ends at 35 on the
    // other. Only both together reach the block at 38, so neither axis can be blamed and both are
    // negated.
    world.Make(CommandGame::BLOCK, 38, 38);
    Motion_(ball, 4, 4);
    Call(F_MoveBounceAll, ball, nullptr, {0.4});
    EXPECT_EQ(ball->hSpeed, -4.0f) << "only the corner ahead: both negated";
    EXPECT_EQ(ball->vSpeed, -4.0f);
}

TEST_F(Motion, PreciseBounceTurnsByTheFreeDirectionsAround)
{
    Motion_(mover, 4, 0);
    // The argument 1 asks for the precise bounce, which probes around the mover instead of testing
    // the two axes.
    Call(F_MoveBounceSolid, mover, nullptr, {1});
    EXPECT_EQ(mover->GetDirection(), 0.0f) << "nothing around: unchanged";
    EXPECT_EQ(mover->GetSpeed(), 4.0f);

    Wall(118);
    // With the whole right side blocked the direction turns from 0 to 180, while the speed keeps
    // its size.
    Call(F_MoveBounceSolid, mover, nullptr, {1});
    EXPECT_EQ(mover->GetDirection(), 180.0f);
    EXPECT_EQ(mover->GetSpeed(), 4.0f);
}

TEST_F(Motion, BounceFromInsideGoesBackToThePreviousPosition)
{
    // The mover overlaps the block where it stands. At its previous x = 90 the box ends at 105 and
    // is clear, and a step of 12 from there hits the block again, so the speed is negated as well.
    world.Make(CommandGame::BLOCK, 110, 100);
    mover->xPrevious = 90;
    mover->yPrevious = 100;
    Motion_(mover, 12, 0);
    Call(F_MoveBounceSolid, mover, nullptr, {0});
    EXPECT_EQ(mover->x, 90.0f);
    EXPECT_EQ(mover->hSpeed, -12.0f);
}

TEST_F(Motion, MoveRandomKeepsItsPlaceInAFullRoomAndSnapsInAnEmptyOne)
{
    // 20 by 15 blocks leave no free pixel in the room, so the search for a random place has to
    // give up and leave the mover where it was.
    for (float x = 0; x < CommandGame::ROOM_WIDTH; x += 16)
        for (float y = 0; y < CommandGame::ROOM_HEIGHT; y += 16)
            world.Make(CommandGame::BLOCK, x, y);
    Call(F_MoveRandom, mover, nullptr, {0, 0});
    EXPECT_EQ(mover->x, 100.0f);
    EXPECT_EQ(mover->y, 100.0f);
}

TEST_F(Motion, MoveRandomLandsOnTheGridWithTheBoxInsideTheRoom)
{
    // The place is random, so the rules are checked over several moves.
    for (int i = 0; i < 20; i++) {
        Call(F_MoveRandom, mover, nullptr, {16, 10});
        EXPECT_EQ(std::fmod(mover->x, 16.0f), 0.0f) << mover->x;
        EXPECT_EQ(std::fmod(mover->y, 10.0f), 0.0f) << mover->y;
        EXPECT_GE(mover->x, 0.0f);
        // 15 is the offset of the box's last column, so with a snap of 16 the largest x that fits
        // in 320 is 304; with a snap of 10 the largest y is 220.
        EXPECT_LE(mover->x + 15, CommandGame::ROOM_WIDTH);
        EXPECT_LE(mover->y + 15, CommandGame::ROOM_HEIGHT);
    }
}

TEST_F(Motion, SnapRoundsHalvesToEvenAndSnappedToleratesATinyOffset)
{
    // 24 / 16 is 1.5 and goes to 2, while 8 / 16 is 0.5 and goes to 0: halves go to the even
    // multiple, not upwards.
    mover->SetPosition(24, 8);
    Call(F_MoveSnap, mover, nullptr, {16, 16});
    EXPECT_EQ(mover->x, 32.0f);
    EXPECT_EQ(mover->y, 0.0f);
    mover->SetPosition(37, 5);
    Call(F_MoveSnap, mover, nullptr, {0, 4});
    EXPECT_EQ(mover->x, 37.0f) << "snap 0 leaves the axis";
    EXPECT_EQ(mover->y, 4.0f);

    struct Case
    {
        float x;
        double hSnap, vSnap, snapped;
    };
    // An offset of 0.0005 still counts as snapped and 0.002 does not. A snap of 0 ignores its
    // axis, so x = 33 passes. In the last two cases y = 4 decides: it is no multiple of 3 but is
    // one of 2.
    const Case cases[] = {{32.0005f, 16, 0, 1}, {32.002f, 16, 0, 0}, {33, 0, 0, 1}, {32, 16, 3, 0}, {32, 16, 2, 1}};
    for (const Case& c : cases) {
        mover->SetPosition(c.x, 4);
        EXPECT_EQ(Call(F_PlaceSnapped, mover, nullptr, {c.hSnap, c.vSnap}), c.snapped) << c.x;
    }
}

TEST_F(Motion, WrapAroundTheRoomWithAMargin)
{
    struct Case
    {
        float x, y;
        double horizontal, vertical, margin;
        float wrappedX, wrappedY;
    };
    // A wrap adds or subtracts the room's size plus twice the margin, once the position is past
    // the margin. With margin 5, x = -6 becomes -6 + 330 = 324 and y = 250 becomes 250 - 250 = 0.
    // Flags of 0.4 read as off, and an axis that is off keeps its value even outside the room.
    const Case cases[] = {
        {-10, 300, 1, 0, 0, 310, 300},     {330, -1, 1, 1, 0, 10, 239}, {-6, 0, 1, 1, 5, 324, 0},
        {-10, -10, 0.4, 0.4, 0, -10, -10}, {100, 250, 0, 1, 5, 100, 0},
    };
    for (const Case& c : cases) {
        mover->SetPosition(c.x, c.y);
        Call(F_MoveWrap, mover, nullptr, {c.horizontal, c.vertical, c.margin});
        EXPECT_EQ(mover->x, c.wrappedX) << c.x;
        EXPECT_EQ(mover->y, c.wrappedY) << c.y;
    }
}

TEST_F(Motion, MotionTowardsAPointAndSetAndAdd)
{
    // The point is (3, 4) away, a distance of 5, so a speed of 10 doubles the offset to (6, 8).
    Call(F_MoveTowardsPoint, mover, nullptr, {103, 104, 10});
    EXPECT_FLOAT_EQ(mover->hSpeed, 6.0f);
    EXPECT_FLOAT_EQ(mover->vSpeed, 8.0f);
    EXPECT_FLOAT_EQ(mover->GetSpeed(), 10.0f);

    // Gives the mover a direction other than 0, so the check below shows that the call really
    // resets it when there is no offset to aim along.
    mover->SetDirection(90);
    mover->SetSpeed(0);
    Call(F_MoveTowardsPoint, mover, nullptr, {100, 100, 2});
    EXPECT_EQ(mover->GetDirection(), 0.0f) << "the point it stands on";
    EXPECT_EQ(mover->hSpeed, 2.0f);

    Call(F_MotionSet, mover, nullptr, {90, 3});
    EXPECT_EQ(mover->vSpeed, -3.0f);
    EXPECT_EQ(mover->hSpeed, 0.0f);
    // Adding 4 to the right to 3 upwards gives (4, -3), whose length is 5.
    Call(F_MotionAdd, mover, nullptr, {0, 4});
    EXPECT_EQ(mover->GetSpeed(), 5.0f);
}

TEST_F(Motion, DistancesBetweenBoxes)
{
    mover->SetPosition(0, 0); // box 0..15
    struct Case
    {
        double x, y, distance;
    };
    // The gap is measured from the last pixel, 15, on each axis and is 0 inside the box. For (18,
    // 19) the gaps are 3 and 4, giving 5; for (-3, -4) they are measured from 0 and give 5 too.
    const Case cases[] = {{5, 5, 0}, {15, 15, 0}, {18, 0, 3}, {18, 19, 5}, {-3, -4, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(Call(F_DistanceToPoint, mover, nullptr, {c.x, c.y}), c.distance) << c.x << "," << c.y;

    CInstance* block = world.Make(CommandGame::BLOCK, 30, 0); // box 30..45: 15 to the right
    CInstance* child = world.Make(CommandGame::CHILD, 0, 40); // box 0..15 x 40..55: 25 below
    CInstance* marker = world.Make(CommandGame::MARKER, 60, 60);
    // 1000000 is the answer when no instance can be measured; the caller is left out even when it
    // is named by its own id.
    EXPECT_EQ(Call(F_DistanceToObject, mover, nullptr, {SELF}), 1000000.0);
    EXPECT_EQ(Call(F_DistanceToObject, mover, nullptr, {double(mover->id)}), 1000000.0);
    EXPECT_EQ(Call(F_DistanceToObject, mover, child, {OTHER}), 25.0);
    EXPECT_EQ(Call(F_DistanceToObject, mover, nullptr, {ALL}), 15.0);
    EXPECT_EQ(Call(F_DistanceToObject, mover, nullptr, {CommandGame::MOVER}), 25.0) << "its child, not itself";
    EXPECT_EQ(Call(F_DistanceToObject, mover, nullptr, {double(block->id)}), 15.0);
    // The marker has no sprite and is measured as the point (60, 60), 45 from the mover's edge on
    // each axis. The expected value goes through float because the result has that precision and
    // is compared exactly.
    EXPECT_EQ(Call(F_DistanceToObject, mover, nullptr, {CommandGame::MARKER}),
              static_cast<double>(static_cast<float>(std::sqrt(45.0 * 45 + 45 * 45))));
    EXPECT_EQ(Call(F_DistanceToObject, mover, nullptr, {CommandGame::DEEP}), 1000000.0);
    marker->deactivated = true;
    EXPECT_EQ(Call(F_DistanceToObject, mover, nullptr, {CommandGame::MARKER}), 1000000.0);
}

TEST_F(Motion, CollisionQueriesFindTheFirstUsableInstanceOfTheTarget)
{
    CInstance* block = world.Make(CommandGame::BLOCK, 120, 100); // 120..135
    CInstance* child = world.Make(CommandGame::CHILD, 140, 100); // 140..155
    struct Case
    {
        BuiltinRoutine routine;
        std::vector<double> args;
        int32_t expected;
    };
    // The last argument leaves out the caller. With it the line answers the block; without it, the
    // mover, which comes first. SELF finds nothing in either case. The boxes leave gaps at
    // 116..119 and 136..139, into which the searches that expect NOONE fit exactly.
    const Case cases[] = {
        // A line along y = 108 from x = 90 to 150 meets the mover, the block and the child.
        {F_CollisionLine, {90, 108, 150, 108, ALL, 0, 1}, block->id},
        {F_CollisionLine, {90, 108, 150, 108, ALL, 0, 0}, mover->id},
        {F_CollisionLine, {90, 108, 150, 108, CommandGame::MOVER, 0, 1}, child->id},
        {F_CollisionLine, {90, 108, 150, 108, double(mover->id), 0, 1}, NOONE},
        {F_CollisionLine, {90, 108, 150, 108, SELF, 0, 0}, NOONE},
        {F_CollisionPoint, {121, 101, ALL, 1, 1}, block->id},
        {F_CollisionPoint, {119.5, 101, ALL, 1, 1}, NOONE},
        {F_CollisionPoint, {141, 101, CommandGame::CHILD, 0, 1}, child->id},
        {F_CollisionRectangle, {136, 90, 139, 130, ALL, 0, 1}, NOONE},
        {F_CollisionRectangle, {130, 90, 145, 130, ALL, 0, 1}, block->id},
        {F_CollisionRectangle, {130, 90, 145, 130, double(child->id), 0, 1}, child->id},
        {F_CollisionCircle, {148, 98, 5, ALL, 0, 1}, child->id},
        {F_CollisionCircle, {138, 108, 1, ALL, 0, 1}, NOONE},
        {F_CollisionEllipse, {136, 104, 160, 112, ALL, 0, 1}, child->id},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.routine, mover, nullptr, c.args), c.expected) << c.args[0] << "," << c.args[1];

    // With the block marked, the same line must go on to the next instance and not answer NOONE.
    block->markedForDeletion = true;
    EXPECT_EQ(Call(F_CollisionLine, mover, nullptr, {90, 108, 150, 108, ALL, 0, 1}), child->id);
}

TEST_F(Motion, PositionMeetingAndEmpty)
{
    CInstance* plate = world.Make(CommandGame::PLATE, 200, 100);
    EXPECT_EQ(Call(F_PositionEmpty, nullptr, nullptr, {50, 50}), 1.0);
    EXPECT_EQ(Call(F_PositionEmpty, nullptr, nullptr, {205, 105}), 0.0);
    EXPECT_EQ(Call(F_PositionMeeting, mover, plate, {205, 105, OTHER}), 1.0);
    EXPECT_EQ(Call(F_PositionMeeting, mover, plate, {205, 105, SELF}), 0.0);
    // Rounding -1.7 would give -2, the plate at 200, which is not at this point; the 1 shows that
    // it became -1, the mover.
    EXPECT_EQ(Call(F_PositionMeeting, mover, plate, {105, 105, -1.7}), 1.0) << "truncated to self";
    EXPECT_EQ(Call(F_PositionMeeting, mover, plate, {205, 105, CommandGame::BLOCK}), 0.0);
}

TEST_F(Motion, WithoutACallerTheyDoNothing)
{
    // These routines change the caller, so without one they must return early with the result
    // Undefined. Three arguments are given to all of them, whatever number each one reads.
    for (BuiltinRoutine routine :
         {F_MoveRandom, F_MoveSnap, F_MoveWrap, F_MoveTowardsPoint, F_MoveContact, F_MoveContactSolid, F_MoveContactAll,
          F_MoveOutsideSolid, F_MoveOutsideAll, F_MoveBounceSolid, F_MoveBounceAll, F_MotionSet, F_MotionAdd})
        EXPECT_TRUE(test::CallLeavesUndefined(routine, nullptr, {1, 1, 1}));
    // Queries about the caller's place still answer a number, 0, so that a script can use it in a
    // condition.
    for (BuiltinRoutine routine : {F_PlaceFree, F_PlaceEmpty, F_PlaceMeeting, F_PlaceSnapped, F_DistanceToPoint})
        EXPECT_EQ(Call(routine, nullptr, nullptr, {1, 1, ALL}), 0.0);
    EXPECT_EQ(Call(F_DistanceToObject, nullptr, nullptr, {ALL}), 1000000.0);
    // A query about a fixed point needs no caller: with none to leave out, it finds the mover even
    // with the last argument set.
    EXPECT_EQ(Call(F_CollisionPoint, nullptr, nullptr, {105, 105, ALL, 0, 1}), mover->id);
}

} // namespace
