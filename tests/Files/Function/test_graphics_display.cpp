// The display, window and screen built-ins on a headless device with a fake
// 1920x1080 32-bit 60 Hz display: queries, mode changes and the device
// reset behind them, the window's settings (the ones this platform ignores
// included), and the screen saved as a PNG read back with libpng.
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Run/Run_Frame.h"
#include "GraphicsBuiltinTest.h"
#include "ImageMaker.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

// Each screen-saving test goes the same way: Paint() draws a known scene, a built-in writes it as
// a PNG under roots.save, ReadSaved() decodes that file, and Png::Pixel() gives colours to
// compare. The query and window tests need none of this; they call the built-ins by name and look
// at the answers or at the engine's global settings.
class DisplayBuiltins : public gfxtest::GraphicsBuiltins
{
protected:
    // The PNG written under `name` in the save folder, as RGBA bytes.
    struct Png
    {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        // Rows are packed at width * 4 bytes, so the byte offset is (y * width + x) * 4. Nothing
        // checks the range: x and y must lie inside the image, and the image must have been read
        // successfully. The stored bytes FF 00 00 FF (red, green, blue, alpha) come back as
        // 0xFFFF0000.
        uint32_t Pixel(int x, int y) const // 0xAARRGGBB
        {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                   static_cast<uint32_t>(p[1]) << 8 | p[2];
        }
    };
    // False means that the file gave no bytes or did not decode as a PNG, and `png` should not be
    // used then. The name is joined to roots.save as it stands, so it is relative and uses the
    // same text that was passed to the built-in.
    bool ReadSaved(const std::string& name, Png* png) const
    {
        const std::string text = test::ReadFile(roots.save + name);
        if (text.empty())
            return false;
        return imagemaker::ReadPngRgba({text.begin(), text.end()}, &png->width, &png->height, &png->rgba);
    }

    // Half-transparent green at the top-left, opaque red at (20..29, 5..9),
    // black elsewhere.
    static void Paint()
    {
        // The clear colour carries its alpha in the top byte, while the draw colours below are
        // 0xBBGGRR: 0x0000FF is red there.
        GR_Draw_Clear(0xFF000000);
        GR_Draw_SetAlpha(0.5f);
        GR_Draw_SetColour(0x00FF00);
        GR_Draw_Rectangle(0, 0, 3, 3, 0);
        // Back to full alpha, or the red rectangle would be blended too and the exact comparisons
        // with 0xFFFF0000 would fail.
        GR_Draw_SetAlpha(1.0f);
        GR_Draw_SetColour(0x0000FF);
        GR_Draw_Rectangle(20, 5, 29, 9, 0);
    }

    // A member, so gtest builds it anew with the fixture for each test. The last test relies on
    // that when it expects an empty save folder.
    test::FileRoots roots;
};

TEST_F(DisplayBuiltins, QueriesAnswerTheDisplayAndTheWindow)
{
    struct Case
    {
        const char* name;
        double expected;
    };
    const Case cases[] = {
        {"display_get_width", 1920},   {"display_get_height", 1080},   {"display_get_colordepth", 32},
        {"display_get_frequency", 60}, {"display_get_orientation", 0}, {"window_get_width", WIDTH},
        {"window_get_height", HEIGHT}, {"window_get_fullscreen", 0},   {"window_get_visible", 1},
        {"window_get_showborder", 0},  {"window_get_showicons", 0},    {"window_get_stayontop", 0},
        {"window_get_sizeable", 0},
    };
    // Each query takes no arguments and must answer a real; the name in the message tells which
    // row failed.
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name), c.expected) << c.name;
}

// Each setter is given the opposite of what its getter answers by default, so a setting that did
// take effect would show in the checks at the end.
TEST_F(DisplayBuiltins, TheIgnoredWindowSettingsKeepTheirAnswers)
{
    for (const char* setter : {"window_set_visible", "window_set_showborder", "window_set_showicons",
                               "window_set_stayontop", "window_set_sizeable"}) {
        // Visible starts at 1 and is set to 0; the others start at 0 and are set to 1.
        const ScriptValue value = MakeReal(std::string(setter) == "window_set_visible" ? 0 : 1);
        EXPECT_EQ(Call(setter, {value}).Kind(), VALUE_UNDEFINED) << setter << " has no result";
    }
    (void)Call("window_default");
    (void)Call("window_view_mouse_set", {R(0), R(5), R(5)});
    (void)Call("window_views_mouse_set", {R(5), R(5)});
    EXPECT_EQ(Real("window_get_visible"), 1);
    EXPECT_EQ(Real("window_get_showborder"), 0);
    EXPECT_EQ(Real("window_get_stayontop"), 0);
    // One check covers all the calls above, window_default and the two mouse setters included:
    // being ignored is not an error.
    EXPECT_EQ(errors.Reported(), "");
}

