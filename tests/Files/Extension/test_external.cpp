// External routines: defining them from a library in the game's folder,
// calling them through every kind of prototype, freeing their library,
// and the external_* built-ins in front of them. The library is the
// project's own test library, copied into the test's game folder.
#include "Files/Exec/Exec_Function.h"
#include "Files/Extension/Extension_DLL.h"
#include "Files/Function/Function_External.h"
#include "Files/IO/IO_Async.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/RunState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The library as the game ships it: "tools.dll" stands for "tools.so".
class External : public testing::Test
{
protected:
    // Puts the test library into the game folder before each test. copy_file fails when the target
    // already exists, so the folder has to be a fresh one. The calls setting is global and is
    // reset here and in the destructor, so a test that stops early while calls are off does not
    // affect the next.
    External()
    {
        std::filesystem::copy_file(EXTERNAL_TEST_LIBRARY, roots.game + "tools.so");
        RunSettings.ExternalCallsOff = false;
    }
    ~External() override { RunSettings.ExternalCallsOff = false; }

    // Defines a routine and answers its id, or a negative number when the definition is refused.
    // In the types 0 is a real and 1 a text; the flag says whether the routine answers a text.
    int32_t Define(const char* name, std::vector<int32_t> types, bool text, const char* library = "tools.dll")
    {
        return DLL_Define(library, name, 0, static_cast<int32_t>(types.size()), types.data(), text);
    }

    // Calls and answers the result, which the caller releases.
    ScriptValue Call(int32_t id, std::vector<ScriptValue> args)
    {
        // Starts with a text so that a call which writes nothing is noticed: Real would then find
        // the wrong kind, and Text would answer "stale".
        ScriptValue result = MakeString("stale");
        DLL_Call(id, static_cast<int>(args.size()), args.data(), &result);
        // The arguments are used up by the call. A test must not release or reuse a text it has
        // passed in.
        for (ScriptValue& arg : args)
            ReleaseValue(&arg);
        return result;
    }

    // Calls a routine expected to answer a real. The kind is checked with EXPECT because gtest's
    // ASSERT macros return without a value and cannot be used in a function that answers one.
    double Real(int32_t id, std::vector<ScriptValue> args)
    {
        ScriptValue result = Call(id, std::move(args));
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        double answer = result.real;
        ReleaseValue(&result);
        return answer;
    }

    std::string Text(int32_t id, std::vector<ScriptValue> args)
    {
        ScriptValue result = Call(id, std::move(args));
        EXPECT_EQ(result.Kind(), VALUE_STRING);
        // A wrong kind or a missing text becomes "<null>", since building a std::string from a
        // null pointer is undefined.
        std::string answer = result.Kind() == VALUE_STRING && result.str != nullptr ? result.str : "<null>";
        ReleaseValue(&result);
        return answer;
    }

    // Members are constructed before the constructor's body runs, so the folders are there when
    // the library is copied.
    test::FileRoots roots;
    test::ConsoleCapture consoles;
};

