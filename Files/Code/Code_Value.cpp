/*
 * Creates, releases, copies, shares, converts, prints and compares tagged script values. The kind
 * of a value tells which payload member is live, so nearly every operation first switches on it.
 * Texts belong to a single value and are duplicated, while ShareValue lets several values refer to
 * one counted array. Text and console output walk nested arrays recursively, with an ArrayPath
 * passed down to stop cycles and excessive depth. Conversions report unsuitable kinds through
 * RunError and then still return a zero or null result.
 */
#include "Files/Code/Code_Value.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Platform/MemoryManager.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Absolute tolerance ValueEquals applies to reals: 1.0 and 1.00000000001 count as equal, since
// they differ by about 1e-11.
double MathEpsilon = 1e-10;

namespace {

// Doubles at or beyond these bounds do not fit a signed 64-bit integer.
constexpr double INT64_LIMIT = 9223372036854775808.0; // 2^63

// A number needs at most this many characters ("%.2f" of the largest double).
constexpr size_t NUMBER_TEXT_MAX = 400;

// The text of a Pointer value: its 32 bits as the C library's "%p" writes a
// pointer ("(nil)" for the null pointer). A handle is not an address, so it
// is written from its number.
void PointerText(ScriptHandle handle, char* text, size_t size)
{
    if (handle == HANDLE_NULL)
        std::snprintf(text, size, "(nil)");
    else
        std::snprintf(text, size, "0x%" PRIx32, static_cast<uint32_t>(handle));
}

} // namespace

int64_t TruncateToInt64(double value)
{
    // The test is negated so that NaN, which fails both comparisons, is caught too; casting it or
    // an out-of-range double would be undefined. Exactly -2^63 also lands here and still gets its
    // true value.
    if (!(value > -INT64_LIMIT && value < INT64_LIMIT))
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

ScriptValue MakeString(const char* text)
{
    ScriptValue v;
    // The value gets its own copy, so the caller keeps ownership of the argument. A null text
    // gives a string value with a null pointer.
    v.str = DuplicateString(text);
    v.kind = VALUE_STRING;
    return v;
}

void ReleaseOwningValue(ScriptValue* value)
{
    if (value->Kind() == VALUE_STRING)
        FreeMemory(value->str);
    else if (value->Kind() == VALUE_ARRAY && value->arr != nullptr)
        ScriptArray_Release(value->arr, value);
    // Clearing payload and kind leaves a plain undefined value, so releasing it a second time does
    // nothing.
    value->i64 = 0;
    value->kind = VALUE_UNDEFINED;
}

// Unlike ReleaseOwningValue this keeps the kind and leaves numbers untouched; only the owned
// pointer is nulled, so no stale block stays reachable through the value.
void ReleaseValueContents(ScriptValue* value)
{
    switch (value->Kind()) {
    case VALUE_STRING:
        FreeMemory(value->str);
        value->str = nullptr;
        break;
    case VALUE_ARRAY:
        if (value->arr != nullptr)
            ScriptArray_Release(value->arr, value);
        value->arr = nullptr;
        break;
    default:
        break;
    }
}

void CopyValue(ScriptValue* target, const ScriptValue& source)
{
    // The target's old text block may be reused or must be freed.
    char* oldText = target->Kind() == VALUE_STRING ? target->str : nullptr;
    // The old text had to be picked up before this point: from here on Kind() describes the new
    // contents, and the union no longer tells what the target held.
    target->kind = source.kind;
    target->reserved = source.reserved;

    switch (source.Kind()) {
    case VALUE_REAL:
    case VALUE_INT64:
    case VALUE_INT32:
    case VALUE_PTR:
        FreeMemory(oldText);
        target->i64 = source.i64;
        break;
    case VALUE_STRING:
        if (source.str == nullptr) {
            FreeMemory(oldText);
            target->str = nullptr;
        } else {
            size_t length = std::strlen(source.str) + 1;
            // The old block is kept when it is big enough: one of 16 bytes takes "hello", which
            // needs 6 with its terminator, without a new allocation. This also covers copying a
            // string value onto itself, where freeing the old block would destroy the source.
            if (oldText == nullptr || MemoryManager::GetSize(oldText) < length) {
                FreeMemory(oldText);
                oldText = static_cast<char*>(MEM_ALLOC(length));
            }
            // Source and destination are the same block when a value is copied onto itself, which
            // memcpy would not allow.
            std::memmove(oldText, source.str, length);
            target->str = oldText;
        }
        break;
    case VALUE_ARRAY:
        FreeMemory(oldText);
        target->arr = ArrayCopy(source.arr, target);
        break;
    case VALUE_UNDEFINED:
        FreeMemory(oldText);
        target->i64 = 0;
        break;
    default:
        // Kinds above 6 do not exist; nothing is copied.
        FreeMemory(oldText);
        break;
    }
}

// Overwrites the target without looking at its old contents, so the target must not own a text or
// an array when this is called. Strings are still duplicated; only arrays are really shared.
void ShareValue(ScriptValue* target, const ScriptValue& source)
{
    target->kind = source.kind;
    target->reserved = source.reserved;
    switch (source.Kind()) {
    case VALUE_REAL:
    case VALUE_INT64:
    case VALUE_INT32:
    case VALUE_PTR:
        target->i64 = source.i64;
        break;
    case VALUE_STRING:
        target->str = DuplicateString(source.str);
        break;
    case VALUE_ARRAY:
        target->arr = source.arr;
        // Each sharer adds one reference. An array that already has an owner keeps it; one without
        // takes this target, so the owner is a value's address and moving that value matters.
        if (source.arr != nullptr) {
            source.arr->count++;
            if (source.arr->owner == nullptr)
                source.arr->owner = target;
        }
        break;
    default:
        target->i64 = 0;
        break;
    }
}

char* DuplicateString(const char* text)
{
    // Null stays null rather than becoming an empty text, so callers can still tell the two apart.
    if (text == nullptr)
        return nullptr;
    size_t length = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MEM_ALLOC_NOZERO(length));
    std::memcpy(copy, text, length);
    return copy;
}

