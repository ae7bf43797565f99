// Start-up, tick and shut-down of the Steam layer.
#include "SteamFixture.h"

#include "Files/Steam/Steam_Callback.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/Steam_UserStats.h"
#include "tests/Files/Run/RunTestGame.h"

#include <filesystem>
#include <fstream>

using namespace test;

TEST_F(SteamTest, IdZeroWritesNothingLogsNothingAndEveryBuiltinAnswersItsDefault)
{
    library.appId = 0;
    Start(0);
    EXPECT_FALSE(Contains(startLog, "steam")) << startLog;
    EXPECT_FALSE(Contains(startLog, "Steam")) << startLog;
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    EXPECT_EQ(library.initCalls, 0);
    EXPECT_EQ(Call("steam_initialised"), 0.0);

    // Every built-in of the module, called rightly, answers its default.
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
    };
    // The arguments have the right count and kinds, so together with the empty error report at the
    // end this shows that -1 comes from the layer being off and not from a rejected argument.
    std::vector<Case> cases = {
        {"steam_stats_ready", {}},
        {"steam_set_achievement", {Text("WIN")}},
        {"steam_get_achievement", {Text("WIN")}},
        {"steam_clear_achievement", {Text("WIN")}},
        {"steam_set_stat_int", {Text("kills"), MakeReal(1)}},
        {"steam_set_stat_float", {Text("kills"), MakeReal(1)}},
        {"steam_set_stat_avg_rate", {Text("rate"), MakeReal(1), MakeReal(1)}},
        {"steam_get_stat_int", {Text("kills")}},
        {"steam_get_stat_float", {Text("kills")}},
        {"steam_get_stat_avg_rate", {Text("rate")}},
        {"steam_reset_all_stats", {}},
        {"steam_reset_all_stats_achievements", {}},
        {"steam_create_leaderboard", {Text("board"), MakeReal(1), MakeReal(1)}},
        {"steam_upload_score", {Text("board"), MakeReal(1)}},
        {"steam_upload_score_buffer", {Text("board"), MakeReal(1), MakeReal(0)}},
        {"steam_download_scores", {Text("board"), MakeReal(1), MakeReal(10)}},
        {"steam_download_scores_around_user", {Text("board"), MakeReal(-1), MakeReal(1)}},
        {"steam_download_friends_scores", {Text("board")}},
    };
    for (Case& c : cases)
        EXPECT_EQ(Call(c.name, std::move(c.args)), -1.0) << c.name;
    Steam_Tick();
    EXPECT_EQ(library.runCallbacksCalls, 0);
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(Reported(), "");
}

TEST_F(SteamTest, StartUpWritesTheIdBesideTheProgramAndBringsTheStatisticsUp)
{
    Start();
    const std::string path = folder.File("steam_appid.txt");
    EXPECT_EQ(ReadFile(path), "480");
    // Both lines are matched as one string, which also fixes their order: the id file is dealt
    // with before the library is started, and nothing is logged in between.
    EXPECT_TRUE(Contains(startLog, "steamfile:" + path + "\nSteam_Init\n")) << startLog;
    EXPECT_TRUE(Steam_IsInitialised());
    EXPECT_EQ(Call("steam_initialised"), 1.0);
    EXPECT_EQ(library.initCalls, 1);
    EXPECT_EQ(library.requestStatsCalls, 1);
    // Statistics (received, stored, achievement stored), screenshots, the
    // overlay, and the workshop's three item notices.
    EXPECT_EQ(fakesteam::FakeSteam_CallbackCount(), 8);

    // The library's warnings are written as they are, never as a format.
    ASSERT_NE(library.warningHook, nullptr);
    // Used as a format, this text would make %s and %d read arguments nobody passed.
    library.warningHook(1, "odd %s %d text");
    EXPECT_EQ(TakeLog(), "odd %s %d text\n");
}

