// The sprite members of the resource built-ins on a headless device:
// sprites loaded from PNG files the tests write with libpng, queried and
// changed by index, made from the screen and from surfaces, copied and
// merged, and saved as PNG files that are read back with libpng.
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "ResourceBuiltinTest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

using gfxtest::RED, gfxtest::GREEN, gfxtest::BLUE, gfxtest::WHITE;

// Adds to the shared fixture the removal of sprites after each test and a short way to load one.
// Each test can therefore count on indexes that start from an empty sprite table.
class SpriteResources : public gfxtest::ResourceBuiltins
{
protected:
    void TearDown() override
    {
        // Sprites go first, while what the base fixture has set up is still there.
        Sprite_DeleteAll();
        ResourceBuiltins::TearDown();
    }

    // A sprite of the image, alpha kept (transparent off).
    int32_t AddSprite(const std::string& name, int frames = 1)
    {
        // The six-argument form: file, frame count, transparent, smooth, and the origin's x and y.
        // The number of arguments selects the form, so adding one here would change what the
        // others mean. A failed load gives -1.
        return static_cast<int32_t>(Real("sprite_add", {S(name.c_str()), R(frames), R(0), R(0), R(0), R(0)}));
    }
};

TEST_F(SpriteResources, GettersAnswerTheFieldsAndMinusOneForMissingSprites)
{
    // Two pixels wide and one high, so that width and height cannot be mixed up without a check
    // failing.
    WritePng("two.png", 2, 1, {RED, GREEN});
    const int32_t sprite = AddSprite("two.png");
    ASSERT_GE(sprite, 0);
    EXPECT_EQ(Call("sprite_set_offset", {R(sprite), R(1), R(0)}).Kind(), VALUE_UNDEFINED) << "no result";
    // A getter and its answer while the sprite exists. The same table is used again after the
    // delete, when only the name is needed.
    struct Case
    {
        const char* name;
        double present;
    };
    // The box edges are inclusive: an image 2 pixels wide has left 0 and right 1. The x offset of
    // 1 comes from the sprite_set_offset call above.
    const Case cases[] = {
        {"sprite_exists", 1},        {"sprite_get_number", 1},      {"sprite_get_width", 2},
        {"sprite_get_height", 1},    {"sprite_get_transparent", 0}, {"sprite_get_smooth", 0},
        {"sprite_get_preload", 1},   {"sprite_get_xoffset", 1},     {"sprite_get_yoffset", 0},
        {"sprite_get_bbox_mode", 0}, {"sprite_get_bbox_left", 0},   {"sprite_get_bbox_right", 1},
        {"sprite_get_bbox_top", 0},  {"sprite_get_bbox_bottom", 0}, {"sprite_get_precise", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name, {R(sprite)}), c.present) << c.name;
    EXPECT_EQ(Call("sprite_get_name", {R(sprite)}).Text(), "__newsprite" + std::to_string(sprite));

    // Fatal on purpose, since the second pass over the table means nothing if the sprite is still
    // there.
    ASSERT_EQ(Real("sprite_delete", {R(sprite)}), 1);
    for (const Case& c : cases)
        EXPECT_EQ(Real(c.name, {R(sprite)}), std::string(c.name) == "sprite_exists" ? 0 : -1) << c.name;
    EXPECT_EQ(Call("sprite_name", {R(sprite)}).Text(), "<undefined>");
    // Asking about a missing sprite is silent; only deleting it again, just below, reports an
    // error.
    EXPECT_EQ(errors.Reported(), "");
    EXPECT_EQ(Real("sprite_delete", {R(sprite)}), 0);
    EXPECT_TRUE(errors.Saw("Trying to delete non-existing sprite."));
}

