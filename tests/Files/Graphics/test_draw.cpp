// The draw state and the 2D primitives: the exact vertices each primitive
// reserves (captured from the batch), and the pixels of a filled and an
// outlined rectangle read back from a headless device.
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// One captured vertex cut down to what the 2D tests compare; depth and texture coordinates are
// dropped.
struct Point
{
    float x, y;
    uint32_t colour;
};

// Records the reservations of one test; the draw state starts fresh.
class Primitives : public testing::Test
{
protected:
    void SetUp() override
    {
        // No device is started for these tests, since they read reserved bytes and not pixels. The
        // reset comes before the init because the draw state lives inside Render, and its defaults
        // have to be set on top of the reset.
        Render_Reset();
        GR_Draw_Init();
        Render.Render3DSettings.depth = 0.0f;
        GR_Batch_Capture(&captured);
    }
    void TearDown() override
    {
        GR_Batch_Capture(nullptr);
        // Render is global, so the defaults are put back for whichever test runs next in the
        // process.
        Render_Reset();
        GR_Draw_Init();
        Render.Render3DSettings.depth = 0.0f;
    }

    // The positions and colours of reservation n, whichever vertex size.
    std::vector<Point> Points(size_t n) const
    {
        std::vector<Point> points;
        const BatchReservation& r = captured.at(n);
        // A vertex is three floats and a colour, 16 bytes, and the textured form adds two floats
        // to make 24. Position and colour sit at bytes 0 and 12 in both, so one loop reads either.
        // Vertex 2 of the textured form starts at byte 48 and has its colour at byte 60.
        const size_t stride = r.format == VERTEX_POS_COLOUR ? 16 : 24;
        for (int32_t i = 0; i < r.count; ++i) {
            float xyz[3];
            uint32_t colour = 0;
            std::memcpy(xyz, r.bytes.data() + i * stride, 12);
            std::memcpy(&colour, r.bytes.data() + i * stride + 12, 4);
            points.push_back({xyz[0], xyz[1], colour});
        }
        return points;
    }

    void ExpectPoints(size_t n, const std::vector<std::pair<float, float>>& expected) const
    {
        const std::vector<Point> points = Points(n);
        // A fatal check leaves this helper but not the calling test. It is needed here because the
        // loop indexes both lists by the expected size.
        ASSERT_EQ(points.size(), expected.size()) << "reservation " << n;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_FLOAT_EQ(points[i].x, expected[i].first) << "reservation " << n << " vertex " << i;
            EXPECT_FLOAT_EQ(points[i].y, expected[i].second) << "reservation " << n << " vertex " << i;
        }
    }

    void ExpectShape(size_t n, int32_t type, int32_t format, int32_t count) const
    {
        // Stops before the indexing below when fewer than n + 1 reservations were made.
        ASSERT_LT(n, captured.size());
        EXPECT_EQ(captured[n].type, type) << "reservation " << n;
        EXPECT_EQ(captured[n].format, format) << "reservation " << n;
        EXPECT_EQ(captured[n].count, count) << "reservation " << n;
    }

    std::vector<BatchReservation> captured;
};

TEST_F(Primitives, ColourAndAlphaKeepOneAlphaByte)
{
    // Alpha 0.5 is 127.5 of 255 and is cut to 127. Setting the colour afterwards swaps red into
    // the device's place but keeps that alpha byte.
    GR_Draw_SetAlpha(0.5f);
    GR_Draw_SetColour(0x0000FF);
    EXPECT_EQ(Render.DrawState.colour, 0x7FFF0000u);
    EXPECT_EQ(Render.DrawState.alphaByte, 127u);
    EXPECT_EQ(GR_Draw_GetColour(), 0x7F0000FFu) << "the alpha byte is not masked off";
    EXPECT_FLOAT_EQ(GR_Draw_GetAlpha(), 127.0f / 255.0f);
    // An alpha above 1 is held at 1. The stored colour changes at once, without setting the colour
    // again.
    GR_Draw_SetAlpha(3.0f);
    EXPECT_EQ(Render.DrawState.colour, 0xFFFF0000u);
}

