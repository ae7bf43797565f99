// The asynchronous request list: ids, the walk of each step (per-step work,
// progress events, deliveries), posted events and the bound on one walk.
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/IO/IO_Async.h"
#include "Files/Run/Run_Step.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Variable/Variable_Builtin.h"

#include "AsyncTestGame.h"

#include <gtest/gtest.h>

namespace {

using test::AsyncTestGame;

// Returns the handle of a new map. Posting it hands it over: the request list destroys it after
// delivery or at shutdown.
int32_t OneEntryMap(const char* key, double value)
{
    return CreateDsMap({{key, value, nullptr}});
}

// The fixture has the same name as the global request record, so the tests write ::AsyncRequests
// to reach the list.
class AsyncRequests : public testing::Test
{
protected:
    AsyncTestGame game;
};

TEST_F(AsyncRequests, RecordsTakeConsecutiveIdsFromOneCounterAndJoinAtTheHead)
{
    // The counter is read, not assumed to be 0, so the expected ids are relative to wherever it
    // stands.
    int32_t first = ::AsyncRequests.AsyncRequestNextId;
    auto* a = new HTTP_REQ_CONTEXT("http://a", 0, nullptr, nullptr, nullptr);
    PostAsyncEvent(OneEntryMap("k", 1), ASYNC_EVENT_SYSTEM);
    int32_t spent = AsyncRequest_TakeId();
    // A record links itself into the list as it is constructed, so the newest is the head and the
    // posted event is next. The four steps take first to first + 3.
    auto* b = new HTTP_REQ_CONTEXT(nullptr, 16, nullptr, nullptr, nullptr);

    EXPECT_EQ(a->id, first);
    EXPECT_EQ(::AsyncRequests.AsyncRequestList->next->id, first + 1) << "the posted event";
    EXPECT_EQ(spent, first + 2);
    EXPECT_EQ(b->id, first + 3) << "an id taken without a record is never given again";
    EXPECT_EQ(::AsyncRequests.AsyncRequestList, b);

    EXPECT_EQ(b->state.load(), ASYNC_CREATED);
    EXPECT_EQ(b->status.load(), 200);
    EXPECT_EQ(b->headerMap, -1);
    EXPECT_EQ(b->received.load(), 0);
    // An expected size of -1 means not known yet, which differs from an empty reply of 0.
    EXPECT_EQ(b->expected.load(), -1);
    ASSERT_EQ(b->capacity, 16);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(b->data[i], 0xFF);
    EXPECT_EQ(b->url, nullptr);
    EXPECT_STREQ(a->url, "http://a");
}

TEST_F(AsyncRequests, APostedEventIsDeliveredOnceWithItsMapWhichIsThenDestroyed)
{
    int32_t map = OneEntryMap("gamepad discovered", 1);
    PostAsyncEvent(map, ASYNC_EVENT_SYSTEM);
    int32_t id = ::AsyncRequests.AsyncRequestList->id;
    EXPECT_TRUE(game.seen.empty()) << "nothing before the walk";

    HandleAsyncRequests();
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].subtype, ASYNC_EVENT_SYSTEM);
    EXPECT_EQ(game.seen[0].map, map);
    EXPECT_EQ(game.seen[0].Real("gamepad discovered"), 1.0);
    EXPECT_EQ(DS_Map_Get(map), nullptr) << "the map dies with its event";
    EXPECT_EQ(BuiltinRunState.asyncLoad, -1);
    EXPECT_EQ(::AsyncRequests.AsyncRequestList, nullptr);
    EXPECT_NE(id, ::AsyncRequests.AsyncRequestNextId);

    // A second walk finds the list empty, so the event is not raised again.
    HandleAsyncRequests();
    EXPECT_EQ(game.seen.size(), 1u);
}

