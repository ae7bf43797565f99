// The high-score table: one line per stored score that is not 0, labelled
// by its row, the title by whether there is any, Reset only then; Back (and
// Escape, Backspace, or Enter with nothing highlighted) returns to the
// pause screen when a game is paused underneath, else to the score screen;
// the keyboard highlight passes over the lines to Reset, which asks first.
#include "tests/game/HighscoresTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

namespace asset = game::asset;
using test::ItemsOf;
using test::Place;
using test::SlotOf;
using test::TextOf;
using test::VariableOf;

// Both stacks are listed bottom first: the last room is the screen under test, and the one before
// it is where Back has to lead.
const std::vector<double> FROM_SCORE = {asset::rm_score, asset::rm_highscores};
const std::vector<double> FROM_PAUSE = {asset::lvl_cement, asset::rm_pause, asset::rm_highscores};

class HighscoreTable : public test::HighscoreRun
{
protected:
    // Reads the place label of the score lines only, picked by object index, so Back and Reset add
    // nothing and the result has one entry per listed score.
    static std::vector<std::string> Labels(CInstance* screen)
    {
        std::vector<std::string> labels;
        for (CInstance* item : ItemsOf(screen))
            if (item != nullptr && item->objectIndex == asset::obj_highscores_score)
                labels.push_back(TextOf(item, game::SLOT_count));
        return labels;
    }

    // Keeps one entry per item in list order. A null item becomes -1, which matches no expected
    // row, since those start at 130.
    static std::vector<double> Rows(CInstance* screen)
    {
        std::vector<double> rows;
        for (CInstance* item : ItemsOf(screen))
            rows.push_back(item != nullptr ? VariableOf(item, game::VAR_y) : -1);
        return rows;
    }
};

// The stored places go in; the title, the item texts from top to bottom and the labels of the
// score lines are what the screen must show for them.
struct TableCase
{
    const char* label;
    std::vector<Place> places;
    std::string title;
    std::vector<std::string> items;
    std::vector<std::string> labels;
};

TEST_F(HighscoreTable, LinesComeFromTheListsWithTheirPlaceLabels)
{
    std::vector<Place> ten;
    std::vector<std::string> tenItems = {"Back"}, tenLabels;
    const char* endings[] = {"st", "nd", "rd", "th", "th", "th", "th", "th", "th", "th"};
    for (int i = 0; i < 10; i++) {
        // The fifth place is named "<Empty>" but scores 996, so the case fails if lines are left
        // out by name instead of by a score of 0.
        ten.emplace_back(i == 4 ? "<Empty>" : "P" + std::to_string(i), 1000 - i);
        tenItems.push_back(ten.back().first + " - " + std::to_string(1000 - i));
        tenLabels.push_back(std::to_string(i + 1) + endings[i]);
    }
    tenItems.emplace_back("Reset");

    const TableCase cases[] = {
        {"all ten empty", test::TenPlaces({}), "No Local Highscores", {"Back"}, {}},
        {"two entries",
         test::TenPlaces({{"BBB", 120}, {"AAA", 74}}),
         "Local Highscores",
         {"Back", "BBB - 120", "AAA - 74", "Reset"},
         {"1st", "2nd"}},
        // Labels count the listed lines, not the stored places.
        {"a zero between",
         test::TenPlaces({{"BBB", 120}, {"gone", 0}, {"AAA", 74}}),
         "Local Highscores",
         {"Back", "BBB - 120", "AAA - 74", "Reset"},
         {"1st", "2nd"}},
        {"ten entries", ten, "Local Highscores", tenItems, tenLabels},
    };
    for (const TableCase& k : cases) {
        SCOPED_TRACE(k.label);
        // Each case replaces the fixture's table before its screen is played, so no places carry
        // over from the case before.
        table = k.places;
        PlayScreen(FROM_SCORE, asset::rm_highscores, asset::obj_highscores, [&](CInstance* screen, int n) {
            if (n < 1)
                return false;
            EXPECT_EQ(TextOf(screen, game::SLOT_title), k.title);
            EXPECT_EQ(test::ItemTexts(screen), k.items);
            EXPECT_EQ(Labels(screen), k.labels);
            std::vector<double> rows;
            // Items stand 70 apart from 130 down, with no gap for skipped places: the two-entry
            // case gives 130, 200, 270 and 340.
            for (size_t i = 0; i < k.items.size(); i++)
                rows.push_back(130 + 70 * static_cast<double>(i));
            EXPECT_EQ(Rows(screen), rows);
            for (CInstance* item : ItemsOf(screen)) {
                bool line = item->objectIndex == asset::obj_highscores_score;
                EXPECT_EQ(SlotOf(item, game::SLOT_selectable), line ? 0 : 1);
                if (line) {
                    EXPECT_EQ(TextOf(item, game::SLOT_text), TextOf(item, game::SLOT_text_on)) << "shown as listed";
                }
            }
            return true;
        });
    }
}

