// A whole game run in-process through the program's entry: two rooms,
// objects with create, step, alarm, collision and draw events, a room
// change and the end of the game, on a test clock, headless.
#include "Files/Run/Run_State.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Runner_Load.h"
#include "Host/System/System.h"
#include "Linux/Linux_Runner.h"

#include "RunTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test clock: sleeping advances it, and every reading moves it on a
// little, as a real clock would while the loop polls it.
uint64_t g_now = 1000000;
uint64_t TestNow()
{
    return g_now += 50;
}
void TestSleep(int64_t milliseconds)
{
    g_now += static_cast<uint64_t>(milliseconds) * 1000;
}

TEST(GameRun, ATwoRoomGamePlaysHeadlessInTheStepOrder)
{
    runtest::EmbeddedData = runtest::BuildGame();
    ASSERT_FALSE(runtest::EmbeddedData.empty());
    runtest::BoxSprites sprites;
    Sprite_SetTable(&sprites);
    System_SetTestClock({TestNow, TestSleep});
    test::TempDir dir;
    RunSettings = RunSettingsRecord{};
    RunSettings.DebugOutputToFile = true;
    RunSettings.DebugOutputFileName = dir.File("debug.txt");
    runtest::Log.clear();

    Runner_SetDescriptorFiller(runtest::FillDescriptor);
    // The per-step service hook marks where each step starts.
    StepServices.quorTick = runtest::StepStartLogged;
    int code = Runner_Main({"game", "-headless"});
    Runner_SetDescriptorFiller(nullptr);
    StepServices.quorTick = nullptr;
    System_SetTestClock({});
    Sprite_SetTable(nullptr);

    EXPECT_EQ(code, 0);
    EXPECT_EQ(runtest::Log, runtest::ExpectedLog());
    std::string trace = test::ReadFile(dir.File("debug.txt"));
    EXPECT_NE(trace.find("Entering main loop.\n"), std::string::npos);
    EXPECT_NE(trace.find("StartGame() - DONE\n"), std::string::npos);
    RunSettings = RunSettingsRecord{};
    runtest::EmbeddedData.clear();
}

} // namespace
