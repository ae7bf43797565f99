// Script values: the 16-byte value of every variable, argument, result,
// array element and constant of the script language, with its copy and
// release rules, conversions, text forms and equality.
//
// A ScriptValue is a plain record: whoever holds one releases it
// (ReleaseValue). Strings are owned UTF-8 texts in engine blocks: every
// copy duplicates the text. Arrays are shared and reference-counted
// (Code_Array.h).
#pragma once

#include "Files/Code/Code_Error.h"
#include "Platform/HandleTable.h"

#include <cstddef>
#include <cstdint>

struct ScriptArray;
class tagIConsole;

/// The kind of a value: the low 24 bits of its kind word.
enum ValueKind : uint32_t
{
    VALUE_REAL = 0,      // double
    VALUE_STRING = 1,    // owned text, may be null
    VALUE_ARRAY = 2,     // shared ScriptArray, may be null
    VALUE_INT64 = 3,     // signed 64-bit integer
    VALUE_INT32 = 4,     // signed 32-bit integer (low half of the payload)
    VALUE_UNDEFINED = 5, // no payload
    VALUE_PTR = 6,       // Pointer: a handle (Platform/HandleTable.h), never an address
};

constexpr uint32_t VALUE_KIND_MASK = 0x00ffffff;
/// Marks in the kind word of a Real list element: the id of a nested list
/// or map. Whole-value copies carry them; kind tests mask them off.
constexpr uint32_t VALUE_MARK_LIST = 0x40000000;
constexpr uint32_t VALUE_MARK_MAP = 0x80000000;

struct ScriptValue
{
    union
    {
        double real;
        char* str;
        ScriptArray* arr;
        int64_t i64 = 0;
        int32_t i32;
        ScriptHandle handle; // Pointer values (low half of the payload)
    };
    uint32_t reserved = 0;           // carried by whole-value copies, never read
    uint32_t kind = VALUE_UNDEFINED; // ValueKind in the low 24 bits, marks on top

    ValueKind Kind() const { return static_cast<ValueKind>(kind & VALUE_KIND_MASK); }

    /// Compiled code's element for reading (Code_Array.cpp): the element at
    /// a packed index, or null after a fatal "out of bounds" report.
    ScriptValue* operator[](int32_t index);
};
static_assert(sizeof(ScriptValue) == 16);

/// Reals compare equal when they differ by less than this (1e-10 at start).
extern double MathEpsilon;

// ---------------------------------------------------------------------------
// Making values
// ---------------------------------------------------------------------------

inline ScriptValue MakeReal(double value)
{
    ScriptValue v;
    v.real = value;
    v.kind = VALUE_REAL;
    return v;
}

inline ScriptValue MakeInt32(int32_t value)
{
    ScriptValue v;
    v.i64 = 0;
    v.i32 = value;
    v.kind = VALUE_INT32;
    return v;
}

inline ScriptValue MakeInt64(int64_t value)
{
    ScriptValue v;
    v.i64 = value;
    v.kind = VALUE_INT64;
    return v;
}

/// A Pointer value holding a handle (or HANDLE_NULL, HANDLE_INVALID, or any
/// number a script made: it names nothing until Handle_Get accepts it).
inline ScriptValue MakePointer(ScriptHandle handle)
{
    ScriptValue v;
    v.i64 = 0;
    v.handle = handle;
    v.kind = VALUE_PTR;
    return v;
}

inline ScriptValue MakeUndefined()
{
    return ScriptValue{};
}

/// A String value holding a new copy of `text` (null gives a null text).
ScriptValue MakeString(const char* text);

// ---------------------------------------------------------------------------
// Copy and release
// ---------------------------------------------------------------------------

/// ReleaseValue of a String or an Array: frees the text or drops the array
/// reference; the value becomes Undefined.
void ReleaseOwningValue(ScriptValue* value);

/// Frees what the value owns; the value becomes Undefined. Most values own
/// nothing, so only Strings and Arrays leave this inline part.
inline void ReleaseValue(ScriptValue* value)
{
    ValueKind kind = value->Kind();
    if (kind == VALUE_STRING || kind == VALUE_ARRAY) {
        ReleaseOwningValue(value);
        return;
    }
    value->i64 = 0;
    value->kind = VALUE_UNDEFINED;
}

