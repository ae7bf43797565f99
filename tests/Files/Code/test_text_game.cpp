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

// What a played game left: its exit status, what its output console wrote
// (show_debug_message and error reports) and its standard error.
struct Played
{
    int status = -1;
    std::string output;
    std::string errors;
    std::string result; // the text the game wrote into result.txt
};

// Plays a game of script text: the object obj_main with the given create
// event (and, when given, step event), one instance of it per room entry.
Played PlayTextGame(const std::string& createCode, bool tree, const std::vector<writer::ScriptRecord>& scripts = {},
                    size_t instances = 1, const std::string& stepCode = "")
{
    writer::GameBuilder game;
    game.compiledCode = false;
    for (const writer::ScriptRecord& script : scripts)
        game.scripts.emplace_back(script);
    writer::ObjectRecord main;
    main.name = "obj_main";
    writer::ObjectEventRecord create;
    create.codeText = createCode;
    main.events = {create};
    if (!stepCode.empty()) {
        writer::ObjectEventRecord step;
        step.type = 3;
        step.codeText = stepCode;
        main.events.push_back(step);
    }
    game.objects = {main};
    game.rooms[0].instances.assign(instances, writer::RoomInstanceEntry{});
    std::string error;
    std::vector<uint8_t> file = game.Build(&error);
    EXPECT_TRUE(error.empty()) << error;

    test::TempDir dir;
    test::WriteBytes(dir.File("game.win"), file);
    std::vector<std::string> arguments = {"-headless", "-game", dir.File("game.win"), "-output",
                                          dir.File("output.txt")};
    if (tree)
        arguments.push_back("-oldexec");
    Played played;
    played.status =
        test::RunProgram(RUNNER_PROGRAM, arguments, {"XDG_DATA_HOME=" + dir.File("data")}, dir.File("stderr.txt"));
    played.output = test::ReadFile(dir.File("output.txt"));
    played.errors = test::ReadFile(dir.File("stderr.txt"));
    played.result = FindResult(dir.File("data"));
    return played;
}

TEST(TextGame, RunsHeadlessThroughBothExecutors)
{
    writer::ScriptRecord twice;
    twice.name = "scr_twice";
    twice.source = "return argument0 * 2";
    for (bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "-oldexec" : "byte code");
        Played played = PlayTextGame(CREATE_CODE, tree, {twice}, 2);
        EXPECT_EQ(played.status, 0) << played.errors;
        // Both instances ran the create event; the second wrote last.
        EXPECT_EQ(played.result, "sum ok 55 ababab 42 2");
        // Nothing was reported on the way.
        EXPECT_EQ(played.output, "");
    }
}

} // namespace
