// Motion planning among blocks with rectangular masks: linear and
// potential-field steps and routes, the potential settings, path starts,
// and the grid built-ins that reach the world (routes into paths, cells
// under instances).
#include "Files/Command/Command_Planning.h"
#include "Files/Function/Function_Game.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Platform/Maths.h"
#include "TestSupport.h"

#include "CommandTestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using test::Call;
using test::CallLeavesUndefined;
using test::CommandGame;

using test::ALL;
// Every ordered comparison with it is false, so the NaN rows below tell whether a step or factor
// is checked for being usable rather than merely for being too small.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using Points = std::vector<std::pair<float, float>>;

// Copies the positions of a path in order, so a whole route can be compared in one expectation. A
// missing path gives an empty list rather than a failure of its own, and a point with a speed
// other than 100 fails the calling test without stopping it.
Points PointsOf(int32_t path)
{
    Points points;
    const CPath* route = Path_Get(path);
    for (int32_t i = 0; route != nullptr && i < route->GetNumber(); i++) {
        PathPoint point = route->GetPoint(i);
        EXPECT_EQ(point.speed, 100.0f) << "point " << i;
        points.emplace_back(point.x, point.y);
    }
    return points;
}

// Gives each test a fresh world with one mover and one empty path. The built-ins are called on the
// mover with their script arguments, and the results are read back from its position and
// direction, from the path, or from the grid cells.
class Planning : public testing::Test
{
protected:
    void SetUp() override
    {
        mover = world.Make(CommandGame::MOVER, 100, 100);
        path = Path_Add();
    }
    void TearDown() override
    {
        // The settings and the grids are global and would leak into the next test. Several tests
        // rely on the default settings without setting them, for instance that a step of 4 looks
        // 12 pixels ahead.
        PotentialSettings = PotentialSettingsRecord{};
        Motion_Grid_FreeAll();
    }

    // A column of blocks at x from the top of the room to the bottom.
    void Wall(float x)
    {
        // The blocks are 16 pixels high, so a spacing of 16 leaves no gap for the mover to slip
        // through.
        for (float y = 0; y < CommandGame::ROOM_HEIGHT; y += 16)
            world.Make(CommandGame::BLOCK, x, y);
    }

    void ExpectAt(float x, float y, float direction)
    {
        EXPECT_FLOAT_EQ(mover->x, x);
        EXPECT_FLOAT_EQ(mover->y, y);
        EXPECT_FLOAT_EQ(mover->GetDirection(), direction);
    }

    CommandGame world;
    CInstance* mover = nullptr; // 16x16 at (100, 100)
    int32_t path = -1;
};

// The y axis grows downwards while angles grow counterclockwise, so a target with a smaller y lies
// at 90 degrees. Two equal points have no direction and give 0.
TEST_F(Planning, TheAngleHelpersMeasureOnTheScreen)
{
    EXPECT_EQ(Command_PointDirection(0, 0, 10, 0), 0.0f);
    EXPECT_EQ(Command_PointDirection(0, 0, 0, -10), 90.0f) << "up the screen";
    EXPECT_EQ(Command_PointDirection(0, 0, 0, 10), 270.0f);
    EXPECT_EQ(Command_PointDirection(5, 5, 5, 5), 0.0f);
    EXPECT_FLOAT_EQ(Command_PointDirection(0, 0, -10, 10), 225.0f);

    // Each row holds two angles and the shorter way between them, without a sign: 10 and 350 are
    // 20 apart, not 340. For 1e9 the whole turns leave 280, which is 80 short of a full turn.
    const float cases[][3] = {
        {0, 0, 0},     {10, 350, 20}, {350, 10, 20},  {0, 360, 0},
        {-30, 30, 60}, {720, 90, 90}, {190, 10, 180}, {1e9f, 0, 80},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Command_AngleDifference(c[0], c[1]), c[2]) << c[0] << " vs " << c[1];
    // Taking 360 away from infinity leaves infinity, so a reduction by repeated subtraction would
    // not finish.
    EXPECT_FALSE(std::isfinite(Command_AngleDifference(INFINITY, 0))) << "answers, rather than turning for ever";
}