/// The release compiled code performs on its String and Array temporaries:
/// frees the text or drops the array reference; the kind word is left to
/// the caller.
void ReleaseValueContents(ScriptValue* value);

/// The engine copy: texts duplicated (reusing the target's text block when
/// big enough), arrays deep-copied with the target as owner. The target must
/// be released or hold a String.
void CopyValue(ScriptValue* target, const ScriptValue& source);

/// The sharing copy used by assignments and element reads: texts
/// duplicated, arrays shared (count plus one; the target becomes the owner
/// of an ownerless array). The target must be released.
void ShareValue(ScriptValue* target, const ScriptValue& source);

/// A copy of `text` in a new engine block; null gives null.
char* DuplicateString(const char* text);

/// A new engine block holding `a` followed by `b` (a null side counts as
/// absent; null when both are null). The caller owns the result.
char* ConcatStrings(const char* a, const char* b);
/// `text` repeated `count` times in an engine block (the empty text for a
/// count of 0 or less, or a null or empty text); never null. A result too
/// long for one block ends in the allocator's out-of-memory report.
char* RepeatString(const char* text, int64_t count);

// ---------------------------------------------------------------------------
// Conversions (errors go through RunError, naming the current built-in)
// ---------------------------------------------------------------------------

double ValueToReal(const ScriptValue& value);

/// Truncation toward zero as the processor's conversion gives it: a value
/// that does not fit a signed 64-bit integer (NaN included) gives the most
/// negative one, never undefined behaviour.
int64_t TruncateToInt64(double value);
/// The same to 32 bits: a value that does not fit (NaN included) gives the
/// most negative 32-bit integer.
inline int32_t TruncateToInt32(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
int64_t ValueToInt64(const ScriptValue& value);
/// The conversion of the built-in ptr: the low 32 bits of a number (a Real
/// truncated), of a String read as hexadecimal, or of a Pointer. The answer
/// is a handle value, not an address: a made-up number names nothing until
/// Handle_Get accepts it.
ScriptHandle ValueToPointer(const ScriptValue& value);

// ---------------------------------------------------------------------------
// Text forms
// ---------------------------------------------------------------------------

/// A growing text in an engine block: `start` holds `used` characters and
/// a terminator within `capacity` bytes.
struct TextBuffer
{
    char* start = nullptr;
    size_t used = 0;
    size_t capacity = 0;
};

/// Appends text, doubling the capacity (or more) when it runs out.
void AppendToBuffer(TextBuffer* buffer, const char* text);

/// Arrays nest at most this deep in a value's text and dump forms (and in
/// JSON text, Function_Json.h); a deeper array is written as
/// VALUE_TEXT_TOO_DEEP, and an array met again inside itself as
/// VALUE_TEXT_CYCLE, so the forms of every value end.
constexpr int32_t VALUE_NESTING_MAX = 256;
constexpr char VALUE_TEXT_TOO_DEEP[] = "<nested too deep>";
constexpr char VALUE_TEXT_CYCLE[] = "<cycle>";

/// Appends the value's text: whole reals as integers, others with two
/// decimals, "NaN", "undefined", arrays as "{ { 1,2 },  }" (with the
/// markers above for cycles and for arrays nested too deep).
void ValueToText(TextBuffer* buffer, const ScriptValue& value);

/// Frees the buffer's block and empties it.
void TextBuffer_Free(TextBuffer* buffer);

/// Prints the value's dump form on a console, piece by piece (arrays with
/// the markers of ValueToText).
void PrintScriptValue(tagIConsole* console, const ScriptValue& value);

// ---------------------------------------------------------------------------
// Equality
// ---------------------------------------------------------------------------

/// Kinds must match; reals within MathEpsilon; texts byte for byte; arrays
/// are never equal, not even to themselves.
bool ValueEquals(const ScriptValue& a, const ScriptValue& b);
