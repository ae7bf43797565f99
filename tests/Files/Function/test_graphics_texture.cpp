// The texture and surface built-ins on a headless device: the textures of
// sprites and backgrounds as handles (never addresses) and their texture
// coordinates, the texture queries through the one handle lookup, the
// sampling switches, and surfaces made, sized, read, saved (read back with
// libpng) and copied.
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "GraphicsBuiltinTest.h"
#include "ImageMaker.h"
#include "Platform/HandleTable.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

constexpr const char* NO_SURFACE = "Trying to use non-existing surface.";
constexpr const char* BAD_DIMENSIONS = "Invalid surface dimensions";

// Every test here starts from an empty entry list and fills it through PageSprite when it needs a
// sprite on a texture page. The fixture owns the entries, the sprites only point to them, and
// scripts see them as handles, so all three links have to be undone in TearDown before the entries
// die. SurfacePixel reads back what the built-ins drew or copied.
class TextureBuiltins : public gfxtest::GraphicsBuiltins
{
protected:
    void TearDown() override
    {
        // The handle table leads back to the address of an entry, so each handle has to go while
        // the entry still exists. This also runs for entries that never gave out a handle or have
        // already released it.
        for (TPE& entry : entries)
            TPE_ReleaseHandle(&entry);
        // The sprites only borrow their entries. Emptying the lists before Sprite_DeleteAll leaves
        // the deletion no pointers to memory that belongs to the fixture. A sprite that is already
        // gone is skipped.
        for (int32_t index : sprites)
            if (CSprite* sprite = Sprite_Get(index))
                sprite->pageEntries.clear();
        // Has to follow both loops above, since afterwards the sprites can no longer be reached to
        // detach their entries.
        Sprite_DeleteAll();
        Background_Shutdown();
        GraphicsBuiltins::TearDown();
    }

    // A sprite whose one frame is `entry` on a 1024 x 1024 page: source
    // (sx, sy) of size w x h, drawn (dw x dh) at (2, 3) inside a 40 x 48
    // frame.
    int32_t PageSprite(int16_t sx, int16_t sy, int16_t w, int16_t h, int16_t dw = -1, int16_t dh = -1)
    {
        // A real page is needed because the texture queries resolve an entry to its page. With a
        // side of 1024 the coordinates are exact binary fractions, such as 512 / 1024 = 0.5, and
        // can be compared without a tolerance.
        const int32_t page = GR_Texture_Create(1024, 1024, false);
        TPE& entry = entries.emplace_back();
        // The order has to match TPE::Field, because the loop below turns the position in this
        // array into the field. A negative dw or dh means drawn at source size: (1000, 3, 24, 1,
        // 20, 2) gives a drawn size of 20 x 2, while (512, 0, 32, 32) gives 32 x 32.
        const int32_t fields[TPE::FIELD_COUNT] = {sx, sy, w, h, 2, 3, dw < 0 ? w : dw, dh < 0 ? h : dh, 40, 48, page};
        for (int f = 0; f < TPE::FIELD_COUNT; ++f)
            entry.Set(static_cast<TPE::Field>(f), fields[f]);
        const int32_t index = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Get(index);
        sprite->frameCount = 1;
        // A plain pointer into `entries`; TearDown takes it out again.
        sprite->pageEntries = {&entry};
        sprites.push_back(index);
        return index;
    }

    // One pixel of a surface (0xAARRGGBB).
    static uint32_t SurfacePixel(int32_t id, int32_t x, int32_t y)
    {
        std::unique_ptr<TBitmap> bitmap = Surface_GetBitmap(id, x, y, 1, 1);
        uint32_t pixel = 0;
        if (bitmap)
            std::memcpy(&pixel, bitmap->GetScanLine(0, nullptr, nullptr), 4);
        return pixel;
    }

    // Appending to a deque leaves references to its elements valid, where a growing vector could
    // move them and break both the handles and the sprites' pageEntries.
    std::deque<TPE> entries; // never move: scripts hold their handles
    // Indices of the sprites made by PageSprite, kept so that TearDown can find those that borrow
    // entries.
    std::vector<int32_t> sprites;
};

//----------------------------------------------------------------------------
// Resource textures

