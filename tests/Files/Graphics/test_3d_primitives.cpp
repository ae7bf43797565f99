// 3D primitives and shapes: the vertex lists they hand to the batch
// (captured), split across the staging limit with what each kind carries
// over, the colour tags, texture-page mapping, the shapes' tessellations,
// and the hand-over to a model being recorded.
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics3D_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using Triangle = std::array<int, 3>;

// Fixture for the 3D primitives on a headless 32 by 32 device. A test draws through the GR_3D
// calls, the batch appends what they reserve to the captured list in order, and the helpers turn
// those raw bytes back into vertices, counts or triangles. Tests that draw several things clear
// the list in between, so that numbering starts again at 0.
class Primitives3D : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        GR_Draw_Init();
        // Capture is switched on last, so anything queued while the device and the draw state
        // start up cannot become reservation 0.
        GR_Batch_Capture(&captured);
    }
    void TearDown() override
    {
        // The batch holds a pointer to a member of this fixture, and gtest destroys the fixture
        // after each test, so the pointer has to be taken back here.
        GR_Batch_Capture(nullptr);
        Graphics3D_Reset();
        // The recording test swaps this global function pointer for a lambda of its own; without
        // the default put back, later tests would still call that lambda.
        RecorderAddPrimitive = Recorder_LosePrimitive;
        Render_Reset();
        HeadlessRun::TearDown();
    }

    std::vector<VertexPosNormalColourUV> Vertices(size_t n) const
    {
        // An index past the end makes at() throw, so a primitive that drew too little fails the
        // test instead of reading stray memory. A wrong format is reported but does not stop the
        // copy.
        const BatchReservation& r = captured.at(n);
        EXPECT_EQ(r.format, VERTEX_POS_NORMAL_COLOUR_UV);
        std::vector<VertexPosNormalColourUV> vertices(static_cast<size_t>(r.count));
        std::memcpy(vertices.data(), r.bytes.data(), vertices.size() * sizeof(VertexPosNormalColourUV));
        return vertices;
    }

    std::vector<int32_t> Counts() const
    {
        // Returning the counts as one list lets a test compare a whole split at once, including
        // how many reservations there were.
        std::vector<int32_t> counts;
        for (const BatchReservation& r : captured)
            counts.push_back(r.count);
        return counts;
    }

    // Adds vertex i of a numbered run: its x is the number.
    static void Numbered(int kind, int count)
    {
        // Texture -1 means none. The x values are small whole numbers, which a float holds
        // exactly, so they can be cast back to vertex numbers later.
        GR_3D_PrimitiveBegin(kind, -1);
        for (int i = 0; i < count; ++i)
            GR_3D_Vertex(static_cast<float>(i), 0.0f, 0.0f);
        GR_3D_PrimitiveEnd();
    }

    // The triangles of the captured reservations as the device draws them
    // (vertex numbers from their x), odd strip triangles turned around.
    std::vector<Triangle> DrawnTriangles() const
    {
        std::vector<Triangle> triangles;
        for (size_t n = 0; n < captured.size(); ++n) {
            const std::vector<VertexPosNormalColourUV> v = Vertices(n);
            const auto at = [&](size_t i) { return static_cast<int>(v[i].x); };
            const int32_t type = captured[n].type;
            // Writing i + 2 < size keeps the unsigned arithmetic from wrapping when a reservation
            // has fewer than three vertices. Lists step by whole triangles, strips and fans by one
            // vertex. The index restarts at 0 in each reservation, so a strip's odd and even turns
            // are counted from its own first vertex, as on the device.
            for (size_t i = 0; i + 2 < v.size(); i += type == GFX_PT_TRIANGLELIST ? 3 : 1) {
                Triangle t{};
                if (type == GFX_PT_TRIANGLEFAN)
                    t = {at(0), at(i + 1), at(i + 2)};
                else if (type == GFX_PT_TRIANGLESTRIP && i % 2 != 0)
                    t = {at(i + 1), at(i), at(i + 2)};
                else
                    t = {at(i), at(i + 1), at(i + 2)};
                // A strip's repeated vertex makes a triangle of no area.
                if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
                    triangles.push_back(t);
            }
        }
        return triangles;
    }

    // Filled by the batch through the pointer given in SetUp, one entry per reservation.
    std::vector<BatchReservation> captured;
};

