// Backgrounds from web addresses, against a server on 127.0.0.1 started by
// the test: the index comes at once and the image with the Image Loaded
// event, whose map the event sees; failed, refused and undecodable answers
// still raise the event and load nothing.
#include "ImageMaker.h"

#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/IO/IO_Async.h"

#include "WebLoadTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::HttpTestServer;
using test::SeenAsyncEvent;

// Each test here sets its routes before adding backgrounds by address, steps until the expected
// number of events has arrived, then looks each event up by background index.
class WebBackgrounds : public test::WebLoadTest
{
protected:
    void TearDown() override
    {
        // The base teardown goes first and so still finds the backgrounds as the test left them;
        // the table is emptied only afterwards.
        WebLoadTest::TearDown();
        Background_Clear();
    }
};

TEST_F(WebBackgrounds, TheIndexComesAtOnceAndTheImageWithTheEvent)
{
    server.Route("/sky.png",
                 HttpTestServer::Fixed(200, Bytes(imagemaker::PngRgba(3, 2, std::vector<uint32_t>(6, 0xFF00FF00)))));
    const std::string url = server.Url("/sky.png");
    const int32_t index = Background_Add(url.c_str(), false, false, true);
    // Index 0 needs an empty table, as do the name ending in 0 and the event id of 0.0 below.
    ASSERT_EQ(index, 0);
    EXPECT_EQ(Background_GetName(index), std::string("__newbackground0"));
    EXPECT_EQ(Background_GetWidth(index), 0) << "empty until the data arrives";

    ASSERT_TRUE(StepUntilLoaded(1));
    const SeenAsyncEvent event = LoadedEvent(index);
    EXPECT_EQ(event.subtype, ASYNC_EVENT_IMAGE_LOADED);
    EXPECT_EQ(event.Text("filename"), url);
    EXPECT_EQ(event.Real("id"), 0.0);
    EXPECT_EQ(event.Real("http_status"), 200.0);
    EXPECT_EQ(event.Real("status"), 0.0);
    EXPECT_EQ(Background_GetWidth(index), 3);
    EXPECT_EQ(Background_GetHeight(index), 2);
    ASSERT_NE(Background_Get(index)->bitmap, nullptr);
    // The flag is the fourth argument of the add, so it has to survive from the call until the
    // image is in place.
    EXPECT_TRUE(Background_Get(index)->GetPreload());
}

TEST_F(WebBackgrounds, FailedAnswersRaiseTheEventAndLoadNothing)
{
    server.Route("/gone.png", HttpTestServer::Fixed(404, ""));
    server.Route("/text.png", HttpTestServer::Fixed(200, "not an image"));
    server.Route("/late.png", HttpTestServer::Fixed(200, Bytes(imagemaker::PngRgba(1, 1, {0xFF000000}))));
    const int32_t gone = Background_Add(server.Url("/gone.png").c_str(), false, false, false);
    const int32_t text = Background_Add(server.Url("/text.png").c_str(), false, false, false);
    // Deleted before its data arrives: the event still comes with the id.
    const int32_t late = Background_Add(server.Url("/late.png").c_str(), false, false, false);
    ASSERT_TRUE(Background_Delete(late));
    // Refused: nothing listens there.
    const std::string refused = "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) + "/x.png";
    // This index must differ from the deleted one: the two events are told apart by index alone,
    // and one expects an answer of 200 while the other expects status -1.
    const int32_t none = Background_Add(refused.c_str(), false, false, false);
    // Four adds give four events; the deleted background and the refused connection count too.
    ASSERT_TRUE(StepUntilLoaded(4));

    EXPECT_EQ(LoadedEvent(gone).Real("http_status"), 404.0);
    EXPECT_EQ(LoadedEvent(gone).Real("status"), -1.0) << "nothing arrived";
    EXPECT_EQ(Background_GetWidth(gone), 0);
    // Status 0 says that the data arrived, not that it was an image: the undecodable body shows
    // only in the null bitmap.
    EXPECT_EQ(LoadedEvent(text).Real("status"), 0.0);
    EXPECT_EQ(Background_Get(text)->bitmap, nullptr);
    EXPECT_EQ(LoadedEvent(late).Real("http_status"), 200.0);
    EXPECT_FALSE(Background_Exists(late));
    EXPECT_EQ(LoadedEvent(none).Real("status"), -1.0);
    EXPECT_EQ(Background_GetWidth(none), 0);
}

TEST_F(WebBackgrounds, AReplaceAnswersFalseWhileItsLoadGoesOn)
{
    server.Route("/new.png",
                 HttpTestServer::Fixed(200, Bytes(imagemaker::PngRgba(4, 4, std::vector<uint32_t>(16, 0xFF123456)))));
    // Adding and then deleting leaves an index that was once valid but now names nothing.
    const int32_t index = Background_AddEmpty();
    ASSERT_TRUE(Background_Delete(index));
    // False does not mean failure here: the load has started, and its outcome comes with the
    // event.
    EXPECT_FALSE(Background_Replace(index, server.Url("/new.png").c_str(), true, false, false));
    EXPECT_TRUE(Background_Exists(index)) << "an empty slot gets a background at once";
    ASSERT_TRUE(StepUntilLoaded(1));
    EXPECT_EQ(LoadedEvent(index).Real("http_status"), 200.0);
    EXPECT_EQ(Background_GetWidth(index), 4);
    // Transparency was the third argument of the replace, and it reaches the background that
    // receives the image.
    EXPECT_TRUE(Background_Get(index)->GetTransparent());
}

} // namespace
