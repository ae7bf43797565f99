// The HTTP built-ins end to end against a server on 127.0.0.1 started by
// the test: the request ids, the event maps step by step (progress while a
// body arrives, the result when it is done), the eight-worker limit, the
// body kinds of http_request, downloads into the save area, and failures.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Function/Function_Http.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_Http.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/Thread.h"

#include "AsyncTestGame.h"
#include "BuiltinTestSupport.h"
#include "HttpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using test::CallRoutine;
using test::HttpTestConnection;
using test::HttpTestRequest;
using test::HttpTestServer;
using test::R;
using test::S;
using test::SeenAsyncEvent;

using Clock = std::chrono::steady_clock;

// Drives the HTTP built-ins against a server on the same machine. A built-in call puts a record
// into `AsyncRequests` and answers its id, a worker thread fills the record, and
// `HandleAsyncRequests`, which the tests call in place of a game step, turns it into events
// gathered in `game.seen`. A finished record leaves the list in the step that delivers its result,
// so `FindRecord` is of use only between the call and that step. Most tests therefore wait for the
// workers first and step afterwards, while gates on the server hold responses back where the
// moment matters.
HTTP_REQ_CONTEXT* FindRecord(int32_t id)
{
    for (HTTP_REQ_CONTEXT* record = AsyncRequests.AsyncRequestList; record != nullptr; record = record->next)
        if (record->id == id)
            return record;
    return nullptr;
}

// Waits, with the worker threads running on, until `done` holds.
template <typename Done> bool WaitUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(20))
{
    // The end is fixed once, before the first poll, on a clock that does not jump when the system
    // time is changed.
    auto end = Clock::now() + limit;
    // The condition is tried before the time, so one that already holds answers true without a
    // sleep. A `done` that blocks is not cut off, because the limit is looked at only between two
    // polls.
    while (!done()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// True when every worker in the table has ended (and none is found yet).
bool WorkersEnded()
{
    // An empty table counts as ended. The tests can rely on this after a call because the call
    // itself puts the worker into the table while there is room; a worker first started by a step
    // would be missed here.
    for (int32_t i = 0; i < HttpThreadTable.count; i++)
        if (HttpThreadTable.entries[i].thread->IsRunning())
            return false;
    return true;
}

// Shared fixture: `game` records the events and `server` answers the requests. Each test starts
// with a fresh pair, but `AsyncRequests` and `HttpThreadTable` are global, so ids keep counting
// from one test to the next and tests compare with the next id instead of a fixed number.
class HttpBuiltins : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
    }

    // Runs before the members are destroyed, so workers still busy after a failed assertion are
    // stopped while `game` and `server` exist.
    void TearDown() override { AsyncRequests_Shutdown(); }

    /// Calls a built-in and answers its Real result.
    double Call(BuiltinRoutine routine, std::vector<ScriptValue> args)
    {
        return CallRoutine(routine, std::move(args)).Real();
    }
    // The temporary string behind `c_str()` lives until the whole expression is done, so the
    // pointer holds for the length of the call.
    double Get(const std::string& path) { return Call(F_HttpGet, {S(server.Url(path).c_str())}); }

    /// Waits for every running worker to end, then takes one step.
    void StepWhenDone()
    {
        // A step taken while a body is still arriving would add a progress event, and the tests
        // that expect exactly one event would fail now and then. On a timeout the assertion leaves
        // only this method; the calling test goes on and fails at its own checks.
        ASSERT_TRUE(WaitUntil(WorkersEnded));
        HandleAsyncRequests();
    }

    /// Steps until `count` final (non-progress) events have come.
    std::vector<SeenAsyncEvent> Finals(size_t count)
    {
        std::vector<SeenAsyncEvent> finals;
        // The answer of `WaitUntil` is dropped on purpose of the callers' checks: after a timeout
        // the shorter list is returned, and they compare its size before they index it.
        WaitUntil([&] {
            HandleAsyncRequests();
            // `game.seen` keeps growing, so the list is rebuilt from it on every poll; without the
            // clear, earlier events would be counted again. Finals delivered before this call
            // count too.
            finals.clear();
            for (const SeenAsyncEvent& event : game.seen)
                if (event.Real("status") != 1.0)
                    finals.push_back(event);
            return finals.size() >= count;
        });
        return finals;
    }

    test::AsyncTestGame game;
    HttpTestServer server;
};

