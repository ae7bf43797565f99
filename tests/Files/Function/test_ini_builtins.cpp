// The ini_* built-ins: their reports without an open ini or with wrong
// arguments, the results they then give, and a script's use of a file.
#include "Files/Function/Function_Ini.h"
#include "Files/IO/IO_Ini.h"
#include "Files/IO/OpenFiles_State.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

// Checks the ini built-ins through tables of wrong calls and one script-like run. Each `IniCase`
// pairs a call with the report and the result it must give, and `Expect` makes the call and
// compares both. The ini that is open is global state in `OpenFiles`: an open call sets it, the
// reads and writes work on it, and the close call answers its text and writes it to the save area.
// The fixture resets that state around every test.
constexpr double NO_RESULT = NAN; // the result stays Undefined

// `text` has a default, so a row that leaves it out is judged by `result`. With `text` set,
// `result` is not looked at.
struct IniCase
{
    const char* name;
    BuiltinRoutine routine;
    std::vector<ScriptValue> args;
    const char* report;
    double result;              // a Real result, or NO_RESULT
    const char* text = nullptr; // a String result instead
};

class IniBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        // The whole record is saved and put back, so the two switches set here do not reach tests
        // of other fixtures.
        saved = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
        // Reset here as well as in `TearDown`, so an ini left open by an earlier test cannot make
        // the calls without an open ini succeed.
        OpenFiles_Reset();
    }
    void TearDown() override
    {
        OpenFiles_Reset();
        RunSettings = saved;
    }

    /// Makes the call; it must report (never fatally) and give its result.
    void Expect(const IniCase& c)
    {
        SCOPED_TRACE(c.name);
        // Reports add up, so without the clear a message from the row before could satisfy the
        // check of this one.
        errors.Clear();
        test::Result result = CallRoutine(c.routine, c.args);
        EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
        EXPECT_FALSE(errors.Saw("FATAL"));
        // The text is decided first, because rows with a text also carry `NO_RESULT`. That value
        // is a NaN, which is unequal even to itself, so it has to be found with `isnan` and not by
        // comparing.
        if (c.text != nullptr)
            EXPECT_EQ(result.Text(), c.text);
        else if (std::isnan(c.result))
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        else
            EXPECT_EQ(result.Real(), c.result);
    }

    RunSettingsRecord saved;
    test::FileRoots roots;
    test::RunErrorCapture errors;
};

TEST_F(IniBuiltins, WithoutAnOpenIniEachCallReports)
{
    // The calls differ in what they still answer. Reading a real gives the default passed in, here
    // 4, and the two exists checks give 0, but reading a string leaves the result Undefined and
    // drops its default "d".
    const IniCase cases[] = {
        {"read string", F_IniReadString, {S("s"), S("k"), S("d")}, "Trying to read from undefined INI file", NO_RESULT},
        {"read real", F_IniReadReal, {S("s"), S("k"), R(4)}, "Trying to read from undefined INI file", 4},
        {"write string",
         F_IniWriteString,
         {S("s"), S("k"), S("v")},
         "Trying to read from undefined INI file",
         NO_RESULT},
        {"write real", F_IniWriteReal, {S("s"), S("k"), R(1)}, "Trying to read from undefined INI file", NO_RESULT},
        {"key exists", F_IniKeyExists, {S("s"), S("k")}, "Trying to read from undefined INI file", 0},
        {"section exists", F_IniSectionExists, {S("s")}, "Trying to read from undefined INI file", 0},
        {"key delete", F_IniKeyDelete, {S("s"), S("k")}, "Trying to change undefined INI file", NO_RESULT},
        {"section delete", F_IniSectionDelete, {S("s")}, "Trying to change undefined INI file", NO_RESULT},
        {"close", F_IniClose, {}, "", NO_RESULT, ""},
    };
    for (const IniCase& c : cases)
        Expect(c);
}

