// The help and about screens: a playback file walks from the splash screen
// into the level, pauses, opens help and about and leaves each with one
// key (back to the pause screen, not past it), checking the menu stack on
// every screen; the pages' items by device; the links open their pages
// and the screen stays.
#include "tests/game/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using game::Context;
namespace asset = game::asset;
using test::SlotOf;

const std::vector<double> HELP = {asset::lvl_cement, asset::rm_pause, asset::rm_help};
const std::vector<double> ABOUT = {asset::lvl_cement, asset::rm_pause, asset::rm_about};

// The launcher spy: every address handed to the desktop.
class HelpAndAbout : public test::LinkScreenRun
{
};

TEST_F(HelpAndAbout, APlaybackWalkLeavesHelpAndAboutForThePauseScreen)
{
    test::PlaybackFile file;
    // The splash screen (a first start): Enter plays the first item.
    file.Idle(30);
    file.Press(VK_RETURN);
    file.Idle(45);
    // The level: Escape pauses.
    file.Press(VK_ESCAPE);
    file.Idle(30);
    // Pause: Resume, Options, End Level, High Scores, About, Help, Quit.
    for (int i = 0; i < 6; i++)
        file.Press(VK_DOWN);
    file.Press(VK_RETURN);
    file.Idle(30);
    // Help: Escape goes back one screen.
    file.Press(VK_ESCAPE);
    file.Idle(30);
    for (int i = 0; i < 5; i++)
        file.Press(VK_DOWN);
    file.Press(VK_RETURN);
    file.Idle(30);
    // About: Backspace goes back one screen.
    file.Press(VK_BACK);
    file.Idle(30);
    // Pause again: Escape resumes.
    file.Press(VK_ESCAPE);
    file.Idle(30);
    std::string path = dir.File("walk.rec");
    file.Write(path);

    // Each room entered, with the menu stack as its first step sees it.
    std::vector<double> rooms;
    std::vector<std::vector<double>> stacks;
    std::vector<double> last;
    int step = 0;
    int code = Play(
        [&] {
            if (rooms.empty() || rooms.back() != CurrentRoomIndex) {
                rooms.push_back(CurrentRoomIndex);
                stacks.push_back(test::MenuStack());
            }
            if (++step > static_cast<int>(file.Frames())) {
                last = test::MenuStack();
                MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
            }
        },
        {"-playback", path});
    EXPECT_EQ(code, 0);
    const std::vector<double> expectedRooms = {asset::rm_setup, asset::rm_splash, asset::lvl_cement,
                                               asset::rm_pause, asset::rm_help,   asset::rm_pause,
                                               asset::rm_about, asset::rm_pause,  asset::lvl_cement};
    ASSERT_EQ(rooms, expectedRooms);
    const double level = asset::lvl_cement, pause = asset::rm_pause;
    EXPECT_EQ(stacks[1], (std::vector<double>{asset::rm_setup, asset::rm_splash}));
    EXPECT_EQ(stacks[2], (std::vector<double>{level}));
    EXPECT_EQ(stacks[3], (std::vector<double>{level, pause}));
    EXPECT_EQ(stacks[4], (std::vector<double>{level, pause, asset::rm_help}));
    EXPECT_EQ(stacks[5], (std::vector<double>{level, pause}));
    EXPECT_EQ(stacks[6], (std::vector<double>{level, pause, asset::rm_about}));
    EXPECT_EQ(stacks[7], (std::vector<double>{level, pause}));
    EXPECT_EQ(last, (std::vector<double>{level}));
}

// What the help page holds on each kind of device, and which items the
// keyboard can choose: only the two Back buttons.
TEST_F(HelpAndAbout, TheHelpPageListsTheControlsOfTheDevice)
{
    const std::vector<std::string> keys = {
        "W,A,S,D - Move Character", "Arrow Keys - Move Character", "Left Mouse - Fire Shotgun",
        "Right Mouse - Punch",      "Q/Scroll - Change Weapon",    "E - 00 Shot Ammo",
        "R - Bird Shot Ammo",       "T - Slug Shot Ammo",          "Double Tap Down - Slide Ladder"};
    const std::vector<std::string> pads = {
        "Left Pad - Move Character", "Right Pad - Fire Shotgun",     "Tap - Punch",
        "Swipe Up - Jump",           "Tap Shell - Change Ammo Type", "Swipe Down - Slide Ladder"};
    struct Case
    {
        const char* device;
        int32_t flag;
        double value;
        std::vector<std::string> controls;
    };
    const Case cases[] = {
        {"desktop", game::GLOBAL_dev_desktop, 1, keys},
        {"phone", game::GLOBAL_dev_phone, 1, pads},
        {"tablet", game::GLOBAL_dev_tablet, 1, pads},
        // A tablet flag of 0.7 counts for a whole number of 0: no controls.
        {"0.7 tablet", game::GLOBAL_dev_tablet, 0.7, {}},
    };
    for (const Case& device : cases) {
        SCOPED_TRACE(device.device);
        onStartUp = [&] {
            Context::SetGlobal(game::GLOBAL_dev_desktop, 0);
            Context::SetGlobal(device.flag, device.value);
        };
        std::vector<std::string> expected = {"Back", "nil", "Controls", "nil"};
        expected.insert(expected.end(), device.controls.begin(), device.controls.end());
        for (const char* line : {"nil",
                                 "Ammo Types",
                                 "nil",
                                 "00 Shot - Medium spread and damage",
                                 "Bird Shot - Wide Spread and low damage",
                                 "Slug Shot - Minimum Spread and high damage",
                                 "nil",
                                 "Goal",
                                 "nil",
                                 "1) Survive as long as possible",
                                 "2) Kill as many demons as possible",
                                 "3) Your final score will be (time x agression)",
                                 "4) Survive as least 4 seconds",
                                 "5) Camping will result in spontaneous combustion",
                                 "nil",
                                 "Score",
                                 "nil",
                                 "Survival Time - Number of seconds you survived",
                                 "Agression - Average demons killed per 2 seconds",
                                 "0 = No Agression",
                                 "1 - Average Agression",
                                 "2 - Extreme Agression",
                                 "nil",
                                 "Back"})
            expected.emplace_back(line);
        PlayScreen(HELP, asset::rm_help, asset::obj_help, [&](CInstance* screen, int n) {
            if (n < 1)
                return false;
            EXPECT_EQ(test::TextOf(screen, game::SLOT_title), "Help");
            EXPECT_EQ(SlotOf(screen, game::SLOT_gap), 40);
            EXPECT_EQ(test::ItemTexts(screen), expected);
            std::vector<CInstance*> items = test::ItemsOf(screen);
            for (size_t i = 0; i < items.size(); i++) {
                bool back = i == 0 || i == items.size() - 1;
                EXPECT_EQ(SlotOf(items[i], game::SLOT_selectable), back ? 1 : 0) << "item " << i;
            }
            return true;
        });
    }
}