TEST_F(TextureBuiltins, APageFramesTextureIsAHandleThatNamesItsEntry)
{
    // The source starts halfway across the page, so a left coordinate of 0.5 can only come from
    // the entry and not from a default.
    const int32_t sprite = PageSprite(512, 0, 32, 32);
    test::Result texture = Call("sprite_get_texture", {R(sprite), R(0)});
    ASSERT_EQ(texture.Kind(), VALUE_PTR);
    const ScriptHandle handle = texture.Value().handle;
    EXPECT_GE(handle, HANDLE_BASE) << "a handle, not an address or a texture id";
    EXPECT_EQ(TPE_FromHandle(handle), &entries[0]);
    // The sprite has one frame, so frame 7 wraps to 7 mod 1 = 0. Asking again for the same entry
    // has to give the handle it already has, not a second one.
    EXPECT_EQ(Call("sprite_get_texture", {R(sprite), R(7)}).Value().handle, handle) << "frames wrap; one handle";

    // Left 512 / 1024, top 0, right (512 + 32) / 1024 = 0.53125, bottom 32 / 1024 = 0.03125; then
    // the offset (2, 3) of the drawn part, and last the share of the 40 x 48 frame that the 32 x
    // 32 source covers.
    EXPECT_EQ(Reals(Call("sprite_get_uvs", {R(sprite), R(0)})),
              (std::vector<double>{0.5, 0, 0.53125, 0.03125, 2, 3, 32.0 / 40.0, 32.0 / 48.0}));

    // The texture queries resolve the handle to the entry's page.
    EXPECT_EQ(Real("texture_exists", {MakePointer(handle)}), 1);
    // Sizes are reported in texture coordinates: 1 stands for the whole page, neither its 1024
    // pixels nor the 32 of the entry.
    EXPECT_EQ(Real("texture_get_width", {MakePointer(handle)}), 1);
    EXPECT_EQ(Real("texture_get_height", {R(handle)}), 1) << "a handle held as a Real works the same";

    // Once the entry lets its handle go, the handle names nothing.
    TPE_ReleaseHandle(&entries[0]);
    // The script still holds the same number, but the lookup no longer finds an entry for it, so
    // the answer is a plain 0.
    EXPECT_EQ(Real("texture_exists", {MakePointer(handle)}), 0);
}