TEST_F(Planning, LinearStepsMoveStraightAtTheGoalUnlessBlocked)
{
    struct Case
    {
        const char* what;
        float blockX;       // a block at (blockX, 100), or none for 0
        float xGoal, step;  // the goal lies at (xGoal, 100)
        double answer;      // of mp_linear_step
        float x, direction; // where the mover ends
    };
    // The mover covers 16 pixels from its x. At 100 it ends at 115 and is clear of a block at 118,
    // but at 103 it reaches 118 and at 104 it reaches 119. A goal within the step answers 1 even
    // when a block keeps the mover from going there.
    const Case cases[] = {
        {"goal within the step", 0, 103, 4, 1, 103, 0},
        {"goal within the step but blocked", 118, 103, 4, 1, 100, 45},
        {"one step of a longer way", 0, 200, 4, 0, 104, 0},
        {"the next step blocked", 118, 200, 4, 0, 100, 45},
        {"backwards", 0, 50, 10, 0, 90, 180},
        {"at the goal", 118, 100, 4, 1, 100, 45},
    };
    for (const Case& c : cases) {
        CInstance* block = c.blockX != 0 ? world.Make(CommandGame::BLOCK, c.blockX, 100) : nullptr;
        mover->SetPosition(100, 100);
        // No free move in the table ends at 45 degrees, so finding 45 afterwards shows that the
        // step left the direction alone.
        mover->SetDirection(45);
        EXPECT_EQ(Call(F_MpLinearStep, mover, nullptr, {c.xGoal, 100, c.step, 0}), c.answer) << c.what;
        ExpectAt(c.x, 100, c.direction);
        // The world keeps its blocks for the whole test, so this one is moved far away before the
        // next case places its own.
        if (block != nullptr)
            block->SetPosition(-1000, -1000);
    }
}

TEST_F(Planning, CheckAllAndTheObjectFormsChooseWhatBlocks)
{
    world.Make(CommandGame::PLATE, 118, 100); // not solid
    struct Case
    {
        BuiltinRoutine routine;
        double last; // checkall or the object
        bool moves;
    };
    // The plate stands where a step to 104 would overlap it. With checkall 0 only solid instances
    // block, so the plate is ignored; with checkall 1, ALL or its own object it blocks. Naming
    // BLOCK lets the mover through, as no block is there.
    const Case cases[] = {
        {F_MpLinearStep, 0, true},
        {F_MpLinearStep, 1, false},
        {F_MpLinearStepObject, ALL, false},
        {F_MpLinearStepObject, CommandGame::BLOCK, true},
        {F_MpLinearStepObject, CommandGame::PLATE, false},
        {F_MpPotentialStep, 0, true},
        {F_MpPotentialStepObject, ALL, false},
    };
    for (const Case& c : cases) {
        mover->SetPosition(100, 100);
        mover->SetDirection(0);
        Call(c.routine, mover, nullptr, {200, 100, 4, c.last});
        // Only the straight step to (104, 100) counts as moving. A potential step may also turn,
        // so the direction is not compared.
        EXPECT_EQ(mover->x == 104.0f && mover->y == 100.0f, c.moves) << "case " << (&c - cases);
    }
    EXPECT_EQ(Call(F_MpLinearStep, nullptr, nullptr, {200, 100, 4, 0}), 0.0) << "no instance";
}

// Looking 12 pixels ahead reaches 11.8 pixels to the right at 10 degrees but only 11.3 at 20, and
// the edge of the wall separates the two.
TEST_F(Planning, PotentialStepsTurnFromTheGoalRightSideFirst)
{
    // The goal straight ahead; a wall covers the look-ahead places (12
    // pixels on) of 0 and of 10 degrees either way, but not of 20 either
    // way: the step takes goal - 20 before goal + 20.
    Wall(127);
    EXPECT_EQ(Call(F_MpPotentialStep, mover, nullptr, {300, 100, 4, 0}), 0.0);
    // The wall is tested 12 pixels on, but the mover advances only the step of 4. The sine is
    // subtracted because y grows downwards: at 340 degrees it is negative, so the mover ends
    // slightly lower, at about (103.8, 101.4).
    const double d = Radians(340.0);
    ExpectAt(static_cast<float>(100 + std::cos(d) * 4), static_cast<float>(100 - std::sin(d) * 4), 340);
}

