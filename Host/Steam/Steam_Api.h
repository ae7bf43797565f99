// The Steam client library as the engine sees it: the library's entry
// points, its interfaces and the records its callbacks deliver. The library
// is loaded at run time and never linked; these declarations are the
// project's own, shaped by the calls the Steam layer makes, and the library
// that is loaded must honour them (the test suite builds a small stand-in
// library of its own against them).
//
// Everything here is called on the main thread only. Callbacks and call
// results are delivered only from inside SteamAPI_RunCallbacks.
#pragma once

#include <cstdint>

using SteamAPICall_t = uint64_t;            // handle of one asynchronous call; 0 is none
using SteamLeaderboard_t = uint64_t;        // handle of a leaderboard
using SteamLeaderboardEntries_t = uint64_t; // handle of a set of downloaded entries
using UGCHandle_t = uint64_t;               // handle of a content file
using PublishedFileId_t = uint64_t;         // id of a workshop item
using UGCUpdateHandle_t = uint64_t;         // handle of one item update
using UGCQueryHandle_t = uint64_t;          // handle of one item query
using AppId_t = uint32_t;

/// The warning-message hook: severity and the library's text.
using SteamAPIWarningMessageHook_t = void (*)(int severity, const char* text);

/// Callback ids of the records below (the id a callback object registers
/// under, and the id a call result carries).
enum SteamCallbackId : int32_t
{
    STEAM_CALLBACK_USER_STATS_RECEIVED = 1101,
    STEAM_CALLBACK_USER_STATS_STORED = 1102,
    STEAM_CALLBACK_USER_ACHIEVEMENT_STORED = 1103,
    STEAM_CALLBACK_LEADERBOARD_FIND_RESULT = 1104,
    STEAM_CALLBACK_LEADERBOARD_SCORES_DOWNLOADED = 1105,
    STEAM_CALLBACK_LEADERBOARD_SCORE_UPLOADED = 1106,
    STEAM_CALLBACK_PERSONA_STATE_CHANGE = 304,
    STEAM_CALLBACK_GAME_OVERLAY_ACTIVATED = 331,
    STEAM_CALLBACK_FILE_SHARE_RESULT = 1307,
    STEAM_CALLBACK_PUBLISH_FILE_RESULT = 1309,
    STEAM_CALLBACK_SUBSCRIBE_PUBLISHED_FILE_RESULT = 1313,
    STEAM_CALLBACK_UNSUBSCRIBE_PUBLISHED_FILE_RESULT = 1315,
    STEAM_CALLBACK_DOWNLOAD_UGC_RESULT = 1317,
    STEAM_CALLBACK_PUBLISHED_FILE_SUBSCRIBED = 1321,
    STEAM_CALLBACK_PUBLISHED_FILE_UNSUBSCRIBED = 1322,
    STEAM_CALLBACK_SCREENSHOT_REQUESTED = 2302,
    STEAM_CALLBACK_UGC_QUERY_COMPLETED = 3401,
    STEAM_CALLBACK_UGC_REQUEST_DETAILS_RESULT = 3402,
    STEAM_CALLBACK_CREATE_ITEM_RESULT = 3403,
    STEAM_CALLBACK_SUBMIT_ITEM_UPDATE_RESULT = 3404,
    STEAM_CALLBACK_ITEM_INSTALLED = 3405,
};

/// Result codes the engine tells apart (all others are passed on).
constexpr int32_t STEAM_RESULT_OK = 1;
constexpr int32_t STEAM_RESULT_INVALID_PARAM = 8;

/// Upload method "keep the better score".
constexpr int32_t STEAM_LEADERBOARD_UPLOAD_KEEP_BEST = 1;
/// Most detail words the library keeps per entry.
constexpr int32_t STEAM_LEADERBOARD_DETAILS_MAX = 64;

/// Workshop item state bits.
constexpr uint32_t STEAM_ITEM_STATE_LEGACY = 2;
constexpr uint32_t STEAM_ITEM_STATE_NEEDS_UPDATE = 8;
constexpr uint32_t STEAM_ITEM_STATE_DOWNLOADING = 16;

/// Sizes of the text fields of the records below (terminator included).
constexpr int32_t STEAM_FILE_NAME_MAX = 260;
constexpr int32_t STEAM_UGC_TITLE_MAX = 129;
constexpr int32_t STEAM_UGC_DESCRIPTION_MAX = 8000;
constexpr int32_t STEAM_UGC_TAGS_MAX = 1025;
constexpr int32_t STEAM_UGC_URL_MAX = 256;

