/*
 * Answers script calls about Steam's state, achievements, statistics and leaderboards. Apart from
 * the initialised query and the average-rate read, each built-in hands its result and the list of
 * expected argument kinds to SteamBuiltin_Begin and goes on only when that returns true. It then
 * converts the arguments, makes one call into the Steam layer and stores what that returns as a
 * Real. On false nothing more is written, so the answer is the one SteamBuiltin_Begin left. No
 * state is kept here between calls.
 */
#include "Files/Function/Function_Steam.h"

#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_SteamInternal.h"
#include "Files/Steam/Steam_UserStats.h"

#include <initializer_list>

namespace {

// The one place where this code turns a script number into an integer, so integer statistics,
// scores, buffer ids and entry ranges all follow the same conversion. It reads the value directly,
// so the kind must have been checked before.
int32_t Rounded(const ScriptValue& arg)
{
    return SteamArg_Int(arg);
}

} // namespace

void F_SteamInitialised(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    // Does its own check instead of using SteamBuiltin_Begin. The empty list means that any
    // argument is an error, and the answer then stays 0, the same as for Steam not being
    // initialised.
    if (Function_CheckArgs(argc, args, {}))
        *result = MakeReal(Steam_IsInitialised() ? 1.0 : 0.0);
}

void F_SteamStatsReady(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The empty list again demands a call without arguments.
    if (SteamBuiltin_Begin(result, argc, args, {}))
        SetReal(result, SteamStats_Ready() ? 1.0 : 0.0);
}

void F_SteamSetAchievement(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The string member is read directly, which is valid only because the check has established
    // that the first argument is a String. The same holds for each name read below.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING}))
        SetReal(result, SteamStats_SetAchievement(args[0].str));
}

void F_SteamGetAchievement(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING}))
        SetReal(result, SteamStats_GetAchievement(args[0].str));
}

void F_SteamClearAchievement(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING}))
        SetReal(result, SteamStats_ClearAchievement(args[0].str));
}

void F_SteamSetStatInt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The value becomes an integer before it reaches Steam, so a fraction in the script's number
    // is not stored.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING, VALUE_REAL}))
        SetReal(result, SteamStats_SetInt(args[0].str, Rounded(args[1])));
}

void F_SteamSetStatFloat(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Narrowed to single precision, as Steam keeps float statistics: 0.1 is stored as about
    // 0.1000000015, so a script should not compare the value it reads back for equality.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING, VALUE_REAL}))
        SetReal(result, SteamStats_SetFloat(args[0].str, static_cast<float>(args[1].real)));
}

void F_SteamSetStatAvgRate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The two numbers differ in precision on purpose of the Steam call: the amount for the session
    // is a float, the session's length a double, so only the first is narrowed.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING, VALUE_REAL, VALUE_REAL}))
        SetReal(result, SteamStats_SetAvgRate(args[0].str, static_cast<float>(args[1].real), args[2].real));
}

void F_SteamGetStatInt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING}))
        SetReal(result, SteamStats_GetInt(args[0].str));
}

void F_SteamGetStatFloat(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING}))
        SetReal(result, SteamStats_GetFloat(args[0].str));
}

// Does no check of its own, since the function it calls checks for one String. The null instances
// are harmless because that function ignores both.
void F_SteamGetStatAvgRate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // An average-rate statistic is read as a single-precision one.
    F_SteamGetStatFloat(result, nullptr, nullptr, argc, args);
}

void F_SteamResetAllStats(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The false limits the reset to statistics; achievements stay as they are.
    if (SteamBuiltin_Begin(result, argc, args, {}))
        SetReal(result, SteamStats_ResetAll(false));
}

void F_SteamResetAllStatsAchievements(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The true clears the achievements together with the statistics.
    if (SteamBuiltin_Begin(result, argc, args, {}))
        SetReal(result, SteamStats_ResetAll(true));
}

void F_SteamCreateLeaderboard(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Name first, then two integers in the script's order; the compiler would not notice if those
    // two were exchanged.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING, VALUE_REAL, VALUE_REAL}))
        SetReal(result, SteamLeaderboard_Create(args[0].str, Rounded(args[1]), Rounded(args[2])));
}

void F_SteamUploadScore(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The -1 stands where the buffer variant below passes its buffer id, and so means a score
    // without attached data.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING, VALUE_REAL}))
        SetReal(result, SteamLeaderboard_Upload(args[0].str, Rounded(args[1]), -1));
}

void F_SteamUploadScoreBuffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Same upload as above, with the third argument naming the buffer to attach.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING, VALUE_REAL, VALUE_REAL}))
        SetReal(result, SteamLeaderboard_Upload(args[0].str, Rounded(args[1]), Rounded(args[2])));
}

void F_SteamDownloadScores(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The second argument picks the kind of request in Steam's numbering: 0 is the global table, 1
    // the entries around the user, 2 the user's friends. Here the two numbers are ranks in the
    // whole table, for example 1 and 10 for the top ten.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING, VALUE_REAL, VALUE_REAL}))
        SetReal(result, SteamLeaderboard_Download(args[0].str, 0, Rounded(args[1]), Rounded(args[2])));
}

void F_SteamDownloadScoresAroundUser(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // With kind 1 the range is relative to the user's own entry, so negative numbers are normal:
    // -4 and 5 ask for four entries before it and five after.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING, VALUE_REAL, VALUE_REAL}))
        SetReal(result, SteamLeaderboard_Download(args[0].str, 1, Rounded(args[1]), Rounded(args[2])));
}

void F_SteamDownloadFriendsScores(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Steam ignores the range for a friends request, so the two zeros only fill the places and the
    // script gives just the name.
    if (SteamBuiltin_Begin(result, argc, args, {VALUE_STRING}))
        SetReal(result, SteamLeaderboard_Download(args[0].str, 2, 0, 0));
}