// Escape on the help screen presses only the top Back button: one pop.
TEST_F(HelpAndAbout, EscapeLeavesTheHelpScreenOnce)
{
    for (int32_t key : {VK_ESCAPE, VK_BACK}) {
        SCOPED_TRACE(key);
        PlayScreen(HELP, asset::rm_help, asset::obj_help, [&](CInstance*, int n) {
            if (n == 1)
                test::PressKey(key);
            if (n == 2) {
                EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::lvl_cement, asset::rm_pause}));
            }
            return n == 2;
        });
    }
}

TEST_F(HelpAndAbout, TheAboutPageShowsTheVersionCreditsAndLinks)
{
    game::GameSettings.aboutSoundAddress = "http://127.0.0.1/sounds/drip";
    PlayScreen(ABOUT, asset::rm_about, asset::obj_about, [](CInstance* screen, int n) {
        if (n < 1)
            return false;
        EXPECT_EQ(test::TextOf(screen, game::SLOT_title), "About");
        EXPECT_EQ(test::TextOf(screen, game::SLOT_version), "2.0.0.300");
        std::vector<std::string> texts = test::ItemTexts(screen);
        const std::vector<std::string> expected = {"Back",
                                                   "nil",
                                                   "Brimbolt",
                                                   "nil",
                                                   "Version 2.0.0.300",
                                                   "brimbolt.example/",
                                                   game::ABOUT_NOTICE,
                                                   "nil",
                                                   "Talvern Inc.",
                                                   "talvern.example/",
                                                   "nil",
                                                   "Corvaso Ltd",
                                                   "corvaso.example/",
                                                   "nil",
                                                   "Credits",
                                                   "nil",
                                                   std::string("Producer - ") + game::ABOUT_PRODUCER,
                                                   std::string("Developer - ") + game::ABOUT_DEVELOPER,
                                                   std::string("Artist - ") + game::ABOUT_ARTIST,
                                                   "nil",
                                                   "Other",
                                                   "nil",
                                                   "Water Dripping Sound",
                                                   "127.0.0.1/sounds/drip",
                                                   "nil",
                                                   "Back"};
        EXPECT_EQ(texts, expected);
        // Chosen by the keyboard: the two Backs and the four links.
        std::vector<CInstance*> items = test::ItemsOf(screen);
        const std::map<size_t, double> linkOrBack = {{0, 4235519},   {5, 16776960},  {9, 16776960},
                                                     {12, 16776960}, {23, 16776960}, {25, 4235519}};
        for (size_t i = 0; i < items.size(); i++) {
            auto found = linkOrBack.find(i);
            EXPECT_EQ(SlotOf(items[i], game::SLOT_selectable), found != linkOrBack.end() ? 1 : 0) << "item " << i;
            if (found != linkOrBack.end()) {
                EXPECT_EQ(SlotOf(items[i], game::SLOT_colour_on), found->second) << "item " << i;
            }
        }
        return true;
    });
}

// A link chosen with the keyboard and Enter, and one clicked: each opens
// its page once; the about screen stays.
TEST_F(HelpAndAbout, ALinkOpensItsPageAndTheScreenStays)
{
    PlayScreen(ABOUT, asset::rm_about, asset::obj_about, [](CInstance* screen, int n) {
        // Down highlights Back; five more (titles and text lines skipped
        // one per step) reach the game's link.
        if (n >= 1 && n <= 6)
            test::PressKey(VK_DOWN);
        if (n == 8) {
            EXPECT_EQ(SlotOf(screen, game::SLOT_selection), 5);
            test::PressKey(VK_RETURN);
        }
        if (n == 10) {
            EXPECT_EQ(Opened(), (std::vector<std::string>{"https://brimbolt.example/"}));
            EXPECT_EQ(test::MenuStack(), ABOUT);
            // The company's link is row 130 + 9 x 40 = 490: a click there.
            test::Pointer(640, 500);
        }
        if (n == 11)
            test::LeftButton(true, true);
        if (n == 13) {
            EXPECT_EQ(Opened(), (std::vector<std::string>{"https://brimbolt.example/", "https://talvern.example/"}));
            EXPECT_EQ(test::MenuStack(), ABOUT);
            EXPECT_EQ(CurrentRoomIndex, asset::rm_about);
        }
        return n == 13;
    });
}

} // namespace
