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

// Answers the Steam interfaces from memory: the interface objects read and write one shared state,
// which tests prepare and inspect through FakeSteam(). An asynchronous request logs its arguments
// or marks its query, queues a closure and hands back a call handle, while callbacks are queued as
// raw bytes. SteamAPI_RunCallbacks empties both queues, callbacks first, then the results of
// calls. A result reaches the object registered for its handle, so registration has to come
// between the request and that pass. Because the closures read the state when they run, a test can
// still change an outcome after the request. Nothing here locks, so calls from several threads
// need outside ordering.
State g_state;

// A result waiting for the next RunCallbacks: built then from the state.
struct PendingCall
{
    // Zero stands for no call: the counter of handles starts at 1, and requests that are refused
    // return 0.
    SteamAPICall_t call = 0;
    // Builds the record on its own stack and runs the target with it, so the target must copy what
    // it wants to keep beyond Run.
    std::function<void(CCallbackBase* target, SteamAPICall_t call)> deliver;
};
std::vector<PendingCall> g_pendingCalls;
// Callback id and a copy of its record, in the order raised.
std::vector<std::pair<int32_t, std::vector<uint8_t>>> g_pendingCallbacks;
// Also numbers workshop updates and queries. A reset leaves it running, so a handle kept from
// before a reset does not match a newer one.
SteamAPICall_t g_nextCall = 1;
// Starts above 0 because FakeSteam_AddBoard takes handle 0 to mean that the board has none yet.
SteamLeaderboard_t g_nextBoard = 100;
SteamLeaderboardEntries_t g_nextEntries = 1000;
// Entries as they stood when a download was delivered; scores uploaded later do not change them.
std::map<SteamLeaderboardEntries_t, std::vector<Entry>> g_downloaded;
// Keeps the text behind the pointer that GetLeaderboardName returns; the next call of that method
// replaces it.
std::string g_nameText;

// Queues a call whose record `make` fills at delivery. `make` is copied into the queue and runs
// after the requesting method has returned, so it must capture by value whatever it needs from the
// arguments, strings included.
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

// Searches by handle because the boards are keyed by name. Gives null for an unknown handle, which
// the download turns into an empty list.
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

// Shared by both find methods. The name is logged at once, but the board is looked up, and created
// if asked for, at delivery; a find nobody registered for therefore creates no board.
SteamAPICall_t FindResult(const std::string& name, bool create, int32_t sortMethod, int32_t displayType)
{
    g_state.findsAsked.push_back(name);
    return Later<LeaderboardFindResult_t>([=](LeaderboardFindResult_t* record, bool* ioFailure) {
        // A budget of failures: with 2, the next two delivered finds fail and the third looks the
        // board up. The check comes before the creation, so a failed find leaves no new board
        // behind.
        if (g_state.findIoFailures > 0) {
            g_state.findIoFailures--;
            *ioFailure = true;
            return;
        }
        auto it = g_state.boards.find(name);
        // Sort method and display type are set on a new board alone; one that exists keeps its
        // own, whatever the caller passed.
        if (it == g_state.boards.end() && create) {
            Board& board = FakeSteam_AddBoard(name);
            board.sortMethod = sortMethod;
            board.displayType = displayType;
            // The iterator still points at the end after the insertion, so the board is looked up
            // again for the shared code below.
            it = g_state.boards.find(name);
        }
        if (it != g_state.boards.end()) {
            record->leaderboard = it->second.handle;
            record->leaderboardFound = 1;
        }
    });
}

