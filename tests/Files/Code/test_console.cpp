/*
 * Checks that TConsole formats text like printf, appends it to the file RunSettings names for it,
 * and echoes it to standard output unless HeadlessNoEcho is set. The constructor argument selects
 * the debug settings (true) or the ordinary output settings (false). RunSettings is global, so the
 * fixture saves it before each test and restores it afterwards.
 */
#include "Files/Code/Code_Console.h"
#include "Platform/RunState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class ConsoleFiles : public testing::Test
{
protected:
    void SetUp() override { saved = RunSettings; }
    void TearDown() override { RunSettings = saved; }

    RunSettingsRecord saved;
    test::TempDir dir;
};

TEST_F(ConsoleFiles, EachConsoleAppendsExactlyWhatWasFormatted)
{
    RunSettings.HeadlessNoEcho = true;
    RunSettings.DebugOutputToFile = true;
    RunSettings.DebugOutputFileName = dir.File("debug.txt");
    RunSettings.OutputToFile = true;
    RunSettings.OutputFileName = dir.File("output.txt");

    TConsole debug(true), output(false);
    // Output adds no line end itself, so two calls can build one line. Percent signs inside an
    // argument must survive unformatted, and a null format must add nothing.
    debug.Output("Process Chunk: %s   %d\n", "GEN8", 120);
    debug.Output("partial ");
    debug.Output("line\n");
    output.Output("%s\n", "100% done %d %s");
    output.Output(nullptr);

    EXPECT_EQ(test::ReadFile(dir.File("debug.txt")), "Process Chunk: GEN8   120\npartial line\n");
    EXPECT_EQ(test::ReadFile(dir.File("output.txt")), "100% done %d %s\n");
}

TEST_F(ConsoleFiles, EchoesToStandardOutputUnlessHeadless)
{
    TConsole console(false);
    RunSettings.HeadlessNoEcho = false;
    testing::internal::CaptureStdout();
    console.Output("shown %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 1\n");

    RunSettings.HeadlessNoEcho = true;
    testing::internal::CaptureStdout();
    console.Output("hidden\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ConsoleFiles, LongLinesAreCutAndUnopenableFilesLoseOnlyThatLine)
{
    // The folder in this first path does not exist, so the file cannot be opened. The console must
    // still write once the name is usable.
    RunSettings.HeadlessNoEcho = true;
    RunSettings.OutputToFile = true;
    RunSettings.OutputFileName = dir.File("missing-folder/out.txt");
    TConsole console(false);
    console.Output("lost\n");

    RunSettings.OutputFileName = dir.File("out.txt");
    // Being longer than CONSOLE_LINE_MAX, the text must lose its tail.
    std::string longText(6000, 'x');
    console.Output("%s", longText.c_str());
    EXPECT_EQ(test::ReadFile(dir.File("out.txt")), std::string(CONSOLE_LINE_MAX, 'x'));
}

} // namespace
