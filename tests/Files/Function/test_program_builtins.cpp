// execute_program, execute_shell, environment_get_variable and the
// command-line parameters, with real programs.
#include "Files/Function/Function_Program.h"
#include "Platform/CommandLine.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;

using test::CallRoutine;
using test::R;
using test::S;

// Measures with the steady clock, so a change of the system time during a test cannot bend the
// result.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(ProgramBuiltins, ProgramsRunWithTheirArgumentsAndAreWaitedForOnlyWhenAsked)
{
    test::ConsoleCapture consoles;
    EXPECT_EQ(CallRoutine(F_ExecuteProgram, {S("true"), S(""), R(1)}).Real(), 0);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CallRoutine(F_ExecuteProgram, {S("sleep"), S("0.2"), R(1)}).Real(), 0);
    // The limit lies just under the 0.2 seconds slept, which leaves room for small timing
    // differences.
    EXPECT_GE(Seconds(start), 0.19) << "waited for the program";

    // Waiting would take three seconds; a loaded machine starts the
    // program in far less.
    start = std::chrono::steady_clock::now();
    // A wait flag of 0.4 counts as off, so the call returns while the program is still sleeping.
    EXPECT_EQ(CallRoutine(F_ExecuteProgram, {S("sleep"), S("3"), R(0.4)}).Real(), 0);
    EXPECT_LT(Seconds(start), 1.5) << "not waited for";

    EXPECT_EQ(CallRoutine(F_ExecuteProgram, {S("no-such-program-here"), S(""), R(1)}).Real(), -1);
    EXPECT_NE(consoles.debug.text.find("Cannot execute no-such-program-here\n"), std::string::npos);
    // A number in place of the program's name is refused with the same -1 as a program that cannot
    // be found.
    EXPECT_EQ(CallRoutine(F_ExecuteProgram, {R(0), S(""), R(0)}).Real(), -1);
}

// The argument text is split into arguments and never read by a shell:
// double quotes group, and what a shell would act on reaches the program as
// it stands.
TEST(ProgramBuiltins, ArgumentsReachTheProgramAsTheyAreWritten)
{
    test::FileRoots roots; // the program starts in the working folder
    test::ConsoleCapture consoles;
    const char arguments[] = "\"a b\" ; $(touch${IFS}pwned) c&&d \"x|y\" >z `w`";
    // touch makes one file for each argument, so the folder's listing shows how the text was
    // split. The wait flag must be on, or the listing could be read before the files exist.
    ASSERT_EQ(CallRoutine(F_ExecuteProgram, {S("touch"), S(arguments), R(1)}).Real(), 0);
    std::set<std::string> made;
    for (const fs::directory_entry& entry : fs::directory_iterator(roots.work))
        made.insert(entry.path().filename().string());
    // Quoted parts keep their space and lose their quotes, while ; and >z stay plain names. A
    // shell would have made a file called pwned instead.
    EXPECT_EQ(made, (std::set<std::string>{"a b", ";", "$(touch${IFS}pwned)", "c&&d", "x|y", ">z", "`w`"}));
}

TEST(ProgramBuiltins, ShellOpenWithoutAFileStartsNothing)
{
    test::ConsoleCapture consoles;
    EXPECT_EQ(CallRoutine(F_ExecuteShell, {R(0), S("")}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_ExecuteShell, {S(""), S("")}).Real(), 0);
    EXPECT_EQ(consoles.debug.text, "");
}

TEST(ProgramBuiltins, EnvironmentAndParameters)
{
    // The value holds a two-byte UTF-8 character, which has to come back byte for byte.
    setenv("BRIMBOLT_TEST_VALUE", "v\xC3\xA9", 1);
    EXPECT_EQ(CallRoutine(F_EnvironmentGetVariable, {S("BRIMBOLT_TEST_VALUE")}).Text(), "v\xC3\xA9");
    unsetenv("BRIMBOLT_TEST_VALUE");
    EXPECT_EQ(CallRoutine(F_EnvironmentGetVariable, {S("BRIMBOLT_TEST_VALUE")}).Text(), "");
    EXPECT_EQ(CallRoutine(F_EnvironmentGetVariable, {R(1)}).Text(), "");

    // The parameters are a global list, so it is put back at the end. The checks in between are
    // non-fatal, so a failed one does not skip that.
    std::vector<std::string> saved = ParameterStrings;
    ParameterStrings = {"/usr/games/brimbolt", "-debug", "a b"};
    EXPECT_EQ(CallRoutine(F_ParameterCount, {}).Real(), 3);
    EXPECT_EQ(CallRoutine(F_ParameterString, {R(0)}).Text(), "/usr/games/brimbolt");
    // The index is rounded: 1.6 reads entry 2. The count includes the program's own path, so the
    // valid indexes are 0 to 2, and both 3 and -1 give an empty text.
    EXPECT_EQ(CallRoutine(F_ParameterString, {R(1.6)}).Text(), "a b");
    EXPECT_EQ(CallRoutine(F_ParameterString, {R(3)}).Text(), "") << "parameter_string(parameter_count)";
    EXPECT_EQ(CallRoutine(F_ParameterString, {R(-1)}).Text(), "");
    ParameterStrings = saved;
}

} // namespace
