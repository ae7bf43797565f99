// Drawing particle systems: the vertices of shape particles and the quads
// of sprite particles (captured from the batch), the draw order, the depth
// walk, one batch per run of normal or additive types, and an effect's
// pixels read back from a headless device.
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_ImageDecoder.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Image/Image_TexturePage.h"
#include "Files/Particle/Particle_Effects.h"
#include "Files/Particle/Particle_ImageTable.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "GraphicsTestSupport.h"
#include "Host/Graphics/Gfx_Types.h"
#include "ParticleTestSupport.h"
#include "Platform/RuntimeHooks.h"
#include "RoomTestGame.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Draws particle systems and checks the result in two ways: as vertices copied out of captured
// batch reservations, or as pixels and draw-call counts from a headless device. The capturing
// fixture hands the batch a vector, and its tests turn the reservations collected there into typed
// vertices to compare corners. The device fixtures open a frame, and their tests draw, flush and
// then read the outcome, since particles may wait in the batch until the flush. Each fixture sets
// the built-in images before making the shape textures from them, and drops both again in
// TearDown.
std::vector<VertexPosColourUV> VerticesOf(const BatchReservation& r)
{
    std::vector<VertexPosColourUV> out(static_cast<size_t>(r.count));
    // The byte count comes from the vertex count and this vertex type, so the reservation must be
    // in the VERTEX_POS_COLOUR_UV format; in another format the fields would be read from the
    // wrong offsets.
    std::memcpy(out.data(), r.bytes.data(), out.size() * sizeof(VertexPosColourUV));
    return out;
}

// A one-frame sprite of 8 x 4 pixels with its origin at its top-left
// corner, on a texture record of its own.
class TextureRecordHolder
{
public:
    // The texture table was given a pointer to m_record, which dies with this object, so the entry
    // is unlinked and marked unused here. The body runs before the members are destroyed, and a
    // lookup that finds no entry is passed over.
    ~TextureRecordHolder()
    {
        if (TextureEntry* entry = GR_Texture_Entry(m_texture)) {
            entry->record = nullptr;
            entry->inUse = 0;
        }
    }
    // Returns the new sprite's index. The sprite draws from this object's texture record, so the
    // holder has to live until the last draw of that sprite.
    int32_t MakeSprite()
    {
        m_texture = GR_Texture_AddRecord(&m_record, 64, 32);
        const int32_t index = Sprite_AddEmpty();
        CSprite* s = Sprite_Get(index);
        // The entry gets its place in the vector first, because pageEntries below keeps its
        // address; resizing localEntries afterwards could leave that pointer dangling.
        s->localEntries.resize(1);
        TPE& entry = s->localEntries[0];
        // The values stand in the order of TPE::Field, as the loop casts the index straight to a
        // field. The texture number goes last and ties the entry to the record added above.
        const int32_t fields[TPE::FIELD_COUNT] = {16, 8, 8, 4, 0, 0, 8, 4, 8, 4, m_texture};
        for (int32_t f = 0; f < TPE::FIELD_COUNT; f++)
            entry.Set(static_cast<TPE::Field>(f), fields[f]);
        s->pageEntries = {&entry};
        s->frameCount = 1;
        s->width = 8;
        s->height = 4;
        return index;
    }

private:
    CTexture m_record;
    int32_t m_texture = -1;
};

// Particles drawn into a capture of the batch, the shape textures made
// from the program's built-in images.
class ParticleDrawing : public particletest::ParticleTest
{
protected:
    // The image table and the decoder are in place before the textures are made, and the capture
    // starts last, so nothing from the set-up can land in it.
    void SetUp() override
    {
        ParticleTest::SetUp();
        Render.Render3DSettings.depth = 0.0f;
        GR_D3D_SetBuiltinImages(BuiltinImageTable_Data(), BuiltinImageTable_Size());
        Image_InstallDecoder();
        Particle_CreateTextures();
        MakeBasics();
        // These tests look at the corners of a shape's whole square.
        Particle_TrimShapes(false);
        GR_Batch_Capture(&captured);
    }
    void TearDown() override
    {
        // The batch holds the address of a member of this fixture, so it is let go of before
        // anything else is taken down.
        GR_Batch_Capture(nullptr);
        Particle_TrimShapes(true);
        Particle_Shutdown();
        GR_D3D_SetBuiltinImages(nullptr, 0);
        Sprite_Clear();
        ParticleTest::TearDown();
    }

