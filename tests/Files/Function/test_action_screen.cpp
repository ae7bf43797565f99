// The action built-ins over the screen and the window on the headless
// device: the high-score box, the snapshot PNG in the save folder, full
// screen and sleep, and the replace actions on loaded resources.
#include "Files/Background/Background_Main.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "GraphicsBuiltinTest.h"
#include "ImageMaker.h"
#include "ResourceBuiltinTest.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

// Calls screen, window and resource actions by name and checks what they leave behind: reserved
// batches, PNG files, the window mode, resource properties and reported errors. ActionScreen swaps
// its own room into the global CurrentRoom, and compares drawings by passing what Drawn captures
// through Bytes. Image files are read back from the save folder and decoded to RGBA. ActionReplace
// writes small PNGs, loads them as resources and replaces their images, reading the outcome
// through the ordinary getters.
class ActionScreen : public gfxtest::GraphicsBuiltins
{
protected:
    void SetUp() override
    {
        GraphicsBuiltins::SetUp();
        m_room = CurrentRoom;
        room.width = 321; // odd: the halves are integer divisions
        room.height = 240;
        CurrentRoom = &room;
    }
    void TearDown() override
    {
        GR_Batch_Capture(nullptr);
        // CurrentRoom points at a member of this fixture and would dangle once the fixture is
        // gone.
        CurrentRoom = m_room;
        // The mode would otherwise carry over: the fullscreen test ends in full screen, yet
        // requires a window at its start.
        if (Window_GetFullscreen())
            Window_SetFullscreen(false);
        GraphicsBuiltins::TearDown();
    }

    // The batches one call reserves.
    std::vector<BatchReservation> Drawn(const char* name, std::vector<ScriptValue> args)
    {
        // The capture writes into this local vector, so it is switched off before the function
        // returns.
        std::vector<BatchReservation> captured;
        GR_Batch_Capture(&captured);
        (void)Call(name, std::move(args));
        GR_Batch_Capture(nullptr);
        return captured;
    }

    // Keeps one entry per batch, so two drawings are equal only if their vertex bytes and their
    // division into batches both match.
    static std::vector<std::vector<uint8_t>> Bytes(const std::vector<BatchReservation>& batches)
    {
        std::vector<std::vector<uint8_t>> bytes;
        for (const BatchReservation& batch : batches)
            bytes.push_back(batch.bytes);
        return bytes;
    }

    CRoom room;
    test::FileRoots roots;

private:
    CRoom* m_room = nullptr;
};

