// The byte-code machine's instructions that move values between the value
// stack and variables (push, pop), duplicate entries (dup), convert an
// entry (conv) and run with-loops (pushenv, popenv).
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_VMInternal.h"
#include "Files/Exec/Exec_VMVerify.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Room for the longest text conv makes: a 64-bit number under %lld takes at most 20 characters,
// and %g with its six significant digits takes fewer.
constexpr size_t TEXT_FORM_MAX = 64;

// Stores a whole value at a stack slot; an array the value owned names the
// slot as its owner.
void StoreValue(uint8_t* at, ScriptValue* value)
{
    // The bytes must be on the stack before the owner is changed. The caller's value is usually a
    // local variable, so an array still naming it as owner would point at dead memory once the
    // caller returns.
    VmStoreValue(at, *value);
    if (value->Kind() == VALUE_ARRAY && value->arr != nullptr && value->arr->owner == value)
        value->arr->owner = reinterpret_cast<ScriptValue*>(at);
}

// The instance code of a variable reference: the immediate, or the .i
// entry at `at` (which then is taken).
int32_t ReferenceInstance(uint32_t word, uint32_t reference, const uint8_t** at)
{
    // With VM_REF_INSTANCE_ID the immediate counts from CODE_INSTANCE_BASE, so an immediate of 5
    // means the instance CODE_INSTANCE_BASE + 5. Without it the immediate is the code itself, such
    // as self or global.
    if ((reference & VM_REF_IMMEDIATE) != 0) {
        int32_t code = VM_ImmediateSigned(word);
        return (reference & VM_REF_INSTANCE_ID) != 0 ? code + CODE_INSTANCE_BASE : code;
    }
    int32_t code = VmLoad<int32_t>(*at);
    *at += 4;
    return code;
}

// Takes the array index off the stack, or gives ARRAY_NO_INDEX when the reference has none. The
// index lies above the instance code, so callers must run this before ReferenceInstance with the
// same `at`.
int32_t ReferenceIndex(uint32_t reference, const uint8_t** at)
{
    if ((reference & VM_REF_NO_INDEX) != 0)
        return ARRAY_NO_INDEX;
    int32_t index = VmLoad<int32_t>(*at);
    *at += 4;
    return index;
}

void ReportIndexError(VmContext* ctx, const char* which, int32_t instance, int32_t id, int32_t index)
{
    // The row, column and bounds come from the record the failed access left behind, so this must
    // run before another variable access resets it.
    const ArrayIndexErrorRecord& e = ScriptError.ArrayIndexError;
    VmError(ctx, "%s :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", which, e.row,
            e.column, e.rowCount, e.rowLength, instance, Code_Variable_GetName(id), id, index);
}

// A whole value (not an array) stored into a variable list: the list takes
// the value itself, where a store would copy it and the copy's source be
// released. True when it stored.
bool MoveInto(CVariableList* list, int32_t id, int32_t index, ScriptValue* value)
{
    // Only a plain value stored without an index can be moved. For the rest the caller falls back
    // to SetValue, with the value still untouched.
    if (list == nullptr || index != ARRAY_NO_INDEX || value->Kind() == VALUE_ARRAY)
        return false;
    ScriptError.ArrayIndexError.failed = false;
    VariableNode* node = list->FindOrAdd(id);
    // A variable that now holds an array is left to SetValue. The source has not been changed yet,
    // so the caller can still store it.
    if (node->value.Kind() == VALUE_ARRAY)
        return false;
    ReleaseValue(&node->value);
    // The node takes over the payload, and the source is then emptied. Without that, the release
    // at the end of Pop would free a text the variable now uses.
    node->value = *value;
    *value = ScriptValue{};
    return true;
}