TEST_F(Primitives, CirclePrecisionIsAMultipleOfFourFrom4To64)
{
    // The number is rounded down to a multiple of four and held within 4 to 64: 10 becomes 8, 63
    // becomes 60 and -5 becomes 4.
    const std::pair<int32_t, int32_t> cases[] = {{10, 8}, {3, 4}, {100, 64}, {24, 24}, {-5, 4}, {63, 60}};
    for (const auto& [asked, kept] : cases) {
        GR_Draw_SetCirclePrecision(asked);
        EXPECT_EQ(Render.DrawState.circlePrecision, kept) << asked;
    }
    GR_Draw_SetCirclePrecision(4);
    // The constant is pi rounded to a float, so the cosine of the quarter turn is about -4.4e-8
    // and not 0. The comparison allows a few units in the last place, which near zero is almost
    // nothing, so the expected value must start from the same constant.
    EXPECT_FLOAT_EQ(
        Render.DrawState.cosTable[1],
        static_cast<float>(std::cos(static_cast<double>(static_cast<float>(2.0 * 3.1415927410125732 / 4)))));
    EXPECT_NEAR(Render.DrawState.sinTable[1], 1.0f, 1e-7f);
}

TEST_F(Primitives, AFilledRectangleOffsetsOnlyItsRightAndBottom)
{
    // The right and bottom edges move from 10 to 11, so that pixel 10 is covered; the top-left
    // corner stays at 0.
    GR_Draw_Rectangle(0, 0, 10, 10, 0);
    GR_Draw_Rectangle(10, 10, 0, 0, 0); // swapped corners give the same
    for (size_t n : {0u, 1u}) {
        ExpectShape(n, GFX_PT_TRIANGLELIST, VERTEX_POS_COLOUR_UV, 6);
        ExpectPoints(n, {{0, 0}, {11, 0}, {11, 11}, {11, 11}, {0, 11}, {0, 0}});
    }
    // Without a colour set, the draw state starts at opaque black.
    EXPECT_EQ(Points(0)[0].colour, 0xFF000000u);
}

TEST_F(Primitives, AnOutlinedRectangleIsAStripThenItsCornersAsPoints)
{
    // Here all four corners take the offset of 1, unlike the filled form. The strip needs a fifth
    // vertex to come back to its start.
    GR_Draw_Rectangle(0, 0, 10, 10, 0x301); // any non-zero low byte
    ASSERT_EQ(captured.size(), 2u);
    ExpectShape(0, GFX_PT_LINESTRIP, VERTEX_POS_COLOUR_UV, 5);
    ExpectPoints(0, {{1, 1}, {11, 1}, {11, 11}, {1, 11}, {1, 1}});
    ExpectShape(1, GFX_PT_POINTLIST, VERTEX_POS_COLOUR_UV, 4);
    ExpectPoints(1, {{1, 1}, {11, 1}, {11, 11}, {1, 11}});
    // The low byte alone picks the form: 0x301 ends in 01 and is an outline, 0x100 ends in 00 and
    // is filled.
    GR_Draw_Rectangle(0, 0, 10, 10, 0x100);
    ExpectShape(2, GFX_PT_TRIANGLELIST, VERTEX_POS_COLOUR_UV, 6);
}

TEST_F(Primitives, AColourRectangleMovesWholeEdgesAHundredthOut)
{
    GR_Draw_SetAlpha(1.0f);
    GR_Draw_RectangleColour(0, 0, 9, 9.5f, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0);
    ExpectShape(0, GFX_PT_TRIANGLEFAN, VERTEX_POS_COLOUR_UV, 5);
    // The right edge, 9, is a whole number and gets the extra hundredth besides the offset, giving
    // 10.01. The bottom, 9.5, is not whole and gets the offset alone, giving 10.5.
    const float right = 10.0f + 0.01f;
    ExpectPoints(0, {{0, 0}, {right, 0}, {right, 10.5f}, {0, 10.5f}, {0, 0}});
    const std::vector<Point> points = Points(0);
    // Colours follow the corners from the top left through top right and bottom right to bottom
    // left, and the fifth vertex repeats the first in colour as well as position.
    EXPECT_EQ(points[0].colour, 0xFFFF0000u);
    EXPECT_EQ(points[1].colour, 0xFF00FF00u);
    EXPECT_EQ(points[2].colour, 0xFF0000FFu);
    EXPECT_EQ(points[4].colour, 0xFFFF0000u);
    GR_Draw_RectangleColour(0, 0, 9, 9, 0, 0, 0, 0, 1);
    ExpectShape(1, GFX_PT_LINESTRIP, VERTEX_POS_COLOUR_UV, 5);
}