TEST_F(SpriteResources, IndexesRoundHalvesToEvenAndFlagsCompareEachTheirOwnWay)
{
    WritePng("one.png", 1, 1, {RED});
    // Fills indexes 0 to 4 and insists on them, because the checks below address sprites by fixed
    // numbers.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(AddSprite("one.png"), i);
    // Only sprites 2 and 4 are marked. With halves going to the even number, 2.5 reads sprite 2
    // and 3.5 reads sprite 4. Rounding halves up would take 2.5 to sprite 3, and truncating would
    // take 3.5 there, and sprite 3 still has 0.
    Sprite_Get(2)->originX = 22;
    Sprite_Get(4)->originX = 44;
    EXPECT_EQ(Real("sprite_get_xoffset", {R(2.5)}), 22);
    EXPECT_EQ(Real("sprite_get_xoffset", {R(3.5)}), 44);

    // sprite_add: transparent on at 0.5, smooth only above it.
    const int32_t half = static_cast<int32_t>(Real("sprite_add", {S("one.png"), R(1), R(0.5), R(0.5), R(0), R(0)}));
    EXPECT_EQ(Real("sprite_get_transparent", {R(half)}), 1);
    EXPECT_EQ(Real("sprite_get_smooth", {R(half)}), 0);
    EXPECT_EQ(Real("sprite_get_preload", {R(half)}), 1) << "images always preload";
    // The older form: precise, transparent, smooth, preload, origin.
    const int32_t older =
        static_cast<int32_t>(Real("sprite_add", {S("one.png"), R(1), R(0.5), R(0), R(0.6), R(0), R(3), R(4)}));
    // In this form precise is on at exactly 0.5. The older form of sprite_create_from_screen
    // differs: there 0.5 leaves it off.
    EXPECT_EQ(Real("sprite_get_precise", {R(older)}), 1);
    EXPECT_EQ(Real("sprite_get_transparent", {R(older)}), 0);
    EXPECT_EQ(Real("sprite_get_smooth", {R(older)}), 1);
    // The origin moves to the last two of the eight arguments, so reading 4 here shows that the
    // longer form was recognised.
    EXPECT_EQ(Real("sprite_get_yoffset", {R(older)}), 4);
    // Short calls read missing arguments as 0 and never past the call.
    EXPECT_EQ(Real("sprite_add", {S("none.png")}), -1);
    EXPECT_EQ(Real("sprite_add", {R(1), R(1), R(0), R(0), R(0), R(0)}), -1) << "no file name";
}

TEST_F(SpriteResources, SavedFramesAndStripsReadBackWithLibpng)
{
    // Three 16 x 16 frames side by side: red, green, blue, with one white
    // pixel at each frame's top-left.
    std::vector<uint32_t> strip(48 * 16);
    // The white pixel at the start of each frame makes a cut that is off by a column or row
    // visible, which plain colours would not do at every edge.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            strip[y * 48 + x] = x % 16 == 0 && y == 0 ? WHITE : (x < 16 ? RED : x < 32 ? GREEN : BLUE);
    WritePng("strip.png", 48, 16, strip);
    // Three frames from 48 columns give 16 columns each.
    const int32_t sprite = AddSprite("strip.png", 3);
    ASSERT_EQ(Real("sprite_get_number", {R(sprite)}), 3);

    (void)Call("sprite_save", {R(sprite), R(1), S("frame1.png")});
    int width = 0, height = 0;
    // The file is decoded with libpng rather than loaded as a sprite again, so an error made alike
    // in loading and saving cannot cancel itself out.
    std::vector<uint32_t> saved = ReadSaved("frame1.png", &width, &height);
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 16);
    // Frame 1 starts at column 16 of the strip. White, then green, shows that the cut begins
    // exactly there; the last pixel shows that it does not run into the blue frame.
    EXPECT_EQ(saved[0], WHITE);
    EXPECT_EQ(saved[1], GREEN);
    EXPECT_EQ(saved[16 * 16 - 1], GREEN);

    (void)Call("sprite_save_strip", {R(sprite), S("all.png")});
    saved = ReadSaved("all.png", &width, &height);
    ASSERT_EQ(width, 48);
    ASSERT_EQ(height, 16);
    // Loading, cutting, joining and saving must bring back each pixel of the source, in the same
    // frame order.
    EXPECT_EQ(saved, strip);

    // Frame -1 has no bitmap: a log line and no file.
    {
        test::ConsoleCapture log;
        (void)Call("sprite_save", {R(sprite), R(-1), S("none.png")});
        // Searched for rather than compared whole, so other log text does not matter.
        EXPECT_NE(log.debug.text.find("sprite_save() failed - no bitmap data available\n"), std::string::npos);
    }
    EXPECT_EQ(test::ReadFile(roots->save + "none.png"), "");
    EXPECT_EQ(errors.Reported(), "");

    struct Refusal
    {
        const char* builtin;
        std::vector<ScriptValue> args;
        const char* message;
    };
    std::vector<Refusal> refusals;
    refusals.push_back(
        {"sprite_save", {R(sprite + 1), R(0), S("x.png")}, "Trying to save non-existing sprite bitmap."});
    refusals.push_back(
        {"sprite_save", {R(sprite), R(0), S("")}, "Trying to save sprite bitmap to empty image file name."});
    // The file name is left out and a number stands in the second place. It ends in the same
    // message as an empty name.
    refusals.push_back(
        {"sprite_save_strip", {R(sprite), R(5)}, "Trying to save sprite bitmap to empty image file name."});
    for (Refusal& refusal : refusals) {
        errors.Clear();
        (void)Call(refusal.builtin, std::move(refusal.args));
        EXPECT_TRUE(errors.Saw(refusal.message)) << refusal.builtin << ": " << errors.Reported();
    }
    errors.Clear();
    // The kind is set directly on the bitmap sprite, which is enough to reach the refusal. It is
    // set back at the end, so the sprite is torn down as the bitmap it really is.
    Sprite_Get(sprite)->kind = SPRITE_KIND_VECTOR;
    (void)Call("sprite_save_strip", {R(sprite), S("v.png")});
    EXPECT_TRUE(errors.Saw("sprite_save_strip: not supported for vector sprites"));
    Sprite_Get(sprite)->kind = SPRITE_KIND_BITMAP;
}

