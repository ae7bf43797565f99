/*
 * Turns object, room and timeline records into game data in memory, loads it through the engine's
 * own chunk loaders, and logs the routines that events then run. The constructor hands the engine
 * a table of logging routines, a test fills the records and calls Load, and the destructor takes
 * the loaded game down again. The log, the current game and the engine state are shared by the
 * whole process, so only one game can live at a time.
 */
#include "RoomTestGame.h"

#include "Files/Exec/Exec_Object.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/RunState.h"

#include "TestSupport.h"

#include <utility>

namespace test {

std::vector<LoggedCall> RoomTestGame::log;

namespace {

RoomTestGame* g_game = nullptr;

// The template argument is the routine's number: each N makes a separate function, which is how a
// call knows its own table index.
template <int N> ScriptValue* Logged(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    // Logged before onCall runs, so calls that onCall sets off come later in the log. A null self
    // is logged as -1.
    RoomTestGame::log.push_back({N, self != nullptr ? self->id : -1, EventDispatch.CurrentEvent.object,
                                 EventDispatch.CurrentEvent.type, EventDispatch.CurrentEvent.number});
    if (g_game != nullptr && g_game->onCall)
        g_game->onCall(N, self);
    return result;
}

template <int... N> void FillEntries(CompiledScriptEntry* entries, std::integer_sequence<int, N...>)
{
    ((entries[N] = {"logged", Logged<N>}), ...);
}

} // namespace

RoomTestGame::RoomTestGame()
{
    g_game = this;
    log.clear();
    FillEntries(m_entries, std::make_integer_sequence<int, ROUTINES>{});
    CompiledCodeMode = true;
    Descriptor.compiledRoutines = m_entries;
    Descriptor.compiledEntryCount = ROUTINES;
    InstanceRegistry.LastInstanceId = 200000;
}

RoomTestGame::~RoomTestGame()
{
    Run_FreeWorkingCopies();
    Instance_FreeAll();
    InstanceRegistry_Reset();
    TimeLine_Free();
    Room_Free();
    Object_Lists_Free();
    Object_Free();
    Code_FreeAll();
    // Drops the descriptor's pointer to m_entries, which dies with this object.
    Descriptor_Reset();
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
    g_game = nullptr;
}

bool RoomTestGame::Load()
{
    writer::Container container;
    writer::WriteObjects(container, objects);
    writer::WriteRooms(container, rooms);
    if (!timelines.empty())
        writer::WriteTimelines(container, timelines);
    m_file = container.Finish();
    GameDataView view(m_file.data(), m_file.size());
    uint32_t offset = 0, length = 0;
    if (!FindChunk(m_file, "OBJT", &offset, &length) || !Object_Load(view, offset, length, 14))
        return false;
    if (!FindChunk(m_file, "ROOM", &offset, &length) || !Room_Load(view, offset, length, 14))
        return false;
    if (!timelines.empty()) {
        bool timelinesLoaded =
            FindChunk(m_file, "TMLN", &offset, &length) && TimeLine_Load(view, offset, length) && TimeLine_Prepare();
        // Cleared before the failure return too, so no event from preparing the timelines shows up
        // in later log entries.
        EventDispatch.CurrentEvent = CurrentEventState{};
        if (!timelinesLoaded)
            return false;
    }
    std::vector<int32_t> order;
    for (size_t i = 0; i < rooms.size(); i++)
        order.push_back(static_cast<int32_t>(i));
    Room_SetOrder(order.data(), static_cast<int32_t>(order.size()));
    Object_Lists_Build();
    Run_ResetRooms(Room_Count());
    return true;
}

} // namespace test
