/*
 * Checks that a timeline keeps its script moments sorted by step, one to a step, and finds them by
 * step or by position. Each test fills its own CTimeLine, so nothing carries over between tests. A
 * script number derived from the step shows whether a moment kept its own code when others were
 * deleted.
 */
#include "Files/Timeline/Timeline_Class.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A timeline with script moments at the given steps (script = step + 1000).
void AddMoments(CTimeLine& timeline, std::vector<int32_t> steps)
{
    for (int32_t step : steps)
        timeline.AddMomentScript(step, step + 1000);
}

std::vector<int32_t> Steps(const CTimeLine& timeline)
{
    std::vector<int32_t> steps;
    for (int32_t i = 0; i < timeline.GetCount(); i++)
        steps.push_back(timeline.GetTime(i));
    return steps;
}

TEST(TimeLine, PositionLookups)
{
    CTimeLine timeline;
    EXPECT_EQ(timeline.FirstAtOrAfter(5), 0);
    EXPECT_EQ(timeline.LastAtOrBefore(5), -1);
    AddMoments(timeline, {0, 10, 20});
    // On a moment's step both lookups give its index. Between steps they give the neighbours, so
    // 15 yields 2 (step 20) and 1 (step 10). Past the last step the first lookup answers the
    // count, 3; before the first step the second answers -1.
    struct Case
    {
        double position;
        int32_t first, last;
    } cases[] = {
        {25, 3, 2}, {10, 1, 1}, {-1, 0, -1}, {15, 2, 1}, {0, 0, 0}, {20, 2, 2}, {9.5, 1, 0}, {20.5, 3, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeline.FirstAtOrAfter(c.position), c.first) << c.position;
        EXPECT_EQ(timeline.LastAtOrBefore(c.position), c.last) << c.position;
    }
}

TEST(TimeLine, ScriptMomentsGoInStepOrder)
{
    CTimeLine timeline;
    AddMoments(timeline, {10, 20});
    timeline.AddMomentScript(15, 7);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{10, 15, 20}));
    timeline.AddMomentScript(5, 8);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{5, 10, 15, 20}));
    timeline.AddMomentScript(30, 9);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{5, 10, 15, 20, 30}));

    // A step already taken keeps its moment; SetMomentScript replaces it.
    timeline.AddMomentScript(10, 99);
    EXPECT_EQ(timeline.GetCount(), 5);
    EXPECT_EQ(timeline.GetEvent(1).script, 1010);
    timeline.SetMomentScript(10, 99);
    TimeLineCode code = timeline.GetEvent(1);
    EXPECT_EQ(code.kind, TimeLineCode::SCRIPT);
    EXPECT_EQ(code.script, 99);
    // Setting a step that has no moment adds none: 11 stays unknown and 15 keeps index 2.
    timeline.SetMomentScript(11, 5);
    EXPECT_EQ(timeline.FindMoment(11), -1);
    EXPECT_EQ(timeline.FindMoment(15), 2);
}

TEST(TimeLine, DeletingAMomentKeepsTheOthersWithTheirCode)
{
    CTimeLine timeline;
    AddMoments(timeline, {0, 10, 20});
    timeline.DeleteMoment(10);
    EXPECT_EQ(Steps(timeline), (std::vector<int32_t>{0, 20}));
    EXPECT_EQ(timeline.GetEvent(0).script, 1000);
    EXPECT_EQ(timeline.GetEvent(1).script, 1020);
    // Step 10 is already gone, so a second delete changes nothing.
    timeline.DeleteMoment(10);
    EXPECT_EQ(timeline.GetCount(), 2);
}

TEST(TimeLine, OutsideTheMoments)
{
    CTimeLine timeline;
    // The count is 0 here, so the index asked for is -1. Outside the list a time reads as 0, just
    // like a real moment at step 0.
    EXPECT_EQ(timeline.GetTime(timeline.GetCount() - 1), 0) << "timeline_max_moment without moments";
    EXPECT_EQ(timeline.GetEvent(0).kind, TimeLineCode::NONE);
    AddMoments(timeline, {3});
    EXPECT_EQ(timeline.GetTime(1), 0);
    EXPECT_EQ(timeline.GetTime(-1), 0);
    EXPECT_EQ(timeline.GetEvent(-1).kind, TimeLineCode::NONE);
    timeline.Clear();
    EXPECT_EQ(timeline.GetCount(), 0);
}

} // namespace