TEST_F(HttpBuiltins, AGetAnswersTheNextIdAndDeliversItsResultMapWithTheHeadersAsAMap)
{
    server.Route("/api/message.php", HttpTestServer::Fixed(200, "Hello\nteam", {{"X-Kind", "news"}}));
    // Read before the call, because the call takes this id and moves the counter on.
    const int32_t next = AsyncRequests.AsyncRequestNextId;
    EXPECT_EQ(Get("/api/message.php"), next);
    HTTP_REQ_CONTEXT* record = FindRecord(next);
    ASSERT_NE(record, nullptr);
    // A new record goes to the head of the list.
    EXPECT_EQ(AsyncRequests.AsyncRequestList, record);

    StepWhenDone();
    ASSERT_EQ(game.seen.size(), 1u);
    const SeenAsyncEvent& event = game.seen[0];
    EXPECT_EQ(event.subtype, ASYNC_EVENT_HTTP);
    EXPECT_EQ(event.Real("id"), next);
    EXPECT_EQ(event.Text("url"), server.Url("/api/message.php"));
    EXPECT_EQ(event.Text("result"), "Hello\nteam");
    EXPECT_EQ(event.Real("http_status"), 200.0);
    EXPECT_EQ(event.Real("status"), 0.0);
    EXPECT_TRUE(event.headersLive) << "the header map lives during the event";
    EXPECT_EQ(event.headers.at("X-Kind"), "news");
    // "Hello", the line break and "team" make 5 + 1 + 4 = 10 bytes.
    EXPECT_EQ(event.headers.at("Content-Length"), "10");
    EXPECT_EQ(event.headers.count("HTTP/1.1 200 OK"), 0u) << "the status line is no header";

    // The event kept the ids of both maps. Looking them up after the step shows that the maps were
    // destroyed with the request, so a script must copy what it needs during the event.
    EXPECT_EQ(DS_Map_Get(event.map), nullptr);
    EXPECT_EQ(DS_Map_Get(static_cast<int32_t>(event.Real("response_headers"))), nullptr) << "and dies with the request";
    EXPECT_EQ(AsyncRequests.AsyncRequestList, nullptr);
    EXPECT_EQ(HttpThreadTable.count, 0);

    HttpTestRequest sent = server.Requests().at(0);
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.Header("User-Agent"), "Kelvane HTTP");
}

TEST_F(HttpBuiltins, OnlyWebAddressesMakeRequestsAndRefusalsSpendNoId)
{
    // The id is noted first, since the seven refused calls below must leave both the list and the
    // counter as they are. Compare `F_HttpRequest` with a body of the wrong kind, where the
    // address is accepted and the id is spent.
    const int32_t next = AsyncRequests.AsyncRequestNextId;
    EXPECT_EQ(Call(F_HttpGet, {S("ftp://127.0.0.1/file")}), -1.0);
    EXPECT_EQ(Call(F_HttpGet, {S("HTTP://127.0.0.1/")}), -1.0) << "the scheme is compared as written";
    EXPECT_EQ(Call(F_HttpGet, {R(5)}), -1.0);
    EXPECT_EQ(Call(F_HttpGet, {S(nullptr)}), -1.0);
    EXPECT_EQ(Call(F_HttpPostString, {S("file:///etc/passwd"), S("x")}), -1.0);
    EXPECT_EQ(Call(F_HttpGetFile, {S("gopher://x/"), S("a.txt")}), -1.0);
    EXPECT_EQ(Call(F_HttpRequest, {S("mailto:a@b"), S("GET"), R(-1), S("")}), -1.0);
    EXPECT_EQ(AsyncRequests.AsyncRequestList, nullptr);
    EXPECT_EQ(AsyncRequests.AsyncRequestNextId, next);

    server.Route("/", HttpTestServer::Fixed(200, "x"));
    EXPECT_EQ(Get("/"), next) << "the next request takes the id that follows the last";
}