TEST_F(TextureBuiltins, UvsFollowTheEntryOnItsPage)
{
    struct Case
    {
        // A drawn size that differs from w x h shows which of the two sizes each coordinate is
        // taken from.
        int16_t x, y, w, h, dw, dh;
        std::vector<double> expected;
    };
    // In the last row the right edge is (1000 + 20) / 1024; with the source width it would be 1024
    // / 1024 = 1. The bottom edge is (3 + 2) / 1024 in the same way, while the shares 24 / 40 and
    // 1 / 48 keep the source size.
    const Case cases[] = {
        {0, 0, 1024, 1024, 1024, 1024, {0, 0, 1, 1, 2, 3, 1024.0 / 40, 1024.0 / 48}},
        {256, 768, 16, 8, 16, 8, {0.25, 0.75, 0.265625, 0.7578125, 2, 3, 16.0 / 40, 8.0 / 48}},
        // right and bottom from the drawn size, the fractions from the source
        {1000, 3, 24, 1, 20, 2, {1000.0 / 1024, 3.0 / 1024, 1020.0 / 1024, 5.0 / 1024, 2, 3, 24.0 / 40, 1.0 / 48}},
    };
    for (const Case& c : cases) {
        const int32_t sprite = PageSprite(c.x, c.y, c.w, c.h, c.dw, c.dh);
        // With a single frame, index 0.9 has to end at frame 0. The comparison is exact, so the
        // expected values are written as the same divisions in double.
        EXPECT_EQ(Reals(Call("sprite_get_uvs", {R(sprite), R(0.9)})), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(TextureBuiltins, OwnTexturesAreTextureIdsWithTheWholeTextureAsUvs)
{
    // This background gets a texture of its own instead of a place on a page, so the built-in
    // returns the texture id itself, though still as a pointer value.
    const int32_t index = Background_AddEmpty();
    Background_Get(index)->CreateColour(16, 16, 0x0000FF, false);
    test::Result texture = Call("background_get_texture", {R(index + 0.9)});
    ASSERT_EQ(texture.Kind(), VALUE_PTR);
    EXPECT_EQ(texture.Value().handle, Background_Get(index)->texture) << "floor: the same background";
    EXPECT_EQ(Real("texture_exists", {MakePointer(texture.Value().handle)}), 1);
    // The index 99 makes no difference to a background, whose answer is four numbers; a sprite's
    // has eight.
    EXPECT_EQ(Reals(Call("background_get_uvs", {R(index), R(99)})), (std::vector<double>{0, 0, 1, 1}));

    const int32_t sprite = Sprite_AddEmpty();
    Sprite_Get(sprite)->frameCount = 1;
    // The sprite borrows the background's texture id, so both kinds of resource are asked about
    // the same texture.
    Sprite_Get(sprite)->textures = {texture.Value().handle};
    EXPECT_EQ(Call("sprite_get_texture", {R(sprite), R(0)}).Value().handle, texture.Value().handle);
    // Without an entry there is no trimming: the offset is (0, 0) and the texture fills the whole
    // frame, so both shares are 1.
    EXPECT_EQ(Reals(Call("sprite_get_uvs", {R(sprite), R(0)})), (std::vector<double>{0, 0, 1, 1, 0, 0, 1, 1}));
    Sprite_Get(sprite)->textures.clear(); // the background's, not the sprite's
}

TEST_F(TextureBuiltins, AFontsOwnEntryIsAHandleThatDiesWithTheFont)
{
    test::FileRoots roots;
    const int32_t font = Font_Add("absent.ttf", 12, false, false, 32, 127);
    // One glyph is enough, as the test looks only at the entry of the font and never draws text.
    const uint8_t glyph[1][4] = {{0, 0, 8, 12}};
    const int32_t page = GR_Texture_Create(512, 256, false);
    Font_Get(font)->CreateDebugFont(glyph, 32, 32, page); // its entry: 256 x 128 at (0, 0)
    test::Result texture = Call("font_get_texture", {R(font + 0.5)});
    ASSERT_EQ(texture.Kind(), VALUE_PTR);
    const ScriptHandle handle = texture.Value().handle;
    EXPECT_GE(handle, HANDLE_BASE);
    EXPECT_EQ(Real("texture_exists", {MakePointer(handle)}), 1);
    // The entry covers 256 of 512 across and 128 of 256 down, so both far edges are 0.5.
    EXPECT_EQ(Reals(Call("font_get_uvs", {R(font), R(0)})), (std::vector<double>{0, 0, 0.5, 0.5}));

    Font_Init(); // every font goes
    // Here the font owns the entry, so the font's end has to release the handle; nothing in the
    // test does so itself.
    EXPECT_EQ(Real("texture_exists", {MakePointer(handle)}), 0) << "a dead font's handle names nothing";
}

TEST_F(TextureBuiltins, MissingAndUnsupportedResourcesReport)
{
    // Held as a double because the ids go into the table's `resource` column beside the made-up
    // ones.
    const double vector = Sprite_AddEmpty();
    Sprite_Get(static_cast<int32_t>(vector))->kind = SPRITE_KIND_VECTOR;
    const double skeleton = Sprite_AddEmpty();
    Sprite_Get(static_cast<int32_t>(skeleton))->kind = SPRITE_KIND_SKELETON;
    struct Case
    {
        const char* name;
        double resource;
        const char* message;
        double result; // NAN: left as the call prepared it
    };
    // A missing resource leaves the result undefined. Only sprite_get_texture answers -1, and only
    // for a sprite that exists but is of an unsupported kind.
    const Case cases[] = {
        {"sprite_get_texture", 99, "Trying to get texture from non-existing sprite.", NAN},
        {"sprite_get_texture", vector, "sprite_get_texture: not supported for vector sprites", -1},
        {"sprite_get_texture", skeleton, "sprite_get_texture: not supported for skeleton based sprites", -1},
        {"sprite_get_uvs", -1, "Trying to get texture from non-existing sprite.", NAN},
        {"sprite_get_uvs", vector, "sprite_get_uvs: not supported for vector sprites", NAN},
        {"sprite_get_uvs", skeleton, "sprite_get_uvs: not supported for vector sprites", NAN},
        {"background_get_texture", 5, "Trying to get texture from non-existing background.", NAN},
        {"background_get_uvs", 5, "Trying to get texture from non-existing background.", NAN},
        {"font_get_texture", 40, "trying to get texture from non-existing font", NAN},
        {"font_get_uvs", 40, "trying to get texture from non-existing font", NAN},
    };
    for (const Case& c : cases) {
        // Without this a message left by the previous row could satisfy the check for this one.
        errors.Clear();
        test::Result result = Call(c.name, {R(c.resource), R(0)});
        EXPECT_TRUE(errors.Saw(c.message)) << c.name << " " << c.resource;
        // NAN compares unequal to everything, itself included, so the marker has to be found with
        // isnan.
        if (std::isnan(c.result))
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << c.name;
        else
            EXPECT_EQ(result.Real(), c.result) << c.name;
    }
}

TEST_F(TextureBuiltins, TextureArgumentsAreIdsOrLiveHandlesOnly)
{
    const int32_t id = GR_Texture_Create(10, 6, false);
    struct Case
    {
        ScriptValue texture;
        double exists;
    };
    // Numbers from HANDLE_BASE up are looked up as handles and smaller ones as texture ids. An id
    // exists only from 0 to GR_Texture_Count() - 1, so the count itself is the first one refused.
    const Case cases[] = {
        {R(id), 1},
        {R(id + 0.7), 1},                  // rounded down
        {MakePointer(id), 1},              //
        {R(-1), 0},                        // none
        {R(GR_Texture_Count()), 0},        // past the table
        {R(HANDLE_BASE), 0},               // a made-up handle
        {MakePointer(HANDLE_BASE + 3), 0}, //
        {MakeInt64(0x7FFF12345678LL), 0},  // an address-like number
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real("texture_exists", {c.texture}), c.exists) << c.texture.real;
    // An unknown handle is no error for the size queries: they fall back to 1, the same answer a
    // live texture gives.
    EXPECT_EQ(Real("texture_get_width", {R(HANDLE_BASE + 1)}), 1) << "nothing named: the whole";
    // All the refusals above have to be silent; a script may ask about any number.
    EXPECT_EQ(errors.Reported(), "");
    (void)Call("texture_preload", {R(id)});
    (void)Call("texture_set_priority", {R(id), R(3)});
    // The two calls above only have to be accepted without a message; no result or state is
    // checked.
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(TextureBuiltins, SamplingSwitchesReachTheRenderState)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        // The state of both switches after the row has run, so that a call that changes the wrong
        // one is noticed.
        bool interpolation, repeat;
    };
    // The rows build on each other and can't be reordered. Interpolation goes on at 0.5, off at
    // 0.49, and on again through stage 0; the row for stage 1 asks for off and has to change
    // nothing. Repeat stays on from the third row until the last one clears it.
    const Case cases[] = {
        {"texture_set_interpolation", {0.5}, true, false},
        {"texture_set_interpolation", {0.49}, false, false},
        {"texture_set_repeat", {1}, false, true},
        {"texture_set_interpolation_ext", {0.9, 1}, true, true}, // stage 0 (rounded down)
        {"texture_set_interpolation_ext", {1, 0}, true, true},   // another stage
        {"texture_set_repeat_ext", {0, 0}, true, false},
    };
    // The first row expects repeat to be off already, and the switches are global, so both need a
    // known start.
    GR_SetTextureInterpolation(false);
    GR_SetTextureRepeat(false);
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        (void)Call(c.name, args);
        EXPECT_EQ(GR_GetTextureInterpolation(), c.interpolation) << c.name << " " << c.args[0];
        EXPECT_EQ(GR_GetTextureRepeat(), c.repeat) << c.name << " " << c.args[0];
    }
    (void)Call("texture_set_blending", {R(0)});
    (void)Call("texture_set_blending", {R(1)});
    // The blending switch has no effect that is checked here; it only has to take both values
    // without a message.
    EXPECT_EQ(errors.Reported(), "");
}

//----------------------------------------------------------------------------
// Surfaces

TEST_F(TextureBuiltins, SurfacesAreMadeWithRoundedSizesAndRefusedWithoutArea)
{
    const double id = Real("surface_create", {R(10.5), R(10)});
    EXPECT_EQ(Real("surface_exists", {R(id)}), 1);
    EXPECT_EQ(Real("surface_get_width", {R(id)}), 10) << "10.5 halves to even";
    // An id with a fraction still finds the surface, as ids reach the built-ins as Reals.
    EXPECT_EQ(Real("surface_get_height", {R(id + 0.4)}), 10);
    test::Result texture = Call("surface_get_texture", {R(id)});
    ASSERT_EQ(texture.Kind(), VALUE_PTR);
    EXPECT_EQ(texture.Value().handle, Surface_GetTexture(static_cast<int32_t>(id)));
    EXPECT_EQ(Real("texture_exists", {MakePointer(texture.Value().handle)}), 1);

    // One side without area is enough for a refusal: 0 x 10 and 10 x -1 fail just as -5 x -5 does.
    // The result is left undefined, not -1.
    for (const std::vector<double>& size : std::vector<std::vector<double>>{{0, 10}, {10, -1}, {-5, -5}}) {
        errors.Clear();
        EXPECT_EQ(Call("surface_create", {R(size[0]), R(size[1])}).Kind(), VALUE_UNDEFINED);
        EXPECT_TRUE(errors.Saw(BAD_DIMENSIONS)) << size[0] << "x" << size[1];
    }
    errors.Clear();
    // Unlike a refused surface_create, this one does set a result, -1, along with its message.
    EXPECT_EQ(Real("surface_create_ext", {R(8), R(8), R(0)}), -1);
    EXPECT_TRUE(errors.Saw("surface_create_ext() not supported"));

    (void)Call("surface_free", {R(id)});
    EXPECT_EQ(Real("surface_exists", {R(id)}), 0);
    // After the free, the size and texture queries answer -1 for the old id.
    EXPECT_EQ(Real("surface_get_width", {R(id)}), -1);
    EXPECT_EQ(Call("surface_get_texture", {R(id)}).Value().handle, -1);
}

TEST_F(TextureBuiltins, SurfaceResizeChecksEverythingFirst)
{
    const double id = Real("surface_create", {R(8), R(8)});
    struct Case
    {
        std::vector<ScriptValue> args;
        const char* message;
    };
    // 8193 is one more than the largest side accepted below, and NAN has to fail the range check
    // too. The types are strict: a string is refused, and so is an Int32 that holds a valid id.
    const Case cases[] = {
        {{R(id), R(0), R(10)}, BAD_DIMENSIONS},
        {{R(id), R(10), R(0)}, BAD_DIMENSIONS},
        {{R(id), R(8193), R(10)}, BAD_DIMENSIONS},
        {{R(id), R(10), R(NAN)}, BAD_DIMENSIONS},
        {{R(id), R(10)}, "Invalid argument count"},
        {{R(id), S("10"), R(10)}, "Invalid arguments"},
        {{MakeInt32(static_cast<int32_t>(id)), R(10), R(10)}, "Invalid arguments"},
        {{R(id + 50), R(10), R(10)}, "Surface does not exist"},
    };
    for (const Case& c : cases) {
        errors.Clear();
        EXPECT_EQ(Call("surface_resize", c.args).Kind(), VALUE_UNDEFINED);
        EXPECT_TRUE(errors.Saw(c.message)) << c.message;
        // Each row is checked for a surface left untouched, so a refusal can't come after part of
        // the work is done.
        EXPECT_EQ(Surface_GetWidth(static_cast<int32_t>(id)), 8);
    }

    errors.Clear();
    // 8192 is the largest side allowed. 20.9 becomes 20 because resizing cuts off the fraction,
    // where surface_create rounds.
    EXPECT_EQ(Real("surface_resize", {R(id + 0.9), R(8192), R(20.9)}), 1);
    EXPECT_EQ(Surface_GetWidth(static_cast<int32_t>(id)), 8192);
    EXPECT_EQ(Surface_GetHeight(static_cast<int32_t>(id)), 20) << "truncated";

    // The application surface takes its new size when the next frame is drawn.
    BuiltinRunState.applicationSurface = static_cast<int32_t>(Real("surface_create", {R(16), R(16)}));
    // For the application surface a result of 1 means only that the size was noted in Frame, with
    // 30.7 cut to 30. The surface itself stays 16 wide.
    EXPECT_EQ(Real("surface_resize", {R(BuiltinRunState.applicationSurface), R(30.7), R(40)}), 1);
    EXPECT_TRUE(Frame.ApplicationSurface.resizePending);
    EXPECT_EQ(Frame.ApplicationSurface.newWidth, 30);
    EXPECT_EQ(Frame.ApplicationSurface.newHeight, 40);
    EXPECT_EQ(Surface_Find(BuiltinRunState.applicationSurface)->width, 16) << "not yet";
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(TextureBuiltins, TargetsAreSetAndResetInPairs)
{
    const double id = Real("surface_create", {R(8), R(8)});
    const double second = Real("surface_create", {R(8), R(8)});
    EXPECT_EQ(Real("surface_set_target", {R(id + 0.9)}), 1) << "truncated";
    EXPECT_EQ(Surface_CurrentTarget(0), static_cast<int32_t>(id));
    // The clear colour has red in its low byte (0xAABBGGRR), while SurfacePixel gives 0xAARRGGBB.
    // The same opaque red is therefore 0xFF0000FF here and 0xFFFF0000 below.
    GR_Draw_Clear(0xFF0000FF);
    EXPECT_EQ(Real("surface_reset_target"), 1);
    EXPECT_EQ(Real("surface_reset_target"), 0) << "nothing left to reset";
    EXPECT_EQ(SurfacePixel(static_cast<int32_t>(id), 3, 3), 0xFFFF0000u);

    // An id without a surface is refused with 0, and the valid calls that follow still work.
    EXPECT_EQ(Real("surface_set_target", {R(id + 100)}), 0);
    EXPECT_EQ(Real("surface_set_target", {R(id)}), 1);
    EXPECT_EQ(Real("surface_set_target_ext", {R(1), R(second)}), 1);
    EXPECT_EQ(Surface_CurrentTarget(1), static_cast<int32_t>(second));
    // One reset ends the whole group of targets: slot 1, set by the _ext call, is empty again as
    // well.
    EXPECT_EQ(Real("surface_reset_target"), 1);
    EXPECT_EQ(Surface_CurrentTarget(1), -1);
}

TEST_F(TextureBuiltins, PixelsAreReadAsScriptColours)
{
    // FilledSurface takes 0xAARRGGBB, but scripts see red in the low byte, so the expected values
    // have red and blue swapped.
    const int32_t red = gfxtest::FilledSurface(4, 4, 0xFFFF0000);
    const int32_t mixed = gfxtest::FilledSurface(4, 4, 0x80123456);
    struct Case
    {
        int32_t id;
        double x, y;
        double pixel, pixelExt;
    };
    // 0x80123456 has red 0x12, green 0x34 and blue 0x56, which gives 0x563412, and 0x80563412 with
    // the alpha kept. 4278190335 is 0xFF0000FF, opaque red. Reading outside the surface gives 0
    // without a message.
    const Case cases[] = {
        {red, 1, 1, 255, 4278190335.0},
        {mixed, 2.5, 0.4, 0x563412, 0x80563412},
        {mixed, 9, 9, 0, 0}, // outside: nothing read
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Real("surface_getpixel", {R(c.id), R(c.x), R(c.y)}), c.pixel) << c.id << " " << c.x;
        EXPECT_EQ(Real("surface_getpixel_ext", {R(c.id), R(c.x), R(c.y)}), c.pixelExt) << c.id << " " << c.x;
    }
    EXPECT_EQ(errors.Reported(), "");
    // The result is the same 0 as for a point outside, so only the message tells the two apart.
    // The _ext form leaves its result undefined instead.
    EXPECT_EQ(Real("surface_getpixel", {R(red + 10), R(0), R(0)}), 0);
    EXPECT_TRUE(errors.Saw(NO_SURFACE));
    errors.Clear();
    EXPECT_EQ(Call("surface_getpixel_ext", {R(red + 10), R(0), R(0)}).Kind(), VALUE_UNDEFINED);
    EXPECT_TRUE(errors.Saw(NO_SURFACE));
}

TEST_F(TextureBuiltins, SurfacesAreSavedWithTheirAlpha)
{
    test::FileRoots roots;
    const int32_t id = gfxtest::FilledSurface(8, 4, 0x8000FF00); // half-transparent green
    (void)Call("surface_save", {R(id), S("whole.png")});
    (void)Call("surface_save_part", {R(id), S("part.png"), R(6.4), R(2), R(4), R(3)});
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<uint8_t> first, last; // RGBA of the first and last pixels
    };
    // The part starts at (6, 2), 6.4 losing its fraction, and is 4 x 3, so it covers columns 6 to
    // 9 and rows 2 to 4 of an 8 x 4 surface. Its first pixel lies inside; its last, (9, 4), lies
    // outside. The file keeps the full size asked for.
    const Case cases[] = {
        {"whole.png", 8, 4, {0, 0xFF, 0, 0x80}, {0, 0xFF, 0, 0x80}},
        {"part.png", 4, 3, {0, 0xFF, 0, 0x80}, {0, 0, 0, 0}}, // past the surface: zeros
    };
    for (const Case& c : cases) {
        const std::string text = test::ReadFile(roots.save + c.name);
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        // Has to be an ASSERT: after a failed read `rgba` could be empty, and the four-byte ranges
        // below would run past it.
        ASSERT_TRUE(imagemaker::ReadPngRgba({text.begin(), text.end()}, &width, &height, &rgba)) << c.name;
        EXPECT_EQ(width, c.width) << c.name;
        EXPECT_EQ(height, c.height) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 4), c.first) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(rgba.end() - 4, rgba.end()), c.last) << c.name;
    }
    errors.Clear();
    (void)Call("surface_save", {R(id), S("")});
    EXPECT_TRUE(errors.Saw("Trying to save surface to empty image file name."));
    errors.Clear();
    (void)Call("surface_save", {R(id + 9), S("none.png")});
    EXPECT_TRUE(errors.Saw(NO_SURFACE));
    // An empty text means that no image data was written under that name.
    EXPECT_EQ(test::ReadFile(roots.save + "none.png"), "");
}