TEST_F(Primitives3D, CapacitiesByKind)
{
    // Kind 4, the triangle list, stops at 999 because that is the largest multiple of three within
    // 1000; a limit of 1000 would cut a triangle in two. Kinds outside 1 to 6 get no room at all.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0},   {1, 1000}, {2, 1000}, {3, 1000},
                                                 {4, 999}, {5, 1000}, {6, 1000}, {7, 0}};
    for (const auto& [kind, capacity] : cases)
        EXPECT_EQ(PrimitiveCapacityByKind(kind), capacity) << kind;
}

TEST_F(Primitives3D, ALongStripSplitsWithTwoCarriedVerticesAndNoWindingFlip)
{
    // The first 1000 vertices fill the stage. The second part holds 2 carried and 998 new ones,
    // reaching vertex 1997, and the last holds 2 carried and the remaining 502, which makes 504.
    // Each part begins at an even vertex (998, 1996), so odd and even triangles keep their places.
    Numbered(GFX_PT_TRIANGLESTRIP, 2500);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{1000, 1000, 504}));
    EXPECT_EQ(Vertices(1)[0].x, 998.0f);
    EXPECT_EQ(Vertices(1)[1].x, 999.0f);
    EXPECT_EQ(Vertices(2)[0].x, 1996.0f);
    EXPECT_EQ(Vertices(2)[1].x, 1997.0f);

    // Every triangle of the whole strip, in order and turned the same way.
    std::vector<Triangle> expected;
    // For i = 1 this gives {2, 1, 3}, the same turn the helper gives odd triangles. Comparing the
    // full lists also shows that no triangle is lost or drawn twice at a seam.
    for (int i = 0; i + 2 < 2500; ++i)
        expected.push_back(i % 2 == 0 ? Triangle{i, i + 1, i + 2} : Triangle{i + 1, i, i + 2});
    EXPECT_EQ(DrawnTriangles(), expected);
}

TEST_F(Primitives3D, AStripFlushedAtAnOddCountRepeatsItsSecondToLastVertex)
{
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLESTRIP, -1);
    for (int i = 0; i < 7; ++i)
        GR_3D_Vertex(static_cast<float>(i), 0.0f, 0.0f);
    // Flushing after 7 vertices leaves triangle 5 (vertices 5, 6, 7) to come next, and it is an
    // odd one. Carrying just 5 and 6 would put it at index 0 of the new strip, an even place, and
    // turn it around. Carrying 5, 5, 6 puts an empty triangle there first, and index 1 then gives
    // {6, 5, 7}. Three carried and three new vertices make the 6.
    GR_3D_FlushStaged();
    for (int i = 7; i < 10; ++i)
        GR_3D_Vertex(static_cast<float>(i), 0.0f, 0.0f);
    GR_3D_PrimitiveEnd();
    ASSERT_EQ(Counts(), (std::vector<int32_t>{7, 6}));
    EXPECT_EQ(Vertices(1)[0].x, 5.0f);
    EXPECT_EQ(Vertices(1)[1].x, 5.0f);
    EXPECT_EQ(Vertices(1)[2].x, 6.0f);
    std::vector<Triangle> expected;
    for (int i = 0; i + 2 < 10; ++i)
        expected.push_back(i % 2 == 0 ? Triangle{i, i + 1, i + 2} : Triangle{i + 1, i, i + 2});
    EXPECT_EQ(DrawnTriangles(), expected);
}

TEST_F(Primitives3D, ListsSplitOnWholePrimitivesAndCarryNothing)
{
    // The parts add up to exactly 2500, so nothing is repeated. The last 502 are 167 triangles and
    // one vertex left over, which is handed on as it is.
    Numbered(GFX_PT_TRIANGLELIST, 2500);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{999, 999, 502}));
    EXPECT_EQ(Vertices(1)[0].x, 999.0f);
    EXPECT_EQ(Vertices(2)[0].x, 1998.0f);

    captured.clear();
    Numbered(GFX_PT_LINELIST, 2001);
    // The odd vertex of an unfinished line is reserved too, just like the leftover of the triangle
    // list.
    EXPECT_EQ(Counts(), (std::vector<int32_t>{1000, 1000, 1}));
}