// The result is a fresh block the caller must free, even when one side is null and the other is
// merely duplicated. Two nulls give null.
char* ConcatStrings(const char* a, const char* b)
{
    if (a == nullptr)
        return DuplicateString(b);
    if (b == nullptr)
        return DuplicateString(a);
    size_t lengthA = std::strlen(a);
    size_t lengthB = std::strlen(b);
    auto* joined = static_cast<char*>(MEM_ALLOC_NOZERO(lengthA + lengthB + 1));
    std::memcpy(joined, a, lengthA);
    // The extra byte brings over the terminator of the second text.
    std::memcpy(joined + lengthA, b, lengthB + 1);
    return joined;
}

// "ab" repeated 3 times has a total of 6, so 7 bytes are allocated and the terminator goes to
// index 6. A null or empty text, or a count of 0 or less, gives a newly allocated empty text
// instead of null.
char* RepeatString(const char* text, int64_t count)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    if (count <= 0 || length == 0)
        return DuplicateString("");
    // A text too long for one block ends in the allocator's out-of-memory
    // report, never in a product that wraps.
    size_t total = static_cast<uint64_t>(count) > MEMORY_MAX_BLOCK / length ? MEMORY_MAX_BLOCK
                                                                            : static_cast<size_t>(count) * length;
    auto* repeated = static_cast<char*>(MEM_ALLOC_NOZERO(total + 1));
    for (int64_t i = 0; i < count; i++)
        std::memcpy(repeated + static_cast<size_t>(i) * length, text, length);
    repeated[total] = '\0';
    return repeated;
}

