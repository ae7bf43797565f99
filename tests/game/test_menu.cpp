// The menu-screen framework on the pause screen of the running game: rows
// laid out from the screen's entries, text lines that stay white and that
// the keyboard highlight skips, the scroll clamps of the wheel and the
// drag, items hidden outside the band (which take no clicks), and the
// pause screen's own items.
#include "tests/game/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using game::Value;
namespace asset = game::asset;
using test::ItemsOf;
using test::SlotOf;
using test::VariableOf;

using test::WHITE;
constexpr double YELLOW = 65535;
constexpr double GREEN = 517928;

using test::PAUSED;

class MenuFramework : public test::ScreenRun
{
protected:
    static std::vector<double> Rows(CInstance* screen)
    {
        std::vector<double> rows;
        for (CInstance* item : ItemsOf(screen))
            rows.push_back(item != nullptr ? VariableOf(item, game::VAR_y) : -1);
        return rows;
    }

    /// Ten items, Resume and nine text lines, one of them Options when
    /// `optionsAt` names its place: the column is 9 × 80 high, so it
    /// scrolls 9 × 80 - (768 - 130 - 80) = 162 pixels at most.
    static void LayOutTen(CInstance* screen, int optionsAt = -1)
    {
        std::vector<Value> entries = {asset::obj_pause_back};
        for (int i = 1; i < 10; i++) {
            if (i == optionsAt)
                entries.emplace_back(asset::obj_pause_options);
            else
                entries.emplace_back(("Line " + std::to_string(i)).c_str());
        }
        LayOut(screen, entries);
    }
};

TEST_F(MenuFramework, PauseScreenListsItsSevenItemsARowApart)
{
    PlayScreen(PAUSED, asset::rm_pause, asset::obj_pause, [](CInstance* screen, int n) {
        if (n < 1)
            return false;
        EXPECT_EQ(test::TextOf(screen, game::SLOT_title), "Game Paused");
        EXPECT_EQ(test::ItemTexts(screen),
                  (std::vector<std::string>{"Resume", "Options", "End Level", "High Scores", "About", "Help", "Quit"}));
        EXPECT_EQ(Rows(screen), (std::vector<double>{130, 210, 290, 370, 450, 530, 610}));
        for (CInstance* item : ItemsOf(screen)) {
            EXPECT_EQ(VariableOf(item, game::VAR_x), 640);
            EXPECT_EQ(SlotOf(item, game::SLOT_selectable), 1);
            EXPECT_EQ(VariableOf(item, game::VAR_visible), 1);
        }
        return true;
    });
}

TEST_F(MenuFramework, TextLinesAreWhiteAndTheHighlightSkipsThem)
{
    std::vector<double> selections;
    PlayScreen(PAUSED, asset::rm_pause, asset::obj_pause, [&](CInstance* screen, int n) {
        if (n == 0) {
            LayOut(screen, {asset::obj_pause_back, "nil", "A line of text", asset::obj_pause_options});
            EXPECT_EQ(Rows(screen), (std::vector<double>{130, 210, 290, 370}));
            std::vector<CInstance*> items = ItemsOf(screen);
            EXPECT_EQ(items[1]->objectIndex, asset::obj_button);
            EXPECT_EQ(test::TextOf(items[1], game::SLOT_text_on), "nil");
            EXPECT_EQ(items[2]->objectIndex, asset::obj_button);
            EXPECT_EQ(SlotOf(items[2], game::SLOT_selectable), 0);
            EXPECT_EQ(SlotOf(items[2], game::SLOT_font), asset::fnt_menu_txt);
            return false;
        }
        std::vector<CInstance*> items = ItemsOf(screen);
        if (n >= 2) {
            selections.push_back(SlotOf(screen, game::SLOT_selection));
            EXPECT_EQ(test::TextOf(items[2], game::SLOT_text), "A line of text");
            EXPECT_EQ(SlotOf(items[2], game::SLOT_colour), WHITE) << "step " << n;
        }
        // Two presses of the down key: the first highlights Resume, the
        // second moves on, one item per step, over the two lines to Options.
        if (n == 1 || n == 2)
            test::PressKey(VK_DOWN);
        if (n == 7) {
            EXPECT_EQ(SlotOf(items[3], game::SLOT_override), 1);
            EXPECT_EQ(SlotOf(items[3], game::SLOT_colour), YELLOW);
            EXPECT_EQ(SlotOf(items[0], game::SLOT_override), 0);
            return true;
        }
        return false;
    });
    EXPECT_EQ(selections, (std::vector<double>{0, 1, 2, 3, 3, 3}));
}