TEST_F(Primitives3D, ALineStripCarriesItsLastVertex)
{
    // Vertex 999 is sent twice, ending the first part and starting the second, or the line from
    // 999 to 1000 would be missing. That makes 1 carried and 500 new vertices.
    Numbered(GFX_PT_LINESTRIP, 1500);
    ASSERT_EQ(Counts(), (std::vector<int32_t>{1000, 501}));
    EXPECT_EQ(Vertices(1)[0].x, 999.0f);
    EXPECT_EQ(Vertices(1)[1].x, 1000.0f);
}

TEST_F(Primitives3D, AFanKeepsItsCentreAcrossTheSplit)
{
    // Two vertices are carried: the centre, which all the triangles share, and vertex 999, the
    // near edge of the next triangle. With the 500 still to come that makes 502. Without vertex
    // 999 the triangle {0, 999, 1000} would be a gap.
    Numbered(GFX_PT_TRIANGLEFAN, 1500);
    ASSERT_EQ(Counts(), (std::vector<int32_t>{1000, 502}));
    EXPECT_EQ(Vertices(1)[0].x, 0.0f);
    EXPECT_EQ(Vertices(1)[1].x, 999.0f);
    std::vector<Triangle> expected;
    for (int j = 1; j + 1 < 1500; ++j)
        expected.push_back({0, j, j + 1});
    EXPECT_EQ(DrawnTriangles(), expected);
}

TEST_F(Primitives3D, EndDrawsWithoutClosingAndUnknownKindsDrawNothing)
{
    // Ending hands over the staged vertices but leaves them staged. The second end therefore sends
    // the same point again, and the third sends it together with the new one, giving 1, 1, 2.
    GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, -1);
    GR_3D_Vertex(1, 2, 3);
    GR_3D_PrimitiveEnd();
    GR_3D_PrimitiveEnd();
    GR_3D_Vertex(4, 5, 6);
    GR_3D_PrimitiveEnd();
    EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(captured[0].type, GFX_PT_POINTLIST);

    captured.clear();
    for (int32_t kind : {0, 7, -1}) {
        GR_3D_PrimitiveBegin(kind, -1);
        // 3000 vertices are three times the largest capacity, so a kind that staged anything would
        // show up as a split even before the end call.
        for (int i = 0; i < 3000; ++i)
            GR_3D_Vertex(0, 0, 0);
        GR_3D_PrimitiveEnd();
    }
    EXPECT_TRUE(captured.empty());
}

TEST_F(Primitives3D, VertexFormsStoreTheirNormalsColoursAndCoordinates)
{
    // Script colours keep red in the low byte and device colours keep blue there, so 0x203040 is
    // stored as 0xFF403020 with full alpha.
    GR_Draw_SetColour(0x203040);
    GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, -1);
    GR_3D_Vertex(1, 2, 3);
    GR_3D_VertexNormal(1, 2, 3, 0.5f, 0.25f, -1.0f);
    GR_3D_VertexTexture(1, 2, 3, 0.5f, 2.0f);
    GR_3D_VertexNormalTextureColour(1, 2, 3, 0, 1, 0, 0.75f, 0.125f, 0x00FF00, 0.5f);
    GR_3D_PrimitiveEnd();
    const std::vector<VertexPosNormalColourUV> v = Vertices(0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].z, 3.0f);
    EXPECT_EQ(v[0].nx, 0.0f);
    EXPECT_EQ(v[0].colour, 0xFF403020u);
    EXPECT_EQ(v[1].ny, 0.25f);
    EXPECT_EQ(v[1].nz, -1.0f);
    EXPECT_EQ(v[2].u, 0.5f) << "without an entry the coordinates stay as given";
    EXPECT_EQ(v[2].v, 2.0f);
    EXPECT_EQ(v[3].ny, 1.0f);
    // Alpha 0.5 becomes 127, or 0x7F. The ones in red and blue are the mark of a vertex colour of
    // its own: the lowest bit is set in both the script form and the device form.
    EXPECT_EQ(v[3].colour, 0x7F01FF01u);
    EXPECT_EQ(v[3].u, 0.75f);
}

