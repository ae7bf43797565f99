// The graphics recorder: strips, fans and line strips turned into lists,
// list growth and trimming, recolouring by the colour tag, and replay on a
// headless device (draw calls, the closed primitive batch, the offset).
#include "GraphicsTestSupport.h"

#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_Recorder.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Vertices numbered by their x.
std::vector<VertexPosNormalColourUV> Numbered(int32_t n)
{
    // The x serves as the vertex's identity: it travels with the vertex when a list copies it, so
    // the order of a list can be read back later.
    std::vector<VertexPosNormalColourUV> vertices(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        vertices[static_cast<size_t>(i)].x = static_cast<float>(i);
    return vertices;
}

// The numbers of a list's vertices.
std::vector<int> Order(const RecorderList& list)
{
    // Reads up to the count and not the capacity, so spare room left by a doubling never shows up
    // in a comparison.
    std::vector<int> order;
    for (int32_t i = 0; i < list.count; ++i)
        order.push_back(static_cast<int>(list.vertices[i].x));
    return order;
}

// A strip of 5 vertices gives (5 - 2) x 3 = 9: the second triangle is stored as 3, 2, 1 so that it
// winds the same way as its neighbours. A fan of 4 gives two triangles that both start at vertex
// 0, and a line strip of 3 repeats its middle vertex. Lists are copied as they come, even with an
// incomplete last primitive, an unknown type lands among the points, and strips or fans too short
// for one primitive record nothing.
TEST(Recorder, StripsFansAndLineStripsBecomeLists)
{
    struct Case
    {
        int32_t type, count, list;
        std::vector<int> recorded;
    };
    const Case cases[] = {
        {GFX_PT_TRIANGLESTRIP, 5, RECORDER_TRIANGLES, {0, 1, 2, 3, 2, 1, 2, 3, 4}},
        {GFX_PT_TRIANGLEFAN, 4, RECORDER_TRIANGLES, {0, 1, 2, 0, 2, 3}},
        {GFX_PT_LINESTRIP, 3, RECORDER_LINES, {0, 1, 1, 2}},
        {GFX_PT_TRIANGLELIST, 4, RECORDER_TRIANGLES, {0, 1, 2, 3}},
        {GFX_PT_LINELIST, 3, RECORDER_LINES, {0, 1, 2}},
        {GFX_PT_POINTLIST, 2, RECORDER_POINTS, {0, 1}},
        {9, 2, RECORDER_POINTS, {0, 1}},
        {GFX_PT_TRIANGLESTRIP, 2, RECORDER_TRIANGLES, {}},
        {GFX_PT_TRIANGLEFAN, 2, RECORDER_TRIANGLES, {}},
        {GFX_PT_LINESTRIP, 1, RECORDER_LINES, {}},
    };
    for (const Case& c : cases) {
        RecorderBatch batch;
        // The numbered vector is a temporary that dies at the end of this statement, so the batch
        // must have copied the vertices by the time the lists are read.
        batch.AddPrimitive(c.type, c.count, Numbered(c.count).data());
        // The other lists are checked too: each must stay empty, so a primitive filed under the
        // wrong kind fails here.
        for (int32_t list = 0; list < RECORDER_LIST_COUNT; ++list) {
            const std::vector<int> expected = list == c.list ? c.recorded : std::vector<int>{};
            EXPECT_EQ(Order(batch.lists[list]), expected) << "type " << c.type << " count " << c.count;
        }
    }
}

TEST(Recorder, ListsGrowByDoublingAndAreTrimmedToTheirCount)
{
    RecorderBatch batch;
    RecorderList& list = batch.lists[RECORDER_TRIANGLES];
    // Growing an empty list by nothing must not allocate.
    batch.GrowList(list, 0);
    EXPECT_EQ(list.vertices, nullptr);
    batch.AddPrimitive(GFX_PT_TRIANGLELIST, 5, Numbered(5).data());
    EXPECT_EQ(list.capacity, 5);
    // The sixth vertex does not fit in 5, so the capacity doubles to 10. The 30 that follow need
    // 36, and 10 doubles twice to 40.
    batch.AddPrimitive(GFX_PT_TRIANGLELIST, 1, Numbered(1).data());
    EXPECT_EQ(list.capacity, 10);
    batch.AddPrimitive(GFX_PT_TRIANGLELIST, 30, Numbered(30).data());
    EXPECT_EQ(list.capacity, 40);
    EXPECT_EQ(list.count, 36);
    // Index 35 is the last of the 30 vertices added third, which start at index 6: 35 - 6 = 29.
    EXPECT_EQ(Order(list)[35], 29) << "the vertices before survive every growth";
    EXPECT_EQ(Order(list)[4], 4);

    // A growth of -1 asks for a trim: the capacity drops from 40 to the count of 36 and the
    // contents stay.
    batch.GrowList(list, -1);
    EXPECT_EQ(list.capacity, 36);
    EXPECT_EQ(Order(list)[5], 0);
    // A refused growth answers null and must leave the recorded vertices in place.
    EXPECT_EQ(batch.GrowList(list, RECORDER_LIST_MAX), nullptr) << "past the most a buffer holds";
    EXPECT_EQ(list.count, 36);
}

// A vertex that took the draw colour is recognised by its colour being equal to the batch's tag.
// The tag has its lowest bit clear, which is what sets 0xFFFFFFFE apart from a vertex that is
// white in its own right.
TEST(Recorder, RecolouringReachesOnlyTheVerticesThatTookTheDrawColour)
{
    RecorderBatch batch;
    batch.colourTag = 0xFFFFFFFE;
    std::vector<VertexPosNormalColourUV> v = Numbered(3);
    v[0].colour = 0xFFFFFFFE; // took the draw colour (white)
    v[1].colour = 0xFFFFFFFF; // its own white
    v[2].colour = 0x80112233;
    batch.AddPrimitive(GFX_PT_LINESTRIP, 3, v.data());
    batch.AddPrimitive(GFX_PT_POINTLIST, 1, v.data());
    batch.Recolour(0xFFFF0001);
    // The lowest bit of the requested colour is cleared, so 0xFFFF0001 becomes the tag 0xFFFF0000,
    // and the matching vertices get that same value.
    EXPECT_EQ(batch.colourTag, 0xFFFF0000u);
    const RecorderList& lines = batch.lists[RECORDER_LINES];
    EXPECT_EQ(lines.vertices[0].colour, 0xFFFF0000u);
    EXPECT_EQ(lines.vertices[1].colour, 0xFFFFFFFFu);
    // The line strip 0, 1, 2 is stored as 0, 1, 1, 2, so index 3 holds the third vertex.
    EXPECT_EQ(lines.vertices[3].colour, 0x80112233u);
    EXPECT_EQ(batch.lists[RECORDER_POINTS].vertices[0].colour, 0xFFFF0000u);
    batch.Recolour(0xFF00FF00);
    EXPECT_EQ(lines.vertices[0].colour, 0xFF00FF00u) << "the new tag is followed";
    EXPECT_EQ(lines.vertices[1].colour, 0xFFFFFFFFu);
}

class RecorderReplay : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
    }
};