double ValueToReal(const ScriptValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
        return value.real;
    case VALUE_STRING:
        // Only a leading number is read: "12abc" gives 12 and a text without one gives 0.
        return value.str != nullptr ? std::atof(value.str) : 0.0;
    case VALUE_INT32:
        return value.i32;
    case VALUE_INT64: {
        double converted = static_cast<double>(value.i64);
        // Converting back shows whether precision was lost: 2^53 + 1 becomes 2^53 as a double and
        // so raises the error. The limit is tested first because values near INT64_MAX round up to
        // 2^63, which cannot be cast back.
        if (converted >= INT64_LIMIT || static_cast<int64_t>(converted) != value.i64)
            RunError("%s conversion results in loss of data", ScriptError.CurrentBuiltinName);
        return converted;
    }
    case VALUE_PTR:
        // A handle fits 32 bits: the double always holds it exactly.
        return value.handle;
    default:
        RunError("%s argument incorrect type", ScriptError.CurrentBuiltinName);
        return 0.0;
    }
}

int64_t ValueToInt64(const ScriptValue& value)
{
    switch (value.Kind()) {
    case VALUE_REAL:
        // The fraction is dropped toward zero, so -2.7 gives -2.
        return TruncateToInt64(value.real);
    case VALUE_STRING:
        // Reading stops at the first character that is not a decimal digit: "12.9" gives 12 and
        // "0x10" gives 0.
        return value.str != nullptr ? std::strtoll(value.str, nullptr, 10) : 0;
    case VALUE_INT64:
        return value.i64;
    case VALUE_INT32:
        return value.i32;
    case VALUE_PTR:
        return value.handle;
    default:
        RunError("%s argument incorrect type", ScriptError.CurrentBuiltinName);
        return 0;
    }
}

ScriptHandle ValueToPointer(const ScriptValue& value)
{
    uint64_t bits = 0;
    switch (value.Kind()) {
    case VALUE_REAL:
        bits = static_cast<uint64_t>(TruncateToInt64(value.real));
        break;
    case VALUE_STRING:
        // Texts are read as hexadecimal with or without a prefix: "10" gives 16, and the "0x" form
        // PointerText writes leads back to the same handle.
        bits = value.str != nullptr ? std::strtoull(value.str, nullptr, 16) : 0;
        break;
    case VALUE_INT64:
        bits = static_cast<uint64_t>(value.i64);
        break;
    case VALUE_INT32:
        return value.i32;
    case VALUE_PTR:
        return value.handle;
    default:
        RunError("%s argument incorrect type", ScriptError.CurrentBuiltinName);
        return HANDLE_NULL;
    }
    // Only the low 32 bits survive: 0x100000005 becomes 5. A NaN real, truncated to INT64_MIN,
    // becomes 0.
    return static_cast<ScriptHandle>(static_cast<uint32_t>(bits));
}

// `used` leaves out the terminator, so the next append overwrites it. The text must not lie inside
// the buffer itself, since growing may move the block.
void AppendToBuffer(TextBuffer* buffer, const char* text)
{
    size_t length = std::strlen(text);
    size_t need = buffer->used + length + 1;
    if (buffer->capacity < need) {
        // With capacity 8 and 5 characters used, appending 6 needs 12 bytes, so doubling to 16
        // suffices. From a capacity of 0, or for a long text, doubling falls short and the needed
        // size is taken instead.
        size_t grown = buffer->capacity * 2;
        if (grown < need)
            grown = need + 1;
        buffer->start = static_cast<char*>(MEM_REALLOC(buffer->start, grown));
        buffer->capacity = grown;
    }
    std::memcpy(buffer->start + buffer->used, text, length + 1);
    buffer->used += length;
}

namespace {

// The arrays a text or dump form is inside of, outermost first: an array
// met again among them holds itself and is not entered again, and no more
// than VALUE_NESTING_MAX are entered, so the forms of any value end and
// take a bounded part of the machine's stack.
struct ArrayPath
{
    // Only the first `depth` entries are set; the rest are uninitialised and must not be read.
    const ScriptArray* arrays[VALUE_NESTING_MAX];
    int32_t depth = 0;