// Stats and achievements exist once a test has put their names into the state; an unknown name
// makes the getters and setters return false. Integer and float stats live in separate maps, so
// asking for a stat with the other type fails too.
class UserStats final : public ISteamUserStats
{
public:
    // Returns true even when the prepared result is a failure: the outcome travels in the
    // callback. Its record is filled now, unlike the results of calls, so later changes to the
    // state do not reach it.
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
        // Tested first because the subscript below would otherwise create the missing stat.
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
    // Stores the rate of this one session in place of the old value, with no running average: a
    // count of 30 over a length of 60.0 stores 0.5. A length of zero or less is refused before the
    // division.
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
        // Counted before the refusal, so a test sees refused attempts as well. A refused store
        // raises no callback.
        g_state.storeCalls++;
        if (!g_state.storeAccepted)
            return false;
        UserStatsStored_t record;
        record.gameId = g_state.appId;
        record.result = STEAM_RESULT_OK;
        FakeSteam_QueueCallback(STEAM_CALLBACK_USER_STATS_STORED, &record, sizeof(record));
        return true;
    }
    // Sets values back but keeps the names, so the stats can still be read and set afterwards.
    // Achievements are cleared only on request.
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
    // The board's name is logged at the request, its entries are copied at delivery. Request type
    // and range are merely logged: the result holds the board's whole list in stored order.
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
            // Each delivered download gets a fresh handle, so several can be read side by side.
            record->entries = g_nextEntries++;
            // The subscript creates the list even for an unknown board, which then reads as a
            // successful download of 0 entries.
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
        // The rank is the position in the stored list, not worked out from the scores; a test that
        // cares about ranks has to add entries in ranked order.
        entry->globalRank = index + 1;
        entry->score = source.score;
        // Reports how many details the entry has, not how many were copied: with 3 stored and room
        // for 2, this says 3 and two are written.
        entry->details = static_cast<int32_t>(source.details.size());
        entry->ugc = 0;
        // A negative limit is raised to 0 before the cast, since it would otherwise become a huge
        // unsigned number and let the whole list through.
        const auto copied = std::min<size_t>(source.details.size(), static_cast<size_t>(std::max(detailsMax, 0)));
        if (details != nullptr && copied > 0)
            std::memcpy(details, source.details.data(), copied * sizeof(int32_t));
        return true;
    }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                          const int32_t* details, int32_t detailCount) override
    {
        // Takes a copy of the details now, as the caller's array may be gone by delivery. The
        // upload is logged even if its board is unknown; the name is then empty.
        Upload upload{BoardName(leaderboard), score, {}};
        if (details != nullptr && detailCount > 0)
            upload.details.assign(details, details + detailCount);
        g_state.uploads.push_back(upload);
        // The board changes at delivery, so two uploads delivered in one pass are applied in order
        // and the second is compared with the first. With no such board, the record leaves without
        // its success mark.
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
                // A first score goes to the end of the list, whatever its value, and so gets the
                // last rank.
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

// An asynchronous workshop or cloud call: its result comes at the next
// RunCallbacks, built then; lost on the way while ugcIoFailures lasts.
template <class Record> SteamAPICall_t LaterResult(std::function<void(Record*)> make)
{
    // Imitates a request that could not be started: the caller gets handle 0 and nothing is
    // queued, though whatever the method logged before this point stays logged.
    if (g_state.zeroCallHandles)
        return 0;
    return Later<Record>([make](Record* record, bool* ioFailure) {
        // The record is filled before the failure is decided, so the side effects of `make` happen
        // either way; a failed creation still uses up an item id. Finds and downloads of
        // leaderboards give up earlier instead.
        make(record);
        if (g_state.ugcIoFailures > 0) {
            g_state.ugcIoFailures--;
            *ioFailure = true;
        }
    });
}

class Friends final : public ISteamFriends
{
public:
    const char* GetPersonaName() override { return PersonaOf(g_state.userSteamId); }
    const char* GetFriendPersonaName(uint64_t steamId) override { return PersonaOf(steamId); }
    // True means that the details are being fetched and a callback will follow; false means that
    // they are already known. The user leaves the unknown set at once, so a second request returns
    // false even before the callback is delivered.
    bool RequestUserInformation(uint64_t steamId, bool) override
    {
        g_state.informationRequests.push_back(steamId);
        if (g_state.unknownUsers.count(steamId) == 0)
            return false;
        // Fetched: known from now on, and its persona change follows.
        g_state.unknownUsers.erase(steamId);
        PersonaStateChange_t record;
        record.steamId = steamId;
        record.changeFlags = 1;
        FakeSteam_QueueCallback(STEAM_CALLBACK_PERSONA_STATE_CHANGE, &record, sizeof(record));
        return true;
    }
    void ActivateGameOverlay(const char* page) override { g_state.overlayPages.push_back(page); }
    void ActivateGameOverlayToWebPage(const char* url) override { g_state.overlayWebPages.push_back(url); }
    void ActivateGameOverlayToUser(const char* page, uint64_t steamId) override
    {
        g_state.overlayUserPages.emplace_back(page, steamId);
    }
    void ActivateGameOverlayToStore(AppId_t app, int32_t flag) override
    {
        g_state.overlayStores.emplace_back(app, flag);
    }

private:
    // A user without a prepared name gets one made from the id: 42 becomes "player42". Both public
    // getters share this one buffer, so a returned pointer holds until the next name is asked for,
    // even that of another user.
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
    bool IsOverlayEnabled() override { return g_state.overlayEnabled; }
};

class Client final : public ISteamClient
{
public:
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override { g_state.warningHook = hook; }
};

class Apps final : public ISteamApps
{
public:
    // Points straight into the state, so the text is good until a test changes that string or
    // resets the state.
    const char* GetCurrentGameLanguage() override { return g_state.currentLanguage.c_str(); }
    const char* GetAvailableGameLanguages() override { return g_state.availableLanguages.c_str(); }
};

class Screenshots final : public ISteamScreenshots
{
public:
    void HookScreenshots(bool hook) override { g_state.screenshotsHooked = hook; }
    // Logs whether a thumbnail was given, not its path, and returns the current screenshot number
    // before advancing it.
    uint32_t AddScreenshotToLibrary(const char* path, const char* thumbnail, int32_t width, int32_t height) override
    {
        g_state.screenshots.push_back({path, thumbnail != nullptr, width, height});
        return g_state.nextScreenshot++;
    }
};

class RemoteStorage final : public ISteamRemoteStorage
{
public:
    // Replaces the whole file; size 0 leaves an empty file that exists. A negative size is
    // refused, as the cast below would turn it into a huge length.
    bool FileWrite(const char* name, const void* data, int32_t size) override
    {
        if (!g_state.writeAccepted || size < 0)
            return false;
        g_state.cloudFiles[name].assign(static_cast<const char*>(data), static_cast<size_t>(size));
        return true;
    }
    int32_t FileRead(const char* name, void* data, int32_t size) override
    {
        auto it = g_state.cloudFiles.find(name);
        if (it == g_state.cloudFiles.end())
            return 0;
        // Gives the smaller of the buffer and the file, less the shortfall a test asks for: a
        // 10-byte file, a buffer of 8 and a shortfall of 3 give 5. The floor of 0 keeps a large
        // shortfall or a negative size from reaching the copy as a huge length.
        const auto count = std::max<int32_t>(0, std::min<int32_t>(size, static_cast<int32_t>(it->second.size())) -
                                                    g_state.readShortBy);
        std::memcpy(data, it->second.data(), static_cast<size_t>(count));
        return count;
    }
    // Leaves the file in the cloud map, so it can still be read; the answer tells whether it is
    // there.
    bool FileForget(const char* name) override
    {
        g_state.forgotten.push_back(name);
        return g_state.cloudFiles.count(name) != 0;
    }
    bool FileDelete(const char* name) override { return g_state.cloudFiles.erase(name) != 0; }
    SteamAPICall_t FileShare(const char* name) override
    {
        // Copied into a string because the closure outlives the caller's pointer.
        const std::string file = name;
        g_state.shares.push_back(file);
        return LaterResult<RemoteStorageFileShareResult_t>([file](RemoteStorageFileShareResult_t* record) {
            auto it = g_state.shareResults.find(file);
            // A result prepared for this file name wins over the general one, so a test can fail
            // one share among several. Whether the cloud holds the file is not looked at.
            record->result = it != g_state.shareResults.end() ? it->second : g_state.asyncResult;
            FakeSteam_SetText(record->fileName, sizeof(record->fileName), file);
        });
    }
    bool SetSyncPlatforms(const char* name, int32_t platforms) override
    {
        g_state.syncPlatforms[name] = platforms;
        return true;
    }
    bool FileExists(const char* name) override { return g_state.cloudFiles.count(name) != 0; }
    bool FilePersisted(const char* name) override { return g_state.persisted.count(name) != 0; }
    // Gives 0 for a missing file as for an empty one; FileExists tells them apart.
    int32_t GetFileSize(const char* name) override
    {
        auto it = g_state.cloudFiles.find(name);
        return it != g_state.cloudFiles.end() ? static_cast<int32_t>(it->second.size()) : 0;
    }
    bool GetQuota(uint64_t* total, uint64_t* available) override
    {
        *total = g_state.quotaTotal;
        *available = g_state.quotaAvailable;
        return true;
    }
    bool IsCloudEnabledForAccount() override { return g_state.cloudEnabledForAccount; }
    bool IsCloudEnabledForApp() override { return g_state.cloudEnabledForApp; }
    // Logs the target location but writes nothing there; a test that needs the file on disk must
    // put it there itself.
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t) override
    {
        g_state.downloadsTo.emplace_back(content, location);
        return LaterResult<RemoteStorageDownloadUGCResult_t>([content](RemoteStorageDownloadUGCResult_t* record) {
            record->result = g_state.asyncResult;
            record->file = content;
            record->appId = g_state.appId;
            auto it = g_state.contentNames.find(content);
            FakeSteam_SetText(record->fileName, sizeof(record->fileName),
                              it != g_state.contentNames.end() ? it->second : "");
        });
    }
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp,
                                       const char* title, const char* description, int32_t visibility,
                                       const SteamParamStringArray_t* tags, int32_t fileType) override
    {
        // The count of tags is logged as -1 when no list was passed, which sets that apart from a
        // list with 0 tags.
        g_state.publishes.push_back({file, previewFile, consumerApp, title, description, visibility,
                                     tags != nullptr ? tags->count : -1, fileType});
        return LaterResult<RemoteStoragePublishFileResult_t>([](RemoteStoragePublishFileResult_t* record) {
            record->result = g_state.asyncResult;
            // Item ids are taken at delivery and from the same counter as CreateItem, so they
            // follow the order of delivery. One is used up even when the prepared result is a
            // failure.
            record->publishedFileId = g_state.nextItemId++;
        });
    }
};

