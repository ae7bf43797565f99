// The background and font members of the resource built-ins on a headless
// device: backgrounds from PNG files, colours, gradients, the screen and
// surfaces, saved and read back with libpng; fonts from font files and
// sprites, queried, replaced and deleted.
#include "Files/Background/Background_Class.h"
#include "Files/Background/Background_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "ResourceBuiltinTest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

using gfxtest::RED, gfxtest::GREEN, gfxtest::BLUE;

// Adds to the shared resource fixture the clean-up of fonts, sprites and backgrounds, and helpers
// that turn results into indexes and saved images into pixels.
class BackgroundResources : public gfxtest::ResourceBuiltins
{
protected:
    void TearDown() override
    {
        // These lists are global, and leftovers would disturb the indexes and counts of the next
        // test. The base class is torn down last, after the resources made on top of its set-up
        // are gone.
        Font_Shutdown();
        Sprite_DeleteAll();
        Background_Shutdown();
        ResourceBuiltins::TearDown();
    }

    // Built-ins return indexes as Reals; the cast gives an int32_t that can be passed back through
    // R() or to functions such as Background_Exists.
    int32_t Index(const char* name, std::vector<ScriptValue> args)
    {
        return static_cast<int32_t>(Real(name, std::move(args)));
    }

    // background_save of the background read back as 0xAARRGGBB pixels.
    std::vector<uint32_t> Saved(int32_t background, int* width, int* height)
    {
        // Each save gets a new name, saved0.png, then saved1.png. If a save writes nothing, there
        // is no earlier image under that name to be read in its place, and the result is empty.
        const std::string name = "saved" + std::to_string(m_saves++) + ".png";
        (void)Call("background_save", {R(background), S(name.c_str())});
        return ReadSaved(name, width, height);
    }

private:
    int m_saves = 0;
};