/// A counted array of texts (tags).
struct SteamParamStringArray_t
{
    const char** strings = nullptr;
    int32_t count = 0;
};

/// The base of every object the library calls back: a persistent callback
/// registered under a callback id, or a one-shot call result bound to a
/// call handle. The library reads `flags` and `callbackId` and calls the
/// three routines.
class CCallbackBase
{
public:
    /// Flag bits.
    static constexpr uint8_t FLAG_REGISTERED = 0x01;

    /// A persistent callback's record.
    virtual void Run(void* record) = 0;
    /// A call result's record; `ioFailure` when it was lost on the way.
    virtual void Run(void* record, bool ioFailure, SteamAPICall_t call) = 0;
    /// The size of the record this object takes.
    virtual int GetCallbackSizeBytes() = 0;

    uint8_t flags = 0;
    int32_t callbackId = 0;

protected:
    CCallbackBase() = default;
    ~CCallbackBase() = default;
    CCallbackBase(const CCallbackBase&) = delete;
    CCallbackBase& operator=(const CCallbackBase&) = delete;
};

// ---------------------------------------------------------------------------
// Callback and call-result records
// ---------------------------------------------------------------------------

/// The user's statistics for a game arrived (callback).
struct UserStatsReceived_t
{
    uint64_t gameId = 0;
    int32_t result = 0;
    uint64_t steamIdUser = 0;
};

/// A store of the statistics finished (callback).
struct UserStatsStored_t
{
    uint64_t gameId = 0;
    int32_t result = 0;
};

/// An achievement was stored (callback).
struct UserAchievementStored_t
{
    uint64_t gameId = 0;
    bool groupAchievement = false;
    char achievementName[128] = {};
    uint32_t curProgress = 0;
    uint32_t maxProgress = 0;
};

/// Result of FindLeaderboard and FindOrCreateLeaderboard.
struct LeaderboardFindResult_t
{
    SteamLeaderboard_t leaderboard = 0;
    uint8_t leaderboardFound = 0;
};

/// Result of DownloadLeaderboardEntries.
struct LeaderboardScoresDownloaded_t
{
    SteamLeaderboard_t leaderboard = 0;
    SteamLeaderboardEntries_t entries = 0;
    int32_t entryCount = 0;
};

/// Result of UploadLeaderboardScore.
struct LeaderboardScoreUploaded_t
{
    uint8_t success = 0;
    SteamLeaderboard_t leaderboard = 0;
    int32_t score = 0;
    uint8_t scoreChanged = 0;
    int32_t globalRankNew = 0;
    int32_t globalRankPrevious = 0;
};

/// One downloaded leaderboard entry.
struct LeaderboardEntry_t
{
    uint64_t steamIdUser = 0;
    int32_t globalRank = 0;
    int32_t score = 0;
    int32_t details = 0; // detail words the entry holds
    UGCHandle_t ugc = 0;
};

/// A user's persona changed (callback).
struct PersonaStateChange_t
{
    uint64_t steamId = 0;
    int32_t changeFlags = 0;
};

/// The overlay was shown or hidden (callback).
struct GameOverlayActivated_t
{
    uint8_t active = 0;
};

/// The user asked for a screenshot of a game that takes its own (callback).
struct ScreenshotRequested_t
{
    uint8_t unused = 0;
};

/// Result of FileShare.
struct RemoteStorageFileShareResult_t
{
    int32_t result = 0;
    UGCHandle_t file = 0;
    char fileName[STEAM_FILE_NAME_MAX] = {};
};

/// Result of PublishWorkshopFile.
struct RemoteStoragePublishFileResult_t
{
    int32_t result = 0;
    PublishedFileId_t publishedFileId = 0;
    bool userNeedsToAcceptWorkshopLegalAgreement = false;
};

/// Result of SubscribeItem and UnsubscribeItem.
struct RemoteStorageSubscribePublishedFileResult_t
{
    int32_t result = 0;
    PublishedFileId_t publishedFileId = 0;
};
struct RemoteStorageUnsubscribePublishedFileResult_t
{
    int32_t result = 0;
    PublishedFileId_t publishedFileId = 0;
};

/// Result of UGCDownloadToLocation.
struct RemoteStorageDownloadUGCResult_t
{
    int32_t result = 0;
    UGCHandle_t file = 0;
    AppId_t appId = 0;
    int32_t sizeInBytes = 0;
    char fileName[STEAM_FILE_NAME_MAX] = {}; // the content's name as stored
    uint64_t steamIdOwner = 0;
};

