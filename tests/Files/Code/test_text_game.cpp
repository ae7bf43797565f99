// A game whose events and scripts are script text (no compiled routines,
// no byte code), played headless by the runner with the byte-code machine
// and with "-oldexec".
#include "Files/Runner/Writer/Writer_Game.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// Writes `text` into result.txt.
std::string WriteResult(const std::string& text)
{
    return "f = file_text_open_write(\"result.txt\"); file_text_write_string(f, " + text + "); file_text_close(f);\n";
}

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; i++)
        text += piece;
    return text;
}

writer::ScriptRecord Script(const char* name, const char* source)
{
    writer::ScriptRecord script;
    script.name = name;
    script.source = source;
    return script;
}

// Arrays that hold themselves, or nest far deeper than any text shows, are
// printed, compared, copied and released by both executors, and an error
// report that dumps one ends; before, each of these ended the process by a
// signal.
TEST(TextGame, ValuesThatHoldThemselvesOrNestDeepAreHandledByBothExecutors)
{
    // An array that holds itself keeps its own count above zero and is
    // never freed; in a sanitizer build the games' leak check is off here.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    test::ScopedEnvironment noLeakCheck(
        "ASAN_OPTIONS", (std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0").c_str());
    // A chain of arrays each holding the next, far deeper than the text
    // forms go: they show VALUE_NESTING_MAX levels and a marker.
    const std::string chain = "a = 0; for (i = 0; i < 200000; i += 1) { n = 0; n[0] = a; a = n; } n = 0;\n";
    const std::string deepText = Repeat("{ { ", 256) + "<nested too deep>" + Repeat(" },  }", 256);
    struct Case
    {
        const char* name;
        std::string code;
        int status;
        std::string result;  // what the game wrote ("" for nothing)
        std::string printed; // found in the output console
    };
    const Case cases[] = {
        {"an array holding itself",
         "a[0] = 1; a[1] = a; show_debug_message(a);\n"
         "b = a; b[0] = 2;\n" +
             WriteResult("string(a) + \" \" + string(b)") + "a = 0; b = 0;\n",
         0, "{ { 1,<cycle> },  } { { 2,{ { 1,<cycle> },  } },  }", "{ { 1,<cycle> },  }\n"},
        {"a chain 200000 deep", chain + "show_debug_message(a);\n" + WriteResult("string(a)") + "a = 0;\n", 0, deepText,
         deepText + "\n"},
        {"a fatal error while an instance holds such an array",
         "a[0] = 1; a[1] = a;\n" + chain + "b = a; show_error(\"boom\", true);\n", 1, "(no result.txt)", "boom"},
    };
    for (const Case& c : cases) {
        for (bool tree : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (tree ? " with -oldexec" : " in byte code"));
            Played played = PlayTextGame(c.code, tree, {}, 1, "game_end();");
            EXPECT_EQ(played.status, c.status) << played.errors;
            EXPECT_TRUE(played.result == c.result) << played.result.substr(0, 300);
            EXPECT_NE(played.output.find(c.printed), std::string::npos) << played.output.substr(0, 2000);
        }
    }
}

// The byte-code machine's error report dumps the instance's variables,
// arrays with their markers.
TEST(TextGame, TheReportOfAFatalErrorDumpsAnArrayHoldingItselfWithTheMarker)
{
    Played played = PlayTextGame("a[0] = 1; a[1] = a; show_error(\"boom\", true);", false, {}, 1, "game_end();");
    EXPECT_EQ(played.status, 1) << played.errors;
    EXPECT_NE(played.output.find(") = { { 1 ,<cycle>},   }\n"), std::string::npos) << played.output;
}

// The program's report ends with the globals the game made, named.
TEST(TextGame, TheReportOfAnErrorDumpsTheGlobalsOfTheGame)
{
    for (bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "-oldexec" : "byte code");
        Played played =
            PlayTextGame("hp = 3; global.lives = 7; show_error(\"boom\", true);", tree, {}, 1, "game_end();");
        EXPECT_EQ(played.status, 1) << played.errors;
        size_t self = played.output.find("Self Variables : \n");
        size_t globals = played.output.find("Global Variables : \n");
        ASSERT_NE(globals, std::string::npos) << played.output;
        if (!tree) { // the byte code's report dumps its self instance first
            EXPECT_LT(self, globals) << played.output;
        }
        EXPECT_NE(played.output.find("lives(", globals), std::string::npos) << played.output;
        EXPECT_NE(played.output.find(") = 7", globals), std::string::npos) << played.output;
    }
}

// The report's message, the text after the context lines.
std::string ReportMessage(const std::string& output)
{
    const std::string context = "for object obj_main:\n\n\n";
    size_t at = output.find(context);
    return at == std::string::npos ? "(no report)" : output.substr(at + context.size());
}

// Both executors let scripts nest to the same depth, thousands of calls
// deep; past it the call is refused with one fatal error whose message
// says so first, with no report of every level.
// The sanitizer build's frames are several times larger, and its machine
// stack guard stops the tree interpreter sooner: it nests 600 calls there.
#if defined(BRIMBOLT_SANITIZED)
constexpr int DEEP_CALLS = 600;
#else
constexpr int DEEP_CALLS = 3000;
#endif
TEST(TextGame, BothExecutorsShareOneCallDepthLimit)
{
    writer::ScriptRecord sum =
        Script("scr_sum", "if (argument0 <= 0) return 0; return argument0 + scr_sum(argument0 - 1);");
    writer::ScriptRecord endless = Script("scr_endless", "return scr_endless(argument0 + 1) + 1;");
    for (bool tree : {false, true}) {
        SCOPED_TRACE(tree ? "-oldexec" : "byte code");
        Played deep = PlayTextGame(WriteResult("string(scr_sum(" + std::to_string(DEEP_CALLS) + "))"), tree, {sum}, 1,
                                   "game_end();");
        EXPECT_EQ(deep.status, 0) << deep.errors;
        EXPECT_EQ(deep.result, std::to_string(DEEP_CALLS * (DEEP_CALLS + 1) / 2));
        EXPECT_EQ(deep.output, "");

        Played runaway = PlayTextGame("scr_endless(0);", tree, {endless}, 1, "game_end();");
        EXPECT_EQ(runaway.status, 1) << runaway.errors.substr(0, 2000);
        std::string message = ReportMessage(runaway.output);
        EXPECT_EQ(message.rfind("Call depth limit reached", 0), 0u) << message.substr(0, 2000);
        EXPECT_EQ(runaway.output.find("ERROR!!!"), runaway.output.rfind("ERROR!!!")) << "one report";
        EXPECT_LT(runaway.output.size(), 16384u) << runaway.output.substr(0, 2000);
    }
}

// Under -oldexec an error deep in nested script calls keeps its cause when
// the chain of calls that led to it is too long for the message: the chain
// is cut instead, between its outermost call and the innermost ones.
TEST(TextGame, AnErrorDeepInNestedCallsKeepsItsCause)
{
    writer::ScriptRecord failing =
        Script("scr_fail", "if (argument0 > 0) return scr_fail(argument0 - 1); var s; s = \"text\"; return s - 1;");
    Played played = PlayTextGame("scr_fail(100);", true, {failing}, 1, "game_end();");
    std::string message = ReportMessage(played.output);
    EXPECT_EQ(message.rfind("In script scr_fail:\n", 0), 0u) << message;
    EXPECT_NE(message.find("at position"), std::string::npos) << message;
    EXPECT_NE(message.find("Wrong type of arguments"), std::string::npos) << message;
}

} // namespace
