// The drawing and colour built-ins of the "Graphic.." group, called by name
// through CallBuiltin on a headless device: colour values, the draw state,
// every shape drawn and read back with draw_getpixel, the argument
// conversions that decide a pixel (trunc, round32, single-precision
// switches), path drawing, and the checked switches.
#include "BuiltinTestSupport.h"
#include "GraphicsTestSupport.h"

#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Run/Run_Frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

// Colours as scripts give them (0xBBGGRR).
constexpr uint32_t C_WHITE = 0xFFFFFF, C_RED = 0x0000FF, C_GREEN = 0x00FF00, C_BLUE = 0xFF0000, C_BLACK = 0x000000;

// Every test starts with a 32 x 32 headless screen, freshly registered graphics built-ins, an
// initialised draw state and an open frame. Built-ins are called by name, as scripts do, and their
// effect is checked in one of two ways: by reading pixels with draw_getpixel, or by capturing the
// vertex reservations of the batch and decoding their bytes. The state touched is global, so
// TearDown() puts it back for the next test.
class GraphicsDrawing : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        // The table is emptied before the group is registered, so names left by an earlier test
        // cannot answer a lookup here.
        FreeBuiltins();
        RegisterGraphicsBuiltins();
        GR_Draw_Init();
        // A fatal failure in SetUp makes gtest skip the test body, so nothing is drawn without a
        // frame; TearDown still runs.
        ASSERT_TRUE(Start_Frame());
    }
    void TearDown() override
    {
        // The batch holds the address of `captured`, which dies with the fixture, so the capture
        // is ended before anything else.
        GR_Batch_Capture(nullptr);
        FreeBuiltins();
        Render_Reset();
        GR_Draw_Init();
        // A global that the test of the checked switches turns off; set here so that it is on
        // again even if that test stopped halfway.
        MainLoop.DrawEventsEnabled = true;
        // Paths live in a global table too, and a test that expects path 0 to be missing depends
        // on its being empty.
        Path_FreeAll();
        HeadlessRun::TearDown();
    }

    // The call's answer (the result released); Undefined when none was set.
    static ScriptValue Call(const char* name, std::vector<ScriptValue> args)
    {
        ScriptValue result = test::CallBuiltinNamed(name, std::move(args));
        // A real holds its value in itself and survives the release below. Any other kind might
        // point at memory that the release gives up, so it is handed back as Undefined.
        const ScriptValue copy = result.kind == VALUE_REAL ? result : MakeUndefined();
        ReleaseValue(&result);
        return copy;
    }
    static double Real(const char* name, std::vector<ScriptValue> args)
    {
        const ScriptValue v = Call(name, std::move(args));
        EXPECT_EQ(v.kind, VALUE_REAL) << name;
        // NaN equals nothing, itself included, so a caller's EXPECT_EQ fails as well when the
        // answer was not a real.
        return v.kind == VALUE_REAL ? v.real : std::nan("");
    }
    // The script colour of a pixel, read back through the built-in.
    static uint32_t Pixel(int x, int y) { return static_cast<uint32_t>(Real("draw_getpixel", {R(x), R(y)})); }
    // Clears to black and sets the draw colour and alpha.
    static void Fresh(uint32_t colour = C_WHITE)
    {
        Call("draw_clear", {R(C_BLACK)});
        Call("draw_set_colour", {R(colour)});
        // The blend mode and the colour write switches are left alone here, so a test that changes
        // them must set them back itself.
        Call("draw_set_alpha", {R(1)});
    }

    // Colour of vertex `i` of reservation `n` (any vertex layout).
    uint32_t VertexColour(size_t n, int i) const
    {
        // at() throws when fewer reservations were captured than expected, instead of reading past
        // the end.
        const BatchReservation& r = captured.at(n);
        const size_t stride = GR_VertexStride(r.format);
        uint32_t colour = 0;
        // The colour lies 12 bytes into the vertex in each layout, after the position, so only the
        // stride depends on the format. memcpy is used because the byte buffer promises no
        // alignment for a 32-bit read.
        std::memcpy(&colour, r.bytes.data() + static_cast<size_t>(i) * stride + 12, 4);
        return colour;
    }
    std::pair<float, float> VertexAt(size_t n, int i) const
    {
        const BatchReservation& r = captured.at(n);
        const size_t stride = GR_VertexStride(r.format);
        float xy[2];
        // The first 8 bytes of a vertex are x and y as two floats.
        std::memcpy(xy, r.bytes.data() + static_cast<size_t>(i) * stride, 8);
        return {xy[0], xy[1]};
    }

    // Stays empty until a test passes its address to GR_Batch_Capture; from then on reservations
    // are added in drawing order.
    std::vector<BatchReservation> captured;
};

// ---------------------------------------------------------------------------
// Registration