/// A workshop item was subscribed or unsubscribed, or finished installing
/// (callbacks).
struct RemoteStoragePublishedFileSubscribed_t
{
    PublishedFileId_t publishedFileId = 0;
    AppId_t appId = 0;
};
struct RemoteStoragePublishedFileUnsubscribed_t
{
    PublishedFileId_t publishedFileId = 0;
    AppId_t appId = 0;
};
struct ItemInstalled_t
{
    AppId_t appId = 0;
    PublishedFileId_t publishedFileId = 0;
};

/// One workshop item's details.
struct SteamUGCDetails_t
{
    PublishedFileId_t publishedFileId = 0;
    int32_t result = 0;
    int32_t fileType = 0;
    AppId_t creatorAppId = 0;
    AppId_t consumerAppId = 0;
    char title[STEAM_UGC_TITLE_MAX] = {};
    char description[STEAM_UGC_DESCRIPTION_MAX] = {};
    uint64_t steamIdOwner = 0;
    uint32_t timeCreated = 0;
    uint32_t timeUpdated = 0;
    uint32_t timeAddedToUserList = 0;
    int32_t visibility = 0;
    bool banned = false;
    bool acceptedForUse = false;
    bool tagsTruncated = false;
    char tags[STEAM_UGC_TAGS_MAX] = {};
    UGCHandle_t file = 0;
    UGCHandle_t previewFile = 0;
    char fileName[STEAM_FILE_NAME_MAX] = {};
    int32_t fileSize = 0;
    int32_t previewFileSize = 0;
    char url[STEAM_UGC_URL_MAX] = {};
    uint32_t votesUp = 0;
    uint32_t votesDown = 0;
    float score = 0.0f;
    uint32_t numChildren = 0;
};

/// Result of RequestUGCDetails.
struct SteamUGCRequestUGCDetailsResult_t
{
    SteamUGCDetails_t details;
    bool cachedData = false;
};

/// Result of SendQueryUGCRequest.
struct SteamUGCQueryCompleted_t
{
    UGCQueryHandle_t handle = 0;
    int32_t result = 0;
    uint32_t numResultsReturned = 0;
    uint32_t totalMatchingResults = 0;
    bool cachedData = false;
};

/// Result of CreateItem.
struct CreateItemResult_t
{
    int32_t result = 0;
    PublishedFileId_t publishedFileId = 0;
    bool userNeedsToAcceptWorkshopLegalAgreement = false;
};

/// Result of SubmitItemUpdate.
struct SubmitItemUpdateResult_t
{
    int32_t result = 0;
    bool userNeedsToAcceptWorkshopLegalAgreement = false;
    PublishedFileId_t publishedFileId = 0;
};

// ---------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------

/// Statistics, achievements and leaderboards.
class ISteamUserStats
{
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) = 0;
    /// Request type 0 global, 1 around the user, 2 friends.
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t requestType,
                                                      int32_t start, int32_t end) = 0;
    /// Entry `index` of a download with at most `detailsMax` of its detail
    /// words; the entry's `details` counts all it holds.
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                               LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax) = 0;
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                                  const int32_t* details, int32_t detailCount) = 0;

protected:
    ~ISteamUserStats() = default;
};

/// The logged-on user.
class ISteamUser
{
public:
    virtual bool BLoggedOn() = 0;
    virtual uint64_t GetSteamID() = 0;

protected:
    ~ISteamUser() = default;
};

/// Persona names and the overlay.
class ISteamFriends
{
public:
    virtual const char* GetPersonaName() = 0;
    virtual const char* GetFriendPersonaName(uint64_t steamId) = 0;
    /// True when the information must be fetched (a persona change follows).
    virtual bool RequestUserInformation(uint64_t steamId, bool namesOnly) = 0;
    virtual void ActivateGameOverlay(const char* page) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* url) = 0;
    virtual void ActivateGameOverlayToUser(const char* page, uint64_t steamId) = 0;
    virtual void ActivateGameOverlayToStore(AppId_t app, int32_t flag) = 0;

protected:
    ~ISteamFriends() = default;
};

/// The running application and the overlay's availability.
class ISteamUtils
{
public:
    virtual AppId_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

/// The client: the warning-message hook.
class ISteamClient
{
public:
    virtual void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) = 0;

protected:
    ~ISteamClient() = default;
};

/// Game languages.
class ISteamApps
{
public:
    virtual const char* GetCurrentGameLanguage() = 0;
    virtual const char* GetAvailableGameLanguages() = 0;

protected:
    ~ISteamApps() = default;
};

