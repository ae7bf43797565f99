// The program playing its embedded game in-process: headless, on a test
// clock, with the save folder and debug output in a temporary folder. A
// test drives the run from the step hook (called at the start of every
// step) and ends it with PendingRoom = PENDING_ROOM_END_GAME.
#pragma once

#include "Files/Run/Run_State.h"
#include "Files/Run/Run_Step.h"
#include "Linux/Linux_Runner.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace test {

class GameRun : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dataHome.emplace("XDG_DATA_HOME", dir.File("data").c_str());
        RunSettings = RunSettingsRecord{};
        RunSettings.DebugOutputToFile = true;
        RunSettings.DebugOutputFileName = dir.File("debug.txt");
        Runner_SetProgramPath(dir.File("brimbolt"));
        Runner_SetDescriptorFiller(FillGameDescriptor);
        m_oldTick = StepServices.quorTick;
        StepServices.quorTick = [] {
            if (s_onStep)
                s_onStep();
        };
    }

    void TearDown() override
    {
        s_onStep = nullptr;
        StepServices.quorTick = m_oldTick;
        Runner_SetDescriptorFiller(nullptr);
        Runner_SetProgramPath("");
        RunSettings = RunSettingsRecord{};
        SetSaveDirectory("");
        m_dataHome.reset();
    }

    /// Plays the game headless, calling `onStep` at the start of every step;
    /// answers the program's exit code.
    int Play(std::function<void()> onStep)
    {
        s_onStep = std::move(onStep);
        int code = Runner_Main({"brimbolt", "-headless"});
        s_onStep = nullptr;
        return code;
    }

    TempDir dir;

private:
    static inline std::function<void()> s_onStep;
    TestClock m_clock;
    std::optional<ScopedEnvironment> m_dataHome;
    void (*m_oldTick)() = nullptr;
};

} // namespace test