TEST_F(GraphicsDrawing, BothSpellingsAreOneRoutineAndNoneIsAPlaceholder)
{
    // Turns a name into its routine's address. An unknown name fails the check and gives null, so
    // Builtin_Get is not asked for an id that was not found.
    const auto routine = [](const char* name) {
        int32_t id = FUNCTION_ID_NONE;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        return id == FUNCTION_ID_NONE ? nullptr : Builtin_Get(id)->routine;
    };
    // Each row lists names that must lead to one routine; make_color has four because the _rgb
    // forms share it.
    const std::vector<std::vector<const char*>> twins = {
        {"draw_set_color", "draw_set_colour"},
        {"draw_get_color", "draw_get_colour"},
        {"make_color", "make_colour", "make_color_rgb", "make_colour_rgb"},
        {"make_color_hsv", "make_colour_hsv"},
        {"color_get_red", "colour_get_red"},
        {"color_get_green", "colour_get_green"},
        {"color_get_blue", "colour_get_blue"},
        {"color_get_hue", "colour_get_hue"},
        {"color_get_saturation", "colour_get_saturation"},
        {"color_get_value", "colour_get_value"},
        {"merge_color", "merge_colour"},
        {"draw_set_color_write_enable", "draw_set_colour_write_enable"},
        {"draw_point_color", "draw_point_colour"},
        {"draw_line_color", "draw_line_colour"},
        {"draw_line_width_color", "draw_line_width_colour"},
        {"draw_rectangle_color", "draw_rectangle_colour"},
        {"draw_roundrect_color", "draw_roundrect_colour"},
        {"draw_roundrect_color_ext", "draw_roundrect_colour_ext"},
        {"draw_triangle_color", "draw_triangle_colour"},
        {"draw_circle_color", "draw_circle_colour"},
        {"draw_ellipse_color", "draw_ellipse_colour"},
        {"draw_vertex_color", "draw_vertex_colour"},
        {"draw_vertex_texture_color", "draw_vertex_texture_colour"},
    };
    for (const std::vector<const char*>& names : twins) {
        const BuiltinRoutine first = routine(names[0]);
        for (const char* name : names)
            EXPECT_EQ(routine(name), first) << name << " and " << names[0];
        // Needed besides the comparison: a row whose names were all unknown would agree on null
        // and pass.
        EXPECT_NE(first, nullptr) << names[0];
    }
}

// ---------------------------------------------------------------------------
// Colour values

TEST_F(GraphicsDrawing, ColourValues)
{
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        double answer;
    };
    // The maker computes red + green * 256 + blue * 65536 in 32 bits, with no part held to 0..255.
    // Thus red 256 spills into green, and 7 with green 1 gives 7 + 256 = 263.
    std::vector<Case> cases;
    cases.push_back({"make_colour_rgb", {R(255), R(0), R(0)}, 255});
    cases.push_back({"make_colour_rgb", {R(0), R(0), R(255)}, 16711680});
    cases.push_back({"make_colour_rgb", {R(256), R(0), R(0)}, 256}); // no masking
    cases.push_back({"make_colour_rgb", {R(1.9), R(0), R(0)}, 1});   // truncated
    cases.push_back({"make_colour_rgb", {R(-1.9), R(0), R(0)}, -1});
    // 32768 * 65536 is 2 to the 31st, one more than the largest signed 32-bit value, so it wraps
    // to the smallest.
    cases.push_back({"make_colour_rgb", {R(0), R(0), R(32768)}, -2147483648.0}); // 32-bit wrap
    cases.push_back({"make_colour_rgb", {R(4294967295.0), R(0), R(0)}, -1});     // low 32 bits of the 64
    cases.push_back({"make_color", {MakeInt32(7), MakeInt64(1), R(0)}, 263});    // integers by their kind
    cases.push_back({"make_colour", {S("255"), R(0), R(0)}, 0});                 // a text is no number
    cases.push_back({"make_colour_hsv", {R(0), R(255), R(255)}, C_RED});
    // Hue runs over 0..255 for the full circle: blue at 240 degrees is 240 / 360 * 255 = 170.
    cases.push_back({"make_colour_hsv", {R(170), R(255), R(255)}, C_BLUE});
    cases.push_back({"make_colour_hsv", {R(426), R(255), R(255)}, C_BLUE});     // the low byte: 170
    // 255.5 rounds to the even 256, whose low byte is 0; without saturation the hue no longer
    // matters and full value gives white.
    cases.push_back({"make_colour_hsv", {R(84.5), R(255.5), R(255)}, C_WHITE}); // saturation 256: low byte 0
    cases.push_back({"colour_get_red", {R(0x123456)}, 0x56});
    cases.push_back({"colour_get_green", {R(0x123456)}, 0x34});
    cases.push_back({"colour_get_blue", {R(0x123456)}, 0x12});
    // The remainder keeps the sign of the number divided, as in C++, so a negative colour gives a
    // negative part: -1 remainder 256 is -1.
    cases.push_back({"colour_get_red", {R(-1)}, -1});
    cases.push_back({"colour_get_green", {R(-65536)}, 0}); // -256 remainder 256
    // -65536 / 65536 is -1, and its remainder by 256 is again -1.
    cases.push_back({"colour_get_blue", {R(-65536)}, -1});
    cases.push_back({"colour_get_red", {R(2.5)}, 2}); // halves to even
    cases.push_back({"colour_get_red", {R(3.5)}, 4});
    cases.push_back({"colour_get_hue", {R(C_BLUE)}, 170});
    cases.push_back({"colour_get_saturation", {R(0x808080)}, 0});
    cases.push_back({"colour_get_value", {R(0x808080)}, 128});
    // Magenta is at 300 degrees, which is 212.5 on this scale, and the expected answer is the 213
    // above it.
    cases.push_back({"colour_get_hue", {R(0xFF00FF)}, 213});
    // Each channel is mixed by itself: red goes from 255 to 0 and blue from 0 to 255, both 127.5
    // halfway.
    cases.push_back({"merge_colour", {R(C_RED), R(C_BLUE), R(0.5)}, 0x800080}); // 127.5 to even: 128
    cases.push_back({"merge_colour", {R(C_RED), R(C_BLUE), R(0)}, C_RED});
    // At amount 1 the second colour is answered whole, whatever the first one was rounded to.
    cases.push_back({"merge_colour", {R(254.6), R(C_BLUE), R(1)}, C_BLUE});
    for (Case& c : cases) {
        const std::string label = c.name + std::string(" case ") + std::to_string(&c - cases.data());
        // The arguments are moved out of the table, so each case can be run once; the label was
        // built beforehand.
        EXPECT_EQ(Real(c.name, std::move(c.args)), c.answer) << label;
    }
}

