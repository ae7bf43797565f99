// The Steam event: request ids from the shared counter and the notices'
// application filter.
#include "SteamFixture.h"

#include "Files/IO/IO_Async.h"
#include "Files/Steam/Steam_Event.h"
#include "Files/Support/Support_DsMap.h"

using namespace test;

TEST_F(SteamTest, ANoticeAboutAnotherApplicationsItemRaisesNoEvent)
{
    Start();
    // Application 481 is not the game's 480, so this post is refused and item 78 alone reaches the
    // step.
    EXPECT_FALSE(SteamEvent_PostItemNotice("ugc_item_subscribed", TEST_APP_ID + 1, 77));
    EXPECT_TRUE(SteamEvent_PostItemNotice("ugc_item_installed", TEST_APP_ID, 78));
    Step();
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("event_type"), "ugc_item_installed");
    // The event type is the only text in the map.
    EXPECT_EQ(events[0].texts.size(), 1u);
}

TEST_F(SteamTest, AKnownPersonaNameAnswersTheNextIdButOneAndTheNextRequestTakesItAgain)
{
    Start();
    // Read after Start, so ids taken during start-up cannot shift the comparison.
    const int32_t next = AsyncRequests.AsyncRequestNextId;
    const int32_t id = SteamEvent_PostKnownPersonaName("Ann", 42);
    EXPECT_EQ(id, next + 1);
    // The posting took `next`; the next request takes the event's id.
    EXPECT_EQ(SteamEvent_TakeRequestId(), id);
    Step();
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("event_type"), "user_persona_name");
    EXPECT_EQ(events[0].Real("id"), id);
    EXPECT_EQ(events[0].Text("persona_name"), "Ann");
}

TEST_F(SteamTest, StepsRequestIdsAreNotConsecutiveWhenEventsArePostedBetweenThem)
{
    Start();
    const int32_t first = SteamEvent_TakeRequestId();
    SteamEvent_PostPersonaName(first, "Bo", 7);
    const int32_t second = SteamEvent_TakeRequestId();
    // With first at 10, posting the event uses up 11, so the second request gets 12.
    EXPECT_EQ(second, first + 2);
    Step();
    ASSERT_EQ(SteamEvents().size(), 1u);
    // The event reports the id handed in, not the one its own posting used up.
    EXPECT_EQ(SteamEvents()[0].Real("id"), first);
}