TEST_F(Primitives, CirclesFollowThePrecisionTables)
{
    GR_Draw_Circle(20, 30, 5, 0);
    // The starting precision is 24. Filled, that is 24 separate triangles or 72 vertices;
    // outlined, it is 24 points and one more to close, 25.
    ExpectShape(0, GFX_PT_TRIANGLELIST, VERTEX_POS_COLOUR, 72);
    GR_Draw_Circle(20, 30, 5, 1);
    ExpectShape(1, GFX_PT_LINESTRIP, VERTEX_POS_COLOUR, 25);
    GR_Draw_Circle(20, 30, 5, 2); // only 1 is an outline
    ExpectShape(2, GFX_PT_TRIANGLELIST, VERTEX_POS_COLOUR, 72);

    const std::vector<Point> filled = Points(0);
    // Centre (21, 31) with the offset; point 0 is the rightmost, then the
    // points turn clockwise on the screen (y down).
    EXPECT_FLOAT_EQ(filled[0].x, 21);
    EXPECT_FLOAT_EQ(filled[0].y, 31);
    EXPECT_FLOAT_EQ(filled[1].x, 26);
    EXPECT_FLOAT_EQ(filled[1].y, 31);
    EXPECT_GT(filled[2].y, 31);
    const std::vector<Point> outline = Points(1);
    // Point 6 of 24 is a quarter turn, straight below the centre: 31 + 5 = 36. Its x is taken from
    // the table because the stored cosine there is not exactly zero.
    EXPECT_FLOAT_EQ(outline[6].x, 21.0f + Render.DrawState.cosTable[6] * 5.0f);
    EXPECT_FLOAT_EQ(outline[6].y, 36.0f);
    EXPECT_FLOAT_EQ(outline[24].x, outline[0].x);

    GR_Draw_CircleColour(0, 0, 4, 0x0000FF, 0x00FF00, 0);
    const std::vector<Point> coloured = Points(3);
    EXPECT_EQ(coloured[0].colour, 0xFFFF0000u) << "centre";
    EXPECT_EQ(coloured[1].colour, 0xFF00FF00u) << "edge";
}

TEST_F(Primitives, AnEllipseSpansItsBoxWithTheOffset)
{
    // Four steps put the points on the axes. The box has centre (10, 5) and radii 10 and 5, so
    // with the offset they are (21, 6), (11, 11), (1, 6) and (11, 1), in that order.
    GR_Draw_SetCirclePrecision(4);
    GR_Draw_Ellipse(0, 0, 20, 10, 1);
    ExpectShape(0, GFX_PT_LINESTRIP, VERTEX_POS_COLOUR, 5);
    const std::vector<Point> p = Points(0);
    EXPECT_FLOAT_EQ(p[0].x, 21);
    EXPECT_FLOAT_EQ(p[0].y, 6);
    EXPECT_NEAR(p[1].x, 11, 1e-5);
    EXPECT_FLOAT_EQ(p[1].y, 11);
    EXPECT_FLOAT_EQ(p[2].x, 1);
    EXPECT_NEAR(p[3].y, 1, 1e-5);
}

TEST_F(Primitives, RoundedRectanglesHoldPrecisionPlusSixVertices)
{
    GR_Draw_RoundRect(0, 0, 20, 10, 4, 4, 0);
    // With precision 24, the 30 vertices are the centre, 28 along the four corner arcs and a last
    // one that closes the shape.
    ExpectShape(0, GFX_PT_TRIANGLEFAN, VERTEX_POS_COLOUR_UV, 30);
    const std::vector<Point> fan = Points(0);
    // x2 and y2 are whole: 20.01 and 10.01, then the offset.
    EXPECT_FLOAT_EQ(fan[0].x, (1.0f + 21.01f) * 0.5f);
    EXPECT_FLOAT_EQ(fan[29].x, fan[1].x) << "the last vertex repeats the first arc point";
    // The first arc point: the bottom-right corner ellipse at angle 0.
    const float width = 21.01f - 1.0f;
    // A corner size of 4 is a radius of 2. The corner's centre lies half the width less 2 from the
    // middle, and its rightmost point is 2 further, which comes to the right edge, 21.01.
    EXPECT_FLOAT_EQ(fan[1].x, fan[0].x + (width / 2 - 2) + 2);

    GR_Draw_RoundRect(0, 0, 20, 10, 50, 50, 1); // radii larger than the box
    ExpectShape(1, GFX_PT_LINESTRIP, VERTEX_POS_COLOUR_UV, 30);
    const std::vector<Point> strip = Points(1);
    // An outline has no use for the centre, so the first arc point takes its slot and the vertex
    // count stays the same as for the fan.
    EXPECT_FLOAT_EQ(strip[0].x, strip[1].x) << "an outline starts on the outline";
    // rx lowered to the width: the corner centres meet at the middle, and
    // the rightmost point is the box's right edge.
    EXPECT_FLOAT_EQ(strip[1].x, 21.01f);
}