// C++ callers and scripts must get the same colour from the same parts, the wrapped and negative
// ones included, so each row goes through both ways.
TEST_F(GraphicsDrawing, TheDirectColourMakerWrapsLikeTheBuiltIn)
{
    struct Case
    {
        int32_t red, green, blue, colour;
    };
    const Case cases[] = {
        {255, 0, 0, 255},         {0, 0, 255, 16711680}, {256, 0, 0, 256},
        {0, 0, 32768, INT32_MIN}, {-1, 0, 0, -1},        {255, 255, 255, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeColourRGB(c.red, c.green, c.blue), c.colour) << c.red << "," << c.green << "," << c.blue;
        EXPECT_EQ(Real("make_colour_rgb", {R(c.red), R(c.green), R(c.blue)}), c.colour);
    }
}

// ---------------------------------------------------------------------------
// The draw state and the render state

TEST_F(GraphicsDrawing, TheDrawColourLosesItsAlphaByteWhenRead)
{
    EXPECT_EQ(Call("draw_set_colour", {R(0x123456)}).kind, VALUE_UNDEFINED) << "no answer";
    Call("draw_set_alpha", {R(0.5)});
    EXPECT_EQ(Real("draw_get_colour", {}), 0x123456);
    // The alpha is kept as a byte: 0.5 * 255 = 127.5 becomes 127, and reading gives 127 / 255,
    // about 0.498 and not 0.5.
    EXPECT_FLOAT_EQ(static_cast<float>(Real("draw_get_alpha", {})), 127.0f / 255.0f);
    // The value fills all 32 bits, the alpha byte included; the getter must still answer just the
    // lower 24.
    Call("draw_set_color", {R(4294967295.0)}); // trunc keeps the low 32 bits
    EXPECT_EQ(Real("draw_get_color", {}), 0xFFFFFF);
    Call("draw_set_colour", {R(16777215.9)});
    EXPECT_EQ(Real("draw_get_colour", {}), 0xFFFFFF) << "truncated, not rounded up to 0x1000000";
}

TEST_F(GraphicsDrawing, AlphaTestSwitchesAboveAHalfAndItsReferenceRounds)
{
    struct Case
    {
        double on;
        double answer;
    };
    // Exactly 0.5 leaves the test off, unlike the outline switches of the shapes, which are
    // already on at 0.5.
    for (const Case c : {Case{0.51, 1}, Case{0.5, 0}, Case{1, 1}, Case{0, 0}}) {
        EXPECT_EQ(Call("draw_set_alpha_test", {R(c.on)}).kind, VALUE_UNDEFINED);
        EXPECT_EQ(Real("draw_get_alpha_test", {}), c.answer) << c.on;
    }
    // 127.5 and 128.5 both become 128: halves go to the even neighbour.
    for (const auto& [given, kept] : {std::pair{127.5, 128.0}, std::pair{128.5, 128.0}, std::pair{0.0, 0.0}}) {
        Call("draw_set_alpha_test_ref_value", {R(given)});
        EXPECT_EQ(Real("draw_get_alpha_test_ref_value", {}), kept) << given;
    }
}