TEST_F(Primitives3D, ColourTagsTellOwnColoursFromTheDrawColour)
{
    // Pure blue of its own: the script colour's bit 0 (red) is set.
    GR_Draw_SetColour(0x010000); // blue 1: the device form has bit 0 set
    GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, -1);
    // Own colours have the lowest red and blue bits set, while the draw colour has its lowest blue
    // bit cleared. That one device bit is enough to tell them apart, at the cost of one step of
    // colour.
    GR_3D_VertexColour(0, 0, 0, 0xFF0000, 1.0f);
    GR_3D_Vertex(0, 0, 0);
    // Red as its own colour and as the draw colour.
    GR_3D_VertexColour(0, 0, 0, 0x0000FF, 1.0f);
    // Changing the draw colour in the middle of a primitive affects the vertices that follow. The
    // one added before the change keeps its old colour, as the check on v[1] shows.
    GR_Draw_SetColour(0x0000FF);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_PrimitiveEnd();
    const std::vector<VertexPosNormalColourUV> v = Vertices(0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0xFF0100FFu) << "blue 255, green 0, red 1, alpha 255";
    EXPECT_EQ(v[1].colour, 0xFF000000u) << "the draw colour with bit 0 cleared";
    EXPECT_EQ(v[2].colour & 1u, 1u);
    EXPECT_EQ(v[3].colour & 1u, 0u);
    EXPECT_NE(v[2].colour, v[3].colour) << "an own colour never looks like the draw colour's tag";
}

TEST_F(Primitives3D, TexturePageEntriesMapTheCoordinatesIntoTheirRectangle)
{
    std::vector<uint32_t> pixels(256 * 256, 0xFFFFFFFF);
    const int32_t page = GR_Texture_CreateFromBits(256, 256, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                   static_cast<uint32_t>(pixels.size() * 4));
    ASSERT_TRUE(GR_Texture_Exists(page));
    TPE entry{};
    // The rectangle starts at (64, 32) and is 32 by 32 on a 256 by 256 page. So u = 1 maps to (64
    // + 32) / 256 = 0.375, v = 1 to 64 / 256 = 0.25, and v = 0.5 to 48 / 256 = 0.1875.
    const int fields[TPE::FIELD_COUNT] = {64, 32, 32, 32, 0, 0, 32, 32, 32, 32, page};
    for (int i = 0; i < TPE::FIELD_COUNT; ++i)
        entry.Set(static_cast<TPE::Field>(i), fields[i]);
    const ScriptHandle handle = TPE_Handle(&entry);

    GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, handle);
    EXPECT_EQ(Graphics3D.Primitive3DStaging.texture, page);
    GR_3D_VertexTexture(0, 0, 0, 1.0f, 1.0f);
    GR_3D_VertexNormalTexture(0, 0, 0, 0, 0, 1, 0.0f, 0.5f);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_PrimitiveEnd();
    std::vector<VertexPosNormalColourUV> v = Vertices(0);
    EXPECT_EQ(captured[0].texture, GR_Texture_GetRecord(page));
    EXPECT_FLOAT_EQ(v[0].u, 0.375f);
    EXPECT_FLOAT_EQ(v[0].v, 0.25f);
    EXPECT_FLOAT_EQ(v[1].u, 0.25f);
    EXPECT_FLOAT_EQ(v[1].v, 0.1875f);
    // Mapping a zero would have given 64 / 256 = 0.25, so 0 shows that the vertex was left alone.
    EXPECT_EQ(v[2].u, 0.0f) << "a form without coordinates is not mapped";

    // A page id draws with that page and unmapped coordinates; a made-up
    // value, a stale handle and an entry on a page gone name no texture.
    captured.clear();
    GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, page);
    GR_3D_VertexTexture(0, 0, 0, 1.0f, 1.0f);
    GR_3D_PrimitiveEnd();
    EXPECT_EQ(Vertices(0)[0].u, 1.0f);
    EXPECT_EQ(captured[0].texture, GR_Texture_GetRecord(page));
    // Freeing the page while the entry still names it sets up the case of a live handle whose page
    // no longer exists.
    GR_Texture_Free(page);
    for (int64_t value : {static_cast<int64_t>(handle), int64_t{5000}, int64_t{handle + 1}}) {
        // The texture is settled when the primitive begins, so the staging can be checked without
        // adding a vertex.
        GR_3D_PrimitiveBegin(GFX_PT_POINTLIST, value);
        EXPECT_EQ(Graphics3D.Primitive3DStaging.texture, -1) << value;
        EXPECT_FALSE(Graphics3D.Primitive3DStaging.mapped) << value;
    }
    // The entry is a local variable, so its handle is given up before the entry goes out of scope.
    TPE_ReleaseHandle(&entry);
}