// Serves items, updates and queries from three maps in the state. An update or query goes from
// creation through its setters to being sent, and stays in its map afterwards so that a test can
// check what was set.
class UGC final : public ISteamUGC
{
public:
    uint32_t GetNumSubscribedItems() override { return static_cast<uint32_t>(g_state.subscribed.size()); }
    uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) override
    {
        // Bounded by the caller's room: 5 subscribed items and room for 3 copy and return 3.
        const auto count = std::min<uint32_t>(maxEntries, static_cast<uint32_t>(g_state.subscribed.size()));
        std::copy_n(g_state.subscribed.begin(), count, items);
        return count;
    }
    uint32_t GetItemState(PublishedFileId_t item) override
    {
        auto it = g_state.items.find(item);
        return it != g_state.items.end() ? it->second.state : 0;
    }
    // An item that is known but not marked installed fails like an unknown one, and the outputs
    // stay untouched.
    bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                            uint32_t* timeStamp) override
    {
        auto it = g_state.items.find(item);
        if (it == g_state.items.end() || !it->second.installed)
            return false;
        *sizeOnDisk = it->second.sizeOnDisk;
        *timeStamp = 1700000000u;
        FakeSteam_SetText(folder, folderSize, it->second.folder);
        return true;
    }
    bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) override
    {
        auto it = g_state.items.find(item);
        if (it == g_state.items.end() || !it->second.downloadInfo)
            return false;
        *downloaded = it->second.bytesDownloaded;
        *total = it->second.bytesTotal;
        return true;
    }
    SteamAPICall_t CreateItem(AppId_t, int32_t) override
    {
        return LaterResult<CreateItemResult_t>([](CreateItemResult_t* record) {
            record->result = g_state.asyncResult;
            record->publishedFileId = g_state.nextItemId++;
            record->userNeedsToAcceptWorkshopLegalAgreement = g_state.legalAgreementRequired;
        });
    }
    UGCUpdateHandle_t StartItemUpdate(AppId_t app, PublishedFileId_t item) override
    {
        // The base keeps these handles apart from those of queries, which start at 0x200000000,
        // although both draw on one counter: with the counter at 5 this gives 0x100000005. An
        // update handle passed to a query method is thus not found.
        const UGCUpdateHandle_t handle = 0x100000000ull + g_nextCall++;
        Update& update = g_state.updates[handle];
        update.app = app;
        update.item = item;
        return handle;
    }
    bool SetItemTitle(UGCUpdateHandle_t update, const char* title) override
    {
        return Field(update, [&](Update& u) { u.title = title; });
    }
    bool SetItemDescription(UGCUpdateHandle_t update, const char* description) override
    {
        return Field(update, [&](Update& u) { u.description = description; });
    }
    bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) override
    {
        return Field(update, [&](Update& u) { u.visibility = visibility; });
    }
    bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) override
    {
        // Counted before the handle is checked, so refused calls show up as well.
        g_state.setItemTagsCalls++;
        return Field(update, [&](Update& u) { u.tags.assign(tags->strings, tags->strings + tags->count); });
    }
    bool SetItemContent(UGCUpdateHandle_t update, const char* folder) override
    {
        return Field(update, [&](Update& u) { u.content = folder; });
    }
    bool SetItemPreview(UGCUpdateHandle_t update, const char* file) override
    {
        return Field(update, [&](Update& u) { u.preview = file; });
    }
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) override
    {
        auto it = g_state.updates.find(update);
        if (it != g_state.updates.end())
            it->second.changeNote = changeNote;
        // An unknown update still yields a call, whose result names item 0. The item is copied out
        // now, so the closure does not depend on the update staying in the map.
        const PublishedFileId_t item = it != g_state.updates.end() ? it->second.item : 0;
        return LaterResult<SubmitItemUpdateResult_t>([item](SubmitItemUpdateResult_t* record) {
            record->result = g_state.asyncResult;
            record->publishedFileId = item;
            record->userNeedsToAcceptWorkshopLegalAgreement = g_state.legalAgreementRequired;
        });
    }
    int32_t GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* processed, uint64_t* total) override
    {
        auto it = g_state.updates.find(update);
        if (it == g_state.updates.end())
            return 0;
        *processed = it->second.processed;
        *total = it->second.total;
        return it->second.status;
    }
    // Logs the wish and reports a result, but leaves the list of subscribed items alone; a test
    // changes that list itself.
    SteamAPICall_t SubscribeItem(PublishedFileId_t item) override
    {
        g_state.subscribeCalls.push_back(item);
        return LaterResult<RemoteStorageSubscribePublishedFileResult_t>(
            [item](RemoteStorageSubscribePublishedFileResult_t* record) {
                record->result = g_state.asyncResult;
                record->publishedFileId = item;
            });
    }
    SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) override
    {
        g_state.unsubscribeCalls.push_back(item);
        return LaterResult<RemoteStorageUnsubscribePublishedFileResult_t>(
            [item](RemoteStorageUnsubscribePublishedFileResult_t* record) {
                record->result = g_state.asyncResult;
                record->publishedFileId = item;
            });
    }
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t) override
    {
        return LaterResult<SteamUGCRequestUGCDetailsResult_t>([item](SteamUGCRequestUGCDetailsResult_t* record) {
            auto it = g_state.items.find(item);
            if (it != g_state.items.end())
                record->details = it->second.details;
            // Written after the prepared details are copied, so id and result here override
            // whatever those details held. An unknown item reports 9 even when the general result
            // is a success.
            record->details.publishedFileId = item;
            record->details.result = it != g_state.items.end() ? g_state.asyncResult : 9;
            record->cachedData = g_state.queryCached;
        });
    }
    UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t accountId, int32_t listType, int32_t matchType,
                                               int32_t sortOrder, AppId_t creatorApp, AppId_t consumerApp,
                                               uint32_t page) override
    {
        Query query;
        // Tells the two kinds of query apart, since both keep their list type or query type in the
        // same field.
        query.user = true;
        query.accountId = accountId;
        query.listOrQueryType = listType;
        query.matchType = matchType;
        query.sortOrder = sortOrder;
        query.creatorApp = creatorApp;
        query.consumerApp = consumerApp;
        query.page = page;
        return NewQuery(query);
    }
    UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchType, AppId_t creatorApp,
                                              AppId_t consumerApp, uint32_t page) override
    {
        Query query;
        query.listOrQueryType = queryType;
        query.matchType = matchType;
        query.creatorApp = creatorApp;
        query.consumerApp = consumerApp;
        query.page = page;
        return NewQuery(query);
    }
    bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* fileName) override
    {
        return Option(query, [&](Query& q) { q.cloudFileName = fileName; });
    }
    bool SetMatchAnyTag(UGCQueryHandle_t query, bool matchAnyTag) override
    {
        return Option(query, [&](Query& q) { q.matchAnyTag = matchAnyTag; });
    }
    bool SetSearchText(UGCQueryHandle_t query, const char* text) override
    {
        return Option(query, [&](Query& q) { q.searchText = text; });
    }
    bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) override
    {
        return Option(query, [&](Query& q) { q.trendDays = days; });
    }
    bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) override
    {
        return Option(query, [&](Query& q) { q.requiredTags.push_back(tag); });
    }
    bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) override
    {
        return Option(query, [&](Query& q) { q.excludedTags.push_back(tag); });
    }
    bool SetReturnLongDescription(UGCQueryHandle_t query, bool returnLong) override
    {
        return Option(query, [&](Query& q) { q.longDescription = returnLong; });
    }
    bool SetReturnTotalOnly(UGCQueryHandle_t query, bool totalOnly) override
    {
        return Option(query, [&](Query& q) { q.totalOnly = totalOnly; });
    }
    bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) override
    {
        return Option(query, [&](Query& q) { q.cacheAge = maxAgeSeconds; });
    }
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override
    {
        auto it = g_state.queries.find(query);
        // A query can be sent once; a second attempt, like an unknown handle, returns 0 and queues
        // nothing.
        if (it == g_state.queries.end() || it->second.sent)
            return 0;
        // From here on the option setters refuse this query. The mark is set even if the call then
        // gets handle 0.
        it->second.sent = true;
        return LaterResult<SteamUGCQueryCompleted_t>([query](SteamUGCQueryCompleted_t* record) {
            record->handle = query;
            record->result = g_state.asyncResult;
            // The count comes from the prepared results and the total is a separate value, so a
            // test can present one page of a larger set: 2 results returned out of 120 matching.
            record->numResultsReturned = static_cast<uint32_t>(g_state.queryResults.size());
            record->totalMatchingResults = g_state.queryTotal;
            record->cachedData = g_state.queryCached;
        });
    }
    bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) override
    {
        // The prepared results are shared by the queries rather than kept per query. A released
        // query can no longer be read, and single indexes can be made to fail while their
        // neighbours still work.
        auto it = g_state.queries.find(query);
        if (it == g_state.queries.end() || it->second.released || index >= g_state.queryResults.size() ||
            g_state.unreadableResults.count(index) != 0)
            return false;
        const PublishedFileId_t item = g_state.queryResults[index];
        auto found = g_state.items.find(item);
        if (found != g_state.items.end())
            *details = found->second.details;
        // Id and result are set last so that they win over the item's prepared details; an item
        // without an entry still comes back, with these two fields set.
        details->publishedFileId = item;
        details->result = 1;
        return true;
    }
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override
    {
        auto it = g_state.queries.find(query);
        if (it == g_state.queries.end() || it->second.released)
            return false;
        // Marked rather than erased, so a test can check the release and a second one returns
        // false.
        it->second.released = true;
        return true;
    }