TEST_F(External, PlainAndDecoratedExportsAreCalledWithTheirPrototypes)
{
    int32_t add = Define("add", {0, 0}, false);
    int32_t label = Define("label", {1, 0}, true);
    int32_t repeat = Define("repeat", {1, 0}, true);
    int32_t weigh4 = Define("weigh4", {1, 0, 1, 0}, false);
    int32_t weigh16 = Define("weigh16", std::vector<int32_t>(16, 0), false);
    int32_t list5 = Define("list5", std::vector<int32_t>(5, 0), true);
    for (int32_t id : {add, label, repeat, weigh4, weigh16, list5})
        ASSERT_GE(id, 0);
    // Holds because the two definitions directly follow each other; one made between them would
    // take the id in the middle.
    EXPECT_EQ(label, add + 1) << "ids are handed out in definition order";

    EXPECT_EQ(Real(add, {MakeReal(2.5), MakeReal(4)}), 6.5);
    EXPECT_EQ(Text(label, {MakeString("x"), MakeReal(2)}), "x#2");
    EXPECT_EQ(Text(repeat, {MakeString("ab"), MakeReal(3)}), "ababab");
    // Each argument has its own decimal place: the length 1, 10 times 2, 100 times the length 3
    // and 1000 times 4 give 4321. Swapped or shifted arguments change the digits.
    EXPECT_EQ(Real(weigh4, {MakeString("a"), MakeReal(2), MakeString("abc"), MakeReal(4)}), 1 + 20 + 300 + 4000);
    std::vector<ScriptValue> sixteen;
    // The library weighs argument i + 1 by i + 1, and the same sum is built here, 1428 in total.
    // The terms are multiples of one half, which doubles hold exactly, so comparing for equality
    // is sound.
    double expected = 0.0;
    for (int i = 0; i < 16; i++) {
        sixteen.push_back(MakeReal(i + 0.5));
        expected += (i + 0.5) * (i + 1);
    }
    EXPECT_EQ(Real(weigh16, sixteen), expected);
    EXPECT_EQ(Text(list5, {MakeReal(1), MakeReal(2), MakeReal(3), MakeReal(4), MakeReal(5.5)}), "1,2,3,4,5.5");
}

// The null pointer from the routine must stay distinguishable from an empty text: the kind is
// still string, but there are no characters to read. Calls through Call directly, because Text
// would hide the difference behind "<null>".
TEST_F(External, ATextRoutineAnsweringNullGivesAStringWithoutText)
{
    int32_t nothing = Define("nothing", {}, true);
    ASSERT_GE(nothing, 0);
    ScriptValue result = Call(nothing, {});
    EXPECT_EQ(result.Kind(), VALUE_STRING);
    EXPECT_EQ(result.str, nullptr);
    ReleaseValue(&result);
}

// text_length runs strlen on whatever pointer it gets. A null pointer or the bits of a number
// passed through would crash it, so a length of 0 shows that an empty text was put in their place.
TEST_F(External, AValueOfTheWrongKindPassesZeroOrAnEmptyTextNeverItsPayload)
{
    int32_t length = Define("text_length", {1}, false);
    int32_t add = Define("add", {0, 0}, false);
    ASSERT_GE(length, 0);
    EXPECT_EQ(Real(length, {MakeString("four")}), 4.0);
    EXPECT_EQ(Real(length, {MakeReal(123456789.0)}), 0.0) << "a real where a text is declared";
    EXPECT_EQ(Real(length, {MakeUndefined()}), 0.0);
    ScriptValue noText = MakeString(nullptr);
    EXPECT_EQ(Real(length, {noText}), 0.0) << "a String without text";
    // The text is not parsed as a number: "5" counts as 0, and 0 + 1 gives 1.
    EXPECT_EQ(Real(add, {MakeString("5"), MakeReal(1)}), 1.0) << "a text where a real is declared";
    EXPECT_EQ(Real(add, {MakeInt32(5), MakeInt64(7)}), 12.0) << "whole numbers are numbers";
}

TEST_F(External, DefinitionsAreRefusedForTooManyArgumentsAndMissingExports)
{
    struct Case
    {
        const char* library;
        const char* name;
        std::vector<int32_t> types;
        bool defined;
    };
    // Five arguments with a text in the middle. Above four arguments each one must be a real, so
    // this is refused although the export exists and takes five.
    std::vector<int32_t> fiveWithText(5, 0);
    fiveWithText[2] = 1;
    // Each refused row differs in one respect from a definition that works, such as the count, the
    // letter case or a folder in the library name. The same export is accepted with 16 types and
    // refused with 17.
    const Case cases[] = {
        {"tools.dll", "weigh16", std::vector<int32_t>(16, 0), true},
        {"tools.dll", "weigh16", std::vector<int32_t>(17, 0), false},
        {"tools.dll", "list5", fiveWithText, false},
        {"tools.dll", "no_such_routine", {}, false},
        {"tools.dll", "Add", {0, 0}, false}, // export names mind letter case
        {"tools.so", "add", {0, 0}, true},   // a plain file name is taken as it is
        {"missing.dll", "add", {0, 0}, false},
        {"../tools.dll", "add", {0, 0}, false},
        {"sub/tools.dll", "add", {0, 0}, false},
        {"sub\\tools.dll", "add", {0, 0}, false},
        {"", "add", {0, 0}, false},
    };
    for (const Case& c : cases) {
        int32_t id = Define(c.name, c.types, false, c.library);
        EXPECT_EQ(id >= 0, c.defined) << c.library << " " << c.name << " " << c.types.size();
    }
    // Looks through the output of the whole loop, so it shows that a failed load was reported but
    // not for which row.
    EXPECT_NE(consoles.output.text.find("LoadLibraryA failed with error code"), std::string::npos);
}