TEST_F(Primitives3D, ARecordingModelTakesThePrimitiveInsteadOfTheBatch)
{
    struct Call
    {
        int32_t kind, count;
        float firstX;
    };
    // A lambda without captures is needed to fit a plain function pointer, and such a lambda can
    // reach a static but not a local. The list outlives the test, hence the clear.
    static std::vector<Call> calls;
    calls.clear();
    int anything = 0;
    // A target that is not null sends primitives to the recorder. The lambda just compares the
    // address, and the target is set back to null below while the local is still alive.
    Graphics3D.RecorderTarget = reinterpret_cast<RecorderBatch*>(&anything);
    RecorderAddPrimitive = [](RecorderBatch* batch, int32_t kind, int32_t count, const VertexPosNormalColourUV* v) {
        EXPECT_EQ(batch, Graphics3D.RecorderTarget);
        calls.push_back({kind, count, v[0].x});
    };
    // The staging limit applies to recordings as well: 1000 vertices, then the centre, vertex 999
    // and the 200 left, which is 202. The wall after it makes the third call.
    Numbered(GFX_PT_TRIANGLEFAN, 1200);
    GR_3D_DrawWall(0, 0, 0, 10, 0, 10, -1, 1, 1);
    EXPECT_TRUE(captured.empty());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].count, 1000);
    EXPECT_EQ(calls[1].count, 202);
    EXPECT_EQ(calls[1].firstX, 0.0f) << "the centre is carried into the recording too";
    EXPECT_EQ(calls[2].kind, GFX_PT_TRIANGLEFAN);
    EXPECT_EQ(calls[2].count, 4);

    // The lambda is still installed here, so the point reaching the batch shows that the target
    // alone decides the route.
    Graphics3D.RecorderTarget = nullptr;
    Numbered(GFX_PT_POINTLIST, 1);
    EXPECT_EQ(captured.size(), 1u);
}

//----------------------------------------------------------------------------
// Shapes

TEST_F(Primitives3D, RoundShapesClampTheirSteps)
{
    // The steps asked for and the steps expected after limiting them to 3 to 128.
    struct Case
    {
        int32_t steps;
        int32_t used;
    };
    for (const Case& c : {Case{2, 3}, Case{500, 128}, Case{24, 24}}) {
        captured.clear();
        GR_3D_DrawCylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, true, c.steps);
        // A cap is a fan of a centre, one vertex per step and a closing vertex; the side is a
        // strip with two vertices at each of steps + 1 points. Two steps are raised to 3 and give
        // 5, 8, 5. The open cone below has just the side.
        EXPECT_EQ(Counts(), (std::vector<int32_t>{c.used + 2, 2 * (c.used + 1), c.used + 2})) << c.steps;
        captured.clear();
        GR_3D_DrawCone(0, 0, 0, 10, 10, 10, -1, 1, 1, false, c.steps);
        EXPECT_EQ(Counts(), (std::vector<int32_t>{2 * (c.used + 1)})) << c.steps;
    }
}

