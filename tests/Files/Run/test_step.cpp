// The events of one game step over a small game: the position events of
// the other type (outside the room, its boundary, the views), mouse enter
// and leave, timelines, and the order of the draw events.
#include "Files/IO/IO_Input.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Step.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/RunState.h"

#include "RoomTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using test::LoggedCall;

// Sprite 0: a 16x16 box with its origin at the top left corner.
class BoxSprites final : public ISpriteTable
{
public:
    // The edges are inclusive: right = 15 makes the box 16 pixels wide, so an instance at x = 100
    // covers 100 to 115. The edge cases in the tests below are worked out from this. Any other
    // sprite index is answered with false and `info` is left untouched.
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override
    {
        if (sprite != 0)
            return false;
        *info = SpriteMaskInfo{.left = 0, .top = 0, .right = 15, .bottom = 15, .frameCount = 1};
        return true;
    }
};

// A routine and the instance it ran for.
struct Ran
{
    int routine;
    int32_t selfId;
    // Lets whole vectors of runs be compared with one EXPECT_EQ, which checks the order of the
    // runs as well as their content.
    bool operator==(const Ran&) const = default;
};

// Used by gtest to print the two lists when they differ; {2, 100001} reads as routine 2 run for
// instance 100001.
std::ostream& operator<<(std::ostream& out, const Ran& ran)
{
    return out << "{" << ran.routine << ", " << ran.selfId << "}";
}

// Base of the fixtures below. A derived SetUp calls this one first, then fills `game` with objects
// and rooms, and calls Start() last, because loading uses what `game` holds at that moment. After
// that each test moves things about and compares what Step() returns.
class StepEvents : public testing::Test
{
protected:
    void SetUp() override { Sprite_SetTable(&m_sprites); }

    void TearDown() override
    {
        // The table points at a member of this fixture, so it has to be unhooked before the
        // fixture is destroyed. The resets after it undo global state that single tests change:
        // the services, the input, the room mouse and the draw switch.
        Sprite_SetTable(nullptr);
        StepServices = StepServicesRecord{};
        Input_Reset();
        RoomMouse_Reset();
        MainLoop.DrawEventsEnabled = true;
    }

    // Loads the game and starts its first room.
    void Start()
    {
        // Called from SetUp, so a failed ASSERT here makes gtest skip the test body, which uses
        // CurrentRoom and the instances without checking that the game started.
        ASSERT_TRUE(game.Load());
        StartGame();
        ASSERT_NE(CurrentRoom, nullptr);
    }

    // One step; the routines it ran, with the instances they ran for.
    std::vector<Ran> Step()
    {
        // The log is static and outlives a step. Clearing it first makes the result hold this
        // step's calls alone, without those of loading or of earlier steps.
        test::RoomTestGame::log.clear();
        DoAStep();
        std::vector<Ran> ran;
        for (const LoggedCall& call : test::RoomTestGame::log)
            ran.push_back({call.routine, call.selfId});
        return ran;
    }

    // A step with the mouse at window position (x, y).
    std::vector<Ran> StepWithMouseAt(int32_t x, int32_t y)
    {
        // The position is only pending here; the step itself takes it over, which is why a step
        // with a hidden window can leave it untaken.
        IO_SetPendingMousePosition(x, y);
        return Step();
    }

    static void MoveTo(int32_t id, float x, float y)
    {
        // The instance is moved between steps, so the events that follow from its new place show
        // in the next Step(). An unknown id fails the test with the id in the message.
        CInstance* instance = Instance_Find(id);
        ASSERT_NE(instance, nullptr) << id;
        instance->SetPosition(x, y);
    }

    test::RoomTestGame game;

private:
    BoxSprites m_sprites;
};

using Steps = std::vector<Ran>;

//----------------------------------------------------------------------------
// Outside the room and its boundary

constexpr int BALL_OUTSIDE = 0, DOT_OUTSIDE = 1, BALL_BOUNDARY = 2, DOT_BOUNDARY = 3;
constexpr int32_t BALL = 100001, DOT = 100002;

