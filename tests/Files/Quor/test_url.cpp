/*
 * Checks how the address built-ins choose between handing an address to the desktop's opener,
 * refusing it and reporting misuse. The fixture swaps the process launcher for a spy that stores
 * the argument vector; a test then calls a built-in through CallRoutine and compares the answer,
 * the captured run errors and the stored vectors. The answer alone does not separate the outcomes,
 * because 0 comes back for a launch as well as for a file address or a wrong argument, so the
 * error text and the spy's list carry the difference. The last test puts the real launcher back
 * and follows one address into a child process.
 */
#include "Files/Quor/Quor_Platform.h"
#include "Files/Quor/Quor_Url.h"
#include "Host/System/System_Launcher.h"
#include "Host/System/System_Process.h"

#include "TestSupport.h"
#include "tests/Files/Function/BuiltinTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;
using test::CallRoutine;
using test::R;
using test::S;

// The launcher spy: every argument vector it was handed.
std::vector<Arguments> g_launched;
// What the spy answers. False plays an opener that cannot be started; SetUp turns it back to true
// so that the setting lasts for one test only.
bool g_launchWorks = true;

// Stores the vector before answering, so a launch that is made to fail is still recorded.
bool SpyLauncher(const Arguments& arguments)
{
    g_launched.push_back(arguments);
    return g_launchWorks;
}

class Url : public testing::Test
{
protected:
    void SetUp() override
    {
        g_launched.clear();
        g_launchWorks = true;
        System_SetLauncher(SpyLauncher);
        // The settings are global and one test replaces the scheme list, so they go back to their
        // defaults before and after a test.
        QuorSettings = QuorSettingsRecord{};
    }
    void TearDown() override
    {
        System_SetLauncher(nullptr);
        QuorSettings = QuorSettingsRecord{};
    }

    // Collects run errors for the length of one test. Tests that check several cases clear it in
    // between, or Saw could match the message of an earlier case.
    test::RunErrorCapture errors;
};

TEST_F(Url, AllowedAddressesGoToTheOpenerExactlyAsWritten)
{
    // No slash is collapsed, and the address stays one argument whatever
    // it holds; backslashes become slashes.
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.com//a//b?q=1 2", "http://example.com//a//b?q=1 2"},
        {"HTTPS://example.com/x;rm -rf ~", "HTTPS://example.com/x;rm -rf ~"},
        {"mailto:someone@example.com?subject=\"hi\"", "mailto:someone@example.com?subject=\"hi\""},
        {"https:\\\\example.com\\path", "https://example.com/path"},
    };
    for (const auto& [address, sent] : cases) {
        // Emptied per case, so that a size of 1 and index 0 can only mean the address just opened.
        g_launched.clear();
        EXPECT_EQ(CallRoutine(F_UrlOpen, {S(address)}).Real(), 0.0) << address;
        ASSERT_EQ(g_launched.size(), 1u) << address;
        // The whole vector is compared: two elements, the program and the address. The spaces and
        // the semicolon in the second case therefore split nothing, and the upper-case HTTPS is
        // accepted without being rewritten.
        EXPECT_EQ(g_launched[0], (Arguments{"xdg-open", sent}));
    }
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(Url, OtherSchemesAreRefusedWithoutStartingAnything)
{
    // The list covers an empty scheme and one with a hyphen besides well-formed schemes that are
    // not allowed. They all get the same answer, 1, and the same message.
    for (const char* address : {"javascript:alert(1)", "smb://host/share", "data:text/html,x", ":nothing", "x-:y"}) {
        errors.Clear();
        EXPECT_EQ(CallRoutine(F_UrlOpen, {S(address)}).Real(), 1.0) << address;
        EXPECT_TRUE(errors.Saw("Could not launch openUrl")) << address;
    }
    EXPECT_TRUE(g_launched.empty());
}

TEST_F(Url, FileAddressesAreRefusedAsTheBuiltInSays)
{
    // The scheme is recognised in any mix of case and with one slash or three. The answer is 0
    // here, unlike the 1 of other refused schemes, so a script cannot tell this refusal from a
    // launch by the number.
    for (const char* address : {"file:///etc/passwd", "FILE:/etc/passwd", "File:/x"}) {
        errors.Clear();
        EXPECT_EQ(CallRoutine(F_UrlOpen, {S(address)}).Real(), 0.0) << address;
        EXPECT_TRUE(errors.Saw("file URI protocol not support.")) << address;
    }
    EXPECT_TRUE(g_launched.empty());
}

TEST_F(Url, TheAllowedSchemesAreASetting)
{
    // Assigning the list replaces the defaults instead of adding to them, which is why http,
    // accepted in the first test, now answers 1 and leaves the spy with one entry.
    QuorSettings.urlSchemes = {"steam"};
    EXPECT_EQ(CallRoutine(F_UrlOpen, {S("steam://run/1")}).Real(), 0.0);
    EXPECT_EQ(CallRoutine(F_UrlOpen, {S("http://example.com")}).Real(), 1.0);
    ASSERT_EQ(g_launched.size(), 1u);
    EXPECT_EQ(g_launched[0][1], "steam://run/1");
}

