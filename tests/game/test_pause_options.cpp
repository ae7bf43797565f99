// The pause and options screens walked by a playback file: the keyboard
// highlight and Enter open the options, switch toggles, Backspace goes
// back and Escape resumes the level; "settings.ini" then holds the
// switches. Also the options screen's items and the pause screen's End
// Level.
#include "tests/game/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Context;
namespace asset = game::asset;
using test::SlotOf;

using test::PAUSED;

class PauseAndOptions : public test::ScreenRun
{
};

TEST_F(PauseAndOptions, APlaybackWalkSwitchesOptionsAndResumes)
{
    // Start-up, then the pause screen over the level (set by the test).
    test::PlaybackFile file;
    const int settle = 60;
    file.Idle(settle);
    // Pause: Resume, Options, ...: the first down key highlights Resume,
    // the second Options; Enter opens it.
    file.Press(VK_DOWN);
    file.Press(VK_DOWN);
    file.Press(VK_RETURN);
    file.Idle(30);
    // Options on a desktop: Back, Full Screen, Show Gore, Show Splash
    // Screen, Ambient Sound, Sound Effects. Gore and splash off; ambient
    // off and on again.
    file.Press(VK_DOWN);
    file.Press(VK_DOWN);
    file.Press(VK_DOWN);
    file.Press(VK_RETURN);
    file.Press(VK_DOWN);
    file.Press(VK_RETURN);
    file.Press(VK_DOWN);
    file.Press(VK_RETURN);
    file.Press(VK_RETURN);
    file.Press(VK_BACK);
    file.Idle(30);
    // Back on the pause screen: Escape resumes.
    file.Press(VK_ESCAPE);
    file.Idle(30);
    std::string path = dir.File("walk.rec");
    file.Write(path);

    std::vector<double> rooms;
    std::vector<double> stack;
    int step = 0, pauseShownAt = -1;
    bool stackSet = false;
    int code = Play(
        [&] {
            if (!stackSet && CurrentRoomIndex == asset::rm_setup) {
                stackSet = true;
                test::SetMenuStack(PAUSED);
            }
            if (pauseShownAt < 0 && test::FirstInstanceOf(asset::obj_pause) != nullptr)
                pauseShownAt = step;
            if (rooms.empty() || rooms.back() != CurrentRoomIndex)
                rooms.push_back(CurrentRoomIndex);
            if (++step > static_cast<int>(file.Frames())) {
                stack = test::MenuStack();
                MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
            }
        },
        {"-playback", path});
    EXPECT_EQ(code, 0);
    ASSERT_GE(pauseShownAt, 0);
    EXPECT_LT(pauseShownAt, settle) << "the walk must begin once the pause screen is shown";
    EXPECT_EQ(rooms, (std::vector<double>{asset::rm_setup, asset::rm_pause, asset::rm_options, asset::rm_pause,
                                          asset::lvl_cement}));
    EXPECT_EQ(stack, (std::vector<double>{asset::lvl_cement}));

    EXPECT_EQ(std::stod(test::SettingsKey("gore", "show")), 0);
    EXPECT_EQ(std::stod(test::SettingsKey("team", "show")), 0);
    EXPECT_EQ(std::stod(test::SettingsKey("audio", "ambient")), 1);
    EXPECT_EQ(std::stod(test::SettingsKey("audio", "effects")), 1);
    EXPECT_EQ(std::stod(test::SettingsKey("screen", "full")), 0);
    EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_gore_show), 0);
    EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_team_show), 0);
    EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_audio_ambient), 1);
}