    // The marker text for an array that is not entered, or null to enter it.
    const char* Refusal(const ScriptArray* array) const
    {
        // Only enclosing arrays are compared, so an array that appears twice side by side is
        // written out twice and not taken for a cycle.
        for (int32_t i = 0; i < depth; i++)
            if (arrays[i] == array)
                return VALUE_TEXT_CYCLE;
        return depth >= VALUE_NESTING_MAX ? VALUE_TEXT_TOO_DEEP : nullptr;
    }
};

// The text of a value that is not an array (kept out of the array walk, so
// its number buffer takes no room on each level of it).
[[gnu::noinline]] void PlainValueToText(TextBuffer* buffer, const ScriptValue& value)
{
    char number[NUMBER_TEXT_MAX];
    switch (value.Kind()) {
    case VALUE_REAL:
        if (std::isnan(value.real))
            AppendToBuffer(buffer, "NaN");
        else {
            // Whole numbers lose their decimals: 3.0 gives "3", while 3.14159 gives "3.14". The
            // magnitude test keeps out the INT64_MIN fallback, which would otherwise equal a real
            // of -2^63 by value.
            int64_t whole = TruncateToInt64(value.real);
            if (std::fabs(value.real) < INT64_LIMIT && static_cast<double>(whole) == value.real)
                std::snprintf(number, sizeof number, "%" PRId64, whole);
            else
                std::snprintf(number, sizeof number, "%.2f", value.real);
            AppendToBuffer(buffer, number);
        }
        break;
    case VALUE_STRING:
        if (value.str != nullptr)
            AppendToBuffer(buffer, value.str);
        break;
    case VALUE_INT64:
        std::snprintf(number, sizeof number, "%" PRId64, value.i64);
        AppendToBuffer(buffer, number);
        break;
    case VALUE_INT32:
        std::snprintf(number, sizeof number, "%d", value.i32);
        AppendToBuffer(buffer, number);
        break;
    case VALUE_UNDEFINED:
        AppendToBuffer(buffer, "undefined");
        break;
    case VALUE_PTR:
        PointerText(value.handle, number, sizeof number);
        AppendToBuffer(buffer, number);
        break;
    default:
        break;
    }
}

void ArrayToText(TextBuffer* buffer, const ScriptArray* array, ArrayPath* path)
{
    if (const char* refusal = array != nullptr ? path->Refusal(array) : nullptr) {
        AppendToBuffer(buffer, refusal);
        return;
    }
    // A single row holding 1 and 2 comes out as "{ { 1,2 },  }", since the separator follows each
    // row, including the last. A null array gives just the two braces.
    AppendToBuffer(buffer, "{ ");
    if (array != nullptr) {
        path->arrays[path->depth++] = array;
        for (int32_t r = 0; r < array->rowCount; r++) {
            const ArrayRow& row = array->rows[r];
            AppendToBuffer(buffer, "{ ");
            for (int32_t c = 0; c < row.length; c++) {
                if (c > 0)
                    AppendToBuffer(buffer, ",");
                const ScriptValue& element = row.elements[c];
                if (element.Kind() == VALUE_ARRAY)
                    ArrayToText(buffer, element.arr, path);
                else
                    PlainValueToText(buffer, element);
            }
            AppendToBuffer(buffer, " }, ");
        }
        // Pairs with the push above, so that the path again holds only the arrays around this one.
        // A refused array returned before its push and needs no pop.
        path->depth--;
    }
    AppendToBuffer(buffer, " }");
}

// The walk's path lives here, so that texts of other values do not make
// room for it.
[[gnu::noinline]] void StartArrayToText(TextBuffer* buffer, const ScriptArray* array)
{
    ArrayPath path;
    ArrayToText(buffer, array, &path);
}

} // namespace

void ValueToText(TextBuffer* buffer, const ScriptValue& value)
{
    if (value.Kind() != VALUE_ARRAY) {
        PlainValueToText(buffer, value);
        return;
    }
    StartArrayToText(buffer, value.arr);
}

void TextBuffer_Free(TextBuffer* buffer)
{
    FreeMemory(buffer->start);
    *buffer = TextBuffer{};
}