TEST_F(Primitives, ArrowsAndWideLines)
{
    // The size of 30 is lowered to the length, 10, and the head reaches a third of that to either
    // side. The shaft takes the offset of 1 but the head does not, so the tip is at (10, 0) while
    // the line ends at (11, 1).
    GR_Draw_Arrow(0, 0, 10, 0, 30); // size above the length: a head as long as the arrow
    ASSERT_EQ(captured.size(), 2u);
    ExpectShape(0, GFX_PT_LINELIST, VERTEX_POS_COLOUR, 2);
    ExpectPoints(0, {{1, 1}, {11, 1}});
    ExpectShape(1, GFX_PT_TRIANGLELIST, VERTEX_POS_COLOUR_UV, 3);
    ExpectPoints(1, {{0, 10.0f / 3}, {10, 0}, {0, -10.0f / 3}});
    // With both ends in one place there is no direction to point the head in.
    GR_Draw_Arrow(5, 5, 5, 5, 10);
    EXPECT_EQ(captured.size(), 2u) << "a zero-length arrow draws nothing";

    GR_Draw_LineWidth(0, 0, 10, 0, 4);
    // Half the width, 2, goes to either side of the line, which the offset has moved to y = 1.
    // That gives 3 and -1.
    ExpectShape(2, GFX_PT_TRIANGLEFAN, VERTEX_POS_COLOUR, 4);
    ExpectPoints(2, {{1, 3}, {11, 3}, {11, -1}, {1, -1}});
    GR_Draw_LineWidth(3, 3, 3, 3, 4);
    GR_Draw_LineWidthColour(3, 3, 3, 3, 4, 0, 0);
    EXPECT_EQ(captured.size(), 3u) << "zero-length wide lines draw nothing";
    GR_Draw_LineWidthColour(0, 0, 10, 0, 4, 0x0000FF, 0x00FF00);
    const std::vector<Point> p = Points(3);
    // The vertices go out along one side and back along the other, so the start colour is on the
    // first and last and the end colour on the middle two.
    EXPECT_EQ(p[0].colour, 0xFFFF0000u);
    EXPECT_EQ(p[1].colour, 0xFF00FF00u);
    EXPECT_EQ(p[2].colour, 0xFF00FF00u);
    EXPECT_EQ(p[3].colour, 0xFFFF0000u);
}

TEST_F(Primitives, PointsLinesAndTrianglesUseTheOffsetAsTheyShould)
{
    Render.Render3DSettings.depth = 7.0f;
    GR_Draw_Point(2, 3);
    ExpectShape(0, GFX_PT_POINTLIST, VERTEX_POS_COLOUR, 1);
    ExpectPoints(0, {{3, 4}});
    float z = 0;
    // Points() drops z, so it is read here directly, as the third float at byte 8.
    std::memcpy(&z, captured[0].bytes.data() + 8, 4);
    EXPECT_FLOAT_EQ(z, 7.0f) << "z is the draw depth";
    GR_Draw_Line(0, 0, 5, 5);
    ExpectShape(1, GFX_PT_LINELIST, VERTEX_POS_COLOUR, 2);
    ExpectPoints(1, {{1, 1}, {6, 6}});
    GR_Draw_Triangle(0, 0, 5, 0, 0, 5, 1);
    ExpectShape(2, GFX_PT_LINESTRIP, VERTEX_POS_COLOUR_UV, 4);
    // The fourth vertex returns to the first to close the outline.
    ExpectPoints(2, {{0, 0}, {5, 0}, {0, 5}, {0, 0}}); // no offset
    GR_Draw_TriangleColour(0, 0, 5, 0, 0, 5, 0x0000FF, 0x00FF00, 0xFF0000, 0);
    ExpectShape(3, GFX_PT_TRIANGLELIST, VERTEX_POS_COLOUR_UV, 3);
    EXPECT_EQ(Points(3)[2].colour, 0xFF0000FFu);
}