TEST_F(GraphicsDrawing, ColourWriteAndBlendModesReachThePixels)
{
    // Red held back by a switch of exactly 0.5 (on only above it).
    Fresh();
    // With red held back, white leaves only blue and green: 0xFFFF00 in the 0xBBGGRR order.
    Call("draw_set_colour_write_enable", {R(0.5), R(1), R(1), R(1)});
    Call("draw_rectangle", {R(4), R(4), R(20), R(20), R(0)});
    EXPECT_EQ(Pixel(10, 10), 0xFFFF00u);
    // Switched on again at once, because the next two parts of the test draw and expect red.
    Call("draw_set_color_write_enable", {R(1), R(1), R(1), R(1)});

    // Additive blending (0.6 rounds to mode 1): 0x80 + 0x80 saturates.
    Call("draw_clear", {R(0x000080)});
    Call("draw_set_colour", {R(0x000080)});
    // 0x80 + 0x80 is 0x100, which the target holds at 0xFF; a wrap would give 0 and plain drawing
    // 0x80.
    Call("draw_set_blend_mode", {R(0.6)});
    Call("draw_rectangle", {R(4), R(4), R(20), R(20), R(0)});
    EXPECT_EQ(Pixel(10, 10), 0x0000FFu);
    // Mode 0 brings normal blending back, which Fresh() would not do.
    Call("draw_set_blend_mode", {R(0)});

    // Factors of their own: one (2) and one add red to green.
    Call("draw_clear", {R(C_GREEN)});
    Call("draw_set_colour", {R(C_RED)});
    // 2.4 rounds to 2, so source and target both count in full: red 0x0000FF plus green 0x00FF00
    // is 0x00FFFF.
    Call("draw_set_blend_mode_ext", {R(2), R(2.4)});
    Call("draw_rectangle", {R(4), R(4), R(20), R(20), R(0)});
    EXPECT_EQ(Pixel(10, 10), 0x00FFFFu);
    Call("draw_set_blend_mode", {R(0)});
}

// ---------------------------------------------------------------------------
// Clearing and reading back

TEST_F(GraphicsDrawing, ClearsAndPixelsReadBack)
{
    Call("draw_clear", {R(0x0000FF)});
    // The same red in the two orders: 0x0000FF to a script, 0xFFFF0000 on the device.
    EXPECT_EQ(gfxtest::BackBufferPixel(3, 3), 0xFFFF0000u) << "opaque red on the device";
    EXPECT_EQ(Real("draw_getpixel", {R(3), R(3)}), 255);
    // With the top bit set, a signed reading of the value would be negative; the script must get
    // the positive number.
    EXPECT_EQ(Real("draw_getpixel_ext", {R(3), R(3)}), 4278190335.0) << "0xFF0000FF, unsigned";

    Call("draw_clear_alpha", {R(C_GREEN), R(0.5)});
    // The alpha 0.5 is stored as 127, which is 0x7F. The whole screen has one colour, so the
    // fractional coordinates need only land inside it.
    EXPECT_EQ(Real("draw_getpixel_ext", {R(3.4), R(2.6)}), static_cast<double>(0x7F00FF00u));
    EXPECT_EQ(Real("draw_getpixel", {R(31), R(31)}), C_GREEN);
    // Plain 0 has no alpha either, which tells it from any pixel of the screen as cleared here.
    EXPECT_EQ(Real("draw_getpixel_ext", {R(40), R(3)}), 0) << "outside the screen";
}

// ---------------------------------------------------------------------------
// Shapes drawn: each case on a black screen in a white draw colour, with
// two pixels read back. The colour arguments pass through round32 (254.6
// gives pure red), outlines through a switch tested in single precision.