// Reads a variable and puts its value in place of the index and instance entries it used. Both
// entries are only read through `at`; on failure the original sp is returned, so they are still on
// the stack.
uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx)
{
    uint32_t reference = VmLoad<uint32_t>(operand);
    int32_t id = static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK);
    const uint8_t* at = sp;
    int32_t index = ReferenceIndex(reference, &at);
    int32_t instance = ReferenceInstance(word, reference, &at);

    // The value starts as a real 0 so that it can be released even if no getter has filled it. The
    // two flags are cleared because the error report below uses them to tell the kinds of failure
    // apart.
    ScriptValue value = MakeReal(0.0);
    VariableNoInstance = false;
    ScriptError.ArrayIndexError.failed = false;
    bool ok = false;
    int32_t argument = -1;
    switch (instance) {
    case CODE_SELF:
        // A script reading its arguments: the registers themselves, as
        // their built-in variables read them.
        if (id < VARIABLE_ID_BUILTIN_LIMIT && index == ARRAY_NO_INDEX && ctx->self != nullptr &&
            (argument = VmArgumentRegister(id)) >= 0) {
            // The argument registers are read directly only when no index is given and self
            // exists. A register number of zero or more means that the id is one of the argument
            // variables.
            ShareValue(&value, ScriptArguments.ArgumentRegisters[argument]);
            ok = true;
            break;
        }
        ok = ctx->self != nullptr && GetVariable(ctx->self, id, index, &value);
        break;
    case CODE_OTHER:
        ok = ctx->other != nullptr && GetVariable(ctx->other, id, index, &value);
        break;
    case CODE_GLOBAL:
        ok = GetGlobalVariable(id, index, &value);
        break;
    case CODE_GLOBAL_OR_SELF:
        // A defined global wins over a variable of self with the same id. The choice is made anew
        // on each run, so the same instruction can switch to the global once that is defined.
        if (Global_IsDefined(id))
            ok = GetGlobalVariable(id, index, &value);
        else
            ok = ctx->self != nullptr && GetVariable(ctx->self, id, index, &value);
        break;
    case CODE_LOCAL:
        ok = ctx->locals->GetValue(id, index, &value);
        break;
    case CODE_LOCAL_OR_SELF:
        if (ctx->locals->Exists(id))
            ok = ctx->locals->GetValue(id, index, &value);
        else
            ok = ctx->self != nullptr && GetVariable(ctx->self, id, index, &value);
        break;
    case CODE_NOONE:
        // There is nothing to read from noone; setting the flag selects the "unable to find any
        // instance" message below.
        VariableNoInstance = true;
        break;
    default:
        ok = GetVariableOnTarget(instance, id, index, &value);
        break;
    }
    if (!ok) {
        ReleaseValue(&value);
        // The index error is tested first, as it is the most specific; then the missing instance;
        // what remains is reported as a failed get.
        if (ScriptError.ArrayIndexError.failed)
            ReportIndexError(ctx, "Push", instance, id, index);
        else if (VariableNoInstance)
            VmError(ctx, "Unable to find any instance for object index '%d' name '%s'", instance,
                    Object_GetName(instance));
        else
            VmError(ctx, "Push :: Execution Error - Variable Get %d.%s(%d, %d)",
                    instance == CODE_SELF && ctx->self != nullptr ? ctx->self->id : instance, Code_Variable_GetName(id),
                    id, index);
        return sp;
    }
    // The result ends where the taken entries ended. With both index and instance on the stack,
    // `at` is sp + 8, so the value starts at sp + 8 - sizeof(ScriptValue).
    uint8_t* slot = const_cast<uint8_t*>(at) - sizeof(ScriptValue);
    StoreValue(slot, &value);
    return slot;
}

// Pushes a duplicate of the text, which the stack entry then owns. Whatever takes the entry off
// must free it or pass it on, as conv and Pop do.
uint8_t* PushText(uint8_t* sp, const char* text)
{
    sp -= sizeof(char*);
    VmStore<char*>(sp, DuplicateString(text));
    return sp;
}

