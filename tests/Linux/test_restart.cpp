#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_FileHandles.h"
#include "Files/IO/IO_Program.h"
#include "Files/Particle/Particle_Main.h"
#include "Linux/Linux_Runner.h"
#include "Platform/DebugLog.h"
#include "Platform/RunState.h"

#include "TestSupport.h"
#include "tests/Files/Function/BuiltinTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        RunChain_Reset();
    }
    void TearDown() override
    {
        RunSettings = RunSettingsRecord{};
        RunChain_Reset();
        ScriptError_Reset();
    }
};

TEST_F(Restart, AnotherGameRunsWithItsPathAsOneArgument)
{
    // A path with quotes and option-like words stays one argument.
    RunChain.RequestedRestart = {
        .gamePath = "/games/odd \" -debugoutput /etc/x.win", .saveFolder = "", .returnPath = "/games/main.win"};
    Arguments next;
    ASSERT_TRUE(PrepareRestart(&next));
    ASSERT_EQ(next.size(), 5u);
    EXPECT_EQ(next[1], "-game");
    EXPECT_EQ(next[2], "/games/odd \" -debugoutput /etc/x.win");
    EXPECT_EQ(next[3], "-exit");
    EXPECT_EQ(next[4], "/games/main.win");
    EXPECT_TRUE(RunChain.ReturnOnExit);
    EXPECT_TRUE(RunChain.RequestedRestart.gamePath.empty()) << "the request is used once";
}

TEST_F(Restart, WithoutAReturnPathOnlyTheGame)
{
    RunChain.RequestedRestart.gamePath = "/games/other.win";
    Arguments next;
    ASSERT_TRUE(PrepareRestart(&next));
    EXPECT_EQ(next.size(), 3u);
    EXPECT_FALSE(RunChain.ReturnOnExit);
}

TEST_F(Restart, AGameGivenExitGoesBackToIt)
{
    RunSettings.ExitGamePath = "/games/main.win";
    ScriptError.FatalErrorSeen = true;
    RunChain.ReturnOnExit = true;
    Arguments next;
    ASSERT_TRUE(PrepareRestart(&next));
    EXPECT_EQ(next, (Arguments{next[0], "-game", "/games/main.win"}));
    EXPECT_FALSE(RunChain.ReturnOnExit);
    EXPECT_FALSE(ScriptError.FatalErrorSeen) << "the next run shows its errors again";
    EXPECT_TRUE(RunSettings.ExitGamePath.empty());
}

TEST_F(Restart, OtherwiseTheLoopEnds)
{
    Arguments next = {"left over"};
    EXPECT_FALSE(PrepareRestart(&next));
    EXPECT_TRUE(next.empty());
}

// The next game's loading lines go to its own log, whichever way the
// restart was asked for: the log of the game that ended is closed.
TEST_F(Restart, TheEndedGamesLogIsClosed)
{
    test::TempDir folder;
    const std::string saves = folder.Path().string() + "/";
    struct Case
    {
        const char* how;
        void (*ask)();
    };
    const Case cases[] = {
        {"another game asked for", [] { RunChain.RequestedRestart.gamePath = "/games/other.win"; }},
        {"the game given -exit", [] { RunSettings.ExitGamePath = "/games/main.win"; }},
    };
    for (const Case& c : cases) {
        DebugLog_SetFolder(saves);
        ASSERT_EQ(DebugLog_Path(), saves + DEBUG_LOG_NAME);
        c.ask();
        Arguments next;
        ASSERT_TRUE(PrepareRestart(&next)) << c.how;
        EXPECT_EQ(DebugLog_Path(), "") << c.how;
    }
    DebugLog_SetFolder("");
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

// The run's temporary folder exists from the start of the modules to their
// shutdown, and files a script left open are written, not lost.
TEST(Shutdown, OpenFilesAreWrittenAndTheTemporaryFolderGoes)
{
    test::FileRoots roots;
    InitRunner();
    ASSERT_NE(GetTempFolder(), nullptr);
    std::string temp = GetTempFolder();
    EXPECT_TRUE(std::filesystem::is_directory(temp));
    test::Result id = test::CallRoutine(F_FileTextOpenWrite, {test::S("left_open.txt")});
    test::CallRoutine(F_FileTextWriteString, {test::R(id.Real()), test::S("kept\n")});
    test::Result binary = test::CallRoutine(F_FileBinOpen, {test::S("left_open.bin"), test::R(1)});
    test::CallRoutine(F_FileBinWriteByte, {test::R(binary.Real()), test::R(66)});

    ShutdownRunner();
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(test::ReadFile(roots.save + "left_open.txt"), "kept\r\n");
    EXPECT_EQ(test::ReadFile(roots.save + "left_open.bin"), "B");
}

// The particle actions' system goes with the run that made it: in the next
// run its number may name a system a script made, which the actions must
// leave alone.
TEST(Shutdown, TheParticleActionsForgetTheEndedRunsSystem)
{
    test::FileRoots roots;
    InitRunner();
    test::CallRoutine(F_ActionPartsystCreate, {test::R(0)});
    ASSERT_GE(ParticleActions.ActionParticleSystem, 0);
    ShutdownRunner();

    InitRunner();
    int32_t scripts = ParticleSystem_Create();
    test::CallRoutine(F_ActionPartsystDestroy, {});
    EXPECT_TRUE(ParticleSystem_Exists(scripts));
    ShutdownRunner();
    ParticleActions_Reset();
}

} // namespace
