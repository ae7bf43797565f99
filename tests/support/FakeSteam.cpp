// The test-only libsteam_api.so (see FakeSteam.h). Built twice: whole, and
// with FAKE_STEAM_PARTIAL, without two of its entry points.
#include "FakeSteam.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fakesteam {

namespace {

State g_state;

// A result waiting for the next RunCallbacks: built then from the state.
struct PendingCall
{
    SteamAPICall_t call = 0;
    std::function<void(CCallbackBase* target, SteamAPICall_t call)> deliver;
};
std::vector<PendingCall> g_pendingCalls;
std::vector<std::pair<int32_t, std::vector<uint8_t>>> g_pendingCallbacks;
SteamAPICall_t g_nextCall = 1;
SteamLeaderboard_t g_nextBoard = 100;
SteamLeaderboardEntries_t g_nextEntries = 1000;
std::map<SteamLeaderboardEntries_t, std::vector<Entry>> g_downloaded;
std::string g_nameText;

template <class Record> SteamAPICall_t Later(std::function<void(Record*, bool*)> make)
{
    const SteamAPICall_t call = g_nextCall++;
    g_pendingCalls.push_back({call, [make](CCallbackBase* target, SteamAPICall_t handle) {
                                  Record record;
                                  bool ioFailure = false;
                                  make(&record, &ioFailure);
                                  target->Run(&record, ioFailure, handle);
                              }});
    return call;
}

const Board* BoardOf(SteamLeaderboard_t handle)
{
    for (const auto& [name, board] : g_state.boards)
        if (board.handle == handle)
            return &board;
    return nullptr;
}

std::string BoardName(SteamLeaderboard_t handle)
{
    for (const auto& [name, board] : g_state.boards)
        if (board.handle == handle)
            return name;
    return {};
}

SteamAPICall_t FindResult(const std::string& name, bool create, int32_t sortMethod, int32_t displayType)
{
    g_state.findsAsked.push_back(name);
    return Later<LeaderboardFindResult_t>([=](LeaderboardFindResult_t* record, bool* ioFailure) {
        if (g_state.findIoFailures > 0) {
            g_state.findIoFailures--;
            *ioFailure = true;
            return;
        }
        auto it = g_state.boards.find(name);
        if (it == g_state.boards.end() && create) {
            Board& board = FakeSteam_AddBoard(name);
            board.sortMethod = sortMethod;
            board.displayType = displayType;
            it = g_state.boards.find(name);
        }
        if (it != g_state.boards.end()) {
            record->leaderboard = it->second.handle;
            record->leaderboardFound = 1;
        }
    });
}

class UserStats final : public ISteamUserStats
{
public:
    bool RequestCurrentStats() override
    {
        g_state.requestStatsCalls++;
        UserStatsReceived_t record;
        record.gameId = g_state.appId;
        record.result = g_state.statsResult;
        record.steamIdUser = g_state.userSteamId;
        FakeSteam_QueueCallback(STEAM_CALLBACK_USER_STATS_RECEIVED, &record, sizeof(record));
        return true;
    }
    bool GetStat(const char* name, int32_t* value) override
    {
        auto it = g_state.intStats.find(name);
        if (it == g_state.intStats.end())
            return false;
        *value = it->second;
        return true;
    }
    bool GetStat(const char* name, float* value) override
    {
        auto it = g_state.floatStats.find(name);
        if (it == g_state.floatStats.end())
            return false;
        *value = it->second;
        return true;
    }
    bool SetStat(const char* name, int32_t value) override
    {
        if (g_state.intStats.count(name) == 0)
            return false;
        g_state.intStats[name] = value;
        return true;
    }
    bool SetStat(const char* name, float value) override
    {
        if (g_state.floatStats.count(name) == 0)
            return false;
        g_state.floatStats[name] = value;
        return true;
    }
    bool UpdateAvgRateStat(const char* name, float count, double length) override
    {
        if (g_state.floatStats.count(name) == 0 || length <= 0.0)
            return false;
        g_state.floatStats[name] = static_cast<float>(count / length);
        return true;
    }
    bool GetAchievement(const char* name, bool* achieved) override
    {
        auto it = g_state.achievements.find(name);
        if (it == g_state.achievements.end())
            return false;
        *achieved = it->second;
        return true;
    }
    bool SetAchievement(const char* name) override
    {
        if (g_state.achievements.count(name) == 0)
            return false;
        g_state.achievements[name] = true;
        return true;
    }
    bool ClearAchievement(const char* name) override
    {
        if (g_state.achievements.count(name) == 0)
            return false;
        g_state.achievements[name] = false;
        return true;
    }
    bool StoreStats() override
    {
        g_state.storeCalls++;
        if (!g_state.storeAccepted)
            return false;
        UserStatsStored_t record;
        record.gameId = g_state.appId;
        record.result = STEAM_RESULT_OK;
        FakeSteam_QueueCallback(STEAM_CALLBACK_USER_STATS_STORED, &record, sizeof(record));
        return true;
    }
    bool ResetAllStats(bool achievementsToo) override
    {
        g_state.resetCalls++;
        g_state.resetAchievementsToo = achievementsToo;
        for (auto& [name, value] : g_state.intStats)
            value = 0;
        for (auto& [name, value] : g_state.floatStats)
            value = 0.0f;
        if (achievementsToo)
            for (auto& [name, value] : g_state.achievements)
                value = false;
        return true;
    }
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) override
    {
        return FindResult(name, true, sortMethod, displayType);
    }
    SteamAPICall_t FindLeaderboard(const char* name) override { return FindResult(name, false, 0, 0); }
    const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) override
    {
        g_nameText = BoardName(leaderboard);
        return g_nameText.c_str();
    }
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t requestType, int32_t start,
                                              int32_t end) override
    {
        g_state.downloads.push_back({BoardName(leaderboard), requestType, start, end});
        return Later<LeaderboardScoresDownloaded_t>([=](LeaderboardScoresDownloaded_t* record, bool* ioFailure) {
            if (g_state.downloadIoFailures > 0) {
                g_state.downloadIoFailures--;
                *ioFailure = true;
                return;
            }
            const Board* board = BoardOf(leaderboard);
            record->leaderboard = leaderboard;
            record->entries = g_nextEntries++;
            std::vector<Entry>& entries = g_downloaded[record->entries];
            if (board != nullptr)
                entries = board->entries;
            record->entryCount = static_cast<int32_t>(entries.size());
        });
    }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index, LeaderboardEntry_t* entry,
                                       int32_t* details, int32_t detailsMax) override
    {
        auto it = g_downloaded.find(entries);
        if (it == g_downloaded.end() || index < 0 || index >= static_cast<int32_t>(it->second.size()))
            return false;
        const Entry& source = it->second[static_cast<size_t>(index)];
        entry->steamIdUser = source.steamId;
        entry->globalRank = index + 1;
        entry->score = source.score;
        entry->details = static_cast<int32_t>(source.details.size());
        entry->ugc = 0;
        const auto copied = std::min<size_t>(source.details.size(), static_cast<size_t>(std::max(detailsMax, 0)));
        if (details != nullptr && copied > 0)
            std::memcpy(details, source.details.data(), copied * sizeof(int32_t));
        return true;
    }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                          const int32_t* details, int32_t detailCount) override
    {
        Upload upload{BoardName(leaderboard), score, {}};
        if (details != nullptr && detailCount > 0)
            upload.details.assign(details, details + detailCount);
        g_state.uploads.push_back(upload);
        return Later<LeaderboardScoreUploaded_t>([=](LeaderboardScoreUploaded_t* record, bool*) {
            record->leaderboard = leaderboard;
            record->score = score;
            auto it = g_state.boards.find(BoardName(leaderboard));
            if (it == g_state.boards.end())
                return;
            record->success = 1;
            std::vector<Entry>& entries = it->second.entries;
            auto mine = std::find_if(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.steamId == g_state.userSteamId; });
            if (mine == entries.end()) {
                entries.push_back({g_state.userSteamId, score, upload.details});
                record->scoreChanged = 1;
            } else if (method != STEAM_LEADERBOARD_UPLOAD_KEEP_BEST || score > mine->score) {
                mine->score = score;
                mine->details = upload.details;
                record->scoreChanged = 1;
            }
        });
    }
};