namespace {

// Caps the rows shown per array and the elements shown per row on the console; ValueToText does
// not shorten arrays.
constexpr int32_t DUMP_LIMIT = 30;

[[gnu::noinline]] void PrintPlainValue(tagIConsole* console, const ScriptValue& value)
{
    char number[NUMBER_TEXT_MAX];
    // The whole kind word decides: a marked value prints nothing.
    switch (value.kind) {
    case VALUE_REAL:
        // The range test comes before the cast, which would be undefined beyond 32 bits. So 3.0
        // prints as 3, but 3e9 goes through "%f" and prints 3000000000.000000. NaN fails the
        // comparisons and takes that path too.
        if (value.real >= INT32_MIN && value.real <= INT32_MAX && value.real == std::nearbyint(value.real))
            console->Output("%d", static_cast<int32_t>(value.real));
        else
            console->Output("%f", value.real);
        break;
    case VALUE_STRING:
        console->Output("\"%s\"", value.str != nullptr ? value.str : "");
        break;
    case VALUE_INT64:
        console->Output("%" PRId64, value.i64);
        break;
    case VALUE_INT32:
        console->Output("%d", value.i32);
        break;
    case VALUE_UNDEFINED:
        console->Output("undefined");
        break;
    case VALUE_PTR:
        PointerText(value.handle, number, sizeof number);
        console->Output("%s", number);
        break;
    default:
        break;
    }
}

void PrintArray(tagIConsole* console, const ScriptArray* array, ArrayPath* path)
{
    if (const char* refusal = array != nullptr ? path->Refusal(array) : nullptr) {
        console->Output("%s", refusal);
        return;
    }
    console->Output("{ ");
    int32_t rows = array != nullptr ? array->rowCount : 0;
    if (array != nullptr)
        path->arrays[path->depth++] = array;
    for (int32_t r = 0; r < rows && r < DUMP_LIMIT; r++) {
        const ArrayRow& row = array->rows[r];
        console->Output("{ ");
        for (int32_t c = 0; c < row.length && c < DUMP_LIMIT; c++) {
            if (c > 0)
                console->Output(" ,");
            const ScriptValue& element = row.elements[c];
            // The whole kind word is compared here as well, so an array element with a marked kind
            // goes to PrintPlainValue and prints nothing.
            if (element.kind == VALUE_ARRAY)
                PrintArray(console, element.arr, path);
            else
                PrintPlainValue(console, element);
        }
        // A row of 31 elements prints 30 and then the dots; one of exactly 30 prints no dots.
        if (row.length > DUMP_LIMIT)
            console->Output(" ... ");
        console->Output("},  ");
    }
    if (array != nullptr)
        path->depth--;
    if (rows > DUMP_LIMIT)
        console->Output(" ... ");
    console->Output(" }");
}

[[gnu::noinline]] void StartPrintArray(tagIConsole* console, const ScriptArray* array)
{
    ArrayPath path;
    PrintArray(console, array, &path);
}

} // namespace

void PrintScriptValue(tagIConsole* console, const ScriptValue& value)
{
    if (value.kind != VALUE_ARRAY) {
        PrintPlainValue(console, value);
        return;
    }
    StartPrintArray(console, value.arr);
}

bool ValueEquals(const ScriptValue& a, const ScriptValue& b)
{
    // Nothing is converted for the comparison: an int32 1 and a real 1.0 are unequal.
    if (a.Kind() != b.Kind())
        return false;
    switch (a.Kind()) {
    case VALUE_REAL:
        // A NaN difference fails this test, so NaN does not equal itself.
        return std::fabs(a.real - b.real) < MathEpsilon;
    case VALUE_STRING:
        // Covers two null texts as well as a shared pointer; after it, a single null means
        // unequal, and strcmp gets two real texts.
        if (a.str == b.str)
            return true;
        if (a.str == nullptr || b.str == nullptr)
            return false;
        return std::strcmp(a.str, b.str) == 0;
    case VALUE_UNDEFINED:
        return true;
    case VALUE_INT64:
        return a.i64 == b.i64;
    case VALUE_INT32:
        return a.i32 == b.i32;
    case VALUE_PTR:
        return a.handle == b.handle;
    // Arrays end up here, so ValueEquals answers false for them even when both sides refer to the
    // same array.
    default:
        return false;
    }
}