TEST_F(AsyncRequests, ABufferEventFreesItsBufferAfterTheEvent)
{
    int32_t buffer = Buffer_Create(8, 1, 1);
    bool bufferDuringEvent = false;
    // Whether the buffer exists is noted while the event runs, since by the time the walk returns
    // it has been freed.
    game.during = [&](const test::SeenAsyncEvent&) { bufferDuringEvent = Buffer_Get(buffer) != nullptr; };
    PostAsyncBufferEvent(OneEntryMap("buffer_id", buffer), buffer, ASYNC_EVENT_AUDIO_RECORDING);
    HandleAsyncRequests();
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_TRUE(bufferDuringEvent);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

TEST_F(AsyncRequests, AnEventPostedDuringAnEventIsDeliveredInTheSameStep)
{
    game.during = [&](const test::SeenAsyncEvent& event) {
        // Only the first subtype posts again. Without this check the second event would post a
        // third, and so on.
        if (event.subtype == ASYNC_EVENT_SAVE_LOAD)
            PostAsyncEvent(OneEntryMap("second", 2), ASYNC_EVENT_SYSTEM);
    };
    PostAsyncEvent(OneEntryMap("first", 1), ASYNC_EVENT_SAVE_LOAD);
    HandleAsyncRequests();
    ASSERT_EQ(game.seen.size(), 2u);
    EXPECT_EQ(game.seen[0].Real("first"), 1.0);
    EXPECT_EQ(game.seen[1].Real("second"), 2.0);
    EXPECT_EQ(::AsyncRequests.AsyncRequestList, nullptr);
}

TEST_F(AsyncRequests, FinishedRecordsAreDeliveredOldestLastAfterTheNewer)
{
    // The walk starts at the head (the newest) and starts again after each
    // delivery: newer finished records come first.
    PostAsyncEvent(OneEntryMap("n", 1), ASYNC_EVENT_SYSTEM);
    PostAsyncEvent(OneEntryMap("n", 2), ASYNC_EVENT_SYSTEM);
    // Each post goes to the head, so the list reads 3, 2, 1 and is delivered in that order.
    PostAsyncEvent(OneEntryMap("n", 3), ASYNC_EVENT_SYSTEM);
    HandleAsyncRequests();
    ASSERT_EQ(game.seen.size(), 3u);
    EXPECT_EQ(game.seen[0].Real("n"), 3.0);
    EXPECT_EQ(game.seen[1].Real("n"), 2.0);
    EXPECT_EQ(game.seen[2].Real("n"), 1.0);
}

TEST_F(AsyncRequests, EventCodeThatKeepsPostingCannotHoldTheStep)
{
    int posted = 0;
    game.during = [&](const test::SeenAsyncEvent&) {
        posted++;
        PostAsyncEvent(OneEntryMap("again", posted), ASYNC_EVENT_SAVE_LOAD);
    };
    PostAsyncEvent(OneEntryMap("again", 0), ASYNC_EVENT_SAVE_LOAD);
    HandleAsyncRequests();
    // One event was waiting and the constant limits how many more the same walk delivers. Each
    // delivery posts another, so exactly one is left over.
    EXPECT_EQ(game.seen.size(), 1u + ASYNC_WALK_LATE_DELIVERIES) << "the step ends";
    ASSERT_NE(::AsyncRequests.AsyncRequestList, nullptr) << "the last one waits for the next step";

    // With no handler posting, the next step delivers the one left over and the list runs empty,
    // which makes the total 2 plus the limit.
    game.during = nullptr;
    HandleAsyncRequests();
    EXPECT_EQ(game.seen.size(), 2u + ASYNC_WALK_LATE_DELIVERIES);
    EXPECT_EQ(::AsyncRequests.AsyncRequestList, nullptr);
}

int32_t g_perStepCalls = 0;
void CountPerStep(HTTP_REQ_CONTEXT*)
{
    g_perStepCalls++;
}

TEST_F(AsyncRequests, PerStepWorkRunsOncePerStepAlthoughTheWalkStartsAgainAfterDeliveries)
{
    g_perStepCalls = 0;
    // This record is never marked finished, so it stays listed. Two deliveries restart the walk
    // and pass it again, yet its work is counted once for each step.
    auto* waiting = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
    waiting->perStep = CountPerStep;
    PostAsyncEvent(OneEntryMap("a", 1), ASYNC_EVENT_SYSTEM);
    PostAsyncEvent(OneEntryMap("b", 1), ASYNC_EVENT_SYSTEM);
    HandleAsyncRequests();
    EXPECT_EQ(game.seen.size(), 2u);
    EXPECT_EQ(g_perStepCalls, 1);
    HandleAsyncRequests();
    EXPECT_EQ(g_perStepCalls, 2);
    EXPECT_EQ(::AsyncRequests.AsyncRequestList, waiting);
}

int32_t g_lastCompletionMap = -1;
// Stands in for a real completion: it builds the event's map and returns the record's status as
// the subtype, so a test picks the subtype through status. The map's handle is kept in the global
// so that its destruction can be checked afterwards.
int32_t CompleteWithSubtype(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    *asyncLoad = g_lastCompletionMap = OneEntryMap("id", record->id);
    return static_cast<int32_t>(record->status.load()); // the test's subtype
}

TEST_F(AsyncRequests, ARecordReceivingRaisesProgressEachStepOnlyWithACompletion)
{
    // Without a completion this record raises no progress event, so the single event seen must
    // belong to the other one.
    auto* silent = new HTTP_REQ_CONTEXT("http://silent", 0, nullptr, nullptr, nullptr);
    silent->state = ASYNC_RECEIVING;
    auto* loud = new HTTP_REQ_CONTEXT("http://loud", 0, CompleteWithSubtype, nullptr, nullptr);
    loud->state = ASYNC_RECEIVING;
    loud->expected = 1000;
    loud->received = 250;

    HandleAsyncRequests();
    ASSERT_EQ(game.seen.size(), 1u);
    const test::SeenAsyncEvent& progress = game.seen[0];
    EXPECT_EQ(progress.subtype, ASYNC_EVENT_HTTP);
    EXPECT_EQ(progress.Real("id"), loud->id);
    // A status of 1 marks progress. The state stays at receiving, so the record is not removed and
    // reports again in the next step with the new count.
    EXPECT_EQ(progress.Real("status"), 1.0);
    EXPECT_EQ(progress.Text("url"), "http://loud");
    EXPECT_EQ(progress.Real("contentLength"), 1000.0);
    EXPECT_EQ(progress.Real("sizeDownloaded"), 250.0);
    EXPECT_EQ(DS_Map_Get(progress.map), nullptr);

    loud->received = 600;
    HandleAsyncRequests();
    ASSERT_EQ(game.seen.size(), 2u);
    EXPECT_EQ(game.seen[1].Real("sizeDownloaded"), 600.0);
    EXPECT_EQ(::AsyncRequests.AsyncRequestList, loud) << "both still wait";
}

TEST_F(AsyncRequests, ASubtypeBelowSixtyRaisesNoEventButItsMapIsStillDestroyed)
{
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, CompleteWithSubtype, nullptr, nullptr);
    // One below the lowest subtype that raises an event; the completion hands it on unchanged.
    record->status = 59;
    record->state = ASYNC_FINISHED;
    // Reset so that a handle of 0 or more below proves the completion did run and build a map.
    g_lastCompletionMap = -1;
    HandleAsyncRequests();
    EXPECT_TRUE(game.seen.empty());
    EXPECT_EQ(::AsyncRequests.AsyncRequestList, nullptr);
    ASSERT_GE(g_lastCompletionMap, 0);
    EXPECT_EQ(DS_Map_Get(g_lastCompletionMap), nullptr);
}