TEST_F(HttpBuiltins, NoContentArrivesAsAFailedStatusWithItsHttpStatus)
{
    // Written out raw so that the answer is a bare head with no length and no body.
    server.Route("/empty", [](const HttpTestRequest&, HttpTestConnection& connection) {
        connection.Send("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    });
    Get("/empty");
    StepWhenDone();
    ASSERT_EQ(game.seen.size(), 1u);
    // The server did answer, yet an answer without a body counts as failed here; only
    // `http_status` tells it from a lost connection. The same 204 through `F_HttpGetFile` ends
    // with status 0.
    EXPECT_EQ(game.seen[0].Real("status"), -1.0);
    EXPECT_EQ(game.seen[0].Real("http_status"), 204.0);
    EXPECT_EQ(game.seen[0].Text("result"), "");
}

TEST_F(HttpBuiltins, AHeaderSentTwiceKeepsItsFirstValue)
{
    // A map holds one value for each key, so a repeated header has to lose one of its values.
    // Looking up "X-Empty" with `at` also tells a header without a value from a header that is
    // absent, as `at` throws for a missing key.
    server.Route("/twice", [](const HttpTestRequest&, HttpTestConnection& connection) {
        connection.Respond(200, {{"Set-Cookie", "first=1"}, {"Set-Cookie", "second=2"}, {"X-Empty", ""}}, "ok");
    });
    Get("/twice");
    StepWhenDone();
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].headers.at("Set-Cookie"), "first=1");
    EXPECT_EQ(game.seen[0].headers.at("X-Empty"), "");
}

TEST_F(HttpBuiltins, TheBodyBufferGrowsOnlyAsBytesArriveAndNeverPastTheAnnouncedLengthPlusOne)
{
    const std::string big(500000, 'b');
    server.Route("/announced", HttpTestServer::Fixed(200, big));
    server.Route("/unannounced", [&](const HttpTestRequest&, HttpTestConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big);
    });
    server.Route("/boast", [](const HttpTestRequest&, HttpTestConnection& connection) {
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\nConnection: close\r\n\r\nten bytes!");
    });
    // An announced body needs its length plus one: 500000 + 1 = 500001. Without a length the
    // buffer grows 131072, 196608, 294912, 442368, 663552, and the last is the first that holds
    // 500000 bytes. The third answer claims 2000000000 bytes but sends 10, so the capacity must
    // stay at its starting size instead of following the claim.
    const struct
    {
        const char* path;
        int32_t capacity;
        int32_t received;
        int32_t expected;
    } cases[] = {
        {"/announced", 500001, 500000, 500000},
        {"/unannounced", 663552, 500000, -1}, // 131072 grown by half four times
        {"/boast", HTTP_DATA_CAPACITY, 10, 2000000000},
    };
    test::ConsoleCapture consoles; // the cut-short body is logged
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto id = static_cast<int32_t>(Get(c.path));
        // The record is read after its worker has ended and before the step. Earlier, the worker
        // could still be changing `capacity`, which is read here without an atomic load; later,
        // the step has taken the record off the list.
        ASSERT_TRUE(WaitUntil(WorkersEnded));
        HTTP_REQ_CONTEXT* record = FindRecord(id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->capacity, c.capacity);
        EXPECT_EQ(record->received.load(), c.received);
        EXPECT_EQ(record->expected.load(), c.expected);
        HandleAsyncRequests();
        ASSERT_FALSE(game.seen.empty());
        // Events of the earlier rows stay in `game.seen`, so the newest is at the back.
        EXPECT_EQ(game.seen.back().Text("result").size(), static_cast<size_t>(c.received));
        EXPECT_EQ(game.seen.back().Real("status"), 0.0) << "what arrived is delivered";
    }
}