TEST_F(BackgroundResources, GettersAnswerTheFieldsAndMinusOneForMissingBackgrounds)
{
    WritePng("bg.png", 3, 2, std::vector<uint32_t>(6, GREEN));
    // Transparent and smooth are both on at 0.5; background_add preloads.
    const int32_t background = Index("background_add", {S("bg.png"), R(0.5), R(0.5)});
    ASSERT_GE(background, 0);
    // Holds the answer for an existing background. The same table runs again after the delete,
    // when the expected answer is 0 for background_exists and -1 for the others.
    struct Case
    {
        const char* name;
        double present;
    };
    const Case cases[] = {
        {"background_exists", 1},          {"background_get_width", 3},  {"background_get_height", 2},
        {"background_get_transparent", 1}, {"background_get_smooth", 1}, {"background_get_preload", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name, {R(background)}), c.present) << c.name;
    // A background added at run time is named after its index, so index 0 gives
    // "__newbackground0".
    EXPECT_EQ(Call("background_get_name", {R(background)}).Text(), "__newbackground" + std::to_string(background));

    EXPECT_EQ(Real("background_delete", {R(background)}), 1);
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name, {R(background)}), std::string(c.name) == "background_exists" ? 0 : -1) << c.name;
    EXPECT_EQ(Call("background_name", {R(background)}).Text(), "<undefined>");
    // A file that cannot be loaded is answered with -1 alone; the check at the end of the test
    // confirms that no error was reported for it.
    EXPECT_EQ(Real("background_add", {S("absent.png"), R(0), R(0)}), -1);
    EXPECT_EQ(Real("background_add", {R(3), R(0), R(0)}), -1) << "no file name";
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(BackgroundResources, ColoursAndGradientsMakeImagesThatSaveAsPngs)
{
    // Colour arguments keep red in the low byte, so 255 is red and 0xFF0000 is blue. The pixels
    // read back are 0xAARRGGBB, with red and blue the other way round.
    const int32_t red = Index("background_create_color", {R(16), R(16), R(255)});
    EXPECT_EQ(Real("background_get_width", {R(red)}), 16);
    EXPECT_EQ(Real("background_get_preload", {R(red)}), 1);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = Saved(red, &width, &height);
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 16);
    EXPECT_EQ(pixels.front(), RED);
    EXPECT_EQ(pixels.back(), RED);

    // The older colour form takes preload (on only above 0.5).
    const int32_t older = Index("background_create_colour", {R(2), R(2), R(0xFF0000), R(0.5)});
    // 0.5 is not above 0.5, so preload is off here, while the form with three arguments above
    // turned it on.
    EXPECT_EQ(Real("background_get_preload", {R(older)}), 0);
    EXPECT_EQ(Saved(older, &width, &height).front(), BLUE);

    // A horizontal gradient from red to blue.
    const int32_t gradient = Index("background_create_gradient", {R(8), R(2), R(255), R(0xFF0000), R(0)});
    pixels = Saved(gradient, &width, &height);
    ASSERT_EQ(width, 8);
    EXPECT_EQ(pixels.front(), RED);
    // Pixel 7 is the right end of the first row. The low byte is blue and bits 16 to 23 are red;
    // comparing the two does not require the last column to be pure blue.
    EXPECT_GT(pixels[7] & 0xFF, pixels[7] >> 16 & 0xFF) << "blue at the right end";

    // A background without a bitmap logs and writes nothing; its copy of a
    // coloured one owns a bitmap.
    const int32_t empty = Background_AddEmpty();
    {
        // The inner block limits the capture to this one save, so the log can be compared as a
        // whole. The refusal is just logged: the error check at the end of the test stays empty.
        test::ConsoleCapture log;
        EXPECT_TRUE(Saved(empty, &width, &height).empty());
        EXPECT_EQ(log.debug.text, "background_save() failed - no bitmap data available\n");
    }
    const int32_t copy = Index("background_duplicate", {R(red)});
    EXPECT_NE(copy, red);
    // Saving needs a bitmap, so this shows that the copy has image data and not just an entry.
    EXPECT_EQ(Saved(copy, &width, &height).front(), RED);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(BackgroundResources, ScreenAndSurfaceGrabsMakeBackgroundsWithPreloadOff)
{
    (void)Call("draw_clear", {R(0x00FF00)});
    // The six-argument form: a 5 by 4 area taken at 1,1 from the screen that was just cleared to
    // green. The width checked below is the third argument.
    const int32_t screen = Index("background_create_from_screen", {R(1), R(1), R(5), R(4), R(0), R(0)});
    EXPECT_EQ(Real("background_get_width", {R(screen)}), 5);
    EXPECT_EQ(Real("background_get_preload", {R(screen)}), 0);
    int width = 0, height = 0;
    EXPECT_EQ(Saved(screen, &width, &height).front(), GREEN);
    // The older form takes preload; any other count makes an empty background.
    const int32_t older = Index("background_create_from_screen", {R(0), R(0), R(2), R(2), R(0), R(0), R(1)});
    EXPECT_EQ(Real("background_get_preload", {R(older)}), 1);
    // Four arguments match neither form, yet an index is still returned: it names a background
    // that exists and has width 0.
    const int32_t odd = Index("background_create_from_screen", {R(0), R(0), R(2), R(2)});
    EXPECT_TRUE(Background_Exists(odd));
    EXPECT_EQ(Real("background_get_width", {R(odd)}), 0);

    // The alpha of 0x80 is neither clear nor solid, so the saved pixel shows whether the grab kept
    // it or replaced it.
    const int32_t surface = gfxtest::FilledSurface(6, 6, 0x80FF0000);
    const int32_t fromSurface =
        Index("background_create_from_surface", {R(surface), R(0), R(0), R(6), R(3), R(0), R(0)});
    // Three of the surface's six rows were asked for, so the height comes from the arguments and
    // not from the surface.
    EXPECT_EQ(Real("background_get_height", {R(fromSurface)}), 3);
    EXPECT_EQ(Real("background_get_preload", {R(fromSurface)}), 0);
    EXPECT_EQ(Saved(fromSurface, &width, &height).front(), 0x80FF0000u) << "transparent off keeps the alpha";
    // A missing surface: the new background stays empty.
    const int32_t none = Index("background_create_from_surface", {R(surface + 3), R(0), R(0), R(6), R(3), R(0), R(0)});
    EXPECT_TRUE(Background_Exists(none));
    EXPECT_EQ(Real("background_get_width", {R(none)}), 0);
}