TEST_F(GraphicsDrawing, ShapesDrawWhereTheirArgumentsSay)
{
    // Truncation would give 254, so a probe that finds pure 0x0000FF also proves the rounding.
    const ScriptValue red = R(254.6);
    struct Probe
    {
        int x, y;
        uint32_t colour;
    };
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        // Two places to look: in most rows one that the shape must cover and one it must leave
        // black, so that neither a missing nor an oversized shape passes.
        Probe a, b;
    };
    std::vector<Case> cases;
    cases.push_back({"draw_rectangle", {R(4), R(4), R(20), R(20), R(0)}, {12, 12, C_WHITE}, {22, 12, C_BLACK}});
    // An outline leaves the middle black and colours the edge at x = 4.
    cases.push_back({"draw_rectangle", {R(4), R(4), R(20), R(20), R(0.5)}, {12, 12, C_BLACK}, {4, 12, C_WHITE}});
    cases.push_back({"draw_rectangle", {R(4), R(4), R(20), R(20), R(0.49)}, {12, 12, C_WHITE}, {4, 12, C_WHITE}});
    // 0.4999999999 is 0.5 in single precision: an outline.
    cases.push_back(
        {"draw_rectangle", {R(4), R(4), R(20), R(20), R(0.4999999999)}, {12, 12, C_BLACK}, {4, 12, C_WHITE}});
    cases.push_back({"draw_rectangle_colour",
                     {R(4), R(4), R(20), R(20), red, red, red, red, R(0)},
                     {12, 12, C_RED},
                     {22, 12, C_BLACK}});
    // The corner (4, 4) stays black because it is rounded off; with radii of 2 in the next row,
    // (6, 6) is already inside.
    cases.push_back({"draw_roundrect", {R(4), R(4), R(28), R(28), R(0)}, {16, 16, C_WHITE}, {4, 4, C_BLACK}});
    cases.push_back(
        {"draw_roundrect_ext", {R(4), R(4), R(28), R(28), R(2), R(2), R(0)}, {16, 16, C_WHITE}, {6, 6, C_WHITE}});
    cases.push_back(
        {"draw_roundrect_colour", {R(4), R(4), R(28), R(28), red, red, R(0)}, {16, 16, C_RED}, {4, 4, C_BLACK}});
    cases.push_back({"draw_roundrect_colour_ext",
                     {R(4), R(4), R(28), R(28), R(2), R(2), red, red, R(0)},
                     {6, 6, C_RED},
                     {30, 16, C_BLACK}});
    // The long side runs along x + y = 32, so (6, 6) is inside and (26, 26) beyond it.
    cases.push_back(
        {"draw_triangle", {R(2), R(2), R(30), R(2), R(2), R(30), R(0)}, {6, 6, C_WHITE}, {26, 26, C_BLACK}});
    cases.push_back({"draw_triangle_colour",
                     {R(2), R(2), R(30), R(2), R(2), R(30), red, red, red, R(0)},
                     {6, 6, C_RED},
                     {26, 26, C_BLACK}});
    // (16, 27) is 11 below the centre and so outside the radius of 8, for the filled circle and
    // for the outline.
    cases.push_back({"draw_circle", {R(16), R(16), R(8), R(0)}, {16, 16, C_WHITE}, {16, 27, C_BLACK}});
    cases.push_back({"draw_circle", {R(16), R(16), R(8), R(1)}, {16, 16, C_BLACK}, {16, 27, C_BLACK}}); // an outline
    cases.push_back({"draw_circle_colour", {R(16), R(16), R(8), red, red, R(0)}, {16, 16, C_RED}, {16, 27, C_BLACK}});
    // The ellipse spans y 8 to 24, so (16, 4) is clear above it although it lies in its middle
    // column.
    cases.push_back({"draw_ellipse", {R(4), R(8), R(28), R(24), R(0)}, {16, 16, C_WHITE}, {16, 4, C_BLACK}});
    cases.push_back(
        {"draw_ellipse_colour", {R(4), R(8), R(28), R(24), red, red, R(0)}, {16, 16, C_RED}, {16, 4, C_BLACK}});
    // A width of 6 reaches 3 to each side of y = 16, far short of y = 24.
    cases.push_back({"draw_line_width", {R(2), R(16), R(30), R(16), R(6)}, {16, 16, C_WHITE}, {16, 24, C_BLACK}});
    cases.push_back(
        {"draw_line_width_colour", {R(2), R(16), R(30), R(16), R(6), red, red}, {16, 16, C_RED}, {16, 24, C_BLACK}});
    // (26, 16) is on the shaft's line near the tip at x = 30; (26, 6) is 10 above it, out of reach
    // of a head of size 8.
    cases.push_back({"draw_arrow", {R(2), R(16), R(30), R(16), R(8)}, {26, 16, C_WHITE}, {26, 6, C_BLACK}});
    // The switch swaps the edges: at 0.5 the top left is white and the bottom right grey, at 0.49
    // the top left is the grey one.
    cases.push_back({"draw_button", {R(2), R(2), R(30), R(30), R(0.5)}, {2, 2, C_WHITE}, {29, 29, 0x808080}});
    cases.push_back({"draw_button", {R(2), R(2), R(30), R(30), R(0.49)}, {2, 2, 0x808080}, {16, 16, C_WHITE}});
    // Health bars: amount 50 of low red and high green is their even mix
    // (127.5 to even: 0x80), filled from the left (0) or the right (0.6
    // rounds to 1) over a blue back.
    const std::vector<ScriptValue> bar = {R(2), R(2), R(30), R(12), R(50), R(C_BLUE), R(C_RED), R(C_GREEN)};
    // Appends the direction, the back switch and a closing 0 to a copy of the shared arguments. At
    // amount 50 the bar from 2 to 30 is filled up to its middle at 16, so the probes at x = 5 and
    // x = 26 lie on different sides.
    const auto healthbar = [&](double direction, double back) {
        std::vector<ScriptValue> args = bar;
        args.insert(args.end(), {R(direction), R(back), R(0)});
        return args;
    };
    cases.push_back({"draw_healthbar", healthbar(0, 1), {5, 7, 0x008080}, {26, 7, C_BLUE}});
    cases.push_back({"draw_healthbar", healthbar(0.6, 1), {5, 7, C_BLUE}, {26, 7, 0x008080}});
    // Without a back, the unfilled half keeps the black of the cleared screen.
    cases.push_back({"draw_healthbar", healthbar(0, 0), {5, 7, 0x008080}, {26, 7, C_BLACK}});

    for (Case& c : cases) {
        const std::string label = c.name + std::string(" case ") + std::to_string(&c - cases.data());
        // Shapes overlap from case to case, so the screen is cleared and the colour set before
        // each one.
        Fresh();
        EXPECT_EQ(Call(c.name, std::move(c.args)).kind, VALUE_UNDEFINED) << label;
        EXPECT_EQ(Pixel(c.a.x, c.a.y), c.a.colour) << label << " at " << c.a.x << "," << c.a.y;
        EXPECT_EQ(Pixel(c.b.x, c.b.y), c.b.colour) << label << " at " << c.b.x << "," << c.b.y;
    }
}