// One instance with a box and one that is a bare point, in a 640 x 480 room, so the same edges are
// tested for both. Each event entry is type, number within the type, then the routine that is
// logged when it runs.
class RoomEdges : public StepEvents
{
protected:
    void SetUp() override
    {
        StepEvents::SetUp();
        // A ball with the 16x16 sprite and a dot without sprite or mask.
        game.objects.resize(2);
        game.objects[0].name = "obj_ball";
        game.objects[0].sprite = 0;
        game.objects[0].events = {{7, 0, BALL_OUTSIDE, ""}, {7, 1, BALL_BOUNDARY, ""}};
        game.objects[1].name = "obj_dot";
        game.objects[1].events = {{7, 0, DOT_OUTSIDE, ""}, {7, 1, DOT_BOUNDARY, ""}};
        game.rooms.resize(1);
        game.rooms[0].width = 640;
        game.rooms[0].height = 480;
        game.rooms[0].instances = {{.x = 100, .y = 100, .object = 0, .id = BALL},
                                   {.x = 100, .y = 100, .object = 1, .id = DOT}};
        Start();
    }
};

// The rows are consecutive steps and can't be reordered: whether the outside event fires depends
// on the row before. Expected runs are grouped by event first, then by instance, so both outside
// events come before both boundary events.
TEST_F(RoomEdges, OutsideTheRoomFiresOncePerExcursion)
{
    struct Case
    {
        float ballX, dotX;
        Steps expected;
    };
    // The box spans x to x + 15. At -15 its right edge is 0, which is not yet outside; at -16 it
    // is -1, which is. On the far side the left edge at 640 still counts as inside and 641 does
    // not. The dot follows the same limits with its single point: 640 is inside, 640.5 is outside.
    const Case cases[] = {
        // The box's right edge on 0 and the point on 0 are still inside.
        {-15, 0, {{BALL_BOUNDARY, BALL}}},
        {-16, -0.5f, {{BALL_OUTSIDE, BALL}, {DOT_OUTSIDE, DOT}, {BALL_BOUNDARY, BALL}, {DOT_BOUNDARY, DOT}}},
        // Still outside: no second event.
        {-40, -9, {{BALL_BOUNDARY, BALL}, {DOT_BOUNDARY, DOT}}},
        // Back inside clears the flag; the next excursion fires again.
        {100, 640, {}},
        {640, 640.5f, {{DOT_OUTSIDE, DOT}, {BALL_BOUNDARY, BALL}, {DOT_BOUNDARY, DOT}}},
        {641, 100, {{BALL_OUTSIDE, BALL}, {BALL_BOUNDARY, BALL}}},
    };
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << ++step);
        MoveTo(BALL, c.ballX, 100);
        MoveTo(DOT, c.dotX, 100);
        EXPECT_EQ(Step(), c.expected);
    }
}

// The boundary event keeps no memory of the last step, unlike the outside event: the row with x =
// 626 stands twice and fires both times.
TEST_F(RoomEdges, TheBoundaryFiresEveryStepWhileNotWhollyInside)
{
    struct Case
    {
        float ballX, ballY;
        bool boundary;
    };
    // The limit is the room size itself, not the last pixel: 625 + 15 = 640 is accepted and 626 +
    // 15 = 641 fires. Vertically 465 + 15 = 480 is accepted and 466 + 15 = 481 fires. On the near
    // sides -1 is enough.
    const Case cases[] = {
        {0, 0, false},     {624, 464, false}, // right and bottom edges on 639 and 479
        {625, 464, false},                    // the box reaches 640: still inside
        {626, 100, true},  {626, 100, true},  {100, -1, true},   {100, 465, false},
        {100, 466, true},  {-1, 100, true},   {100, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ballX << ", " << c.ballY);
        MoveTo(BALL, c.ballX, c.ballY);
        // Parks the dot in the middle of the room, where it has no events to add to the list.
        MoveTo(DOT, 320, 240);
        Steps expected;
        if (c.boundary)
            expected.push_back({BALL_BOUNDARY, BALL});
        Steps ran = Step();
        // This test compares boundary events alone, so an outside event of the ball would be
        // dropped before the comparison.
        std::erase(ran, Ran{BALL_OUTSIDE, BALL});
        EXPECT_EQ(ran, expected);
    }
}

