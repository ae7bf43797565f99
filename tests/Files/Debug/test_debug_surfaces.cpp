// The debugger's reads of surfaces and textures, the render state and the
// surface list, on a headless device, through a client on 127.0.0.1.
#include "DebugClient.h"
#include "GraphicsTestSupport.h"

#include "Files/Debug/Debug_Link.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/RunState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using test::AnswerReader;
using test::DebugBytes;
using test::DebugClient;

// Each test here starts with an open frame on a 64 by 48 headless device and a client already
// logged in to the debugger. Requests go through Ask(), and a test that needs the game held wraps
// them in Pause() and Resume().
class DebugSurfaceTest : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(64, 48);
        GR_Draw_Init();
        BuiltinRunState.applicationSurface = APPLICATION_SURFACE_NOT_CREATED;
        // The frame opened here stays open for the whole test; TearDown closes it with
        // End_Frame(false).
        ASSERT_TRUE(Start_Frame());
        MainLoop.RunFlag = true;
        Debug.DebuggerSettings.enabled = true;
        // Port 0 lets the system choose a free port, which is why the client asks
        // Debug_ServerPort() for the real number.
        Debug.DebuggerSettings.port = 0;
        ASSERT_TRUE(Debug_InitRemoteInterface());
        ASSERT_TRUE(client.ConnectAndLogIn(Debug_ServerPort()));
    }
    void TearDown() override
    {
        // The session ends first, while the surfaces and the frame it can be asked about still
        // exist.
        test::EndDebugSession(client);
        MainLoop.RunFlag = false;
        // Pops render targets until none is left, so a test that stopped early cannot leave one
        // set while the frame ends and the surfaces are freed.
        while (Surface_ResetTarget()) {
        }
        End_Frame(false);
        Surface_FreeAll();
        Frame_Reset();
        HeadlessRun::TearDown();
    }
    // When no answer comes, the failure is recorded and an empty vector returned, so the caller
    // goes on to its own checks.
    std::vector<uint8_t> Ask(uint32_t command, const std::vector<uint8_t>& data)
    {
        client.SendPacket(command, data);
        std::optional<std::vector<uint8_t>> answer = client.Answer();
        EXPECT_TRUE(answer.has_value()) << "no answer to command " << command;
        return answer.value_or(std::vector<uint8_t>{});
    }
    void Pause()
    {
        // Sends the pause command, then ticks the debugger until it has taken effect. The limit of
        // 200 passes turns a lost command into a failed check instead of an endless loop.
        client.SendPacket(3);
        for (int32_t pass = 0; pass < 200 && !Debug_IsPaused(); pass++)
            Debug_Tick();
        ASSERT_TRUE(Debug_IsPaused());
    }
    void Resume()
    {
        // Mirrors Pause() with the resume command, but makes no check of its own if the game stays
        // paused.
        client.SendPacket(4);
        for (int32_t pass = 0; pass < 200 && Debug_IsPaused(); pass++)
            Debug_Tick();
    }

    DebugClient client{Debug_Tick};
};

TEST_F(DebugSurfaceTest, SurfacesAndTexturesAreReadBackWithTheirPixels)
{
    // Width and height differ so that an answer with the two exchanged would fail.
    const int32_t surface = gfxtest::FilledSurface(4, 3, 0xFF112233);
    const int32_t texture = Surface_GetTexture(surface);
    ASSERT_GE(texture, 0);
    DebugBytes request;
    // The request is a count followed by pairs of an id and a kind, where 0 asks for a surface and
    // 1 for a texture.
    request.S32(4);
    request.U32(static_cast<uint32_t>(surface)).U32(0); // a surface
    request.U32(static_cast<uint32_t>(texture)).U32(1); // its texture
    request.U32(9999).U32(0);                           // no such surface
    request.U32(0xFFFFFFFBu).U32(1);                    // no such texture (-5)
    std::vector<uint8_t> answer = Ask(17, request.bytes);
    AnswerReader in(answer, 12);
    ASSERT_EQ(in.U32(), 4u);
    for (int32_t item = 0; item < 2; item++) {
        SCOPED_TRACE(item);
        // Both items name the same texture and hold the same pixels; only the second field tells
        // whether a surface or a texture was asked for.
        EXPECT_EQ(in.S32(), texture);
        EXPECT_EQ(in.S32(), item == 0 ? surface : -1) << "-1 stands for a texture";
        EXPECT_EQ(in.U32(), 4u);
        EXPECT_EQ(in.U32(), 3u);
        // The byte length of the pixels: 4 wide, 3 high, 4 bytes each, so 48.
        ASSERT_EQ(in.U32(), 4u * 3u * 4u);
        for (int32_t pixel = 0; pixel < 12; pixel++)
            EXPECT_EQ(in.U32(), 0xFF112233u) << pixel;
    }
    // An id that does not exist is answered by a single -1 with no size or pixels, so the two bad
    // items take two words and the answer ends there.
    EXPECT_EQ(in.S32(), -1);
    EXPECT_EQ(in.S32(), -1);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Overrun());
}