// True while the file is mapped into this process.
bool IsMapped(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.size() >= path.size() && line.compare(line.size() - path.size(), path.size(), path) == 0)
            return true;
    return false;
}

TEST_F(External, AMissingExportLeavesNoLibraryLoadedBehindIt)
{
    // The memory map lists resolved paths, so links and relative parts are removed first;
    // otherwise IsMapped could answer false for a loaded library.
    std::string path = std::filesystem::canonical(roots.game + "tools.so").string();
    EXPECT_LT(Define("no_such_routine", {}, false), 0);
    EXPECT_FALSE(IsMapped(path)) << "no defined routine refers to it, so nothing could free it";

    ASSERT_GE(Define("add", {0, 0}, false), 0);
    // The failed definition may give back only its own hold on the library. Unloading it here
    // would leave the id of add pointing at code that is gone.
    EXPECT_LT(Define("no_such_routine", {}, false), 0);
    EXPECT_TRUE(IsMapped(path)) << "a library a defined routine uses stays loaded";
}

// Needs no library or folder, as the name is computed from the types alone. Two reals make 8 + 8 =
// 16, a text and a real 4 + 8 = 12, and no arguments 0. The last case shows that a long name is
// cut to 511 characters in total.
TEST(ExternalNames, TheDecoratedNameCountsEightBytesPerRealAndFourPerText)
{
    const int32_t realReal[] = {0, 0};
    const int32_t textReal[] = {1, 0};
    EXPECT_EQ(DLL_DecoratedName("Add", 2, realReal), "_Add@16");
    EXPECT_EQ(DLL_DecoratedName("Label", 2, textReal), "_Label@12");
    EXPECT_EQ(DLL_DecoratedName("none", 0, nullptr), "_none@0");
    EXPECT_EQ(DLL_DecoratedName(std::string(600, 'x').c_str(), 0, nullptr).size(), 511u);
}

TEST_F(External, LibrariesLoadOnlyFromTheGameFolderNeverTheSaveArea)
{
    std::filesystem::copy_file(EXTERNAL_TEST_LIBRARY, roots.save + "saved.so");
    // The save area gets the file name that is tried first, and the game folder only the "lib"
    // form. If the save area were searched, tools2.so would be found there before libtools2.so.
    std::filesystem::copy_file(EXTERNAL_TEST_LIBRARY, roots.save + "tools2.so");
    std::filesystem::copy_file(EXTERNAL_TEST_LIBRARY, roots.game + "libtools2.so");
    EXPECT_LT(Define("add", {0, 0}, false, "saved.dll"), 0);
    EXPECT_EQ(DLL_LibraryPath("tools2.dll"), roots.game + "libtools2.so") << "\"lib<name>.so\" after \"<name>.so\"";
    EXPECT_EQ(DLL_LibraryPath("TOOLS.DLL"), "") << "file names mind letter case";
    // Letter case is ignored in the ".dll" ending but not in the name before it.
    EXPECT_EQ(DLL_LibraryPath("tools.DLL"), roots.game + "tools.so");
}

