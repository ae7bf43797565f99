// A whole game run in-process through the program's entry: two rooms,
// objects with create, step, alarm, collision and draw events, a room
// change and the end of the game, on a test clock, headless; the restart
// loop playing another game and coming back.
#include "Files/GameData/GameData_Header.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Storage/Storage_Folders.h"
#include "Linux/Linux_Runner.h"
#include "Platform/RunState.h"

#include "BusyTestGame.h"
#include "RunTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Everything a run touches outside the game is set here and put back
// whatever the test's assertions did: the clock, the sprites, the
// descriptor, the step hook, the run settings and the user's data folder.
class GameRun : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dataHome.emplace("XDG_DATA_HOME", dir.File("data").c_str());
        Sprite_SetTable(&m_sprites);
        RunSettings = RunSettingsRecord{};
        RunSettings.DebugOutputToFile = true;
        RunSettings.DebugOutputFileName = dir.File("debug.txt");
        runtest::Log.clear();
        Runner_SetDescriptorFiller(runtest::FillDescriptor);
        // The per-step service hook marks where each step starts.
        StepServices.quorTick = runtest::StepStartLogged;
    }

    void TearDown() override
    {
        Runner_SetDescriptorFiller(nullptr);
        StepServices.quorTick = NullStep_Nothing;
        Sprite_SetTable(nullptr);
        RunSettings = RunSettingsRecord{};
        RunChain.RequestedRestart = RestartRequest{};
        RunChain.ReturnOnExit = false;
        SetSaveDirectory("");
        runtest::EmbeddedData.clear();
        runtest::AfterRoutine = nullptr;
        runtest::Log.clear();
        m_dataHome.reset();
    }

    /// Writes a game-data file into the test's folder.
    std::string WriteGame(const std::string& name, const std::vector<uint8_t>& data)
    {
        std::string path = dir.File(name);
        test::WriteBytes(path, data);
        return path;
    }

    test::TempDir dir;

private:
    test::TestClock m_clock;
    runtest::BoxSprites m_sprites;
    std::optional<test::ScopedEnvironment> m_dataHome;
};

TEST_F(GameRun, ATwoRoomGamePlaysHeadlessInTheStepOrder)
{
    runtest::EmbeddedData = runtest::BuildGame();
    ASSERT_FALSE(runtest::EmbeddedData.empty());
    EXPECT_EQ(Runner_Main({"game", "-headless"}), 0);
    EXPECT_EQ(runtest::Log, runtest::ExpectedLog());
    std::string trace = test::ReadFile(dir.File("debug.txt"));
    EXPECT_NE(trace.find("Entering main loop.\n"), std::string::npos);
    EXPECT_NE(trace.find("StartGame() - DONE\n"), std::string::npos);
}

// What each pass of the restart loop saw when its game ended.
struct PassSeen
{
    std::string gameName;
    std::string gameFile;
    std::string saveFolder;
    bool returnOnExit;
    bool operator==(const PassSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PassSeen& pass)
{
    return out << "{" << pass.gameName << ", " << pass.gameFile << ", " << pass.saveFolder << ", " << pass.returnOnExit
               << "}";
}

TEST_F(GameRun, TheRestartLoopPlaysTheRequestedGameThenReturnsToTheFirst)
{
    const std::string first = WriteGame("first.win", runtest::BuildGameNamed("First"));
    const std::string second = WriteGame("second.win", runtest::BuildGameNamed("Second"));
    const std::string secondSaves = dir.File("second-saves") + "/";
    std::vector<PassSeen> passes;
    runtest::AfterRoutine = [&](const std::string& name) {
        if (name != "ender.alarm0")
            return;
        passes.push_back({GameHeader.gameName, RunSettings.GameFilePath, GetSaveDirectory(), RunChain.ReturnOnExit});
        // The first game asks for the second one, to come back afterwards,
        // as it would through qrg_player_run.
        if (passes.size() == 1)
            RunChain.RequestedRestart = RestartRequest{second, secondSaves, first};
        if (passes.size() > 3) {
            ADD_FAILURE() << "the loop does not end";
            RunChain.RequestedRestart = RestartRequest{};
            RunSettings.ExitGamePath.clear();
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        }
    };

    EXPECT_EQ(Runner_Main({"game", "-headless", "-game", first}), 0);

    const std::string ownSaves = dir.File("data") + "/First/";
    EXPECT_EQ(passes, (std::vector<PassSeen>{{"First", first, ownSaves, false},
                                             {"Second", second, secondSaves, true},
                                             {"First", first, ownSaves, false}}));
    // Each pass played its game from the start, with nothing left over from
    // the pass before.
    std::vector<std::string> expected;
    for (int pass = 0; pass < 3; pass++)
        for (const std::string& line : runtest::ExpectedLog())
            expected.push_back(line);
    EXPECT_EQ(runtest::Log, expected);
    EXPECT_TRUE(RunChain.RequestedRestart.gamePath.empty()) << "the request is used up";
    EXPECT_TRUE(RunSettings.ExitGamePath.empty()) << "the way back is used up";
}

// Plays the busy game once, seeded with `seed`, and answers how it ended.
busytest::Outcome PlayBusyGame(int32_t seed)
{
    busytest::Seed = seed;
    busytest::LastOutcome = busytest::Outcome{};
    EXPECT_EQ(Runner_Main({"game", "-headless"}), 0);
    return busytest::LastOutcome;
}

TEST_F(GameRun, TheSameGameRunTwiceEndsInTheSameState)
{
    Runner_SetDescriptorFiller(busytest::FillDescriptor);
    StepServices.quorTick = NullStep_Nothing;
    const busytest::Outcome first = PlayBusyGame(7);
    const busytest::Outcome second = PlayBusyGame(7);

    // The run did enough to be worth comparing.
    EXPECT_EQ(first.steps, busytest::StepsToRun);
    EXPECT_GT(first.spawned, 50);
    EXPECT_GT(first.collisions, 0);
    EXPECT_GT(first.left, 0);
    EXPECT_GT(first.alive, 10);

    EXPECT_EQ(second.steps, first.steps);
    EXPECT_EQ(second.spawned, first.spawned);
    EXPECT_EQ(second.collisions, first.collisions);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.alive, first.alive);
    EXPECT_EQ(second.stateHash, first.stateHash);

    // The hash sees what the generator drove: another seed, another state.
    const busytest::Outcome other = PlayBusyGame(8);
    EXPECT_NE(other.stateHash, first.stateHash);
}

} // namespace