TEST_F(PauseAndOptions, OptionsListTheirTogglesWithTheSettingsState)
{
    PlayScreen({asset::lvl_cement, asset::rm_pause, asset::rm_options}, asset::rm_options, asset::obj_options,
               [](CInstance* screen, int n) {
                   if (n < 1)
                       return false;
                   EXPECT_EQ(test::TextOf(screen, game::SLOT_title), "Options");
                   EXPECT_EQ(test::ItemTexts(screen),
                             (std::vector<std::string>{"Back", "Full Screen", "Show Gore", "Show Splash Screen",
                                                       "Ambient Sound", "Sound Effects"}));
                   std::vector<CInstance*> items = test::ItemsOf(screen);
                   EXPECT_EQ(SlotOf(items[0], game::SLOT_toggle), 0);
                   for (size_t i = 1; i < items.size(); i++) {
                       EXPECT_EQ(SlotOf(items[i], game::SLOT_toggle), 1);
                       EXPECT_EQ(SlotOf(items[i], game::SLOT_colour_on), 517928);
                   }
                   // A first start: full screen off, the others on.
                   EXPECT_EQ(SlotOf(items[1], game::SLOT_state), 0);
                   for (size_t i = 2; i < items.size(); i++)
                       EXPECT_EQ(SlotOf(items[i], game::SLOT_state), 1);
                   return true;
               });
}

TEST_F(PauseAndOptions, AFractionalSettingBecomesOneOnTheFirstStep)
{
    // A setting read as 0.7 (a hand-edited file): Ambient Sound shows on,
    // and its setting and the file become exactly 1.
    onStartUp = [] { Context::SetGlobal(game::GLOBAL_settings_audio_ambient, 0.7); };
    PlayScreen({asset::lvl_cement, asset::rm_pause, asset::rm_options}, asset::rm_options, asset::obj_options,
               [](CInstance* screen, int n) {
                   if (n == 0) {
                       EXPECT_EQ(SlotOf(test::ItemsOf(screen)[4], game::SLOT_state), 1);
                       return false;
                   }
                   EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_audio_ambient), 1);
                   EXPECT_EQ(std::stod(test::SettingsKey("audio", "ambient")), 1);
                   EXPECT_EQ(std::stod(test::SettingsKey("screen", "full")), 0);
                   return true;
               });
}

// On a phone the options lead to the pad layout instead of offering full
// screen, and a button acts when the finger lifts inside it, not when it
// lands.
TEST_F(PauseAndOptions, OnAPhoneAButtonActsWhenTheFingerLifts)
{
    onStartUp = [] {
        Context::SetGlobal(game::GLOBAL_dev_phone, 1);
        Context::SetGlobal(game::GLOBAL_dev_desktop, 0);
    };
    const std::vector<double> options = {asset::lvl_cement, asset::rm_pause, asset::rm_options};
    PlayScreen(options, asset::rm_options, asset::obj_options, [&](CInstance* screen, int n) {
        if (n == 1) {
            EXPECT_EQ(test::ItemTexts(screen),
                      (std::vector<std::string>{"Back", "Move Joystick", "Show Gore", "Show Splash Screen",
                                                "Ambient Sound", "Sound Effects"}));
        }
        // A phone's view is 640 room pixels high in the 768-pixel window:
        // window y 258 is room y 215, inside Move Joystick's row at 210.
        test::Pointer(640, 258);
        if (n == 2)
            test::LeftButton(true, true);
        if (n == 3)
            test::LeftButton(true, false);
        if (n >= 2 && n <= 4) {
            EXPECT_EQ(test::MenuStack(), options) << "step " << n;
        }
        if (n == 4)
            test::LeftButton(false, false, true);
        if (n == 5) {
            std::vector<double> pushed = options;
            pushed.push_back(asset::rm_touchscreen);
            EXPECT_EQ(test::MenuStack(), pushed);
        }
        return n == 5;
    });
}

TEST_F(PauseAndOptions, EndLevelReturnsToTheLevelWithNoLife)
{
    PlayScreen(PAUSED, asset::rm_pause, asset::obj_pause, [](CInstance* screen, int n) {
        if (n == 0) {
            Context::SetGlobal(game::GLOBAL_life, 100);
            Context::SetSlot(test::ItemsOf(screen)[2], game::SLOT_state, 1);
            return false;
        }
        EXPECT_EQ(Context::GlobalReal(game::GLOBAL_life), 0);
        EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::lvl_cement}));
        return true;
    });
}

} // namespace