// Comparing the captured vertex bytes is stricter than probing pixels: the same radii must give
// the same geometry and colours to the last bit. The last call, with radii 4, must differ, which
// shows that the radii do reach the vertices.
TEST_F(GraphicsDrawing, RoundedRectanglesTakeRadiiTenUnlessGiven)
{
    GR_Batch_Capture(&captured);
    Call("draw_roundrect", {R(0), R(0), R(30), R(20), R(0)});
    Call("draw_roundrect_ext", {R(0), R(0), R(30), R(20), R(10), R(10), R(0)});
    Call("draw_roundrect_colour", {R(0), R(0), R(30), R(20), R(C_RED), R(C_RED), R(0)});
    Call("draw_roundrect_colour_ext", {R(0), R(0), R(30), R(20), R(10), R(10), R(C_RED), R(C_RED), R(0)});
    Call("draw_roundrect_ext", {R(0), R(0), R(30), R(20), R(4), R(4), R(0)});
    // One reservation for each call; the test stops here otherwise, as the indexes below rely on
    // it.
    ASSERT_EQ(captured.size(), 5u);
    EXPECT_EQ(captured[0].bytes, captured[1].bytes);
    EXPECT_EQ(captured[2].bytes, captured[3].bytes);
    EXPECT_NE(captured[0].bytes, captured[4].bytes);
}

