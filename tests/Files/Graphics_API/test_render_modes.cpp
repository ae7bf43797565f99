// The 3D render modes the state cache drives, read back from a headless
// device: linear fog in perspective and orthographic views, flat against
// smooth shading, point, line and solid fill, culling, and hidden-surface
// removal in 3D mode.
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics3D_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Transform_State.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using gfxtest::BackBufferPixel;

constexpr uint32_t BLACK = 0xFF000000;

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

class RenderModes : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        GR_Draw_Init();
        GR_Draw_SetColour(0xFFFFFF);
        ASSERT_TRUE(Start_Frame());
        GR_Draw_Clear(BLACK);
    }
    void TearDown() override
    {
        GR_3D_SetMode(false);
        Graphics3D_Reset();
        HeadlessRun::TearDown();
    }

    // A quad from (x1, y1) to (x2, y2) at depth z in the draw colour.
    static void Quad(float x1, float y1, float x2, float y2, float z)
    {
        GR_3D_PrimitiveBegin(GFX_PT_TRIANGLELIST, -1);
        GR_3D_Vertex(x1, y1, z);
        GR_3D_Vertex(x2, y1, z);
        GR_3D_Vertex(x2, y2, z);
        GR_3D_Vertex(x2, y2, z);
        GR_3D_Vertex(x1, y2, z);
        GR_3D_Vertex(x1, y1, z);
        GR_3D_PrimitiveEnd();
        GraphicsFlush();
    }

    static int Grey(uint32_t pixel) { return Channel(pixel, 16); }
};

//----------------------------------------------------------------------------
// Fog

TEST_F(RenderModes, LinearFogInAPerspectiveView)
{
    // The camera stands 32 units before the plane z = 0 (3D mode, the view
    // of the whole 32 x 32 room): a quad there is 32 deep everywhere.
    GR_3D_SetMode(true);
    GR_3D_SetHidden(false);
    GR_SetupView(0, 0, 32, 32, 0);
    ASSERT_FALSE(Transform.GR_Projection.orthographic);
    GR_3D_SetFog(true, 0x000000, 0, 64);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_FOGTABLEMODE), 3u) << "table fog, linear";
    Quad(-40, -40, 72, 72, 0);
    EXPECT_NEAR(Grey(BackBufferPixel(16, 16)), 128, 2) << "half way between start and end";
    EXPECT_NEAR(Grey(BackBufferPixel(1, 30)), 128, 2) << "the same depth at the edge";

    // Nearer the start less fog; past the end all fog (here red).
    GR_3D_SetFog(true, 0x0000FF, 16, 48);
    Quad(-40, -40, 72, 72, 0);
    uint32_t pixel = BackBufferPixel(16, 16);
    EXPECT_NEAR(Channel(pixel, 16), 255, 1);
    EXPECT_NEAR(Channel(pixel, 8), 128, 2);
    GR_3D_SetFog(true, 0x0000FF, 0, 20);
    Quad(-40, -40, 72, 72, 0);
    EXPECT_EQ(BackBufferPixel(16, 16), 0xFFFF0000u);
    GR_3D_SetFog(false, 0, 0, 0);
    Quad(-40, -40, 72, 72, 0);
    EXPECT_EQ(BackBufferPixel(16, 16), 0xFFFFFFFEu);
}

TEST_F(RenderModes, VertexFogMeasuresDepthOrRange)
{
    // Fog worked out at the vertices: a quad whose corners lie 32 deep but
    // 85.4 away (56, 56 and 32 from the eye), fog ending at 200.
    GR_3D_SetMode(true);
    GR_3D_SetHidden(false);
    GR_SetupView(0, 0, 32, 32, 0);
    GR_3D_SetFog(true, 0x000000, 0, 200);
    Render.RenderStateCache.SetRenderState(RENDER_FOGTABLEMODE, 0);
    Render.RenderStateCache.SetRenderState(RENDER_FOGVERTEXMODE, 3);
    Render.RenderStateCache.SetRenderState(RENDER_RANGEFOGENABLE, 0);
    Quad(-40, -40, 72, 72, 0);
    EXPECT_NEAR(Grey(BackBufferPixel(16, 16)), 214, 2) << "(200 - 32) / 200 of the colour";
    Render.RenderStateCache.SetRenderState(RENDER_RANGEFOGENABLE, 1);
    Quad(-40, -40, 72, 72, 0);
    EXPECT_NEAR(Grey(BackBufferPixel(16, 16)), 146, 2) << "(200 - 85.4) / 200 of the colour";
}

TEST_F(RenderModes, FogDistancesAreWholeThirtyTwoBitNumbers)
{
    // The orthographic view's eye stands 16000 before the plane z = 0; the
    // distances are taken into the depth range. An end of 40000 (beyond 16
    // bits) leaves 0.6 of the colour.
    GR_SetupView(0, 0, 32, 32, 0);
    ASSERT_TRUE(Transform.GR_Projection.orthographic);
    GR_3D_SetFog(true, 0x000000, 0, 40000);
    EXPECT_EQ(Render.Render3DSettings.fogEnd, 40000.0f);
    Quad(0, 0, 32, 32, 0);
    EXPECT_NEAR(Grey(BackBufferPixel(16, 16)), 153, 2);
}

