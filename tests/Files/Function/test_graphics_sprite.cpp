// The sprite, background and surface drawing built-ins, called by name on a
// headless device and read back from the back buffer: which frame,
// resource and surface each call draws, the defaults of the short forms,
// the tiled forms over the view, the refusals and their reports, draw_self
// with Frame.DrawingInstance, and the direct forms of the compiled game.
#include "Files/Background/Background_Main.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Runner/Writer/Writer_Background.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Sprite/Sprite_Services.h"
#include "GraphicsTestSupport.h"

#include "ChunkBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Colours as the back buffer holds them (0xAARRGGBB).
using gfxtest::BLACK, gfxtest::RED, gfxtest::GREEN, gfxtest::BLUE, gfxtest::WHITE, gfxtest::YELLOW;
// The read-back value has red in bits 16-23 and blue in the low byte, while script colours in the
// calls below are the other way round: script 0xFF0000 is blue and 0x0000FF is red.
constexpr uint32_t CYAN = 0xFF00FFFF;
constexpr uint32_t GREY = 0xFF808080;

// Sprites of the fixture.
constexpr double SPR_FRAMES = 0; // four 2 x 2 frames: red, green, blue, white
constexpr double SPR_CYAN = 1;   // one 2 x 2 cyan frame
// The vector and skeleton sprites own no page entries. They exist to show which forms refuse those
// kinds and which accept them.
constexpr double SPR_VECTOR = 2;
constexpr double SPR_SKELETON = 3;

// An 8 x 4 page: the top row holds the four frames of sprite 0 side by
// side, the bottom row cyan, yellow, grey and magenta squares of 2 x 2.
std::vector<uint8_t> PagePixels()
{
    // One element stands for a square two pixels wide, in the order in which sprite 0 numbers its
    // frames.
    const uint32_t top[4] = {RED, GREEN, BLUE, WHITE};
    const uint32_t bottom[4] = {CYAN, YELLOW, GREY, 0xFFFF00FF};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint32_t* row = y < 2 ? top : bottom;
            // Integer division maps two neighbouring columns to one square: x = 4 and x = 5 both
            // give index 2, which is BLUE in the top row and GREY in the bottom one.
            const uint32_t c = row[x / 2];
            // The bytes go out as red, green, blue, alpha, so the packed colour is taken apart
            // from its high end. Alpha is written as opaque for the whole page.
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0xFF});
        }
    }
    return rgba;
}

// A square of the page as a texture-page entry.
writer::TexturePageEntryRecord Square(int16_t column, int16_t row)
{
    // Column and row count squares, not pixels: Square(3, 0) starts at source pixel (6, 0). The
    // casts are needed because the products are int and braces refuse a narrowing conversion.
    return {.sourceX = static_cast<int16_t>(column * 2),
            .sourceY = static_cast<int16_t>(row * 2),
            .sourceWidth = 2,
            .sourceHeight = 2,
            .targetWidth = 2,
            .targetHeight = 2,
            .boundWidth = 2,
            .boundHeight = 2,
            .page = 0};
}

// Builds a 2 x 2 sprite record. The frames are indices into the list of page entries written by
// SetUp, so an empty list gives a sprite without bitmap frames.
writer::SpriteRecord Sprite(const char* name, std::vector<int32_t> frames)
{
    writer::SpriteRecord record;
    record.name = name;
    record.width = record.height = 2;
    // The box names its last pixel, not one past it, so a sprite 2 pixels wide ends at 1.
    record.bboxRight = record.bboxBottom = 1;
    record.frames = std::move(frames);
    return record;
}

// A call and what it leaves on the screen: `colour` at (x, y) and black at
// (outX, outY) when that is given (not negative).
struct DrawCase
{
    // The name is the one looked up in the table of built-ins, so a misspelt name fails in Draw
    // and not at compile time.
    const char* name;
    std::vector<ScriptValue> args;
    int x, y;
    uint32_t colour;
    // The cases mostly put this point right next to the expected edge, so a drawing one pixel too
    // large fails as surely as one that is missing. The tiled sprite and background cases pass -1,
    // as they leave no black pixel to test.
    int outX, outY;
};