class User final : public ISteamUser
{
public:
    bool BLoggedOn() override { return g_state.loggedOn; }
    uint64_t GetSteamID() override { return g_state.userSteamId; }
};

class Friends final : public ISteamFriends
{
public:
    const char* GetPersonaName() override { return PersonaOf(g_state.userSteamId); }
    const char* GetFriendPersonaName(uint64_t steamId) override { return PersonaOf(steamId); }
    bool RequestUserInformation(uint64_t, bool) override { return false; }
    void ActivateGameOverlay(const char*) override {}
    void ActivateGameOverlayToWebPage(const char*) override {}
    void ActivateGameOverlayToUser(const char*, uint64_t) override {}
    void ActivateGameOverlayToStore(AppId_t, int32_t) override {}

private:
    const char* PersonaOf(uint64_t steamId)
    {
        auto it = g_state.personaNames.find(steamId);
        m_text = it != g_state.personaNames.end() ? it->second : "player" + std::to_string(steamId);
        return m_text.c_str();
    }
    std::string m_text;
};

class Utils final : public ISteamUtils
{
public:
    AppId_t GetAppID() override { return g_state.appId; }
    bool IsOverlayEnabled() override { return true; }
};

class Client final : public ISteamClient
{
public:
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override { g_state.warningHook = hook; }
};

class Apps final : public ISteamApps
{
public:
    const char* GetCurrentGameLanguage() override { return "english"; }
    const char* GetAvailableGameLanguages() override { return "english"; }
};

class Screenshots final : public ISteamScreenshots
{
public:
    void HookScreenshots(bool) override {}
    uint32_t AddScreenshotToLibrary(const char*, const char*, int32_t, int32_t) override { return 0; }
};