TEST_F(Primitives3D, EllipsoidRingsAreHalfTheStepsRoundedUp)
{
    // Rings are (steps + 1) / 2 in whole numbers, so 7 gives 4. Each ring is a strip that visits
    // its first point again to close, which for 7 steps takes 2 * 8 = 16 vertices.
    for (const auto& [steps, rings] : {std::pair{3, 2}, std::pair{24, 12}, std::pair{7, 4}}) {
        captured.clear();
        GR_3D_DrawEllipsoid(-1, -1, -1, 1, 1, 1, -1, 1, 1, steps);
        ASSERT_EQ(captured.size(), static_cast<size_t>(rings)) << steps;
        for (size_t k = 0; k < captured.size(); ++k) {
            EXPECT_EQ(captured[k].type, GFX_PT_TRIANGLESTRIP);
            EXPECT_EQ(captured[k].count, 2 * (steps + 1));
        }
    }
    // The first ring starts at the pole at z2 and every normal has length 1.
    const std::vector<VertexPosNormalColourUV> first = Vertices(0);
    EXPECT_FLOAT_EQ(first[0].z, 1.0f);
    EXPECT_FLOAT_EQ(first[0].nz, 1.0f);
    for (const auto& v : first)
        EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz, 1.0f, 1e-5f);
}

TEST_F(Primitives3D, ACylinderSideRunsRoundItsRingWithOutwardNormals)
{
    // The box gives centre (10, 5) and radii 10 and 5. Four steps make five points of two
    // vertices, the fifth lying on the first so that the texture can run on to u = 2 instead of
    // jumping back to 0.
    GR_3D_DrawCylinder(0, 0, 0, 20, 10, 5, -1, 2, 3, false, 4);
    ASSERT_EQ(captured.size(), 1u);
    const std::vector<VertexPosNormalColourUV> v = Vertices(0);
    ASSERT_EQ(v.size(), 10u);
    // Point 0 at angle 0: (cx + rx, cy), top then bottom.
    EXPECT_FLOAT_EQ(v[0].x, 20.0f);
    EXPECT_FLOAT_EQ(v[0].y, 5.0f);
    EXPECT_FLOAT_EQ(v[0].z, 5.0f);
    EXPECT_FLOAT_EQ(v[0].v, 3.0f);
    EXPECT_FLOAT_EQ(v[1].z, 0.0f);
    EXPECT_FLOAT_EQ(v[1].v, 0.0f);
    EXPECT_FLOAT_EQ(v[0].nx, 1.0f);
    // Point 1 at a quarter turn: (cx, cy + ry), u = hr / 4.
    EXPECT_NEAR(v[2].x, 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(v[2].y, 10.0f);
    EXPECT_FLOAT_EQ(v[2].u, 0.5f);
    EXPECT_FLOAT_EQ(v[2].ny, 1.0f);
    EXPECT_FLOAT_EQ(v[9].u, 2.0f) << "the last point closes the ring";
    // The closing point comes from the cosine of a full turn, which rounding may leave slightly
    // off, so a tolerance is used.
    EXPECT_NEAR(v[9].x, 20.0f, 1e-4f);
}

TEST_F(Primitives3D, ABlockIsThirtySixVerticesOfSixFaces)
{
    // Six faces of two triangles take 36 vertices. Corners are not shared between faces because
    // each face needs its own normal, so face f occupies vertices 6f to 6f + 5.
    GR_3D_DrawBlock(0, 0, 0, 1, 2, 3, -1, 4, 5);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].type, GFX_PT_TRIANGLELIST);
    const std::vector<VertexPosNormalColourUV> v = Vertices(0);
    ASSERT_EQ(v.size(), 36u);
    // The first face at z1: P1 is (x1, y2, z1) with (0, vr).
    EXPECT_EQ(v[1].y, 2.0f);
    EXPECT_EQ(v[1].v, 5.0f);
    EXPECT_EQ(v[0].nz, -1.0f);
    // The z2 face: (x2, y1, z2) second, with (hr, 0).
    EXPECT_EQ(v[7].x, 1.0f);
    EXPECT_EQ(v[7].y, 0.0f);
    EXPECT_EQ(v[7].z, 3.0f);
    EXPECT_EQ(v[7].u, 4.0f);
    EXPECT_EQ(v[7].nz, 1.0f);
    // Normals face by face.
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
    for (int face = 0; face < 6; ++face) {
        for (int i = 0; i < 6; ++i) {
            const VertexPosNormalColourUV& at = v[static_cast<size_t>(face * 6 + i)];
            EXPECT_EQ(at.nx, normals[face][0]) << face;
            EXPECT_EQ(at.ny, normals[face][1]) << face;
            EXPECT_EQ(at.nz, normals[face][2]) << face;
        }
    }
}