TEST_F(Planning, PotentialStepsNeverTurnMoreThanTheMaximumAndElseTurnOnTheSpot)
{
    // Every direction within 30 degrees of the goal is blocked at the
    // look-ahead distance (30 pixels); 40 degrees either way is free.
    Wall(139);
    EXPECT_EQ(Call(F_MpPotentialStep, mover, nullptr, {300, 100, 10, 0}), 0.0);
    // At 30 degrees the look-ahead place is 26 pixels to the right, so the mover's box still
    // reaches the wall; at 40 degrees it is 23 and clear. As 40 is too far from the current
    // direction 0, the mover stays and only turns by the maximum of 30.
    ExpectAt(100, 100, 30);

    // Now 40 degrees lies within 30 of the current direction.
    EXPECT_EQ(Call(F_MpPotentialStep, mover, nullptr, {300, 100, 10, 0}), 0.0);
    // The mirrored direction, 320, is also free and comes earlier in the search, but it is 70
    // degrees away from the current 30, so 40 is taken.
    const double d = Radians(40.0);
    ExpectAt(static_cast<float>(100 + std::cos(d) * 10), static_cast<float>(100 - std::sin(d) * 10), 40);

    // The same situation with turning on the spot switched off: position and direction both stay.
    Command_PotentialSettings(30, 10, 3, false);
    mover->SetPosition(100, 100);
    mover->SetDirection(0);
    Call(F_MpPotentialStep, mover, nullptr, {300, 100, 10, 0});
    ExpectAt(100, 100, 0);
}

// The answer tells that the goal lies within one step, not that the mover stands on it. Here the
// goal is 3 pixels away with a step of 4, and the block at 118 prevents the move, yet the answer
// is 1.
TEST_F(Planning, APotentialStepOntoABlockedGoalStaysButCountsAsReached)
{
    world.Make(CommandGame::BLOCK, 118, 100);
    mover->SetDirection(90);
    EXPECT_EQ(Call(F_MpPotentialStep, mover, nullptr, {103, 100, 4, 0}), 1.0);
    ExpectAt(100, 100, 90);
    EXPECT_EQ(Call(F_MpPotentialStep, mover, nullptr, {100, 100, 4, 0}), 1.0) << "at the goal";
}

TEST_F(Planning, PotentialSettingsBelowOneBecomeOne)
{
    Call(F_MpPotentialSettings, nullptr, nullptr, {0, 0, 0, 0});
    EXPECT_EQ(PotentialSettings.maxRotation, 1.0f);
    EXPECT_EQ(PotentialSettings.rotationStep, 1.0f);
    EXPECT_EQ(PotentialSettings.lookAhead, 1.0f);
    EXPECT_FALSE(PotentialSettings.rotateOnSpot);
    // Values of 1 and more are kept with their fraction, as 45.5 shows, and 0.5 already counts as
    // true for turning on the spot.
    Call(F_MpPotentialSettings, nullptr, nullptr, {45.5, 15, 2, 0.5});
    EXPECT_EQ(PotentialSettings.maxRotation, 45.5f);
    EXPECT_EQ(PotentialSettings.rotationStep, 15.0f);
    EXPECT_EQ(PotentialSettings.lookAhead, 2.0f);
    EXPECT_TRUE(PotentialSettings.rotateOnSpot);
}