TEST_F(GraphicsDrawing, PointAndLineColoursFollowTheirConversions)
{
    // Vertex colours are read from the batch, since rounding shows up there exactly; they are in
    // device order, 0xAARRGGBB.
    GR_Batch_Capture(&captured);
    // trunc: 16777215.9 is white; round32 would make it 0x1000000 (black).
    Call("draw_point_colour", {R(5), R(6), R(16777215.9)});
    // A float has 24 significant bits, so 16777215.9 becomes 16777216, or 0x1000000, whose lower
    // 24 bits are all 0: black. The point above truncates the same number and stays white.
    Call("draw_line_colour", {R(0), R(0), R(9), R(9), R(254.6), R(16777215.9)});
    Call("draw_set_alpha", {R(0.5)});
    Call("draw_point", {R(2), R(3)});
    Call("draw_line", {R(1), R(2), R(3), R(4)});
    ASSERT_EQ(captured.size(), 4u);
    EXPECT_EQ(VertexColour(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(VertexColour(1, 0), 0xFFFF0000u) << "254.6 rounds to red";
    EXPECT_EQ(VertexColour(1, 1), 0xFF000000u) << "16777215.9 in single precision rounds to 0x1000000";
    // No draw colour was set in this test, so the black comes from GR_Draw_Init, and alpha 0.5 is
    // the byte 0x7F.
    EXPECT_EQ(VertexColour(2, 0), 0x7F000000u) << "the draw colour at alpha 0.5";
    EXPECT_EQ(captured[2].type, GFX_PT_POINTLIST);
    EXPECT_EQ(captured[3].type, GFX_PT_LINELIST);
    // Differences are compared and not places, so an offset applied to both ends alike does not
    // matter.
    EXPECT_EQ(VertexAt(3, 1).first - VertexAt(3, 0).first, 2.0f) << "from x1 to x2";
    EXPECT_EQ(VertexAt(3, 1).second - VertexAt(3, 0).second, 2.0f) << "from y1 to y2";
}

// ---------------------------------------------------------------------------
// The user primitive

TEST_F(GraphicsDrawing, UserPrimitivesDrawInTheirKindColourAndTexture)
{
    // Three primitives in a row: one with colours at its vertices, one with a texture, and one
    // plain. The plain one comes last, so it also shows that the texture before it is no longer
    // used.
    Fresh();
    Call("draw_primitive_begin", {R(5.4)}); // round32: a triangle strip
    // In a strip each vertex after the second makes a triangle with the two before it, so these
    // four corners fill the square.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{20, 2}, std::pair{2, 20}, std::pair{20, 20}})
        Call("draw_vertex_colour", {R(x), R(y), R(254.6), R(1)});
    Call("draw_primitive_end", {});
    // 18 + 18 is beyond the diagonal x + y = 22, so this pixel belongs to the second triangle; a
    // plain triangle list would leave it black.
    EXPECT_EQ(Pixel(18, 18), C_RED) << "both triangles of the strip";
    EXPECT_EQ(Pixel(24, 10), C_BLACK);

    // A blue texture, drawn in the white draw colour.
    std::vector<uint32_t> texels(16 * 16, 0xFF0000FF);
    const int32_t texture = GR_Texture_CreateFromBits(16, 16, reinterpret_cast<const uint8_t*>(texels.data()),
                                                      static_cast<uint32_t>(texels.size() * 4));
    // A failed creation gives a negative id, and drawing with that would prove nothing.
    ASSERT_GE(texture, 0);
    Fresh();
    Call("draw_primitive_begin_texture", {R(4), R(texture)});
    Call("draw_vertex_texture", {R(2), R(2), R(0), R(0)});
    Call("draw_vertex_texture", {R(30), R(2), R(1), R(0)});
    // This vertex brings its own white at alpha 1, the same as the draw colour, so plain and
    // coloured textured vertices mix in one triangle without changing its colour.
    Call("draw_vertex_texture_colour", {R(2), R(30), R(0), R(1), R(C_WHITE), R(1)});
    Call("draw_primitive_end", {});
    EXPECT_EQ(Pixel(4, 4), C_BLUE);
    EXPECT_EQ(Pixel(26, 26), C_BLACK);

    // Plain vertices take the draw colour.
    Fresh(C_GREEN);
    Call("draw_primitive_begin", {R(4)});
    Call("draw_vertex", {R(2), R(2)});
    Call("draw_vertex", {R(30), R(2)});
    Call("draw_vertex", {R(2), R(30)});
    Call("draw_primitive_end", {});
    // Green and not blue: the vertices took the draw colour and no texture.
    EXPECT_EQ(Pixel(4, 4), C_GREEN);
}

TEST_F(GraphicsDrawing, CirclePrecisionRounds)
{
    // The kept value is a multiple of 4 between 4 and 64: 9.6 goes down to 8, 2 is raised to 4 and
    // 100 is cut to 64.
    for (const auto& [given, kept] : {std::pair{9.6, 8}, std::pair{2.0, 4}, std::pair{100.0, 64}}) {
        Call("draw_set_circle_precision", {R(given)});
        EXPECT_EQ(Render.DrawState.circlePrecision, kept) << given;
    }
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(GraphicsDrawing, PathsDrawAsALineStripWhereAsked)
{
    test::RunErrorCapture errors;
    // No path has been added yet, so id 0 names nothing and the call must report it.
    Call("draw_path", {R(0), R(0), R(0), R(0)});
    EXPECT_TRUE(errors.Saw("Trying to drawn non-existing path."));

    // An open straight path 20 long: a strip of 20 / 4 + 1 points.
    const int32_t path = Path_Add();
    // Two points with the same y and an x from 4 to 24 give the length of 20 that the expected
    // point count is based on.
    const PathPoint points[] = {{4, 10, 100}, {24, 10, 100}};
    Path_Get(path)->SetRoute(points);
    // The report from the missing path is dropped, or the check after the next two calls would
    // find it.
    errors.Clear();
    GR_Batch_Capture(&captured);
    Call("draw_path", {R(path), R(7), R(9), R(0.5)});        // absolute: where it lies
    // The id 0.4 too high rounds back to the same path. At 0.49 the path is not absolute, so the
    // move from (4, 10) to (7, 9) shifts each point by (3, -1), and the end (24, 10) lands on (27,
    // 9).
    Call("draw_path", {R(path + 0.4), R(7), R(9), R(0.49)}); // its start moved to (7, 9)
    EXPECT_FALSE(errors.Saw("non-existing"));
    ASSERT_EQ(captured.size(), 2u);
    for (size_t n : {0u, 1u}) {
        EXPECT_EQ(captured[n].type, GFX_PT_LINESTRIP);
        EXPECT_EQ(captured[n].count, 6);
    }
    EXPECT_EQ(VertexAt(0, 0), (std::pair{4.0f, 10.0f}));
    EXPECT_EQ(VertexAt(0, 5), (std::pair{24.0f, 10.0f}));
    EXPECT_EQ(VertexAt(1, 0), (std::pair{7.0f, 9.0f}));
    EXPECT_EQ(VertexAt(1, 5), (std::pair{27.0f, 9.0f}));

    // A path of length 0 draws nothing, and says nothing.
    Path_Get(Path_Add())->SetRoute(std::span<const PathPoint>(points, 1));
    // Path + 1 is the path just added, as ids are given out one after another. Having a single
    // point, it is 0 long.
    Call("draw_path", {R(path + 1), R(0), R(0), R(0)});
    // Still the two reservations from before: nothing was added to the batch.
    EXPECT_EQ(captured.size(), 2u);
    EXPECT_FALSE(errors.Saw("non-existing"));
}

// ---------------------------------------------------------------------------
// Arrays of reals

TEST(GraphicsArrays, AnArrayOfRealsIsOneRowHeldOnlyByTheResult)
{
    // Takes the value by reference because the array records the address of the value that owns
    // it; a copy would fail the owner check. It also releases the array, so each value can be
    // checked once.
    const auto check = [](ScriptValue& value, const std::vector<double>& reals) {
        ASSERT_EQ(value.kind, VALUE_ARRAY);
        EXPECT_EQ(value.arr->count, 1);
        EXPECT_EQ(value.arr->owner, &value);
        // Fatal on failure, because rows[0] is read straight after.
        ASSERT_EQ(value.arr->rowCount, 1) << "one row, even an empty one";
        ASSERT_EQ(value.arr->rows[0].length, static_cast<int32_t>(reals.size()));
        // Runs one step past the end on purpose: the last read must be refused. For the empty list
        // that is the only step.
        for (size_t i = 0; i <= reals.size(); ++i) {
            ScriptValue element = MakeUndefined();
            const bool inside = ArrayGet(&element, &value, static_cast<int32_t>(i));
            EXPECT_EQ(inside, i < reals.size()) << "nothing past the row";
            if (inside) {
                EXPECT_EQ(element.kind, VALUE_REAL);
                EXPECT_EQ(element.real, reals[i]);
            }
            ReleaseValue(&element);
        }
        ReleaseValue(&value);
    };
    ScriptValue three = MakeUndefined(), one = MakeUndefined(), none = MakeUndefined();
    ArrayFromReals(&three, {0.5, -2, 1e9});
    check(three, {0.5, -2, 1e9});
    ArrayFromReals(&one, {7});
    check(one, {7});
    ArrayFromReals(&none, {});
    // An empty list still makes an array, with one row of length 0, and not an Undefined.
    check(none, {});
}

// ---------------------------------------------------------------------------
// The checked switches

TEST_F(GraphicsDrawing, CheckedSwitchesReportAWrongCallAndChangeNothing)
{
    // The rows are run in order and share the global switches, so each expects the state left by
    // the rows before it; a new row must fit in at its place. A rejected call must leave both
    // switches as they were.
    test::RunErrorCapture errors;
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        const char* report; // null: accepted
        // Both switches as they must stand after the call, whichever of them it was meant for.
        bool drawing, corners;
    };
    std::vector<Case> cases;
    cases.push_back({"draw_enable_drawevent", {S("x")}, "Illegal argument type", true, false});
    // Even an integer 0 is refused: this switch wants a real, where the colour makers above take
    // integers.
    cases.push_back({"draw_enable_drawevent", {MakeInt32(0)}, "Illegal argument type", true, false});
    cases.push_back({"draw_enable_drawevent", {R(0), R(0)}, "Illegal argument count", true, false});
    cases.push_back({"draw_enable_drawevent", {R(0.49)}, nullptr, false, false});
    // The two built-ins differ at exactly 0.5: here it turns drawing on again, while for the
    // corner ids in the last row it means off.
    cases.push_back({"draw_enable_drawevent", {R(0.5)}, nullptr, true, false});
    cases.push_back({"shader_enable_corner_id", {S("1")}, "Illegal argument type", true, false});
    cases.push_back({"shader_enable_corner_id", {}, "Illegal argument count", true, false});
    // Follows the two refused calls, and turns the ids on so that the last row has something to
    // turn off.
    cases.push_back({"shader_enable_corner_id", {R(1)}, nullptr, true, true});
    cases.push_back({"shader_enable_corner_id", {R(0.5)}, nullptr, true, false});
    for (Case& c : cases) {
        const std::string label = c.name + std::string(" case ") + std::to_string(&c - cases.data());
        errors.Clear();
        const bool corner = std::strcmp(c.name, "shader_enable_corner_id") == 0;
        const ScriptValue answer = Call(c.name, std::move(c.args));
        if (corner)
            EXPECT_EQ(answer.real, -1.0) << label << ": -1 in every case";
        else
            EXPECT_EQ(answer.kind, VALUE_UNDEFINED) << label;
        if (c.report != nullptr)
            EXPECT_TRUE(errors.Saw(c.report)) << label;
        else
            EXPECT_EQ(errors.Reported(), "") << label;
        // Both switches are checked after each call, so one built-in changing the other's switch
        // would show too.
        EXPECT_EQ(MainLoop.DrawEventsEnabled, c.drawing) << label;
        EXPECT_EQ(Render.GR_CornerIds, c.corners) << label;
    }
}

} // namespace