private:
    // Runs the change before returning, which is why the setters may capture their arguments by
    // reference, unlike the closures queued for later. An unknown update or a state that refuses
    // fields leaves the update unchanged.
    template <class Change> static bool Field(UGCUpdateHandle_t update, Change change)
    {
        auto it = g_state.updates.find(update);
        if (it == g_state.updates.end() || !g_state.updateFieldsAccepted)
            return false;
        change(it->second);
        return true;
    }
    // Options can be set up to the sending of the query; afterwards they are refused and the
    // stored query stays as it was sent.
    template <class Change> static bool Option(UGCQueryHandle_t query, Change change)
    {
        auto it = g_state.queries.find(query);
        if (it == g_state.queries.end() || it->second.sent)
            return false;
        change(it->second);
        return true;
    }
    static UGCQueryHandle_t NewQuery(const Query& query)
    {
        const UGCQueryHandle_t handle = 0x200000000ull + g_nextCall++;
        g_state.queries[handle] = query;
        return handle;
    }
};

// One lasting object per interface, so the pointers handed out stay valid across FakeSteam_Reset.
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

// Hands out the live state. A reset assigns to the same object, so a reference kept by a test
// stays valid, but references to elements inside it do not.
State& FakeSteam()
{
    return g_state;
}

// Registrations live in the state and vanish with it, so objects from before must register again
// to hear anything. The handle counters run on.
void FakeSteam_Reset()
{
    g_state = State{};
    g_pendingCalls.clear();
    g_pendingCallbacks.clear();
    g_downloaded.clear();
}