TEST_F(SpriteResources, SpritesAreMadeFromTheScreenAndGrowByScreenFrames)
{
    (void)Call("draw_clear", {R(0x0000FF)}); // red as a script colour
    // Takes the rectangle at (2, 3), 4 wide and 5 high; then transparent, smooth, and the origin
    // (1, 2). The differing sizes show that width and height keep their order.
    const int32_t sprite =
        static_cast<int32_t>(Real("sprite_create_from_screen", {R(2), R(3), R(4), R(5), R(0), R(0), R(1), R(2)}));
    ASSERT_TRUE(Sprite_Exists(sprite));
    EXPECT_EQ(Real("sprite_get_number", {R(sprite)}), 1);
    EXPECT_EQ(Real("sprite_get_width", {R(sprite)}), 4);
    EXPECT_EQ(Real("sprite_get_height", {R(sprite)}), 5);
    EXPECT_EQ(Real("sprite_get_xoffset", {R(sprite)}), 1);
    // The short form has no argument for precise and turns it on.
    EXPECT_EQ(Real("sprite_get_precise", {R(sprite)}), 1);
    (void)Call("sprite_save", {R(sprite), R(0), S("screen.png")});
    int width = 0, height = 0;
    const std::vector<uint32_t> saved = ReadSaved("screen.png", &width, &height);
    // 4 x 5 pixels. Being fatal, it also guards the fixed positions read below.
    ASSERT_EQ(saved.size(), 20u);
    EXPECT_EQ(saved[0], RED);
    EXPECT_EQ(saved[19], RED);

    // The older form: precise, transparent, smooth and preload given.
    const int32_t older = static_cast<int32_t>(
        Real("sprite_create_from_screen", {R(0), R(0), R(2), R(2), R(0.5), R(0), R(0), R(0.6), R(1), R(1)}));
    EXPECT_EQ(Real("sprite_get_precise", {R(older)}), 0) << "on only above 0.5";
    EXPECT_EQ(Real("sprite_get_preload", {R(older)}), 1);
    EXPECT_EQ(Real("sprite_get_yoffset", {R(older)}), 1);
    // The index is given up on purpose. The next sprite still gets older + 1, which shows that the
    // freed index is not used again here.
    ASSERT_EQ(Real("sprite_delete", {R(older)}), 1);

    // An empty rectangle: a new index all the same, without frames; adding
    // an empty rectangle changes nothing.
    const int32_t empty =
        static_cast<int32_t>(Real("sprite_create_from_screen", {R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0)}));
    EXPECT_EQ(empty, older + 1);
    EXPECT_EQ(Real("sprite_get_number", {R(empty)}), 0);
    (void)Call("sprite_add_from_screen", {R(sprite), R(0), R(0), R(0), R(0), R(0), R(0)});
    EXPECT_EQ(Real("sprite_get_number", {R(sprite)}), 1);

    (void)Call("draw_clear", {R(0xFF0000)}); // blue
    (void)Call("sprite_add_from_screen", {R(sprite), R(0), R(0), R(8), R(8), R(0), R(0)});
    EXPECT_EQ(Real("sprite_get_number", {R(sprite)}), 2);
    // The rectangle was 8 x 8. A sprite that already has frames keeps its size, and the new frame
    // is fitted to 4 x 5.
    EXPECT_EQ(Real("sprite_get_width", {R(sprite)}), 4) << "the frame is fitted to the sprite";
    (void)Call("sprite_save", {R(sprite), R(1), S("second.png")});
    // Frame 1 holds the new colour, so the frame was added at the end and was taken from the
    // screen after the second clear.
    EXPECT_EQ(ReadSaved("second.png", &width, &height)[0], BLUE);

    // A sprite without frames takes the first frame's size.
    (void)Call("sprite_add_from_screen", {R(empty), R(0), R(0), R(6), R(2), R(0), R(0)});
    // The sprite was made from an empty rectangle and had no frame to set a size, so this one is
    // not fitted.
    EXPECT_EQ(Real("sprite_get_width", {R(empty)}), 6);
    EXPECT_EQ(Real("sprite_get_height", {R(empty)}), 2);
    EXPECT_EQ(errors.Reported(), "");

    (void)Call("sprite_add_from_screen", {R(empty + 5), R(0), R(0), R(6), R(2), R(0), R(0)});
    EXPECT_TRUE(errors.Saw("Trying to add to non-existing sprite."));
    errors.Clear();
    Sprite_Get(empty)->kind = SPRITE_KIND_VECTOR;
    (void)Call("sprite_add_from_screen", {R(empty), R(0), R(0), R(6), R(2), R(0), R(0)});
    EXPECT_TRUE(errors.Saw("sprite_add_from_screen: not supported with vector sprites"));
    Sprite_Get(empty)->kind = SPRITE_KIND_BITMAP;
}