// None of these calls may reach the routine; the answer is the real 0 and not an error. Defining
// the same export twice gives two ids that share one library, so freeing it by name ends both.
TEST_F(External, CallsWithAnotherCountAnUnknownIdOrAFreedLibraryAnswerZero)
{
    int32_t first = Define("add", {0, 0}, false);
    int32_t second = Define("add", {0, 0}, false);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Real(first, {MakeReal(1), MakeReal(2)}), 3.0);
    EXPECT_EQ(Real(first, {MakeReal(1)}), 0.0);
    EXPECT_EQ(Real(first, {MakeReal(1), MakeReal(2), MakeReal(3)}), 0.0);
    EXPECT_EQ(Real(-1, {}), 0.0);
    // Ids count up from 0, so DLL_Count() is the first one that has not been handed out.
    EXPECT_EQ(Real(DLL_Count(), {}), 0.0);

    DLL_Free("tools.dll");
    EXPECT_EQ(Real(first, {MakeReal(1), MakeReal(2)}), 0.0);
    EXPECT_EQ(Real(second, {MakeReal(1), MakeReal(2)}), 0.0) << "both definitions shared the library";
    // Freeing a library that is already unloaded must not get in the way of loading it again.
    DLL_Free("tools.dll");
    int32_t again = Define("add", {0, 0}, false);
    // Freed ids are not handed out again, so an old id kept by a script cannot start calling a
    // different routine.
    EXPECT_GT(again, second) << "a new definition loads the library again under a new id";
    EXPECT_EQ(Real(again, {MakeReal(1), MakeReal(2)}), 3.0);
}

// The library counts entries in its routines, but entered_count reads that counter without raising
// it. An unchanged count therefore proves that add and repeat were not entered, which their zero
// answers alone would not.
TEST_F(External, TheNoCallsSettingKeepsEveryRoutineUnentered)
{
    int32_t entered = Define("entered_count", {}, false);
    int32_t add = Define("add", {0, 0}, false);
    int32_t repeat = Define("repeat", {1, 0}, true);
    // Compared as a difference, because the count need not start at 0 if the library was entered
    // before.
    double before = Real(entered, {});
    RunSettings.ExternalCallsOff = true;
    EXPECT_EQ(Real(add, {MakeReal(1), MakeReal(2)}), 0.0);
    EXPECT_EQ(Real(repeat, {MakeString("a"), MakeReal(2)}), 0.0) << "the real 0 even for a text routine";
    RunSettings.ExternalCallsOff = false;
    EXPECT_EQ(Real(entered, {}), before);
}

// The engine recognises the routine by "RegisterCallbacks" inside its export name, here with text
// on both sides, and calls it while defining it. The lower-case export is defined normally and its
// counter stays at 0.
TEST_F(External, ARegisterCallbacksRoutineIsHandedTheEngineRoutinesAtDefinition)
{
    int32_t lower = Define("registercallbacks", {0, 0, 0, 0}, false);
    int32_t lowerCalls = Define("lower_case_calls", {}, false);
    EXPECT_EQ(Real(lowerCalls, {}), 0.0) << "the name is matched with its letter case";
    ASSERT_GE(lower, 0);

    int32_t post = Define("post_event", {0}, false);
    EXPECT_EQ(Real(post, {MakeReal(1)}), -1.0) << "no callbacks yet";
    // The test never calls this routine itself. Defining it is enough to fill in the library's
    // pointers, and post_event sees them because both definitions share one loaded library.
    ASSERT_GE(Define("TestRegisterCallbacksHere", {0, 0, 0, 0}, false), 0);
    // With 21 the library creates a map holding "value" 21 and "name" "posted", adds "extra" 42
    // and "from" "library", posts it and answers the map's id.
    auto map = static_cast<int32_t>(Real(post, {MakeReal(21)}));
    ASSERT_GE(map, 0);

    CDS_Map* posted = DS_Map_Get(map);
    ASSERT_NE(posted, nullptr);
    // Looks up an entry by a temporary key, released once the search is done. The lambda answers a
    // reference, so a missing key needs a value that outlives the call, hence the static undefined
    // one.
    auto entry = [&](const char* key) -> const ScriptValue& {
        ScriptValue name = MakeString(key);
        DsMapEntry* found = posted->Find(name);
        ReleaseValue(&name);
        static const ScriptValue missing = MakeUndefined();
        return found != nullptr ? found->value : missing;
    };
    EXPECT_EQ(entry("value").real, 21.0);
    ASSERT_EQ(entry("name").Kind(), VALUE_STRING);
    EXPECT_STREQ(entry("name").str, "posted");
    EXPECT_EQ(entry("extra").real, 42.0);
    ASSERT_EQ(entry("from").Kind(), VALUE_STRING);
    EXPECT_STREQ(entry("from").str, "library");

    // The event waits in the asynchronous list with its map.
    HTTP_REQ_CONTEXT* record = AsyncRequests.AsyncRequestList;
    ASSERT_NE(record, nullptr);
    int32_t asyncLoad = -1;
    // The completion routine answers the kind of event and writes the id of its map, which
    // replaces the -1 set above.
    EXPECT_EQ(record->completion(record, record->userData, &asyncLoad), ASYNC_EVENT_SYSTEM);
    EXPECT_EQ(asyncLoad, map);
    // The request list is global, so the record is taken out before the next test looks at the
    // list.
    RemoveAsyncRequest(record);
}

