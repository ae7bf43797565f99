// The question before the high scores are deleted: its column; Reset
// empties both lists and writes ten empty places into "settings.ini",
// leaving the file's other sections as they were, and the table comes
// back empty; Back, Escape, Backspace and Enter with nothing highlighted
// return to the same table and change nothing.
#include "Files/Storage/Storage_Folders.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "tests/game/HighscoresTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace asset = game::asset;
using test::ItemsOf;
using test::Place;
using test::SlotOf;
using test::TextOf;
using test::VariableOf;

const std::vector<double> CLEAR_FROM_SCORE = {asset::rm_score, asset::rm_highscores, asset::rm_clear};

// A settings file as a player's game left it: other sections around the
// high scores, one of them not the game's own.
const char* const SETTINGS = "[audio]\r\neffects=\"0\"\r\nambient=\"1\"\r\n"
                             "[custom]\r\nnote=\"keep me\"\r\nsecond=\"2\"\r\n"
                             "[highscores]\r\n"
                             "score_0=\"120\"\r\nname_0=\"BBB\"\r\nscore_1=\"74\"\r\nname_1=\"AAA\"\r\n"
                             "score_2=\"0\"\r\nname_2=\"\"\r\nscore_3=\"0\"\r\nname_3=\"\"\r\n"
                             "score_4=\"0\"\r\nname_4=\"\"\r\nscore_5=\"0\"\r\nname_5=\"\"\r\n"
                             "score_6=\"0\"\r\nname_6=\"\"\r\nscore_7=\"0\"\r\nname_7=\"\"\r\n"
                             "score_8=\"0\"\r\nname_8=\"\"\r\nscore_9=\"0\"\r\nname_9=\"\"\r\n"
                             "[gore]\r\nshow=\"1\"\r\n";

// The lines of each section of an ini text, sorted (the writer may list
// sections and keys in another order than it read them).
std::map<std::string, std::vector<std::string>> Sections(const std::string& text)
{
    std::map<std::string, std::vector<std::string>> sections;
    std::istringstream lines(text);
    std::string line, section;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (line.front() == '[')
            section = line;
        else
            sections[section].push_back(line);
    }
    for (auto& entry : sections)
        std::sort(entry.second.begin(), entry.second.end());
    return sections;
}

class ClearScores : public test::HighscoreRun
{
protected:
    void SetUp() override
    {
        HighscoreRun::SetUp();
        // The lists come from the file, as at any start.
        onStartUp = [] {};
    }

    /// Writes the settings file of a player's game into the save folder
    /// (found by a first start).
    void WriteSettings()
    {
        Walk({asset::rm_score}, [&](int) {
            m_path = GetSaveDirectory() + "settings.ini";
            return true;
        });
        std::ofstream(m_path, std::ios::binary) << SETTINGS;
    }

    std::string SettingsText() const { return test::ReadFile(m_path); }

    /// Moves the highlight down to Reset (past the blank and text lines)
    /// and presses Enter, from step `from` of the walk on; answers true in
    /// the step Enter is pressed.
    static bool ChooseReset(int n, int from)
    {
        if (n == from || n == from + 4)
            test::PressKey(VK_DOWN);
        if (n == from + 14) {
            CInstance* reset = test::FirstInstanceOf(asset::obj_clear_confirm);
            EXPECT_TRUE(reset != nullptr && SlotOf(reset, game::SLOT_override) == 1) << "Reset is highlighted";
            test::PressKey(VK_RETURN);
            return true;
        }
        return false;
    }

private:
    std::string m_path;
};

TEST_F(ClearScores, TheQuestionStandsBetweenBackAndReset)
{
    PlayScreen(CLEAR_FROM_SCORE, asset::rm_clear, asset::obj_clear, [](CInstance* screen, int n) {
        if (n < 1)
            return false;
        EXPECT_EQ(TextOf(screen, game::SLOT_title), "Clear Scores");
        EXPECT_EQ(test::ItemTexts(screen),
                  (std::vector<std::string>{"Back", "nil", "All High Scores will be deleted and cannot be recovered.",
                                            "Are you sure you want to continue?", "nil", "Reset"}));
        std::vector<double> rows, selectable;
        for (CInstance* item : ItemsOf(screen)) {
            rows.push_back(VariableOf(item, game::VAR_y));
            selectable.push_back(SlotOf(item, game::SLOT_selectable));
        }
        EXPECT_EQ(rows, (std::vector<double>{130, 170, 210, 250, 290, 330}));
        EXPECT_EQ(selectable, (std::vector<double>{1, 0, 0, 0, 0, 1}));
        return true;
    });
}

TEST_F(ClearScores, ResetEmptiesListsAndPlacesAndKeepsTheOtherSections)
{
    WriteSettings();
    std::string before, tableTitle;
    std::vector<std::string> tableItems;
    std::vector<Place> listsAfter;
    bool entered = false;
    int tableSteps = 0;
    Walk(CLEAR_FROM_SCORE, [&](int n) {
        if (CurrentRoomIndex == asset::rm_clear && !entered) {
            if (before.empty())
                before = SettingsText(); // as start-up left it
            entered = ChooseReset(n, 10);
            return false;
        }
        CInstance* table = test::FirstInstanceOf(asset::obj_highscores);
        if (!entered || table == nullptr)
            return false;
        if (tableSteps++ == 1) {
            tableTitle = TextOf(table, game::SLOT_title);
            tableItems = test::ItemTexts(table);
            listsAfter = test::Highscores();
            return true;
        }
        return false;
    });
    EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::rm_score, asset::rm_highscores}));
    EXPECT_EQ(tableTitle, "No Local Highscores");
    EXPECT_EQ(tableItems, (std::vector<std::string>{"Back"}));
    EXPECT_EQ(listsAfter, test::TenPlaces({}));
    EXPECT_EQ(test::StoredHighscores(), test::TenPlaces({}));

    std::map<std::string, std::vector<std::string>> was = Sections(before), now = Sections(SettingsText());
    ASSERT_EQ(was.count("[custom]"), 1u);
    EXPECT_EQ(now["[highscores]"].size(), 20u);
    was.erase("[highscores]");
    now.erase("[highscores]");
    EXPECT_EQ(now, was) << "the other sections keep every key and value";
}

TEST_F(ClearScores, BackEscapeBackspaceAndABareEnterChangeNothing)
{
    WriteSettings();
    for (int32_t key : {VK_ESCAPE, VK_BACK, VK_RETURN}) {
        SCOPED_TRACE(key);
        std::string before;
        std::vector<std::string> tableItems;
        int pressedAt = -1, tableSteps = 0;
        Walk(CLEAR_FROM_SCORE, [&](int n) {
            if (CurrentRoomIndex == asset::rm_clear && pressedAt < 0) {
                if (n == 10) {
                    before = SettingsText();
                    test::PressKey(key);
                    pressedAt = n;
                }
                return false;
            }
            CInstance* table = test::FirstInstanceOf(asset::obj_highscores);
            if (pressedAt < 0 || table == nullptr)
                return false;
            if (tableSteps++ == 1) {
                tableItems = test::ItemTexts(table);
                return true;
            }
            return false;
        });
        EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::rm_score, asset::rm_highscores}));
        EXPECT_EQ(tableItems, (std::vector<std::string>{"Back", "BBB - 120", "AAA - 74", "Reset"}));
        EXPECT_EQ(test::Highscores(), test::TenPlaces({{"BBB", 120}, {"AAA", 74}}));
        EXPECT_EQ(SettingsText(), before);
    }
}

} // namespace