//----------------------------------------------------------------------------
// Shading and fill

TEST_F(RenderModes, FlatShadingTakesTheFirstVertexColour)
{
    const auto triangle = [] {
        GR_3D_PrimitiveBegin(GFX_PT_TRIANGLELIST, -1);
        GR_3D_VertexColour(0, 0, 0, 0x0000FF, 1.0f);
        GR_3D_VertexColour(40, 0, 0, 0x00FF00, 1.0f);
        GR_3D_VertexColour(0, 40, 0, 0xFF0000, 1.0f);
        GR_3D_PrimitiveEnd();
        GraphicsFlush();
    };
    triangle();
    uint32_t smooth = BackBufferPixel(10, 10);
    EXPECT_GT(Channel(smooth, 8), 40) << "green mixed in";
    EXPECT_GT(Channel(smooth, 0), 40) << "blue mixed in";

    GR_3D_SetShading(false);
    triangle();
    for (const auto& [x, y] : {std::pair{10, 10}, {2, 2}, {20, 15}, {2, 30}})
        EXPECT_EQ(BackBufferPixel(x, y) & 0xFFFFFF00u, 0xFFFF0000u) << x << "," << y;
    GR_3D_SetShading(true);
    triangle();
    EXPECT_EQ(BackBufferPixel(10, 10), smooth);
}

TEST_F(RenderModes, PointAndWireframeFillLeaveTheInsideEmpty)
{
    const auto litPixels = [] {
        int lit = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                lit += BackBufferPixel(x, y) != BLACK ? 1 : 0;
        return lit;
    };
    // Two triangles: four edges and the diagonal.
    Render.RenderStateCache.SetRenderState(RENDER_FILLMODE, 2);
    Quad(4, 4, 27, 27, 0);
    EXPECT_EQ(BackBufferPixel(20, 10), BLACK);
    EXPECT_EQ(BackBufferPixel(10, 20), BLACK);
    EXPECT_NE(BackBufferPixel(16, 16), BLACK) << "on the diagonal";
    const int lines = litPixels();
    EXPECT_GT(lines, 5 * 20) << "the edges are drawn";
    EXPECT_LT(lines, 5 * 30);

    GR_Draw_Clear(BLACK);
    Render.RenderStateCache.SetRenderState(RENDER_FILLMODE, 1);
    Quad(4, 4, 27, 27, 0);
    const int points = litPixels();
    EXPECT_GE(points, 1);
    EXPECT_LE(points, 4) << "only the corners";

    GR_Draw_Clear(BLACK);
    Render.RenderStateCache.SetRenderState(RENDER_FILLMODE, 3);
    Quad(4, 4, 27, 27, 0);
    EXPECT_NE(BackBufferPixel(16, 16), BLACK);
}

//----------------------------------------------------------------------------
// Culling and depth

TEST_F(RenderModes, CullingRemovesFacesCounterClockwiseOnScreen)
{
    // Clockwise as seen (y down): top-left, top-right, bottom-left; the
    // second triangle runs the other way round.
    const auto triangles = [] {
        GR_3D_PrimitiveBegin(GFX_PT_TRIANGLELIST, -1);
        GR_3D_Vertex(0, 0, 0);
        GR_3D_Vertex(14, 0, 0);
        GR_3D_Vertex(0, 14, 0);
        GR_3D_Vertex(18, 18, 0);
        GR_3D_Vertex(18, 32, 0);
        GR_3D_Vertex(32, 18, 0);
        GR_3D_PrimitiveEnd();
        GraphicsFlush();
    };
    GR_3D_SetCulling(true);
    triangles();
    EXPECT_NE(BackBufferPixel(3, 3), BLACK);
    EXPECT_EQ(BackBufferPixel(21, 21), BLACK);
    GR_3D_SetCulling(false);
    triangles();
    EXPECT_NE(BackBufferPixel(21, 21), BLACK);
}

TEST_F(RenderModes, ThreeDModeHidesWhatLiesBehind)
{
    GR_3D_SetMode(true);
    GR_3D_SetPerspective(false);
    GR_SetupView(0, 0, 32, 32, 0);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ZENABLE), 1u);
    GR_Draw_Clear(BLACK);
    GR_Draw_SetColour(0x0000FF);
    Quad(-8, -8, 40, 40, -10); // nearer the eye
    GR_Draw_SetColour(0xFF0000);
    Quad(-8, -8, 40, 40, 10);
    EXPECT_EQ(BackBufferPixel(16, 16), 0xFFFF0000u) << "the red quad in front stays";

    GR_3D_SetHidden(false);
    Quad(-8, -8, 40, 40, 10);
    EXPECT_EQ(BackBufferPixel(16, 16), 0xFF0000FEu) << "without the test the later quad covers it";

    // Out of 3D mode there is no depth test whatever the hidden switch.
    GR_3D_SetHidden(true);
    GR_3D_SetMode(false);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ZENABLE), 0u);
}

} // namespace
