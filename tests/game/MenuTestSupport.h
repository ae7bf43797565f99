// Helpers of the menu-screen tests: a run that waits for a screen and
// drives it step by step, the screen's items and their variables, and
// input put straight into the step's live copy (it counts in the step that
// the hook runs in).
#pragma once

#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Record.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Support/Support_DsList.h"
#include "Host/System/System_Launcher.h"
#include "Platform/RunState.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/GameRunSupport.h"
#include "tests/game/ShellTestSupport.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

/// The menu stack of a paused level: the level, then the pause room.
inline const std::vector<double> PAUSED = {game::asset::lvl_cement, game::asset::rm_pause};

/// A number a variable slot of the instance holds (0 for other kinds).
inline double SlotOf(CInstance* instance, int32_t slot)
{
    return game::Context::RealOf(game::Context::Slot(instance, slot));
}

/// The text a variable slot of the instance holds ("" for other kinds).
inline std::string TextOf(CInstance* instance, int32_t slot)
{
    return game::Value::CopyOf(game::Context::Slot(instance, slot)).Text();
}

/// A built-in variable of the instance.
inline double VariableOf(CInstance* instance, const BoundName& variable)
{
    return game::Context(instance, instance).GetReal(variable);
}

/// The live items of a screen, in the order of its `select` list.
inline std::vector<CInstance*> ItemsOf(CInstance* screen)
{
    std::vector<CInstance*> items;
    const CDS_List* list = DsListTable().Get(static_cast<int32_t>(SlotOf(screen, game::SLOT_select)));
    for (int32_t i = 0; list != nullptr && i < list->Size(); i++) {
        const ScriptValue* id = list->GetItem(i);
        CInstance* item = id->Kind() == VALUE_REAL ? Instance_Find(static_cast<int32_t>(id->real)) : nullptr;
        items.push_back(item);
    }
    return items;
}

/// What each item shows: its `text_on`.
inline std::vector<std::string> ItemTexts(CInstance* screen)
{
    std::vector<std::string> texts;
    for (CInstance* item : ItemsOf(screen))
        texts.push_back(item != nullptr ? TextOf(item, game::SLOT_text_on) : "<gone>");
    return texts;
}

/// A key pressed in this step.
inline void PressKey(int32_t key)
{
    LiveInput.keyPressed[key] = 1;
    LiveInput.keyHeld[key] = 1;
}

/// The wheel turned in this step (down: towards the user).
inline void TurnWheel(bool down)
{
    (down ? LiveInput.wheelDown : LiveInput.wheelUp)[0] = 1;
}

/// The pointer at window (x, y); the left button held or up, pressed or
/// released in this step.
inline void Pointer(int32_t x, int32_t y)
{
    LiveInput.mouseX[0] = x;
    LiveInput.mouseY[0] = y;
}
inline void LeftButton(bool held, bool pressedNow, bool releasedNow = false)
{
    LiveInput.buttonHeld[0][0] = held ? 1 : 0;
    LiveInput.buttonPressed[0][0] = pressedNow ? 1 : 0;
    LiveInput.buttonReleased[0][0] = releasedNow ? 1 : 0;
    LiveInput.button[0] = held ? 1 : 0;
}

/// A playback file built frame by frame: steps with no input, and key
/// presses (each followed by a step with the key up).
class PlaybackFile
{
public:
    void Idle(int steps)
    {
        for (int i = 0; i < steps; i++)
            Frame(-1);
    }
    void Press(int32_t key)
    {
        Frame(key);
        Frame(-1);
    }
    size_t Frames() const { return m_bytes.size() / RECORD_FRAME_SIZE; }
    void Write(const std::string& path) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
    }

private:
    void Frame(int32_t key)
    {
        auto state = std::make_unique<InputState>();
        if (key >= 0) {
            state->keyPressed[key] = 1;
            state->keyHeld[key] = 1;
            state->lastKey = key;
            state->currentKey = key;
        }
        size_t at = m_bytes.size();
        m_bytes.resize(at + RECORD_FRAME_SIZE);
        IO_EncodeRecordFrame(*state, m_bytes.data() + at);
    }

    std::vector<uint8_t> m_bytes;
};

/// A game run that waits for a menu screen and then drives it.
class ScreenRun : public GameRun
{
protected:
    /// Runs in the first step of start-up, after the stack is set.
    std::function<void()> onStartUp;

    /// Plays with the menu stack replaced by `stack` at start-up; once the
    /// current room is `room` with an instance of `screenObject`, calls
    /// `body(screen, n)` at the start of step n = 0, 1, ... of the screen
    /// until it answers true. The run ends then, or after 20 seconds (a
    /// failure). Answers whether the body finished.
    bool PlayScreen(const std::vector<double>& stack, int32_t room, int32_t screenObject,
                    const std::function<bool(CInstance*, int)>& body,
                    const std::vector<std::string>& extraArguments = {})
    {
        bool finished = false, stackSet = false;
        int n = 0;
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int code = Play(
            [&] {
                if (!stackSet && CurrentRoomIndex == game::asset::rm_setup) {
                    stackSet = true;
                    SetMenuStack(stack);
                    if (onStartUp)
                        onStartUp();
                }
                CInstance* screen = CurrentRoomIndex == room ? FirstInstanceOf(screenObject) : nullptr;
                if (screen != nullptr && !finished && body(screen, n++))
                    finished = true;
                if (finished || std::chrono::steady_clock::now() > limit)
                    MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
            },
            extraArguments);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(finished) << "the screen of room " << room << " did not finish its walk";
        return finished;
    }

    /// Lays the screen's column out again from `entries` (object indexes
    /// and texts) with the framework's room start, after destroying its
    /// items.
    static void LayOut(CInstance* screen, const std::vector<game::Value>& entries)
    {
        game::Context c(screen, screen);
        for (CInstance* item : ItemsOf(screen))
            if (item != nullptr)
                InstanceDestroy(item);
        game::Value create = game::Value::CopyOf(c.Slot(game::SLOT_create));
        game::Value select = game::Value::CopyOf(c.Slot(game::SLOT_select));
        c.Call(game::BI_ds_list_clear, create);
        c.Call(game::BI_ds_list_clear, select);
        for (const game::Value& entry : entries)
            c.Call(game::BI_ds_list_add, create, entry);
        game::Value result;
        game::routines::kvl_Object_obj_menu_Other_4(screen, screen, result.Raw(), 0, nullptr);
    }
};

/// A screen run whose web addresses go to a spy instead of the desktop's
/// opener.
class LinkScreenRun : public ScreenRun
{
protected:
    void SetUp() override
    {
        ScreenRun::SetUp();
        s_opened.clear();
        System_SetLauncher(Spy);
    }
    void TearDown() override
    {
        System_SetLauncher(nullptr);
        ScreenRun::TearDown();
    }

    /// Every address handed to the opener, in order.
    static const std::vector<std::string>& Opened() { return s_opened; }

private:
    static bool Spy(const std::vector<std::string>& arguments)
    {
        s_opened.push_back(arguments.empty() ? "" : arguments.back());
        return true;
    }
    static inline std::vector<std::string> s_opened;
};

} // namespace test
