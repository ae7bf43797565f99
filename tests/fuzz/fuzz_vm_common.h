// What the byte-code fuzz target and the program that writes its seeds
// share: the built-ins and variable names both register, in the same order,
// so that the seeds' ids mean the same in the target, and the split of an
// input into code blocks.
#pragma once

#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Variable/Store/Variable_Names.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzzvm {

/// Marks the start of the next block: the main code first, then scripts 0,
/// 1 and 2 (function ids 100,000 to 100,002).
constexpr uint32_t BLOCK_SEPARATOR = 0xFFFFFFFF;
constexpr size_t MAX_SCRIPTS = 3;

inline void ValueOf(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc > 0)
        ShareValue(result, args[0]);
}

inline void NewArray(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue one = MakeReal(1.0);
    ArraySet(result, &one, 2);
}

/// Built-ins 0 and 1, and the user variables a, b and c (ids 100,000 on
/// in a fresh process).
inline void Register()
{
    RegisterBuiltin("fuzz_value", ValueOf, -1, 0);
    RegisterBuiltin("fuzz_array", NewArray, 0, 0);
    for (const char* name : {"a", "b", "c"})
        Code_Variable_Add(name);
}

/// The input's words split at the separators.
inline std::vector<std::vector<uint32_t>> Split(const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint32_t>> blocks(1);
    for (size_t at = 0; at + 4 <= size; at += 4) {
        uint32_t word = 0;
        std::memcpy(&word, data + at, 4);
        if (word == BLOCK_SEPARATOR) {
            if (blocks.size() > MAX_SCRIPTS)
                break;
            blocks.emplace_back();
        } else {
            blocks.back().push_back(word);
        }
    }
    return blocks;
}

} // namespace fuzzvm
