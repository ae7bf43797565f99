// Helpers of the game-shell tests: the menu stack read and set, lists read
// as vectors, "settings.ini" read back through the ini layer, and a run
// that calls game code once in the start-up room.
#pragma once

#include "Files/Exec/Exec_Game.h"
#include "Files/IO/IO_Ini.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsStack.h"
#include "Platform/RunState.h"
#include "Platform/VirtualKeys.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/GameRunSupport.h"

#include <functional>

#include <string>
#include <vector>

namespace test {

/// White as the game's colour values hold it.
constexpr double WHITE = 16777215;

/// The pointer devices the touch controls read.
constexpr int32_t DEVICES = 6;

inline double Global(int32_t slot)
{
    return game::Context::GlobalReal(slot);
}

inline CDS_Stack* MenuStackObject()
{
    return DsStackTable().Get(static_cast<int32_t>(game::Context::GlobalReal(game::GLOBAL_stack)));
}

/// The menu stack, bottom first.
inline std::vector<double> MenuStack()
{
    const CDS_Stack* stack = MenuStackObject();
    std::vector<double> entries;
    for (int32_t i = 0; stack != nullptr && i < stack->Size(); i++)
        entries.push_back(game::Context::RealOf(stack->Items()[i]));
    return entries;
}

/// Replaces the menu stack's entries, bottom first.
inline void SetMenuStack(const std::vector<double>& entries)
{
    CDS_Stack* stack = MenuStackObject();
    stack->Clear();
    for (double entry : entries)
        stack->Push(MakeReal(entry));
}

/// The first live instance of `object` in the current room.
inline CInstance* FirstInstanceOf(int32_t object)
{
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next)
        if (instance->objectIndex == object && !instance->markedForDeletion)
            return instance;
    return nullptr;
}

/// The live instances of exactly `object` in the current room, in list
/// order.
inline std::vector<CInstance*> InstancesOf(int32_t object)
{
    std::vector<CInstance*> found;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next)
        if (!instance->markedForDeletion && instance->objectIndex == object)
            found.push_back(instance);
    return found;
}

/// The entries of the list a global holds, as the game shows them.
inline std::vector<std::string> ListOfGlobal(int32_t global)
{
    std::vector<std::string> entries;
    const CDS_List* list = DsListTable().Get(static_cast<int32_t>(game::Context::GlobalReal(global)));
    for (int32_t i = 0; list != nullptr && i < list->Size(); i++) {
        const ScriptValue* item = list->GetItem(i);
        if (item->Kind() == VALUE_STRING)
            entries.emplace_back(item->str != nullptr ? item->str : "");
        else if (item->Kind() == VALUE_REAL)
            entries.push_back(std::to_string(static_cast<long long>(item->real)));
        else
            entries.emplace_back("?");
    }
    return entries;
}

/// One key of "settings.ini" as stored, or "<missing>".
inline std::string SettingsKey(const char* section, const char* key)
{
    IniFile ini("settings.ini");
    return ini.HasKey(section, key) ? ini.ReadString(section, key, "") : "<missing>";
}

/// A run that calls game code once, in the start-up room.
class StartUpRun : public GameRun
{
protected:
    /// Runs `body` once in the start-up room's first step, with the
    /// start-up instance as self, then ends the game.
    void InStartUpRoom(const std::function<void(game::Context&)>& body)
    {
        bool ran = false;
        int code = Play([&] {
            if (!ran && CurrentRoomIndex == game::asset::rm_setup) {
                ran = true;
                CInstance* setup = FirstInstanceOf(game::asset::obj_setup);
                ASSERT_NE(setup, nullptr);
                game::Context c(setup, setup);
                body(c);
            }
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(ran);
    }
};

} // namespace test