// Builds a tiny game data file in memory, loads it through the real readers and leaves a frame
// open on a 64 x 64 screen. The tests then call built-ins through Draw and look at single pixels.
class GraphicsSpriteBuiltins : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        // The base fixture and the graphics device come first, since everything below works on the
        // state they set up.
        HeadlessRun::SetUp();
        StartGraphics(64, 64);
        GR_Draw_Init();
        Graphics_InstallServices();
        Texture_SetPageLoader(GR_Texture_LoadPage);
        // The table of built-ins outlives a single test, so it is emptied before it is filled.
        // Draw finds functions by name and depends on this registration.
        FreeBuiltins();
        RegisterGraphicsBuiltins();

        writer::Container container;
        // The order here fixes the numbers used below: entries 0 to 3 are the top row, 4 is cyan,
        // 5 yellow and 6 grey. Inserting an entry in the middle would shift the frames of sprites
        // and backgrounds.
        auto entries =
            writer::WriteTexturePageEntries(container, {Square(0, 0), Square(1, 0), Square(2, 0), Square(3, 0),
                                                        Square(0, 1), Square(1, 1), Square(2, 1)});
        writer::SpriteRecord vector = Sprite("spr_vector", {});
        vector.special = SPRITE_KIND_VECTOR;
        vector.vector = writer::VectorSpriteRecord{};
        // The sprite gets one vector frame with default contents, enough for frame 0 to exist
        // without drawing any particular shape.
        vector.vector->frames.resize(1);
        writer::SpriteRecord skeleton = Sprite("spr_skeleton", {});
        skeleton.special = SPRITE_KIND_SKELETON;
        skeleton.block = std::vector<uint8_t>(20, 0);
        // The position in this list is the sprite's index, so it has to agree with the SPR_
        // constants. Four sprites are written, which makes index 4 the first one that does not
        // exist.
        writer::WriteSprites(container, {Sprite("spr_frames", {0, 1, 2, 3}), Sprite("spr_cyan", {4}), vector, skeleton},
                             entries);
        writer::WriteBackgrounds(container,
                                 {writer::BackgroundRecord{.name = "bg_cyan", .pageEntry = 4},
                                  writer::BackgroundRecord{.name = "bg_yellow", .pageEntry = 5},
                                  writer::BackgroundRecord{.name = "bg_grey", .pageEntry = 6}},
                                 entries);
        writer::WriteTexturePages(container, {{.image = writer::RawImage(8, 4, PagePixels())}});
        data = container.Finish();
        // The view is made from a pointer into the vector and its size, so data must not be
        // resized while the view is in use.
        const GameDataView view(data.data(), data.size());
        uint32_t offset = 0, length = 0;
        // Finding the chunk and reading it are joined with && so that a reader never runs on the
        // offset and length left over from the previous chunk. A fatal failure in SetUp skips the
        // test body, but TearDown still runs.
        ASSERT_TRUE(test::FindChunk(data, "TPAG", &offset, &length) && Texture_ReadPageEntries(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "TXTR", &offset, &length) && LoadTexturePages(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "SPRT", &offset, &length) && Sprite_Load(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "BGND", &offset, &length) && Background_Load(view, offset, length));
        // Runs after the page entries, the pages and the sprites have been loaded, because it
        // joins sprites to their textures.
        Sprite_InitTextures();

        // The room is smaller than the 64 x 64 view on purpose: it lets the surface test tell
        // tiling over the room from tiling over the view.
        room.width = 16;
        room.height = 16;
        CurrentRoom = &room;
        self.spriteIndex = static_cast<int32_t>(SPR_FRAMES);
        // The fraction is above one half, so rounding to nearest would give frame 3 (white) and
        // rounding down gives frame 2 (blue).
        self.imageIndex = 2.7f;
        ASSERT_TRUE(Start_Frame());
        // This is global state that the next fixture would inherit, so TearDown sets it back to
        // false.
        Transform.GR_Projection.noCull = true;
    }
    void TearDown() override
    {
        // The global points at a member of this fixture, so it has to be cleared before the
        // fixture is destroyed.
        CurrentRoom = nullptr;
        Frame_Reset();
        Transform.GR_Projection.noCull = false;
        FreeBuiltins();
        Surface_FreeAll();
        Sprite_Clear();
        Background_Clear();
        Texture_Unload();
        Texture_SetPageLoader(nullptr);
        Render_Reset();
        // Starts the draw state afresh, since a test may have changed it:
        // ShortFormsUseTheDrawAlpha leaves the alpha at one half.
        GR_Draw_Init();
        HeadlessRun::TearDown();
    }

    // Calls the built-in with `self` as self and other, on a cleared (black)
    // back buffer; the result is released.
    void Draw(const std::string& name, std::vector<ScriptValue> args)
    {
        // Clearing first makes each call stand alone: a pixel left by the previous case can't pass
        // for one drawn by this one.
        GR_Draw_Clear(BLACK);
        int32_t id = FUNCTION_ID_NONE;
        // A fatal assertion leaves only this method, so after an unknown name the calling test
        // goes on and checks its pixels all the same.
        ASSERT_TRUE(FindFunctionId(name.c_str(), &id)) << name;
        // The built-in receives pointers to the values, so args must keep its size and place until
        // the call is over.
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args)
            pointers.push_back(&arg);
        ScriptValue result = MakeUndefined();
        CallBuiltin(&self, &self, &result, static_cast<int>(args.size()), id, pointers.data());
        // The result starts as undefined, so any other kind afterwards means that the built-in
        // wrote to it.
        EXPECT_EQ(result.kind, VALUE_UNDEFINED) << name << " sets no result";
        for (ScriptValue& arg : args)
            ReleaseValue(&arg);
        // Drawing is collected in batches, so the flush has to come before a test reads a pixel,
        // or the back buffer could still lack the shape.
        GraphicsFlush();
    }

    static uint32_t Pixel(int x, int y) { return gfxtest::BackBufferPixel(x, y); }

    // Draws each case in turn and checks what it left on the screen.
    void ExpectDrawn(std::vector<DrawCase>& cases)
    {
        for (DrawCase& c : cases) {
            const std::string name = c.name;
            // Moving the arguments out empties the case, which is why the list is taken by
            // non-const reference and can be run only once.
            Draw(name, std::move(c.args));
            EXPECT_EQ(Pixel(c.x, c.y), c.colour) << name << " at " << c.x << "," << c.y;
            if (c.outX >= 0) {
                EXPECT_EQ(Pixel(c.outX, c.outY), BLACK) << name << " at " << c.outX << "," << c.outY;
            }
        }
    }

    // Kept as a member so that the bytes of the game file outlive SetUp and last as long as the
    // test.
    std::vector<uint8_t> data;
    CRoom room;
    CInstance self;
    // Collects what the built-ins report. Comparing Reported() with an empty text at the end of a
    // test shows that none of its calls complained.
    test::RunErrorCapture errors;
};