int g_cleanups = 0;
void CountCleanup(HTTP_REQ_CONTEXT*)
{
    g_cleanups++;
}

TEST_F(AsyncRequests, ShutdownDropsWhatIsListedWithItsCleanupAndWithoutEvents)
{
    g_cleanups = 0;
    int32_t map = OneEntryMap("never", 1);
    PostAsyncEvent(map, ASYNC_EVENT_SYSTEM);
    // The pointer is not kept because the list takes the record over, and the shutdown calls its
    // cleanup.
    new HTTP_REQ_CONTEXT("http://x", 0, CompleteWithSubtype, CountCleanup, nullptr);
    AsyncRequests_Shutdown();
    EXPECT_EQ(::AsyncRequests.AsyncRequestList, nullptr);
    EXPECT_EQ(g_cleanups, 1);
    EXPECT_EQ(DS_Map_Get(map), nullptr) << "the posted map goes with its record";
    // A walk after the shutdown finds nothing, so dropped records cannot raise events later.
    HandleAsyncRequests();
    EXPECT_TRUE(game.seen.empty());
}

TEST_F(AsyncRequests, AsTheStepsHandlerTheListDeliversInTheStep)
{
    // The step services are global, so they are saved here and put back at the end. The check
    // between them does not abort the test, so the restore is reached even when it fails.
    StepServicesRecord saved = StepServices;
    StepServices.handleAsync = HandleAsyncRequests; // as the wiring does
    PostAsyncEvent(OneEntryMap("k", 1), ASYNC_EVENT_SYSTEM);
    HandleAsync();
    EXPECT_EQ(game.seen.size(), 1u);
    StepServices = saved;
}

} // namespace
