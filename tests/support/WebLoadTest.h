// A fixture for resources loaded from web addresses: a one-room game that
// answers the asynchronous events, a server on 127.0.0.1 started by the
// test, the consoles recorded, and no proxy in the way. The test program
// links http_test_server.
#pragma once

#include "Files/Background/Background_Main.h"
#include "Files/IO/IO_Async.h"
#include "Files/IO/IO_ImageLoads.h"
#include "Files/Sprite/Sprite_Main.h"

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
    /// The resources' web loads, as the program wires them.
    void SetUp() override
    {
        SpriteWebLoads.start = Sprite_StartWebLoad;
        BackgroundWebLoads.start = Background_StartWebLoad;
    }
    /// Ends the requests still under way (subclasses then empty their
    /// tables), and puts back the web loads found.
    void TearDown() override
    {
        AsyncRequests_Shutdown();
        SpriteWebLoads = m_spriteWebLoads;
        BackgroundWebLoads = m_backgroundWebLoads;
    }

    /// Steps until `count` Image Loaded events have come.
    bool StepUntilLoaded(size_t count) { return game.StepUntilSeen(count, ASYNC_EVENT_IMAGE_LOADED); }
    /// The Image Loaded event of a resource (its "id").
    SeenAsyncEvent LoadedEvent(int32_t id) const { return game.FindSeen(ASYNC_EVENT_IMAGE_LOADED, "id", id); }
    /// A response body of these bytes.
    static std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    const SpriteWebLoadsRecord m_spriteWebLoads = SpriteWebLoads;
    const BackgroundWebLoadsRecord m_backgroundWebLoads = BackgroundWebLoads;
    AsyncTestGame game; // loads its game: the resource tables start empty
    HttpTestServer server;
    ConsoleCapture consoles;
};

} // namespace test