TEST_F(SpriteResources, SpritesAreMadeFromSurfacesKeepingTheirAlpha)
{
    // The value is alpha, red, green, blue from the top byte down: alpha 80, green FF.
    const int32_t surface = gfxtest::FilledSurface(8, 8, 0x8000FF00); // half-transparent green
    const int32_t sprite = static_cast<int32_t>(
        Real("sprite_create_from_surface", {R(surface), R(1), R(1), R(3), R(2), R(0), R(0), R(0), R(0)}));
    ASSERT_TRUE(Sprite_Exists(sprite));
    EXPECT_EQ(Real("sprite_get_width", {R(sprite)}), 3);
    // Sprites loaded from image files by sprite_add have preload on, so this 0 depends on where
    // the pixels came from.
    EXPECT_EQ(Real("sprite_get_preload", {R(sprite)}), 0) << "from a surface: preload off";
    (void)Call("sprite_save", {R(sprite), R(0), S("surface.png")});
    int width = 0, height = 0;
    std::vector<uint32_t> saved = ReadSaved("surface.png", &width, &height);
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[0], 0x8000FF00u) << "transparent off keeps the alpha";

    // Opaque red, unlike the first surface in both colour and alpha, so the saved frame shows
    // which surface it came from.
    const int32_t other = gfxtest::FilledSurface(8, 8, 0xFFFF0000);
    (void)Call("sprite_add_from_surface", {R(sprite), R(other), R(0), R(0), R(3), R(2), R(0), R(0)});
    EXPECT_EQ(Real("sprite_get_number", {R(sprite)}), 2);
    (void)Call("sprite_save", {R(sprite), R(1), S("added.png")});
    saved = ReadSaved("added.png", &width, &height);
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[5], RED);

    // A missing surface gives no bitmap: an empty sprite, or no frame.
    const int32_t none = static_cast<int32_t>(
        Real("sprite_create_from_surface", {R(surface + 7), R(0), R(0), R(3), R(2), R(0), R(0), R(0), R(0)}));
    // An index is still handed out, so a valid index alone does not mean that the sprite has an
    // image; the frame count tells.
    EXPECT_EQ(Real("sprite_get_number", {R(none)}), 0);
    (void)Call("sprite_add_from_surface", {R(sprite), R(surface + 7), R(0), R(0), R(3), R(2), R(0), R(0)});
    EXPECT_EQ(Real("sprite_get_number", {R(sprite)}), 2);
}

