// The object table: every object of the game (CObject) by its index, in a
// 512-bucket Hash, with the object count beside it. The table owns the
// objects; the objects module fills it from the game data and grows and
// shrinks it at run time.
#pragma once

#include "Files/Object/Objects_State.h"
#include "Platform/Hash.h"

#include <cstdint>
#include <memory>

class CObject;

/// Buckets of the object table (keys land in bucket index AND 511).
constexpr int32_t OBJECT_HASH_BUCKETS = 512;

/// The table and the count are the record Objects
/// (Files/Object/Objects_State.h).

/// Starts an empty object table (512 buckets) and sets the count to 0.
/// The objects of an earlier table must have been deleted already (the
/// objects module's shutdown clears the table with HASH_DELETE_OBJECT).
void Object_Init();

/// The object with the index, or null (also before Object_Init). Inline:
/// every collision query by object asks it.
inline CObject* Object_Get(int32_t index)
{
    return Objects.ObjectHash != nullptr ? Objects.ObjectHash->Find(index) : nullptr;
}

/// True when the table holds an object under the index.
bool Object_Exists(int32_t index);

/// The object's name, or "<undefined>" when there is no such object (or it
/// has no name).
const char* Object_GetName(int32_t index);
