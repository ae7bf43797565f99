/*
 * Translates script arguments into calls of DLL_Define, DLL_Call and DLL_Free. The general define
 * and call forms take their argument count from the script, while the numbered forms pass a
 * constant to a shared helper. The define paths meet in Define, which receives one flag for each
 * argument, 1 for a string and 0 for a real. The id it answers is what a script later passes as
 * the first argument of a call. Counts are checked before the argument array is indexed.
 */
#include "Files/Function/Function_External.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Extension/Extension_DLL.h"

#include <cmath>
#include <cstdint>

namespace {

// Rounded to the nearest integer, ties to even; 0 for what has no
// integer value.
int32_t Rounded(const ScriptValue& value)
{
    // The value is handed over as an argument list of one. In the default rounding mode 2.5 gives
    // 2 and 3.5 gives 4.
    double rounded = std::nearbyint(LooseReal(1, &value, 0));
    // Written as a negated range test so that NaN, which fails every comparison, also ends up as
    // 0. Converting an out-of-range double to int32_t would be undefined.
    if (!(rounded >= INT32_MIN && rounded <= INT32_MAX))
        return 0;
    return static_cast<int32_t>(rounded);
}

bool IsStringKind(const ScriptValue& value)
{
    // Any number other than the string kind counts as real; unknown kinds are not reported here.
    return Rounded(value) == DLL_TYPE_STRING;
}

const char* Text(const ScriptValue& value)
{
    // A number given as a library or routine name becomes null and is not converted to text.
    return value.Kind() == VALUE_STRING ? value.str : nullptr;
}

// Reads args[0] and args[1] without a check, so callers must have verified the count first.
void Define(ScriptValue* result, const ScriptValue* args, int32_t callType, int32_t count, const int32_t* types,
            bool resultIsString)
{
    int32_t id = DLL_Define(Text(args[0]), Text(args[1]), callType, count, types, resultIsString);
    // A failed definition is reported and its negative id is still answered, so a script can test
    // for it.
    if (id < 0)
        ReportError("Error defining an external function.", false);
    *result = MakeReal(id);
}

// external_defineN of N reals: (dll, name, result kind).
void DefineReals(ScriptValue* result, int argc, const ScriptValue* args, int32_t count)
{
    if (argc < 3) { // only a call that bypasses the registered count
        *result = MakeReal(-1.0);
        return;
    }
    // Zero marks a real argument, so the cleared array describes any number of reals.
    const int32_t reals[DLL_MAX_ARGUMENTS] = {};
    Define(result, args, 0, count, reals, IsStringKind(args[2]));
}

// external_defineN of N kinds: (dll, name, kind 1 .. kind N, result kind).
void DefineKinds(ScriptValue* result, int argc, const ScriptValue* args, int32_t count)
{
    // The three extra values are library, name and result kind. With a count of 2 the kinds are
    // args[2] and args[3], and the result kind is args[4].
    if (argc < count + 3) {
        *result = MakeReal(-1.0);
        return;
    }
    // The count must not exceed this array's size; the callers pass 1 to 4.
    int32_t types[DLL_MAX_MIXED_ARGUMENTS] = {};
    for (int32_t i = 0; i < count; i++)
        types[i] = IsStringKind(args[2 + i]) ? 1 : 0;
    Define(result, args, 0, count, types, IsStringKind(args[2 + count]));
}

void CallFixed(ScriptValue* result, int argc, const ScriptValue* args, int count)
{
    // Only too few arguments are refused. Surplus ones are ignored, because exactly count values
    // are passed on.
    if (argc < count + 1) {
        // Whatever the result holds is released before it is overwritten, so it must be a valid
        // value on entry.
        ReleaseValue(result);
        *result = MakeReal(0.0);
        return;
    }
    // The id in args[0] is consumed here, and the routine's own arguments start one further on.
    DLL_Call(Rounded(args[0]), count, args + 1, result);
}

} // namespace

void F_ExternalDefine(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The sum is made in 64 bits because a count near INT32_MAX would overflow when 5 is added.
    // Together the two tests also rule out a negative count. A routine with 2 arguments needs argc
    // 7.
    if (argc < 5 || argc != int64_t{Rounded(args[4])} + 5) {
        ReportError("Wrong number of arguments to external_define()", false);
        return;
    }
    int32_t count = Rounded(args[4]);
    // Must come before the loop, which writes count entries into a fixed array.
    if (count > DLL_MAX_ARGUMENTS) {
        ReportError("DLL functions can have at most 16 arguments", false);
        return;
    }
    int32_t types[DLL_MAX_ARGUMENTS] = {};
    for (int32_t i = 0; i < count; i++) {
        int32_t kind = Rounded(args[5 + i]);
        // Above the mixed limit anything but the real kind is refused, unknown kinds included. Up
        // to that limit an unknown kind is simply taken as real.
        if (count > DLL_MAX_MIXED_ARGUMENTS && kind != DLL_TYPE_REAL) {
            ReportError("DLL functions with more than 4 arguments cannot have string arguments", false);
            return;
        }
        types[i] = kind == DLL_TYPE_STRING ? 1 : 0;
    }
    // Here the script chooses the call type; the numbered forms pass 0.
    Define(result, args, Rounded(args[2]), count, types, IsStringKind(args[3]));
}

void F_ExternalCall(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc < 1) {
        *result = MakeReal(0.0);
        return;
    }
    // Everything after the id is passed on, so the number of arguments follows from the call
    // itself.
    DLL_Call(Rounded(args[0]), argc - 1, args + 1, result);
}

void F_ExternalFree(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Anything but a single string is ignored silently, and no result is written in either case.
    if (argc == 1 && args[0].Kind() == VALUE_STRING)
        DLL_Free(args[0].str);
}

// With no arguments there are no kinds to give, so this form shares the layout of the all-real
// ones.
void F_ExternalDefine0(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineReals(result, argc, args, 0);
}

void F_ExternalDefine1(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineKinds(result, argc, args, 1);
}

void F_ExternalDefine2(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineKinds(result, argc, args, 2);
}

void F_ExternalDefine3(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineKinds(result, argc, args, 3);
}

void F_ExternalDefine4(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineKinds(result, argc, args, 4);
}

// From five arguments up the script gives no kinds, because string arguments are limited to
// routines with at most four.
void F_ExternalDefine5(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineReals(result, argc, args, 5);
}

void F_ExternalDefine6(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineReals(result, argc, args, 6);
}

void F_ExternalDefine7(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineReals(result, argc, args, 7);
}

void F_ExternalDefine8(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DefineReals(result, argc, args, 8);
}

// The numbered calls differ from external_call in that a shortfall answers 0 without reaching the
// routine.
void F_ExternalCall0(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 0);
}

void F_ExternalCall1(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 1);
}

void F_ExternalCall2(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 2);
}

void F_ExternalCall3(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 3);
}

void F_ExternalCall4(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 4);
}

void F_ExternalCall5(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 5);
}

void F_ExternalCall6(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 6);
}

void F_ExternalCall7(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 7);
}

void F_ExternalCall8(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CallFixed(result, argc, args, 8);
}