// The last room of the expected stack is also the room the walk waits for after the key.
struct BackCase
{
    const char* label;
    std::vector<double> stack;
    int32_t key;
    std::vector<double> after;
};

TEST_F(HighscoreTable, BackReturnsToThePauseScreenOrToTheScoreScreen)
{
    const BackCase cases[] = {
        {"Escape from the score screen", FROM_SCORE, VK_ESCAPE, {asset::rm_score}},
        {"Backspace from the pause screen", FROM_PAUSE, VK_BACK, {asset::lvl_cement, asset::rm_pause}},
        {"Enter, nothing highlighted, from the pause screen",
         FROM_PAUSE,
         VK_RETURN,
         {asset::lvl_cement, asset::rm_pause}},
        {"Escape from the legacy level's pause screen",
         {asset::lvl_legacy, asset::rm_pause, asset::rm_highscores},
         VK_ESCAPE,
         {asset::lvl_legacy, asset::rm_pause}},
        // Both on the stack: a game is paused, so back to the pause screen.
        {"Enter with the score screen under a paused game",
         {asset::rm_score, asset::lvl_cement, asset::rm_pause, asset::rm_highscores},
         VK_RETURN,
         {asset::rm_score, asset::lvl_cement, asset::rm_pause}},
    };
    for (const BackCase& k : cases) {
        SCOPED_TRACE(k.label);
        // Stays -1 until the key is sent, which limits each case to one press; a second one could
        // leave the next screen too.
        int pressedAt = -1;
        std::vector<double> stackAfterPress;
        Walk(k.stack, [&](int n) {
            if (pressedAt < 0 && CurrentRoomIndex == asset::rm_highscores && n > 10) {
                test::PressKey(k.key);
                pressedAt = n;
            }
            // The stack is read one step after the press, so a key sent at step 11 is judged at
            // step 12. It has to be right by then, without waiting for the room to change.
            if (pressedAt >= 0 && n == pressedAt + 1)
                stackAfterPress = test::MenuStack();
            // The screen fades out, then the new top room is entered.
            return pressedAt >= 0 && CurrentRoomIndex == static_cast<int32_t>(k.after.back());
        });
        // Comparing the whole stack shows that exactly one screen was left and that everything
        // beneath it is untouched.
        EXPECT_EQ(stackAfterPress, k.after);
    }
}

TEST_F(HighscoreTable, TheHighlightPassesOverTheLinesToResetWhichAsksFirst)
{
    std::vector<int32_t> highlighted;
    int enterAt = -1;
    Walk(FROM_SCORE, [&](int n) {
        CInstance* screen = test::FirstInstanceOf(asset::obj_highscores);
        // Once Enter is sent, each later step ends here and only waits for the clear room. Before
        // that, a missing screen just means waiting another step.
        if (screen == nullptr || enterAt >= 0)
            return enterAt >= 0 && CurrentRoomIndex == asset::rm_clear;
        // Down is sent at steps 12, 16, 20 and 24.
        if (n > 10 && n % 4 == 0 && highlighted.size() < 4)
            test::PressKey(VK_DOWN);
        // The highlight is read three steps after each press, at 15, 19, 23 and 27. The reading at
        // step 11 comes before any press and adds nothing while no item is highlighted.
        if (n > 10 && n % 4 == 3) {
            for (CInstance* item : ItemsOf(screen))
                if (SlotOf(item, game::SLOT_override) == 1)
                    highlighted.push_back(item->objectIndex);
        }
        // The fourth reading finds Reset highlighted, so Enter is sent in that same step and
        // chooses it.
        if (highlighted.size() == 4 && enterAt < 0) {
            test::PressKey(VK_RETURN);
            enterAt = n;
        }
        return false;
    });
    // Down from nothing highlights Back; then Reset, the lines passed over
    // and never highlighted; Reset stays at the end of the column.
    EXPECT_EQ(highlighted, (std::vector<int32_t>{asset::obj_highscores_back, asset::obj_highscores_clear,
                                                 asset::obj_highscores_clear, asset::obj_highscores_clear}));
    // The clear screen lies on top of the table instead of replacing it, so the high scores are
    // still beneath it.
    EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::rm_score, asset::rm_highscores, asset::rm_clear}));
}

} // namespace