// pop with T1 = .e: the top value of type T2 moves L bytes further down
// (L the immediate's low byte x 4), the L bytes below it move up, then the
// stack pointer moves by the high byte x 4. The verifier accepts it only
// where it exchanges the top two entries.
uint8_t* StackSwap(uint32_t word, uint8_t* sp)
{
    // For an int above a double, size is 4 and a low byte of 2 gives a lift of 8: the double moves
    // from sp + 4 to sp, and the int lands at sp + 8.
    int32_t size = VmStackSize(VM_Type2(word));
    int32_t lift = static_cast<int8_t>(word & 0xFF) * 4;
    int32_t drop = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
    uint8_t top[sizeof(ScriptValue)];
    std::memcpy(top, sp, static_cast<size_t>(size));
    // The two ranges can overlap, so this has to be memmove, and the top entry must already be
    // saved because its bytes are overwritten here.
    std::memmove(sp, sp + size, static_cast<size_t>(lift));
    std::memcpy(sp + lift, top, static_cast<size_t>(size));
    return sp + drop;
}

// Converts a text as the C library's atoi and atol do where long has 32
// bits: an out-of-range number gives the nearest 32-bit bound.
int32_t TextToInt32(const char* text)
{
    if (text == nullptr)
        return 0;
    // Parsing stops at the first character that does not fit, so "12abc" gives 12 and "abc" gives
    // 0. strtoll limits its own result to 64 bits, so even longer numbers reach the right bound
    // below; "3000000000" gives 2147483647.
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Null text and text without a leading number both give 0; "1.5x" gives 1.5.
double TextToDouble(const char* text)
{
    return text != nullptr ? std::strtod(text, nullptr) : 0.0;
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
char* FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
char* FormatText(const char* format, ...)
{
    char text[TEXT_FORM_MAX];
    va_list args;
    va_start(args, format);
    // Output longer than the buffer is cut to 63 characters and stays terminated. The caller owns
    // the duplicate that is returned.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return DuplicateString(text);
}

// A source entry of conv, typed.
struct ConvSource
{
    // The VM_TYPE_ code that says which field below holds the value; int and bool share `i`. For a
    // variable entry it is the type of the content, not VM_TYPE_VARIABLE.
    uint32_t type;
    double d = 0;
    float f = 0;
    int32_t i = 0;
    int64_t l = 0;
    char* s = nullptr;
};

} // namespace

// Looks up the ids of argument0, argument1 and so on, and keeps them in Exec.VmArgumentIds. The
// names are searched again only when the number of built-in variables has changed, so repeated
// calls cost little.
void VmRefreshArgumentIds()
{
    // No count is negative, so -1 makes the first call do the lookup.
    static int32_t lookedUpAt = -1;
    if (lookedUpAt == BuiltinVariable_Count())
        return;
    lookedUpAt = BuiltinVariable_Count();
    char name[32];
    for (int i = 0; i < VM_MAX_CALL_ARGUMENTS; i++) {
        std::snprintf(name, sizeof name, "argument%d", i);
        int32_t id = BuiltinVariable_Find(name);
        // The stamp rises only when an id really differs, so comparing stamps shows whether the
        // ids have changed since an earlier look.
        if (id != Exec.VmArgumentIds[i])
            Exec.VmArgumentIdsStamp++;
        Exec.VmArgumentIds[i] = id;
    }
}

// Gives the variable list a code stands for when that is the global list or self's own. The result
// is null for the other codes and when self is null, so callers must be ready for it.
CVariableList* VmTargetVariables(int32_t code, int32_t id, const VmContext* ctx)
{
    switch (code) {
    case CODE_GLOBAL:
        return GlobalVariables;
    case CODE_GLOBAL_OR_SELF:
        if (Global_IsDefined(id))
            return GlobalVariables;
        [[fallthrough]];
    case CODE_SELF:
        return ctx->self != nullptr ? ctx->self->variables : nullptr;
    default:
        return nullptr;
    }
}

// Puts a constant, a text or a variable's value on the stack and returns the new top. The stack
// grows towards lower addresses, so each push lowers sp before it writes.
uint8_t* Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx)
{
    switch (VM_Type1(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        sp -= 8;
        // The operand's bytes are copied unconverted, which serves double and 64-bit integer alike
        // and needs no alignment of either pointer.
        std::memcpy(sp, operand, 8);
        return sp;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        sp -= 4;
        std::memcpy(sp, operand, 4);
        return sp;
    case VM_TYPE_NONE:
        sp -= 4;
        // This form has no operand: the number sits in the instruction word and is pushed as a
        // 32-bit int.
        VmStore<int32_t>(sp, VM_ImmediateSigned(word));
        return sp;
    case VM_TYPE_STRING:
        return PushText(sp, VmStrings_Get(VmLoad<int32_t>(operand)));
    case VM_TYPE_DEBUG_STRING: {
        // Its operand is stepped over here: the operand-size table gives
        // type 7 none.
        ctx->pc += 4;
        int32_t index = VmLoad<int32_t>(operand);
        return PushText(sp, VmDebugHooks.string(index));
    }
    case VM_TYPE_VARIABLE:
        return PushVariable(word, sp, operand, ctx);
    default:
        return sp;
    }
}

// Stores the top value into a variable, T1 giving the stack layout and T2 the value's type. The
// entries are taken off only after the store succeeded; the error paths return sp unchanged.
uint8_t* Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VmContext* ctx)
{
    uint32_t t1 = VM_Type1(word);
    uint32_t t2 = VM_Type2(word);
    if (t1 == VM_TYPE_NONE)
        return StackSwap(word, sp);
    if (t1 != VM_TYPE_INT && t1 != VM_TYPE_VARIABLE) {
        VmError(ctx, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    if (t2 == VM_TYPE_FLOAT || t2 > VM_TYPE_STRING) {
        VmError(ctx, "Pop :: Execution Engine");
        return sp;
    }

    uint32_t reference = VmLoad<uint32_t>(operand);
    int32_t id = static_cast<int32_t>(reference & VM_REF_VARIABLE_MASK);
    int32_t valueSize = VmStackSize(t2);
    // The value's place depends on T1. With an int value and both index and instance on the stack,
    // T1 int means value at sp, index at sp + 4, instance at sp + 8; T1 variable means index at
    // sp, instance at sp + 4, value at sp + 8. In both cases `at` ends at sp + 12.
    const uint8_t* at = sp;
    const uint8_t* valueAt = at;
    if (t1 == VM_TYPE_INT)
        at += valueSize;
    int32_t index = ReferenceIndex(reference, &at);
    int32_t instance = ReferenceInstance(word, reference, &at);
    if (t1 == VM_TYPE_VARIABLE) {
        valueAt = at;
        at += valueSize;
    }

    // The value to store; a text or a variable stays the stack's until the
    // store succeeded.
    ScriptValue value;
    switch (t2) {
    case VM_TYPE_DOUBLE:
        value = MakeReal(VmLoad<double>(valueAt));
        break;
    case VM_TYPE_INT:
        value = MakeReal(VmLoad<int32_t>(valueAt));
        break;
    case VM_TYPE_LONG:
        // A double holds whole numbers exactly only up to 2^53, so larger 64-bit integers may be
        // rounded here.
        value = MakeReal(static_cast<double>(VmLoad<int64_t>(valueAt)));
        break;
    case VM_TYPE_BOOL:
        value = MakeReal(VmLoad<int32_t>(valueAt) != 0 ? 1.0 : 0.0);
        break;
    case VM_TYPE_STRING:
        value.str = VmLoad<char*>(valueAt);
        value.kind = VALUE_STRING;
        break;
    default:
        value = VmLoadValue(valueAt);
        break;
    }

    // Some of the stores below give no result that is checked; this flag is the only way their
    // index errors are noticed, so a stale one must be cleared first.
    ScriptError.ArrayIndexError.failed = false;
    bool ok = true;
    switch (instance) {
    case CODE_SELF:
        ok = ctx->self != nullptr && SetVariable(ctx->self, id, index, &value);
        break;
    case CODE_OTHER:
        ok = ctx->other != nullptr && SetVariable(ctx->other, id, index, &value);
        break;
    case CODE_GLOBAL:
        SetGlobalVariable(id, index, &value);
        break;
    case CODE_GLOBAL_OR_SELF:
        if (Global_IsDefined(id))
            SetGlobalVariable(id, index, &value);
        else
            ok = ctx->self != nullptr && SetVariable(ctx->self, id, index, &value);
        break;
    case CODE_LOCAL:
        // A moved value comes back empty, so the release at the end has nothing to free; after
        // SetValue the release drops the stack's own value.
        if (!MoveInto(ctx->locals, id, index, &value))
            ctx->locals->SetValue(id, index, &value);
        break;
    case CODE_LOCAL_OR_SELF:
        if (ctx->locals->Exists(id)) {
            if (!MoveInto(ctx->locals, id, index, &value))
                ctx->locals->SetValue(id, index, &value);
        } else if (ctx->self != nullptr) {
            ok = SetVariable(ctx->self, id, index, &value);
        }
        break;
    default:
        // Negative codes without a case of their own, noone among them, name no target to store
        // to. Codes from zero up go to SetVariableOnTarget.
        if (instance < 0) {
            VmError(ctx, "Pop :: Execution Error - Variable references invalid object (%d).%s", instance,
                    Code_Variable_GetName(id));
            return sp;
        }
        ok = SetVariableOnTarget(instance, id, index, &value);
        break;
    }
    if (!ok || ScriptError.ArrayIndexError.failed) {
        if (ScriptError.ArrayIndexError.failed)
            ReportIndexError(ctx, "Pop", instance, id, index);
        else
            VmError(ctx, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                    Code_Variable_GetName(id));
        return sp;
    }
    // The store kept its own copy.
    ReleaseValue(&value);
    return const_cast<uint8_t*>(at);
}

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VmContext*)
{
    uint32_t type = VM_TypeByte(word);
    // The immediate counts the extra entries, so 0 duplicates one entry.
    size_t count = VM_ImmediateUnsigned(word) + 1;
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL: {
        size_t block = count * ((type == VM_TYPE_DOUBLE || type == VM_TYPE_LONG) ? 8 : 4);
        // The whole block is copied at once and keeps its order: with a count of 2, the ints a, b
        // from the top down become a, b, a, b.
        std::memcpy(sp - block, sp, block);
        return sp - block;
    }
    case VM_TYPE_STRING:
        // Copying the pointer alone would leave two entries owning one text, and it would be freed
        // twice.
        for (size_t i = 0; i < count; i++)
            sp = PushText(sp, VmLoad<char*>(sp));
        return sp;
    case VM_TYPE_VARIABLE:
        for (size_t i = 0; i < count; i++) {
            ScriptValue copy;
            ShareValue(&copy, VmLoadValue(sp));
            sp -= sizeof(ScriptValue);
            StoreValue(sp, &copy);
        }
        return sp;
    default:
        return sp;
    }
}

