// The interface between the engine and the compiled game.
//
// The game's scripts, object events and room creation codes are native
// routines linked into the program. The game hands itself over with a
// GameDescriptor (GameData_Descriptor.h); the loader then writes the
// engine's id into every name the game uses (BoundName), and code objects
// bind the compiled routines by code-entry index.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/GameData/GameData_Descriptor.h"

#include <cstdint>
#include <vector>

class CInstance;

/// The compiled game's global variables, by slot number.
struct GlobalSlotsHolder
{
    ScriptValue* values = nullptr;
    int32_t count = 0;
};
extern GlobalSlotsHolder GlobalSlots;

/// Creates the global slots (every value Real 0) once per process.
void GlobalSlots_Create(int32_t count);

/// The compiled entry for a code-entry index, or null.
const CompiledScriptEntry* Compiled_GetEntry(int32_t index);

// ---------------------------------------------------------------------------
// with loops of compiled code
// ---------------------------------------------------------------------------

/// The state of one with loop, kept in the compiled routine's frame.
struct WithIterator
{
    CInstance* savedSelf = nullptr;
    CInstance* savedOther = nullptr;
    CInstance** instances = nullptr; // engine block; element 0 is null and ends the walk
    CInstance** cursor = nullptr;    // one past the next element to take
};

/// Starts a with loop over a target: saves self and other, points self at
/// the first instance to visit (the last collected) and other at the
/// caller. Answers how many instances will be visited (0 or less: none).
int WithBegin(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target);
/// Moves self to the next instance; false when the walk is over.
bool WithNext(WithIterator* iterator, CInstance** self);
/// Ends a with loop: frees its array and restores self and other.
void WithEnd(WithIterator* iterator, CInstance** self, CInstance** other);

/// Makes the shared with-instance list, with room for 32 instances, when
/// it does not exist yet (the machine's start-up; with loops make it too).
void CreateWithInstanceList();
/// Frees the with-instance list (the runner's last shutdown step).
void FreeWithInstanceList();
/// Collects the usable instances of object `index` into the shared
/// with-instance list, without repeats: the object's own instances (with
/// those of its descendants), then those whose object or whose activation
/// changed during this step. The caller takes them and empties the list
/// (WithList_Clear) before any with body runs.
const std::vector<CInstance*>& WithList_CollectObject(int32_t index);
/// Collects the usable instances of the current room, in its order, into
/// the shared with-instance list; taken and emptied as above.
const std::vector<CInstance*>& WithList_CollectAll();
/// Empties the shared with-instance list.
void WithList_Clear();

/// Calls extension function `id` (500,000 and up) with copies of the
/// arguments. Functions without code on this platform leave the result as
/// it was. Returns `result`.
ScriptValue* CallExtension(CInstance* self, CInstance* other, ScriptValue* result, int argc, int32_t id,
                           ScriptValue** args);
