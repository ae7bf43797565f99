// A stand-in for the Steam client library, built by the project as a
// test-only libsteam_api.so: it implements the entry points and interfaces
// of Host/Steam/Steam_Api.h over a small in-memory state that tests set up
// and inspect through FakeSteam() (the test program links the library, so
// the engine's dlopen of the same file finds this very state).
//
// Asynchronous calls answer with a call handle; their results, and the
// callbacks the library raises, are delivered at the next
// SteamAPI_RunCallbacks to the objects registered then.
#pragma once

#include "Host/Steam/Steam_Api.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fakesteam {

/// One entry of a board.
struct Entry
{
    uint64_t steamId = 0;
    int32_t score = 0;
    std::vector<int32_t> details;
};

/// A leaderboard the library knows.
struct Board
{
    SteamLeaderboard_t handle = 0;
    int32_t sortMethod = 0;
    int32_t displayType = 0;
    std::vector<Entry> entries;
};

/// One upload the library received.
struct Upload
{
    std::string board;
    int32_t score = 0;
    std::vector<int32_t> details;
};

/// One download the library was asked for.
struct DownloadAsked
{
    std::string board;
    int32_t requestType = 0;
    int32_t start = 0;
    int32_t end = 0;
};

/// The library's state.
struct State
{
    // What the library answers.
    bool initResult = true;
    bool loggedOn = true;
    AppId_t appId = 0;              // the running application (and the game id of callbacks)
    int32_t statsResult = 1;        // result of the statistics-received callback
    bool storeAccepted = true;      // StoreStats accepts the request
    int32_t findIoFailures = 0;     // the next find results are lost on the way
    int32_t downloadIoFailures = 0; // the next download results are lost on the way
    uint64_t userSteamId = 76561197960265729ull;
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::map<std::string, bool> achievements;
    std::map<std::string, Board> boards;
    std::map<uint64_t, std::string> personaNames; // others: "player<id>"

    // What the library saw.
    int32_t initCalls = 0;
    int32_t runCallbacksCalls = 0;
    int32_t shutdownCalls = 0;
    int32_t requestStatsCalls = 0;
    int32_t storeCalls = 0;
    int32_t resetCalls = 0;
    bool resetAchievementsToo = false;
    std::vector<std::string> findsAsked; // names, in order
    std::vector<Upload> uploads;         // in order
    std::vector<DownloadAsked> downloads;
    SteamAPIWarningMessageHook_t warningHook = nullptr;

    // Internal: registrations and what waits for the next RunCallbacks.
    std::vector<std::pair<CCallbackBase*, int32_t>> callbacks;
    std::map<SteamAPICall_t, CCallbackBase*> callResults;
};

/// The library's state (the same object whoever asks).
State& FakeSteam();
/// Forgets everything: a fresh library.
void FakeSteam_Reset();
/// Raises the persistent callback `id` with `record` at the next
/// RunCallbacks.
void FakeSteam_QueueCallback(int32_t id, const void* record, size_t size);
/// Registered callback objects and bound call results.
int32_t FakeSteam_CallbackCount();
int32_t FakeSteam_CallResultCount();
/// The board `name`, made (handle assigned) when missing.
Board& FakeSteam_AddBoard(const std::string& name);

} // namespace fakesteam