    std::vector<BatchReservation> captured;
};

// A shape's square is 64 pixels at size 1, so the half sizes are 64 * 0.5 * 1 / 2 = 16 across and
// 64 * 0.5 * 2 / 2 = 32 down. The particle's x and the system's x add up to 10.2 + 0.5 = 10.7,
// which is cut to 10 where rounding would give 11.
TEST_F(ParticleDrawing, AShapeIsAQuadCentredOnTheTruncatedPosition)
{
    ParticleType_Shape(type, PT_SHAPE_DISK);
    ParticleType_Size(type, 0.5f, 0.5f, 0, 0);
    ParticleType_Scale(type, 1, 2);
    ParticleType_Colour1(type, 0x0000FF);
    ParticleType_Alpha1(type, 0.5f);
    ParticleSystem_Position(system, 0.5f, 1.0f);
    ParticleSystem_CreateParticles(system, 10.2f, 20.0f, type, 1);
    // Set after the particle exists, so the z of 7 checked below shows that the depth is taken
    // when drawing and not at creation.
    Render.Render3DSettings.depth = 7.0f;
    ParticleSystem_Draw(system);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].type, GFX_PT_TRIANGLELIST);
    EXPECT_EQ(captured[0].format, VERTEX_POS_COLOUR_UV);
    const std::vector<VertexPosColourUV> v = VerticesOf(captured[0]);
    ASSERT_EQ(v.size(), 6u);
    // Centre (10, 21): half sizes 16 and 32.
    const float expected[6][4] = {{-6, -11, 0, 0}, {26, -11, 1, 0}, {26, 53, 1, 1},
                                  {26, 53, 1, 1},  {-6, 53, 0, 1},  {-6, -11, 0, 0}};
    // Two triangles share the diagonal from top left to bottom right, so the first and last
    // vertices are the same corner, and so are the third and fourth.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 7.0f);
        // A script colour has red in its low byte and the device has it in bits 16 to 23, so
        // 0x0000FF becomes 0xFF0000. The alpha is 0.5 * 255 = 127.5, cut to 127 or 0x7F.
        EXPECT_EQ(v[i].colour, 0x7FFF0000u) << "red at alpha 0.5, device order";
    }
}

TEST_F(ParticleDrawing, AnAngledShapeTurnsItsCornersAnticlockwise)
{
    // Both ends of the range are 90, so the random seed has no say in the angle.
    ParticleType_Orientation(type, 90, 90, 0, 0, false);
    ParticleSystem_CreateParticles(system, 100, 100, type, 1);
    ParticleSystem_Draw(system);
    ASSERT_EQ(captured.size(), 1u);
    const std::vector<VertexPosColourUV> v = VerticesOf(captured[0]);
    // The top-left corner (-32, -32) turned a quarter: (-32, +32).
    EXPECT_NEAR(v[0].x, 68.0f, 1e-3);
    // With y growing downwards, an anticlockwise quarter turn takes the top-left corner to the
    // bottom left: 100 - 32 = 68 and 100 + 32 = 132. A clockwise turn would give (132, 68). The
    // tolerance takes up the rounding of sine and cosine.
    EXPECT_NEAR(v[0].y, 132.0f, 1e-3);
}