TEST_F(HttpBuiltins, ABodyArrivingSlowlyRaisesProgressEachStepUntilItIsDone)
{
    // Both rounds use the same path and the same gate: the second `Route` has to replace the
    // first, and the gate has to hold again after the release of the first round.
    for (bool announced : {false, true}) {
        SCOPED_TRACE(announced ? "announced" : "chunked");
        game.seen.clear();
        // `announced` is captured by value because the handler stays registered after the loop
        // variable of its round is gone.
        server.Route("/slow", [&, announced](const HttpTestRequest&, HttpTestConnection& connection) {
            if (announced) {
                // The announced 12 bytes are "first " and "second", 6 each. The gate between them
                // keeps the response half done for as long as the test needs.
                connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 12\r\nConnection: close\r\n\r\nfirst ");
                server.Gate("rest").Wait();
                connection.Send("second");
            } else {
                connection.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
                connection.SendChunk("first ");
                server.Gate("rest").Wait();
                connection.SendChunk("second");
                connection.SendChunk("");
            }
        });
        auto id = static_cast<int32_t>(Get("/slow"));
        HTTP_REQ_CONTEXT* record = FindRecord(id);
        ASSERT_NE(record, nullptr);
        // Six bytes received means that "first " is in while the server waits at the gate, so the
        // count cannot move during the steps below.
        ASSERT_TRUE(WaitUntil([&] { return record->received.load() == 6; }));
        EXPECT_EQ(record->state.load(), ASYNC_RECEIVING);

        // No byte arrives between these two steps, yet each raises an event: progress follows the
        // steps, not the data.
        HandleAsyncRequests();
        HandleAsyncRequests();
        ASSERT_EQ(game.seen.size(), 2u) << "one progress event per step";
        for (const SeenAsyncEvent& progress : game.seen) {
            EXPECT_EQ(progress.Real("id"), id);
            EXPECT_EQ(progress.Real("status"), 1.0);
            EXPECT_EQ(progress.Text("url"), server.Url("/slow"));
            // Without an announced length a script gets -1 and cannot work out a percentage; it
            // has to go by `sizeDownloaded`.
            EXPECT_EQ(progress.Real("contentLength"), announced ? 12.0 : -1.0);
            EXPECT_EQ(progress.Real("sizeDownloaded"), 6.0);
            EXPECT_EQ(progress.reals.count("http_status"), 0u);
        }

        server.Gate("rest").Release();
        // Waiting for the worker's end before stepping makes the next event the final one, so the
        // total is exactly 2 + 1 = 3.
        StepWhenDone();
        ASSERT_EQ(game.seen.size(), 3u);
        EXPECT_EQ(game.seen[2].Real("status"), 0.0);
        EXPECT_EQ(game.seen[2].Text("result"), "first second");
        EXPECT_EQ(AsyncRequests.AsyncRequestList, nullptr);
    }
}

TEST_F(HttpBuiltins, EightRequestsRunAtOnceAndTheNinthStartsInTheStepTheFirstIsFoundEnded)
{
    server.Route("/held", [&](const HttpTestRequest&, HttpTestConnection& connection) {
        server.Gate("held").Wait();
        connection.Respond(200, {}, "released");
    });
    const int32_t first = AsyncRequests.AsyncRequestNextId;
    // The ninth call gets its id at once like the others, although all eight workers are taken;
    // the id belongs to the call and not to the start of the transfer.
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(Get("/held"), first + i);
    // Eight requests at the server prove that the workers really run side by side, since none of
    // them can finish before the gate opens.
    ASSERT_TRUE(server.WaitForRequests("/held", 8));
    EXPECT_EQ(HttpThreadTable.count, HTTP_WORKER_LIMIT);
    HTTP_REQ_CONTEXT* ninth = FindRecord(first + 8);
    ASSERT_NE(ninth, nullptr);
    EXPECT_EQ(ninth->state.load(), ASYNC_QUEUED_GET);

    // No response head has come yet, so this step raises no progress events, and without an ended
    // worker it has no place for the ninth request.
    HandleAsyncRequests();
    EXPECT_TRUE(game.seen.empty());
    EXPECT_EQ(ninth->state.load(), ASYNC_QUEUED_GET) << "no worker ended yet";
    EXPECT_EQ(server.Requests().size(), 8u);

    server.Gate("held").Release(1);
    // Waits for any one worker to end, where `WorkersEnded` would want all of them and time out,
    // as seven are still held.
    ASSERT_TRUE(WaitUntil([] {
        for (int32_t i = 0; i < HttpThreadTable.count; i++)
            if (!HttpThreadTable.entries[i].thread->IsRunning())
                return true;
        return false;
    }));
    // This one step delivers the first result and gives the freed place to the ninth request,
    // which is why the count is back at the limit afterwards.
    HandleAsyncRequests();
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Text("result"), "released");
    // The new worker runs on while the test looks, so its exact state is unknown; certain is only
    // that it is no longer queued.
    EXPECT_NE(ninth->state.load(), ASYNC_QUEUED_GET);
    EXPECT_EQ(HttpThreadTable.count, HTTP_WORKER_LIMIT);
    ASSERT_TRUE(server.WaitForRequests("/held", 9));

    // Seven of the first eight are still held, and the ninth makes eight.
    server.Gate("held").Release(8);
    // Asks for nine, not eight, because the event delivered above is still in `game.seen`.
    std::vector<SeenAsyncEvent> finals = Finals(9);
    ASSERT_EQ(finals.size(), 9u);
    std::vector<int32_t> ids;
    for (const SeenAsyncEvent& event : finals)
        ids.push_back(static_cast<int32_t>(event.Real("id")));
    // Workers end in no fixed order, so the ids are sorted before they are compared with the run
    // from `first` to `first + 8`.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(ids[i], first + i);
}

