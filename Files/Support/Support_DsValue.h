// What every script container shares about the values it stores: the copy
// and release rules of stored values, the two nested-container marks, the
// container precision and DS_CompareValues, the ordering behind list finds
// and sorts and priority-queue searches.
//
// A stored value is a ScriptValue owned by its container. Storing makes a
// sharing copy (ShareValue: the whole kind word with its marks, texts
// duplicated, arrays shared with the slot as owner of an ownerless array);
// overwriting or removing releases it (ReleaseValue).
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstddef>
#include <cstdint>

/// Kind-word bit 30: the Real is the id of a list its holder owns.
constexpr uint32_t NestedListMark = VALUE_MARK_LIST;
/// Kind-word bit 31: the Real is the id of a map its holder owns.
constexpr uint32_t NestedMapMark = VALUE_MARK_MAP;
constexpr uint32_t NestedMarks = NestedListMark | NestedMapMark;

/// True when the marks of `value` take effect: its low 16 kind bits are 0
/// (a Real) and a mark is set. On other kinds the marks travel unused.
inline bool DS_IsMarkedReal(const ScriptValue& value)
{
    return (value.kind & 0xFFFF) == 0 && (value.kind & NestedMarks) != 0;
}

// ---------------------------------------------------------------------------
// Container precision and comparison
// ---------------------------------------------------------------------------

/// Reals closer than this (in single precision) compare equal in
/// DS_CompareValues. Starts at 1e-8.
extern double DsPrecision;

/// Stores |x| as the container precision.
void DS_SetPrecision(double x);

/// -1, 0 or 1. Plain Reals (kind word exactly 0) compare in single
/// precision against DsPrecision; plain Strings by unsigned bytes (1 when
/// either text is null); Pointers 0 when equal, else 1; a plain Real before
/// anything else is -1; every other pair is 1, so marked Reals and the
/// other kinds never equal anything.
int32_t DS_CompareValues(const ScriptValue& a, const ScriptValue& b);

// ---------------------------------------------------------------------------
// Slots of stored values
// ---------------------------------------------------------------------------

/// Stores a copy of `value` into `slot` (releasing what the slot held).
/// `value` may live in the slot itself or elsewhere in the same storage.
void DS_StoreValue(ScriptValue* slot, const ScriptValue& value);

/// Releases what `slot` held and moves the value of `copy` (a copy the
/// caller made, for instance with ShareValue) into it; `copy` is left
/// Undefined. Lets a container copy a value before its storage moves.
void DS_TakeValue(ScriptValue* slot, ScriptValue* copy);

/// Moves a stored value between two slots of storage the container owns:
/// `to` (which must hold nothing that needs releasing) takes the bits of
/// `from`, and an array owned by `from` becomes owned by `to`. `from` is
/// left as it was; the caller overwrites it.
void DS_MoveValue(ScriptValue* to, ScriptValue* from);

/// Swaps two stored values (array owners follow their values).
void DS_SwapValues(ScriptValue* a, ScriptValue* b);

/// Storage of at least `slots` values. A block already big enough is
/// returned as it is; otherwise every value of the old block moves into a
/// new zero-filled block (new slots hold Real 0) and the old one is freed.
ScriptValue* DS_GrowValues(ScriptValue* storage, size_t slots);

/// Number of values the storage block can hold.
size_t DS_StorageSlots(const ScriptValue* storage);

/// Releases every value in the storage block (all of its slots) and frees it.
void DS_FreeValues(ScriptValue* storage);
