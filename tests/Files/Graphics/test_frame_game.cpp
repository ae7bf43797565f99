// A whole game made with the game-data writer, played headless through the
// program's entry: a tiled background, tiles in front of and behind the
// instances, sprites at several depths (one turned, scaled and half
// transparent), two views side by side and a GUI draw. Its second frame,
// saved by screen_save, must match the reference image kept beside this
// test (made once and checked by eye) within a small tolerance.
#include "Files/Graphics/Draw_State.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Storage/Storage_Folders.h"
#include "Linux/Linux_Runner.h"
#include "Platform/RunState.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int32_t WINDOW_WIDTH = 128, WINDOW_HEIGHT = 96;
constexpr const char* SHOT = "frame.png";

int g_guiFrames = 0;
std::vector<uint8_t> g_data;

// The controller's GUI event: a white bar with a black edge across the
// top of the window, in GUI coordinates.
ScriptValue* ControllerGUI(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    GR_Draw_SetColour(0x000000);
    GR_Draw_Rectangle(2, 2, 125, 9, 0);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_Rectangle(3, 3, 124, 8, 0);
    return result;
}

// The controller's GUI-end event: the second frame is saved and the game
// ends.
ScriptValue* ControllerGUIEnd(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    if (++g_guiFrames == 2) {
        ScriptValue saved = test::CallBuiltinNamed("screen_save", {MakeString(SHOT)});
        ReleaseValue(&saved);
        MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
    }
    return result;
}

CompiledScriptEntry g_routines[] = {{"gui", ControllerGUI}, {"gui_end", ControllerGUIEnd}};

void FillDescriptor(GameDescriptor* descriptor)
{
    descriptor->gameData = g_data.data();
    descriptor->gameDataSize = static_cast<uint32_t>(g_data.size());
    descriptor->compiledRoutines = g_routines;
    descriptor->compiledEntryCount = 2;
}

void Put(std::vector<uint8_t>& page, int x, int y, uint32_t rgba)
{
    const size_t at = (static_cast<size_t>(y) * 48 + static_cast<size_t>(x)) * 4;
    page[at] = static_cast<uint8_t>(rgba >> 24);
    page[at + 1] = static_cast<uint8_t>(rgba >> 16);
    page[at + 2] = static_cast<uint8_t>(rgba >> 8);
    page[at + 3] = static_cast<uint8_t>(rgba);
}

// A 48 x 16 page: a 16 x 16 checker (the background), an orange block
// with a dark rim and a ball with a soft edge.
std::vector<uint8_t> Page()
{
    std::vector<uint8_t> page(48 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            Put(page, x, y, ((x / 4 + y / 4) % 2) != 0 ? 0x4A6B3AFFu : 0x2E4F6EFFu);
            const bool rim = x < 2 || y < 2 || x > 13 || y > 13;
            Put(page, 16 + x, y, rim ? 0x402010FFu : 0xF08020FFu);
            const double dx = x - 7.5, dy = y - 7.5, d = dx * dx + dy * dy;
            const uint32_t alpha = d < 36 ? 255u : d < 64 ? 128u : 0u;
            Put(page, 32 + x, y, 0xE0E040u << 8 | alpha);
        }
    }
    return page;
}

