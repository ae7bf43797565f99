/*
 * Moves the game from room to room, holding one working copy per room index and, between rooms,
 * copies of the persistent instances. EndRoom takes those instances out of the room being left,
 * and StartRoom merges them into the one being entered, so the two run in that order. CurrentRoom
 * is a plain pointer to a copy owned by the list here, and has to be changed whenever that copy
 * goes away.
 */
#include "Files/Run/Run_Room.h"

#include "Files/Exec/Exec_Execute.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "Platform/Hash.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<CRoom>> g_workingCopies;
std::vector<std::unique_ptr<CInstance>> g_carried;

// The removal pass of the current room.
void RemoveMarked()
{
    if (CurrentRoom != nullptr)
        CurrentRoom->DeleteMarkedInstances();
}

CInstance* FindInChain(const RoomInstanceList& chain, int32_t id)
{
    for (CInstance* instance = chain.first; instance != nullptr; instance = instance->next)
        if (instance->id == id)
            return instance;
    return nullptr;
}

} // namespace

void Run_ResetRooms(int32_t roomCount)
{
    g_workingCopies.clear();
    g_workingCopies.resize(static_cast<size_t>(roomCount > 0 ? roomCount : 0));
    g_carried.clear();
}

// Null also means a valid index whose room has no copy at present: not entered yet, or left
// without being persistent.
CRoom* Run_WorkingCopy(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(g_workingCopies.size()))
        return nullptr;
    return g_workingCopies[static_cast<size_t>(index)].get();
}

int32_t Run_WorkingCopyCount()
{
    return static_cast<int32_t>(g_workingCopies.size());
}

void Run_ReplaceWorkingCopies(std::vector<std::unique_ptr<CRoom>> rooms)
{
    // The new copies are in place before the old ones are destroyed. CurrentRoom is not touched,
    // so the caller has to repoint it if it referred to an old copy.
    std::swap(g_workingCopies, rooms);
    rooms.clear(); // the old copies, deleted here
}

void Run_FreeWorkingCopies()
{
    CurrentRoom = nullptr;
    g_workingCopies.clear();
    g_carried.clear();
}

int32_t Run_CarriedCount()
{
    return static_cast<int32_t>(g_carried.size());
}

void StartRoom(int32_t index, bool firstRoom)
{
    // Cleared before any event runs, so a room change requested by the events below is still
    // pending on return.
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
    if (firstRoom)
        Hook_ClearInput();
    Hook_ClearEffects();

    // Only room indexes reach here: the negative codes are handled by the
    // frame, so no code can index the working copies.
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= g_workingCopies.size())
        g_workingCopies.resize(static_cast<size_t>(index) + 1);
    CurrentRoomIndex = index;

    // The reference is taken after the resize, which may move the slots. CurrentRoom points to the
    // room itself and survives later resizing.
    std::unique_ptr<CRoom>& slot = g_workingCopies[static_cast<size_t>(index)];
    bool newCopy = slot == nullptr;
    if (!newCopy) {
        // A persistent room entered again: its instances come back.
        CurrentRoom = slot.get();
        // EndRoom took these instances out of the object lists and the hash while the room was
        // left, so both are filled again.
        for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next) {
            if (instance->object != nullptr)
                instance->object->AddInstance(instance);
            InstanceRegistry.InstanceHash.Insert(instance->id, instance);
        }
    } else {
        slot = std::make_unique<CRoom>();
        CurrentRoom = slot.get();
        if (CRoom* room = Room_Get(index))
            CurrentRoom->CopyFrom(*room, true);
    }
    Hook_SizeWindowToRoom();

    // The persistent instances brought from the room just left.
    for (std::unique_ptr<CInstance>& carried : g_carried) {
        // A carried instance whose id is already in the room overwrites that instance, so one id
        // never yields two instances here. Otherwise a new one is added, with its state copied
        // before InsertByDepth places it.
        CInstance* instance = FindInChain(CurrentRoom->active, carried->id);
        if (instance != nullptr) {
            instance->CopyFrom(*carried, true);
        } else {
            instance = new CInstance(carried->x, carried->y, carried->id, carried->objectIndex, false);
            instance->CopyFrom(*carried, true);
            CurrentRoom->active.InsertByDepth(instance);
            InstanceRegistry.InstanceHash.Insert(instance->id, instance);
        }
        instance->RebuildPhysicsBody(CurrentRoom);
        instance->carriedOver = true;
    }
    g_carried.clear();

    if (newCopy) {
        // Ids are looked up again at each step because an earlier instance's code may have removed
        // a later one. Each instance runs its create event and then its own creation code before
        // the next one starts.
        for (int32_t i = 0; i < CurrentRoom->newInstanceCount; i++) {
            CInstance* instance = Instance_Find(CurrentRoom->newInstanceIds[i]);
            if (instance == nullptr)
                continue;
            // An instance that arrived with its state keeps it: neither the create event nor the
            // creation code runs again over it.
            if (instance->carriedOver) {
                instance->carriedOver = false;
                continue;
            }
            if (instance->markedForDeletion)
                continue;
            PerformEventAs(instance, instance, instance->object, EVENT_CREATE, 0);
            ScriptValue result;
            Code_ExecuteAndReport(instance, instance, instance->creationCode, &result);
            ReleaseValue(&result);
            instance->createDone = true;
        }
        delete[] CurrentRoom->newInstanceIds;
        CurrentRoom->newInstanceIds = nullptr;
        CurrentRoom->newInstanceCount = 0;
    }
    RemoveMarked();

    if (firstRoom) {
        PerformEventAll(EVENT_OTHER, 2);
        RemoveMarked();
    }

    if (newCopy && CurrentRoom->creationCode != nullptr) {
        // Room creation code runs with a temporary instance (id 0, object
        // 0, at the origin, in no list).
        CInstance temporary(0.0f, 0.0f, 0, 0, false);
        ScriptValue result;
        Code_ExecuteAndReport(&temporary, &temporary, CurrentRoom->creationCode, &result);
        ReleaseValue(&result);
    }

    PerformEventAll(EVENT_OTHER, 4);
    RemoveMarked();
}