TEST_F(ActionScreen, HighscoreShowDrawsTheSameCentredBoxWhateverItsArguments)
{
    const auto plain = Bytes(Drawn("action_highscore_show", {}));
    // Without this, the comparisons below could pass on two empty lists.
    ASSERT_FALSE(plain.empty()) << "the table's names and scores are drawn";
    // Even positions hold the numbers 1000, 3000 up to 11000 and odd ones hold text, so neither
    // type may influence the box.
    std::vector<ScriptValue> eleven;
    for (int i = 0; i < 11; i++)
        eleven.push_back(i % 2 == 0 ? R(1000.0 * (i + 1)) : S("unused"));
    EXPECT_EQ(Bytes(Drawn("action_highscore_show", std::move(eleven))), plain);
    // 321 / 2 = 160: the box runs from (60, 20) to (260, 220).
    EXPECT_EQ(Bytes(Drawn("draw_highscore", {R(60), R(20), R(260), R(220)})), plain);
    // One pixel to the right must differ, which proves the comparison notices position; it is also
    // where a half rounded up to 161 would put the box.
    EXPECT_NE(Bytes(Drawn("draw_highscore", {R(61), R(20), R(261), R(220)})), plain);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(ActionScreen, SnapshotWritesTheScreenAsAPngInTheSaveFolder)
{
    GR_Draw_Clear(0xFF000000);
    // Drawing colours keep red in the lowest byte, so this is red and must come back as 255, 0, 0
    // in the PNG.
    GR_Draw_SetColour(0x0000FF);
    // Covers x 10 to 19 and y 5 to 9: the pixel (12, 7) checked below lies inside, (30, 30)
    // outside.
    GR_Draw_Rectangle(10, 5, 19, 9, 0);
    (void)Call("action_snapshot", {S("snap.png")});
    const std::string text = test::ReadFile(roots.save + "snap.png");
    ASSERT_FALSE(text.empty()) << "written into the save folder";
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(imagemaker::ReadPngRgba({text.begin(), text.end()}, &width, &height, &rgba));
    EXPECT_EQ(width, WIDTH);
    EXPECT_EQ(height, HEIGHT);
    const auto pixel = [&](int x, int y) {
        // Rows are stored without gaps at four bytes a pixel, so (12, 7) starts at byte (7 * width
        // + 12) * 4.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return std::vector<uint8_t>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(12, 7), (std::vector<uint8_t>{255, 0, 0, 255})) << "red, its bytes in order";
    EXPECT_EQ(pixel(30, 30), (std::vector<uint8_t>{0, 0, 0, 255}));

    (void)Call("action_snapshot", {S("")});
    EXPECT_TRUE(errors.Saw("Trying to save screen to empty image file name."));
}

TEST_F(ActionScreen, FullscreenSetsClearsAndToggles)
{
    ASSERT_FALSE(Window_GetFullscreen());
    struct Case
    {
        double mode;
        bool after;
    };
    // 2 on, 2 again stays, 1 off, any other value toggles.
    const Case cases[] = {{2, true}, {2, true}, {1, false}, {0, true}, {7, false}, {1.4, false}, {1.6, true}};
    for (const Case& c : cases) {
        (void)Call("action_fullscreen", {R(c.mode)});
        EXPECT_EQ(Window_GetFullscreen(), c.after) << c.mode;
    }
}

TEST_F(ActionScreen, SleepWaitsTheMillisecondsGiven)
{
    const auto start = std::chrono::steady_clock::now();
    (void)Call("action_sleep", {R(30), R(0)});
    const auto waited = std::chrono::steady_clock::now() - start;
    // Allows one millisecond less than the 30 requested. There is no upper limit, since a sleep
    // may run long on a busy machine.
    EXPECT_GE(waited, std::chrono::milliseconds(29)) << "at least the time asked";
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(ActionScreen, SleepWithRedrawDrawsTheRoomAndOpensANewFrame)
{
    room.colour = 0xFF0000; // blue
    room.showColour = true;
    GR_Draw_Clear(0xFF000000);
    GR_Draw_SetColour(0x0000FF);
    // Fills the whole surface with red, the corners being inclusive, so blue can only come from
    // the redraw inside action_sleep.
    GR_Draw_Rectangle(0, 0, WIDTH - 1, HEIGHT - 1, 0);
    (void)Call("action_sleep", {R(0), R(1)});
    (void)Call("screen_save", {S("after.png")});
    const std::string text = test::ReadFile(roots.save + "after.png");
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(imagemaker::ReadPngRgba({text.begin(), text.end()}, &width, &height, &rgba))
        << "the new frame can be read back";
    EXPECT_EQ((std::vector<uint8_t>{rgba[0], rgba[1], rgba[2]}), (std::vector<uint8_t>{0, 0, 255}))
        << "the room's colour, drawn over the red";
    EXPECT_EQ(errors.Reported(), "");
}

class ActionReplace : public gfxtest::ResourceBuiltins
{
protected:
    void TearDown() override
    {
        // Frees the sprites and backgrounds the tests added before the base fixture is taken down.
        Sprite_DeleteAll();
        Background_Shutdown();
        ResourceBuiltins::TearDown();
    }
};

using gfxtest::RED, gfxtest::GREEN;

TEST_F(ActionReplace, SpriteKeepsItsOwnSettingsAndTakesTheImageCount)
{
    WritePng("one.png", 1, 1, {RED});
    // Four pixels wide and split into two images below, so each image is 4 / 2 = 2 wide.
    WritePng("strip.png", 4, 1, {GREEN, GREEN, RED, RED});
    const double sprite = Real("sprite_add", {S("one.png"), R(1), R(0), R(0), R(0), R(0)});
    ASSERT_GE(sprite, 0);
    (void)Call("sprite_set_offset", {R(sprite), R(3), R(4)});
    // Read before the replacement so that the later check compares with the sprite's own setting,
    // not a fixed value.
    const double precise = Real("sprite_get_precise", {R(sprite)});

    (void)Call("action_replace_sprite", {R(sprite), S("strip.png"), R(2)});
    EXPECT_EQ(errors.Reported(), "");
    EXPECT_EQ(Real("sprite_get_number", {R(sprite)}), 2);
    EXPECT_EQ(Real("sprite_get_width", {R(sprite)}), 2);
    EXPECT_EQ(Real("sprite_get_xoffset", {R(sprite)}), 3) << "the origin stays";
    EXPECT_EQ(Real("sprite_get_yoffset", {R(sprite)}), 4);
    EXPECT_EQ(Real("sprite_get_precise", {R(sprite)}), precise);

    (void)Call("action_replace_sprite", {R(sprite), S("absent.png"), R(1)});
    // No error had been reported up to the check above, so this message must come from the missing
    // file.
    EXPECT_TRUE(errors.Saw("File does not exist."));
    EXPECT_EQ(Real("sprite_get_number", {R(sprite)}), 2) << "left as it was";
}

TEST_F(ActionReplace, BackgroundTakesTheNewImage)
{
    WritePng("one.png", 1, 1, {RED});
    // Width and height differ from the old image and from each other, so a stale or swapped size
    // would show.
    WritePng("two.png", 2, 3, std::vector<uint32_t>(6, GREEN));
    const double background = Real("background_add", {S("one.png"), R(0), R(0)});
    ASSERT_GE(background, 0);
    (void)Call("action_replace_background", {R(background), S("two.png")});
    EXPECT_EQ(errors.Reported(), "");
    EXPECT_EQ(Real("background_get_width", {R(background)}), 2);
    EXPECT_EQ(Real("background_get_height", {R(background)}), 3);

    (void)Call("action_replace_background", {R(background), S("absent.png")});
    EXPECT_TRUE(errors.Saw("File does not exist."));
    errors.Clear();
    (void)Call("action_replace_background", {R(background + 5), S("two.png")});
    // The file exists this time; only the index is wrong, five past the one background this test
    // added.
    EXPECT_TRUE(errors.Saw("Trying to replace non-existing resource."));
}

} // namespace