TEST_F(Primitives, AButtonIsTwoShadedTrianglesAndItsFace)
{
    GR_Draw_SetColour(0x00FF00);
    // The last argument picks raised or sunken, and sunken swaps the two shades. The first
    // triangle is therefore white here and grey in the second call, which is reservation 3.
    GR_Draw_Button(0, 0, 20, 10, 1);
    ASSERT_EQ(captured.size(), 3u);
    EXPECT_EQ(Points(0)[0].colour, 0xFFFFFFFFu) << "raised: white top-left";
    EXPECT_EQ(Points(1)[0].colour, 0xFF808080u);
    // The face lies 2 inside the box, from 2 to 18 and from 2 to 8. As a filled rectangle it then
    // has 1 added on the right and bottom, which gives 19 and 9.
    ExpectPoints(2, {{2, 2}, {19, 2}, {19, 9}, {19, 9}, {2, 9}, {2, 2}});
    EXPECT_EQ(Points(2)[0].colour, 0xFF00FF00u);
    GR_Draw_Button(0, 0, 20, 10, 0);
    EXPECT_EQ(Points(3)[0].colour, 0xFF808080u);
}

TEST_F(Primitives, HealthBars)
{
    // Amount 0: the back and the box's border only.
    GR_Draw_Healthbar(0, 0, 100, 10, 0, 0x404040, 0x0000FF, 0x00FFFF, 0x00FF00, 0, true, true);
    // An empty bar is not reserved as a shape of no width; it is left out, so the second
    // reservation is already the border.
    ASSERT_EQ(captured.size(), 2u);
    ExpectShape(0, GFX_PT_TRIANGLEFAN, VERTEX_POS_COLOUR_UV, 5);
    ExpectShape(1, GFX_PT_LINESTRIP, VERTEX_POS_COLOUR_UV, 5);
    EXPECT_EQ(Points(1)[0].colour, 0xFF000000u);

    // Amount 25: low and middle blended by 0.5 (127.5 rounds to 128).
    captured.clear();
    // Up to 50 the colour goes from low to middle, so 25 is halfway: red 255 * 0.5 rounds to 128,
    // or 0x80. With the back and border off, the bar is the sole reservation.
    GR_Draw_Healthbar(0, 0, 100, 10, 25, 0, 0x000000, 0x0000FF, 0x00FF00, 0, false, false);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(Points(0)[0].colour, 0xFF800000u);
    EXPECT_FLOAT_EQ(Points(0)[1].x, 25.0f + 1.0f + 0.01f) << "a quarter of the width, plus the offset";

    // Amount 150: the full bar in the high colour, with its own border.
    captured.clear();
    // An amount above 100 counts as 100, so the bar stops at y = 0 instead of running past the
    // box. With no back drawn, the two reservations are the bar and its border.
    GR_Draw_Healthbar(0, 0, 100, 10, 150, 0, 0x0000FF, 0x00FFFF, 0x00FF00, 3, false, true);
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(Points(0)[0].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(Points(0)[0].y, 0.0f) << "from the bottom up to the top";
}

TEST_F(Primitives, TheUserPrimitiveHoldsAtMost1001Vertices)
{
    GR_Draw_PrimitiveBegin(GFX_PT_TRIANGLELIST, -1);
    for (int i = 0; i < 4; ++i)
        GR_Draw_Vertex(static_cast<float>(i), 0);
    GR_Draw_PrimitiveEnd();
    ExpectShape(0, GFX_PT_TRIANGLELIST, VERTEX_POS_COLOUR_UV, 4); // the unfinished triangle goes too
    EXPECT_EQ(captured[0].texture, nullptr);
    ExpectPoints(0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}); // no offset
    // Ending does not empty the primitive, so the same four vertices are reserved again.
    GR_Draw_PrimitiveEnd();
    ExpectShape(1, GFX_PT_TRIANGLELIST, VERTEX_POS_COLOUR_UV, 4); // a second end draws them again

    GR_Draw_PrimitiveBegin(GFX_PT_LINESTRIP, -1);
    // A strip is held back until it has two vertices, whereas the unfinished triangle of a list
    // above was passed on.
    GR_Draw_VertexColour(0, 0, 0x0000FF, 0.5f);
    GR_Draw_PrimitiveEnd();
    EXPECT_EQ(captured.size(), 2u) << "one vertex of a strip is no line";

    GR_Draw_PrimitiveBegin(GFX_PT_POINTLIST, -1);
    // One vertex more than fits. The last one is dropped without disturbing the others, so index
    // 1000 still holds x = 1000.
    for (int i = 0; i < 1002; ++i)
        GR_Draw_VertexColour(static_cast<float>(i), 0, 0x0000FF, 0.5f);
    GR_Draw_PrimitiveEnd();
    ExpectShape(2, GFX_PT_POINTLIST, VERTEX_POS_COLOUR_UV, 1001);
    EXPECT_FLOAT_EQ(Points(2)[1000].x, 1000.0f);
    EXPECT_EQ(Points(2)[0].colour, 0x7FFF0000u);
}