void EndRoom(bool gameEnding)
{
    if (CurrentRoom == nullptr)
        return;
    RemoveMarked();
    // The pending room is set aside while the closing events run and put back afterwards. If 3 was
    // pending and an event asks for 5, 3 is still the result.
    int32_t pending = MainLoop.PendingRoom;
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
    PerformEventAll(EVENT_OTHER, 5);
    RemoveMarked();
    if (gameEnding) {
        PerformEventAll(EVENT_OTHER, 3);
        RemoveMarked();
    }
    MainLoop.PendingRoom = pending;
    Hook_ClearVirtualKeys();

    g_carried.clear();
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next) {
        if (!instance->persistent || instance->markedForDeletion || instance->deactivated)
            continue;
        auto copy = std::make_unique<CInstance>(instance->x, instance->y, instance->id, instance->objectIndex, false);
        copy->CopyFrom(*instance, false);
        g_carried.push_back(std::move(copy));
        // The copy travels on and the original is removed just below, before a persistent room is
        // put away, so the room does not keep a second one.
        instance->markedForDeletion = true;
    }
    RemoveMarked();

    if (CurrentRoom->persistent) {
        // The room keeps its instances for the next visit, out of the
        // object lists and the instance hash meanwhile.
        for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next) {
            if (instance->markedForDeletion || instance->deactivated || instance->persistent)
                continue;
            if (instance->object != nullptr)
                instance->object->RemoveInstance(instance);
            // Only the hash entry goes; the instance stays in the room's chain, where StartRoom
            // finds it on the next visit.
            InstanceRegistry.InstanceHash.Remove(instance->id, HASH_KEEP_VALUE);
        }
    } else if (CurrentRoomIndex >= 0 && static_cast<size_t>(CurrentRoomIndex) < g_workingCopies.size()) {
        // Emptying the slot makes the next StartRoom build this room afresh from Room_Get and run
        // its creation code again.
        g_workingCopies[static_cast<size_t>(CurrentRoomIndex)].reset();
    }
    CurrentRoom = nullptr;
    InstanceRegistry.ActivationChangeList.Clear();
}

// With a negative index the old room still ends, and StartRoom returns early, leaving CurrentRoom
// null.
void GotoRoom(int32_t index)
{
    EndRoom(false);
    StartRoom(index, false);
}
