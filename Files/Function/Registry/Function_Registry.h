// Registration of the built-in function groups.
//
// Every family of built-ins has one registration table (in this folder) that
// lists its names in the fixed order that gives them their ids. A row's
// routine may change, never its place, so ids do not move.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstddef>
#include <cstdint>

/// One row of a registration table.
struct BuiltinRow
{
    const char* name;
    BuiltinRoutine routine;
    int32_t argCount; // -1: any number
};

/// Registers every built-in group in the fixed order that gives the
/// built-ins their ids, writing each group's name on the DebugConsole
/// before it (no line breaks between them), then "Fini\n".
void InitKVLFunctions();

/// Registers `count` rows in order.
void RegisterBuiltinRows(const BuiltinRow* rows, size_t count);

template <size_t N> void RegisterBuiltinRows(const BuiltinRow (&rows)[N])
{
    RegisterBuiltinRows(rows, N);
}