// Copies the bytes, so the caller's record may be a local variable. That asks for a plain record:
// one that owned memory would leave the copy pointing at freed storage.
void FakeSteam_QueueCallback(int32_t id, const void* record, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
    g_pendingCallbacks.emplace_back(id, std::vector<uint8_t>(bytes, bytes + size));
}

int32_t FakeSteam_CallbackCount()
{
    return static_cast<int32_t>(g_state.callbacks.size());
}

// Counts objects still waiting for a result, not queued calls; a delivery or an unregistration
// lowers it.
int32_t FakeSteam_CallResultCount()
{
    return static_cast<int32_t>(g_state.callResults.size());
}

void FakeSteam_SetText(char* field, size_t size, const std::string& text)
{
    // With no room even for the terminator, `size - 1` would wrap to a huge value.
    if (size == 0)
        return;
    // Keeps one byte for the terminator, cutting longer text: "abcdef" in a field of 4 becomes
    // "abc".
    const size_t count = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), count);
    field[count] = '\0';
}

Board& FakeSteam_AddBoard(const std::string& name)
{
    Board& board = g_state.boards[name];
    // A fresh board has handle 0 and gets the next number; asking again for the same name returns
    // the same board with its entries and handle.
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
        // With an error code the link lookup reports failure here instead of throwing out of a C
        // function.
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        std::ifstream file(program.parent_path() / "steam_appid.txt");
        long id = 0;
        // A missing file or text that is no number leaves the id at 0, so the next start tries
        // again. The return value does not depend on this.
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
    // A moved-from vector has unspecified contents; clearing it gives the callbacks raised during
    // delivery an empty queue.
    g_pendingCallbacks.clear();
    for (auto& [id, bytes] : callbacks) {
        // A copy, because an object may register or unregister during Run and so invalidate
        // iterators into the live list. It is taken anew for each callback, so an object
        // registered during one delivery can receive the next.
        auto registered = g_state.callbacks;
        for (auto& [object, objectId] : registered) {
            // An object that an earlier delivery unregistered may already be destroyed, so the
            // live list is checked again just before it is run.
            const bool stillThere = std::find(g_state.callbacks.begin(), g_state.callbacks.end(),
                                              std::make_pair(object, objectId)) != g_state.callbacks.end();
            if (objectId == id && stillThere)
                object->Run(bytes.data());
        }
    }
    // Taken after the callbacks have run, so a call requested and registered inside a callback is
    // delivered in this same pass. One requested while a result is being delivered waits for the
    // next.
    auto calls = std::move(g_pendingCalls);
    g_pendingCalls.clear();
    for (PendingCall& pending : calls) {
        auto it = g_state.callResults.find(pending.call);
        // A result nobody registered for is dropped for good. Its closure does not run, so it
        // creates no board, stores no score and uses up no prepared failure.
        if (it == g_state.callResults.end())
            continue;
        CCallbackBase* target = it->second;
        // Removed before the delivery because a registration serves one result, and because the
        // target may change the map during Run, after which the iterator could be invalid.
        g_state.callResults.erase(it);
        pending.deliver(target, pending.call);
    }
}

void SteamAPI_Shutdown()
{
    // Queues and registrations stay as they are; FakeSteam_Reset is what clears them.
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
    // Duplicates are kept: an object may listen to several ids, and one registered twice for the
    // same id is run twice.
    g_state.callbacks.emplace_back(callback, callbackId);
}

// Drops the object's registrations for every id at once.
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
    // One object per call: a later registration for the same handle replaces the earlier one.
    g_state.callResults[call] = callback;
}

#endif

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    auto it = g_state.callResults.find(call);
    // The owner is compared so that an object giving up its call cannot remove another that has
    // since taken over the handle. Unknown handles are ignored, so unregistering after the
    // delivery does no harm.
    if (it != g_state.callResults.end() && it->second == callback)
        g_state.callResults.erase(it);
}

} // extern "C"