TEST_F(Url, NamesWithoutASchemeAreFilesOfTheGame)
{
    test::FileRoots roots;
    std::ofstream(roots.game + "readme.html") << "<p>hi</p>";

    // A file that exists becomes a file address, which is not one the
    // opener may be handed.
    EXPECT_EQ(CallRoutine(F_UrlOpen, {S("readme.html")}).Real(), 1.0);
    // The name passed the lookup but the file address it became is refused like an unlisted
    // scheme, hence 1 and not the 0 of a missing file.
    EXPECT_TRUE(errors.Saw("Could not launch openUrl"));

    // Missing files, drive letters included, say the protocol is missing.
    for (const char* name : {"missing.html", "C:/games/readme.html"}) {
        errors.Clear();
        // "C:" is not taken for a scheme: that would give 1 and the launch message, as for the
        // refused schemes above.
        EXPECT_EQ(CallRoutine(F_UrlOpen, {S(name)}).Real(), 0.0) << name;
        EXPECT_TRUE(errors.Saw("Protocol missing from URL. Should start with http, https, mailto etc or reference a "
                               "saved or included file."))
            << name;
    }
    EXPECT_TRUE(g_launched.empty());
}

TEST_F(Url, ArgumentMisuseIsReportedAndAnswersZero)
{
    EXPECT_EQ(CallRoutine(F_UrlOpen, {}).Real(), 0.0);
    EXPECT_TRUE(errors.Saw("Illegal argument count"));
    errors.Clear();
    // Two arguments are too many for the plain form, although the extended form takes two or
    // three.
    EXPECT_EQ(CallRoutine(F_UrlOpen, {S("http://a"), S("b")}).Real(), 0.0);
    EXPECT_TRUE(errors.Saw("Illegal argument count"));
    errors.Clear();
    // A number is refused, not converted to text.
    EXPECT_EQ(CallRoutine(F_UrlOpen, {R(3)}).Real(), 0.0);
    EXPECT_TRUE(errors.Saw("Illegal argument type"));
    errors.Clear();
    EXPECT_EQ(CallRoutine(F_UrlOpenExt, {}).Real(), 0.0);
    EXPECT_TRUE(errors.Saw("Illegal argument count"));
    EXPECT_TRUE(g_launched.empty());
}

TEST_F(Url, TheExtendedFormsOpenTheirFirstArgument)
{
    EXPECT_EQ(CallRoutine(F_UrlOpenExt, {S("http://a.example"), S("_blank")}).Real(), 0.0);
    // The window name and the options are accepted but not compared; the tests below look only at
    // element 1 of each vector, the address.
    EXPECT_EQ(CallRoutine(F_UrlOpenExt, {S("http://b.example"), S("_self"), S("width=10")}).Real(), 0.0);
    ASSERT_EQ(g_launched.size(), 2u);
    EXPECT_EQ(g_launched[0][1], "http://a.example");
    EXPECT_EQ(g_launched[1][1], "http://b.example");
}

TEST_F(Url, AnOpenerThatDoesNotStartAnswersOne)
{
    // The https address is allowed, so the 1 can only come from the launcher's false. The script
    // sees the same answer and message as for a refused scheme.
    g_launchWorks = false;
    EXPECT_EQ(CallRoutine(F_UrlOpen, {S("https://example.com")}).Real(), 1.0);
    EXPECT_TRUE(errors.Saw("Could not launch openUrl"));
}

TEST_F(Url, TheDomainIsLocalhost)
{
    EXPECT_EQ(CallRoutine(F_UrlGetDomain, {R(5)}).Text(), std::string("localhost"));
    EXPECT_EQ(CallRoutine(F_UrlGetDomain, {S("http://example.com")}).Text(), std::string("localhost"));
}

// The real launcher starts the xdg-open it finds on PATH with the address
// as its one argument: a stand-in records what it was given.
TEST_F(Url, TheRealLauncherStartsXdgOpenWithTheAddressAsOneArgument)
{
    test::TempDir folder;
    const std::string record = folder.File("arguments");
    const std::string opener = folder.File("xdg-open");
    // The script writes one argument per line to a ".part" file and renames it when done. The
    // record thus appears under its final name only once it is complete, and the waiting loop
    // below cannot read half of it. An address split in two would show as two lines.
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record
                          << ".part'; done\nmv '" << record << ".part' '" << record << "'\n";
    // Without the execute permission the search along PATH could not start the script.
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    const char* oldPath = std::getenv("PATH");
    test::ScopedEnvironment path("PATH", (folder.Path().string() + ":" + (oldPath ? oldPath : "")).c_str());

    System_SetLauncher(nullptr);
    // A shell that parsed this address would split it at the space and the semicolon and run
    // touch, leaving the file "pwned" behind. Its absence and the unchanged line in the record
    // together show that no shell was involved.
    const std::string address = "https://example.com/a b;$(touch " + folder.File("pwned") + ")";
    ASSERT_TRUE(System_OpenAddress(address));
    // Waits at most 500 times 10 ms, about five seconds, for the child to finish. If the record
    // never appears, the comparison below fails instead of the test hanging.
    for (int tries = 0; tries < 500 && !std::filesystem::exists(record); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::ReadFile(record), address + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.File("pwned")));
    System_ReapPrograms();
}

} // namespace
