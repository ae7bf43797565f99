// Script arrays: reference-counted two-dimensional arrays shared by values.
//
// An element is addressed by one packed index row * 32000 + column. The
// owner is the value that may write in place while the array is shared;
// any other value writes in place only while it holds the array alone, and
// otherwise takes a copy first (copy on write).
#pragma once

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Value.h"

#include <cstdint>
#include <cstring>

/// One row: `length` elements in an engine block (null when empty). The
/// block has room for `capacity` elements when the row grew here (the slots
/// past the length hold no value yet: a write past the length makes the
/// slots up to it Real 0 first); a row made at its exact size elsewhere
/// leaves `capacity` 0.
struct ArrayRow
{
    int32_t length = 0;
    int32_t capacity = 0;
    ScriptValue* elements = nullptr;
};
static_assert(sizeof(ArrayRow) == 16);

struct ScriptArray
{
    int32_t count = 0;            // number of values that hold the array
    ArrayRow* rows = nullptr;     // row table, null while there are no rows
    ScriptValue* owner = nullptr; // the value that may write in place
    int32_t rowCount = 0;
};

/// The index value that means the script wrote no index (the whole value).
constexpr int32_t ARRAY_NO_INDEX = INT32_MIN;
/// Columns per row in a packed index.
constexpr int32_t ARRAY_ROW_STRIDE = 32000;

/// Packs a row and column into one index.
constexpr int32_t ArrayIndex(int32_t row, int32_t column)
{
    return row * ARRAY_ROW_STRIDE + column;
}

/// A new empty array: count 1, no rows, owned by `owner`.
ScriptArray* ScriptArray_New(ScriptValue* owner);

/// Drops `holder`'s reference; frees the array and its elements when it
/// was the last one. Used by the value release.
void ScriptArray_Release(ScriptArray* array, ScriptValue* holder);

/// A deep copy owned by `newOwner` (nested arrays are shared). Null gives null.
ScriptArray* ArrayCopy(const ScriptArray* array, ScriptValue* newOwner);

/// Reads an element (or, with ARRAY_NO_INDEX, the whole value) into
/// `result`, which is released first. An index out of range fills
/// ScriptError.ArrayIndexError, sets `result` to Real 0 and answers false.
bool ArrayGet(ScriptValue* result, ScriptValue* source, int32_t index);

/// Stores into an element of an array that `target` may write, growing the
/// rows and the row as needed. Negative indexes store nothing.
void ArraySetElement(ScriptValue* target, const ScriptValue& source, int32_t index);

/// Assignment to a variable with or without index (copy on write).
void ArraySet(ScriptValue* target, ScriptValue* source, int32_t index);

/// Makes the elements of `row` from its length up to and including `column`
/// (which lies inside the block: below its capacity) Real 0 and the row that
/// long. The in-place stores of the byte-code machine use it.
inline void ArrayRow_Extend(ArrayRow* row, int32_t column)
{
    // Most writes append one element: the gap before it is rare.
    // The count is set first, so that nothing but the gap's bounds is kept
    // across the rare fill.
    static_assert(VALUE_REAL == 0);
    int32_t length = row->length;
    row->length = column + 1;
    std::memset(static_cast<void*>(row->elements + column), 0, sizeof(ScriptValue));
    if (column > length) [[unlikely]]
        std::memset(static_cast<void*>(row->elements + length), 0,
                    sizeof(ScriptValue) * static_cast<size_t>(column - length));
}

/// Compiled code's element for writing: makes `value` an array it may write,
/// grows it, and answers the element (null for a negative index).
ScriptValue* ArrayElementRef(ScriptValue* value, int32_t index);
