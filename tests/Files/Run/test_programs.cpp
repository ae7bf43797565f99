// The programs run as processes: the start-up trace of the runner, and the
// run tests' game played to its end through the real entry point.
#include "Files/Runner/Writer/Writer_Game.h"

#include "RunTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Runs a program with arguments and extra environment entries; answers its
// exit status (-1 when it could not run or was killed).
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {})
{
    std::vector<char*> argv;
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++)
        env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    env.emplace_back("DISPLAY=");
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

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

    int status =
        RunProgram(RUNNER_PROGRAM, {"-headless", "-game", dir.File("game.win"), "-debugoutput", dir.File("debug.txt")});
    EXPECT_EQ(status, 1) << "a game that cannot be prepared does not start";
    std::vector<std::string> trace = Lines(test::ReadFile(dir.File("debug.txt")));
    const std::vector<std::string> expectedStart = {
        "",
        "***************************************",
        "*     Quor Games Runner v99999.99998(99997)[r99996]    *",
        "***************************************\t ",
        "RunnerLoadGame: " + dir.File("game.win"),
    };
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
    int status = RunProgram(FIXTURE_PROGRAM, {"-headless", "-game", dir.File("game.win")},
                            {"RUN_FIXTURE_LOG=" + dir.File("log.txt")});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Lines(test::ReadFile(dir.File("log.txt"))), runtest::ExpectedLog());
}

TEST(Programs, AMissingGameFileEndsWithCodeOne)
{
    test::TempDir dir;
    int status = RunProgram(RUNNER_PROGRAM, {"-headless", "-game", dir.File("missing.win")});
    EXPECT_EQ(status, 1);
}

} // namespace
