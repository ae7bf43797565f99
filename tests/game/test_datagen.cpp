// The game-data builder as a program: the same sources give the same bytes,
// and a bad source stops it with a message that says what is wrong.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// Runs the builder on `assets` into `out`; answers its exit status and
/// leaves its standard error in out/errors.txt.
int RunBuilder(const std::string& assets, const std::string& out)
{
    // Made first because all the output, errors.txt included, goes into this folder; a folder that
    // already exists is no error.
    std::filesystem::create_directories(out);
    // The fonts come from FONT_FOLDER whatever `assets` is, so a test that spoils its own copy of
    // the assets still builds with the same fonts.
    return test::RunProgram(
        DATAGEN_PROGRAM,
        {"--assets", assets, "--fonts", FONT_FOLDER, "--output", out + "/game.win", "--header", out + "/Game_Assets.h"},
        {}, out + "/errors.txt");
}

std::string Read(const std::string& path)
{
    return test::ReadFile(path);
}

void Write(const std::string& path, const std::string& text)
{
    test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(Datagen, TheSameSourcesGiveTheSameBytes)
{
    test::TempDir dir;
    ASSERT_EQ(RunBuilder(GAME_ASSETS, dir.File("first")), 0) << Read(dir.File("first/errors.txt"));
    ASSERT_EQ(RunBuilder(GAME_ASSETS, dir.File("second")), 0) << Read(dir.File("second/errors.txt"));
    std::string first = Read(dir.File("first/game.win"));
    // Two empty results would also compare equal, so the size is checked before the bytes are.
    EXPECT_GT(first.size(), 100000u);
    // Compared inside EXPECT_TRUE so that a difference prints the short message and not two whole
    // binary files.
    EXPECT_TRUE(first == Read(dir.File("second/game.win"))) << "the game data differs between two runs";
    EXPECT_EQ(Read(dir.File("first/Game_Assets.h")), Read(dir.File("second/Game_Assets.h")));
    EXPECT_EQ(Read(dir.File("first/placeholders.txt")), Read(dir.File("second/placeholders.txt")));
}

/// Replaces the first `from` in the file by `to` (the text must be there).
void Replace(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = Read(path);
    size_t at = text.find(from);
    // Without this a source line that has since been reworded would leave the file unspoiled and
    // its case testing nothing. The assertion leaves only this function; the case loop has to ask
    // for the fatal failure itself.
    ASSERT_NE(at, std::string::npos) << from << " not in " << path;
    Write(path, text.replace(at, from.size(), to));
}

/// Moves every demon spawner of lvl_cement onto the floor of the bottom
/// rows, where one view sees them all.
void CrowdTheSpawners(const std::string& path)
{
    std::string text = Read(path);
    // The 6 is the length of "\ngrid\n", so `head` keeps everything through the grid line and
    // rows[0] is the first row of the map.
    size_t grid = text.find("\ngrid\n") + 6;
    std::string head = text.substr(0, grid);
    std::vector<std::string> rows;
    std::istringstream in(text.substr(grid));
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    // Both letters of every old spawner go first, so none is left outside the crowded rows and the
    // columns below can be checked for plain floor.
    for (std::string& row : rows)
        for (char& cell : row)
            if (cell == 'D' || cell == 'd')
                cell = '.';
    // Each of the eleven columns gets one spawner two cells high, 'D' in row 36 and 'd' under it
    // in row 37, counted from 0. If a cell of row 36 is taken, the assertion returns before Write
    // and the map file stays as it was.
    for (int column : {1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14}) {
        ASSERT_EQ(rows[36][static_cast<size_t>(column)], '.');
        rows[36][static_cast<size_t>(column)] = 'D';
        rows[37][static_cast<size_t>(column)] = 'd';
    }
    std::string out = head;
    // getline dropped the line ends, so each row gets its own back.
    for (const std::string& row : rows)
        out += row + "\n";
    Write(path, out);
}

TEST(Datagen, ABadSourceStopsTheBuildAndSaysWhy)
{
    struct Case
    {
        // Names the case in the trace of a failure.
        const char* what;
        // Gets the path of the case's own copy of the assets and breaks one thing in it.
        std::function<void(const std::string& assets)> spoil;
        // Only a part of the expected error text; it is searched for anywhere in errors.txt.
        const char* message;
    };
    const Case cases[] = {
        {"an index twice", [](const std::string& a) { Replace(a + "/sounds.txt", "9 snd_unused_9", "8 snd_unused_9"); },
         "duplicate or out-of-order index 8"},
        {"an index missing",
         [](const std::string& a) { Replace(a + "/fonts.txt", "12 fnt_score_value", "13 fnt_score_value"); },
         "index 12 is missing"},
        {"a name twice", [](const std::string& a) { Replace(a + "/sprites.txt", "93 spr_cursor", "93 spr_indicator"); },
         "duplicate sprite name spr_indicator"},
        {"an unknown parent",
         [](const std::string& a) { Replace(a + "/objects.txt", "74 obj_pawn - -", "74 obj_pawn obj_nobody -"); },
         "unknown object obj_nobody"},
        {"an unknown sprite",
         [](const std::string& a) { Replace(a + "/objects.txt", "spr_gun_bullet", "spr_gun_bulet"); },
         "unknown sprite spr_gun_bulet"},
        {"an event too many",
         [](const std::string& a) {
             // One more event is enough only while the unspoiled sources stand right at the limit
             // of 300. If an event is removed from them, this case has to add more.
             Replace(a + "/objects.txt", "67 obj_element - - V 0 Create_0", "67 obj_element - - V 0 Create_0 Step_0");
         },
         "more than 300 events"},
        {"a code entry twice",
         [](const std::string& a) {
             // Entry 354 already belongs to another script, so moving this one down from 355 makes
             // the two collide.
             Replace(a + "/scripts.txt", "43 kvkb_init_common 355", "43 kvkb_init_common 354");
         },
         "code entry 354 is already kvl_Script_kvkb_clipboard_get"},
        {"a malformed instance",
         [](const std::string& a) { Replace(a + "/rooms.txt", "obj_touchscreen@32,0", "obj_touchscreen@32"); },
         "an instance is object@x,y"},
        {"a count the map does not hold",
         [](const std::string& a) { Replace(a + "/levels/lvl_cement.map", "count # 349", "count # 350"); },
         "349 cells '#', the map states 350"},
        {"a ladder piece cut short",
         [](const std::string& a) { Replace(a + "/levels/lvl_cement.map", "####h......h####", "####.......h####"); },
         "H covers two rows"},
        {"an unknown cell", [](const std::string& a) { Replace(a + "/levels/lvl_legacy.map", "#C....", "#C...X"); },
         "unknown cell 'X'"},
        {"spawners all in one view", [](const std::string& a) { CrowdTheSpawners(a + "/levels/lvl_cement.map"); },
         "sees every demon spawner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so one case's damage or output can't reach the next.
        test::TempDir dir;
        std::string assets = dir.File("assets");
        // Recursive, because the maps lie in the levels subfolder; the real assets are only read.
        std::filesystem::copy(GAME_ASSETS, assets, std::filesystem::copy_options::recursive);
        c.spoil(assets);
        // An assertion that failed inside `spoil` ended only the helper, so the test stops here
        // before it builds sources that were not spoiled as meant.
        if (testing::Test::HasFatalFailure())
            return;
        // Exactly 1, so a builder that ends with another status fails the case even if its message
        // is right.
        EXPECT_EQ(RunBuilder(assets, dir.File("out")), 1);
        std::string errors = Read(dir.File("out/errors.txt"));
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        // The output folder is new in this case, so a game.win found here could only come from the
        // failed build.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out/game.win")));
    }
}

} // namespace
