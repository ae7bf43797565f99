// The built-ins of features this platform does not offer, called through
// their registered names: what each answers, what it writes on the
// DebugConsole and what it reports.
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Function_NotOffered.h"
#include "Files/Function/Registry/Registry_DataAndServices.h"
#include "Files/Quor/Quor_Functions.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using test::R;
using test::S;

// Puts the run into headless mode and registers three groups of built-ins for each test, then
// undoes both. The settings are global, so they are saved first and restored last.
class NotOffered : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
        // Emptying comes before the registrations, so the lookups by name see nothing but what
        // these three calls add.
        FreeBuiltins();
        InitPushFunctions();
        RegisterQuorBuiltins();
        RegisterWin8Builtins();
    }
    void TearDown() override
    {
        // The shutdown runs before the table is emptied and while the headless settings still
        // apply.
        QuorFunctions_Shutdown();
        FreeBuiltins();
        RunSettings = saved;
    }

    RunSettingsRecord saved;
    // As a member it is constructed before SetUp and destroyed after TearDown, so the folders
    // exist during both.
    test::FileRoots roots; // the achievement cache is looked for in a save folder of the test's own
};

// What a call can answer. EMPTY and NULL_TEXT are both of the string kind: the first has a text of
// no characters, the second a null pointer. A script value of one must not pass for the other.
enum Answer
{
    ZERO,
    MINUS_ONE,
    EMPTY,
    NULL_TEXT,
    IDLE
};

// One call and the things to check about it. The debug line has to equal the whole debug output,
// newline included, while the error need only occur somewhere in the output console. An empty
// string in either means that console must stay silent.
struct OfferCase
{
    const char* name;
    std::vector<ScriptValue> args;
    Answer answer;
    const char* debugLine; // "" for none
    const char* error;     // "" for none
};

// Fragments shared by many rows. The first three are searched for inside a longer report, but
// PHONE is compared in full and so carries its newline.
const char* const COUNT = "Illegal argument count";
const char* const TYPE = "Illegal argument type";
const char* const SLOT = "Illegal advertising slot number";
const char* const PHONE = "Windows Phone functionality not supported on this platform\n";

// Reals 0, 1, 2 and so on, for rows where the number of arguments matters and their values do not.
std::vector<ScriptValue> AnyReals(int count)
{
    std::vector<ScriptValue> args;
    for (int i = 0; i < count; ++i)
        args.push_back(R(i));
    return args;
}

// A list of identical texts, for built-ins that check the count and kind of their arguments.
std::vector<ScriptValue> Strings(int count)
{
    std::vector<ScriptValue> args;
    for (int i = 0; i < count; ++i)
        args.push_back(S("image.png"));
    return args;
}