TEST_F(RecorderReplay, ATrianglesOnlyBatchIsOneDrawCallAndLeavesTheBatchClosed)
{
    RecorderBatch batch;
    batch.AddPrimitive(GFX_PT_TRIANGLESTRIP, 6, Numbered(6).data());
    // Draws whatever is still pending, so that the counter read next moves only by what the replay
    // adds.
    GraphicsFlush();
    const int32_t before = PrimitiveBatch.drawCalls;
    batch.Replay(1, 2, 3);
    EXPECT_EQ(PrimitiveBatch.drawCalls, before + 1);
    ASSERT_TRUE(batch.lists[RECORDER_TRIANGLES].buffer);
    // A strip of 6 becomes (6 - 2) x 3 = 12 vertices.
    EXPECT_EQ(batch.lists[RECORDER_TRIANGLES].capacity, 12) << "trimmed before its buffer was made";
    batch.Replay(1, 2, 3);
    EXPECT_EQ(PrimitiveBatch.drawCalls, before + 2);

    batch.AddPrimitive(GFX_PT_LINELIST, 2, Numbered(2).data());
    batch.Recolour(0xFF000000);
    EXPECT_FALSE(batch.lists[RECORDER_TRIANGLES].buffer) << "a recolouring releases the buffers";
    // The batch now holds triangles and lines, and each filled list costs one draw call: two more
    // than before.
    batch.Replay(0, 0, 0);
    EXPECT_EQ(PrimitiveBatch.drawCalls, before + 4);
}