TEST_F(Planning, ALinearRouteRecordsEveryPlaceAndLeavesTheInstance)
{
    mover->SetDirection(45);
    EXPECT_EQ(Call(F_MpLinearPath, mover, nullptr, {double(path), 130, 100, 10, 0}), 1.0);
    // The start and the goal are both recorded, so 30 pixels in steps of 10 give four points.
    EXPECT_EQ(PointsOf(path), (Points{{100, 100}, {110, 100}, {120, 100}, {130, 100}}));
    EXPECT_EQ(Path_Get(path)->GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_FALSE(Path_Get(path)->GetClosed());
    ExpectAt(100, 100, 45);

    // A wall at 140: the route holds the places up to it.
    world.Make(CommandGame::BLOCK, 140, 100);
    EXPECT_EQ(Call(F_MpLinearPath, mover, nullptr, {double(path), 200, 100, 10, 0}), 0.0);
    // At 130 the mover would cover 130 to 145 and meet the block, so 120 is the last place. The
    // failed call still leaves its partial route, and the points of the earlier route are
    // replaced, not added to.
    EXPECT_EQ(PointsOf(path), (Points{{100, 100}, {110, 100}, {120, 100}}));
    ExpectAt(100, 100, 45);
}

TEST_F(Planning, RoutesRefuseBadStepsAndFactorsAtOnce)
{
    // This point marks the path's old contents. It survives each case only if the arguments are
    // refused before the path is cleared. Its speed is 100 because PointsOf checks for that.
    Path_Get(path)->AddPoint(1, 2, 100);
    struct Case
    {
        BuiltinRoutine routine;
        std::vector<double> args;
    };
    // The potential routes carry the length factor after the step, and a factor below 1 is refused
    // because no route can be shorter than the straight line. Zero, negative and NaN steps are
    // refused too.
    const Case cases[] = {
        {F_MpLinearPath, {double(path), 200, 100, 0, 0}},
        {F_MpLinearPath, {double(path), 200, 100, -4, 0}},
        {F_MpLinearPath, {double(path), 200, 100, NaN, 0}},
        {F_MpPotentialPath, {double(path), 200, 100, 4, 0.5, 0}},
        {F_MpPotentialPath, {double(path), 200, 100, 4, NaN, 0}},
        {F_MpPotentialPathObject, {double(path), 200, 100, 0, 2, ALL}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.routine, mover, nullptr, c.args), 0.0) << "case " << (&c - cases);
        EXPECT_EQ(PointsOf(path), (Points{{1, 2}})) << "case " << (&c - cases);
    }
}

TEST_F(Planning, ARouteToAGoalThatIsNotANumberEnds)
{
    EXPECT_EQ(Call(F_MpLinearPath, mover, nullptr, {double(path), NaN, 100, 10, 0}), 0.0);
    EXPECT_EQ(Call(F_MpPotentialPath, mover, nullptr, {double(path), NaN, NaN, 10, 2, 0}), 0.0);
    // This goal still fits in a float, but its square does not, so a distance computed in floats
    // becomes infinite. The call must still come back.
    EXPECT_EQ(Call(F_MpLinearPath, mover, nullptr, {double(path), 3e38, 100, 10, 0}), 0.0);
    ExpectAt(100, 100, 0);
}

TEST_F(Planning, APotentialRouteStepsToTheGoal)
{
    EXPECT_EQ(Call(F_MpPotentialPath, mover, nullptr, {double(path), 120, 100, 4, 2, 0}), 1.0);
    // Five steps of 4 cover the 20 pixels, well within the limit of 40 that the factor 2 allows.
    EXPECT_EQ(PointsOf(path), (Points{{100, 100}, {104, 100}, {108, 100}, {112, 100}, {116, 100}, {120, 100}}));
    ExpectAt(100, 100, 0);
}

TEST_F(Planning, APotentialRouteEndsOnceLongerThanTheFactorAllows)
{
    Wall(139);
    mover->SetDirection(10);
    EXPECT_EQ(Call(F_MpPotentialPath, mover, nullptr, {double(path), 200, 100, 10, 1, 0}), 0.0);
    const CPath* route = Path_Get(path);
    // The route is cut off only after a step has taken it past the limit, so the recorded length
    // exceeds 100 and the points up to there remain in the path.
    EXPECT_GT(route->GetLength(), 100.0f) << "the limit: 1 x the straight distance";
    EXPECT_EQ(route->GetPoint(0).x, 100.0f);
    ExpectAt(100, 100, 10);
}

// The eight blocks touch the mover's box without overlapping it, so the start is free while every
// place around it is taken.
TEST_F(Planning, APotentialRouteWithoutProgressEndsOnTheHundredAndFirstStep)
{
    // Boxed in: every step and every turn is blocked.
    for (float x : {84.0f, 100.0f, 116.0f})
        for (float y : {84.0f, 100.0f, 116.0f})
            if (x != 100.0f || y != 100.0f)
                world.Make(CommandGame::BLOCK, x, y);
    // The length limit of 1000 pixels cannot end this route, as repeating the same place adds no
    // length. Only the count of steps without progress does.
    EXPECT_EQ(Call(F_MpPotentialPath, mover, nullptr, {double(path), 200, 100, 4, 10, 0}), 0.0);
    EXPECT_EQ(Path_Get(path)->GetNumber(), 1 + 101) << "the start and 101 places without progress";
    ExpectAt(100, 100, 0);
}

