#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Error.h"
#include "Files/Run/Run_State.h"
#include "Linux/Linux_Runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

class Restart : public testing::Test
{
protected:
    void SetUp() override
    {
        RunSettings = RunSettingsRecord{};
        RequestedRestart = RestartRequest{};
        ReturnOnExit = false;
    }
    void TearDown() override
    {
        RunSettings = RunSettingsRecord{};
        RequestedRestart = RestartRequest{};
        ReturnOnExit = false;
        FatalErrorSeen = false;
    }
};

TEST_F(Restart, AnotherGameRunsWithItsPathAsOneArgument)
{
    // A path with quotes and option-like words stays one argument.
    RequestedRestart = {
        .gamePath = "/games/odd \" -debugoutput /etc/x.win", .saveFolder = "", .returnPath = "/games/main.win"};
    Arguments next;
    ASSERT_TRUE(PrepareRestart(&next));
    ASSERT_EQ(next.size(), 5u);
    EXPECT_EQ(next[1], "-game");
    EXPECT_EQ(next[2], "/games/odd \" -debugoutput /etc/x.win");
    EXPECT_EQ(next[3], "-exit");
    EXPECT_EQ(next[4], "/games/main.win");
    EXPECT_TRUE(ReturnOnExit);
    EXPECT_TRUE(RequestedRestart.gamePath.empty()) << "the request is used once";
}

TEST_F(Restart, WithoutAReturnPathOnlyTheGame)
{
    RequestedRestart.gamePath = "/games/other.win";
    Arguments next;
    ASSERT_TRUE(PrepareRestart(&next));
    EXPECT_EQ(next.size(), 3u);
    EXPECT_FALSE(ReturnOnExit);
}

TEST_F(Restart, AGameGivenExitGoesBackToIt)
{
    RunSettings.ExitGamePath = "/games/main.win";
    FatalErrorSeen = true;
    ReturnOnExit = true;
    Arguments next;
    ASSERT_TRUE(PrepareRestart(&next));
    EXPECT_EQ(next, (Arguments{next[0], "-game", "/games/main.win"}));
    EXPECT_FALSE(ReturnOnExit);
    EXPECT_FALSE(FatalErrorSeen) << "the next run shows its errors again";
    EXPECT_TRUE(RunSettings.ExitGamePath.empty());
}

TEST_F(Restart, OtherwiseTheLoopEnds)
{
    Arguments next = {"left over"};
    EXPECT_FALSE(PrepareRestart(&next));
    EXPECT_TRUE(next.empty());
}

// A run's buffers do not outlive it: the next game of a restart starts
// from an empty pool and takes id 0 again.
TEST(Shutdown, ScriptBuffersDieWithTheEngine)
{
    int32_t id = Buffer_Create(16, BUFFER_GROW, 1);
    ASSERT_NE(Buffer_Get(id), nullptr);
    ShutdownRunner();
    EXPECT_EQ(Buffer_Get(id), nullptr);
    EXPECT_EQ(Buffer_AllocId(), 0);
}

} // namespace
