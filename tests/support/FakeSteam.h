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
#include <set>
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

/// A workshop item the library knows.
struct Item
{
    uint32_t state = 0;     // STEAM_ITEM_STATE_* bits
    bool installed = false; // install information available
    std::string folder;     // install folder (a legacy item's file)
    uint64_t sizeOnDisk = 0;
    bool downloadInfo = false; // download information available
    uint64_t bytesDownloaded = 0;
    uint64_t bytesTotal = 0;
    SteamUGCDetails_t details; // what details and queries report
};

/// An item update the library was asked for.
struct Update
{
    AppId_t app = 0;
    PublishedFileId_t item = 0;
    std::string title;
    std::string description;
    int32_t visibility = -1;
    std::vector<std::string> tags;
    std::string content;
    std::string preview;
    std::string changeNote;
    int32_t status = 0;
    uint64_t processed = 0;
    uint64_t total = 0;
};

/// An item query the library made.
struct Query
{
    bool user = false;
    uint32_t accountId = 0;
    int32_t listOrQueryType = 0;
    int32_t matchType = 0;
    int32_t sortOrder = 0;
    AppId_t creatorApp = 0;
    AppId_t consumerApp = 0;
    uint32_t page = 0;
    std::string cloudFileName;
    bool matchAnyTag = false;
    std::string searchText;
    uint32_t trendDays = 0;
    std::vector<std::string> requiredTags;
    std::vector<std::string> excludedTags;
    bool longDescription = false;
    bool totalOnly = false;
    uint32_t cacheAge = 0;
    bool sent = false;
    bool released = false;
};

/// A workshop publish the library was asked for.
struct Publish
{
    std::string file;
    std::string preview;
    AppId_t app = 0;
    std::string title;
    std::string description;
    int32_t visibility = -1;
    int32_t tagCount = -1;
    int32_t fileType = -1;
};

/// A screenshot handed to the library.
struct Screenshot
{
    std::string path;
    bool thumbnail = false;
    int32_t width = 0;
    int32_t height = 0;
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

    // Workshop: what the library answers.
    std::map<PublishedFileId_t, Item> items;
    std::vector<PublishedFileId_t> subscribed;
    int32_t asyncResult = 1;      // result code of workshop and cloud calls
    int32_t ugcIoFailures = 0;    // the next workshop results are lost on the way
    bool zeroCallHandles = false; // asynchronous calls answer the handle 0
    bool legalAgreementRequired = false;
    PublishedFileId_t nextItemId = 5000;
    bool updateFieldsAccepted = true;            // the item-update setters' answer
    std::vector<PublishedFileId_t> queryResults; // the items every query finds
    uint32_t queryTotal = 0;
    bool queryCached = false;
    std::set<uint32_t> unreadableResults;            // indexes GetQueryUGCResult refuses
    std::map<UGCHandle_t, std::string> contentNames; // content handles and their stored names

    // Workshop: what the library saw.
    std::map<UGCUpdateHandle_t, Update> updates;
    std::map<UGCQueryHandle_t, Query> queries;
    int32_t setItemTagsCalls = 0;
    std::vector<std::pair<UGCHandle_t, std::string>> downloadsTo; // content and full path
    std::vector<PublishedFileId_t> subscribeCalls;
    std::vector<PublishedFileId_t> unsubscribeCalls;

    // Cloud files.
    std::map<std::string, std::string> cloudFiles;
    std::set<std::string> persisted;
    bool writeAccepted = true;
    int32_t readShortBy = 0; // FileRead answers this many bytes fewer
    std::vector<std::string> forgotten;
    std::map<std::string, int32_t> syncPlatforms;
    uint64_t quotaTotal = 1000000;
    uint64_t quotaAvailable = 250000;
    bool cloudEnabledForAccount = true;
    bool cloudEnabledForApp = false;
    std::vector<std::string> shares;             // names, in order
    std::map<std::string, int32_t> shareResults; // per name; others asyncResult
    std::vector<Publish> publishes;

    // Friends, overlay and screenshots.
    std::set<uint64_t> unknownUsers; // their information must be fetched
    std::vector<uint64_t> informationRequests;
    std::vector<std::string> overlayPages;
    std::vector<std::string> overlayWebPages;
    std::vector<std::pair<std::string, uint64_t>> overlayUserPages;
    std::vector<std::pair<AppId_t, int32_t>> overlayStores;
    bool overlayEnabled = true;
    bool screenshotsHooked = false;
    std::vector<Screenshot> screenshots;
    uint32_t nextScreenshot = 77;
    std::string currentLanguage = "english";
    std::string availableLanguages = "english,german";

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
/// Writes `text` into a fixed text field of a record (cut to fit).
void FakeSteam_SetText(char* field, size_t size, const std::string& text);

} // namespace fakesteam