TEST_F(Planning, RouteBuiltinsReportAMissingPath)
{
    test::RunErrorCapture errors;
    const BuiltinRoutine routines[] = {F_MpLinearPath, F_MpLinearPathObject, F_MpPotentialPath,
                                       F_MpPotentialPathObject};
    for (BuiltinRoutine routine : routines) {
        errors.Clear();
        // One argument list serves all four routines, although F_MpLinearPath is called with five
        // arguments elsewhere. The missing path decides the outcome: a plain report, no result and
        // no abort.
        EXPECT_TRUE(CallLeavesUndefined(routine, mover, {999, 200, 100, 4, 2, 0}));
        EXPECT_TRUE(errors.Saw("Trying to assign to a non-existing path."));
        EXPECT_FALSE(errors.Saw("FATAL"));
    }
}

TEST_F(Planning, PathStartJumpsToThePathOrFollowsItFromWhereTheInstanceIs)
{
    CPath* route = Path_Get(path);
    route->AddPoint(200, 50, 100);
    route->AddPoint(300, 50, 100);
    // The last argument chooses between jumping to the path's first point and starting from the
    // present position. Here the mover is taken to (200, 50).
    Call(F_PathStart, mover, nullptr, {double(path), 4, 2.5, 1});
    EXPECT_EQ(mover->pathIndex, path);
    ExpectAt(200, 50, 0);
    EXPECT_EQ(mover->pathSpeed, 4.0f);
    EXPECT_EQ(mover->pathScale, 1.0f);
    EXPECT_EQ(mover->pathOrientation, 0.0f);
    EXPECT_EQ(mover->pathEndAction, 2) << "rounded, halves to even";
    EXPECT_EQ(mover->pathStartX, 200.0f);

    Call(F_PathEnd, mover, nullptr, {});
    EXPECT_EQ(mover->pathIndex, -1);

    mover->SetPosition(10, 20);
    // 0.4 counts as false, so the mover stays at (10, 20) and that place becomes the origin for
    // the path's shape.
    Call(F_PathStart, mover, nullptr, {double(path), 4, 0, 0.4});
    EXPECT_EQ(mover->pathIndex, path);
    ExpectAt(10, 20, 0);
    EXPECT_EQ(mover->pathStartX, 10.0f);
    EXPECT_EQ(mover->pathStartY, 20.0f);
    // One movement at speed 4 along a level path leads from 10 to 14, not to 204 on the path's own
    // coordinates.
    mover->StepMovement();
    EXPECT_FLOAT_EQ(mover->x, 14.0f) << "the path's shape from where the instance stood";
    EXPECT_FLOAT_EQ(mover->y, 20.0f);
}

TEST_F(Planning, GridRoutesGoIntoPaths)
{
    test::RunErrorCapture errors;
    double grid = Call(F_MpGridCreate, nullptr, nullptr, {0, 0, 10, 10, 16, 16});
    // The rectangle forbids column 1 in rows 0 to 8, since 143 / 16 is 8 without the fraction.
    // Only row 9 connects the start in column 0 with the goal in column 2.
    Call(F_MpGridAddRectangle, nullptr, nullptr, {grid, 16, 0, 31, 143});
    EXPECT_EQ(Call(F_MpGridPath, nullptr, nullptr, {grid, double(path), 8, 8, 40, 8, 1}), 1.0);
    Points expected{{8, 8}};
    for (float y = 24; y <= 152; y += 16)
        expected.emplace_back(8, y);
    // Points lie at cell centres, so row 9 is y 152. The route passes squarely through (0, 9), (1,
    // 9) and (2, 9) instead of cutting the corners of the forbidden cell (1, 8).
    expected.emplace_back(24, 152);
    for (float y = 152; y >= 24; y -= 16)
        expected.emplace_back(40, y);
    expected.emplace_back(40, 8);
    EXPECT_EQ(PointsOf(path), expected);
    EXPECT_EQ(Call(F_MpGridGetCell, nullptr, nullptr, {grid, 0, 0}), 0.0) << "cells set back";
    EXPECT_EQ(Call(F_MpGridGetCell, nullptr, nullptr, {grid, 1, 0}), -1.0);

    // Grid and path are both missing here, and no report shows that the grid is looked up first.
    EXPECT_EQ(Call(F_MpGridPath, nullptr, nullptr, {grid + 1, 999, 8, 8, 40, 8, 1}), 0.0) << "no grid";
    EXPECT_TRUE(errors.Reported().empty()) << "a missing grid is not reported";
    EXPECT_TRUE(CallLeavesUndefined(F_MpGridPath, nullptr, {grid, 999, 8, 8, 40, 8, 1}));
    EXPECT_TRUE(errors.Saw("Trying to assign to a non-existing path."));
}