// The built-ins, called as scripts call them.
class ExternalBuiltins : public External
{
protected:
    // Calls a built-in without self or other instance and releases the arguments afterwards. Texts
    // must be made anew for each call, while a number such as a routine id can be passed
    // repeatedly. The caller releases the result.
    ScriptValue Run(BuiltinRoutine routine, std::vector<ScriptValue> args)
    {
        ScriptValue result;
        routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (ScriptValue& arg : args)
            ReleaseValue(&arg);
        return result;
    }

    // Collects the reported run errors, so that a test can check their text.
    test::RunErrorCapture errors;
};

TEST_F(ExternalBuiltins, ExternalDefineChecksItsArgumentsWithTheTexts)
{
    struct Case
    {
        std::vector<ScriptValue> args;
        const char* report; // null: defined
    };
    // Builds the argument list: library, export, two settings, the declared count n, then the
    // kinds. Since n is given separately, it can disagree with the kinds that follow. A negative
    // extra means no additional argument.
    auto define = [](double n, std::vector<double> kinds, double extra = -1) {
        std::vector<ScriptValue> args = {MakeString("tools.dll"), MakeString("add"), MakeReal(0), MakeReal(0),
                                         MakeReal(n)};
        for (double kind : kinds)
            args.push_back(MakeReal(kind));
        if (extra >= 0)
            args.push_back(MakeReal(extra));
        return args;
    };
    std::vector<double> fiveWithText = {0, 0, 1, 0, 0};
    std::vector<Case> cases;
    cases.push_back({define(2, {0, 0}), nullptr});
    // Kinds are rounded: 0.4 and -0.3 both become 0, so this is the same definition as the one
    // above.
    cases.push_back({define(2, {0.4, -0.3}), nullptr});
    // A count of 2 needs 5 + 2 = 7 arguments. This row passes 6 and the next one 8.
    cases.push_back({define(2, {0}), "Wrong number of arguments to external_define()"});
    cases.push_back({define(2, {0, 0}, 0), "Wrong number of arguments to external_define()"});
    // A count near the top of the integer range is a wrong count, not a
    // sum that wraps round.
    cases.push_back({define(2147483647, {}), "Wrong number of arguments to external_define()"});
    cases.push_back({define(17, std::vector<double>(17, 0)), "DLL functions can have at most 16 arguments"});
    cases.push_back({define(5, fiveWithText), "DLL functions with more than 4 arguments cannot have string arguments"});
    // A kind of 2 is neither real nor text, yet above four arguments anything but 0 is refused
    // with the same report.
    cases.push_back({define(5, {0, 0, 0, 0, 2}), "DLL functions with more than 4 arguments cannot have string"});
    for (Case& c : cases) {
        // Cleared for each case; otherwise a report left by an earlier row could satisfy the
        // check.
        errors.Clear();
        ScriptValue result = Run(F_ExternalDefine, std::move(c.args));
        if (c.report == nullptr) {
            EXPECT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_GE(result.real, 0.0);
            EXPECT_TRUE(errors.Reported().empty()) << errors.Reported();
        } else {
            // Wrong arguments leave the result undefined. An export that cannot be found, tested
            // after the loop, answers the real -1 with a report. Neither is fatal.
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED) << c.report;
            EXPECT_TRUE(errors.Saw(c.report)) << c.report << " / " << errors.Reported();
            EXPECT_FALSE(errors.Saw("FATAL"));
        }
        ReleaseValue(&result);
    }

    errors.Clear();
    ScriptValue missing =
        Run(F_ExternalDefine, {MakeString("tools.dll"), MakeString("absent"), MakeReal(1), MakeReal(0), MakeReal(0)});
    EXPECT_EQ(missing.real, -1.0);
    EXPECT_TRUE(errors.Saw("Error defining an external function.")) << errors.Reported();
    EXPECT_FALSE(errors.Saw("FATAL"));
}

