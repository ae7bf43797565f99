// The Steam layer's tests: a fresh stand-in client library (FakeSteam.h)
// for every test, the engine pointed at it, the built-ins registered and a
// small game whose instance records the asynchronous events.
#pragma once

#include "AsyncTestGame.h"
#include "FakeSteam.h"
#include "TestSupport.h"

#include "Files/Code/Code_Value.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

/// The test game's application id.
constexpr int32_t TEST_APP_ID = 480;

class SteamTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// Registers the built-ins with the game-data header's application id
    /// `appId`, which starts the layer (its log kept in `startLog`).
    void Start(int32_t appId = TEST_APP_ID, const std::string& library = FAKE_STEAM_LIBRARY);
    /// One game step's share: the Steam tick, then the asynchronous phase.
    void Step();
    /// Calls the built-in `name`; a Real result as a double (NaN otherwise).
    double Call(const char* name, std::vector<ScriptValue> args = {});
    /// The Steam events seen so far.
    std::vector<SeenAsyncEvent> SteamEvents() const { return m_game->Seen(69); }
    /// What error reports wrote so far.
    std::string Reported() const;
    /// The debug log since the last call (and forgets it).
    std::string TakeLog();
    /// The test game (its `during` hook sees each event's live map).
    AsyncTestGame& Game() { return *m_game; }

    fakesteam::State& library = fakesteam::FakeSteam();
    std::string startLog;
    TempDir folder; // where steam_appid.txt is written

private:
    std::unique_ptr<AsyncTestGame> m_game;
    std::unique_ptr<ConsoleCapture> m_console;
    std::unique_ptr<RunErrorCapture> m_errors;
};

/// The layer's tests that touch files: the file roots set up around each.
class SteamFilesTest : public SteamTest
{
protected:
    void SetUp() override
    {
        SteamTest::SetUp();
        roots = std::make_unique<FileRoots>();
    }
    void TearDown() override
    {
        SteamTest::TearDown();
        roots.reset();
    }
    /// Started, with the statistics' arrival behind it.
    void StartQuiet()
    {
        Start();
        Step();
        TakeLog();
    }

    std::unique_ptr<FileRoots> roots;
};

/// A String argument.
ScriptValue Text(const char* text);

/// Whether `text` holds `part`.
inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace test