TEST_F(Planning, GridCellsUnderInstancesOfATarget)
{
    // A grid of 16-pixel cells at (32, 32); the blocks' boxes are 16x16.
    double grid = Call(F_MpGridCreate, nullptr, nullptr, {32, 32, 8, 8, 16, 16});
    // Lists the forbidden cells column by column and then clears the grid, so each expectation
    // sees only the cells of the call just before it. The expected lists must follow the same
    // order.
    auto forbidden = [&] {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int32_t h = 0; h < 8; h++)
            for (int32_t v = 0; v < 8; v++)
                if (Call(F_MpGridGetCell, nullptr, nullptr, {grid, double(h), double(v)}) == -1.0)
                    cells.emplace_back(h, v);
        Call(F_MpGridClearAll, nullptr, nullptr, {grid});
        return cells;
    };
    using Cells = std::vector<std::pair<int32_t, int32_t>>;
    CInstance* block = world.Make(CommandGame::BLOCK, 40, 32);   // over cells (0, 0) and (1, 0)
    world.Make(CommandGame::PLATE, 64, 64);                      // cell (2, 2)
    CInstance* outside = world.Make(CommandGame::BLOCK, 12, 80); // left of the grid

    Call(F_MpGridAddInstances, mover, nullptr, {grid, CommandGame::PLATE, 0});
    EXPECT_EQ(forbidden(), (Cells{{2, 2}}));
    Call(F_MpGridAddInstances, mover, nullptr, {grid, double(block->id), 0});
    EXPECT_EQ(forbidden(), (Cells{{0, 0}, {1, 0}}));
    // -2 stands for the other instance of the call and -1 for the calling one. The block is
    // therefore passed as other, and gives the same cells as by its id.
    Call(F_MpGridAddInstances, mover, block, {grid, -2, 0});
    EXPECT_EQ(forbidden(), (Cells{{0, 0}, {1, 0}})) << "other";
    Call(F_MpGridAddInstances, mover, nullptr, {grid, -1, 0});
    // The mover covers 100 to 115 both ways; less 32 and divided by 16 that is 4.25 to 5.19, so it
    // touches cells 4 and 5 on each axis.
    const Cells self{{4, 4}, {4, 5}, {5, 4}, {5, 5}};
    EXPECT_EQ(forbidden(), self) << "self at (100, 100)";

    // The outside block's box (12..27) lies within one cell width left of
    // the grid: the plain block names column 0, the precise test meets no
    // cell.
    Call(F_MpGridAddInstances, mover, nullptr, {grid, double(outside->id), 0});
    // The box's right edge gives (27 - 32) / 16 = -0.31, which becomes column 0 once the fraction
    // is dropped. Its top gives (80 - 32) / 16 = 3, the row.
    EXPECT_EQ(forbidden(), (Cells{{0, 3}}));
    Call(F_MpGridAddInstances, mover, nullptr, {grid, double(outside->id), 1});
    EXPECT_EQ(forbidden(), Cells{});

    Call(F_MpGridAddInstances, mover, nullptr, {grid, ALL, 1});
    // With ALL and the precise test the result is the union of the earlier lists, and the outside
    // block adds nothing.
    EXPECT_EQ(forbidden(), (Cells{{0, 0}, {1, 0}, {2, 2}, {4, 4}, {4, 5}, {5, 4}, {5, 5}}));
    outside->deactivated = true;
    block->deactivated = true;
    Call(F_MpGridAddInstances, mover, nullptr, {grid, double(block->id), 0});
    EXPECT_EQ(forbidden(), Cells{}) << "a deactivated instance by id";
}

} // namespace