TEST_F(Primitives3D, WallsAndFloorsFaceAlongTheirNormals)
{
    // The wall runs along y, so it faces along x. The floor rises 4 in z over 3 in x, a slope of
    // length 5, which gives the normal (-4/5, 0, 3/5).
    GR_3D_DrawWall(0, 0, 0, 0, 4, 2, -1, 1, 1);
    GR_3D_DrawFloor(0, 0, 0, 3, 5, 4, -1, 1, 1);
    ASSERT_EQ(captured.size(), 2u);
    const std::vector<VertexPosNormalColourUV> wall = Vertices(0);
    ASSERT_EQ(wall.size(), 4u);
    EXPECT_EQ(captured[0].type, GFX_PT_TRIANGLEFAN);
    EXPECT_FLOAT_EQ(wall[0].nx, 1.0f);
    EXPECT_FLOAT_EQ(wall[0].ny, 0.0f);
    EXPECT_EQ(wall[2].y, 4.0f);
    EXPECT_EQ(wall[2].z, 2.0f);
    const std::vector<VertexPosNormalColourUV> floor = Vertices(1);
    EXPECT_FLOAT_EQ(floor[0].nx, -0.8f);
    EXPECT_FLOAT_EQ(floor[0].nz, 0.6f);
    EXPECT_EQ(floor[1].y, 5.0f);
    EXPECT_EQ(floor[1].v, 1.0f);
}

TEST_F(Primitives3D, DegenerateWallsAndFloorsDrawNothingAndKeepTheRepeatSetting)
{
    for (bool repeat : {false, true}) {
        GR_SetTextureRepeat(repeat);
        // Height alone does not make a wall: with both ends at (3, 4) there is no direction to
        // take a normal from. The floor is the same case, with no extent in x or z.
        GR_3D_DrawWall(3, 4, 0, 3, 4, 10, -1, 1, 1);
        GR_3D_DrawFloor(3, 0, 4, 3, 10, 4, -1, 1, 1);
        EXPECT_TRUE(captured.empty());
        EXPECT_EQ(GR_GetTextureRepeat(), repeat);
        // The cached sampler value is checked as well as the flag, with 0 for wrap and 1 for
        // clamp, since the two could drift apart if a shape returned early.
        EXPECT_EQ(Render.RenderStateCache.GetSamplerState(3, SAMPLER_ADDRESSU), repeat ? 0u : 1u);
    }
}

TEST_F(Primitives3D, ShapesDrawWithRepeatOnAndPutTheSettingBack)
{
    // This test looks at the sampler states sent on a flush, not at vertex lists, so capture is
    // turned off.
    GR_Batch_Capture(nullptr);
    GR_SetTextureRepeat(false);
    std::vector<uint32_t> seen;
    // The repeat in force while the shape's vertices are queued is what the
    // flush after them sends: watch the applier.
    static std::vector<uint32_t>* applied = nullptr;
    // The applier is a plain function pointer and reaches the local list through this static,
    // which must be aimed again on each run.
    applied = &seen;
    const RenderStateAppliersRecord saved = RenderStateAppliers;
    RenderStateAppliers.sampler = [](int32_t stage, int32_t kind, uint32_t value) {
        if (stage == 0 && kind == SAMPLER_ADDRESSU)
            applied->push_back(value);
        // The value is still passed on, so the device stays in step with the cache while the test
        // listens.
        ApplySamplerState(stage, kind, value);
    };
    // Flushing first sends out the change to clamp made above; clearing then leaves just what the
    // block causes.
    GraphicsFlush();
    seen.clear();
    GR_3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 1, 1);
    GraphicsFlush();
    // The table is restored before the local list goes away, because the lambda writes through a
    // pointer to it.
    RenderStateAppliers = saved;
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1})) << "wrap while drawing, clamp again after";
    EXPECT_FALSE(GR_GetTextureRepeat());
}

} // namespace