TEST_F(BackgroundResources, MissingBackgroundsAreReportedWithTheirMessages)
{
    WritePng("bg.png", 2, 2, std::vector<uint32_t>(4, RED));
    const int32_t background = Index("background_create_color", {R(4), R(4), R(0)});
    // Nothing is added past the first background before the refusals run, so five indexes further
    // on names nothing.
    const int32_t missing = background + 5;
    struct Case
    {
        const char* builtin;
        std::vector<ScriptValue> args;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"background_replace", {R(missing), S("bg.png"), R(0), R(0)}, "Trying to replace non-existing background."});
    cases.push_back({"background_delete", {R(missing)}, "Trying to delete non-existing background."});
    cases.push_back({"background_duplicate", {R(missing)}, "Trying to duplicate non-existing background."});
    // The target exists here and the source is the missing one.
    cases.push_back({"background_assign", {R(background), R(missing)}, "Error assigning a background."});
    cases.push_back({"background_save", {R(missing), S("x.png")}, "Trying to save non-existing background bitmap."});
    // The background exists this time, so the call gets past the first refusal of background_save
    // and reaches the one for the file name.
    cases.push_back(
        {"background_save", {R(background), S("")}, "Trying to save background bitmap to empty image file name."});
    // Taken after the set-up and compared after the loop: a refused call, duplicate above all,
    // must not leave a new background behind.
    const int32_t count = Background_Count();
    for (Case& c : cases) {
        // Without this, a message left by an earlier case could satisfy the check of a later one.
        errors.Clear();
        (void)Call(c.builtin, std::move(c.args));
        EXPECT_TRUE(errors.Saw(c.message)) << c.builtin << ": " << errors.Reported();
    }
    EXPECT_EQ(Background_Count(), count);

    // Drops the message of the last refusal, so the empty report expected below covers just the
    // calls that follow.
    errors.Clear();
    // The index stays the same while the image changes: the width goes from 4 to the 2 of bg.png.
    EXPECT_EQ(Real("background_replace", {R(background), S("bg.png"), R(0), R(0)}), 1);
    EXPECT_EQ(Real("background_get_width", {R(background)}), 2);
    // A file that cannot be read gives 0 without an error report, unlike a missing background.
    EXPECT_EQ(Real("background_replace", {R(background), S("absent.png"), R(0), R(0)}), 0);
    (void)Call("background_assign", {R(background), R(Index("background_create_color", {R(7), R(1), R(0)}))});
    EXPECT_EQ(Real("background_get_width", {R(background)}), 7);
    EXPECT_EQ(errors.Reported(), "");

    test::ConsoleCapture log;
    EXPECT_EQ(Real("background_add_background", {R(0)}), -1);
    EXPECT_EQ(Real("background_replace_background", {R(0), R(0)}), -1);
    // The message ends without a line break, so the two calls run together in the log.
    EXPECT_EQ(log.debug.text, "unsupported functionunsupported function");
}