TEST_F(IniBuiltins, WrongArgumentsReportAndLeaveTheFile)
{
    CallRoutine(F_IniOpen, {S("wrong.ini")});
    // With an ini open the fallbacks are different: a wrong `ini_read_string` answers a String and
    // not Undefined, and a wrong `ini_read_real` answers 0, as its default "1" is no number.
    const IniCase cases[] = {
        {"read string: real key",
         F_IniReadString,
         {S("s"), R(1), S("d")},
         "ini_read_string wrong type of arguments",
         NO_RESULT,
         ""},
        {"read string: two arguments",
         F_IniReadString,
         {S("s"), S("k")},
         "ini_read_string wrong type of arguments",
         NO_RESULT,
         ""},
        {"read real: string default",
         F_IniReadReal,
         {S("s"), S("k"), S("1")},
         "ini_read_real wrong type of arguments",
         0},
        {"write string: real value",
         F_IniWriteString,
         {S("s"), S("k"), R(1)},
         "Wrong argument types for ini_write_string",
         NO_RESULT},
        {"write real: string value",
         F_IniWriteReal,
         {S("s"), S("k"), S("1")},
         "Wrong argument types for ini_write_real",
         NO_RESULT},
    };
    for (const IniCase& c : cases)
        Expect(c);
    // Closing is what shows the contents, so it comes after the whole table: a single value stored
    // by a wrong call would appear in the text and in the file.
    EXPECT_EQ(CallRoutine(F_IniClose, {}).Text(), "");
    EXPECT_EQ(test::ReadFile(roots.save + "wrong.ini"), "") << "nothing was set";
}

TEST_F(IniBuiltins, OpenWithoutANameIsFatal)
{
    // Unlike the wrong calls above, a bad name for the open call is fatal, and no ini may become
    // the current one.
    CallRoutine(F_IniOpen, {R(3)});
    EXPECT_TRUE(errors.Saw("FATAL"));
    EXPECT_TRUE(errors.Saw("invalid parameter"));
    EXPECT_EQ(OpenFiles.CurrentIniFile, nullptr);
}

TEST_F(IniBuiltins, AScriptKeepsItsSettings)
{
    CallRoutine(F_IniOpen, {S("settings.ini")});
    EXPECT_EQ(CallRoutine(F_IniSectionExists, {S("highscores")}).Real(), 0);
    // The section does not exist yet, as the check before has shown; the first write creates it.
    CallRoutine(F_IniWriteReal, {S("highscores"), S("score_0"), R(250)});
    CallRoutine(F_IniWriteString, {S("highscores"), S("name_0"), S("Ada")});
    EXPECT_EQ(CallRoutine(F_IniKeyExists, {S("highscores"), S("name_0")}).Real(), 1);
    EXPECT_EQ(CallRoutine(F_IniKeyExists, {S("highscores"), R(0)}).Real(), 0) << "a number names no key";
    EXPECT_EQ(CallRoutine(F_IniReadString, {S("highscores"), S("name_1"), R(2.7)}).Text(), "2")
        << "a number default is written without its fraction";
    EXPECT_EQ(CallRoutine(F_IniReadString, {S("highscores"), S("name_1"), S("nobody")}).Text(), "nobody");
    EXPECT_EQ(CallRoutine(F_IniReadReal, {S("highscores"), S("score_0"), R(0)}).Real(), 250);
    // Reals are stored with six decimals and values are put in quotes, so 250 becomes
    // "250.000000". It still reads back as 250 above.
    EXPECT_EQ(CallRoutine(F_IniClose, {}).Text(), "[highscores]\r\nscore_0=\"250.000000\"\r\nname_0=\"Ada\"\r\n")
        << "the keys in the order they were written";

    // Opening the same name again reads what the close wrote, so "Ada" has made the way through
    // the file.
    CallRoutine(F_IniOpen, {S("settings.ini")});
    EXPECT_EQ(CallRoutine(F_IniReadString, {S("highscores"), S("name_0"), S("")}).Text(), "Ada");
    // One key is deleted by itself and the remaining `score_0` goes with its section, so nothing
    // is left to write at the close.
    CallRoutine(F_IniKeyDelete, {S("highscores"), S("name_0")});
    EXPECT_EQ(CallRoutine(F_IniKeyExists, {S("highscores"), S("name_0")}).Real(), 0);
    CallRoutine(F_IniSectionDelete, {S("highscores")});
    EXPECT_EQ(CallRoutine(F_IniClose, {}).Text(), "");
    EXPECT_EQ(test::ReadFile(roots.save + "settings.ini"), "");
    // Checked before the last part, so it covers the whole run with the file: correct use reports
    // nothing, not even for missing keys.
    EXPECT_EQ(errors.Reported(), "");

    CallRoutine(F_IniOpenFromString, {S("[a]\nb=c\n")});
    EXPECT_EQ(CallRoutine(F_IniReadString, {S("a"), S("b"), S("")}).Text(), "c");
    // The ini made from the first text is still open here. The new one takes its place, and `b=c`
    // must not show up in the next close.
    CallRoutine(F_IniOpenFromString, {R(1)});
    EXPECT_EQ(CallRoutine(F_IniClose, {}).Text(), "") << "a text that is not a String opens an empty ini";
}

} // namespace