// Replaces the top entry by its value in another type. The source is read completely before the
// target is written, because the two overlap on the stack.
uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    uint32_t from = VM_Type1(word);
    uint32_t to = VM_Type2(word);
    if (from > VM_TYPE_STRING || to > VM_TYPE_STRING) {
        VmError(ctx, "DoConv :: Execution Error");
        return sp;
    }

    ConvSource source{from};
    switch (from) {
    case VM_TYPE_DOUBLE:
        source.d = VmLoad<double>(sp);
        break;
    case VM_TYPE_FLOAT:
        source.f = VmLoad<float>(sp);
        break;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        source.i = VmLoad<int32_t>(sp);
        break;
    case VM_TYPE_LONG:
        source.l = VmLoad<int64_t>(sp);
        break;
    case VM_TYPE_STRING:
        source.s = VmLoad<char*>(sp);
        break;
    default: {
        // A variable is opened up here and treated as an entry of its content's type, so the
        // conversions below need no case for variables. Arrays and pointers have no conversion and
        // end in an error with the stack unchanged.
        ScriptValue value = VmLoadValue(sp);
        switch (value.Kind()) {
        case VALUE_REAL:
            source = {VM_TYPE_DOUBLE};
            source.d = value.real;
            break;
        case VALUE_STRING:
            source = {VM_TYPE_STRING};
            source.s = value.str;
            break;
        case VALUE_INT64:
            source = {VM_TYPE_LONG};
            source.l = value.i64;
            break;
        case VALUE_INT32:
            source = {VM_TYPE_INT};
            source.i = value.i32;
            break;
        case VALUE_UNDEFINED:
            source = {VM_TYPE_BOOL};
            source.i = value.i32;
            break;
        case VALUE_ARRAY:
            VmError(ctx, "illegal array use");
            return sp;
        case VALUE_PTR:
            VmError(ctx, "illegal pointer use");
            return sp;
        default:
            VmError(ctx, "Malformed variable");
            return sp;
        }
        break;
    }
    }

    // The entry's far end stays fixed while its size changes. From int to double the target is sp
    // + 4 - 8, four bytes lower; from double to int it is four bytes higher.
    uint8_t* target = sp + VmStackSize(from) - VmStackSize(to);
    bool truth = source.i != 0;
    switch (to) {
    case VM_TYPE_DOUBLE: {
        double d = 0;
        switch (source.type) {
        case VM_TYPE_DOUBLE:
            d = source.d;
            break;
        case VM_TYPE_FLOAT:
            d = TruncateToInt32(source.f);
            break;
        case VM_TYPE_INT:
            d = source.i;
            break;
        case VM_TYPE_LONG:
            d = static_cast<double>(source.l);
            break;
        case VM_TYPE_BOOL:
            d = truth ? 1.0 : 0.0;
            break;
        default:
            d = TextToDouble(source.s);
            // The new entry no longer refers to the text, so it is freed here. The other targets
            // do the same, except string, which keeps the pointer.
            FreeMemory(source.s);
            break;
        }
        VmStore(target, d);
        break;
    }
    case VM_TYPE_FLOAT: {
        float f = 0;
        switch (source.type) {
        case VM_TYPE_DOUBLE:
            f = static_cast<float>(source.d);
            break;
        case VM_TYPE_FLOAT:
            f = source.f;
            break;
        case VM_TYPE_INT:
            f = static_cast<float>(source.i);
            break;
        case VM_TYPE_LONG:
            f = static_cast<float>(source.l);
            break;
        case VM_TYPE_BOOL:
            f = truth ? 1.0f : 0.0f;
            break;
        default:
            f = static_cast<float>(TextToDouble(source.s));
            FreeMemory(source.s);
            break;
        }
        VmStore(target, f);
        break;
    }
    case VM_TYPE_INT:
    case VM_TYPE_BOOL: {
        int32_t i = 0;
        bool toBool = to == VM_TYPE_BOOL;
        switch (source.type) {
        case VM_TYPE_DOUBLE:
            // A real counts as true only above 0.5: 0.5 and all negative numbers give false, while
            // 0.6 gives true. The integer cases likewise need a value above 0, so -1 is false.
            i = toBool ? source.d > 0.5 : TruncateToInt32(source.d);
            break;
        case VM_TYPE_FLOAT:
            i = toBool ? source.f > 0.5f : TruncateToInt32(source.f);
            break;
        case VM_TYPE_INT:
            i = toBool ? source.i > 0 : source.i;
            break;
        case VM_TYPE_LONG:
            // Only the low 32 bits are kept, so 4294967297 becomes 1. There is no clamping as
            // there is for texts.
            i = toBool ? source.l > 0 : static_cast<int32_t>(static_cast<uint32_t>(source.l));
            break;
        case VM_TYPE_BOOL:
            i = truth ? 1 : 0;
            break;
        default:
            // Only the exact text "true" converts to true; "True" and "1" give false, as does
            // null.
            i = toBool ? (source.s != nullptr && std::strcmp(source.s, "true") == 0) : TextToInt32(source.s);
            FreeMemory(source.s);
            break;
        }
        VmStore(target, i);
        break;
    }
    case VM_TYPE_LONG: {
        int64_t l = 0;
        switch (source.type) {
        case VM_TYPE_DOUBLE:
            l = TruncateToInt64(source.d);
            break;
        case VM_TYPE_FLOAT:
            l = TruncateToInt64(source.f);
            break;
        case VM_TYPE_INT:
            l = source.i;
            break;
        case VM_TYPE_LONG:
            l = source.l;
            break;
        case VM_TYPE_BOOL:
            l = truth ? 1 : 0;
            break;
        default:
            // The text goes through the 32-bit conversion even though the result has 64 bits, so
            // numbers outside that range end at its bounds.
            l = TextToInt32(source.s);
            FreeMemory(source.s);
            break;
        }
        VmStore(target, l);
        break;
    }
    case VM_TYPE_VARIABLE: {
        // The kind word and the payload; the middle word stays as it was.
        ScriptValue value = VmLoadValue(target);
        // Saved because the assignments below replace the whole value, this word included; it is
        // put back before the store.
        uint32_t reserved = value.reserved;
        switch (source.type) {
        case VM_TYPE_DOUBLE:
            value = MakeReal(source.d);
            break;
        case VM_TYPE_FLOAT:
            value = MakeReal(source.f);
            break;
        case VM_TYPE_INT:
            value = MakeReal(source.i);
            break;
        case VM_TYPE_LONG:
            value = MakeReal(static_cast<double>(source.l));
            break;
        case VM_TYPE_BOOL:
            value = MakeReal(truth ? 1.0 : 0.0);
            break;
        default:
            value = MakeString(source.s);
            FreeMemory(source.s);
            break;
        }
        value.reserved = reserved;
        VmStoreValue(target, value);
        break;
    }
    default: {
        char* text = nullptr;
        switch (source.type) {
        case VM_TYPE_DOUBLE:
            // %g keeps six significant digits, so 1234567 becomes "1.23457e+06" and 0.5 becomes
            // "0.5".
            text = FormatText("%g", source.d);
            break;
        case VM_TYPE_FLOAT:
            text = FormatText("%g", static_cast<double>(source.f));
            break;
        case VM_TYPE_INT:
            text = FormatText("%d", source.i);
            break;
        case VM_TYPE_LONG:
            text = FormatText("%lld", static_cast<long long>(source.l));
            break;
        case VM_TYPE_BOOL:
            text = DuplicateString(truth ? "true" : "false");
            break;
        default:
            // The text itself is passed on, neither copied nor freed, and the new entry becomes
            // its owner.
            text = source.s;
            break;
        }
        VmStore(target, text);
        break;
    }
    }
    return target;
}

