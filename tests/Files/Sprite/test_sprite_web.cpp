// Sprites from web addresses, against a server on 127.0.0.1 started by the
// test: the index comes at once, the frames with the Image Loaded event;
// failed and undecodable answers still raise the event.
#include "ImageMaker.h"

#include "Files/IO/IO_Async.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"

#include "WebLoadTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::HttpTestServer;

// Drives sprite adds from HTTP addresses through to the loaded event. Each test gives the local
// server a route, calls Sprite_Add, which hands back an index for a sprite that has no frames yet,
// then steps until the expected number of loaded events has been seen and checks both event and
// sprite. That number counts from the start of the test, so a later wait includes the events of
// earlier ones.
class WebSprites : public test::WebLoadTest
{
protected:
    void TearDown() override
    {
        WebLoadTest::TearDown();
        // Sprites outlive a test, and the first test expects its add to get index 0.
        Sprite_Clear();
    }
};

TEST_F(WebSprites, TheIndexComesAtOnceAndTheFramesWithTheEvent)
{
    // 16 pixels in 8 x 2; cut into 4 frames, each is 8 / 4 = 2 pixels wide.
    server.Route("/walk.png",
                 HttpTestServer::Fixed(200, Bytes(imagemaker::PngRgba(8, 2, std::vector<uint32_t>(16, 0xFF00FF00)))));
    const std::string url = server.Url("/walk.png");
    const int32_t index = Sprite_Add(url.c_str(), 4, true, false, false, false, 1, 2);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(Sprite_Get(index)->frameCount, 0) << "no frames until the event";

    ASSERT_TRUE(StepUntilLoaded(1));
    const test::SeenAsyncEvent event = LoadedEvent(index);
    EXPECT_EQ(event.subtype, ASYNC_EVENT_IMAGE_LOADED);
    EXPECT_EQ(event.Text("filename"), url);
    EXPECT_EQ(event.Real("id"), 0.0);
    EXPECT_EQ(event.Real("http_status"), 200.0);
    EXPECT_EQ(event.Real("status"), 0.0);
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->frameCount, 4);
    EXPECT_EQ(sprite->width, 2);
    EXPECT_EQ(sprite->originX, 1);
    EXPECT_EQ(sprite->originY, 2);
    EXPECT_TRUE(sprite->precise);
    EXPECT_EQ(sprite->name, "__newsprite0");
}

TEST_F(WebSprites, FailedAndUndecodableAnswersLoadNothing)
{
    server.Route("/gone.png", HttpTestServer::Fixed(404, "no such file"));
    server.Route("/text.png", HttpTestServer::Fixed(200, "not an image"));
    const int32_t gone = Sprite_Add(server.Url("/gone.png").c_str(), 1, false, false, false, false, 0, 0);
    const std::string url = server.Url("/text.png");
    const int32_t text = Sprite_Add(url.c_str(), 1, false, false, false, false, 0, 0);
    ASSERT_TRUE(StepUntilLoaded(2));
    EXPECT_EQ(LoadedEvent(gone).Real("http_status"), 404.0);
    EXPECT_EQ(Sprite_Get(gone)->frameCount, 0);
    // The download itself succeeded, so the status is 0 as for a good image; the frame count and
    // the debug message show that decoding failed.
    EXPECT_EQ(LoadedEvent(text).Real("status"), 0.0);
    EXPECT_EQ(Sprite_Get(text)->frameCount, 0);
    EXPECT_NE(consoles.debug.text.find("Failed to decode data in Sprite_Add " + url + "\n"), std::string::npos)
        << consoles.debug.text;

    // A replace answers false at once, and a deleted sprite is skipped.
    server.Route("/late.png", HttpTestServer::Fixed(200, Bytes(imagemaker::PngRgba(1, 1, {0xFF000000}))));
    EXPECT_FALSE(Sprite_Replace(text, server.Url("/late.png").c_str(), 1, false, false, false, false, 0, 0));
    // Deleted before the next step, so the answer comes in for an index that no longer has a
    // sprite.
    ASSERT_TRUE(Sprite_Delete(text));
    ASSERT_TRUE(StepUntilLoaded(3));
    // Entry 2 is the third event, after those of the two adds.
    EXPECT_EQ(game.Seen(ASYNC_EVENT_IMAGE_LOADED)[2].Real("id"), text);
    EXPECT_FALSE(Sprite_Exists(text));
}

} // namespace
