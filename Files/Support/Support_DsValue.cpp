#include "Files/Support/Support_DsValue.h"

#include "Files/Code/Code_Array.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstring>
#include <limits>

double DsPrecision = 1e-08;

namespace {

// A double rounded to single precision the way the processor does it.
// Magnitudes that round beyond the largest float become infinite; testing
// them first keeps the conversion itself inside the float range.
float ToSingle(double x)
{
    constexpr double FLOAT_OVERFLOW = 0x1.ffffffp+127; // FLT_MAX plus half an ulp
    if (x >= FLOAT_OVERFLOW)
        return std::numeric_limits<float>::infinity();
    if (x <= -FLOAT_OVERFLOW)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

} // namespace

void DS_SetPrecision(double x)
{
    DsPrecision = std::fabs(x);
}

int32_t DS_CompareValues(const ScriptValue& a, const ScriptValue& b)
{
    // The whole kind words decide: a marked Real is not a plain Real.
    if (a.kind == VALUE_REAL && b.kind == VALUE_REAL) {
        float difference = ToSingle(a.real) - ToSingle(b.real);
        if (DsPrecision > std::fabs(difference))
            return 0;
        return difference < 0 ? -1 : 1; // NaN lands on 1
    }
    if (a.kind == VALUE_STRING && b.kind == VALUE_STRING) {
        if (a.str == nullptr || b.str == nullptr)
            return 1;
        int order = std::strcmp(a.str, b.str); // compares unsigned bytes
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    if (a.kind == VALUE_PTR && b.kind == VALUE_PTR)
        return a.handle == b.handle ? 0 : 1;
    if (a.kind == VALUE_REAL)
        return -1;
    return 1;
}

void DS_TakeValue(ScriptValue* slot, ScriptValue* copy)
{
    ReleaseValue(slot);
    DS_MoveValue(slot, copy);
    *copy = ScriptValue{};
}

void DS_StoreValue(ScriptValue* slot, const ScriptValue& value)
{
    // Copy first: releasing the slot may free what `value` points into.
    ScriptValue copy;
    ShareValue(&copy, value);
    DS_TakeValue(slot, &copy);
}

void DS_MoveValue(ScriptValue* to, ScriptValue* from)
{
    if (to == from)
        return;
    std::memcpy(static_cast<void*>(to), from, sizeof(ScriptValue));
    // The owner is compared by address only, so it must follow the value.
    if (to->Kind() == VALUE_ARRAY && to->arr != nullptr && to->arr->owner == from)
        to->arr->owner = to;
}

void DS_SwapValues(ScriptValue* a, ScriptValue* b)
{
    if (a == b)
        return;
    ScriptValue held;
    DS_MoveValue(&held, a);
    DS_MoveValue(a, b);
    DS_MoveValue(b, &held);
}

ScriptValue* DS_GrowValues(ScriptValue* storage, size_t slots)
{
    size_t held = DS_StorageSlots(storage);
    if (held >= slots)
        return storage;
    auto* grown = static_cast<ScriptValue*>(MEM_ALLOC(slots * sizeof(ScriptValue)));
    for (size_t i = 0; i < held; i++)
        DS_MoveValue(&grown[i], &storage[i]);
    FreeMemory(storage);
    return grown;
}

size_t DS_StorageSlots(const ScriptValue* storage)
{
    return MemoryManager::GetSize(storage) / sizeof(ScriptValue);
}

void DS_FreeValues(ScriptValue* storage)
{
    size_t held = DS_StorageSlots(storage);
    for (size_t i = 0; i < held; i++)
        ReleaseValue(&storage[i]);
    FreeMemory(storage);
}