TEST_F(TextureBuiltins, CopiesNeedBothSurfaces)
{
    // Blue target and red source, both opaque, so each pixel shows which surface it came from.
    const int32_t target = gfxtest::FilledSurface(8, 8, 0xFF0000FF);
    const int32_t source = gfxtest::FilledSurface(2, 2, 0xFFFF0000);
    (void)Call("surface_copy", {R(target), R(5), R(5), R(source)});
    // The 2 x 2 source at (5, 5) covers pixels 5 and 6 each way; 4 and 7 on either side have to
    // stay blue.
    EXPECT_EQ(SurfacePixel(target, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(SurfacePixel(target, 6, 6), 0xFFFF0000u);
    EXPECT_EQ(SurfacePixel(target, 4, 4), 0xFF0000FFu);
    EXPECT_EQ(SurfacePixel(target, 7, 7), 0xFF0000FFu);

    (void)Call("surface_copy_part", {R(target), R(0), R(0), R(source), R(1), R(1), R(4), R(4)});
    // The 4 x 4 region starts at (1, 1) of a 2 x 2 source, which leaves a single pixel. It lands
    // at (0, 0) and isn't stretched, so (1, 1) keeps its blue.
    EXPECT_EQ(SurfacePixel(target, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(SurfacePixel(target, 1, 1), 0xFF0000FFu) << "clipped to the source";
    EXPECT_EQ(errors.Reported(), "");

    (void)Call("surface_copy", {R(target), R(0), R(0), R(source + 5)});
    // Here the source is missing, and in the next call the target; either one alone has to be
    // reported.
    EXPECT_TRUE(errors.Saw(NO_SURFACE));
    errors.Clear();
    (void)Call("surface_copy_part", {R(target + 5), R(0), R(0), R(source), R(0), R(0), R(1), R(1)});
    EXPECT_TRUE(errors.Saw(NO_SURFACE));
}

} // namespace
