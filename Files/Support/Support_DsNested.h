// Containers owned through marks. A list entry or map value that is a Real
// with NestedListMark or NestedMapMark names a list or map its holder owns:
// clearing or destroying the holder destroys it, to any depth. Marks hold
// ids, not references: whatever container has that id when the holder goes
// is the one destroyed, and two holders may name the same one.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>
#include <vector>

/// A container named by a marked value.
struct DsNestedRef
{
    bool isMap = false; // else a list
    int32_t id = -1;
};

/// When the marks of `value` take effect, fills `ref` with the container
/// they name (the Real truncated toward zero; a map mark wins over a list
/// mark) and answers true.
bool DS_NestedRefOf(const ScriptValue& value, DsNestedRef* ref);

/// Destroys the containers in `refs` and everything their own marked values
/// name, to any depth; the vector is used as the work list. Ids that name
/// no live container of their kind are skipped without a message. Runs
/// without recursion, and each container goes once even when marks form a
/// cycle or name the holder itself. Answers true when `watch` (a list or
/// map, or null) was among the containers destroyed.
bool DS_DestroyNested(std::vector<DsNestedRef>* refs, const void* watch = nullptr);

/// The value check of the nested adds: true when `value` is a Real whose
/// truncated id names a live list (NestedListMark) or map (NestedMapMark).
/// Otherwise reports "Invalid list index for value" or "Invalid map index
/// for value" (not fatal) and answers false.
bool DS_CheckNestedValue(const ScriptValue& value, uint32_t mark);