// Unlike a shape, a sprite particle keeps its fraction. The sprite's origin is its top-left
// corner, so the first vertex is the position itself, (10.7, 5.25), where truncation would give
// (10, 5).
TEST_F(ParticleDrawing, ASpriteParticleIsDrawnAtItsExactPosition)
{
    TextureRecordHolder holder;
    const int32_t sprite = holder.MakeSprite();
    Transform.GR_Projection.noCull = true;
    ParticleType_Sprite(type, sprite, false, false, false);
    ParticleSystem_CreateParticles(system, 10.7f, 5.25f, type, 1);
    ParticleSystem_Draw(system);
    ASSERT_EQ(captured.size(), 1u);
    const std::vector<VertexPosColourUV> v = VerticesOf(captured[0]);
    ASSERT_FALSE(v.empty());
    EXPECT_FLOAT_EQ(v[0].x, 10.7f);
    EXPECT_FLOAT_EQ(v[0].y, 5.25f);
    Transform.GR_Projection.noCull = false;
}

// Both draws add to one capture, so its first three entries are newest first and its last three
// oldest first. The x values 1, 2 and 3 mark the order of creation, and the left edge lies 32
// pixels before each.
TEST_F(ParticleDrawing, DrawOrderOffDrawsTheNewestFirst)
{
    ParticleSystem_CreateParticles(system, 1, 0, type, 1);
    ParticleSystem_CreateParticles(system, 2, 0, type, 1);
    ParticleSystem_CreateParticles(system, 3, 0, type, 1);
    ParticleSystem_DrawOrder(system, false);
    ParticleSystem_Draw(system);
    ParticleSystem_DrawOrder(system, true);
    ParticleSystem_Draw(system);
    ASSERT_EQ(captured.size(), 6u);
    const float centres[6] = {3, 2, 1, 1, 2, 3};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(VerticesOf(captured[i])[0].x, centres[i] - 32.0f) << i;
}

// Changing type at each particle would show up a shape or size carried over from the particle
// before. The left edge is at 100 - 32 = 68 for size 1 and at 100 - 8 = 92 for size 0.25.
TEST_F(ParticleDrawing, ParticlesOfAlternatingTypesEachTakeTheirOwnShapeAndSize)
{
    const int32_t square = ParticleType_Create();
    ParticleType_Shape(type, PT_SHAPE_DISK);
    ParticleType_Shape(square, PT_SHAPE_SQUARE);
    ParticleType_Size(square, 0.25f, 0.25f, 0, 0);
    for (int32_t i = 0; i < 4; ++i)
        ParticleSystem_CreateParticles(system, 100, 100, i % 2 == 0 ? type : square, 1);
    ParticleSystem_Draw(system);
    ASSERT_EQ(captured.size(), 4u);
    EXPECT_NE(captured[0].texture, captured[1].texture);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(captured[i].texture, captured[i % 2].texture) << i;
        EXPECT_FLOAT_EQ(VerticesOf(captured[i])[0].x, i % 2 == 0 ? 68.0f : 92.0f) << i;
    }
}

// The bad shape number is one past the last shape. The particle before it is drawn, but the one
// after it is not, although its own type is fine: merely skipping the bad particle would give 2
// entries.
TEST_F(ParticleDrawing, AParticleWithoutADrawableShapeEndsTheSystemsDrawing)
{
    const int32_t bad = ParticleType_Create();
    ParticleType_Shape(bad, PARTICLE_SHAPE_COUNT);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_CreateParticles(system, 0, 0, bad, 1);
    ParticleSystem_CreateParticles(system, 0, 0, type, 1);
    ParticleSystem_Draw(system);
    EXPECT_EQ(captured.size(), 1u);
}