/// Screenshots the game supplies itself.
class ISteamScreenshots
{
public:
    virtual void HookScreenshots(bool hook) = 0;
    virtual uint32_t AddScreenshotToLibrary(const char* path, const char* thumbnail, int32_t width, int32_t height) = 0;

protected:
    ~ISteamScreenshots() = default;
};

/// Cloud files, their sharing and workshop publishing, and content
/// downloads.
class ISteamRemoteStorage
{
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(uint64_t* total, uint64_t* available) = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    /// Downloads content to a full path; result RemoteStorageDownloadUGCResult_t.
    virtual SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) = 0;
    /// Publishes shared cloud files as one workshop item; result
    /// RemoteStoragePublishFileResult_t.
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp,
                                               const char* title, const char* description, int32_t visibility,
                                               const SteamParamStringArray_t* tags, int32_t fileType) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

/// Workshop content: items, their updates, subscriptions and queries.
/// Texts a call answers through a buffer are terminated within its size.
class ISteamUGC
{
public:
    virtual uint32_t GetNumSubscribedItems() = 0;
    /// Writes at most `maxEntries` subscribed item ids; answers how many.
    virtual uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) = 0;
    virtual uint32_t GetItemState(PublishedFileId_t item) = 0;
    /// The installed item's size, folder (a file for a legacy item) and
    /// time stamp; false when it is not installed.
    virtual bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) = 0;
    /// Result CreateItemResult_t.
    virtual SteamAPICall_t CreateItem(AppId_t consumerApp, int32_t fileType) = 0;
    virtual UGCUpdateHandle_t StartItemUpdate(AppId_t consumerApp, PublishedFileId_t item) = 0;
    virtual bool SetItemTitle(UGCUpdateHandle_t update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle_t update, const char* description) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) = 0;
    virtual bool SetItemContent(UGCUpdateHandle_t update, const char* folder) = 0;
    virtual bool SetItemPreview(UGCUpdateHandle_t update, const char* file) = 0;
    /// Result SubmitItemUpdateResult_t.
    virtual SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) = 0;
    /// The update's status, with its processed and total bytes.
    virtual int32_t GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* processed, uint64_t* total) = 0;
    /// Result RemoteStorageSubscribePublishedFileResult_t.
    virtual SteamAPICall_t SubscribeItem(PublishedFileId_t item) = 0;
    /// Result RemoteStorageUnsubscribePublishedFileResult_t.
    virtual SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) = 0;
    /// Result SteamUGCRequestUGCDetailsResult_t.
    virtual SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) = 0;
    virtual UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t accountId, int32_t listType, int32_t matchType,
                                                       int32_t sortOrder, AppId_t creatorApp, AppId_t consumerApp,
                                                       uint32_t page) = 0;
    virtual UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchType, AppId_t creatorApp,
                                                      AppId_t consumerApp, uint32_t page) = 0;
    virtual bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* fileName) = 0;
    virtual bool SetMatchAnyTag(UGCQueryHandle_t query, bool matchAnyTag) = 0;
    virtual bool SetSearchText(UGCQueryHandle_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) = 0;
    virtual bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(UGCQueryHandle_t query, bool returnLong) = 0;
    virtual bool SetReturnTotalOnly(UGCQueryHandle_t query, bool totalOnly) = 0;
    virtual bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) = 0;
    /// Result SteamUGCQueryCompleted_t.
    virtual SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) = 0;

protected:
    ~ISteamUGC() = default;
};

// ---------------------------------------------------------------------------
// Entry points (resolved by name)
// ---------------------------------------------------------------------------

using SteamAPI_Init_t = bool (*)();
using SteamAPI_RunCallbacks_t = void (*)();
using SteamAPI_Shutdown_t = void (*)();
using SteamApps_t = ISteamApps* (*)();
using SteamClient_t = ISteamClient* (*)();
using SteamFriends_t = ISteamFriends* (*)();
using SteamRemoteStorage_t = ISteamRemoteStorage* (*)();
using SteamScreenshots_t = ISteamScreenshots* (*)();
using SteamUser_t = ISteamUser* (*)();
using SteamUserStats_t = ISteamUserStats* (*)();
using SteamUtils_t = ISteamUtils* (*)();
using SteamUGC_t = ISteamUGC* (*)();
using SteamAPI_RegisterCallback_t = void (*)(CCallbackBase* callback, int32_t callbackId);
using SteamAPI_UnregisterCallback_t = void (*)(CCallbackBase* callback);
using SteamAPI_RegisterCallResult_t = void (*)(CCallbackBase* callback, SteamAPICall_t call);
using SteamAPI_UnregisterCallResult_t = void (*)(CCallbackBase* callback, SteamAPICall_t call);
