// The help, about, advert, touch-pad layout, high-score and clear-scores
// screens as the player sees them: a frame of each, once its fade is over,
// saved by screen_save at the end of the frame and compared with the
// reference image kept beside this test (made once and checked by eye)
// within a small tolerance. A frame that differs is left in the build
// folder as <screen>_candidate.png.
#include "TestSupport.h"
#include "tests/game/HighscoresTestSupport.h"
#include "tests/game/MenuTestSupport.h"
#include "tests/game/ShotTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace asset = game::asset;

// The frame a screen is shown in: its fade has ended well before.
constexpr int SHOT_STEP = 45;
// Each channel within this of the reference; at most this share of the
// pixels beyond it (text edges may round either way).
constexpr int CHANNEL_TOLERANCE = 6;
constexpr int32_t OFF_SHARE = 200;

struct Screen
{
    const char* name;
    std::vector<double> stack;
    int32_t room;
    int32_t object;
    // Wheel turns towards the user before the frame is taken.
    int wheelTurns = 0;
};

void PrintTo(const Screen& screen, std::ostream* out)
{
    *out << screen.name;
}

class ScreenImages : public test::ScreenRun, public testing::WithParamInterface<Screen>
{
protected:
    void TearDown() override
    {
        test::FrameShot::Remove();
        ScreenRun::TearDown();
    }
};

TEST_P(ScreenImages, TheScreenMatchesItsReferenceImage)
{
    const Screen& screen = GetParam();
    const std::string shotName = std::string(screen.name) + ".png";
    // The touch pads at places of their own, as a player left them.
    onStartUp = [] {
        game::Context::SetGlobal(game::GLOBAL_settings_interface_pad_left_x, 200);
        game::Context::SetGlobal(game::GLOBAL_settings_interface_pad_left_y, 560);
        game::Context::SetGlobal(game::GLOBAL_settings_interface_pad_right_x, 1080);
        game::Context::SetGlobal(game::GLOBAL_settings_interface_pad_right_y, 560);
        // Three high scores, a whole one and two that are not.
        test::SetHighscores(test::TenPlaces({{"BBB", 120}, {"AAA", 74}, {"<Empty>", 2.5}}));
    };
    PlayScreen(screen.stack, screen.room, screen.object, [&](CInstance*, int n) {
        if (n == 0)
            test::FrameShot::Install();
        if (n >= 1 && n <= screen.wheelTurns)
            test::TurnWheel(true);
        if (n == SHOT_STEP)
            test::FrameShot::Request(shotName);
        return n == SHOT_STEP + 1;
    });

    const std::string shot = test::FindFile(dir.File("data"), shotName);
    ASSERT_FALSE(shot.empty()) << "screen_save wrote no " << shotName;
    int32_t width = 0, height = 0, referenceWidth = 0, referenceHeight = 0;
    const std::vector<uint32_t> pixels = test::DecodeImageFile(shot, &width, &height);
    ASSERT_FALSE(pixels.empty());
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 768);
    const std::string candidate = std::string(screen.name) + "_candidate.png";
    const std::string referencePath = std::string(GAME_REFERENCE_IMAGES) + "/" + shotName;
    const std::vector<uint32_t> reference = test::DecodeImageFile(referencePath, &referenceWidth, &referenceHeight);
    if (reference.empty()) {
        std::filesystem::copy_file(shot, candidate, std::filesystem::copy_options::overwrite_existing);
        FAIL() << "no reference image at " << referencePath << "; this frame is " << candidate;
    }
    ASSERT_EQ(referenceWidth, width);
    ASSERT_EQ(referenceHeight, height);
    int32_t off = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>(pixels[i] >> shift & 0xFF);
            const int b = static_cast<int>(reference[i] >> shift & 0xFF);
            if (std::abs(a - b) > CHANNEL_TOLERANCE) {
                ++off;
                break;
            }
        }
    }
    if (off > width * height / OFF_SHARE)
        std::filesystem::copy_file(shot, candidate, std::filesystem::copy_options::overwrite_existing);
    EXPECT_LE(off, width * height / OFF_SHARE) << "pixels differ from the reference; this frame is " << candidate;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenImages,
    // Help scrolled by five wheel turns: the ammunition lines with their
    // shells.
    testing::Values(
        Screen{"help", {asset::lvl_cement, asset::rm_pause, asset::rm_help}, asset::rm_help, asset::obj_help, 5},
        Screen{"about", {asset::lvl_cement, asset::rm_pause, asset::rm_about}, asset::rm_about, asset::obj_about},
        Screen{"advert", {asset::rm_splash, asset::rm_advert}, asset::rm_advert, asset::obj_advert},
        Screen{"touch_layout",
               {asset::lvl_cement, asset::rm_pause, asset::rm_options, asset::rm_touchscreen},
               asset::rm_touchscreen,
               asset::obj_touchscreen},
        Screen{"highscores", {asset::rm_score, asset::rm_highscores}, asset::rm_highscores, asset::obj_highscores},
        Screen{"clear_scores",
               {asset::rm_score, asset::rm_highscores, asset::rm_clear},
               asset::rm_clear,
               asset::obj_clear}),
    [](const testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

} // namespace