// Depths 5.0 and 5.005 are two separate steps of the walk, yet drawing at either one draws both
// systems, so DrawAtDepth matches with some tolerance. The system at 50 is the deepest but has
// automatic drawing off, so the walk leaves it out.
TEST_F(ParticleDrawing, TheDepthWalkGoesDeepestFirstAndDrawsNeighboursTogether)
{
    const int32_t second = ParticleSystem_Create();
    const int32_t hidden = ParticleSystem_Create();
    const int32_t deep = ParticleSystem_Create();
    ParticleSystem_Depth(system, 5.0f);
    ParticleSystem_Depth(second, 5.005f);
    ParticleSystem_Depth(hidden, 50.0f);
    ParticleSystem_AutomaticDraw(hidden, false);
    ParticleSystem_Depth(deep, 20.0f);
    // With one particle in each system, the number of captured entries is the number of systems
    // drawn.
    for (int32_t s : {system, second, hidden, deep})
        ParticleSystem_CreateParticles(s, 0, 0, type, 1);

    std::vector<double> depths;
    // Each call takes the depth just visited and gives the next smaller one; a depth handed back
    // unchanged would keep this loop running for ever.
    for (double d = ParticleSystem_FirstDepth(); d > PARTICLE_NO_DEPTH; d = ParticleSystem_NextDepth(d))
        depths.push_back(d);
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_FLOAT_EQ(static_cast<float>(depths[0]), 20.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(depths[1]), 5.005f);
    EXPECT_FLOAT_EQ(static_cast<float>(depths[2]), 5.0f);

    ParticleSystem_DrawAtDepth(5.0);
    EXPECT_EQ(captured.size(), 2u) << "5.000 and 5.005";
    captured.clear();
    ParticleSystem_DrawAtDepth(5.005f);
    EXPECT_EQ(captured.size(), 2u);

    // The reset removes the systems, so the walk ends at its very first step.
    Particle_Init();
    EXPECT_EQ(ParticleSystem_FirstDepth(), PARTICLE_NO_DEPTH);
}

// One batch per run of normal or additive particles, on a real device.
class ParticleFrames : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        // Graphics are started before the shape textures are made, and the frame is open before it
        // is cleared. The seed is set after Particle_Init, the same order as in ParticleTest.
        HeadlessRun::SetUp();
        StartGraphics(64, 48);
        Particle_Init();
        Random_SetSeed(99);
        GR_Draw_Init();
        Render.Render3DSettings.depth = 0.0f;
        GR_D3D_SetBuiltinImages(BuiltinImageTable_Data(), BuiltinImageTable_Size());
        Particle_CreateTextures();
        ASSERT_TRUE(Start_Frame());
        // Opaque black gives the pixel tests a known ground, and the flush leaves nothing pending
        // that a test's own count of draw calls could pick up.
        GR_Draw_Clear(0xFF000000);
        GraphicsFlush();
    }
    void TearDown() override
    {
        Particle_Shutdown();
        GR_D3D_SetBuiltinImages(nullptr, 0);
        // Tests may have pointed this at a room of their own, which no longer exists here.
        CurrentRoom = nullptr;
        HeadlessRun::TearDown();
    }
};

TEST_F(ParticleFrames, EveryShapeAndTheWhiteSquareHaveTheirTextures)
{
    // The bound is inclusive because the white square's texture sits one past the last shape.
    for (int32_t shape = 0; shape <= PARTICLE_SHAPE_COUNT; ++shape)
        EXPECT_TRUE(Particle_HasShapeTexture(shape)) << shape;
    // TearDown shuts the module down once more, so a second shutdown has to work too.
    Particle_Shutdown();
    EXPECT_FALSE(Particle_HasShapeTexture(0));
}

TEST_F(ParticleFrames, BlendingSwitchesOnlyWhereAdditiveAndNormalTypesAlternate)
{
    const int32_t system = ParticleSystem_Create();
    const int32_t normal = ParticleType_Create();
    const int32_t additive = ParticleType_Create();
    ParticleType_Blend(additive, true);
    // The runs are normal, additive twice, normal twice and additive: four batches for six
    // particles. A batch for each particle would give 6, and grouping by blending would give 2 but
    // lose the draw order.
    for (int32_t t : {normal, additive, additive, normal, normal, additive})
        ParticleSystem_CreateParticles(system, 10, 10, t, 1);
    const int32_t before = PrimitiveBatch.drawCalls;
    ParticleSystem_Draw(system);
    // Whatever still waits in the batch has to go out before the count is read.
    GraphicsFlush();
    EXPECT_EQ(PrimitiveBatch.drawCalls - before, 4);
    // The list ends on an additive particle, so this value shows that the draw itself put normal
    // blending back.
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_DESTBLEND), static_cast<uint32_t>(GFX_BLEND_INVSRCALPHA))
        << "normal blending afterwards";
}