// Starts a with-loop: takes the target code off the stack, pushes a VmWithRecord in its place and
// makes the first instance self. DoWithEnd moves to the next instances and finally restores the
// saved self and other from that record.
uint8_t* DoWithBegin(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    int32_t target = VmLoad<int32_t>(sp);
    if (target == CODE_GLOBAL) {
        VmError(ctx, "Cannot use global in with statement");
        return sp;
    }
    if (target == CODE_LOCAL) {
        VmError(ctx, "Cannot use local in with statement");
        return sp;
    }

    // self and other must be saved before a branch below changes them. Null in the remaining
    // fields means that no further instance follows.
    VmWithRecord record{ctx->self, ctx->other, nullptr, nullptr, nullptr};
    // The record replaces the 4-byte target code, so its end lies where the code ended.
    uint8_t* slot = sp + 4 - VM_WITH_RECORD_SIZE;
    // The record is stored even when the body is skipped, so that DoWithEnd has one to take off;
    // with no instances in it, that only restores self and other.
    auto pushAndSkip = [&] {
        VmStore(slot, record);
        VmJump(ctx, word);
        return slot;
    };

    if (target == CODE_SELF || target == CODE_GLOBAL_OR_SELF) {
        // self stays as it is, and the body runs once with other naming the same instance.
        ctx->other = ctx->self;
        VmStore(slot, record);
        return slot;
    }
    if (target == CODE_OTHER) {
        // The two change places; the saved copies are used because ctx->self is overwritten first.
        ctx->self = record.savedOther;
        ctx->other = record.savedSelf;
        VmStore(slot, record);
        return slot;
    }
    if (target >= CODE_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        if (instance == nullptr || instance->markedForDeletion || instance->deactivated)
            return pushAndSkip();
        ctx->self = instance;
        ctx->other = record.savedSelf;
        VmStore(slot, record);
        return slot;
    }
    if (target < 0 && target != CODE_ALL)
        return pushAndSkip(); // noone and every code below local: nothing

    // All instances, or the instances of an object, in order i1 .. in.
    if (target != CODE_ALL && Object_Get(target) == nullptr)
        return pushAndSkip();
    // Both calls give a reference to a list that WithList_Clear empties, so whatever the loop
    // needs must be copied out before the clear.
    const std::vector<CInstance*>* found =
        target == CODE_ALL ? &WithList_CollectAll() : &WithList_CollectObject(target);
    size_t count = found->size();
    ctx->other = record.savedSelf;
    if (count == 0) {
        WithList_Clear();
        return pushAndSkip();
    }
    if (count == 2) {
        // Two instances need no array: the first runs now and the second waits in `next`. They run
        // in list order, unlike longer lists.
        ctx->self = (*found)[0];
        record.next = (*found)[1];
    } else if (count >= 3) {
        // The array holds null, i1 .. in-1; in runs first, then backwards.
        auto* array = static_cast<CInstance**>(MEM_ALLOC(sizeof(CInstance*) * count));
        for (size_t i = 0; i + 1 < count; i++)
            array[i + 1] = (*found)[i];
        // With three instances the array is null, i1, i2 and the cursor stands just past i2. i3
        // runs first, then DoWithEnd steps back to i2, i1 and the null entry, which ends the loop.
        record.instances = array;
        record.cursor = array + count;
        ctx->self = found->back();
    } else {
        ctx->self = (*found)[0];
    }
    WithList_Clear();
    VmStore(slot, record);
    return slot;
}