// Script numbers are doubles, so indices, coordinates and colours can share one list and a case
// may pass a fraction where an index is expected.
std::vector<ScriptValue> Reals(std::initializer_list<double> values)
{
    std::vector<ScriptValue> args;
    for (double v : values)
        args.push_back(MakeReal(v));
    return args;
}

TEST_F(GraphicsSpriteBuiltins, SpriteCallsDrawTheFrameAndAreaTheyName)
{
    std::vector<DrawCase> cases;
    // The sprite is truncated, the subimage rounded down; -1 takes self's
    // image_index (2.7: frame 2); frames wrap.
    cases.push_back({"draw_sprite", Reals({SPR_FRAMES, 2.9, 10, 10}), 10, 10, BLUE, 12, 10});
    // Frame 2 shows that -1 stands for image_index here. Had -1 wrapped, frame 3 would have drawn
    // white.
    cases.push_back({"draw_sprite", Reals({SPR_FRAMES, -1, 10, 10}), 11, 11, BLUE, 12, 12});
    // Frame 5 of a sprite with four frames wraps to 5 - 4 = 1, the green one.
    cases.push_back({"draw_sprite", Reals({SPR_FRAMES, 5, 10, 10}), 10, 10, GREEN, 9, 10});
    cases.push_back({"draw_sprite", Reals({1.9, 0, 10, 10}), 10, 10, CYAN, 12, 10});
    // draw_sprite_pos truncates the subimage and does not use image_index:
    // -1 wraps to the last frame.
    cases.push_back(
        {"draw_sprite_pos", Reals({SPR_FRAMES, -1, 10, 10, 20, 10, 20, 14, 10, 14, 1}), 19, 13, WHITE, 21, 13});
    // Scales, angle, blend colour (script blue over the white frame) and
    // alpha.
    cases.push_back({"draw_sprite_ext", Reals({SPR_FRAMES, 3, 10, 10, 2, 3, 0, 0xFF0000, 1}), 13, 15, BLUE, 14, 10});
    // Half a turn about the origin at (10, 10) moves the 2 x 2 frame to pixels 8 and 9 on both
    // axes, so the place it would fill unrotated stays black.
    cases.push_back({"draw_sprite_ext", Reals({SPR_FRAMES, 0, 10, 10, 1, 1, 180, 0xFFFFFF, 1}), 8, 8, RED, 10, 10});
    // Here width and height are sizes in pixels, not factors: 6 x 4 from (10, 10) ends at (15,
    // 13).
    cases.push_back({"draw_sprite_stretched", Reals({SPR_FRAMES, 1, 10, 10, 6, 4}), 15, 13, GREEN, 16, 13});
    cases.push_back(
        {"draw_sprite_stretched_ext", Reals({SPR_FRAMES, 3, 10, 10, 6, 4, 0x00FFFF, 1}), 15, 13, YELLOW, 15, 14});
    // One column of the frame.
    cases.push_back({"draw_sprite_part", Reals({SPR_FRAMES, 0, 1, 0, 1, 2, 10, 10}), 10, 11, RED, 11, 10});
    // One source pixel scaled by 4 and 2 fills x 10 to 13 and y 10 to 11. The white frame takes on
    // the blend colour unchanged.
    cases.push_back(
        {"draw_sprite_part_ext", Reals({SPR_FRAMES, 3, 0, 0, 1, 1, 10, 10, 4, 2, 0x00FF00, 1}), 13, 11, GREEN, 14, 10});
    // The four colours belong to the corners. With 0xFF at each of them the frame is evenly red,
    // so the test does not depend on how colours blend between corners.
    cases.push_back({"draw_sprite_general",
                     Reals({SPR_FRAMES, 3, 0, 0, 2, 2, 10, 10, 2, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}), 13, 13, RED, 14,
                     10});
    // The tiled forms cover the whole view.
    cases.push_back({"draw_sprite_tiled", Reals({SPR_CYAN, 0, 5, 5}), 0, 0, CYAN, -1, -1});
    // Tiles of 2 pixels starting at 5 have to be repeated to both sides of the start: the case
    // above checks the corner before it, this one the far corner.
    cases.push_back({"draw_sprite_tiled", Reals({SPR_CYAN, 0, 5, 5}), 63, 63, CYAN, -1, -1});
    // A frame scaled by 3 is 6 pixels wide, and 64 is no multiple of 6. The last tile starts at 60
    // and is cut by the edge, yet must still be drawn.
    cases.push_back({"draw_sprite_tiled_ext", Reals({SPR_FRAMES, 3, 0, 0, 3, 3, 0x0000FF, 1}), 63, 0, RED, -1, -1});
    ExpectDrawn(cases);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(GraphicsSpriteBuiltins, ShortFormsUseTheDrawAlpha)
{
    // The short forms have no alpha argument, so they can take it only from the draw state set
    // here.
    GR_Draw_SetAlpha(0.5f);
    for (const char* name : {"draw_sprite_stretched", "draw_sprite_part", "draw_sprite_tiled"}) {
        // One list serves three signatures. The stretched form reads position (0, 0) and size 2 x
        // 2, the part form reads the area (0, 0, 2, 2) and position (0, 0), and the tiled form
        // uses just the first four values.
        std::vector<ScriptValue> args = Reals({SPR_FRAMES, 3, 0, 0, 2, 2, 0, 0});
        Draw(name, std::move(args));
        const uint32_t pixel = Pixel(0, 0);
        // White at half alpha over black is 255 * 0.5 = 127.5, so either neighbour is accepted.
        // The low byte, blue, is enough because the source is white.
        EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x7F, 1) << name;
    }
    // Background 0 is cyan, whose blue byte is also 0xFF, so the same value is expected.
    Draw("draw_background_stretched", Reals({0, 0, 0, 2, 2}));
    EXPECT_NEAR(static_cast<int>(Pixel(0, 0) & 0xFF), 0x7F, 1);
}

