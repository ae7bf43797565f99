// The program playing its embedded game in-process: headless, on a test
// clock, with the save folder and debug output in a temporary folder. A
// test drives the run from the step hook (called at the start of every
// step) and ends it with PendingRoom = PENDING_ROOM_END_GAME.
//
// No request leaves the machine: the machine counts as offline and the
// news address names a port of 127.0.0.1 where nothing listens, unless a
// test points both elsewhere (a local server).
#pragma once

#include "Files/Quor/Quor_Platform.h"
#include "HttpTestServer.h"
#include "game/Game_Settings.h"

#include "Files/Run/Run_Step.h"
#include "Files/Storage/Storage_Folders.h"
#include "Linux/Linux_Runner.h"
#include "Platform/RunState.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
        Storage_SetProgramPath(dir.File("brimbolt"));
        Runner_SetDescriptorFiller(FillGameDescriptor);
        m_oldTick = StepServices.quorTick;
        StepServices.quorTick = [] {
            if (s_onStep)
                s_onStep();
        };
        m_oldQuorSettings = QuorSettings;
        m_oldGameSettings = game::GameSettings;
        QuorSettings.networkState = NetworkStateSetting::Disconnected;
        game::GameSettings.newsAddress =
            "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) + "/api/message.php";
    }

    void TearDown() override
    {
        s_onStep = nullptr;
        StepServices.quorTick = m_oldTick;
        QuorSettings = m_oldQuorSettings;
        game::GameSettings = m_oldGameSettings;
        Runner_SetDescriptorFiller(nullptr);
        Storage_SetProgramPath("");
        RunSettings = RunSettingsRecord{};
        SetSaveDirectory("");
        m_dataHome.reset();
    }

    /// Plays the game headless, calling `onStep` at the start of every step;
    /// answers the program's exit code.
    int Play(std::function<void()> onStep, const std::vector<std::string>& extraArguments = {})
    {
        s_onStep = std::move(onStep);
        std::vector<std::string> arguments = {"brimbolt"};
        if (headless)
            arguments.emplace_back("-headless");
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        int code = Runner_Main(arguments);
        s_onStep = nullptr;
        return code;
    }

    TempDir dir;
    /// False: the game opens its window (a test that starts an X server).
    bool headless = true;

private:
    static inline std::function<void()> s_onStep;
    TestClock m_clock;
    std::optional<ScopedEnvironment> m_dataHome;
    void (*m_oldTick)() = nullptr;
    QuorSettingsRecord m_oldQuorSettings;
    game::GameSettingsRecord m_oldGameSettings;
};

} // namespace test