// Ends one pass of a with-loop. If an instance is left, it becomes self and control jumps back to
// the body, with the record still on the stack; otherwise the record is taken off and the outer
// self and other return.
uint8_t* DoWithEnd(uint32_t word, uint8_t* sp, const uint8_t*, VmContext* ctx)
{
    VmWithRecord record = VmLoad<VmWithRecord>(sp);
    // The break form skips the search for a next instance and goes straight to the clean-up, so
    // leaving early also frees the array.
    if (VM_TypeByte(word) != VM_POPENV_BREAK_TYPES) {
        if (record.instances != nullptr) {
            // The cursor points one past the next instance, so it is lowered before it is read.
            record.cursor--;
            if (*record.cursor != nullptr) {
                ctx->self = *record.cursor;
                // `record` is a local copy; without storing it back, the next pass would find the
                // old cursor and run the same instance again.
                VmStore(sp, record);
                VmJump(ctx, word);
                return sp;
            }
        } else if (record.next != nullptr) {
            ctx->self = record.next;
            // Cleared so that the next arrival here finds nothing left and ends the loop.
            record.next = nullptr;
            VmStore(sp, record);
            VmJump(ctx, word);
            return sp;
        }
    }
    // The record owns the array, and both the normal end and a break come through here, so it is
    // freed once.
    FreeMemory(record.instances);
    ctx->self = record.savedSelf;
    ctx->other = record.savedOther;
    return sp + VM_WITH_RECORD_SIZE;
}
