#include "Files/Code/Code_Array.h"

#include "Files/Code/Code_Error.h"
#include "Platform/MemoryManager.h"

#include <vector>

namespace {

void SplitIndex(int32_t index, int32_t* row, int32_t* column)
{
    *row = index / ARRAY_ROW_STRIDE;
    *column = index % ARRAY_ROW_STRIDE;
}

// True when `value` may write into its array in place.
bool MayWriteInPlace(const ScriptValue* value)
{
    return value->arr->owner == value || value->arr->count == 1;
}

// Drops the hold `holder` had on the array; true when it was the last.
bool DropHold(ScriptArray* array, const ScriptValue* holder)
{
    array->count--;
    if (array->owner == holder)
        array->owner = nullptr;
    return array->count < 1;
}

// Frees an array its last holder let go of, and every array that only its
// elements held, in turn. The arrays freed this way wait in a list instead
// of being freed from inside the release of their holder, so a chain nested
// any depth takes no more of the machine's stack than a flat array.
void FreeArray(ScriptArray* first)
{
    std::vector<ScriptArray*> pending;
    for (ScriptArray* array = first; array != nullptr;) {
        for (int32_t r = 0; r < array->rowCount; r++) {
            ArrayRow& row = array->rows[r];
            ScriptValue* end = row.elements + (row.length > 0 ? row.length : 0);
            for (ScriptValue* at = row.elements; at != end; at++) {
                // The elements' block is freed next: only what they own
                // needs letting go (texts and arrays, kinds 1 and 2).
                ScriptValue& element = *at;
                ValueKind kind = element.Kind();
                static_assert(VALUE_ARRAY == VALUE_STRING + 1);
                if (static_cast<uint32_t>(kind) - VALUE_STRING > VALUE_ARRAY - VALUE_STRING) [[likely]]
                    continue;
                if (kind == VALUE_STRING)
                    ReleaseOwningValue(&element);
                else if (kind == VALUE_ARRAY && element.arr != nullptr && DropHold(element.arr, &element))
                    pending.push_back(element.arr);
            }
            FreeMemory(row.elements);
        }
        FreeMemory(array->rows);
        FreeMemory(array);
        array = nullptr;
        if (!pending.empty()) {
            array = pending.back();
            pending.pop_back();
        }
    }
}

// The block size of `needed` items in a block holding `used`: half again as
// many as used at least, so that filling an array one element at a time
// stays linear.
size_t GrownSize(int32_t used, int32_t needed, size_t itemSize)
{
    size_t bytes = itemSize * static_cast<size_t>(needed);
    size_t grown = bytes + itemSize * static_cast<size_t>(used / 2);
    return grown > MEMORY_MAX_BLOCK ? bytes : grown;
}

// Grows the row table to `row` + 1 rows when needed (new rows empty: the
// table grows zero-filled).
void GrowRows(ScriptArray* array, int32_t row)
{
    if (row < array->rowCount)
        return;
    size_t bytes = sizeof(ArrayRow) * static_cast<size_t>(row + 1);
    if (MemoryManager::GetSize(array->rows) < bytes)
        array->rows =
            static_cast<ArrayRow*>(MEM_REALLOC(array->rows, GrownSize(array->rowCount, row + 1, sizeof(ArrayRow))));
    array->rowCount = row + 1;
}

// Grows a row to `column` + 1 elements when needed (new elements Real 0).
// The block grows without zero fill: only the slots the row takes in are
// made Real 0.
void GrowRow(ArrayRow* row, int32_t column)
{
    if (column < row->length)
        return;
    if (column >= row->capacity) {
        size_t bytes = GrownSize(row->length, column + 1, sizeof(ScriptValue));
        row->elements = static_cast<ScriptValue*>(MEM_GROW(row->elements, bytes));
        row->capacity = static_cast<int32_t>(MemoryManager::GetSize(row->elements) / sizeof(ScriptValue));
    }
    ArrayRow_Extend(row, column);
}

void RecordIndexError(const ScriptArray* array, int32_t row, int32_t column)
{
    ScriptError.ArrayIndexError.failed = true;
    ScriptError.ArrayIndexError.row = row;
    ScriptError.ArrayIndexError.column = column;
    ScriptError.ArrayIndexError.rowCount = array != nullptr ? array->rowCount : 0;
    ScriptError.ArrayIndexError.rowLength =
        (array != nullptr && row >= 0 && row < array->rowCount) ? array->rows[row].length : -1;
}

// Makes `value` hold an array it may write: a new one when it holds none,
// a copy when the array is shared and not its own. Taking the copy lets go
// of the shared array, so its count falls by one and it is freed once its
// other holders let go of it too.
void MakeWritable(ScriptValue* value)
{
    if (value->Kind() != VALUE_ARRAY || value->arr == nullptr) {
        ReleaseValue(value);
        value->kind = VALUE_ARRAY;
        value->arr = ScriptArray_New(value);
    } else if (!MayWriteInPlace(value)) {
        ScriptArray* shared = value->arr;
        value->arr = ArrayCopy(shared, value);
        ScriptArray_Release(shared, value);
    }
}

} // namespace