TEST_F(ParticleFrames, AnExplosionLightsTheMiddleOfTheFrame)
{
    CRoom room;
    room.width = 64;
    room.height = 48;
    CurrentRoom = &room;
    // The script colour 0x0000FF is red, which the pixel read below holds in bits 16 to 23. No
    // game step runs here, so the above system is updated and drawn by hand.
    CreateEffect(false, EF_EXPLOSION, 32, 24, 1, 0x0000FF);
    ParticleSystem_Update(Effect_AboveSystem());
    ParticleSystem_Draw(Effect_AboveSystem());
    GraphicsFlush();
    const uint32_t centre = gfxtest::BackBufferPixel(32, 24);
    const uint32_t red = (centre >> 16) & 0xFF, green = (centre >> 8) & 0xFF, blue = centre & 0xFF;
    EXPECT_GT(red, 40u) << std::hex << centre;
    EXPECT_GT(red, green) << std::hex << centre;
    EXPECT_GT(red, blue) << std::hex << centre;
    EXPECT_EQ(gfxtest::BackBufferPixel(0, 0) & 0xFFFFFF, 0u) << "the corners stay black";
    EXPECT_EQ(gfxtest::BackBufferPixel(63, 47) & 0xFFFFFF, 0u);
}

// Shapes drawn over only the part of their square that their pictures can
// colour give the frame that their whole squares give, whatever their
// size, scale, angle, colour and blending, with either filtering and
// either edge mode; and where transparent pixels would change the target
// (a blending that darkens by the source's colour, or one that writes the
// source as it is), shapes keep their whole squares.
class ParticleTrimFrames : public gfxtest::HeadlessRun
{
protected:
    static constexpr int32_t WIDTH = 320, HEIGHT = 200;

    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(WIDTH, HEIGHT);
        Particle_Init();
        GR_Draw_Init();
        Render.Render3DSettings.depth = 0.0f;
        GR_D3D_SetBuiltinImages(BuiltinImageTable_Data(), BuiltinImageTable_Size());
        Image_InstallDecoder();
        Particle_CreateTextures();
        ASSERT_TRUE(Start_Frame());
    }
    void TearDown() override
    {
        // Trimming, filtering, repeating and blending are global settings which the test changes,
        // so they are put back for the tests that follow.
        Particle_TrimShapes(true);
        GR_SetTextureInterpolation(false);
        GR_SetTextureRepeat(false);
        GR_SetBlendMode(0);
        Particle_Shutdown();
        GR_D3D_SetBuiltinImages(nullptr, 0);
        HeadlessRun::TearDown();
    }

    // Every shape twice, at sizes from 5 to 80 pixels across, stretched,
    // turned and coloured each its own way, the second of each additive;
    // read back from the back buffer cleared to brown.
    std::vector<uint32_t> DrawShapes(bool trimmed)
    {
        // Drops the systems and types of the previous drawing, so both calls build the same scene;
        // the shape textures made in SetUp stay. The size and angle ranges below have equal ends,
        // so random draws cannot make the two drawings differ in them.
        Particle_Init();
        Particle_TrimShapes(trimmed);
        GR_Draw_Clear(0xFF607080);
        const int32_t system = ParticleSystem_Create();
        // Beneath them a star 192 pixels across: its points reach the foot
        // of its picture, whose texels a sample at the top takes too when
        // textures repeat.
        const int32_t star = ParticleType_Create();
        ParticleType_Shape(star, PT_SHAPE_STAR);
        ParticleType_Size(star, 3.0f, 3.0f, 0, 0);
        ParticleType_Colour1(star, 0x20C0F0);
        ParticleSystem_CreateParticles(system, 160.0f, 110.0f, star, 1);
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t shape = 0; shape < PARTICLE_SHAPE_COUNT; ++shape) {
                // Counts on through both passes, so a shape's second drawing gets a different
                // size, angle and place from its first.
                const int32_t i = pass * PARTICLE_SHAPE_COUNT + shape;
                const int32_t type = ParticleType_Create();
                ParticleType_Shape(type, shape);
                // 7 and 27 share no factor, so 27 values of i in a row give 27 different sizes
                // from 0.08 to 0.86: i = 1 gives 0.29 and i = 4 gives 0.11.
                const float size = 0.08f + 0.03f * static_cast<float>((i * 7) % 27);
                ParticleType_Size(type, size, size, 0, 0);
                // For i = 1, 5, 9 and so on the height scale is negative, which mirrors the shape,
                // so the trimmed part has to follow the flip.
                ParticleType_Scale(type, 1.0f + 0.25f * static_cast<float>(i % 3), i % 4 == 1 ? -0.75f : 1.0f);
                // Where i divides by five the angle is in whole degrees (i = 5 gives 265); the
                // others are 0.37 off (i = 1 gives 53.37).
                const float angle = static_cast<float>((i * 53) % 360) + (i % 5 == 0 ? 0.0f : 0.37f);
                ParticleType_Orientation(type, angle, angle, 0, 0, false);
                ParticleType_Colour1(type, 0x10305F + 0x2F1D07 * static_cast<uint32_t>(i));
                ParticleType_Alpha1(type, 0.35f + 0.025f * static_cast<float>(i));
                ParticleType_Blend(type, pass == 1);
                // Seven columns stand 45 apart and the rows 50.5 apart: i = 8 goes to column 1 of
                // row 1, at (68.3, 72.1). The larger shapes reach over their neighbours, so the
                // frames compare overlaps too.
                ParticleSystem_CreateParticles(system, 23.3f + 45.0f * static_cast<float>(i % 7),
                                               21.6f + 50.5f * static_cast<float>(i / 7), type, 1);
            }
        }
        ParticleSystem_Draw(system);
        GraphicsFlush();
        std::vector<uint32_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT);
        CGfxDevice* device = GR_Device();
        // The last argument is the row length in bytes, four for each pixel. ASSERT_EQ would
        // return without a value, which this function cannot do, so a failed read is reported and
        // the vector is still returned.
        EXPECT_EQ(device->ReadSurface(device->GetBackBuffer().get(), {0, 0, WIDTH, HEIGHT}, pixels.data(), WIDTH * 4),
                  GFX_OK);
        return pixels;
    }
};

