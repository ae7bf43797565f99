// What a compiled game hands to the runner: its embedded data, the sizes of
// its variable slots, the names it binds and its compiled routines. Plain
// data, read by the loader, the executors and the world (an instance's slot
// count).
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CInstance;

/// Set when the game's code comes as compiled routines: code objects bind
/// compiled entries and script_execute is an ordinary built-in.
extern bool CompiledCodeMode;

/// The form of every compiled script and event: events use only self and
/// other; scripts read their arguments and write their answer to `result`.
using ScriptRoutine = ScriptValue* (*)(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args);

/// A name the compiled game uses; the loader writes its engine id.
struct BoundName
{
    const char* name;
    int32_t id; // variable id or built-in index; -1 when the name is unknown
};

/// One compiled routine; code entry n of the game data binds entry n.
struct CompiledScriptEntry
{
    const char* traceName; // "kvl_Script_<name>", "kvl_Object_<object>_<event>_<number>"
    ScriptRoutine routine;
};

/// What the compiled game hands to the runner.
struct GameDescriptor
{
    uint8_t* gameData = nullptr; // the embedded game data, null when none
    uint32_t gameDataSize = 0;
    int32_t globalSlotCount = 0;
    int32_t instanceSlotCount = 0;
    int32_t compiledEntryCount = 0;
    BoundName** variableNames = nullptr; // null-terminated
    BoundName** builtinNames = nullptr;  // null-terminated
    CompiledScriptEntry* compiledRoutines = nullptr;
};

/// The descriptor of the running game (empty for a runner without a game).
extern GameDescriptor Descriptor;

/// Empties the descriptor and clears CompiledCodeMode, as the program
/// starts. Each load renews both (the unload empties the descriptor, the
/// game's filler fills it and CompiledCodeMode follows it), so only tests
/// call it.
void Descriptor_Reset();
