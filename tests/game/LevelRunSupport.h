// Playing the cement level headless: start-up runs as the game has it, the
// first step goes straight to the level, and the test sees the start of
// every step from the level's first on. Helpers read and write instances
// through the game's own bound names.
#pragma once

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "game/Game_Names.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/GameRunSupport.h"
#include "tests/game/ShellTestSupport.h"

#include <functional>
#include <vector>

namespace test {

class LevelRun : public GameRun
{
protected:
    void SetUp() override
    {
        GameRun::SetUp(); // offline, as every game run
        ScriptError_Reset();
    }

    void TearDown() override
    {
        SharedWindowState.focus = 1;
        GameRun::TearDown();
    }

    /// The level room that PlayLevel plays.
    int32_t level = game::asset::lvl_cement;

    /// Plays the level: `onStep(step)` runs at the start of every step from
    /// the level's first (step 0: Create, the creation code and Room Start
    /// have run, no alarm has counted down yet); the game ends when it
    /// answers false. Answers the program's exit code.
    /// `beforeLevel`, when given, runs once after start-up, before the level
    /// is entered. The level room played is `level`.
    int PlayLevel(const std::function<bool(int)>& onStep, const std::function<void()>& beforeLevel = nullptr)
    {
        int step = -1;
        bool asked = false;
        return Play([&] {
            if (step < 0 && CurrentRoomIndex != level) {
                if (!asked && beforeLevel)
                    beforeLevel();
                asked = true;
                SetMenuStack({static_cast<double>(level)});
                MainLoop.PendingRoom = level;
                return;
            }
            step++;
            if (!onStep(step))
                MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        });
    }
};

/// A built-in variable of `instance` (element 0 of an array variable with
/// `index` 0).
inline double Var(CInstance* instance, const BoundName& variable, int32_t index = ARRAY_NO_INDEX)
{
    return game::Context(instance, instance).GetReal(variable, index);
}

inline void SetVar(CInstance* instance, const BoundName& variable, double value, int32_t index = ARRAY_NO_INDEX)
{
    game::Context(instance, instance).Set(variable, value, index);
}

inline double Slot(CInstance* instance, int32_t slot)
{
    return game::Context::RealOf(game::Context::Slot(instance, slot));
}

/// Element `index` of the array a global holds (-1000 when it is none).
inline double GlobalElement(int32_t slot, int32_t index)
{
    ScriptValue element;
    if (!ArrayGet(&element, &game::Context::Global(slot), index))
        return -1000;
    double value = game::Context::RealOf(element);
    ReleaseValue(&element);
    return value;
}

/// A new instance of `object` at (x, y), its Create event run.
inline CInstance* Create(int32_t object, double x, double y)
{
    return Instance_Find(InstanceCreate(static_cast<float>(x), static_cast<float>(y), object));
}

/// Keeps the level's player alive and off the camping count (his life and
/// the count renewed), so the level goes on whatever the demons do; a test
/// that plays for long calls it every step.
inline void KeepPlayerAlive()
{
    for (CInstance* player : InstancesOf(game::asset::obj_player))
        game::Context::SetSlot(player, game::SLOT_campTimer, 900);
    game::Context::SetGlobal(game::GLOBAL_life, 100);
}

/// A key pressed now is seen by the next step.
inline void KeyDown(int32_t key)
{
    IO_OnKeyDown(key, 0, false);
}

inline void KeyUp(int32_t key)
{
    IO_OnKeyUp(key, 0);
}

} // namespace test