TEST_F(DebugSurfaceTest, ItemCountsPastWhatArrivedOrTheCapStopEarly)
{
    const int32_t surface = gfxtest::FilledSurface(2, 2, 0xFF000000);
    // A count of 1,000 with two items in the packet answers those two.
    DebugBytes request;
    request.S32(1000).U32(static_cast<uint32_t>(surface)).U32(0).U32(static_cast<uint32_t>(surface)).U32(0);
    std::vector<uint8_t> answer = Ask(17, request.bytes);
    AnswerReader in(answer, 12);
    EXPECT_EQ(in.U32(), 2u);
    // A request of 100 items that all arrived answers the first 64.
    DebugBytes many;
    many.S32(100);
    // Ids that do not exist keep each item's answer to one word, so 64 words after the count must
    // reach the end exactly.
    for (int32_t item = 0; item < 100; item++)
        many.U32(0xFFFFFFFFu).U32(0);
    answer = Ask(17, many.bytes);
    AnswerReader capped(answer, 12);
    ASSERT_EQ(capped.U32(), 64u);
    for (int32_t item = 0; item < 64; item++)
        EXPECT_EQ(capped.S32(), -1);
    EXPECT_TRUE(capped.AtEnd());
}

TEST_F(DebugSurfaceTest, ThePausedStateCarriesTheRenderStateAndTheSurfaceList)
{
    const int32_t first = gfxtest::FilledSurface(2, 2, 0xFF000000);
    const int32_t second = gfxtest::FilledSurface(2, 2, 0xFF000000);
    GR_Draw_SetColour(0x00FF8040);
    GR_Draw_SetAlpha(0.5f);
    // Gives one state a known value, so the comparison below does not rest on defaults alone.
    Render.RenderStateCache.SetRenderState(7, 0x1234);
    Pause();
    // Render state (bit 1) and surface list (bit 2) only.
    std::vector<uint8_t> answer = Ask(10, DebugBytes().S32((1 << 1) | (1 << 2)).bytes);
    AnswerReader in(answer, 12);
    EXPECT_EQ(in.U32(), 1u) << "paused";
    // Fields that this test does not check still have to be read in order, or the reader would be
    // out of step for the ones that follow.
    in.U32();                   // heap
    in.U64();                   // 0
    EXPECT_EQ(in.U64(), ~0ull); // not stopped in code
    EXPECT_EQ(in.U32(), 0u);    // no globals
    in.Str();                   // the console output
    for (int32_t table = 0; table < 6; table++)
        in.U32();
    EXPECT_EQ(in.U32(), 0u) << "no instances asked for";
    // The 32 render states, then the colour, the alpha and the 3D flag: 35 words.
    ASSERT_EQ(in.U32(), 35u);
    for (int32_t id = 1; id <= 32; id++)
        EXPECT_EQ(in.U32(), Render.RenderStateCache.GetRenderState(id)) << id;
    EXPECT_EQ(in.U32(), GR_Draw_GetColour());
    // An alpha of 0.5 is 127.5 out of 255, and the fraction is dropped.
    EXPECT_EQ(in.U32(), 127u) << "the alpha byte";
    EXPECT_EQ(in.U32(), 0u) << "3D off";
    EXPECT_EQ(in.S32(), GR_Texture_Count());
    EXPECT_EQ(in.S32(), BuiltinRunState.applicationSurface);
    ASSERT_EQ(in.U32(), static_cast<uint32_t>(Surface_Count()));
    std::vector<int32_t> ids;
    for (int32_t index = 0; index < Surface_Count(); index++)
        ids.push_back(in.S32());
    // The test looks the ids up in the list because their order is not part of what it checks.
    EXPECT_NE(std::find(ids.begin(), ids.end(), first), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), second), ids.end());
    EXPECT_EQ(in.Str(), "");
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Overrun());
    Resume();
}

} // namespace