TEST_F(NotOffered, AnswersLinesAndReports)
{
    // The ads_move rows mark out the slot range by its third argument: 4.9 is accepted, while 5
    // and -1 are refused. ads_enable takes slot 9 without complaint, so the range check is not
    // common to the family. Among the winphone rows, a wrong argument to the single-argument
    // built-ins writes just a debug line, while wide_content and cycle_images also report an
    // error. In analytics_event_ext a lone trailing argument is ignored, but a pair with a number
    // in place of its name is reported.
    const OfferCase cases[] = {
        {"ads_move", {R(0), R(0), R(5)}, ZERO, "", SLOT},
        {"ads_move", {R(0), R(0), R(4.9)}, ZERO, "", ""},
        {"ads_move", {R(0), R(0), R(-1)}, ZERO, "", SLOT},
        {"ads_move", {R(0), S("0"), R(1)}, ZERO, "", TYPE},
        {"ads_enable", {R(0), R(0), R(9)}, ZERO, "", ""},
        {"ads_enable", {R(0), R(0)}, ZERO, "", COUNT},
        {"ads_disable", {R(7)}, ZERO, "", SLOT},
        {"Quor_DisableAds", {}, ZERO, "", COUNT},
        {"Quor_EnableAds", AnyReals(5), ZERO, "", ""},
        {"ads_get_display_width", {R(2)}, ZERO, "", ""},
        {"ads_event", {}, ZERO, "", COUNT},
        {"ads_setup", {}, ZERO, "", ""},
        {"shop_leave_rating", Strings(4), ZERO, "", ""},
        {"Quor_LeaveRating", {S("a"), S("b"), S("c"), R(1)}, ZERO, "", TYPE},
        {"openfeint_accept_challenge", {}, EMPTY, "", ""},
        {"Quor_OF_SendChallenge", {R(1)}, ZERO, "", COUNT},
        {"device_ios_get_image", {}, MINUS_ONE, "", ""},
        {"Quor_SelectPicture", {}, MINUS_ONE, "", ""},
        {"facebook_status", {}, IDLE, "", ""},
        {"facebook_user_id", {}, EMPTY, "", ""},
        {"facebook_accesstoken", {R(1)}, EMPTY, "", COUNT},
        {"facebook_request_read_permissions", {S("email")}, MINUS_ONE, "", ""},
        {"facebook_login", {R(1)}, ZERO, "", COUNT},
        {"gravemakerLogin", {}, NULL_TEXT, "", ""},
        {"os_powersave_enable", {S("yes")}, ZERO, "", ""},
        {"os_lock_orientation", {R(0)}, ZERO, "", ""},
        {"os_lock_orientation", {R(3)}, ZERO, "", ""},
        {"immersion_play_effect", {}, ZERO, "", "Too few arguments to immersion_play()"},
        {"immersion_play_effect", {R(1)}, ZERO, "", ""},
        {"analytics_event", {S("level")}, NULL_TEXT, "", ""},
        {"analytics_event_ext", {S("level"), S("score"), R(10)}, NULL_TEXT, "", ""},
        {"analytics_event_ext", {S("level"), S("score"), R(10), S("odd")}, NULL_TEXT, "", ""},
        {"analytics_event_ext",
         {S("level"), R(1), R(2)},
         NULL_TEXT,
         "",
         "malformed analytics parameter must be string, number pair"},
        {"analytics_event_ext", {R(1), R(1), R(2)}, NULL_TEXT, "", ""},
        {"extension_stubfunc_string", {}, NULL_TEXT, "", ""},
        {"winphone_tile_title", {S("Brimbolt")}, ZERO, PHONE, ""},
        {"winphone_tile_title", {R(1)}, ZERO, "incorrect arguments to winphone_tile_title( title )\n", ""},
        {"winphone_tile_count", {S("1")}, ZERO, "incorrect arguments to winphone_tile_count( count )\n", ""},
        {"winphone_tile_background_colour",
         {S("red")},
         ZERO,
         "incorrect arguments to winphone_tile_background_color( color )\n",
         ""},
        {"winphone_tile_front_image",
         {S("a.png"), S("b.png")},
         ZERO,
         "incorrect arguments to winphone_tile_front_image( filename )\n",
         ""},
        {"winphone_tile_wide_content", {S("text"), S("not an index")}, ZERO, PHONE, ""},
        {"winphone_tile_wide_content",
         {R(1), S("x")},
         ZERO,
         "incorrect arguments to winphone_tile_wide_content( content, index )\n",
         TYPE},
        {"winphone_tile_wide_content",
         {S("text")},
         ZERO,
         "incorrect arguments to winphone_tile_wide_content( content, index )\n",
         COUNT},
        {"winphone_tile_cycle_images", Strings(9), ZERO, PHONE, ""},
        {"winphone_tile_cycle_images", Strings(10), ZERO,
         "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, filename3, filename4, filename5, "
         "filename6, filename7, filename8, filename9 )\n",
         COUNT},
        {"ps4_share_video_enable", {R(1)}, MINUS_ONE, "", ""},
        {"push_local_notification", AnyReals(4), ZERO,
         "Push notification functionality not supported on this platform\n", ""},
        {"push_get_first_local_notification", {R(1)}, MINUS_ONE, "", ""},
        {"win8_share_url", {}, ZERO, "Windows8 functionality not supported\n", ""},
        {"win8_livetile_notification_end", {R(1)}, ZERO, "Windows8 functionality not supported\n", ""},
    };
    for (const OfferCase& c : cases) {
        // Adds the built-in's name to any failure below, since the checks themselves do not
        // mention it.
        SCOPED_TRACE(c.name);
        test::RunErrorCapture errors;
        test::ConsoleCapture consoles; // inside the error capture: sees both consoles
        ScriptValue result = test::CallBuiltinNamed(c.name, c.args);
        // The kind is asserted before a field is read, because a field means something only for
        // its own kind. A failed ASSERT leaves the test, so the rows after it are not run.
        switch (c.answer) {
        case ZERO:
        case MINUS_ONE:
            ASSERT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.real, c.answer == ZERO ? 0.0 : -1.0);
            break;
        case EMPTY:
        case IDLE:
            ASSERT_EQ(result.Kind(), VALUE_STRING);
            // Asserted before the comparison below, so that a null text is reported as such and
            // not as a mismatch.
            ASSERT_NE(result.str, nullptr);
            EXPECT_STREQ(result.str, c.answer == IDLE ? "IDLE" : "");
            break;
        case NULL_TEXT:
            ASSERT_EQ(result.Kind(), VALUE_STRING);
            EXPECT_EQ(result.str, nullptr);
            break;
        }
        ReleaseValue(&result);
        // Compared in full, so a row with no debug line also proves that nothing was written.
        EXPECT_EQ(consoles.debug.text, c.debugLine);
        if (c.error[0] != '\0')
            EXPECT_NE(consoles.output.text.find(c.error), std::string::npos) << consoles.output.text;
        else
            EXPECT_EQ(consoles.output.text, "");
    }
}