TEST_F(GraphicsSpriteBuiltins, BackgroundCallsRoundTheirIndexAndDraw)
{
    std::vector<DrawCase> cases;
    // Rounded, halves to even: 0.5 is 0, 1.5 and 2.5 are 2.
    cases.push_back({"draw_background", Reals({0.5, 10, 10}), 11, 11, CYAN, 12, 12});
    // Truncating 1.5 would pick background 1 and draw yellow, so grey proves the rounding.
    cases.push_back({"draw_background", Reals({1.5, 10, 10}), 10, 10, GREY, 12, 10});
    // Rounding halves upwards would give 3, an index without a background, and nothing would be
    // drawn.
    cases.push_back({"draw_background", Reals({2.5, 10, 10}), 10, 10, GREY, 10, 12});
    cases.push_back({"draw_background", Reals({1.4, 10, 10}), 10, 10, YELLOW, 9, 9});
    // The blend multiplies channel by channel: yellow has full red and green, so script green
    // leaves just the green.
    cases.push_back({"draw_background_ext", Reals({1, 10, 10, 2, 2, 0, 0x00FF00, 1}), 13, 13, GREEN, 14, 14});
    cases.push_back({"draw_background_stretched", Reals({0, 10, 10, 5, 3}), 14, 12, CYAN, 15, 12});
    cases.push_back({"draw_background_stretched_ext", Reals({0, 10, 10, 5, 3, 0x00FF00, 1}), 14, 12, GREEN, 14, 13});
    cases.push_back({"draw_background_part", Reals({2, 1, 1, 1, 1, 10, 10}), 10, 10, GREY, 11, 11});
    cases.push_back(
        {"draw_background_part_ext", Reals({2, 0, 0, 1, 1, 10, 10, 3, 3, 0xFFFFFF, 1}), 12, 12, GREY, 13, 13});
    // Yellow multiplied by red at the four corners leaves red, as yellow has no blue to lose and
    // its green is removed.
    cases.push_back({"draw_background_general", Reals({1, 0, 0, 2, 2, 10, 10, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}), 11,
                     11, RED, 12, 12});
    cases.push_back({"draw_background_tiled", Reals({1, 3, 3}), 63, 63, YELLOW, -1, -1});
    // Scaled by 4, a tile is 8 pixels wide, so 8 x 8 tiles fill the 64 x 64 view exactly.
    cases.push_back({"draw_background_tiled_ext", Reals({1, 0, 0, 4, 4, 0x00FF00, 1}), 0, 63, GREEN, -1, -1});
    ExpectDrawn(cases);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(GraphicsSpriteBuiltins, SurfaceCallsDrawTheSurface)
{
    const int32_t id = Surface_Create(4, 2);
    ASSERT_GE(id, 0);
    // The clear that follows goes to the surface while it is the target. The target has to be
    // reset before the cases, or they would draw into the surface and not on the screen.
    ASSERT_TRUE(Surface_SetTarget(0, id));
    GR_Draw_Clear(WHITE);
    ASSERT_TRUE(Surface_ResetTarget());
    // Surface ids are handed out at run time, so the cases build on the returned id and add
    // fractions to it.
    const double s = id;
    std::vector<DrawCase> cases;
    cases.push_back({"draw_surface", Reals({s + 0.4, 10, 10}), 13, 11, WHITE, 14, 10});
    cases.push_back({"draw_surface_ext", Reals({s, 10, 10, 2, 2, 0, 0x0000FF, 1}), 17, 13, 0xFFFF0000, 18, 10});
    cases.push_back({"draw_surface_stretched", Reals({s, 10, 10, 8, 8}), 17, 17, WHITE, 18, 10});
    cases.push_back({"draw_surface_stretched_ext", Reals({s, 10, 10, 8, 8, 0xFF0000, 1}), 17, 17, BLUE, 10, 18});
    // Rounding s + 0.9 would name the next surface, which was never created, so a drawn pixel
    // proves truncation.
    cases.push_back({"draw_surface_part", Reals({s + 0.9, 1, 0, 2, 1, 10, 10}), 11, 10, WHITE, 12, 10});
    cases.push_back(
        {"draw_surface_part_ext", Reals({s, 0, 0, 1, 1, 10, 10, 3, 3, 0xFFFFFF, 1}), 12, 12, WHITE, 13, 13});
    cases.push_back({"draw_surface_general",
                     Reals({s, 0, 0, 4, 2, 10, 10, 1, 1, 0, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 1}), 13, 11, GREEN,
                     13, 12});
    // Surfaces tile the room (16 x 16), whatever the view.
    cases.push_back({"draw_surface_tiled", Reals({s, 0, 0}), 15, 15, WHITE, 16, 16});
    // The 4 x 2 surface scaled by 2 gives tiles of 8 x 4, which fill the room exactly. Column 16
    // is the first one outside it.
    cases.push_back({"draw_surface_tiled_ext", Reals({s, 0, 0, 2, 2, 0x00FF00, 1}), 15, 15, GREEN, 16, 15});
    ExpectDrawn(cases);
    EXPECT_EQ(errors.Reported(), "");
}

// Counts the reports of `text` in what the errors wrote.
int Occurrences(const std::string& reported, const std::string& text)
{
    int count = 0;
    // The search resumes behind the match, so overlapping matches count once. The text must not be
    // empty, as the position would then never advance.
    for (size_t at = reported.find(text); at != std::string::npos; at = reported.find(text, at + text.size()))
        ++count;
    return count;
}

TEST_F(GraphicsSpriteBuiltins, RefusedCallsReportOnceAndDrawNothing)
{
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* report; // null: drawn without a report
    };
    const char* const noSprite = "Trying to draw non-existing sprite.";
    const char* const noSurface = "Trying to use non-existing surface.";
    std::vector<Case> cases;
    cases.push_back({"draw_sprite", Reals({-1, 0, 10, 10}), noSprite});
    // Sprites 0 to 3 exist, so 4 tests the first index past the end.
    cases.push_back({"draw_sprite_ext", Reals({4, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1}), noSprite});
    cases.push_back({"draw_sprite_pos", Reals({99, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1}), noSprite});
    cases.push_back({"draw_sprite_tiled", {MakeString("0"), MakeReal(0), MakeReal(0), MakeReal(0)}, nullptr});
    cases.push_back({"draw_sprite_part", Reals({SPR_VECTOR, 0, 0, 0, 1, 1, 10, 10}),
                     "draw_sprite_part: not supported for vector sprites"});
    cases.push_back({"draw_sprite_part_ext", Reals({SPR_SKELETON, 0, 0, 0, 1, 1, 10, 10, 1, 1, 0xFFFFFF, 1}),
                     "draw_sprite_part_ext: not supported for skeleton based sprites"});
    cases.push_back({"draw_sprite_general",
                     Reals({SPR_VECTOR, 0, 0, 0, 1, 1, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}),
                     "draw_sprite_general: not supported for vector sprites"});
    cases.push_back({"draw_sprite_pos", Reals({SPR_SKELETON, 0, 10, 10, 11, 10, 11, 11, 10, 11, 1}),
                     "draw_sprite_pos: not supported for skeleton based sprites"});
    // The whole-frame forms draw vector sprites.
    cases.push_back({"draw_sprite_stretched", Reals({SPR_VECTOR, 0, 10, 10, 4, 4}), nullptr});
    cases.push_back({"draw_background", Reals({3, 10, 10}), "Trying to draw non-existing background."});
    cases.push_back({"draw_background_tiled_ext", Reals({-1, 10, 10, 1, 1, 0xFFFFFF, 1}),
                     "Trying to draw non-existing background."});
    // This test creates no surface, so id 7 names nothing.
    cases.push_back({"draw_surface", Reals({7, 10, 10}), noSurface});
    cases.push_back({"draw_surface_part", Reals({7, 0, 0, 1, 1, 10, 10}), noSurface});
    cases.push_back({"draw_surface_part_ext", Reals({-1, 0, 0, 1, 1, 10, 10, 1, 1, 0xFFFFFF, 1}), noSurface});
    cases.push_back({"draw_surface_general",
                     Reals({7, 0, 0, 1, 1, 10, 10, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}), noSurface});
    for (Case& c : cases) {
        const std::string name = c.name;
        // Clearing before each case keeps the reports of earlier cases out of its count.
        errors.Clear();
        Draw(name, std::move(c.args));
        if (c.report != nullptr) {
            // Counts matches and does not compare the whole output, since the report may have
            // other text around it. More than one match would mean that the call was refused
            // twice.
            EXPECT_EQ(Occurrences(errors.Reported(), c.report), 1) << name << ": " << errors.Reported();
            EXPECT_EQ(Pixel(10, 10), BLACK) << name;
        } else {
            EXPECT_EQ(errors.Reported(), "") << name;
        }
    }
    // A text where a number is expected reads as 0: sprite 0, frame 0
    // (red), tiled from the corner.
    Draw("draw_sprite_tiled", {MakeString("1"), MakeReal(0), MakeReal(0), MakeReal(0)});
    // Had the text "1" been read as the number 1, the cyan sprite would be here.
    EXPECT_EQ(Pixel(0, 0), RED);
}

