#include "Files/Function/Function_Array.h"

#include "Files/Code/Code_Array.h"

namespace {

// Kinds without a member in ValueKind: values the engine never makes, which
// the type tests still name.
constexpr uint32_t VALUE_VEC3 = 7;
constexpr uint32_t VALUE_MATRIX = 8;

// An index no element has (row -1): what an index that does not fit 32
// bits becomes, so that it can neither wrap onto a real element nor read as
// ARRAY_NO_INDEX.
constexpr int32_t INDEX_OUT_OF_RANGE = -ARRAY_ROW_STRIDE;

void TypeTest(ScriptValue* result, int argc, const ScriptValue* args, uint32_t kind)
{
    *result = MakeReal(argc >= 1 && args[0].kind == kind ? 1.0 : 0.0);
}

// An element built-in's arguments: exactly `count`, the first an Array
// value holding an array.
bool ArrayArgs(int argc, const ScriptValue* args, int count)
{
    return argc == count && args[0].kind == VALUE_ARRAY && args[0].arr != nullptr;
}

// The packed element index from argument 1 (and, for two dimensions,
// argument 2): row * 32000 + column.
int32_t ElementIndex(const ScriptValue* args, bool twoDimensions)
{
    int64_t index = ArgAsInt32(args, 1);
    if (twoDimensions)
        index = index * ARRAY_ROW_STRIDE + ArgAsInt32(args, 2);
    if (index <= INT32_MIN || index > INT32_MAX)
        return INDEX_OUT_OF_RANGE;
    return static_cast<int32_t>(index);
}

// Reads an element into `result`. The array argument is a borrowed copy
// that dies with the call, so it must not stay the array's owner.
void ReadElement(ScriptValue* result, ScriptValue* arrayArg, int32_t index)
{
    ScriptArray* array = arrayArg->arr;
    ArrayGet(result, arrayArg, index);
    if (array->owner == arrayArg)
        array->owner = nullptr;
}

enum class SetResult
{
    None,     // undefined
    Written,  // a copy of the value written
    Previous, // the element before the write
};

void SetElement(ScriptValue* result, int argc, ScriptValue* args, bool twoDimensions, SetResult answer)
{
    int count = twoDimensions ? 4 : 3;
    if (!ArrayArgs(argc, args, count))
        return;
    int32_t index = ElementIndex(args, twoDimensions);
    const ScriptValue& value = args[count - 1];
    if (answer == SetResult::Previous)
        ReadElement(result, &args[0], index);
    ArraySetElement(&args[0], value, index);
    if (answer == SetResult::Written)
        ShareValue(result, value);
}

void GetElement(ScriptValue* result, int argc, ScriptValue* args, bool twoDimensions)
{
    if (!ArrayArgs(argc, args, twoDimensions ? 3 : 2))
        return;
    ReadElement(result, &args[0], ElementIndex(args, twoDimensions));
}

} // namespace

void F_IsReal(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_REAL);
}

void F_IsString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_STRING);
}

void F_IsArray(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_ARRAY);
}

void F_IsInt64(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_INT64);
}

void F_IsInt32(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_INT32);
}

void F_IsUndefined(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_UNDEFINED);
}

void F_IsPtr(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_PTR);
}

void F_IsVec3(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_VEC3);
}

void F_IsMatrix(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TypeTest(result, argc, args, VALUE_MATRIX);
}

void F_IsVec4(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(0.0);
}

void F_ArrayLength1D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ScriptArray* array = argc >= 1 && args[0].kind == VALUE_ARRAY ? args[0].arr : nullptr;
    *result = MakeReal(array != nullptr && array->rowCount > 0 ? array->rows[0].length : 0);
}

void F_ArrayLength2D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (argc != 2 || args[0].kind != VALUE_ARRAY || args[0].arr == nullptr || args[1].kind != VALUE_REAL)
        return;
    const ScriptArray* array = args[0].arr;
    // The row is n truncated, so -0.5 still names row 0.
    double n = args[1].real;
    if (n < array->rowCount && n > -1.0)
        *result = MakeReal(array->rows[static_cast<int32_t>(n)].length);
}

void F_ArrayHeight2D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    bool isArray = argc == 1 && args[0].kind == VALUE_ARRAY && args[0].arr != nullptr;
    *result = MakeReal(isArray ? args[0].arr->rowCount : 0);
}

void F_ArrayGet(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetElement(result, argc, args, false);
}

void F_ArraySet(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetElement(result, argc, args, false, SetResult::None);
}

void F_ArraySetPre(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetElement(result, argc, args, false, SetResult::Written);
}

void F_ArraySetPost(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetElement(result, argc, args, false, SetResult::Previous);
}

void F_ArrayGet2D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GetElement(result, argc, args, true);
}

void F_ArraySet2D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetElement(result, argc, args, true, SetResult::None);
}

void F_ArraySet2DPre(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetElement(result, argc, args, true, SetResult::Written);
}

void F_ArraySet2DPost(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetElement(result, argc, args, true, SetResult::Previous);
}