// Each refusal must happen before the old image is touched, which is why the width is checked
// after each failed call.
TEST_F(SpriteResources, ReplaceChecksItsCountAndKindsFirst)
{
    WritePng("one.png", 1, 1, {RED});
    WritePng("two.png", 2, 1, {GREEN, GREEN});
    const int32_t sprite = AddSprite("one.png");
    struct Case
    {
        std::vector<ScriptValue> args;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back(
        {{R(sprite + 3), S("two.png"), R(1), R(0), R(0), R(0), R(0)}, "Trying to replace non-existing sprite."});
    // Eight arguments fit neither form: the current one takes seven and the older one nine.
    cases.push_back(
        {{R(sprite), S("two.png"), R(1), R(0), R(0), R(0), R(0), R(0)}, "sprite_replace: illegal argument count"});
    // A number stands where the file name belongs here, and in the next case a String where the
    // frame count belongs.
    cases.push_back({{R(sprite), R(5), R(1), R(0), R(0), R(0), R(0)}, "sprite_replace: illegal argument type"});
    cases.push_back(
        {{R(sprite), S("two.png"), S("1"), R(0), R(0), R(0), R(0)}, "sprite_replace: illegal argument type"});
    for (Case& c : cases) {
        errors.Clear();
        EXPECT_EQ(Real("sprite_replace", std::move(c.args)), 0) << c.message;
        EXPECT_TRUE(errors.Saw(c.message)) << errors.Reported();
        // Still the width of one.png; two.png would have made it 2.
        EXPECT_EQ(Real("sprite_get_width", {R(sprite)}), 1) << c.message;
    }
    errors.Clear();
    EXPECT_EQ(Real("sprite_replace", {R(sprite), S("two.png"), R(1), R(0), R(0), R(5), R(0)}), 1);
    EXPECT_EQ(Real("sprite_get_width", {R(sprite)}), 2);
    EXPECT_EQ(Real("sprite_get_xoffset", {R(sprite)}), 5);
    EXPECT_EQ(Real("sprite_get_precise", {R(sprite)}), 1) << "the current form is precise";
    // The older form: precise and preload given.
    EXPECT_EQ(Real("sprite_replace", {R(sprite), S("one.png"), R(1), R(0), R(0), R(0), R(0), R(0), R(0)}), 1);
    // The sprite was precise after the replacement before, so 0 shows that the older form uses its
    // own argument instead of keeping the old setting.
    EXPECT_EQ(Real("sprite_get_precise", {R(sprite)}), 0);
    // A file that cannot be loaded answers 0 without a message, unlike the refusals above.
    EXPECT_EQ(Real("sprite_replace", {R(sprite), S("absent.png"), R(1), R(0), R(0), R(0), R(0)}), 0);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(SpriteResources, CopiesAreRefusedForMissingSpritesAndOtherKinds)
{
    WritePng("one.png", 1, 1, {RED});
    WritePng("two.png", 2, 2, {GREEN, GREEN, GREEN, GREEN});
    // The two images differ in size, 1 x 1 and 2 x 2, so a copy that went through by mistake shows
    // in the width of a. The missing index lies well past both.
    const int32_t a = AddSprite("one.png"), b = AddSprite("two.png"), missing = b + 10;
    // A call with two sprite indexes, the kinds to give sprites a and b before it, and the message
    // expected. The kinds apply to a and b even when the call names the missing index.
    struct Case
    {
        const char* builtin;
        int32_t first, second;
        int kindA, kindB;
        const char* message;
    };
    const Case cases[] = {
        {"sprite_duplicate", missing, 0, 0, 0, "Trying to duplicate non-existing sprite."},
        {"sprite_duplicate", a, 0, SPRITE_KIND_VECTOR, 0, "sprite_duplicate: not supported for vector sprites"},
        {"sprite_duplicate", a, 0, SPRITE_KIND_SKELETON, 0,
         "sprite_duplicate: not supported for skeleton based sprites"},
        {"sprite_assign", missing, b, 0, 0, "Cannot assign to non-existing sprite"},
        {"sprite_assign", a, missing, 0, 0, "Cannot assign from non-existing sprite"},
        {"sprite_assign", a, b, SPRITE_KIND_VECTOR, 0,
         "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", a, b, 0, SPRITE_KIND_SKELETON,
         "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_merge", missing, b, 0, 0, "Trying to merge to non-existing sprite."},
        {"sprite_merge", a, missing, 0, 0, "Trying to merge from non-existing sprite."},
        {"sprite_merge", a, b, 0, SPRITE_KIND_VECTOR,
         "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_merge", a, b, SPRITE_KIND_SKELETON, 0,
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_set_alpha_from_sprite", a, b, SPRITE_KIND_VECTOR, 0,
         "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite"},
        {"sprite_set_alpha_from_sprite", a, b, 0, SPRITE_KIND_VECTOR,
         "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
         "vector sprite"},
        {"sprite_collision_mask", missing, 0, 0, 0, "Trying to save non-existing sprite bitmap."},
        {"sprite_collision_mask", a, 0, SPRITE_KIND_VECTOR, 0,
         "sprite_collision_mask: not supported for vector sprites"},
    };
    for (const Case& c : cases) {
        errors.Clear();
        // Kinds are set afresh for each case and put back after the call, so one case cannot cause
        // the refusal of the next.
        Sprite_Get(a)->kind = c.kindA;
        Sprite_Get(b)->kind = c.kindB;
        // Taken before the call to show that a refused duplicate leaves no new sprite behind.
        const int32_t count = Sprite_Count();
        std::vector<ScriptValue> args = {R(c.first), R(c.second)};
        // This member takes nine arguments; the rest are filled with zeros so that the call has
        // its full length.
        if (std::string(c.builtin) == "sprite_collision_mask")
            args.resize(9, R(0));
        (void)Call(c.builtin, std::move(args));
        EXPECT_TRUE(errors.Saw(c.message)) << c.builtin << ": " << errors.Reported();
        EXPECT_EQ(Sprite_Count(), count) << c.message;
        Sprite_Get(a)->kind = SPRITE_KIND_BITMAP;
        Sprite_Get(b)->kind = SPRITE_KIND_BITMAP;
        // A refused assign would give a width of 2 here if it had copied b all the same.
        EXPECT_EQ(Real("sprite_get_width", {R(a)}), 1) << c.message;
    }

    errors.Clear();
    const int32_t copy = static_cast<int32_t>(Real("sprite_duplicate", {R(b)}));
    EXPECT_EQ(Real("sprite_get_width", {R(copy)}), 2);
    // The answer does not tell success from failure, so the width below is the real proof of the
    // copy.
    EXPECT_EQ(Real("sprite_assign", {R(a), R(b)}), 0) << "success leaves 0";
    EXPECT_EQ(Real("sprite_get_width", {R(a)}), 2);
    (void)Call("sprite_merge", {R(a), R(copy)});
    // After the assign, a holds the single frame of b, and the merge adds the single frame of the
    // copy.
    EXPECT_EQ(Real("sprite_get_number", {R(a)}), 2);
    EXPECT_EQ(errors.Reported(), "");
}

// An instance whose collision mask is the sprite (its own sprite another)
// takes its box from the sprite too.
TEST_F(SpriteResources, OffsetAndBoxChangesMarkEveryInstanceOfTheSpriteDirty)
{
    // A 4 x 4 image leaves room for the box (1, 1) to (2, 2) and the origin (2, 3) used below.
    WritePng("one.png", 4, 4, std::vector<uint32_t>(16, RED));
    const int32_t sprite = AddSprite("one.png"), other = AddSprite("one.png");
    // The room and its instances are owned here, and the room's lists get plain pointers. The
    // instances must therefore outlive each use of the room as the current one.
    auto room = std::make_unique<CRoom>();
    auto active = std::make_unique<CInstance>();
    auto deactivated = std::make_unique<CInstance>();
    auto unrelated = std::make_unique<CInstance>();
    auto masked = std::make_unique<CInstance>();
    // Four ways to relate to the sprite: used by an active instance, used by a deactivated one,
    // used only as a mask, and not used at all.
    active->spriteIndex = sprite;
    masked->spriteIndex = other;
    masked->maskIndex = sprite;
    deactivated->spriteIndex = sprite;
    unrelated->spriteIndex = other;
    room->active.InsertByDepth(active.get());
    room->active.InsertByDepth(unrelated.get());
    room->active.InsertByDepth(masked.get());
    // Deactivated instances are kept in a list of their own, so a change that went through the
    // active list alone would miss this one.
    room->deactivated.Append(deactivated.get());
    // The current room is a global. It is kept here and put back before the local room is
    // destroyed.
    CRoom* savedRoom = CurrentRoom;
    CurrentRoom = room.get();

    // The values that follow the sprite index in each call. Each one differs from what the sprite
    // has at that point, for example precise, which starts at 0.
    const std::vector<std::pair<const char*, std::vector<double>>> changes = {
        {"sprite_set_offset", {2, 3}},
        {"sprite_set_bbox_mode", {2}},
        {"sprite_set_bbox", {1, 1, 2, 2}},
        {"sprite_set_precise", {1}},
    };
    for (const auto& [name, values] : changes) {
        // Cleared before each change, so that a mark left by the change before cannot pass for the
        // present one.
        for (CInstance* instance : {active.get(), deactivated.get(), unrelated.get(), masked.get()})
            instance->bboxDirty = false;
        std::vector<ScriptValue> args = {R(sprite)};
        for (double value : values)
            args.push_back(R(value));
        (void)Call(name, std::move(args));
        EXPECT_TRUE(active->bboxDirty) << name;
        EXPECT_TRUE(deactivated->bboxDirty) << name;
        EXPECT_TRUE(masked->bboxDirty) << name << ": the sprite is its mask";
        EXPECT_FALSE(unrelated->bboxDirty) << name;
    }
    EXPECT_EQ(Real("sprite_get_yoffset", {R(sprite)}), 3);
    EXPECT_EQ(Real("sprite_get_bbox_mode", {R(sprite)}), 2);
    EXPECT_EQ(Real("sprite_get_bbox_right", {R(sprite)}), 2);
    EXPECT_EQ(Real("sprite_get_precise", {R(sprite)}), 1);
    // The image corner (0, 0) lies 2 across and 3 up from the origin: the root of 4 + 9 is about
    // 3.61, stored as 4.
    EXPECT_EQ(Sprite_Get(sprite)->boundingRadius, 4) << "measured from the new origin (2, 3) to the far corner";

    // A missing sprite changes nothing and reports nothing.
    active->bboxDirty = false;
    (void)Call("sprite_set_offset", {R(sprite + 9), R(1), R(1)});
    EXPECT_FALSE(active->bboxDirty);
    EXPECT_EQ(errors.Reported(), "");

    // Put back while the local room is still alive, so the global does not point at a destroyed
    // room. The instances are then freed before the room, which goes at the end of the scope.
    CurrentRoom = savedRoom;
    active.reset();
    deactivated.reset();
    unrelated.reset();
    masked.reset();
}

TEST_F(SpriteResources, SkeletonCountsAndThePlatformsIgnoredMembers)
{
    const int32_t sprite = Sprite_AddEmpty();
    // This special count stands for a skeleton sprite's frames. The built-in answers 2147483647,
    // the largest 32-bit signed value, rather than the stored marker.
    Sprite_Get(sprite)->frameCount = SKELETON_FRAME_COUNT;
    EXPECT_EQ(Real("sprite_get_number", {R(sprite)}), 2147483647.0);
    // Back to no frames, so that the vector check below and the teardown do not meet the marker.
    Sprite_Get(sprite)->frameCount = 0;
    Sprite_Get(sprite)->kind = SPRITE_KIND_VECTOR;
    (void)Call("sprite_set_precise", {R(sprite), R(1)});
    // The sprite was added empty and so has no masks, which is what this refusal depends on.
    EXPECT_TRUE(errors.Saw(
        "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"));
    Sprite_Get(sprite)->kind = SPRITE_KIND_BITMAP;

    // These members take the call and answer 0. All get the same three arguments, since the answer
    // is the same for each.
    for (const char* name :
         {"sprite_set_cache_size", "sprite_set_cache_size_ext", "font_set_cache_size", "sprite_get_tpe"})
        EXPECT_EQ(Real(name, {R(sprite), R(1), R(1)}), 0) << name;
    test::ConsoleCapture log;
    EXPECT_EQ(Real("sprite_add_sprite", {R(0)}), -1);
    EXPECT_EQ(Real("sprite_replace_sprite", {R(0), R(0)}), -1);
    // The message has no line end, so the texts of the two calls run together.
    EXPECT_EQ(log.debug.text, "unsupported functionunsupported function");
}

} // namespace
