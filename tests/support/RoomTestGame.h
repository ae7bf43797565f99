// A small game for the room and dispatch tests: objects and rooms made with
// the game-data writer, events bound to compiled routines that log what
// ran.
#pragma once

#include "Files/Exec/Exec_Compiled.h"
#include "Files/Runner/Writer/Writer_Object.h"
#include "Files/Runner/Writer/Writer_Room.h"
#include "Files/Runner/Writer/Writer_Timeline.h"
#include "TestSupport.h"

#include <functional>
#include <string>
#include <vector>

class CInstance;

namespace test {

/// What a logged routine saw.
struct LoggedCall
{
    int routine;    // the routine's number (its code-entry index)
    int32_t selfId; // self's id (0 for a temporary instance)
    int32_t eventObject, eventType, eventNumber;
    bool operator==(const LoggedCall&) const = default;
};

class RoomTestGame
{
public:
    static constexpr int ROUTINES = 16;

    RoomTestGame();
    ~RoomTestGame();

    /// Writes the objects, rooms and timelines and loads them (objects,
    /// rooms, order 0..n-1, per-event lists, timelines with their moments
    /// bound to the routines). False when a chunk failed to load.
    bool Load();

    std::vector<writer::ObjectRecord> objects;
    std::vector<writer::RoomRecord> rooms;
    std::vector<writer::TimelineRecord> timelines;
    /// Extra work a routine does after it logs (by routine number).
    std::function<void(int routine, CInstance* self)> onCall;

    static std::vector<LoggedCall> log;

private:
    /// First, so that it outlives the game: its code objects are freed through it.
    test::WorldWiring m_wiring;
    std::vector<uint8_t> m_file;
    CompiledScriptEntry m_entries[ROUTINES];
};

} // namespace test