TEST_F(ExternalBuiltins, TheFixedFormsDefineAndCall)
{
    // The fixed form lists the two argument kinds and then the kind of the result. No count is
    // passed, since the built-in itself stands for two.
    ScriptValue add =
        Run(F_ExternalDefine2, {MakeString("tools.dll"), MakeString("add"), MakeReal(0), MakeReal(0), MakeReal(0)});
    ASSERT_GE(add.real, 0.0);
    ScriptValue sum = Run(F_ExternalCall2, {add, MakeReal(2), MakeReal(3)});
    EXPECT_EQ(sum.real, 5.0);
    ScriptValue tooFew = Run(F_ExternalCall1, {MakeReal(add.real), MakeReal(2)});
    EXPECT_EQ(tooFew.real, 0.0) << "a two-argument definition called with one";
    // Adding 0.4 to the id still selects the same routine. A conversion that rounded up would pick
    // the next id.
    ScriptValue anyCount = Run(F_ExternalCall, {MakeReal(add.real + 0.4), MakeReal(2), MakeReal(5)});
    EXPECT_EQ(anyCount.real, 7.0) << "the id is rounded";

    // The kinds read text, real and a text result, matching the prototype of repeat.
    ScriptValue repeat =
        Run(F_ExternalDefine2, {MakeString("tools.dll"), MakeString("repeat"), MakeReal(1), MakeReal(0), MakeReal(1)});
    ASSERT_GE(repeat.real, 0.0);
    ScriptValue text = Run(F_ExternalCall2, {repeat, MakeString("xy"), MakeReal(2)});
    ASSERT_EQ(text.Kind(), VALUE_STRING);
    EXPECT_STREQ(text.str, "xyxy");
    ReleaseValue(&text);

    // external_define5 defines five reals whatever the script meant.
    ScriptValue list = Run(F_ExternalDefine5, {MakeString("tools.dll"), MakeString("list5"), MakeReal(1)});
    ASSERT_GE(list.real, 0.0);
    // The second argument is a text where a real is defined, so the routine receives 0 and prints
    // "1,0,3,4,5".
    ScriptValue listed =
        Run(F_ExternalCall5, {list, MakeReal(1), MakeString("2"), MakeReal(3), MakeReal(4), MakeReal(5)});
    ASSERT_EQ(listed.Kind(), VALUE_STRING);
    EXPECT_STREQ(listed.str, "1,0,3,4,5") << "a text passed as a real is 0";
    ReleaseValue(&listed);

    ScriptValue missing = Run(F_ExternalDefine0, {MakeString("absent.dll"), MakeString("add"), MakeReal(0)});
    EXPECT_EQ(missing.real, -1.0);
    EXPECT_TRUE(errors.Saw("Error defining an external function."));

    (void)Run(F_ExternalFree, {MakeString("tools.dll")});
    // Freeing by library name also ends the definition made through external_define2, and its id
    // now answers 0.
    ScriptValue freed = Run(F_ExternalCall2, {MakeReal(add.real), MakeReal(2), MakeReal(3)});
    EXPECT_EQ(freed.real, 0.0);
    (void)Run(F_ExternalFree, {MakeReal(3)});
    (void)Run(F_ExternalFree, {MakeString("never_loaded.dll")});
}

} // namespace
