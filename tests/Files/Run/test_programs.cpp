// The programs run as processes: the start-up trace of the runner, and the
// run tests' game played to its end through the real entry point.
#include "Files/Runner/Writer/Writer_Game.h"

#include "RunTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::Lines;

// The stream is a temporary, so it is flushed and closed when the statement ends; a process
// started afterwards finds the whole file on disk.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(Programs, TheRunnerTracesItsStartUp)
{
    // A game whose options constant has an invalid name: preparing it fails,
    // so the run ends after the whole start-up sequence.
    writer::GameBuilder game;
    game.options.constants = {{"2bad", "1"}};
    test::TempDir dir;
    WriteFile(dir.File("game.win"), game.Build());

    int status = test::RunProgram(RUNNER_PROGRAM,
                                  {"-headless", "-game", dir.File("game.win"), "-debugoutput", dir.File("debug.txt")});
    EXPECT_EQ(status, 1) << "a game that cannot be prepared does not start";
    std::vector<std::string> trace = Lines(test::ReadFile(dir.File("debug.txt")));
    // The trace opens with an empty line, and the banner's last line ends in a tab and a space.
    // The game path is filled in at run time because the temporary folder has no fixed name.
    const std::vector<std::string> expectedStart = {
        "",
        "***************************************",
        "*     Quor Games Runner v99999.99998(99997)[r99996]    *",
        "***************************************\t ",
        "RunnerLoadGame: " + dir.File("game.win"),
    };
    // Has to be an ASSERT: the next line takes the first five entries by iterator, which would run
    // past the end of a shorter trace.
    ASSERT_GE(trace.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 5), expectedStart);
    // The steps follow in order.
    const char* steps[] = {"Get Resolution",
                           "Create Window",
                           "Init Graphics",
                           "IO Init",
                           "Process Messages",
                           "Splash!",
                           "Start Frame",
                           "Part Create Textures",
                           "Debug Init Remote Interface",
                           "VM Init",
                           "Create Score Form",
                           "Create Load Form",
                           "Create Error Form",
                           "Do The Work",
                           "PrepareGame()",
                           "Extension_Prepare() ",
                           "Code_Constant_Prepare() "};
    // `at` is kept from one step to the next, so each search starts where the last match was and
    // lines in between are skipped. A missing step drives it to the end of the trace, and the
    // steps after it are then reported as well.
    size_t at = 0;
    for (const char* step : steps) {
        while (at < trace.size() && trace[at] != step)
            at++;
        EXPECT_LT(at, trace.size()) << "missing or out of order: " << step;
    }
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "Run_Start"), trace.end()) << "preparing failed";
}

TEST(Programs, TheGameEndsAndTheProcessExitsWithZero)
{
    test::TempDir dir;
    WriteFile(dir.File("game.win"), runtest::BuildGame());
    // The log path travels as a NAME=value entry beside the arguments; the file it names is what
    // the test reads back once the process has ended.
    int status = test::RunProgram(FIXTURE_PROGRAM, {"-headless", "-game", dir.File("game.win")},
                                  {"RUN_FIXTURE_LOG=" + dir.File("log.txt")});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lines(test::ReadFile(dir.File("log.txt"))), runtest::ExpectedLog());
}

TEST(Programs, ARecordedRunWritesAFramePerStepAndPlaysBack)
{
    // Bytes in the record file for one step. The size check is exact, so it also shows that
    // nothing but frames is written: 10 steps must give 30340 bytes.
    constexpr uintmax_t FRAME = 3034;
    test::TempDir dir;
    WriteFile(dir.File("game.win"), runtest::BuildGame());
    const std::string record = dir.File("input.rec");
    int status = test::RunProgram(FIXTURE_PROGRAM, {"-headless", "-game", dir.File("game.win"), "-record", record},
                                  {"RUN_FIXTURE_LOG=" + dir.File("log.txt")});
    ASSERT_EQ(status, 0);
    const std::vector<std::string> log = Lines(test::ReadFile(dir.File("log.txt")));
    const auto steps = static_cast<uintmax_t>(std::count(log.begin(), log.end(), "--step"));
    // With no steps an empty record would pass the size check, and the cut further down would
    // reach before the start of the data.
    ASSERT_GT(steps, 0u);
    EXPECT_EQ(std::filesystem::file_size(record), steps * FRAME);

    // Played back whole, or cut inside its last frame: the game runs as it
    // did, and the file is only read.
    const std::string whole = test::ReadFile(record);
    const std::string shortFile = dir.File("short.rec");
    // Drops the last 1517 bytes, half a frame, so playback meets an incomplete frame at the end: a
    // record of 10 steps shrinks from 30340 to 28823 bytes.
    WriteFile(shortFile, std::vector<uint8_t>(whole.begin(), whole.end() - FRAME / 2));
    for (const std::string& file : {record, shortFile}) {
        SCOPED_TRACE(file);
        // Taken before the playback, so that a run that wrote to its input file, by appending or
        // truncating, shows up as a changed size.
        const uintmax_t size = std::filesystem::file_size(file);
        // Reuses the log path of the recorded run, whose lines are already held in `log`. The
        // comparison therefore also fails if a run adds to the old log instead of starting it
        // afresh.
        status = test::RunProgram(FIXTURE_PROGRAM, {"-headless", "-game", dir.File("game.win"), "-playback", file},
                                  {"RUN_FIXTURE_LOG=" + dir.File("log.txt")});
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Lines(test::ReadFile(dir.File("log.txt"))), log);
        EXPECT_EQ(std::filesystem::file_size(file), size);
    }
}

TEST(Programs, AMissingGameFileEndsWithCodeOne)
{
    test::TempDir dir;
    // The folder is new and nothing was written to it, so the path is sure not to exist.
    int status = test::RunProgram(RUNNER_PROGRAM, {"-headless", "-game", dir.File("missing.win")});
    EXPECT_EQ(status, 1);
}

} // namespace