ScriptArray* ScriptArray_New(ScriptValue* owner)
{
    auto* array = static_cast<ScriptArray*>(MEM_ALLOC(sizeof(ScriptArray)));
    array->count = 1;
    array->owner = owner;
    return array;
}

void ScriptArray_Release(ScriptArray* array, ScriptValue* holder)
{
    if (DropHold(array, holder))
        FreeArray(array);
}

ScriptArray* ArrayCopy(const ScriptArray* array, ScriptValue* newOwner)
{
    if (array == nullptr)
        return nullptr;

    auto* copy = static_cast<ScriptArray*>(MEM_ALLOC(sizeof(ScriptArray)));
    copy->count = 1;
    copy->owner = newOwner;
    copy->rowCount = array->rowCount;
    if (array->rowCount > 0)
        copy->rows = static_cast<ArrayRow*>(MEM_ALLOC(sizeof(ArrayRow) * static_cast<size_t>(array->rowCount)));

    for (int32_t r = 0; r < array->rowCount; r++) {
        const ArrayRow& from = array->rows[r];
        if (from.length <= 0)
            continue;
        ArrayRow& to = copy->rows[r];
        to.length = from.length;
        to.capacity = from.length;
        to.elements = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(from.length)));
        // Texts are duplicated; nested arrays are shared, not copied.
        for (int32_t c = 0; c < from.length; c++)
            ShareValue(&to.elements[c], from.elements[c]);
    }
    return copy;
}

bool ArrayGet(ScriptValue* result, ScriptValue* source, int32_t index)
{
    if (source->Kind() != VALUE_ARRAY) {
        if (index != ARRAY_NO_INDEX)
            RunError("trying to index a variable which is not an array");
        ReleaseValue(result);
        ShareValue(result, *source);
        return true;
    }

    ScriptArray* array = source->arr;
    if (index == ARRAY_NO_INDEX) {
        if (array != nullptr && array->owner == nullptr)
            array->owner = source;
        ReleaseValue(result);
        ShareValue(result, *source);
        return true;
    }

    int32_t row, column;
    SplitIndex(index, &row, &column);
    if (array != nullptr) {
        if (array->owner == nullptr)
            array->owner = source;
        if (row >= 0 && row < array->rowCount && column >= 0 && column < array->rows[row].length) {
            ReleaseValue(result);
            ShareValue(result, array->rows[row].elements[column]);
            return true;
        }
    }

    RecordIndexError(array, row, column);
    ReleaseValue(result);
    *result = MakeReal(0.0);
    return false;
}

void ArraySetElement(ScriptValue* target, const ScriptValue& source, int32_t index)
{
    ScriptArray* array = target->arr;
    int32_t row, column;
    SplitIndex(index, &row, &column);

    if (row >= 0)
        GrowRows(array, row);
    if (row < 0 || column < 0) {
        RecordIndexError(array, row, column);
        return;
    }
    ArrayRow& slots = array->rows[row];
    GrowRow(&slots, column);

    ScriptValue* element = &slots.elements[column];
    // Read the source before releasing the old element: they may be one.
    ScriptValue copy;
    ShareValue(&copy, source);
    ReleaseValue(element);
    *element = copy;
    if (copy.Kind() == VALUE_ARRAY && copy.arr != nullptr && copy.arr->owner == &copy)
        copy.arr->owner = element;
}

void ArraySet(ScriptValue* target, ScriptValue* source, int32_t index)
{
    if (index == ARRAY_NO_INDEX) {
        if (target == source)
            return;
        if (target->Kind() == VALUE_ARRAY && source->Kind() == VALUE_ARRAY && source->arr != nullptr &&
            source->arr->owner == nullptr)
            source->arr->owner = source;
        ReleaseValue(target);
        ShareValue(target, *source);
        return;
    }

    MakeWritable(target);
    if (target->arr->owner == nullptr)
        target->arr->owner = target;
    ArraySetElement(target, *source, index);
}

ScriptValue* ArrayElementRef(ScriptValue* value, int32_t index)
{
    MakeWritable(value);

    ScriptArray* array = value->arr;
    int32_t row, column;
    SplitIndex(index, &row, &column);
    if (row >= 0)
        GrowRows(array, row);
    if (row < 0 || column < 0)
        return nullptr;
    ArrayRow& slots = array->rows[row];
    GrowRow(&slots, column);
    return &slots.elements[column];
}

ScriptValue* ScriptValue::operator[](int32_t index)
{
    if (Kind() != VALUE_ARRAY || arr == nullptr) {
        RunError("trying to index variable that is not an array");
        return this;
    }
    if (arr->owner == nullptr)
        arr->owner = this;

    int32_t row, column;
    SplitIndex(index, &row, &column);
    if (row < 0 || row >= arr->rowCount) {
        RunError("first index out of bounds request %d maximum size is %d", row, arr->rowCount);
        return nullptr;
    }
    const ArrayRow& slots = arr->rows[row];
    if (column < 0 || column >= slots.length) {
        RunError("second index out of bounds request %d,%d maximum size is %d", row, column, slots.length);
        return nullptr;
    }
    return &slots.elements[column];
}