TEST_F(MenuFramework, TheWheelScrollsBetweenZeroAndTheLargestOffset)
{
    std::vector<double> offsets;
    std::vector<std::vector<double>> shown;
    PlayScreen(PAUSED, asset::rm_pause, asset::obj_pause, [&](CInstance* screen, int n) {
        if (n == 0) {
            LayOutTen(screen);
            return false;
        }
        offsets.push_back(SlotOf(screen, game::SLOT_offset));
        std::vector<double> visible;
        for (CInstance* item : ItemsOf(screen))
            visible.push_back(VariableOf(item, game::VAR_visible));
        shown.push_back(visible);
        if (n <= 6)
            test::TurnWheel(true);
        else if (n <= 12)
            test::TurnWheel(false);
        return n == 13;
    });
    EXPECT_EQ(offsets, (std::vector<double>{0, 40, 80, 120, 160, 162, 162, 122, 82, 42, 2, 0, 0}));
    // Row 290 at offset 160 stands at 130, the top of the band: shown; at
    // 162 it stands at 128: hidden. Row 690 stands at 690, below 688:
    // hidden until the column moves.
    ASSERT_EQ(shown.size(), 13u);
    EXPECT_EQ(shown[0], (std::vector<double>{1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(shown[4], (std::vector<double>{0, 0, 1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(shown[5], (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
}

TEST_F(MenuFramework, AShortColumnDoesNotScroll)
{
    PlayScreen(PAUSED, asset::rm_pause, asset::obj_pause, [&](CInstance* screen, int n) {
        if (n >= 1) {
            EXPECT_EQ(SlotOf(screen, game::SLOT_offset), 0) << "step " << n;
        }
        test::TurnWheel(true);
        return n == 4;
    });
}

TEST_F(MenuFramework, TheColumnFollowsADragWithinItsClamps)
{
    std::vector<double> offsets;
    PlayScreen(PAUSED, asset::rm_pause, asset::obj_pause, [&](CInstance* screen, int n) {
        if (n == 0) {
            LayOutTen(screen);
            return false;
        }
        offsets.push_back(SlotOf(screen, game::SLOT_offset));
        // Held at y 500 from step 1, moved up by 100, then by 300 more
        // (past the largest offset), then let go and moved back.
        const int ys[] = {500, 500, 400, 100, 100, 600};
        if (n <= 6) {
            test::Pointer(20, ys[n - 1]);
            test::LeftButton(n <= 4, n == 1);
        }
        return n == 7;
    });
    EXPECT_EQ(offsets, (std::vector<double>{0, 0, 0, 100, 162, 162, 162}));
}

TEST_F(MenuFramework, AnItemScrolledOutOfViewTakesNoClick)
{
    int pressedAt = -1;
    PlayScreen(PAUSED, asset::rm_pause, asset::obj_pause, [&](CInstance* screen, int n) {
        if (n == 0) {
            LayOutTen(screen, 7);
            return false;
        }
        // Options stands at row 690, hidden below the band (which ends at
        // 688); clicks on its row reach nothing until the wheel brings it
        // up.
        CInstance* options = ItemsOf(screen)[7];
        double top = VariableOf(options, game::VAR_y) - SlotOf(options, game::SLOT_offset);
        if (test::MenuStack().size() > 2 && pressedAt < 0)
            pressedAt = n;
        if (n == 1 || n == 2 || n == 3) {
            test::Pointer(640, 700);
            test::LeftButton(true, true);
            EXPECT_EQ(VariableOf(options, game::VAR_visible), 0);
            EXPECT_EQ(top, 690);
        } else if (n >= 4 && n <= 6) {
            // The begin step sees the pointer where the previous step left
            // it: it goes over the item's new place before the click.
            test::LeftButton(false, false);
            test::TurnWheel(true);
            if (n == 6)
                test::Pointer(640, 580);
        } else if (n == 7) {
            EXPECT_EQ(top, 570);
            test::LeftButton(true, true);
        }
        return n == 9;
    });
    EXPECT_EQ(pressedAt, 8) << "only the click on the item in view presses it";
}

TEST_F(MenuFramework, EnterWithoutAHighlightPressesTheFirstItem)
{
    PlayScreen(PAUSED, asset::rm_pause, asset::obj_pause, [](CInstance*, int n) {
        if (n == 1)
            test::PressKey(VK_RETURN);
        if (n == 2) {
            EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::lvl_cement}));
        }
        return n == 2;
    });
}

// A click on a toggle that is on turns it off in the same begin step: off
// text and colour, no tick; a second click turns it on again.
TEST_F(MenuFramework, AClickFlipsAToggle)
{
    std::vector<double> states, colours;
    PlayScreen({asset::lvl_cement, asset::rm_pause, asset::rm_options}, asset::rm_options, asset::obj_options,
               [&](CInstance* screen, int n) {
                   CInstance* gore = ItemsOf(screen)[2];
                   states.push_back(SlotOf(gore, game::SLOT_state));
                   colours.push_back(SlotOf(gore, game::SLOT_colour));
                   // Over the toggle from step 1; pressed in steps 3 and 6.
                   test::Pointer(640, static_cast<int32_t>(VariableOf(gore, game::VAR_y)) + 5);
                   test::LeftButton(n == 3 || n == 6, n == 3 || n == 6);
                   return n == 7;
               });
    // No colour before the first begin step; on and green; hovered, yellow;
    // pressed off (white, no longer hovered); hovered again; pressed on.
    EXPECT_EQ(states, (std::vector<double>{1, 1, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(colours, (std::vector<double>{0, GREEN, YELLOW, YELLOW, WHITE, YELLOW, YELLOW, GREEN}));
    EXPECT_EQ(std::stod(test::SettingsKey("gore", "show")), 1);
}

} // namespace