// A surface serves as the probe for a device reset, because a reset frees it. Asking for the mode
// the display already has answers 1 and another mode answers 0, but the set calls reset the device
// in both cases. The test calls answer the same way and leave the surface alive.
TEST_F(DisplayBuiltins, ModeChangesAnswerTheDesktopAndResetTheDeviceAlways)
{
    struct Case
    {
        const char* name;
        std::vector<double> args;
        double expected;
        // Whether the surface made just before the call must be gone after it.
        bool resets;
    };
    const Case cases[] = {
        {"display_set_size", {1920, 1080}, 1, true},
        {"display_set_size", {1024, 768}, 0, true},
        {"display_set_size", {1920.5, 1080.4}, 1, true}, // halves to even: 1920
        {"display_set_colordepth", {32}, 1, true},
        {"display_set_colordepth", {16}, 0, true},
        {"display_set_frequency", {60}, 1, true},
        {"display_set_frequency", {75}, 0, true},
        {"display_set_all", {1920, 1080, 60, 32}, 1, true},
        {"display_set_all", {800, 600, 60, 32}, 0, true},
        {"display_test_all", {1920, 1080, 60, 32}, 1, false},
        {"display_test_all", {1920, 1080, 75, 32}, 0, false},
    };
    for (const Case& c : cases) {
        // Made anew for each case, since the case before may have freed the last one.
        const double surface = Real("surface_create", {R(8), R(8)});
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        EXPECT_EQ(Real(c.name, args), c.expected) << c.name;
        EXPECT_EQ(Real("surface_exists", {R(surface)}), c.resets ? 0 : 1)
            << c.name << ": a device reset frees every surface";
    }
}

TEST_F(DisplayBuiltins, DisplayResetSetsTheNextResetsSettingsAndStartsIt)
{
    struct Case
    {
        double antialias, vsync;
        int32_t expectedAntialias;
        bool expectedVsync;
    };
    const Case cases[] = {
        {4.7, 1, 4, true},  // truncated
        {0, 0.5, 0, false}, // 0.5 truncates to 0: off
        {260, 2, 4, true},  // the low 8 bits of 260
        {3, -1, 0, false},  // not a sample count: none
        {16.99, 0.99, 16, false},
    };
    for (const Case& c : cases) {
        // Zeroed so that the 1 found below can come from this call alone and not from the case
        // before.
        MainLoop.ResizeCountdown = 0;
        EXPECT_EQ(Real("display_reset", {R(c.antialias), R(c.vsync)}), 0);
        EXPECT_EQ(DeviceSettings.antialias, c.expectedAntialias) << c.antialias;
        EXPECT_EQ(DeviceSettings.vsync, c.expectedVsync) << c.vsync;
        EXPECT_EQ(MainLoop.ResizeCountdown, 1) << "the next frame resets the device";
    }
}

// The setters do not share one conversion: size limits truncate toward zero, the cursor rounds
// with halves to even, and fullscreen is a switch that turns on at 0.5.
TEST_F(DisplayBuiltins, WindowSettersConvertTheirArguments)
{
    (void)Call("window_set_min_width", {R(99.9)});
    (void)Call("window_set_max_width", {R(-5.5)});
    (void)Call("window_set_min_height", {R(40.5)});
    (void)Call("window_set_max_height", {R(600)});
    EXPECT_EQ(WindowLimits.minWidth, 99) << "truncated";
    // Truncation goes toward zero, so -5.5 gives -5 and not -6. The negative limit is stored as
    // given.
    EXPECT_EQ(WindowLimits.maxWidth, -5);
    EXPECT_EQ(WindowLimits.minHeight, 40);
    EXPECT_EQ(WindowLimits.maxHeight, 600);

    struct Case
    {
        double cursor, expected;
    };
    // 1.5 and 2.5 both give 2, which tells halves-to-even apart from truncation and from rounding
    // halves up.
    for (const Case c : {Case{1.5, 2}, Case{2.5, 2}, Case{-3.4, -3}, Case{-1, -1}}) {
        (void)Call("window_set_cursor", {R(c.cursor)});
        EXPECT_EQ(Real("window_get_cursor"), c.expected) << c.cursor;
    }

    (void)Call("window_set_colour", {R(0x123456)});
    EXPECT_EQ(Real("window_get_color"), 0x123456);
    (void)Call("window_set_color", {R(0xFFFFFF)});
    EXPECT_EQ(Real("window_get_colour"), 0xFFFFFF) << "unsigned, without the alpha";

    (void)Call("window_set_fullscreen", {R(0.5)});
    EXPECT_EQ(Real("window_get_fullscreen"), 1);
    EXPECT_EQ(MainLoop.ResizeCountdown, 1) << "the next frame resets the device";
    (void)Call("window_set_fullscreen", {R(0.49999999999)});
    // In single precision 0.49999999999 would become exactly 0.5 and switch fullscreen on, so the
    // 0 proves that the value is not narrowed first.
    EXPECT_EQ(Real("window_get_fullscreen"), 0) << "compared in double precision";
}

