/*
 * Implements script built-ins that run events, reach variables by name and control debug output.
 * The event built-ins turn script arguments into an event type and number and pass them to the
 * event dispatch, where event_inherited also reads which event is running. The variable built-ins
 * are one-line wrappers: each picks a scope and a count of index arguments, and a shared helper
 * does the work. That helper first resolves the name and indexes to an id and one flat index, then
 * goes to the global store or to self. A call that fails to resolve stops before any variable is
 * touched.
 */
#include "Files/Quor/Quor_Events.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Events.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/RunState.h"

#include <climits>
#include <cstdint>

namespace {

// User event 0 is other event 10.
constexpr int32_t EVENT_OTHER_USER0 = 10;

// Selects the store a shared helper works on. Global ignores self, so a null self matters only for
// Local, where gets and sets do nothing and the exists form answers 0.
enum class Scope
{
    Global,
    Local,
};

// Where one variable built-in reads or writes: the variable's id and the
// index into it.
struct VariablePlace
{
    int32_t id = -1;
    // Stays ARRAY_NO_INDEX for the plain forms, which keeps "no index given" distinct from the -1
    // that marks a negative row or column.
    int32_t index = ARRAY_NO_INDEX;
};

// The variable the arguments name, with `dimensions` index arguments after
// the name (0 for the plain forms). False when the name is not a String or
// an index is too large (reported).
bool FindPlace(int argc, const ScriptValue* args, int dimensions, VariablePlace* place)
{
    const char* name = LooseText(argc, args, 0);
    if (name == nullptr)
        return false;
    if (dimensions > 0) {
        const int32_t i = LooseInt(argc, args, 1);
        const int32_t j = dimensions > 1 ? LooseInt(argc, args, 2) : 0;
        // Checked before the name is looked up, so a call refused for its index adds no new name
        // to the name table. Row and column are tested separately; otherwise a column that is too
        // large would run over into a later row of the flat index.
        if (i > VARIABLE_ARRAY_INDEX_MAX || j > VARIABLE_ARRAY_INDEX_MAX) {
            ReportError("Array index >= 32000", false);
            return false;
        }
        // A negative row or column names no element; it reaches the access
        // as a negative index, which reads nothing and stores nothing.
        const int64_t index = dimensions > 1 ? static_cast<int64_t>(i) * ARRAY_ROW_STRIDE + j : i;
        // The product is formed in 64 bits because a very negative row could overflow 32; such a
        // result is then discarded for -1. Row 2, column 5 becomes 2 * ARRAY_ROW_STRIDE + 5, while
        // row 2, column -1 becomes -1 and not the last element of row 1.
        place->index = (i < 0 || j < 0) ? -1 : static_cast<int32_t>(index);
    }
    place->id = Code_Variable_GetId(name);
    return true;
}

// Leaves result untouched when the place cannot be resolved or a local read has no self, so the
// script then sees whatever the caller put there beforehand.
void GetVariableOf(Scope scope, CInstance* self, int argc, ScriptValue* args, int dimensions, ScriptValue* result)
{
    VariablePlace place;
    if (!FindPlace(argc, args, dimensions, &place))
        return;
    if (scope == Scope::Global) {
        GetGlobalVariable(place.id, place.index, result);
    } else if (self != nullptr) {
        GetVariable(self, place.id, place.index, result);
    }
}

// The count is tested before the place is resolved: the plain form needs 2 arguments, one index
// needs 3 and two need 4. Without that test a short call would take its own name or index as the
// value to store.
void SetVariableOf(Scope scope, CInstance* self, int argc, ScriptValue* args, int dimensions)
{
    // The value follows the name and the indexes.
    if (argc < dimensions + 2)
        return;
    VariablePlace place;
    if (!FindPlace(argc, args, dimensions, &place))
        return;
    ScriptValue* value = &args[argc - 1];
    if (scope == Scope::Global)
        SetGlobalVariable(place.id, place.index, value);
    else if (self != nullptr)
        SetVariable(self, place.id, place.index, value);
}

// Whether the variable holds a value: a built-in variable of the instance
// always does; a user variable when its list has it.
bool VariableExists(Scope scope, CInstance* self, int32_t id)
{
    if (scope == Scope::Global)
        return GlobalVariables != nullptr && GlobalVariables->Find(id) != nullptr;
    if (self == nullptr)
        return false;
    // Ids below the limit belong to built-in variables, which are not looked up in the instance's
    // list. The only test for them is a trial read.
    if (id < VARIABLE_ID_BUILTIN_LIMIT) {
        ScriptValue value = MakeUndefined();
        bool found = GetVariable(self, id, ARRAY_NO_INDEX, &value);
        // The trial read may have left an owned value, such as a String, in the temporary, so it
        // is released whether or not the read succeeded.
        ReleaseValue(&value);
        return found;
    }
    return self->variables != nullptr && self->variables->Find(id) != nullptr;
}

// The 0 is stored first, so a name that is not a String still gets an answer and not an unset
// result.
void ExistsOf(Scope scope, CInstance* self, int argc, ScriptValue* args, ScriptValue* result)
{
    *result = MakeReal(0.0);
    VariablePlace place;
    if (!FindPlace(argc, args, 0, &place))
        return;
    SetFlagResult(result, VariableExists(scope, self, place.id));
}

} // namespace

