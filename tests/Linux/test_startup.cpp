// Start-up failures of the two kinds of program, run as processes: every
// game that cannot start says why on standard error (the runs are headless)
// and in the debug output, and ends with exit code 1, in bounded memory.
#include "Files/Runner/Writer/Writer_Game.h"
#include "tests/Files/Run/RunTestGame.h"
#include "tests/Files/Runner/HostileGames.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The largest resident size a refused game may reach, and (outside
// sanitizer builds, whose shadow memory needs the address space) the
// address space it may map; without the bounds on reads the shared
// records asked for many gigabytes.
constexpr long RESIDENT_LIMIT_KB = 512 * 1024;
#if defined(BRIMBOLT_SANITIZED)
constexpr rlim_t ADDRESS_SPACE_LIMIT = RLIM_INFINITY;
#else
constexpr rlim_t ADDRESS_SPACE_LIMIT = rlim_t{4} << 30;
#endif

// A refused game ends at once; one that started by mistake is stopped.
constexpr unsigned RUN_SECONDS_MAX = 120;

struct Outcome
{
    int status = -1; // the exit code; -1 when killed or not run
    std::string errors;
    long residentKb = 0;
};

// Runs `program` headless with `arguments`, standard error to a file.
Outcome RunHeadless(const std::string& program, const std::vector<std::string>& arguments, const test::TempDir& dir,
                    const std::vector<std::string>& environment = {})
{
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The emptied DISPLAY comes after the given entries: theirs counts.
    std::vector<std::string> given(environment);
    given.emplace_back("DISPLAY=");
    std::vector<std::string> env = test::EnvironmentWith(given);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string errorPath = dir.File("stderr.txt");

    pid_t pid = fork();
    if (pid == 0) {
        int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int nothing = open("/dev/null", O_WRONLY);
        if (errors < 0 || nothing < 0 || dup2(errors, 2) < 0 || dup2(nothing, 1) < 0)
            _exit(127);
        rlimit limit{ADDRESS_SPACE_LIMIT, ADDRESS_SPACE_LIMIT};
        setrlimit(RLIMIT_AS, &limit);
        alarm(RUN_SECONDS_MAX); // a game that starts after all plays on
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    Outcome outcome;
    if (pid < 0)
        return outcome;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.errors = test::ReadFile(errorPath);
    outcome.residentKb = usage.ru_maxrss;
    return outcome;
}

// A damaged copy of a game file: `patch` changes the bytes of a copy.
using Patch = void (*)(std::vector<uint8_t>& file);

size_t HeaderField(const std::vector<uint8_t>& file, size_t field)
{
    return test::ChunkBodyOffset(file, "GEN8") + field;
}

void SetHeaderField(std::vector<uint8_t>& file, size_t field, int32_t value)
{
    test::PutU32(file, HeaderField(file, field), static_cast<uint32_t>(value));
}

// Keeps the first `size` bytes and makes the length word agree, so that the
// walk meets the cut.
void CutTo(std::vector<uint8_t>& file, size_t size)
{
    file.resize(size);
    test::PutU32(file, 4, static_cast<uint32_t>(size - 8));
}

constexpr size_t ROOM_COUNT_AT = 128; // in a version-14 header

struct Damage
{
    const char* name;
    Patch patch;
    const char* says; // on standard error
};

const Damage DAMAGES[] = {
    {"an empty file", [](std::vector<uint8_t>& f) { f.clear(); }, "Unable to find game!!"},
    {"no container",
     [](std::vector<uint8_t>& f) {
         f.assign({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
     },
     "does not start with FORM"},
    {"a wrong length word", [](std::vector<uint8_t>& f) { test::PutU32(f, 4, test::ReadU32(f, 4) + 1); },
     "its length word says"},
    {"a file cut inside a chunk", [](std::vector<uint8_t>& f) { CutTo(f, test::ChunkBodyOffset(f, "ROOM") + 8); },
     "only"},
    {"a file cut inside a chunk header",
     [](std::vector<uint8_t>& f) { CutTo(f, test::ChunkBodyOffset(f, "ROOM") - 4); }, "ends inside a chunk header"},
    {"a room count beyond the chunk",
     [](std::vector<uint8_t>& f) { test::PutU32(f, test::ChunkBodyOffset(f, "ROOM"), 0x40000000); },
     "the ROOM chunk is damaged"},
    {"a room offset outside the data",
     [](std::vector<uint8_t>& f) { test::PutU32(f, test::ChunkBodyOffset(f, "ROOM") + 4, 0xFFFFFF00); },
     "the ROOM chunk is damaged"},
    {"a header text outside the data", [](std::vector<uint8_t>& f) { SetHeaderField(f, 40, -16); }, "the game header"},
    {"an unknown chunk",
     [](std::vector<uint8_t>& f) { std::memcpy(f.data() + test::ChunkBodyOffset(f, "OPTN") - 8, "XTRA", 4); },
     "a chunk the engine does not know: XTRA"},
    {"a header format version 15", [](std::vector<uint8_t>& f) { f[HeaderField(f, 1)] = 15; }, "format version 15"},
    {"a window width of 0", [](std::vector<uint8_t>& f) { SetHeaderField(f, 60, 0); }, "window of 0 x"},
    {"a window width of -1", [](std::vector<uint8_t>& f) { SetHeaderField(f, 60, -1); }, "window of -1 x"},
    {"a window height of INT_MIN", [](std::vector<uint8_t>& f) { SetHeaderField(f, 64, INT_MIN); },
     "x -2147483648 pixels"},
    {"a window width of 16385", [](std::vector<uint8_t>& f) { SetHeaderField(f, 60, 16385); }, "window of 16385 x"},
    {"an empty room order", [](std::vector<uint8_t>& f) { SetHeaderField(f, ROOM_COUNT_AT, 0); },
     "its room order is empty"},
    {"room -1 in the order", [](std::vector<uint8_t>& f) { SetHeaderField(f, ROOM_COUNT_AT + 4, -1); },
     "names room -1"},
    {"room 605 in the order", [](std::vector<uint8_t>& f) { SetHeaderField(f, ROOM_COUNT_AT + 4, 605); },
     "names room 605"},
    {"room 0x7fffffff in the order", [](std::vector<uint8_t>& f) { SetHeaderField(f, ROOM_COUNT_AT + 4, INT_MAX); },
     "names room 2147483647"},
};

struct Program
{
    const char* name;
    const char* path;
    std::vector<uint8_t> (*game)();
};

const Program PROGRAMS[] = {
    {"runner", RUNNER_PROGRAM, [] { return writer::GameBuilder{}.Build(); }},
    {"game fixture", FIXTURE_PROGRAM, runtest::BuildGame},
};

TEST(StartupFailures, EveryDamagedGameFileEndsWithCodeOneAndItsReason)
{
    for (const Program& program : PROGRAMS) {
        std::vector<uint8_t> good = program.game();
        ASSERT_FALSE(good.empty());
        for (const Damage& damage : DAMAGES) {
            SCOPED_TRACE(std::string(program.name) + ": " + damage.name);
            std::vector<uint8_t> file = good;
            damage.patch(file);
            test::TempDir dir;
            test::WriteBytes(dir.File("game.win"), file);
            Outcome run = RunHeadless(
                program.path, {"-headless", "-game", dir.File("game.win"), "-debugoutput", dir.File("debug.txt")}, dir,
                {"RUN_FIXTURE_LOG=" + dir.File("log.txt")});
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.errors.find(damage.says), std::string::npos) << run.errors;
            EXPECT_NE(test::ReadFile(dir.File("debug.txt")).find(damage.says), std::string::npos)
                << "the debug output says it too";
        }
    }
}

TEST(StartupFailures, HostileGamesAreRefusedInBoundedMemory)
{
    writer::GameBuilder unknownFunction;
    writer::CodeEntryRecord entry;
    entry.name = "script_caller";
    entry.words = {writer::Instruction(writer::OPCODE_CALL, writer::TYPE_INT, 0, 0), 0};
    entry.functions = {{0, "no_such_function"}};
    unknownFunction.code = {entry};
    writer::GameBuilder badConstant;
    badConstant.options.constants = {{"2bad", "1"}};

    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        const char* says;
    };
    const Case cases[] = {
        {"shared extension records", hostile::SharedExtensionRecords(2000), "records shared between slots"},
        {"shared room records", hostile::SharedRoomRecords(3000, 3000), "records shared between slots"},
        {"a call of a function that does not exist", unknownFunction.Build(),
         "Unable to find function no_such_function"},
        {"a constant that cannot be defined", badConstant.Build(), "Failed to define the constants."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        test::TempDir dir;
        test::WriteBytes(dir.File("game.win"), c.file);
        Outcome run = RunHeadless(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win")}, dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        EXPECT_LT(run.residentKb, RESIDENT_LIMIT_KB);
    }
}

// A copy of the runner in a folder of its own: what lies beside the
// program is the test's to choose.
std::string RunnerIn(const test::TempDir& dir)
{
    std::string copy = dir.File("runner");
    std::error_code error;
    std::filesystem::create_hard_link(RUNNER_PROGRAM, copy, error);
    if (error)
        std::filesystem::copy_file(RUNNER_PROGRAM, copy, error);
    return copy;
}

TEST(StartupFailures, AGameThatCannotBeFoundOrNamedEndsWithCodeOneAndItsReason)
{
    test::TempDir dir;
    std::string runner = RunnerIn(dir);
    std::filesystem::create_directory(dir.File("folder.win"));
    struct Case
    {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
    };
    const Case cases[] = {
        {"-game without a file", {"-headless", "-game"}, "-game needs the path of a game file"},
        {"-game with an empty file name", {"-headless", "-game", ""}, "-game was given an empty file name"},
        {"a missing game file", {"-headless", "-game", dir.File("missing.win")}, "Unable to find game!!"},
        {"a folder as the game file", {"-headless", "-game", dir.File("folder.win")}, "Unable to find game!!"},
        {"no game at all", {"-headless"}, "no game file was given with -game"},
        {"no game and no display to ask on", {}, "no game file was given with -game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = RunHeadless(runner, c.arguments, dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }

    // A folder named data.win beside the program is the game it finds, and
    // one it cannot read.
    std::filesystem::create_directory(dir.File("data.win"));
    Outcome run = RunHeadless(runner, {"-headless"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("Unable to find game!!: " + dir.File("data.win")), std::string::npos) << run.errors;
}

TEST(StartupFailures, AGameWithoutAGraphicsDeviceEndsWithCodeOneAndItsReason)
{
    // Mesa finds no driver in an empty folder: the device cannot be made.
    test::TempDir dir;
    test::WriteBytes(dir.File("game.win"), writer::GameBuilder{}.Build());
    Outcome run = RunHeadless(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win")}, dir,
                              {"LIBGL_DRIVERS_PATH=" + dir.Path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("Failed to create the graphics device."), std::string::npos) << run.errors;
}

} // namespace