TEST_F(ParticleTrimFrames, TrimmedShapesGiveTheFrameOfWholeSquares)
{
    struct Case
    {
        bool interpolate, repeat;
        int32_t source, dest; // the blending the normal types are drawn with
    };
    // With source alpha and its inverse, a pixel of alpha 0 leaves the target alone: source * 0 +
    // target * 1. The last two blendings do not: inverse source colour multiplies the target by 1
    // - colour even there, and one with zero overwrites it, so trimming a square would change the
    // frame.
    const Case cases[] = {
        {false, false, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
        {true, false, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
        {true, true, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
        {false, true, GFX_BLEND_SRCALPHA, GFX_BLEND_ONE},
        {true, false, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCCOLOR},
        {true, false, GFX_BLEND_ONE, GFX_BLEND_ZERO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interpolate " << c.interpolate << ", repeat " << c.repeat << ", blend "
                                        << c.source << "/" << c.dest);
        GR_SetTextureInterpolation(c.interpolate);
        GR_SetTextureRepeat(c.repeat);
        GR_SetBlendModeExt(c.source, c.dest);
        const std::vector<uint32_t> whole = DrawShapes(false);
        // Drawing a system leaves normal blending behind, so the case's mode is set again;
        // otherwise the two frames would start from different blendings.
        GR_SetBlendModeExt(c.source, c.dest);
        const std::vector<uint32_t> trimmed = DrawShapes(true);
        int32_t differing = 0, first = -1;
        for (size_t i = 0; i < whole.size(); ++i) {
            if (whole[i] != trimmed[i]) {
                // Keeps the index of the first difference, which the message turns into a place:
                // 645 becomes (645 % 320, 645 / 320) = (5, 2).
                first = first < 0 ? static_cast<int32_t>(i) : first;
                ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << "first at (" << first % WIDTH << ", " << first / WIDTH << ")";
        // Two empty frames would be equal as well, so the bare ground must be more than 6400 and
        // fewer than 57600 of the 64000 pixels. The clear colour 0xFF607080 reads back as
        // 0x807060, with red and blue changed over.
        int32_t brown = 0;
        for (uint32_t pixel : whole)
            brown += (pixel & 0xFFFFFF) == 0x807060 ? 1 : 0;
        EXPECT_GT(brown, WIDTH * HEIGHT / 10) << "the brown shows between the shapes";
        EXPECT_LT(brown, WIDTH * HEIGHT * 9 / 10) << "the shapes cover much of the frame";
    }
}

// A whole game step: the automatic update runs before the room is drawn,
// and the room's depth walk draws what is left.
TEST_F(ParticleFrames, AParticleOfLifeOneIsGoneBeforeTheStepDrawsTheRoom)
{
    test::RoomTestGame game;
    game.objects.resize(1);
    game.objects[0].name = "obj_none";
    writer::RoomRecord room;
    // The room is as large as the device's frame, so the checks below can use the particles' room
    // positions as pixel positions.
    room.width = 64;
    room.height = 48;
    room.colour = 0x000000;
    game.rooms = {room};
    ASSERT_TRUE(game.Load());
    StartGame();
    ASSERT_NE(CurrentRoom, nullptr);
    Frame_Reset();
    Frame.ApplicationSurface.width = 64;
    Frame.ApplicationSurface.height = 48;
    FrameDraw_InstallServices();
    // The step calls out through these services. With the real drawing and update put in, DoAStep
    // runs both in its own order, which is what this test checks.
    StepServices.drawRoom = DrawRoom;
    Particle_InstallServices();
    StepServices.updateParticles = ParticleSystem_UpdateAll;

    const int32_t system = ParticleSystem_Create();
    const int32_t lasting = ParticleType_Create(), brief = ParticleType_Create();
    // At size 0.25 the squares are 16 pixels wide and cover x from 8 to 24 and from 40 to 56, so
    // neither can colour the other's test pixel.
    for (int32_t t : {lasting, brief}) {
        ParticleType_Shape(t, PT_SHAPE_SQUARE);
        ParticleType_Size(t, 0.25f, 0.25f, 0, 0);
    }
    ParticleType_Colour1(lasting, 0x00FF00);
    ParticleType_Colour1(brief, 0x0000FF);
    // One update uses up a life of exactly 1. Were the room drawn before the update, pixel (48,
    // 24) would be red.
    ParticleType_Life(brief, 1, 1);
    ParticleSystem_CreateParticles(system, 16, 24, lasting, 1);
    ParticleSystem_CreateParticles(system, 48, 24, brief, 1);

    ASSERT_TRUE(Start_Frame());
    DoAStep();
    GraphicsFlush();
    EXPECT_EQ(gfxtest::BackBufferPixel(16, 24) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(gfxtest::BackBufferPixel(48, 24) & 0xFFFFFF, 0u);
    EXPECT_EQ(ParticleSystem_ParticleCount(system), 1);

    // These tables and hooks are global, so they go back to their empty state for the tests that
    // follow.
    StepServices = StepServicesRecord{};
    ParticleDrawServices = ParticleDrawServicesRecord{};
    RuntimeHooks.clearEffects = NullRuntime_Nothing;
    RuntimeHooks.sizeWindowToRoom = NullRuntime_Nothing;
    Frame_Reset();
}

} // namespace