TEST_F(SteamTest, AnIdFileThatCannotBeWrittenIsLoggedAndStartUpGoesOn)
{
    // None of these folders exist, so opening the file fails. Only the log tells of it; the
    // library is started all the same.
    SteamSettings.appIdFolder = folder.File("no/such/folder");
    Start();
    EXPECT_TRUE(Contains(startLog, "Failed to open " + folder.File("no/such/folder") + "/steam_appid.txt\n"))
        << startLog;
    EXPECT_TRUE(Steam_IsInitialised());
}

TEST_F(SteamTest, FailedStartUpsLogTheirReasonAndLeaveTheLayerOffForTheRun)
{
    struct Case
    {
        const char* what;
        std::string libraryPath;
        bool initResult;
        // Pieces of the log expected in this order, with other text allowed between them. Those
        // ending in "error " leave the rest of their line unchecked.
        std::vector<std::string> lines;
    };
    // The cases fail at successive stages: loading the library, finding its entry points and
    // SteamAPI_Init itself. The partial library lacks two entry points and both are logged, so the
    // search goes on after the first one it cannot find.
    const std::vector<Case> cases = {
        {"no library",
         folder.File("libmissing.so"),
         true,
         {"ERROR: Failed to load steam_api.dll error ", "SteamInit failed: Error loading steam_api.dll\n"}},
        {"two entry points missing",
         FAKE_STEAM_PARTIAL_LIBRARY,
         true,
         {"ERROR: Failed to find function SteamUGC error ",
          "ERROR: Failed to find function SteamAPI_RegisterCallResult error ",
          "SteamInit failed: Failed to find steam api functions\n"}},
        {"SteamAPI_Init false",
         FAKE_STEAM_LIBRARY,
         false,
         {"SteamAPI_Init() failed\n",
          "SteamInit failed: Steam must be running to play this game (SteamAPI_Init() failed)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed start-up blocks further ones for the whole run, so each case needs a new run
        // before it can start.
        Steam_NewRun();
        library.initResult = c.initResult;
        Start(TEST_APP_ID, c.libraryPath);
        size_t at = 0;
        for (const std::string& line : c.lines) {
            size_t found = startLog.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << "\nin:\n" << startLog;
            // The next search begins at the last hit, which is what checks the order. After a miss
            // the position stays, so the remaining lines are still looked for and reported on
            // their own.
            at = found == std::string::npos ? at : found;
        }
        EXPECT_FALSE(Steam_IsInitialised());
        EXPECT_EQ(SteamApi.init, nullptr); // unloaded
        EXPECT_EQ(Call("steam_stats_ready"), -1.0);
        // Final for the run: a later start-up is refused.
        TakeLog();
        Steam_Init();
        EXPECT_EQ(TakeLog(), "Steam already initialised\n");
        // The count is not reset between cases. The first two fail before the library's init is
        // reached and leave it at 0; the third calls it once, and the refused Steam_Init above
        // must not add a second call.
        EXPECT_EQ(library.initCalls, c.initResult ? 0 : 1);
    }
}

TEST_F(SteamTest, ASecondStartUpChangesNothing)
{
    Start();
    TakeLog();
    Steam_Init();
    EXPECT_EQ(TakeLog(), "Steam already initialised\n");
    EXPECT_EQ(library.initCalls, 1);
    EXPECT_EQ(library.requestStatsCalls, 1);
    // Still eight: a second registration would deliver each callback twice.
    EXPECT_EQ(fakesteam::FakeSteam_CallbackCount(), 8);
    EXPECT_TRUE(Steam_IsInitialised());
}

TEST_F(SteamTest, TheTickRunsTheCallbacksOnlyWhileTheLayerIsUp)
{
    // A failed init leaves the layer off, so the tick must not call into the library.
    library.initResult = false;
    Start();
    Steam_Tick();
    EXPECT_EQ(library.runCallbacksCalls, 0);

    // Lifts the block the failed start-up left behind; without it the next Start would be refused.
    Steam_NewRun();
    library.initResult = true;
    Start();
    Steam_Tick();
    Steam_Tick();
    EXPECT_EQ(library.runCallbacksCalls, 2);
    Steam_Shutdown();
    Steam_Tick();
    // Two ticks ran while the layer was up; the one after the shut-down adds nothing.
    EXPECT_EQ(library.runCallbacksCalls, 2);
}

TEST_F(SteamTest, ShutDownReleasesEverythingTheLibraryHeldAndUnloads)
{
    // With no boards known to the library, the requests below cannot be answered at once and are
    // still waiting when the layer shuts down.
    library.boards.clear();
    Start();
    // Gets the statistics requested at start-up delivered first, so that their result is not
    // counted among those waiting below.
    Step();
    // A find and a download waiting for their results, and a queued upload.
    EXPECT_GE(Call("steam_upload_score", {Text("later"), MakeReal(5)}), 1.0);
    EXPECT_GE(Call("steam_download_scores", {Text("later"), MakeReal(1), MakeReal(5)}), 0.0);
    // One result is outstanding at the library while two requests are queued in the layer, so the
    // shut-down has both kinds to release.
    EXPECT_EQ(fakesteam::FakeSteam_CallResultCount(), 1);
    EXPECT_EQ(SteamLeaderboard_QueuedCount(), 2);
    TakeLog();

    Steam_Shutdown();
    EXPECT_EQ(TakeLog(), "Steam_Shutdown\n");
    EXPECT_EQ(library.shutdownCalls, 1);
    // Both sides are counted: what the library still has registered, and what the layer itself
    // keeps alive or queued.
    EXPECT_EQ(fakesteam::FakeSteam_CallbackCount(), 0);
    EXPECT_EQ(fakesteam::FakeSteam_CallResultCount(), 0);
    EXPECT_EQ(SteamCallResultBase::LiveCount(), 0);
    EXPECT_EQ(SteamLeaderboard_QueuedCount(), 0);
    EXPECT_EQ(SteamLeaderboard_RowCount(), 0);
    EXPECT_FALSE(Steam_IsInitialised());
    // The entry points are cleared with the unloading, so no stale pointer into the library is
    // left to call.
    EXPECT_EQ(SteamApi.runCallbacks, nullptr);
    EXPECT_EQ(Call("steam_initialised"), 0.0);

    // Off: nothing more to shut down.
    Steam_Shutdown();
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(library.shutdownCalls, 1);
}

// The whole program: the runner finds the library through the system's
// library search, starts it with the id the game data carries, lets it
// deliver its callbacks in the game's steps and shuts it down at the end.
TEST(SteamProgram, TheRunnerStartsTheLayerTicksItAndShutsItDown)
{
    TempDir dir;
    std::vector<uint8_t> game = runtest::BuildGame();
    // The application id sits 120 bytes into the body of the GEN8 chunk. Writing 480 there is what
    // makes the runner start the layer for this game.
    PutU32(game, ChunkBodyOffset(game, "GEN8") + 120, TEST_APP_ID);
    WriteBytes(dir.File("game.win"), game);
    // LD_LIBRARY_PATH takes folders to search, not files, so the library's parent folder is passed
    // on.
    const std::string libraryFolder = std::filesystem::path(FAKE_STEAM_LIBRARY).parent_path().string();
    const std::string idFile = (std::filesystem::path(FIXTURE_PROGRAM).parent_path() / "steam_appid.txt").string();

    int status =
        RunProgram(FIXTURE_PROGRAM, {"-headless", "-game", dir.File("game.win"), "-debugoutput", dir.File("debug.txt")},
                   {"LD_LIBRARY_PATH=" + libraryFolder, "RUN_FIXTURE_LOG=" + dir.File("log.txt")});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(idFile), "480");
    // The file lies beside the fixture program and not in the temporary folder, so nothing else
    // clears it away. Left there, it would let the check above pass in a later run that wrote no
    // file.
    std::filesystem::remove(idFile);
    const std::string trace = ReadFile(dir.File("debug.txt"));
    size_t at = 0;
    // The order shows the layer's place in the program: id file and init come before the game
    // starts, the statistics arrive only once steps deliver callbacks, and the shut-down is last.
    for (const char* line : {"steamfile:", "Steam_Init\n", "Run_Start\n",
                             "Received stats and achievements from Steam\n", "Steam_Shutdown\n"}) {
        size_t found = trace.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << trace;
        at = found == std::string::npos ? at : found;
    }
}
