// The object table in one record (Objects): every object of the game by
// its index, the count of indices handed out, the generation of the
// objects' events and the marker bits the OBJT entries carry.
#pragma once

#include "Platform/Hash.h"

#include <cstdint>
#include <memory>

class CObject;

/// The object table's state, under the engine's names.
struct ObjectsState
{
    /// The object table (OBJECT_HASH_BUCKETS buckets); null until
    /// Object_Init.
    std::unique_ptr<Hash<CObject>> ObjectHash;
    /// The number of object indices handed out: the OBJT entry count after
    /// loading, the next index for object_add. Deleting an object keeps it.
    int32_t ObjectCount = 0;
    /// Advanced whenever an object's events or parent links may have
    /// changed: the Answers tables are then made again. It never goes back.
    uint64_t ObjectEventGeneration = 1;
    /// Marker bits collected from the sprite fields of the OBJT entries.
    uint32_t ObjectSpriteMarker = 0;
};
extern ObjectsState Objects;

/// Puts the object table back as a load starts: every object (deleted
/// records too) freed, a new empty table, the count and the marker bits 0.
/// The event generation advances instead, so that nothing remembered for
/// the old objects passes for the new ones. Used by the load's table
/// resets and by tests.
void Objects_Reset();