TEST_F(HttpBuiltins, ARefusedConnectionIsLoggedAndDeliveredWithNothingReceived)
{
    test::ConsoleCapture consoles;
    std::string url = "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) + "/news";
    Call(F_HttpGet, {S(url.c_str())});
    StepWhenDone();
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Real("status"), -1.0);
    // `http_status` reads 200 even though no response came, so a script has to judge by `status`
    // whether the request worked.
    EXPECT_EQ(game.seen[0].Real("http_status"), 200.0) << "no status came";
    EXPECT_EQ(game.seen[0].Real("response_headers"), -1.0);
    EXPECT_EQ(game.seen[0].Text("result"), "");
    EXPECT_NE(consoles.debug.text.find("HttpError:HttpSendRequest: "), std::string::npos) << consoles.debug.text;
}

TEST_F(HttpBuiltins, AnAddressThatCannotBeReadIsLoggedAndFailsToConnect)
{
    test::ConsoleCapture consoles;
    // The scheme is right, so the call is accepted and gets a record; the missing host shows only
    // when the worker takes the address apart. The failure thus arrives as an event and not as the
    // -1 of a refused call.
    Call(F_HttpGet, {S("http://")});
    StepWhenDone();
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Real("status"), -1.0);
    EXPECT_NE(consoles.debug.text.find("InternetCanonicalizeUrl: "), std::string::npos) << consoles.debug.text;
    EXPECT_NE(consoles.debug.text.find("HttpError:InternetConnect: "), std::string::npos) << consoles.debug.text;
}

TEST_F(HttpBuiltins, PostStringSendsTheTextFormEncoded)
{
    // The handler sends the body back, so both directions are checked: what the server read and
    // what the event delivers.
    server.Route("/score", [](const HttpTestRequest& request, HttpTestConnection& connection) {
        connection.Respond(200, {}, "got " + request.body);
    });
    Call(F_HttpPostString, {S(server.Url("/score").c_str()), S("name=ann&score=7")});
    StepWhenDone();
    HttpTestRequest sent = server.Requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.body, "name=ann&score=7");
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Text("result"), "got name=ann&score=7");
}

// Adds a route that answers with the method and the body it was sent, and a header map whose id
// goes along with every `Request`. A test fills the map before the call whose headers it wants to
// change.
class HttpRequestBuiltin : public HttpBuiltins
{
protected:
    void SetUp() override
    {
        server.Route("/echo", [](const HttpTestRequest& request, HttpTestConnection& connection) {
            connection.Respond(200, {}, request.method + ":" + request.body);
        });
        headers = DS_Map_New();
    }
    void TearDown() override
    {
        DS_Map_DestroyId(headers);
        HttpBuiltins::TearDown();
    }

    // Answers the request's id, which is given even when the body's kind lets no request start.
    double Request(const char* method, ScriptValue body)
    {
        return Call(F_HttpRequest, {S(server.Url("/echo").c_str()), S(method), R(headers), body});
    }

    int32_t headers = -1;
};

TEST_F(HttpRequestBuiltin, ATextBodyGoesWithTheMapsEntriesAsHeaderLines)
{
    // The map mixes Strings and a Real: the 5 has to go out as "5", without decimals. The
    // Content-Type entry is the one the server sees.
    DS_Map_AddString(headers, "X-Token", "abc");
    DS_Map_AddString(headers, "Content-Type", "text/plain");
    DS_Map_AddReal(headers, "X-Number", 5);
    Request("PUT", S("stored text"));
    StepWhenDone();
    HttpTestRequest sent = server.Requests().at(0);
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.body, "stored text");
    EXPECT_EQ(sent.Header("X-Token"), "abc");
    EXPECT_EQ(sent.Header("Content-Type"), "text/plain");
    EXPECT_EQ(sent.Header("X-Number"), "5");
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Text("result"), "PUT:stored text");
}