TEST_F(Primitives, AMadeUpTextureIsRefusedAndDrawsUntextured)
{
    test::RunErrorCapture errors;
    // With the table emptied, the number 12 cannot happen to match a texture that another test
    // left behind.
    GR_Texture_ResetTable();
    GR_Draw_PrimitiveBegin(GFX_PT_TRIANGLELIST, 12);
    EXPECT_TRUE(errors.Saw("Illegal texture supplied."));
    // Without the clear, the message from the first call would satisfy the second check.
    errors.Clear();
    GR_Draw_PrimitiveBegin(GFX_PT_TRIANGLELIST, HANDLE_BASE + 77);
    EXPECT_TRUE(errors.Saw("Illegal texture supplied.")) << "a handle nobody made";
    // The refused primitive is still open and takes vertices; it just draws without a texture.
    for (int i = 0; i < 3; ++i)
        GR_Draw_Vertex(0, 0);
    GR_Draw_PrimitiveEnd();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].texture, nullptr);
}

//----------------------------------------------------------------------------
// Pixels on a headless device

class DrawnPixels : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        GR_Draw_Init();
        // A fatal failure in SetUp makes gtest skip the test body, so no pixels are read without a
        // frame.
        ASSERT_TRUE(Start_Frame());
        GR_Draw_Clear(0xFF000000);
        // White on black leaves no doubt when the pixels are read back: a pixel was drawn or it
        // was not.
        GR_Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override
    {
        Render_Reset();
        GR_Draw_Init();
        HeadlessRun::TearDown();
    }

    // Only exact white counts, so a partly blended pixel would be taken as unlit.
    static bool Lit(int x, int y) { return gfxtest::BackBufferPixel(x, y) == 0xFFFFFFFFu; }
};

TEST_F(DrawnPixels, AFilledRectangleCoversItsCornersPixels)
{
    GR_Draw_Rectangle(2, 3, 10, 12, 0);
    // Vertices wait in the batch until a flush, and reading back before it would show the cleared
    // background.
    GraphicsFlush();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Both corner pixels are included, thanks to the right and bottom edges at 11 and 13.
            // The 16 by 16 area looked at is larger than the rectangle, so any spill on any side
            // is caught.
            const bool inside = x >= 2 && x <= 10 && y >= 3 && y <= 12;
            EXPECT_EQ(Lit(x, y), inside) << x << "," << y;
        }
    }
}

// The outline runs through the corners plus the offset. Those lines lie on
// pixel edges, so the rasterizer's rule picks the side: a closed ring over
// columns 2..10 and rows 4..13, its corners lit by the corner points.
TEST_F(DrawnPixels, AnOutlinedRectangleLightsAClosedRing)
{
    GR_Draw_Rectangle(2, 3, 10, 12, 1);
    GraphicsFlush();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // On the two side columns rows 4 to 13 are lit, and between them just the top and
            // bottom rows. Compared with the filled form, the ring sits one row lower but in the
            // same columns.
            const bool border = (x == 2 || x == 10) ? (y >= 4 && y <= 13) : (y == 4 || y == 13) && x >= 2 && x <= 10;
            EXPECT_EQ(Lit(x, y), border) << x << "," << y;
        }
    }
}

TEST_F(DrawnPixels, TheDrawOffsetIsOneAfterEveryProjection)
{
    // Wrong offsets are put in first, so finding 1 afterwards proves that setting up the view
    // wrote them.
    Render.DrawState.offsetX = Render.DrawState.offsetY = 5.0f;
    GR_SetupView(0, 0, 32, 32, 0);
    EXPECT_EQ(Render.DrawState.offsetX, 1.0f);
    EXPECT_EQ(Render.DrawState.offsetY, 1.0f);
}

} // namespace