void F_EventPerform(ScriptValue*, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    PerformEventInstance(self, other, LooseInt(argc, args, 0), LooseInt(argc, args, 1));
}

// The sum is made in 64 bits so that it cannot wrap: 3 gives 13, 2147483637 gives exactly
// INT32_MAX and is still dispatched, and 2147483638 goes past it and is dropped.
void F_EventUser(ScriptValue*, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // A number past the integer range names no event.
    const int64_t number = int64_t{LooseInt(argc, args, 0)} + EVENT_OTHER_USER0;
    if (number > INT32_MAX)
        return;
    PerformEventInstance(self, other, EVENT_OTHER, static_cast<int32_t>(number));
}

void F_EventPerformObject(ScriptValue*, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    PerformEventAs(self, other, Object_Get(LooseInt(argc, args, 0)), LooseInt(argc, args, 1), LooseInt(argc, args, 2));
}

// The parent is taken from the object whose handler is running, not from self's object. If C
// inherits from B and B from A, a call inside B's handler must lead to A even when self is a C;
// starting from self would find B again. Type, number, self and other pass through unchanged.
void F_EventInherited(ScriptValue*, CInstance* self, CInstance* other, int, ScriptValue*)
{
    const CObject* object = Object_Get(EventDispatch.CurrentEvent.object);
    if (object == nullptr)
        return;
    CObject* parent = Object_Get(object->parentIndex);
    if (parent == nullptr)
        return;
    PerformEventAs(self, other, parent, EventDispatch.CurrentEvent.type, EventDispatch.CurrentEvent.number);
}

void F_VariableGlobalExists(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    ExistsOf(Scope::Global, self, argc, args, result);
}

void F_VariableGlobalGet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    GetVariableOf(Scope::Global, self, argc, args, 0, result);
}

void F_VariableGlobalArrayGet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    GetVariableOf(Scope::Global, self, argc, args, 1, result);
}

void F_VariableGlobalArray2Get(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    GetVariableOf(Scope::Global, self, argc, args, 2, result);
}

void F_VariableGlobalSet(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetVariableOf(Scope::Global, self, argc, args, 0);
}

void F_VariableGlobalArraySet(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetVariableOf(Scope::Global, self, argc, args, 1);
}

void F_VariableGlobalArray2Set(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetVariableOf(Scope::Global, self, argc, args, 2);
}

void F_VariableLocalExists(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    ExistsOf(Scope::Local, self, argc, args, result);
}

void F_VariableLocalGet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    GetVariableOf(Scope::Local, self, argc, args, 0, result);
}

void F_VariableLocalArrayGet(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    GetVariableOf(Scope::Local, self, argc, args, 1, result);
}

void F_VariableLocalArray2Get(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    GetVariableOf(Scope::Local, self, argc, args, 2, result);
}

void F_VariableLocalSet(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetVariableOf(Scope::Local, self, argc, args, 0);
}

void F_VariableLocalArraySet(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetVariableOf(Scope::Local, self, argc, args, 1);
}

void F_VariableLocalArray2Set(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetVariableOf(Scope::Local, self, argc, args, 2);
}

// Text is passed as an argument to "%s" and never as the format itself, so percent signs in a
// script's message print literally. A null text is replaced by "", since "%s" must not receive a
// null pointer.
void F_ShowDebugMessage(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc < 1)
        return;
    const ScriptValue& value = args[0];
    if (value.Kind() == VALUE_STRING) {
        OutputConsole->Output("%s\n", value.str != nullptr ? value.str : "");
        return;
    }
    TextBuffer text;
    ValueToText(&text, value);
    OutputConsole->Output("%s\n", text.start != nullptr ? text.start : "");
    // The buffer belongs to this call and is freed only after the output has read it.
    TextBuffer_Free(&text);
}

void F_ShowDebugOverlay(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc != 1 || args[0].kind != VALUE_REAL)
        return;
    // Exactly 0.5 clears the bit, and so does NaN, because the comparison is then false. The other
    // debug flags keep their values either way.
    if (args[0].real > 0.5)
        RunSettings.DebugFlags |= DEBUG_FLAG_TIMING_OVERLAY;
    else
        RunSettings.DebugFlags &= ~DEBUG_FLAG_TIMING_OVERLAY;
}