//----------------------------------------------------------------------------
// Views

constexpr int OUTSIDE_VIEW_0 = 0, OUTSIDE_VIEW_1 = 1, BOUNDARY_VIEW_0 = 2, OUTSIDE_ROOM = 3, ROOM_BOUNDARY = 4;
constexpr int32_t WATCHER = 100001;

// The events are listed in the reverse of the order in which they are expected to run, so a
// passing test shows that the order comes from the step and not from the object's list.
class ViewEdges : public StepEvents
{
protected:
    void SetUp() override
    {
        StepEvents::SetUp();
        game.objects.resize(1);
        game.objects[0].name = "obj_watcher";
        game.objects[0].sprite = 0;
        game.objects[0].events = {{7, 50, BOUNDARY_VIEW_0, ""},
                                  {7, 41, OUTSIDE_VIEW_1, ""},
                                  {7, 40, OUTSIDE_VIEW_0, ""},
                                  {7, 1, ROOM_BOUNDARY, ""},
                                  {7, 0, OUTSIDE_ROOM, ""}};
        game.rooms.resize(1);
        game.rooms[0].viewsEnabled = true;
        // View 0 shows (100, 50)-(300, 150); view 1 is not visible.
        game.rooms[0].views[0] = {.visible = true, .xView = 100, .yView = 50, .wView = 200, .hView = 100};
        // The watcher lies outside this rectangle in the tests below, so OUTSIDE_VIEW_1 would turn
        // up in the results if invisible views were checked.
        game.rooms[0].views[1] = {.visible = false, .xView = 0, .yView = 0, .wView = 10, .hView = 10};
        game.rooms[0].instances = {{.x = 150, .y = 80, .object = 0, .id = WATCHER}};
        Start();
    }
};