TEST_F(RecorderReplay, TheNextDrawingOpensABatchOfItsOwn)
{
    RecorderBatch batch;
    batch.AddPrimitive(GFX_PT_TRIANGLELIST, 3, Numbered(3).data());
    GraphicsFlush();
    const int32_t before = PrimitiveBatch.drawCalls;
    // Leaves three vertices waiting in the shared batch. The replay has to draw them before its
    // own triangles to keep the drawing order, hence two calls.
    GR_Batch_Reserve(GFX_PT_TRIANGLELIST, nullptr, VERTEX_POS_NORMAL_COLOUR_UV, 3);
    batch.Replay(0, 0, 0);
    EXPECT_EQ(PrimitiveBatch.drawCalls, before + 2) << "what the batch held is drawn first";
    EXPECT_EQ(PrimitiveBatch.type, -1);
    EXPECT_TRUE(PrimitiveBatch.newBatchRequired);
    // The same type, texture and format as the first reservation, which could otherwise have
    // joined an open batch; the closed state forces a new one and a third call.
    GR_Batch_Reserve(GFX_PT_TRIANGLELIST, nullptr, VERTEX_POS_NORMAL_COLOUR_UV, 3);
    GraphicsFlush();
    EXPECT_EQ(PrimitiveBatch.drawCalls, before + 3);
}

TEST_F(RecorderReplay, TheOffsetAppliesBeforeTheWorldTransformWhichComesBack)
{
    ASSERT_TRUE(Start_Frame());
    GR_Draw_Clear(0xFF000000);
    // A white 2 x 2 square at the origin.
    std::vector<VertexPosNormalColourUV> square(6);
    const float corners[6][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 0}, {2, 2}, {0, 2}};
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = {corners[i][0], corners[i][1], 0, 0, 0, 0, 0xFFFFFFFF, 0, 0};
    RecorderBatch batch;
    batch.AddPrimitive(GFX_PT_TRIANGLELIST, 6, square.data());

    GR_TransformSetScaling(2, 2, 1);
    Matrix world;
    GR_D3D_GetMatrix(MATRIX_WORLD, world);
    // The offset of 5 is doubled to 10 and the square to 4 x 4, so it covers 10 to 14. Applied
    // after the scaling it would cover 5 to 9 and light pixel 6, 6; with no offset it would light
    // 3, 3.
    batch.Replay(5, 5, 0);
    GraphicsFlush();
    EXPECT_EQ(gfxtest::BackBufferPixel(12, 12), 0xFFFFFFFFu) << "the offset is scaled with the square";
    EXPECT_EQ(gfxtest::BackBufferPixel(6, 6), 0xFF000000u);
    EXPECT_EQ(gfxtest::BackBufferPixel(3, 3), 0xFF000000u);
    Matrix after;
    GR_D3D_GetMatrix(MATRIX_WORLD, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after.m[i], world.m[i]) << i;
    GR_TransformSetIdentity();
}

} // namespace