std::vector<uint8_t> BuildGame()
{
    writer::GameBuilder game;
    game.header.gameName = "FrameTest";
    game.header.windowWidth = WINDOW_WIDTH;
    game.header.windowHeight = WINDOW_HEIGHT;
    const auto region = [](int16_t x) {
        return writer::TexturePageEntryRecord{.sourceX = x,
                                              .sourceWidth = 16,
                                              .sourceHeight = 16,
                                              .targetWidth = 16,
                                              .targetHeight = 16,
                                              .boundWidth = 16,
                                              .boundHeight = 16,
                                              .page = 0};
    };
    game.texturePageEntries = {region(0), region(16), region(32)};
    game.texturePages = {{.image = writer::RawImage(48, 16, Page())}};
    game.backgrounds = {writer::BackgroundRecord{.name = "bg_checker", .pageEntry = 0}};
    game.sprites.resize(2);
    for (int i = 0; i < 2; ++i) {
        writer::SpriteRecord& sprite = game.sprites[static_cast<size_t>(i)];
        sprite.name = i == 0 ? "spr_block" : "spr_ball";
        sprite.width = sprite.height = 16;
        sprite.bboxRight = sprite.bboxBottom = 15;
        sprite.originX = sprite.originY = i == 0 ? 0 : 8;
        sprite.frames = {i + 1};
        sprite.masks = {std::vector<uint8_t>(256, 1)};
    }
    game.objects.resize(3);
    game.objects[0].name = "obj_block";
    game.objects[0].sprite = 0;
    game.objects[1].name = "obj_ball";
    game.objects[1].sprite = 1;
    game.objects[1].depth = -5;
    game.objects[2].name = "obj_controller";
    game.objects[2].events = {{8, 64, 0, ""}, {8, 75, 1, ""}};

    writer::RoomRecord& room = game.rooms[0];
    room.name = "room_frame";
    room.width = 192;
    room.height = WINDOW_HEIGHT;
    room.colour = 0x402020; // dark blue
    room.backgrounds[0] = {.visible = true, .background = 0, .x = 4, .y = 0};
    room.viewsEnabled = true;
    // Two views side by side: the room's left part, and a part further
    // right that overlaps it.
    room.views[0] = {.visible = true,
                     .xView = 0,
                     .yView = 0,
                     .wView = 64,
                     .hView = 96,
                     .xPort = 0,
                     .yPort = 0,
                     .wPort = 64,
                     .hPort = 96};
    room.views[1] = {.visible = true,
                     .xView = 40,
                     .yView = 0,
                     .wView = 64,
                     .hView = 96,
                     .xPort = 64,
                     .yPort = 0,
                     .wPort = 64,
                     .hPort = 96};
    room.instances = {
        {.x = 16, .y = 24, .object = 0, .id = 100001},
        {.x = 48, .y = 40, .object = 0, .id = 100002},
        {.x = 52,
         .y = 44,
         .object = 1,
         .id = 100003,
         .xScale = 2.0f,
         .yScale = 1.5f,
         .colour = 0xB0FFFFFF,
         .angle = 30.0f},
        {.x = 0, .y = 0, .object = 2, .id = 100004},
    };
    // One tile behind the instances and one in front of them.
    room.tiles = {
        {.x = 24,
         .y = 32,
         .background = 0,
         .left = 0,
         .top = 0,
         .width = 8,
         .height = 8,
         .depth = 10,
         .id = 10000001,
         .xScale = 2.0f,
         .yScale = 2.0f,
         .colour = 0xFF8080FF},
        {.x = 44,
         .y = 52,
         .background = 0,
         .left = 4,
         .top = 4,
         .width = 8,
         .height = 8,
         .depth = -10,
         .id = 10000002,
         .xScale = 3.0f,
         .yScale = 2.0f,
         .colour = 0xFF80FF80},
    };
    game.header.lastInstanceId = 100010;
    game.header.lastTileId = 10000010;
    return game.Build();
}

class FrameGame : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dataHome.emplace("XDG_DATA_HOME", dir.File("data").c_str());
        RunSettings = RunSettingsRecord{};
        g_guiFrames = 0;
        Runner_SetDescriptorFiller(FillDescriptor);
    }
    void TearDown() override
    {
        Runner_SetDescriptorFiller(nullptr);
        RunSettings = RunSettingsRecord{};
        SetSaveDirectory("");
        g_data.clear();
        m_dataHome.reset();
    }

    test::TempDir dir;

private:
    test::TestClock m_clock;
    std::optional<test::ScopedEnvironment> m_dataHome;
};

TEST_F(FrameGame, TheSecondFrameMatchesTheReferenceImage)
{
    g_data = BuildGame();
    ASSERT_FALSE(g_data.empty());
    ASSERT_EQ(Runner_Main({"game", "-headless"}), 0);
    ASSERT_EQ(g_guiFrames, 2);

    const std::string shot = dir.File("data") + "/FrameTest/" + SHOT;
    int32_t width = 0, height = 0, referenceWidth = 0, referenceHeight = 0;
    const std::vector<uint32_t> pixels = test::DecodeImageFile(shot, &width, &height);
    ASSERT_FALSE(pixels.empty()) << "screen_save wrote no image at " << shot;
    ASSERT_EQ(width, WINDOW_WIDTH);
    ASSERT_EQ(height, WINDOW_HEIGHT);
    const std::vector<uint32_t> reference =
        test::DecodeImageFile(FRAME_REFERENCE_PNG, &referenceWidth, &referenceHeight);
    if (reference.empty()) {
        std::filesystem::copy_file(shot, "frame_candidate.png", std::filesystem::copy_options::overwrite_existing);
        FAIL() << "no reference image at " << FRAME_REFERENCE_PNG << "; this frame is frame_candidate.png";
    }
    ASSERT_EQ(referenceWidth, WINDOW_WIDTH);
    ASSERT_EQ(referenceHeight, WINDOW_HEIGHT);
    // Each channel within 6 of the reference; a few edge pixels of the
    // turned sprite may round either way.
    int32_t off = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>(pixels[i] >> shift & 0xFF);
            const int b = static_cast<int>(reference[i] >> shift & 0xFF);
            if (std::abs(a - b) > 6) {
                ++off;
                break;
            }
        }
    }
    if (off > WINDOW_WIDTH * WINDOW_HEIGHT / 200)
        std::filesystem::copy_file(shot, "frame_candidate.png", std::filesystem::copy_options::overwrite_existing);
    EXPECT_LE(off, WINDOW_WIDTH * WINDOW_HEIGHT / 200)
        << "pixels differ from the reference; this frame is frame_candidate.png";
}

} // namespace
