// Writing the OBJT chunk: objects with their physics settings and events.
#pragma once

#include "Files/Object/Event_Dispatch.h"
#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

// Every game file written so far holds twelve event lists per object: a new
// event type changes the files this writer makes.
static_assert(EVENT_TYPE_COUNT == 12, "an object's event table in the game data holds twelve types");

/// One event of an object: its type and number and the code it runs (a
/// code-entry index for compiled games, else a code text).
struct ObjectEventRecord
{
    int32_t type = 0;
    int32_t number = 0;
    int32_t codeIndex = 0;
    std::string codeText;
};

struct ShapePointRecord
{
    float x = 0.0f;
    float y = 0.0f;
};

/// One object; an absent record leaves its index without an object.
struct ObjectRecord
{
    bool present = true;
    std::string name;
    int32_t sprite = -1;
    bool visible = true;
    bool solid = false;
    bool persistent = false;
    int32_t depth = 0;
    int32_t parent = -1;
    int32_t mask = -1;
    bool usesPhysics = false;
    bool sensor = false;
    int32_t shape = 1;
    float density = 0.5f;
    float restitution = 0.1f;
    int32_t collisionGroup = 0;
    float linearDamping = 0.1f;
    float angularDamping = 0.1f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<ShapePointRecord> shapePoints;
    std::vector<ObjectEventRecord> events;
    /// Event types written in the entry's event table (normally all of
    /// them; tests write fewer or more).
    int32_t eventTypeCount = EVENT_TYPE_COUNT;
};

/// Writes one action record (the code of an object event or a timeline
/// moment) at the end of `body`: a code-entry index for compiled games,
/// else a code text ("" for none).
void WriteActionRecord(ChunkBody& body, int32_t codeIndex, const std::string& codeText);

/// Writes the OBJT chunk in the layout of game-data format `formatVersion`.
void WriteObjects(Container& container, const std::vector<ObjectRecord>& objects, int32_t formatVersion = 14);

} // namespace writer
