/*
 * Carries out calls to built-ins that the platform does not offer, each described by a row of
 * NOT_OFFERED_ROWS. NotOffered_Call writes the row's fixed answer first, then picks a helper by
 * the row's check; the helpers report wrong arguments but never touch the answer. A call that
 * passes may print the row's line, while a wrong tile call prints its parameter words instead.
 * Nothing is kept here between calls; an orientation lock is handed to the platform.
 * NotOffered_Find looks rows up at run time, where the header's template does so at compile time.
 */
#include "Files/Function/Function_NotOffered.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Quor/Quor_Platform.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int32_t AD_SLOT_COUNT = 5;
constexpr int TILE_CYCLE_MOST = 9;

// Compares the exact kind, so a number held as another kind does not pass.
bool IsReal(const ScriptValue& value)
{
    return value.Kind() == VALUE_REAL;
}

bool IsString(const ScriptValue& value)
{
    return value.Kind() == VALUE_STRING;
}

// Count, then every argument's kind (none to check for VALUE_UNDEFINED).
bool CheckCountAndKinds(int argc, const ScriptValue* args, int count, ValueKind kind)
{
    if (argc != count) {
        ReportError("Illegal argument count", false);
        return false;
    }
    if (kind == VALUE_UNDEFINED)
        return true;
    // The count already matches here, so one report is made at most, for the first wrong kind.
    for (int i = 0; i < argc; ++i) {
        if (args[i].Kind() != kind) {
            ReportError("Illegal argument type", false);
            return false;
        }
    }
    return true;
}

void CheckSlot(const ScriptValue& slot)
{
    // Truncation goes toward zero, so 4.9 counts as slot 4 and -0.5 as slot 0, while 5 is
    // reported. The negated range test also reports NaN, which fails both comparisons.
    const double whole = std::trunc(slot.real);
    if (!(whole >= 0.0 && whole < AD_SLOT_COUNT))
        ReportError("Illegal advertising slot number", false);
}

// The phone tiles' checks: true when the arguments are right. A wrong call
// of the two-argument and the cycle tiles is also reported.
bool TileArgumentsRight(NotOfferedCheck check, int argc, const ScriptValue* args)
{
    switch (check) {
    case NotOfferedCheck::TILE_STRING:
        // The count is tested first, so args[0] is read only when it exists.
        return argc == 1 && IsString(args[0]);
    case NotOfferedCheck::TILE_REAL:
        return argc == 1 && IsReal(args[0]);
    case NotOfferedCheck::TILE_WIDE:
        if (argc != 2) {
            ReportError("Illegal argument count", false);
            return false;
        }
        if (!IsString(args[0]) && !IsReal(args[1])) {
            ReportError("Illegal argument type", false);
            return false;
        }
        return true;
    case NotOfferedCheck::TILE_CYCLE:
        if (argc < 1 || argc > TILE_CYCLE_MOST || !IsString(args[0])) {
            ReportError("Illegal argument count", false);
            return false;
        }
        return true;
    default:
        return true;
    }
}

void LockOrientation(int argc, const ScriptValue* args)
{
    if (argc < 1)
        return;
    const int32_t orientation = ArgAsInt32(args, 0);
    if (orientation <= 0) {
        // The options' four allowed orientations: each allowed unless the
        // game's options said otherwise, which this platform never reads.
        Platform_SetOrientations(true, true, true, true);
        return;
    }
    // A positive argument does not choose an orientation: 1 and 3 both lock to the current one. A
    // current value of 2 allows only the third flag.
    const int32_t current = Platform_GetOrientation();
    Platform_SetOrientations(current == 0, current == 1, current == 2, current == 3);
}

// analytics_event_ext: every pair after the name must be a String key and a
// Real value; an odd last argument is ignored.
void AnalyticsEventExt(int argc, const ScriptValue* args)
{
    if (argc < 1 || !IsString(args[0]))
        return;
    // With argc 4 only the pair at 1 and 2 is checked, since i = 3 has no partner. The first bad
    // pair ends the loop, so a call reports once.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!IsString(args[i]) || !IsReal(args[i + 1])) {
            ShowError("malformed analytics parameter must be string, number pair", false);
            return;
        }
    }
    // The desktop back end takes the event name and the pairs and does
    // nothing with them.
}

// There is no default case: a new enumerator needs its own case here, or the result stays
// unwritten.
void Answer(NotOfferedAnswer answer, ScriptValue* result)
{
    switch (answer) {
    case NotOfferedAnswer::ZERO:
        *result = MakeReal(0.0);
        break;
    case NotOfferedAnswer::MINUS_ONE:
        *result = MakeReal(-1.0);
        break;
    case NotOfferedAnswer::EMPTY_STRING:
        *result = MakeString("");
        break;
    case NotOfferedAnswer::NULL_STRING:
        *result = MakeString(nullptr);
        break;
    case NotOfferedAnswer::IDLE:
        *result = MakeString("IDLE");
        break;
    }
}

} // namespace

// An exact, case-sensitive search in table order. The pointer leads into the constant table, so it
// stays valid and is not freed; `name` must not be null.
const NotOfferedRow* NotOffered_Find(const char* name)
{
    for (const NotOfferedRow& row : NOT_OFFERED_ROWS)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

void NotOffered_Call(const NotOfferedRow& row, ScriptValue* result, int argc, ScriptValue* args)
{
    // Comes before the checks so that every path, including the early return for tiles, leaves an
    // answer.
    Answer(row.answer, result);
    bool right = true;
    switch (row.check) {
    case NotOfferedCheck::NONE:
    case NotOfferedCheck::POWERSAVE: // the flag goes to a back end that ignores it
    case NotOfferedCheck::ANALYTICS:
        break;
    case NotOfferedCheck::COUNT:
        right = CheckCountAndKinds(argc, args, row.count, VALUE_UNDEFINED);
        break;
    case NotOfferedCheck::REALS:
        right = CheckCountAndKinds(argc, args, row.count, VALUE_REAL);
        break;
    case NotOfferedCheck::STRINGS:
        right = CheckCountAndKinds(argc, args, row.count, VALUE_STRING);
        break;
    case NotOfferedCheck::REALS_SLOT:
        right = CheckCountAndKinds(argc, args, row.count, VALUE_REAL);
        // The check before this guarantees `count` arguments, so the last index is valid for rows
        // whose count is at least 1.
        if (right)
            CheckSlot(args[argc - 1]);
        break;
    case NotOfferedCheck::TILE_STRING:
    case NotOfferedCheck::TILE_REAL:
    case NotOfferedCheck::TILE_WIDE:
    case NotOfferedCheck::TILE_CYCLE:
        if (!TileArgumentsRight(row.check, argc, args)) {
            DebugConsole->Output("incorrect arguments to %s( %s )\n", row.name, row.words);
            return;
        }
        break;
    case NotOfferedCheck::ORIENTATION:
        LockOrientation(argc, args);
        break;
    case NotOfferedCheck::IMMERSION:
        if (argc == 0)
            ShowError("Too few arguments to immersion_play()", false);
        break;
    case NotOfferedCheck::ANALYTICS_EXT:
        AnalyticsEventExt(argc, args);
        break;
    }
    // In the table, rows with a line are either tiles, which have already returned on a wrong
    // call, or unchecked, so `right` matters once a counted row gains a line.
    if (right && row.line != nullptr)
        DebugConsole->Output("%s", row.line);
}
