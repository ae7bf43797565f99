// The text built-ins, called by name on a headless device with a small
// font and read back from the back buffer: the text a value draws as, the
// eight draw forms with their conversions, measuring with its refusal of
// non-texts, the font and alignment settings, and the direct forms.
#include "Files/Exec/Exec_Function.h"
#include "Files/Font/Font_Main.h"
#include "Files/Function/Function_GraphicsText.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Graphics/Window_ViewPorts.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Runner/Writer/Writer_Font.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "GraphicsTestSupport.h"

#include "ChunkBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using gfxtest::BLACK, gfxtest::WHITE;
// The height leaves room for the lowest checked row, 22, and the width is the length of the rows
// that Ink returns.
constexpr int WIDTH = 128, HEIGHT = 40;

// Fonts 0-2 alike: every printable character 3 pixels high, (c % 4) + 2
// pixels of advance and one less of ink, so that the ink of a line spells
// the widths of its characters; on a white 8 x 8 page.
writer::FontRecord UnitFont(const char* name)
{
    writer::FontRecord font{.name = name, .face = "Unit", .pageEntry = 0, .glyphs = {}};
    for (uint16_t c = 32; c < 127; ++c) {
        // For 'a', code 97, 97 % 4 is 1, so the advance is 3 and the ink 2. A space, code 32,
        // advances by 2. The ink is one less than the advance, which leaves a dark column between
        // characters.
        const auto shift = static_cast<int16_t>(c % 4 + 2);
        font.glyphs.push_back({.character = c, .width = static_cast<int16_t>(shift - 1), .height = 3, .shift = shift});
    }
    return font;
}

// Loads three equal fonts from game data built in memory and opens a frame. Call runs a built-in
// and hands back its number; Draw adds the clear and flush needed for reading pixels.
class GraphicsTextBuiltins : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(WIDTH, HEIGHT);
        Render.Render3DSettings.depth = 0.0f;
        GR_Draw_Init();
        Font_Init();
        Graphics_InstallServices();
        Texture_SetPageLoader(GR_Texture_LoadPage);
        FreeBuiltins();
        RegisterGraphicsBuiltins();
        writer::Container container;
        // One entry covers the whole page. The page is solid white, so a glyph shows as a filled
        // box wherever its source area lies.
        auto entries = writer::WriteTexturePageEntries(container, {{.sourceWidth = 8,
                                                                    .sourceHeight = 8,
                                                                    .targetWidth = 8,
                                                                    .targetHeight = 8,
                                                                    .boundWidth = 8,
                                                                    .boundHeight = 8,
                                                                    .page = 0}});
        // The order gives the font numbers 0, 1 and 2, so 7 in the font test names no font.
        writer::WriteFonts(container, {UnitFont("fnt_a"), UnitFont("fnt_b"), UnitFont("fnt_c")}, entries);
        writer::WriteTexturePages(container,
                                  {{.image = writer::RawImage(8, 8, std::vector<uint8_t>(8 * 8 * 4, 0xFF))}});
        data = container.Finish();
        const GameDataView view(data.data(), data.size());
        uint32_t offset = 0, length = 0;
        // The && stops a reader from running on the offset and length of the chunk before it when
        // its own chunk is not found.
        ASSERT_TRUE(test::FindChunk(data, "TPAG", &offset, &length) && Texture_ReadPageEntries(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "TXTR", &offset, &length) && LoadTexturePages(view, offset, length));
        ASSERT_TRUE(test::FindChunk(data, "FONT", &offset, &length) && Font_Load(view, offset, length));
        // The tests rely on this start: font 0 for measuring, and white for the draw forms that
        // take no colour.
        GR_Text_SetFont(0);
        GR_Draw_SetColour(0xFFFFFF);
        ASSERT_TRUE(Start_Frame());
    }
    void TearDown() override
    {
        // The built-ins, text state, fonts and pages are global, so they are released here and the
        // next fixture can load its own.
        FreeBuiltins();
        GR_Text_Shutdown();
        Font_Shutdown();
        Texture_Unload();
        Texture_SetPageLoader(nullptr);
        Render_Reset();
        GR_Draw_Init();
        HeadlessRun::TearDown();
    }

    // Calls the built-in; answers its result (released), Undefined when it
    // set none.
    static double Call(const char* name, std::vector<ScriptValue> args, bool* setResult = nullptr)
    {
        int32_t id = FUNCTION_ID_NONE;
        // A fatal assertion can't be used in a function that returns a value, so after an unknown
        // name the call still goes ahead with FUNCTION_ID_NONE.
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args)
            pointers.push_back(&arg);
        ScriptValue result = MakeUndefined();
        // Self and other are null, so this helper suits only built-ins that need no instance.
        CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
        for (ScriptValue& arg : args)
            ReleaseValue(&arg);
        if (setResult != nullptr)
            *setResult = result.kind != VALUE_UNDEFINED;
        // Any result that is not a real becomes NaN, which equals nothing, so a comparison with an
        // expected number fails. The value is read before the result is released.
        const double value = result.kind == VALUE_REAL ? result.real : std::nan("");
        ReleaseValue(&result);
        return value;
    }

    // Draws through the built-in on a cleared screen and reads it back.
    void Draw(const char* name, std::vector<ScriptValue> args)
    {
        GR_Draw_Clear(BLACK);
        // Starts as true so that the check below passes only if Call has really written false.
        bool setResult = true;
        Call(name, std::move(args), &setResult);
        EXPECT_FALSE(setResult) << name << " sets no result";
        GraphicsFlush();
    }

    // Which pixels of row y are lit.
    static std::string Ink(int y)
    {
        // Turns a row into a text of '#' and '.', so that one comparison covers the full width and
        // a failure prints both rows. The low byte is blue, so white text counts as lit and pure
        // red or green does not.
        std::string row;
        for (int x = 0; x < WIDTH; ++x)
            row += (gfxtest::BackBufferPixel(x, y) & 0xFF) > 0x80 ? '#' : '.';
        return row;
    }

    std::vector<uint8_t> data;
    test::RunErrorCapture errors;
};