class RemoteStorage final : public ISteamRemoteStorage
{
public:
    bool FileWrite(const char*, const void*, int32_t) override { return false; }
    int32_t FileRead(const char*, void*, int32_t) override { return 0; }
    bool FileForget(const char*) override { return false; }
    bool FileDelete(const char*) override { return false; }
    SteamAPICall_t FileShare(const char*) override { return 0; }
    bool SetSyncPlatforms(const char*, int32_t) override { return false; }
    bool FileExists(const char*) override { return false; }
    bool FilePersisted(const char*) override { return false; }
    int32_t GetFileSize(const char*) override { return 0; }
    bool GetQuota(uint64_t* total, uint64_t* available) override
    {
        *total = 0;
        *available = 0;
        return false;
    }
    bool IsCloudEnabledForAccount() override { return false; }
    bool IsCloudEnabledForApp() override { return false; }
};

class UGC final : public ISteamUGC
{
public:
    uint32_t GetNumSubscribedItems() override { return 0; }
};

UserStats g_userStats;
User g_user;
Friends g_friends;
Utils g_utils;
Client g_client;
Apps g_apps;
Screenshots g_screenshots;
RemoteStorage g_remoteStorage;
UGC g_ugc;

} // namespace

State& FakeSteam()
{
    return g_state;
}

void FakeSteam_Reset()
{
    g_state = State{};
    g_pendingCalls.clear();
    g_pendingCallbacks.clear();
    g_downloaded.clear();
}

void FakeSteam_QueueCallback(int32_t id, const void* record, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
    g_pendingCallbacks.emplace_back(id, std::vector<uint8_t>(bytes, bytes + size));
}

int32_t FakeSteam_CallbackCount()
{
    return static_cast<int32_t>(g_state.callbacks.size());
}

int32_t FakeSteam_CallResultCount()
{
    return static_cast<int32_t>(g_state.callResults.size());
}

Board& FakeSteam_AddBoard(const std::string& name)
{
    Board& board = g_state.boards[name];
    if (board.handle == 0)
        board.handle = g_nextBoard++;
    return board;
}

} // namespace fakesteam

using namespace fakesteam;

extern "C" {

bool SteamAPI_Init()
{
    g_state.initCalls++;
    // Started in a program of its own, the library learns the application
    // from the "steam_appid.txt" beside the program, as the game wrote it.
    if (g_state.appId == 0) {
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        std::ifstream file(program.parent_path() / "steam_appid.txt");
        long id = 0;
        if (!error && file >> id)
            g_state.appId = static_cast<AppId_t>(id);
    }
    return g_state.initResult;
}

void SteamAPI_RunCallbacks()
{
    g_state.runCallbacksCalls++;
    // What was raised or asked for before this call is delivered now; what
    // the deliveries raise waits for the next call.
    auto callbacks = std::move(g_pendingCallbacks);
    g_pendingCallbacks.clear();
    for (auto& [id, bytes] : callbacks) {
        auto registered = g_state.callbacks;
        for (auto& [object, objectId] : registered) {
            const bool stillThere = std::find(g_state.callbacks.begin(), g_state.callbacks.end(),
                                              std::make_pair(object, objectId)) != g_state.callbacks.end();
            if (objectId == id && stillThere)
                object->Run(bytes.data());
        }
    }
    auto calls = std::move(g_pendingCalls);
    g_pendingCalls.clear();
    for (PendingCall& pending : calls) {
        auto it = g_state.callResults.find(pending.call);
        if (it == g_state.callResults.end())
            continue;
        CCallbackBase* target = it->second;
        g_state.callResults.erase(it);
        pending.deliver(target, pending.call);
    }
}

void SteamAPI_Shutdown()
{
    g_state.shutdownCalls++;
}

ISteamApps* SteamApps()
{
    return &g_apps;
}

ISteamClient* SteamClient()
{
    return &g_client;
}

ISteamFriends* SteamFriends()
{
    return &g_friends;
}

ISteamRemoteStorage* SteamRemoteStorage()
{
    return &g_remoteStorage;
}

ISteamScreenshots* SteamScreenshots()
{
    return &g_screenshots;
}

ISteamUser* SteamUser()
{
    return &g_user;
}

ISteamUserStats* SteamUserStats()
{
    return &g_userStats;
}

ISteamUtils* SteamUtils()
{
    return &g_utils;
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t callbackId)
{
    g_state.callbacks.emplace_back(callback, callbackId);
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    std::erase_if(g_state.callbacks, [callback](const auto& entry) { return entry.first == callback; });
}

#ifndef FAKE_STEAM_PARTIAL

ISteamUGC* SteamUGC()
{
    return &g_ugc;
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    g_state.callResults[call] = callback;
}

#endif

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    auto it = g_state.callResults.find(call);
    if (it != g_state.callResults.end() && it->second == callback)
        g_state.callResults.erase(it);
}

} // extern "C"