// Ownership is the point here: the answer must own its text apart from the stored caption, so that
// releasing one leaves the other whole.
TEST_F(DisplayBuiltins, TheCaptionIsATextKeptAsACopy)
{
    (void)Call("window_set_caption", {S("Brimbolt - level 1")});
    {
        // The inner block ends the result's life before the second query, which would show a
        // caption that shared its memory with the answer.
        test::Result caption = Call("window_get_caption");
        EXPECT_EQ(caption.Text(), "Brimbolt - level 1");
    } // the answer released here
    EXPECT_EQ(Call("window_get_caption").Text(), "Brimbolt - level 1") << "releasing the answer keeps the caption";

    for (ScriptValue wrong : {MakeReal(5), MakeUndefined()}) {
        // Cleared in each round, so that the report seen next belongs to this argument and not to
        // the one before.
        errors.Clear();
        (void)Call("window_set_caption", {wrong});
        EXPECT_TRUE(errors.Saw("Illegal argument type, expected a string"));
        // A rejected argument leaves the earlier caption in place.
        EXPECT_EQ(Call("window_get_caption").Text(), "Brimbolt - level 1");
    }
}

// The first four reals are the visible part of the asked rectangle and the last four are the
// display's own, both as corners and not as sizes. Each corner is truncated and cut to the
// display: (-100, -50, 20.9, 30) becomes (0, 0, 20, 30). A rectangle wholly outside gives four
// zeros but still lists the display.
TEST_F(DisplayBuiltins, VisibleRectsGiveEightRealsPerDisplay)
{
    Display_EnumerateAdapters();
    // The expected lists hold eight values, which is right for exactly one display, so the test
    // stops here with any other number.
    ASSERT_EQ(DisplayAdapters.size(), 1u);
    struct Case
    {
        std::vector<double> rect;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {{100, 50, 300, 200}, {100, 50, 300, 200, 0, 0, 1920, 1080}},
        {{-100, -50, 20.9, 30}, {0, 0, 20, 30, 0, 0, 1920, 1080}},
        {{1900, 1000, 2500, 1500}, {1900, 1000, 1920, 1080, 0, 0, 1920, 1080}},
        {{2000, 0, 2100, 10}, {0, 0, 0, 0, 0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        test::Result rects = Call("window_get_visible_rects", {R(c.rect[0]), R(c.rect[1]), R(c.rect[2]), R(c.rect[3])});
        EXPECT_EQ(Reals(rects), c.expected) << c.rect[0] << "," << c.rect[1];
    }
}

TEST_F(DisplayBuiltins, ScreenSaveWritesTheWholeScreenOpaque)
{
    Paint();
    (void)Call("screen_save", {S("shots/screen.png")});
    Png png;
    // Fatal on failure, because the pixel reads below would index an empty buffer.
    ASSERT_TRUE(ReadSaved("shots/screen.png", &png)) << "written into the save folder, its folder made";
    EXPECT_EQ(png.width, WIDTH);
    EXPECT_EQ(png.height, HEIGHT);
    EXPECT_EQ(png.Pixel(25, 7), 0xFFFF0000u);
    EXPECT_EQ(png.Pixel(40, 40), 0xFF000000u);
    // (1, 1) was drawn at half alpha, so it is the place where a save that copied the screen's
    // alpha unchanged could differ from 0xFF.
    EXPECT_EQ(png.Pixel(1, 1) >> 24, 0xFFu) << "the alpha is made opaque";
    EXPECT_EQ(png.Pixel(1, 1) & 0x00FF00FFu, 0u);
    // Half of 255 is 127.5; the margin of 2 leaves room for how the alpha and the blend are
    // rounded.
    EXPECT_NEAR(static_cast<int>((png.Pixel(1, 1) >> 8) & 0xFF), 128, 2) << "half green over black";
}

// The arguments are x, y, width and height. A negative start is cut off the size, so x -10 with
// width 40 leaves 30 columns from 0. Red's place in the file is its screen place less the cut
// start: for (15, 3) it is 20 - 15 = 5 and 5 - 3 = 2.
TEST_F(DisplayBuiltins, ScreenSavePartCutsTheRectangleToTheScreen)
{
    Paint();
    struct Case
    {
        std::vector<double> rect;
        int width, height;
        int redX, redY; // where (20, 5) lands
    };
    // The last row has a start and width whose sum, 4294966000, does not fit a signed 32-bit
    // integer, so the cut must hold up for such values too.
    const Case cases[] = {
        {{15, 3, 10, 4}, 10, 4, 5, 2},
        {{-10, 0, 40, 20}, 30, 20, 20, 5},                   // x below 0: the width shrinks
        {{10, -2, 20, 10}, 20, 8, 10, 5},                    // likewise y
        {{20, 5, 1000, 1000}, WIDTH - 20, HEIGHT - 5, 0, 0}, // cut at the right and bottom
        {{19.5, 4.5, 2.5, 2.5}, 2, 2, 0, 1},                 // halves to even: (20, 4), 2 x 2
        {{2147483000, 0, 2147483000, 10}, 0, 0, 0, 0},       // past the screen: nothing
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file name for each case, so that an image saved earlier cannot pass for the result of
        // this one.
        const std::string name = "part" + std::to_string(n++) + ".png";
        (void)Call("screen_save_part", {S(name.c_str()), R(c.rect[0]), R(c.rect[1]), R(c.rect[2]), R(c.rect[3])});
        Png png;
        // Width 0 marks a case in which no file may appear; its other numbers are not used.
        if (c.width == 0) {
            EXPECT_FALSE(ReadSaved(name, &png)) << name << ": nothing saved";
            continue;
        }
        ASSERT_TRUE(ReadSaved(name, &png)) << name;
        EXPECT_EQ(png.width, c.width) << name;
        EXPECT_EQ(png.height, c.height) << name;
        EXPECT_EQ(png.Pixel(c.redX, c.redY), 0xFFFF0000u) << name;
    }
    EXPECT_EQ(errors.Reported(), "") << "a rectangle off the screen is not reported";

    // The case of the edge-case list: x -10, width 20 leaves 10 x 20 at (0, 0).
    (void)Call("screen_save_part", {S("edge.png"), R(-10), R(0), R(20), R(20)});
    Png edge;
    ASSERT_TRUE(ReadSaved("edge.png", &edge));
    EXPECT_EQ(edge.width, 10);
    EXPECT_EQ(edge.height, 20);
    // The painted half-transparent corner lies here, so the partial save must make the alpha
    // opaque as well.
    EXPECT_EQ(edge.Pixel(0, 0) >> 24, 0xFFu);
}

// A wrong type is treated like an empty name: both built-ins give the same report for all three
// kinds.
TEST_F(DisplayBuiltins, ScreenSavingWithoutANameReportsAndSavesNothing)
{
    // An empty text, a number and nothing at all.
    const auto name = [](int kind) { return kind == 0 ? S("") : kind == 1 ? R(3) : MakeUndefined(); };
    for (int kind = 0; kind < 3; ++kind) {
        errors.Clear();
        (void)Call("screen_save", {name(kind)});
        EXPECT_TRUE(errors.Saw("Trying to save screen to empty image file name.")) << kind;
        // Cleared between the two calls, or the report of screen_save would satisfy the check on
        // screen_save_part.
        errors.Clear();
        (void)Call("screen_save_part", {name(kind), R(0), R(0), R(4), R(4)});
        EXPECT_TRUE(errors.Saw("Trying to save screen to empty image file name.")) << kind;
    }
    // Checked once after all six calls: none of them may have left a file or a folder behind.
    EXPECT_TRUE(std::filesystem::is_empty(roots.save));
}

} // namespace
