/*
 * Checks how a command line becomes settings: SplitCommandLine cuts text into tokens, and
 * ParseCommandLine reads tokens into the global RunSettings and keeps them all in
 * ParameterStrings. Because some settings survive from one parse to the next, the order of parses
 * and resets within a test is part of what it checks. Tokens are mostly handed over ready made, so
 * splitting and option reading are tested apart.
 */
#include "Platform/CommandLine.h"
#include "Platform/RunState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

class CommandLine : public testing::Test
{
protected:
    // RunSettings is global, so it is put back to its defaults on both sides of each test: no test
    // inherits options, and none leaks to the other suites.
    void SetUp() override { RunSettings = RunSettingsRecord{}; }
    void TearDown() override { RunSettings = RunSettingsRecord{}; }
};

TEST_F(CommandLine, SplittingFollowsQuotesAndControlBytes)
{
    struct Case
    {
        const char* text;
        Tokens tokens;
    };
    // Quotes keep blanks inside a token without ending it, so x"y z"w is one token, "xy zw". A
    // pair of quotes with nothing between gives one empty token, while blank text gives none. The
    // byte 0x01 separates like a tab, but the bytes of the accented letter, above 0x7f, must stay
    // in their token.
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"game -debug", {"game", "-debug"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"-game \"/home/me/My Games/data.win\"", {"-game", "/home/me/My Games/data.win"}},
        {"caf\xc3\xa9\t\x01next", {"caf\xc3\xa9", "next"}},
        {"\"\"", {""}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(SplitCommandLine(k.text), k.tokens) << k.text;
}

TEST_F(CommandLine, OptionsReadIntoTheSettings)
{
    // The unknown option must not swallow the token after it, or -profiledump would be lost. That
    // option takes two arguments, the file and the seconds.
    ParseCommandLine({"prog", "-game", "a.win", "-exit", "b.win", "-noaudio", "-headless", "-output", "o.txt",
                      "-debugoutput", "d.txt", "-intel", "-steam", "-record", "rec.dat", "-unknown", "-profiledump",
                      "prof.txt", "7"});
    EXPECT_EQ(RunSettings.GameFilePath, "a.win");
    EXPECT_EQ(RunSettings.ExitGamePath, "b.win");
    EXPECT_TRUE(RunSettings.NoAudio);
    EXPECT_TRUE(RunSettings.Headless);
    EXPECT_TRUE(RunSettings.HeadlessNoDialogs);
    EXPECT_TRUE(RunSettings.HeadlessNoEcho);
    EXPECT_TRUE(RunSettings.HeadlessNoSplash);
    EXPECT_TRUE(RunSettings.OutputToFile);
    EXPECT_EQ(RunSettings.OutputFileName, "o.txt");
    EXPECT_EQ(RunSettings.DebugOutputFileName, "d.txt");
    EXPECT_TRUE(RunSettings.IntelMode);
    EXPECT_TRUE(RunSettings.SmallVertexBuffers);
    EXPECT_TRUE(RunSettings.NoExternalDlls);
    EXPECT_TRUE(RunSettings.RecordInput);
    EXPECT_EQ(RunSettings.InputFileName, "rec.dat");
    EXPECT_EQ(RunSettings.ProfileDumpFile, "prof.txt");
    EXPECT_EQ(RunSettings.ProfileDumpSeconds, 7);
    EXPECT_EQ(ParameterStrings.size(), 19u) << "every token, arguments included";
    EXPECT_EQ(ParameterStrings[0], "prog");
}

TEST_F(CommandLine, DebugOnlyWhileNoGameFileIsChosen)
{
    // The order of the two options matters: -debug last leaves just 2, while -audiodebug after it
    // adds 0x10, giving 0x12.
    ParseCommandLine({"prog", "-audiodebug", "-debug"});
    EXPECT_EQ(RunSettings.DebugFlags, 2u);
    EXPECT_TRUE(RunSettings.DebugMode);

    ParseCommandLine({"prog", "-debug", "-audiodebug"});
    EXPECT_EQ(RunSettings.DebugFlags, 0x12u);

    // Debug mode was switched on above; starting again from the defaults makes sure a false result
    // comes from the -game option.
    RunSettings = RunSettingsRecord{};
    ParseCommandLine({"prog", "-game", "x.win", "-debug"});
    EXPECT_FALSE(RunSettings.DebugMode);

    RunSettings = RunSettingsRecord{};
    RunSettings.GameFilePath = "/dir/data.win"; // data.win beside the program
    ParseCommandLine({"prog", "-debug"});
    EXPECT_FALSE(RunSettings.DebugMode);
}

TEST_F(CommandLine, EachRunResetsSomeSettingsAndKeepsOthers)
{
    ParseCommandLine({"prog", "-noaudio", "-trace", "-oldexec", "-noerrors"});
    EXPECT_FALSE(RunSettings.UseNewExec);
    ParseCommandLine({"prog"});
    EXPECT_FALSE(RunSettings.NoAudio) << "reset at every parse";
    EXPECT_TRUE(RunSettings.UseNewExec);
    EXPECT_TRUE(RunSettings.TraceMode) << "kept";
    EXPECT_FALSE(RunSettings.ShowErrors) << "kept until the game data is loaded";
}

TEST_F(CommandLine, LaunchTokens)
{
    struct Case
    {
        const char* token;
        const char* kept;
    };
    for (Case k : {Case{"kvplayer://abc/", "abc"}, Case{"kvplayer:abc", "abc"}, Case{"kvplayer://", "/"},
                   Case{"kvplayer:x/y/", "x/y"}}) {
        ParseCommandLine({"prog", k.token});
        EXPECT_EQ(RunSettings.LaunchToken, k.kept) << k.token;
    }
}

TEST_F(CommandLine, AnOptionAtTheEndTakesNothing)
{
    // The tokens run out after the file name, so the file is still stored and the seconds stay 0.
    ParseCommandLine({"prog", "-profiledump", "only.txt"});
    EXPECT_EQ(RunSettings.ProfileDumpFile, "only.txt");
    EXPECT_EQ(RunSettings.ProfileDumpSeconds, 0);
    ParseCommandLine({"prog", "-game"});
    EXPECT_EQ(RunSettings.GameFilePath, "");
}

TEST_F(CommandLine, AGameOptionThatNamesNoFileIsAProblem)
{
    struct Case
    {
        std::vector<std::string> tokens;
        const char* problem; // null: none
    };
    // The last -game decides: an empty name followed by "a.win" is fine, the reverse is a problem.
    // A missing name and an empty one get different messages.
    const Case cases[] = {
        {{"prog", "-game"}, "-game needs the path of a game file"},
        {{"prog", "-game", ""}, "-game was given an empty file name"},
        {{"prog", "-game", "", "-game", "a.win"}, nullptr},
        {{"prog", "-game", "a.win", "-game", ""}, "-game was given an empty file name"},
        {{"prog", "-headless"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.tokens));
        std::string problem;
        // The return value and the message must agree: true with an empty message, or false with a
        // text that contains the expected words.
        EXPECT_EQ(ParseCommandLine(c.tokens, &problem), c.problem == nullptr);
        if (c.problem != nullptr)
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        else
            EXPECT_EQ(problem, "");
    }
}

} // namespace
