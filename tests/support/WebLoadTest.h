// A fixture for resources loaded from web addresses: a one-room game that
// answers the asynchronous events, a server on 127.0.0.1 started by the
// test, the consoles recorded, and no proxy in the way. The test program
// links http_test_server.
#pragma once

#include "Files/IO/IO_Async.h"

#include "AsyncTestGame.h"
#include "HttpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test {

class WebLoadTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
    }
    /// Ends the requests still under way (subclasses then empty their
    /// tables).
    void TearDown() override { AsyncRequests_Shutdown(); }

    /// Steps until `count` Image Loaded events have come.
    bool StepUntilLoaded(size_t count) { return game.StepUntilSeen(count, ASYNC_EVENT_IMAGE_LOADED); }
    /// The Image Loaded event of a resource (its "id").
    SeenAsyncEvent LoadedEvent(int32_t id) const { return game.FindSeen(ASYNC_EVENT_IMAGE_LOADED, "id", id); }
    /// A response body of these bytes.
    static std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    AsyncTestGame game; // loads its game: the resource tables start empty
    HttpTestServer server;
    ConsoleCapture consoles;
};

} // namespace test