TEST_F(BackgroundResources, AlphaComesFromTheOtherBackgroundWhenBothExist)
{
    // The missing source has to be tried first, while red still has its full alpha; the second
    // call changes it for good.
    const int32_t red = Index("background_create_color", {R(2), R(1), R(255)});
    const int32_t black = Index("background_create_color", {R(2), R(1), R(0)});
    (void)Call("background_set_alpha_from_background", {R(red), R(black + 9)});
    int width = 0, height = 0;
    EXPECT_EQ(Saved(red, &width, &height).front(), RED) << "a missing source changes nothing";
    (void)Call("background_set_alpha_from_background", {R(red), R(black)});
    // The shift leaves just the top byte of 0xAARRGGBB, the alpha.
    EXPECT_EQ(Saved(red, &width, &height).front() >> 24, 0u) << "black gives no alpha";
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(BackgroundResources, FontsAreQueriedAddedReplacedAndDeleted)
{
    // A font file that cannot be read still gives a font (without glyphs).
    const int32_t font = Index("font_add", {S("absent.ttf"), R(14), R(0.5), R(0), R(40), R(90)});
    struct Case
    {
        const char* name;
        double value;
    };
    // These follow the arguments of font_add: size 14, bold on at 0.5, italic off, first character
    // 40 and last 90. After the delete the table is used again with -1, or 0 for font_exists.
    const Case cases[] = {
        {"font_exists", 1},     {"font_get_size", 14},  {"font_get_bold", 1},
        {"font_get_italic", 0}, {"font_get_first", 40}, {"font_get_last", 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name, {R(font)}), c.value) << c.name;
    EXPECT_EQ(Call("font_get_fontname", {R(font)}).Text(), "absent.ttf");
    EXPECT_EQ(Call("font_get_name", {R(font)}).Text(), "__newfont" + std::to_string(font));

    // Replaces the font under the same index, so the old number now answers with size 20 and
    // italic on. The unreadable file is accepted here too.
    EXPECT_EQ(Real("font_replace", {R(font), S("other.ttf"), R(20), R(0), R(1), R(32), R(127)}), 1);
    EXPECT_EQ(Real("font_get_size", {R(font)}), 20);
    EXPECT_EQ(Real("font_get_italic", {R(font)}), 1);
    EXPECT_EQ(Real("font_delete", {R(font)}), 1);
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name, {R(font)}), std::string(c.name) == "font_exists" ? 0 : -1) << c.name;
    // For a deleted font this getter gives a String holding no text, which differs from an empty
    // one, while font_name below answers "<undefined>".
    EXPECT_EQ(Call("font_get_fontname", {R(font)}).Text(), std::nullopt) << "a String without text";
    EXPECT_EQ(Call("font_get_fontname", {R(font)}).Kind(), VALUE_STRING);
    EXPECT_EQ(Call("font_name", {R(font)}).Text(), "<undefined>");
    EXPECT_EQ(errors.Reported(), "");

    // The members that report leave a Real and add no font.
    struct Refusal
    {
        const char* builtin;
        std::vector<ScriptValue> args;
        const char* message;
    };
    // An existing sprite, so font_replace_sprite below is refused because of its font. Four
    // indexes further on there is no sprite, which serves the cases that need a missing one.
    const int32_t sprite = Sprite_AddEmpty();
    // A live font, so that font_replace_sprite_ext gets past its font check and is refused for the
    // sprite. The cases also need the deleted font's index to stay unused, so this font must not
    // take it over.
    const int32_t kept = Index("font_add", {S("absent.ttf"), R(10), R(0), R(0), R(32), R(127)});
    std::vector<Refusal> refusals;
    refusals.push_back({"font_replace",
                        {R(font), S("a.ttf"), R(9), R(0), R(0), R(32), R(127)},
                        "Trying to replace non-existing font."});
    refusals.push_back({"font_delete", {R(font)}, "Trying to delete non-existing font."});
    refusals.push_back(
        {"font_add_sprite", {R(sprite + 4), R(32), R(0), R(0)}, "Trying to create font from non-existing sprite."});
    refusals.push_back({"font_add_sprite_ext",
                        {R(sprite + 4), S("ab"), R(0), R(0)},
                        "Trying to create font from non-existing sprite."});
    refusals.push_back(
        {"font_replace_sprite", {R(font), R(sprite), R(32), R(0), R(0)}, "Trying to replace non-existing font."});
    refusals.push_back({"font_replace_sprite_ext",
                        {R(kept), R(sprite + 4), S("ab"), R(0), R(0)},
                        "Trying to replace font from non-existing sprite."});
    // Counted after the kept font was added, so any font left by a refused call shows in the
    // comparison after the loop.
    const int32_t count = Font_Count();
    for (Refusal& refusal : refusals) {
        errors.Clear();
        const test::Result result = Call(refusal.builtin, std::move(refusal.args));
        // A refusal must still set a number as its result and not leave it undefined.
        EXPECT_EQ(result.Kind(), VALUE_REAL) << refusal.builtin;
        EXPECT_TRUE(errors.Saw(refusal.message)) << refusal.builtin << ": " << errors.Reported();
    }
    EXPECT_EQ(Font_Count(), count);
    // The refused sprite replacement must leave the kept font as it was, still at size 10.
    EXPECT_EQ(Real("font_get_size", {R(kept)}), 10);
}

} // namespace