TEST_F(GraphicsTextBuiltins, AnyValueDrawsAsItsText)
{
    struct Case
    {
        // A function and not a value, because each case needs its argument twice and Call releases
        // what it is given.
        ScriptValue (*make)();
        const char* text;
    };
    const std::vector<Case> cases = {
        {[] { return MakeReal(5); }, "5"},
        {[] { return MakeReal(2.5); }, "2.50"},
        {[] { return MakeReal(-0.25); }, "-0.25"},
        {[] { return MakeReal(1e10); }, "10000000000"},
        {[] { return MakeReal(std::nan("")); }, "NaN"},
        {[] { return MakeUndefined(); }, "undefined"},
        {[] { return MakeInt32(-7); }, "-7"},
        {[] { return MakeInt64(123456789012LL); }, "123456789012"},
        {[] { return MakeString("Ab c"); }, "Ab c"},
    };
    for (const Case& c : cases) {
        // The reference: text layout drawing the expected text itself.
        GR_Draw_Clear(BLACK);
        GR_Text_Draw(0.0f, 0.0f, c.text, -1, -1);
        GraphicsFlush();
        // Characters are 3 pixels high and drawn from y = 0, so row 1 runs through their middle.
        const std::string expected = Ink(1);
        // Guards against an empty reference: two blank rows would be equal and the case would pass
        // without any text on the screen.
        ASSERT_NE(expected.find('#'), std::string::npos) << c.text;

        Draw("draw_text", {MakeReal(0), MakeReal(0), c.make()});
        EXPECT_EQ(Ink(1), expected) << c.text;
        // Unlike string_width, this form accepts values that are not texts. The two -1 arguments
        // ask for the default line separation and no wrapping.
        EXPECT_EQ(Call("string_width_ext", {c.make(), MakeReal(-1), MakeReal(-1)}), GR_Text_Width(c.text, -1, -1))
            << c.text;
    }
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(GraphicsTextBuiltins, EachDrawFormPassesItsArguments)
{
    struct Case
    {
        // The second name is the other spelling of colour, or null where the name has none. Both
        // have to behave alike.
        const char* names[2];
        std::vector<double> args; // the text "a#a" goes in third place
        int x, y;
        // The colour 255.5 rounds to 256, which is 0x000100 as a script colour: green 1 and no
        // red. It is therefore read back as 0xFF000100, where truncation would have given full
        // red.
        uint32_t colour;
        // For the _ext forms this is the row just above the second line. Separation 6 puts that
        // line at 10 + 6 = 16, or at 10 + 6 * 2 = 22 when the vertical scale is 2.
        int outX, outY;
    };
    // 'a' is 2 x 3 pixels of ink; the separation 5.5 rounds to 6 (4.5 would
    // give 4 and light (10, 15)).
    const std::vector<Case> cases = {
        {{"draw_text", nullptr}, {10, 10}, 11, 12, WHITE, 12, 10},
        {{"draw_text_ext", nullptr}, {10, 10, 5.5, -1}, 10, 16, WHITE, 10, 15},
        {{"draw_text_transformed", nullptr}, {10, 10, 2, 2, 0}, 13, 15, WHITE, 14, 10},
        {{"draw_text_ext_transformed", nullptr}, {10, 10, 5.5, -1, 1, 2, 0}, 10, 22, WHITE, 10, 21},
        {{"draw_text_colour", "draw_text_color"}, {10, 10, 255.5, 255.5, 255.5, 255.5, 1}, 11, 12, 0xFF000100, 12, 10},
        {{"draw_text_ext_colour", "draw_text_ext_color"},
         {10, 10, 5.5, -1, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 1},
         10,
         16,
         0xFF0000FF,
         10,
         15},
        {{"draw_text_transformed_colour", "draw_text_transformed_color"},
         {10, 10, 2, 2, 0, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 1},
         13,
         15,
         0xFF00FF00,
         14,
         10},
        {{"draw_text_ext_transformed_colour", "draw_text_ext_transformed_color"},
         {10, 10, 5.5, -1, 1, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1},
         10,
         22,
         0xFFFF0000,
         10,
         21},
    };
    for (const Case& c : cases) {
        for (const char* name : c.names) {
            if (name == nullptr)
                continue;
            // Position and text come first in every form. The rest of the numbers follow from
            // index 2, so the table can leave the text out.
            std::vector<ScriptValue> args = {MakeReal(c.args[0]), MakeReal(c.args[1]), MakeString("a#a")};
            for (size_t i = 2; i < c.args.size(); ++i)
                args.push_back(MakeReal(c.args[i]));
            Draw(name, std::move(args));
            EXPECT_EQ(gfxtest::BackBufferPixel(c.x, c.y), c.colour) << name;
            EXPECT_EQ(gfxtest::BackBufferPixel(c.outX, c.outY), BLACK) << name;
        }
    }
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(GraphicsTextBuiltins, MeasuringTakesTextsAndRefusesOtherValues)
{
    EXPECT_EQ(Call("string_width", {MakeString("Ab c")}), GR_Text_Width("Ab c", -1, -1));
    // The '#' starts a new line, so the text has three lines and not five characters in one.
    EXPECT_EQ(Call("string_height", {MakeString("a#b#c")}), 9); // three lines of 3
    EXPECT_EQ(Call("string_width", {MakeString("")}), 0);

    struct Case
    {
        const char* name;
        ScriptValue value;
        const char* report;
    };
    const std::vector<Case> cases = {
        {"string_width", MakeReal(5), "string_width: parameter is not a string!"},
        {"string_width", MakeUndefined(), "string_width: parameter is not a string!"},
        {"string_height", MakeInt32(1), "string_height: parameter is not a string!"},
    };
    for (const Case& c : cases) {
        errors.Clear();
        // A refused value is answered with -1, which can't be mistaken for a measured size such as
        // the 0 of an empty text.
        EXPECT_EQ(Call(c.name, {c.value}), -1.0) << c.name;
        EXPECT_TRUE(errors.Saw(c.report)) << c.name;
    }

    // The _ext forms round separation and width in single precision, halves
    // to even.
    struct ExtCase
    {
        const char* name;
        const char* text;
        // A negative separation means the line height of 3, a negative width means no wrapping.
        // Unwrapped, "aa aa" is 6 + 2 + 6 = 14 wide.
        double separation, width, answer;
    };
    const std::vector<ExtCase> extCases = {
        {"string_height_ext", "a#a", 4.5, -1, 7},   // 4 + 3
        {"string_height_ext", "a#a", 5.5, -1, 9},   // 6 + 3
        {"string_height_ext", "a#a", -1, -1, 6},    // the line height
        {"string_width_ext", "aa aa", -1, 5.5, 6},  // wrapped at 6: "aa" twice
        {"string_width_ext", "aa aa", -1, -1, 14},  // not wrapped
        {"string_height_ext", "aa aa", -1, 6.5, 6}, // two lines
    };
    // Drops the refusals provoked above, so that the final check covers the _ext calls alone.
    errors.Clear();
    for (const ExtCase& c : extCases) {
        EXPECT_EQ(Call(c.name, {MakeString(c.text), MakeReal(c.separation), MakeReal(c.width)}), c.answer)
            << c.name << " " << c.text << " " << c.separation << " " << c.width;
    }
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(GraphicsTextBuiltins, FontAndAlignmentsRoundDownInSinglePrecision)
{
    struct Case
    {
        const char* name;
        double given;
        int32_t (*get)();
        int32_t taken;
    };
    // Single precision turns 0.99999999 into exactly 1 before rounding down, so font 1 is taken
    // and not font 0. A font that does not exist becomes -1. Alignments outside 0 to 2 become 0: 3
    // is too large, and -0.1 rounds down to -1.
    const std::vector<Case> cases = {
        {"draw_set_font", 2.9, GR_Text_GetFont, 2},        {"draw_set_font", -0.5, GR_Text_GetFont, -1},
        {"draw_set_font", 0.99999999, GR_Text_GetFont, 1}, {"draw_set_font", 7, GR_Text_GetFont, -1},
        {"draw_set_halign", 1.99, GR_Text_GetHAlign, 1},   {"draw_set_halign", 2.5, GR_Text_GetHAlign, 2},
        {"draw_set_halign", 3, GR_Text_GetHAlign, 0},      {"draw_set_valign", 2.2, GR_Text_GetVAlign, 2},
        {"draw_set_valign", -0.1, GR_Text_GetVAlign, 0},
    };
    for (const Case& c : cases) {
        bool setResult = true;
        Call(c.name, {MakeReal(c.given)}, &setResult);
        EXPECT_EQ(c.get(), c.taken) << c.name << " " << c.given;
        // The setters answer nothing, so the result must still be undefined after the call.
        EXPECT_FALSE(setResult) << c.name;
    }
    // A text where a number is expected reads as 0.
    Call("draw_set_font", {MakeString("2")});
    // The last font case left -1, so 0 shows that the call did set a font, and that the text "2"
    // was not read as the number 2.
    EXPECT_EQ(GR_Text_GetFont(), 0);

    // The direct forms of the compiled game.
    DrawSetFont(1);
    EXPECT_EQ(GR_Text_GetFont(), 1);
    DrawSetHAlign(2);
    EXPECT_EQ(GR_Text_GetHAlign(), 2);
    // Alignment 2 was set just before, so 0 shows that a value out of range replaces the old
    // setting and is not simply ignored.
    DrawSetHAlign(5);
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
}

} // namespace