TEST_F(HttpRequestBuiltin, ABufferAtItsStartReceivesTheResponseAndIsHeldMeanwhile)
{
    // The position of a new buffer is 0, and that selects its role: at the start it receives the
    // response, further on it supplies the body.
    int32_t id = Buffer_Create(4, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    Request("GET", R(id));
    // The worker writes into the buffer's memory, so the buffer must outlive the request; the
    // count shows the hold, and it is back at 0 once the result is delivered.
    EXPECT_GT(buffer->GetUserCount(), 0) << "buffer_delete refuses it while the request runs";
    StepWhenDone();
    ASSERT_EQ(game.seen.size(), 1u);
    const SeenAsyncEvent& event = game.seen[0];
    EXPECT_EQ(event.Real("result"), 4.0);
    EXPECT_EQ(event.Real("contentLength"), 4.0);
    EXPECT_EQ(event.Real("sizeDownloaded"), 4.0);
    EXPECT_EQ(event.Real("status"), 0.0);
    EXPECT_EQ(buffer->GetUserCount(), 0);
    // The echo of a GET without a body is "GET:", 4 bytes, and the position ends up behind them.
    EXPECT_EQ(buffer->GetPosition(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->GetData()), 4), "GET:");
    EXPECT_EQ(server.Requests().at(0).body, "") << "sent without a body";
    Buffer_Free(id);
}

TEST_F(HttpRequestBuiltin, ABufferBodyIsReadWithinItsBuffer)
{
    // Up to the first zero byte without a Content-Length.
    int32_t zeroEnded = Buffer_Create(16, BUFFER_FIXED, 1);
    // Seven bytes are copied, the zero in the middle included, so the data goes on behind the
    // point where the body must end.
    std::memcpy(Buffer_Get(zeroEnded)->GetData(), "abc\0def", 7);
    // Moving off position 0 makes this a body to send; left at the start, the buffer would be
    // taken as the receiver of the response.
    Buffer_Get(zeroEnded)->Seek(BUFFER_SEEK_START, 7);
    // No zero byte at all: the whole buffer and no further.
    int32_t full = Buffer_Create(8, BUFFER_FIXED, 1);
    std::memset(Buffer_Get(full)->GetData(), 'z', 8);
    Buffer_Get(full)->Seek(BUFFER_SEEK_START, 8);

    Request("POST", R(zeroEnded));
    Request("POST", R(full));
    // Added after the first two calls, which are meant to run without a length. This works only
    // because the map is read during the call and not later by the worker.
    DS_Map_AddString(headers, "Content-Length", "100000");
    Request("POST", R(full)); // a length beyond the buffer stops at its end
    ASSERT_EQ(Finals(3).size(), 3u);

    std::vector<std::string> bodies;
    for (const HttpTestRequest& request : server.Requests())
        bodies.push_back(request.body);
    // Three workers reach the server in any order, so the bodies are sorted before comparing.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (std::vector<std::string>{"abc", "zzzzzzzz", "zzzzzzzz"}));
    Buffer_Free(zeroEnded);
    Buffer_Free(full);
}

TEST_F(HttpRequestBuiltin, ABodyOfAnotherKindMakesNoRequestButItsIdIsSpent)
{
    const int32_t next = AsyncRequests.AsyncRequestNextId;
    // The address is valid, so the id is taken before the body is looked at. The call answers that
    // id, but no record and no event follow, and a script waiting for it would wait forever.
    EXPECT_EQ(Request("GET", MakeUndefined()), next);
    EXPECT_EQ(Request("GET", R(987654)), next + 1) << "a number that names no buffer";
    EXPECT_EQ(AsyncRequests.AsyncRequestList, nullptr);
    // A String body is accepted, and its id shows that both calls before it spent theirs.
    EXPECT_EQ(Request("GET", S("")), next + 2);
    StepWhenDone();
    EXPECT_EQ(game.seen.size(), 1u);
}

TEST_F(HttpRequestBuiltin, AMethodThatIsNoHttpNameFailsWithoutSendingAnything)
{
    test::ConsoleCapture consoles;
    // Spaces and line breaks cannot be part of an HTTP method name. The request has to fail while
    // it is being opened, before a byte reaches the server.
    Request("GET / HTTP/1.1\r\nHost: elsewhere\r\n\r\nGET", S(""));
    StepWhenDone();
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Real("status"), -1.0);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_NE(consoles.debug.text.find("HttpError:HttpOpenRequest: "), std::string::npos);
}

