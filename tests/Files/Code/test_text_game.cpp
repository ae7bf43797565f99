// A game whose events and scripts are script text (no compiled routines,
// no byte code), played headless by the runner with the byte-code machine
// and with "-oldexec".
#include "Files/Runner/Writer/Writer_Game.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The create event writes what it computed and ends the game.
constexpr char CREATE_CODE[] = R"(
var total;
total = 0;
for (i = 1; i <= 10; i += 1) total += i;
s = "";
repeat (3) s += "ab";
switch (total) { case 55: r = "sum ok"; break; default: r = "sum wrong"; }
global.seen = 0;
with (obj_main) global.seen += 1;
f = file_text_open_write("result.txt");
file_text_write_string(f, r + " " + string(total) + " " + s + " " + string(scr_twice(21)) + " " + string(global.seen));
file_text_close(f);
game_end();
)";

std::string FindResult(const std::filesystem::path& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.path().filename() == "result.txt")
            return test::ReadFile(entry.path().string());
    return "(no result.txt)";
}

TEST(TextGame, RunsHeadlessThroughBothExecutors)
{
    writer::GameBuilder game;
    game.compiledCode = false;
    writer::ScriptRecord twice;
    twice.name = "scr_twice";
    twice.source = "return argument0 * 2";
    game.scripts = {twice};
    writer::ObjectRecord main;
    main.name = "obj_main";
    writer::ObjectEventRecord create;
    create.codeText = CREATE_CODE;
    main.events = {create};
    game.objects = {main};
    game.rooms[0].instances = {writer::RoomInstanceEntry{}, writer::RoomInstanceEntry{}};
    std::string error;
    std::vector<uint8_t> file = game.Build(&error);
    ASSERT_TRUE(error.empty()) << error;

    for (bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "-oldexec" : "byte code");
        test::TempDir dir;
        test::WriteBytes(dir.File("game.win"), file);
        std::vector<std::string> arguments = {"-headless", "-game", dir.File("game.win")};
        if (tree)
            arguments.push_back("-oldexec");
        int status =
            test::RunProgram(RUNNER_PROGRAM, arguments, {"XDG_DATA_HOME=" + dir.File("data")}, dir.File("stderr.txt"));
        EXPECT_EQ(status, 0) << test::ReadFile(dir.File("stderr.txt"));
        // Both instances ran the create event; the second wrote last.
        EXPECT_EQ(FindResult(dir.File("data")), "sum ok 55 ababab 42 2");
    }
}

} // namespace