TEST_F(NotOffered, EveryConsoleBuiltinAnswersMinusOneWhateverItsArguments)
{
    // Counts the rows tested. Without it the loop would pass having checked nothing if the prefix
    // stopped matching.
    int seen = 0;
    for (const NotOfferedRow& row : NOT_OFFERED_ROWS) {
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this is a test for the prefix.
        if (std::string(row.name).rfind("xboxone_", 0) != 0)
            continue;
        ++seen;
        // No arguments, three numbers and two texts: neither count nor kind may change the answer
        // or cause a report.
        for (std::vector<ScriptValue> args : {std::vector<ScriptValue>{}, AnyReals(3), Strings(2)}) {
            SCOPED_TRACE(row.name);
            test::RunErrorCapture errors;
            ScriptValue result = test::CallBuiltinNamed(row.name, std::move(args));
            EXPECT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.real, -1.0);
            ReleaseValue(&result);
            // The captured text must be empty, which is stricter than looking for the word ERROR.
            EXPECT_EQ(errors.Reported(), "");
        }
    }
    // Adding or removing a built-in with this prefix means changing this number too.
    EXPECT_EQ(seen, 45);
}

TEST_F(NotOffered, EveryRowIsRegisteredAndNoNameHasTwoRows)
{
    std::set<std::string> names;
    for (const NotOfferedRow& row : NOT_OFFERED_ROWS) {
        // insert answers false in its second member when the name is already there, which exposes
        // a duplicate row.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        int32_t id = -1;
        EXPECT_TRUE(FindFunctionId(row.name, &id)) << row.name;
        // Compares addresses, not contents, so the lookup must return this very row. The loop has
        // to take its rows by reference, as the address of a copy would never match.
        EXPECT_EQ(NotOffered_Find(row.name), &row);
    }
    // A name without a row in the table answers null.
    EXPECT_EQ(NotOffered_Find("date_get_year"), nullptr);
}

} // namespace