// Unlike leaving the room, being outside a view fires again in each step: x = 301 and x = 84
// follow each other with no step inside between them, and both expect the event. An instance
// wholly outside gets the boundary event too.
TEST_F(ViewEdges, OutsideAndBoundaryOfAVisibleView)
{
    struct Case
    {
        float x, y;
        bool outside, boundary;
    };
    // Touching counts as overlap on each side. For the view from 100 to 300, a left edge on 300 or
    // a right edge on 100 (85 + 15) is not outside, while 301 and 99 are. Vertically the view
    // spans 50 to 150, so y = 35 has its bottom edge on 50 and touches, and y = 34 ends on 49 and
    // is outside.
    const Case cases[] = {
        {150, 80, false, false},  // wholly inside
        {284, 134, false, false}, // right and bottom edges on 299 and 149
        {285, 80, false, false},  // the right edge on 300 = xview + wview: still inside
        {286, 80, false, true},   // across the right edge
        {300, 80, false, true},   // the left edge on the view's right edge
        {301, 80, true, true},    // wholly to the right
        {84, 80, true, true},     // the right edge on 99
        {85, 80, false, true},    // the right edge on 100
        {150, 150, false, true},  {150, 151, true, true}, {150, 35, false, true}, {150, 34, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        MoveTo(WATCHER, c.x, c.y);
        Steps expected;
        if (c.outside)
            expected.push_back({OUTSIDE_VIEW_0, WATCHER});
        if (c.boundary)
            expected.push_back({BOUNDARY_VIEW_0, WATCHER});
        EXPECT_EQ(Step(), expected) << "no event of the invisible view 1";
    }
}

TEST_F(ViewEdges, TheViewRectangleIsRoundedHalfToEven)
{
    // 100.5 rounds to 100: the right edge on 100 touches the view.
    CurrentRoom->views[0].xView = 100.5f;
    CurrentRoom->views[0].wView = 199.0f; // right edge 299.5: 300
    MoveTo(WATCHER, 85, 80);
    EXPECT_EQ(Step(), (Steps{{BOUNDARY_VIEW_0, WATCHER}}));
    // 101.5 rounds to 102: the right edge on 101 lies outside.
    CurrentRoom->views[0].xView = 101.5f;
    MoveTo(WATCHER, 86, 80);
    EXPECT_EQ(Step(), (Steps{{OUTSIDE_VIEW_0, WATCHER}, {BOUNDARY_VIEW_0, WATCHER}}));
    // 87 + 15 = 102 meets the rounded edge, so the watcher is no longer outside but still crosses
    // the boundary.
    MoveTo(WATCHER, 87, 80);
    EXPECT_EQ(Step(), (Steps{{BOUNDARY_VIEW_0, WATCHER}}));
}

TEST_F(ViewEdges, TheGroupsRunInTheirOrderAndViewsOnlyWhenEnabled)
{
    // At x = -100 the box ends on -85, left of both the room and view 0, so one step raises all
    // four events.
    MoveTo(WATCHER, -100, 80);
    EXPECT_EQ(
        Step(),
        (Steps{
            {OUTSIDE_ROOM, WATCHER}, {ROOM_BOUNDARY, WATCHER}, {OUTSIDE_VIEW_0, WATCHER}, {BOUNDARY_VIEW_0, WATCHER}}));
    CurrentRoom->viewsEnabled = false;
    // The watcher has not moved. The room's outside event stays away because it already fired for
    // this excursion, and the view events because views are now off.
    EXPECT_EQ(Step(), (Steps{{ROOM_BOUNDARY, WATCHER}}));
}

//----------------------------------------------------------------------------
// Mouse enter and leave

constexpr int ENTER = 0, LEAVE = 1, LEAVE_ONLY = 2, ENTER_ONLY = 3;
constexpr int32_t BOTH = 100001, LEAVER = 100002, ENTERER = 100003;

// BOTH and LEAVER share the box from 100 to 115, and ENTERER stands apart at 300 to 315. Giving
// each object a different set of the two events shows that an instance is tracked even when it
// handles just one of them.
class MouseHover : public StepEvents
{
protected:
    void SetUp() override
    {
        StepEvents::SetUp();
        game.objects.resize(3);
        game.objects[0].name = "obj_both";
        game.objects[0].sprite = 0;
        game.objects[0].events = {{6, 10, ENTER, ""}, {6, 11, LEAVE, ""}};
        game.objects[1].name = "obj_leave_only";
        game.objects[1].sprite = 0;
        game.objects[1].events = {{6, 11, LEAVE_ONLY, ""}};
        game.objects[2].name = "obj_enter_only";
        game.objects[2].sprite = 0;
        game.objects[2].events = {{6, 10, ENTER_ONLY, ""}};
        game.rooms.resize(1);
        game.rooms[0].instances = {{.x = 100, .y = 100, .object = 0, .id = BOTH},
                                   {.x = 100, .y = 100, .object = 1, .id = LEAVER},
                                   {.x = 300, .y = 300, .object = 2, .id = ENTERER}};
        Start();
    }
};

// The rows are consecutive steps, and each depends on which instances the mouse was over in the
// row before. LEAVER gets its leave event at (116, 115) although it has no enter event to run at
// (105, 105). In the last row ENTERER is left without a run, since it has no leave event.
TEST_F(MouseHover, EnterAndLeaveFireOnceWhenTheMouseCrossesTheInstance)
{
    struct Case
    {
        int32_t mouseX, mouseY;
        Steps expected;
    };
    const Case cases[] = {
        {0, 0, {}},                                        // never over: nothing
        {105, 105, {{ENTER, BOTH}}},                       // over both boxes
        {110, 112, {}},                                    // still over
        {115, 115, {}},                                    // the last pixel of the box
        {116, 115, {{LEAVE, BOTH}, {LEAVE_ONLY, LEAVER}}}, // off it
        {0, 0, {}},                                        // still off
        {305, 305, {{ENTER_ONLY, ENTERER}}},               // over the third
        {100, 100, {{ENTER, BOTH}}},                       // from one to the others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mouseX << ", " << c.mouseY);
        EXPECT_EQ(StepWithMouseAt(c.mouseX, c.mouseY), c.expected);
    }
    // The loop's last two positions: 100 is current and 305, from the row before, has become the
    // previous one.
    EXPECT_EQ(RoomMouse.MouseRoomX, 100.0f);
    EXPECT_EQ(RoomMouse.MousePreviousX, 305.0f);
}

// The mouse stays at (205, 205) throughout, so the enter event can't depend on mouse movement: it
// comes from the new instance's box, 200 to 215, now lying under it. The third step shows that it
// fires once.
TEST_F(MouseHover, AnInstanceMadeUnderTheMouseIsEntered)
{
    EXPECT_EQ(StepWithMouseAt(205, 205), Steps{});
    CInstance* made = CurrentRoom->CreateInstance(200, 200, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(StepWithMouseAt(205, 205), (Steps{{ENTER, made->id}}));
    EXPECT_EQ(StepWithMouseAt(205, 205), Steps{});
}

TEST_F(MouseHover, NothingHappensWhileTheWindowIsHidden)
{
    // The room mouse keeps its reset value of 0 while hidden, and the instance is not marked as
    // entered, so the first visible step still fires the enter event. TearDown puts the service
    // back.
    StepServices.windowVisible = [] { return false; };
    EXPECT_EQ(StepWithMouseAt(105, 105), Steps{});
    EXPECT_EQ(RoomMouse.MouseRoomX, 0.0f) << "the mouse position is not taken";
    StepServices.windowVisible = [] { return true; };
    EXPECT_EQ(StepWithMouseAt(105, 105), (Steps{{ENTER, BOTH}}));
}

TEST_F(MouseHover, TheMouseReachesTheRoomThroughTheViews)
{
    // The window position is turned into room coordinates first.
    StepServices.mouseToRoom = [](int32_t x, int32_t y, float* roomX, float* roomY) {
        *roomX = static_cast<float>(x) + 100.0f;
        *roomY = static_cast<float>(y) + 100.0f;
    };
    // Window position (5, 5) becomes room position (105, 105), inside the box that starts at 100.
    // Untranslated, it would be over no instance.
    EXPECT_EQ(StepWithMouseAt(5, 5), (Steps{{ENTER, BOTH}}));
    EXPECT_EQ(RoomMouse.MouseRoomX, 105.0f);
}

//----------------------------------------------------------------------------
// Timelines

constexpr int BEGIN_STEP = 0, STEP = 1, ALARM = 2, MOMENT_0 = 3, MOMENT_1 = 4, MOMENT_5 = 5;
constexpr int32_t RUNNER = 100001;

// One instance with begin step, step and alarm events, and one timeline with moments at 0, 1 and
// 5. The gap between 1 and 5 gives steps in which no moment is due. The moment routines are
// numbered after the others, and MomentsOfSteps relies on that to pick them out.
class TimeLines : public StepEvents
{
protected:
    void SetUp() override
    {
        StepEvents::SetUp();
        game.objects.resize(1);
        game.objects[0].name = "obj_runner";
        game.objects[0].events = {{3, 1, BEGIN_STEP, ""}, {3, 0, STEP, ""}, {2, 0, ALARM, ""}};
        game.rooms.resize(1);
        game.rooms[0].instances = {{.object = 0, .id = RUNNER}};
        game.timelines.resize(1);
        game.timelines[0].name = "tl_moments";
        game.timelines[0].moments = {{0, MOMENT_0, ""}, {1, MOMENT_1, ""}, {5, MOMENT_5, ""}};
        Start();
        runner = Instance_Find(RUNNER);
        ASSERT_NE(runner, nullptr);
    }

    // Position and previous position are set alike, so the timeline starts without a stretch it
    // has already been moved over. Setting just the position later, as the stopped timeline's test
    // does, leaves such a stretch behind.
    void Run(float position, float speed, bool loop)
    {
        runner->timelineIndex = 0;
        runner->timelinePosition = position;
        runner->timelinePrevious = position;
        runner->timelineSpeed = speed;
        runner->timelineLoop = loop;
        runner->timelineRunning = true;
    }

    // The moments that ran in each of `count` steps.
    std::vector<std::vector<int>> MomentsOfSteps(int count)
    {
        std::vector<std::vector<int>> steps;
        // A step without moments adds an empty list, so the index in the result is the number of
        // the step.
        for (int i = 0; i < count; i++) {
            std::vector<int> moments;
            for (const Ran& ran : Step())
                if (ran.routine >= MOMENT_0)
                    moments.push_back(ran.routine);
            steps.push_back(moments);
        }
        return steps;
    }

    CInstance* runner = nullptr;
};

using MomentSteps = std::vector<std::vector<int>>;

TEST_F(TimeLines, AForwardTimelineRunsEachMomentInItsStep)
{
    // A step covers the stretch from the old position up to, but not including, the new one. The
    // first step goes from 0 to 1 and runs the moment at 0; the sixth goes from 5 to 6 and runs
    // the moment at 5.
    Run(0, 1, false);
    EXPECT_EQ(MomentsOfSteps(8), (MomentSteps{{MOMENT_0}, {MOMENT_1}, {}, {}, {}, {MOMENT_5}, {}, {}}));
    EXPECT_EQ(runner->timelinePosition, 8.0f) << "an ended timeline runs on";
}

// A moment that holds a script runs it through the dispatch's script slot,
// for the instance, once, in its step.
TEST_F(TimeLines, AScriptMomentRunsItsScriptForTheInstance)
{
    // Static so that the lambda below can use it without a capture. It keeps its content between
    // runs of the test in one process, hence the clear.
    static std::vector<std::pair<int32_t, CInstance*>> calls;
    calls.clear();
    // TearDown does not restore this record, so the test saves it and puts it back itself once the
    // steps are done.
    const TimelineScriptServicesRecord saved = TimelineScriptServices;
    TimelineScriptServices.run = [](int32_t index, CInstance* self, CInstance*, int argc, ScriptValue*, ScriptValue*) {
        EXPECT_EQ(argc, 0);
        calls.emplace_back(index, self);
        return true;
    };
    // The second moment, at step 1, now holds script 7. Its former routine MOMENT_1 no longer
    // appears in the step list; the script call is recorded in `calls` instead.
    TimeLine_Get(0)->SetMomentScript(1, 7);
    Run(0, 1, false);
    const MomentSteps steps = MomentsOfSteps(3);
    TimelineScriptServices = saved;
    EXPECT_EQ(steps, (MomentSteps{{MOMENT_0}, {}, {}}));
    EXPECT_EQ(calls, (std::vector<std::pair<int32_t, CInstance*>>{{7, runner}}));
}

TEST_F(TimeLines, ALoopingTimelineStartsAgainAfterItsLastMoment)
{
    // The sixth step takes the position from 5 to 6, past the last moment, and the timeline goes
    // back to 0. The seventh step therefore runs the moment at 0 again, with no idle step between.
    Run(0, 1, true);
    EXPECT_EQ(MomentsOfSteps(8), (MomentSteps{{MOMENT_0}, {MOMENT_1}, {}, {}, {}, {MOMENT_5}, {MOMENT_0}, {MOMENT_1}}));
}

TEST_F(TimeLines, ABackwardTimelineRunsItsMomentsDescending)
{
    // Going down, the start of the stretch counts and its end does not. The first step, 6 to 5,
    // runs nothing; the second, 5 to 4, runs the moment at 5. The seventh goes from 0 to -1, runs
    // the moment at 0 and then wraps to 5.
    Run(6, -1, true);
    EXPECT_EQ(MomentsOfSteps(7), (MomentSteps{{}, {MOMENT_5}, {}, {}, {}, {MOMENT_1}, {MOMENT_0}}));
    EXPECT_EQ(runner->timelinePosition, 5.0f) << "below 0 a looping timeline goes to its last moment";
    EXPECT_EQ(MomentsOfSteps(1), (MomentSteps{{MOMENT_5}}));
}

TEST_F(TimeLines, AFractionalSpeedRunsAMomentOnceWhenItIsPassed)
{
    // The positions are 0, 0.5, 1 and 1.5 at the start of the four steps. The moments at 0 and 1
    // run in the steps that start on them, and the half steps between run nothing.
    Run(0, 0.5f, false);
    EXPECT_EQ(MomentsOfSteps(4), (MomentSteps{{MOMENT_0}, {}, {MOMENT_1}, {}}));
}

TEST_F(TimeLines, AStoppedTimelineRunsTheMomentsItWasMovedOver)
{
    Run(0, 0, false);
    // With speed 0 the stretch is empty, so even the moment at the current position does not run.
    EXPECT_EQ(MomentsOfSteps(1), (MomentSteps{{}}));
    runner->timelinePosition = 3; // as timeline_position does
    // The jump from 0 to 3 is caught up in one step and runs the moments at 0 and 1 in order; the
    // one at 5 lies beyond it. The next step has nothing left to pass.
    EXPECT_EQ(MomentsOfSteps(2), (MomentSteps{{MOMENT_0, MOMENT_1}, {}}));
    EXPECT_EQ(runner->timelinePosition, 3.0f);
}

TEST_F(TimeLines, AMomentThatMovesTheTimelineKeepsItsPosition)
{
    // The hook changes the position in the middle of the step, while the timeline is being worked
    // through. The third step runs the moment at 0, so the step keeps the written value; had it
    // gone on to 2, the third step would be empty.
    game.onCall = [this](int routine, CInstance*) {
        if (routine == MOMENT_1)
            runner->timelinePosition = 0;
    };
    Run(0, 1, false);
    EXPECT_EQ(MomentsOfSteps(4), (MomentSteps{{MOMENT_0}, {MOMENT_1}, {MOMENT_0}, {MOMENT_1}}));
}

TEST_F(TimeLines, MomentsRunAfterBeginStepAndBeforeAlarmsAsTheTimelinesEvent)
{
    Run(0, 1, false);
    // A count of 1 makes the alarm due in the very next step, so all four kinds of event fall into
    // one step and their order can be compared.
    runner->SetAlarm(0, 1);
    // Calls DoAStep itself because Step() reduces the log to routine and instance, while this test
    // also checks the event type and number.
    test::RoomTestGame::log.clear();
    DoAStep();
    const std::vector<LoggedCall>& log = test::RoomTestGame::log;
    // Has to be an ASSERT, since the checks below index the log up to entry 3.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].routine, BEGIN_STEP);
    EXPECT_EQ(log[1], (LoggedCall{MOMENT_0, RUNNER, 0, EVENT_TIMELINE, 0})) << "timeline 0, moment at step 0";
    EXPECT_EQ(log[2].routine, ALARM);
    EXPECT_EQ(log[3].routine, STEP);
}

TEST_F(TimeLines, NothingRunsForATimelineNotRunningOrWithoutMoments)
{
    Run(0, 1, false);
    runner->timelineRunning = false;
    EXPECT_EQ(MomentsOfSteps(2), (MomentSteps{{}, {}}));
    // A timeline that is not running is frozen, not just silent: its position has not advanced in
    // two steps.
    EXPECT_EQ(runner->timelinePosition, 0.0f);
    Run(0, 1, false);
    runner->timelineIndex = 7; // no such timeline
    EXPECT_EQ(MomentsOfSteps(1), (MomentSteps{{}}));
}

//----------------------------------------------------------------------------
// Draw order

constexpr int PRE_DRAW = 0, DRAW_BEGIN = 1, DRAW = 2, DRAW_END = 3, POST_DRAW = 4, GUI_BEGIN = 5, GUI = 6, GUI_END = 7,
              DEEP_DRAW = 8, HIDDEN_DRAW = 9, FRONT_DRAW = 10, FRONT_GUI = 11;
constexpr int32_t FLAT_FIRST = 100001, DEEP = 100002, FLAT_SECOND = 100003, HIDDEN = 100004, FRONT = 100005;

// The flat object lists its eight draw events in mixed order, so the expected order can't come
// from the list. The hidden object's depth of 5 lies between the deep and the flat one; if it were
// drawn, its run would appear in the middle of the draw event.
class DrawOrder : public StepEvents
{
protected:
    void SetUp() override
    {
        StepEvents::SetUp();
        game.objects.resize(4);
        game.objects[0].name = "obj_flat";
        game.objects[0].events = {{8, 75, GUI_END, ""},    {8, 64, GUI, ""},      {8, 74, GUI_BEGIN, ""},
                                  {8, 77, POST_DRAW, ""},  {8, 73, DRAW_END, ""}, {8, 0, DRAW, ""},
                                  {8, 72, DRAW_BEGIN, ""}, {8, 76, PRE_DRAW, ""}};
        game.objects[1].name = "obj_deep";
        game.objects[1].depth = 10;
        game.objects[1].events = {{8, 0, DEEP_DRAW, ""}};
        game.objects[2].name = "obj_hidden";
        game.objects[2].depth = 5;
        game.objects[2].visible = false;
        game.objects[2].events = {{8, 0, HIDDEN_DRAW, ""}};
        game.objects[3].name = "obj_front";
        game.objects[3].depth = -10;
        game.objects[3].events = {{8, 64, FRONT_GUI, ""}, {8, 0, FRONT_DRAW, ""}};
        game.rooms.resize(1);
        game.rooms[0].instances = {{.object = 0, .id = FLAT_FIRST},
                                   {.object = 1, .id = DEEP},
                                   {.object = 0, .id = FLAT_SECOND},
                                   {.object = 2, .id = HIDDEN},
                                   {.object = 3, .id = FRONT}};
        Start();
    }
};

// Each event runs for its instances before the next event begins. Within the draw event the depths
// go 10, 0, 0, -10: DEEP, then the two flat instances with the later one first, then FRONT.
TEST_F(DrawOrder, EachDrawEventRunsDeepestFirstInTheFixedEventOrder)
{
    // Equal depths: the later instance first. Invisible instances never.
    Steps expected;
    for (int event : {PRE_DRAW, DRAW_BEGIN}) {
        expected.push_back({event, FLAT_SECOND});
        expected.push_back({event, FLAT_FIRST});
    }
    expected.insert(expected.end(), {{DEEP_DRAW, DEEP}, {DRAW, FLAT_SECOND}, {DRAW, FLAT_FIRST}, {FRONT_DRAW, FRONT}});
    for (int event : {DRAW_END, POST_DRAW, GUI_BEGIN}) {
        expected.push_back({event, FLAT_SECOND});
        expected.push_back({event, FLAT_FIRST});
    }
    expected.insert(expected.end(), {{GUI, FLAT_SECOND}, {GUI, FLAT_FIRST}, {FRONT_GUI, FRONT}});
    expected.insert(expected.end(), {{GUI_END, FLAT_SECOND}, {GUI_END, FLAT_FIRST}});
    EXPECT_EQ(Step(), expected);
}

TEST_F(DrawOrder, ADepthChangedDuringTheStepDrawsAtItsNewDepth)
{
    CInstance* front = Instance_Find(FRONT);
    ASSERT_NE(front, nullptr);
    front->depth = 20;
    // The test writes the depth field directly, so it also enters the instance in the list of
    // depth changes for the step to act on. At depth 20 FRONT lies behind DEEP at 10 and moves
    // from last to first.
    InstanceRegistry.DepthChangeList.Add(front);
    Steps draws;
    for (const Ran& ran : Step())
        if (ran.routine == DEEP_DRAW || ran.routine == DRAW || ran.routine == FRONT_DRAW)
            draws.push_back(ran);
    EXPECT_EQ(draws, (Steps{{FRONT_DRAW, FRONT}, {DEEP_DRAW, DEEP}, {DRAW, FLAT_SECOND}, {DRAW, FLAT_FIRST}}));
}

TEST_F(DrawOrder, NoDrawEventsWhileTheyAreDisabled)
{
    MainLoop.DrawEventsEnabled = false;
    // The objects of this fixture have draw events and nothing else, so an empty step means that
    // the GUI events were held back too. TearDown switches drawing on again.
    EXPECT_EQ(Step(), Steps{});
}

} // namespace