TEST_F(GraphicsSpriteBuiltins, DrawSelfDrawsTheInstanceAsItStands)
{
    self.x = 10;
    self.y = 10;
    self.imageIndex = 7.5f; // frame 3 (white) after wrapping
    self.imageXScale = 2;
    self.imageYScale = 3;
    self.imageBlend = 0x00FF00;
    Draw("draw_self", {});
    // Scales 2 and 3 make the frame 4 x 6 pixels, so (13, 15) is its last pixel.
    EXPECT_EQ(Pixel(13, 15), GREEN);
    self.imageBlend = 0xFFFFFF;
    self.imageIndex = 2.7f;
    Draw("draw_self", {});
    EXPECT_EQ(Pixel(13, 15), BLUE);
    EXPECT_EQ(Pixel(14, 15), BLACK);
    // The instance is set for the duration of the draw and must not stay behind, or later drawing
    // would still be tied to it.
    EXPECT_EQ(Frame.DrawingInstance, nullptr);

    // The direct form draws the same.
    GR_Draw_Clear(BLACK);
    // Goes past Draw, so the clear before and the flush after are done by hand.
    DrawSelf(&self);
    GraphicsFlush();
    EXPECT_EQ(Pixel(13, 15), BLUE);
    EXPECT_EQ(Frame.DrawingInstance, nullptr);
    EXPECT_EQ(errors.Reported(), "");

    self.spriteIndex = -1;
    Draw("draw_self", {});
    // The list of reports was found empty just above, so this one can come only from the last
    // call.
    EXPECT_TRUE(errors.Saw("Trying to draw non-existing sprite."));
    EXPECT_EQ(Pixel(13, 15), BLACK);
}

TEST_F(GraphicsSpriteBuiltins, TheDirectSpriteFormTruncatesImageIndexAndChecksNothing)
{
    struct Case
    {
        int32_t sprite, subimage;
        float imageIndex;
        uint32_t colour;
    };
    // A negative subimage means image_index, whatever its value: -3 would otherwise wrap to frame
    // 1 (green). Truncating -0.5 gives frame 0 (red), where rounding down would give -1 and wrap
    // to white. Sprites 9 and -1 do not exist, draw nothing and report nothing.
    for (const Case c : {Case{0, -1, 2.7f, BLUE}, Case{0, -3, -0.5f, RED}, Case{0, 5, 0.0f, GREEN},
                         Case{1, 0, 0.0f, CYAN}, Case{9, 0, 0.0f, BLACK}, Case{-1, 0, 0.0f, BLACK}}) {
        self.imageIndex = c.imageIndex;
        GR_Draw_Clear(BLACK);
        DrawSpriteExt(&self, c.sprite, c.subimage, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
        GraphicsFlush();
        EXPECT_EQ(Pixel(10, 10), c.colour) << c.sprite << "/" << c.subimage;
    }
    EXPECT_EQ(errors.Reported(), "");
}

} // namespace
