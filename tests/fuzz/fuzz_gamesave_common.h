// The running game the saved-game fuzz target loads over, and its seeds
// save: a few working copies with instances, deactivated instances and
// tiles, made directly (no game data).
#pragma once

#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Platform/Hash.h"

#include <memory>
#include <vector>

namespace fuzz {

/// Puts a small game in place: `rooms` working copies, every second one
/// holding instances and tiles, the first one current.
inline void MakeSavedGameWorld(int rooms, int instancesPerRoom)
{
    std::vector<std::unique_ptr<CRoom>> copies(static_cast<size_t>(rooms));
    for (int r = 0; r < rooms; r += 2) {
        auto room = std::make_unique<CRoom>();
        room->SetCaption(r == 0 ? "first" : nullptr);
        room->views[1].xView = 10.75f;
        for (int i = 0; i < instancesPerRoom; i++) {
            auto* instance =
                new CInstance(static_cast<float>(i * 3), 2.0f, ++InstanceRegistry.LastInstanceId, i % 3, false);
            instance->alarms[i % 12] = i;
            if (i % 4 == 3) {
                instance->deactivated = true;
                room->deactivated.Append(instance);
            } else {
                room->active.InsertByDepth(instance);
            }
        }
        RoomTile tile;
        tile.x = static_cast<float>(r);
        room->AddTile(tile);
        copies[static_cast<size_t>(r)] = std::move(room);
    }
    CurrentRoom = nullptr;
    InstanceRegistry.InstanceHash.Clear(HASH_KEEP_VALUE);
    Run_ReplaceWorkingCopies(std::move(copies));
    CurrentRoomIndex = 0;
    CurrentRoom = Run_WorkingCopy(0);
    for (const RoomInstanceList* chain : {&CurrentRoom->active, &CurrentRoom->deactivated})
        for (CInstance* instance = chain->first; instance != nullptr; instance = instance->next)
            InstanceRegistry.InstanceHash.Insert(instance->id, instance);
}

} // namespace fuzz