TEST(HttpHeaderText, EntriesBecomeLinesInTheMapsOrderAndContentLengthIsRead)
{
    int32_t map = DS_Map_New();
    int32_t length = -1;
    EXPECT_EQ(BuildHeaderText(map, &length), "");
    DS_Map_AddString(map, "Content-Length", "42 bytes");
    // The line keeps the whole value, while the length is read from its leading digits: "42 bytes"
    // gives 42.
    std::string text = BuildHeaderText(map, &length);
    EXPECT_EQ(text, "Content-Length: 42 bytes\r\n");
    EXPECT_EQ(length, 42);
    // Set back to -1 so that the next call, whose id names no map, can be seen to leave the length
    // alone.
    length = -1;
    EXPECT_EQ(BuildHeaderText(map + 1000, &length), "") << "no map, no lines";
    EXPECT_EQ(length, -1);
    DS_Map_DestroyId(map);
}

TEST_F(HttpBuiltins, GetFileWritesTheBodyIntoTheSaveArea)
{
    test::FileRoots roots;
    // The length 3 is given explicitly because a string made from the bare literal would end at
    // the zero byte. The file must keep all three bytes.
    server.Route("/level.dat", HttpTestServer::Fixed(200, std::string("L\0V", 3)));
    server.Route("/nothing", [](const HttpTestRequest&, HttpTestConnection& connection) {
        connection.Send("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    });
    test::ConsoleCapture consoles;
    // The three downloads cover a name with a folder the test does not create itself, an answer
    // without a body, and an absolute path outside the save area.
    Call(F_HttpGetFile, {S(server.Url("/level.dat").c_str()), S("levels/one.dat")});
    Call(F_HttpGetFile, {S(server.Url("/nothing").c_str()), S("empty.dat")});
    Call(F_HttpGetFile, {S(server.Url("/level.dat").c_str()), S("/tmp/brimbolt-http-outside.dat")});
    std::vector<SeenAsyncEvent> finals = Finals(3);
    ASSERT_EQ(finals.size(), 3u);

    std::map<std::string, const SeenAsyncEvent*> byUrl;
    // Two of the downloads share one address, so the address alone cannot be the key. The refused
    // one has no result text and gets a suffix. The map points into `finals`, which must stay
    // unchanged while it is used.
    for (const SeenAsyncEvent& event : finals)
        byUrl[event.Text("url") + (event.Text("result").empty() ? "#refused" : "")] = &event;

    const SeenAsyncEvent* level = byUrl.at(server.Url("/level.dat"));
    EXPECT_EQ(level->Text("result"), roots.save + "levels/one.dat");
    EXPECT_EQ(level->Real("status"), 0.0);
    EXPECT_EQ(test::ReadFile(roots.save + "levels/one.dat"), std::string("L\0V", 3));

    const SeenAsyncEvent* empty = byUrl.at(server.Url("/nothing"));
    EXPECT_EQ(empty->Real("status"), 0.0) << "an empty body is written too";
    EXPECT_TRUE(std::filesystem::exists(roots.save + "empty.dat"));

    const SeenAsyncEvent* refused = byUrl.at(server.Url("/level.dat") + "#refused");
    EXPECT_EQ(refused->Real("status"), -1.0);
    EXPECT_FALSE(std::filesystem::exists("/tmp/brimbolt-http-outside.dat"));
    EXPECT_NE(consoles.debug.text.find("not allowing save"), std::string::npos);
}

TEST_F(HttpBuiltins, ShutdownStopsHeldRequestsWithoutEvents)
{
    server.Route("/held", [&](const HttpTestRequest&, HttpTestConnection& connection) {
        // The test does not open this gate, so the three workers are still waiting for a response
        // when the shutdown comes.
        server.Gate("never").Wait();
        connection.Respond(200, {}, "late");
    });
    for (int i = 0; i < 3; i++)
        Get("/held");
    ASSERT_TRUE(server.WaitForRequests("/held", 3));
    auto start = Clock::now();
    // Shutdown has to break off the transfers instead of waiting for them, hence the time limit.
    // `TearDown` calls it a second time, so it must also cope with an empty list and table.
    AsyncRequests_Shutdown();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(AsyncRequests.AsyncRequestList, nullptr);
    EXPECT_EQ(HttpThreadTable.count, 0);
    // A step after the shutdown must find nothing left to deliver: stopped requests end without a
    // final event.
    HandleAsyncRequests();
    EXPECT_TRUE(game.seen.empty());
}

} // namespace
