/*
 * Serves achievements, statistics and leaderboards from one state record, g_stats. Setters change
 * values in the library and mark them unsent; the tick stores them together once the current
 * statistics have arrived. Leaderboards are addressed by name, but the library wants a handle, so
 * the first use of a name adds a table row and starts a search while the request waits in a queue.
 * The search's answer then sends or drops the waiting requests. Upload results are posted as
 * events directly, while downloads fill a record in the asynchronous request list, which
 * CompleteDownload turns into an event map.
 */
#include "Files/Steam/Steam_UserStats.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Util.h"
#include "Files/IO/IO_Async.h"
#include "Files/Steam/Steam_Callback.h"
#include "Files/Steam/Steam_Event.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_DsMap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

namespace {

// A board name as the table keeps it: at most LEADERBOARD_NAME_MAX bytes
// and its terminator, whatever the script passed.
struct BoardName
{
    char text[LEADERBOARD_NAME_MAX + 1] = {};

    explicit BoardName(const char* name)
    {
        if (name != nullptr)
            std::strncpy(text, name, LEADERBOARD_NAME_MAX);
        // strncpy writes no terminator when the name fills the limit, so it is set here. Names
        // that differ only beyond the limit count as the same board, and a null name equals an
        // empty one.
        text[LEADERBOARD_NAME_MAX] = '\0';
    }
    bool operator==(const BoardName& other) const { return std::strncmp(text, other.text, sizeof(text)) == 0; }
};

// A row with found 0 means a search is under way: requests for it queue up instead of starting
// another search. A failed search removes the row, so the next use of the name asks again.
struct LeaderboardSlot
{
    SteamLeaderboard_t handle = 0;
    BoardName name{nullptr};
    uint8_t found = 0;
    uint8_t creating = 0;
};

struct PendingLeaderboardRequest
{
    // One type serves both kinds of request: isUpload decides whether the score, postId and
    // details fields apply or the request id, type and range.
    BoardName name{nullptr};
    bool isUpload = false;
    int32_t score = 0;
    int32_t postId = 0;
    std::vector<int32_t> details;
    int32_t requestId = -1; // download: the id of its request record
    int32_t requestType = 0;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
};

// One downloaded entry as the request record keeps it until its event.
struct DownloadedEntry
{
    uint64_t steamId = 0;
    int32_t rank = 0;
    int32_t score = 0;
    int32_t detailCount = 0;
    UGCHandle_t ugc = 0;
    int32_t details[STEAM_LEADERBOARD_DETAILS_MAX] = {};
    std::string persona;
};

// Declared ahead because the record's constructor below passes it to the base as the completion
// routine.
int32_t CompleteDownload(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad);

// The request record of a download: made at call time, filled by the
// result handler, turned into the event's map by its completion routine.
struct LeaderboardDownloadRecord final : HTTP_REQ_CONTEXT
{
    LeaderboardDownloadRecord() : HTTP_REQ_CONTEXT(nullptr, 0, CompleteDownload, nullptr, nullptr) {}

    SteamLeaderboard_t board = 0;
    BoardName name{nullptr};
    int32_t count = 0;
    std::vector<DownloadedEntry> entries;
};

class UserStatCallbacks;

struct StatsState
{
    // Set when the current statistics arrive. Until then the getters answer zero and the setters
    // change nothing.
    bool ready = false;
    // Local changes that the library has not yet accepted for storing; the tick retries while this
    // stays set.
    bool unsent = false;
    std::unique_ptr<UserStatCallbacks> callbacks;
    std::vector<LeaderboardSlot> boards;
    std::list<PendingLeaderboardRequest> queue; // newest first
    int32_t nextPostId = 1;
};
StatsState g_stats;

ISteamUserStats* Stats()
{
    return Steam_Interface(SteamApi.userStats);
}

bool ForThisGame(uint64_t gameId)
{
    // Compares the full 64 bits, so a game id with anything in its upper half is not ours. Going
    // through uint32_t keeps the widening from extending a sign bit.
    return gameId == static_cast<uint64_t>(static_cast<uint32_t>(Steam_AppId()));
}

class UserStatCallbacks
{
public:
    UserStatCallbacks()
        : m_received(this, &UserStatCallbacks::OnReceived, STEAM_CALLBACK_USER_STATS_RECEIVED),
          m_stored(this, &UserStatCallbacks::OnStored, STEAM_CALLBACK_USER_STATS_STORED),
          m_achievementStored(this, &UserStatCallbacks::OnAchievementStored, STEAM_CALLBACK_USER_ACHIEVEMENT_STORED)
    {}

private:
    void OnReceived(UserStatsReceived_t* record)
    {
        if (!ForThisGame(record->gameId))
            return;
        if (record->result == STEAM_RESULT_OK) {
            DebugConsole->Output("Received stats and achievements from Steam\n");
            g_stats.ready = true;
        } else {
            // A failed request leaves ready as it was, so at start-up the statistics stay
            // unavailable.
            DebugConsole->Output("RequestStats - failed: %d\n", record->result);
        }
    }
    void OnStored(UserStatsStored_t* record)
    {
        if (!ForThisGame(record->gameId))
            return;
        if (record->result == STEAM_RESULT_OK)
            DebugConsole->Output("StoreStats - success\n");
        else if (record->result == STEAM_RESULT_INVALID_PARAM)
            DebugConsole->Output("StoreStats - some failed to validate\n");
        else
            DebugConsole->Output("Error storing stats\n");
    }
    void OnAchievementStored(UserAchievementStored_t* record)
    {
        if (ForThisGame(record->gameId))
            DebugConsole->Output("achievement store SUCCESS\n");
    }

    SteamCallback<UserStatCallbacks, UserStatsReceived_t> m_received;
    SteamCallback<UserStatCallbacks, UserStatsStored_t> m_stored;
    SteamCallback<UserStatCallbacks, UserAchievementStored_t> m_achievementStored;
};

// ---------------------------------------------------------------------------
// The board table and the queue
// ---------------------------------------------------------------------------

LeaderboardSlot* FindRow(const BoardName& name)
{
    for (LeaderboardSlot& slot : g_stats.boards)
        if (slot.name == name)
            return &slot;
    return nullptr;
}

LeaderboardSlot* AppendRow(const BoardName& name)
{
    // Grows by 64 rows at a time: a full table of 64 gets room for 128. Growth moves the rows, so
    // a slot pointer taken before this call must not be used after it.
    if (g_stats.boards.size() == g_stats.boards.capacity())
        g_stats.boards.reserve(g_stats.boards.size() + 64);
    LeaderboardSlot& slot = g_stats.boards.emplace_back();
    slot.name = name;
    return &slot;
}

// Fills the gap with the last row, so row order is not kept and pointers to either row no longer
// mean what they did. The table must not be empty.
void RemoveRow(LeaderboardSlot* slot)
{
    *slot = g_stats.boards.back();
    g_stats.boards.pop_back();
}

LeaderboardDownloadRecord* FindDownloadRecord(int32_t id)
{
    // Handlers and queued requests keep the id and not a pointer, so a record that has left the
    // list is simply not found. The dynamic cast also gives null if the id belongs to another kind
    // of request.
    for (HTTP_REQ_CONTEXT* record = AsyncRequests.AsyncRequestList; record != nullptr; record = record->next)
        if (record->id == id)
            return dynamic_cast<LeaderboardDownloadRecord*>(record);
    return nullptr;
}

void FinishFailedDownload(int32_t requestId)
{
    if (LeaderboardDownloadRecord* record = FindDownloadRecord(requestId)) {
        // CompleteDownload looks only at the sign of the status, so -1 yields the failure event
        // once the state says finished.
        record->status = -1;
        record->state = ASYNC_FINISHED;
    }
}

// Finds or creates one board. It is made with new, keeps its search parameters so that it can ask
// again, and deletes itself once the answer is final.
class CLeaderboardFindHandler final : public SteamCallResult<LeaderboardFindResult_t>
{
public:
    CLeaderboardFindHandler(const BoardName& name, bool create, int32_t sortMethod, int32_t displayType)
        : m_name(name), m_create(create), m_sortMethod(sortMethod), m_displayType(displayType)
    {}
    /// Asks the library and binds to its answer.
    void Ask()
    {
        ISteamUserStats* stats = SteamApi.userStats();
        Bind(m_create ? stats->FindOrCreateLeaderboard(m_name.text, m_sortMethod, m_displayType)
                      : stats->FindLeaderboard(m_name.text));
    }

private:
    void OnResult(LeaderboardFindResult_t* record, bool ioFailure) override;

    BoardName m_name;
    bool m_create;
    int32_t m_sortMethod;
    int32_t m_displayType;
};

class CLeaderboardUploadHandler final : public SteamCallResult<LeaderboardScoreUploaded_t>
{
public:
    explicit CLeaderboardUploadHandler(int32_t postId) : m_postId(postId) {}

private:
    void OnResult(LeaderboardScoreUploaded_t* record, bool ioFailure) override
    {
        // Runs inside Steam_Tick, when the entry points are loaded, so it skips the checks that
        // Stats makes.
        const char* boardName = SteamApi.userStats()->GetLeaderboardName(record->leaderboard);
        if (boardName == nullptr)
            boardName = "";
        const bool success = !ioFailure && record->success != 0;
        if (ioFailure)
            DebugConsole->Output("IO Error uploading score %d to \"%s\"\n", record->score, boardName);
        else if (success && record->scoreChanged != 0)
            DebugConsole->Output("uploaded score %d to lb %s - score was updated\n", record->score, boardName);
        else if (success)
            DebugConsole->Output("uploaded score %d to lb %s - score was not updated\n", record->score, boardName);
        else
            DebugConsole->Output("Failed to upload score %d to \"%s\"\n", record->score, boardName);
        // Success and change are reported apart: with the keep-best method, uploading 50 over a
        // better stored score gives success 1 and updated 0.
        const double updated = success && record->scoreChanged != 0 ? 1.0 : 0.0;
        SteamEvent_Post(CreateDsMap({{"event_type", 0.0, "leaderboard_upload"},
                                     {"lb_name", 0.0, boardName},
                                     {"success", success ? 1.0 : 0.0, nullptr},
                                     {"updated", updated, nullptr},
                                     {"post_id", static_cast<double>(m_postId), nullptr},
                                     {"score", static_cast<double>(record->score), nullptr}}));
        // The handler was made with new in Upload, and its single answer ends its life. Run has
        // already cleared the call, so the destructor has nothing to unregister.
        delete this;
    }

    int32_t m_postId;
};

class CLeaderboardDownloadHandler final : public SteamCallResult<LeaderboardScoresDownloaded_t>
{
public:
    explicit CLeaderboardDownloadHandler(int32_t requestId) : m_requestId(requestId) {}

private:
    void OnResult(LeaderboardScoresDownloaded_t* record, bool ioFailure) override
    {
        LeaderboardDownloadRecord* download = FindDownloadRecord(m_requestId);
        if (download == nullptr) {
            DebugConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
            delete this;
            return;
        }
        if (ioFailure) {
            download->status = -1;
            DebugConsole->Output("Download leaderboard scores: IO Failure\n");
        } else {
            Fill(download, record);
        }
        // Set last, after the status and entries are in place, since this marks the record as
        // ready for its completion routine.
        download->state = ASYNC_FINISHED;
        delete this;
    }

    static void Fill(LeaderboardDownloadRecord* download, const LeaderboardScoresDownloaded_t* record)
    {
        ISteamUserStats* stats = SteamApi.userStats();
        ISteamFriends* friends = SteamApi.friends();
        // Any non-negative status means success to CompleteDownload; the event itself then reports
        // 0.
        download->status = 1;
        // Bounds both the allocation and the loop below: a negative count becomes 0, and a larger
        // one is cut to the maximum.
        download->count = std::clamp(record->entryCount, 0, LEADERBOARD_DOWNLOAD_MAX);
        download->board = record->leaderboard;
        download->name = BoardName(stats->GetLeaderboardName(record->leaderboard));
        DebugConsole->Output("got scores for lb:%s %d entries\n", download->name.text, download->count);
        download->entries.resize(static_cast<size_t>(download->count));
        for (int32_t i = 0; i < download->count; i++) {
            DownloadedEntry& entry = download->entries[static_cast<size_t>(i)];
            LeaderboardEntry_t read;
            // A failed read leaves a zeroed entry in its place, so the entries still match the
            // count reported in the event.
            if (!stats->GetDownloadedLeaderboardEntry(record->entries, i, &read, entry.details,
                                                      STEAM_LEADERBOARD_DETAILS_MAX))
                read = LeaderboardEntry_t{};
            entry.steamId = read.steamIdUser;
            entry.rank = read.globalRank;
            entry.score = read.score;
            // This count later limits how many words are read from the fixed details array, so it
            // may not exceed the array's size.
            entry.detailCount = std::clamp(read.details, 0, STEAM_LEADERBOARD_DETAILS_MAX);
            entry.ugc = read.ugc;
            // Other players' names are read now, while the library is at
            // hand; the event comes at the next asynchronous phase.
            const char* persona = friends != nullptr ? friends->GetFriendPersonaName(read.steamIdUser) : nullptr;
            entry.persona = persona != nullptr ? persona : "";
        }
    }

    int32_t m_requestId;
};

// Needs a handle that is already found. The answer comes in a later Steam_Tick, so binding right
// after the call misses nothing.
void Upload(SteamLeaderboard_t board, int32_t score, int32_t postId, const std::vector<int32_t>& details)
{
    auto* handler = new CLeaderboardUploadHandler(postId);
    handler->Bind(SteamApi.userStats()->UploadLeaderboardScore(board, STEAM_LEADERBOARD_UPLOAD_KEEP_BEST, score,
                                                               details.empty() ? nullptr : details.data(),
                                                               static_cast<int32_t>(details.size())));
}

void Download(SteamLeaderboard_t board, int32_t requestId, int32_t type, int32_t start, int32_t end)
{
    auto* handler = new CLeaderboardDownloadHandler(requestId);
    handler->Bind(SteamApi.userStats()->DownloadLeaderboardEntries(board, type, start, end));
}

// Sends, newest first, every queued request whose board is now found.
void SendQueued()
{
    // Walks the whole queue and not just one board's requests. As new requests go in at the front,
    // scores 10 and then 20 queued for one board are sent as 20, then 10. The erase returns the
    // next position, so the loop advances only when an entry stays.
    for (auto it = g_stats.queue.begin(); it != g_stats.queue.end();) {
        const LeaderboardSlot* slot = FindRow(it->name);
        if (slot == nullptr || slot->found == 0) {
            ++it;
            continue;
        }
        if (it->isUpload) {
            DebugConsole->Output("Sending queued LB post: %s, %d \n", it->name.text, it->score);
            Upload(slot->handle, it->score, it->postId, it->details);
        } else {
            DebugConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", it->name.text, it->requestId,
                                 it->requestType, it->rangeStart, it->rangeEnd);
            Download(slot->handle, it->requestId, it->requestType, it->rangeStart, it->rangeEnd);
        }
        it = g_stats.queue.erase(it);
    }
}

// Drops the queued requests of a board that does not exist; a download's
// record finishes as a failure.
void DropQueued(const BoardName& name)
{
    for (auto it = g_stats.queue.begin(); it != g_stats.queue.end();) {
        if (!(it->name == name)) {
            ++it;
            continue;
        }
        // The script already holds this id and waits for its event, so the record must be finished
        // and not just forgotten.
        if (!it->isUpload)
            FinishFailedDownload(it->requestId);
        it = g_stats.queue.erase(it);
    }
}

void CLeaderboardFindHandler::OnResult(LeaderboardFindResult_t* record, bool ioFailure)
{
    LeaderboardSlot* slot = FindRow(m_name);
    if (slot == nullptr) {
        DebugConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", m_name.text);
        delete this;
        return;
    }
    if (ioFailure) {
        DebugConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", m_name.text);
        // Run cleared the old call before delivering, so Ask binds a fresh one. The handler stays
        // alive for it, which is why this branch returns without deleting.
        Ask();
        return;
    }
    if (record->leaderboardFound != 0) {
        DebugConsole->Output("found leaderboard: %s\n", m_name.text);
        slot->handle = record->leaderboard;
        // Must be set before SendQueued, which skips every board whose row is not marked found.
        slot->found = 1;
        SendQueued();
    } else {
        DebugConsole->Output("Failed to find leaderboard \"%s\"\n", m_name.text);
        // The requests go before the row. DropQueued leaves the board table alone, so slot is
        // still valid for RemoveRow.
        DropQueued(m_name);
        RemoveRow(slot);
    }
    delete this;
}

// A board's handle for use: found when known; otherwise null, after asking
// the library to find it when the name is new.
const LeaderboardSlot* BoardForUse(const BoardName& name)
{
    if (const LeaderboardSlot* slot = FindRow(name))
        return slot->found != 0 ? slot : nullptr;
    // The row goes in before the search starts. Further uses of the name then find it with found 0
    // and get null without a second search, and the handler's answer has a row to fill.
    AppendRow(name);
    (new CLeaderboardFindHandler(name, false, 0, 0))->Ask();
    return nullptr;
}

// The detail words of an upload from a script buffer.
std::vector<int32_t> DetailsFromBuffer(int32_t bufferId)
{
    std::vector<int32_t> words;
    if (bufferId < 0)
        return words;
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        DebugConsole->Output("buffer index %d does not exist - no data will be uploaded\n", bufferId);
        return words;
    }
    // Takes the bytes up to the buffer's current position, which is what the script has written so
    // far, and not the buffer's whole size.
    int32_t bytes = std::clamp(buffer->GetPosition(), 0, buffer->GetSize());
    if (bytes > LEADERBOARD_DETAIL_BYTES_MAX) {
        DebugConsole->Output(
            "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n", bytes);
        bytes = LEADERBOARD_DETAIL_BYTES_MAX;
    }
    if (bytes == 0 || buffer->GetData() == nullptr)
        return words;
    uint8_t area[LEADERBOARD_DETAIL_BYTES_MAX] = {};
    std::memcpy(area, buffer->GetData(), static_cast<size_t>(bytes));
    // Rounds up to whole words: 10 bytes give (10 + 3) / 4 = 3 words. The area is zeroed
    // beforehand, so the last two bytes of the third word are 0.
    words.resize(static_cast<size_t>((bytes + 3) / 4));
    for (size_t i = 0; i < words.size(); i++) {
        const uint8_t* b = area + i * 4;
        // Built byte by byte, lowest first, so the result does not depend on the machine's byte
        // order: 01 02 00 00 gives 513.
        words[i] = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                        static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
    }
    return words;
}

// ---------------------------------------------------------------------------
// The "entries" text and the download's map
// ---------------------------------------------------------------------------

// A persona name inside a JSON string: quote and backslash escaped, and
// control characters as \uXXXX, since the names are other players' text.
void AppendEscaped(std::string* out, const std::string& text)
{
    for (char c : text) {
        // Unsigned, since a plain char may be negative: the bytes of a multi-byte UTF-8 character
        // would then pass for control characters. As it is, they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out->append(escaped);
        } else {
            out->push_back(c);
        }
    }
}

int32_t CompleteDownload(HTTP_REQ_CONTEXT* base, void*, int32_t* asyncLoad)
{
    // The cast holds because this routine is handed over only by LeaderboardDownloadRecord's own
    // constructor.
    auto* record = static_cast<LeaderboardDownloadRecord*>(base);
    if (record->status < 0) {
        *asyncLoad = CreateDsMap({{"event_type", 0.0, "leaderboard_download"},
                                  {"id", static_cast<double>(record->id), nullptr},
                                  {"status", -1.0, nullptr},
                                  {"lb_name", 0.0, nullptr},
                                  {"num_entries", 0.0, nullptr},
                                  {"entries", 0.0, nullptr}});
        return ASYNC_EVENT_STEAM;
    }
    // The texts take their detail words by pointer from the record's entries, so the record must
    // stay unchanged until the JSON is built.
    std::vector<LeaderboardEntryText> texts(record->entries.size());
    for (size_t i = 0; i < texts.size(); i++) {
        const DownloadedEntry& entry = record->entries[i];
        texts[i] = {entry.persona, entry.score, entry.rank, entry.details, entry.detailCount};
    }
    const std::string json = SteamLeaderboard_EntriesJson(texts.data(), static_cast<int32_t>(texts.size()));
    *asyncLoad = CreateDsMap({{"event_type", 0.0, "leaderboard_download"},
                              {"id", static_cast<double>(record->id), nullptr},
                              {"status", 0.0, nullptr},
                              {"lb_name", 0.0, record->name.text},
                              {"num_entries", static_cast<double>(record->count), nullptr},
                              {"entries", 0.0, json.c_str()}});
    return ASYNC_EVENT_STEAM;
}

} // namespace

std::string SteamLeaderboard_EntriesJson(const LeaderboardEntryText* entries, int32_t count)
{
    // Built by hand in a fixed layout. With no entries the array is still written, empty.
    std::string json = "{\n\"entries\": [\n";
    for (int32_t i = 0; i < count; i++) {
        const LeaderboardEntryText& entry = entries[i];
        json += "{ \"name\":\"";
        AppendEscaped(&json, entry.name);
        // Large enough for the worst case: two numbers of 11 characters and the fixed text come to
        // 44 characters and a terminator. The leading quote closes the name.
        char numbers[64];
        std::snprintf(numbers, sizeof(numbers), "\" , \"score\":%d , \"rank\":%d", entry.score, entry.rank);
        json += numbers;
        const int32_t words = std::clamp(entry.detailCount, 0, STEAM_LEADERBOARD_DETAILS_MAX);
        if (words > 0 && entry.details != nullptr) {
            uint8_t bytes[STEAM_LEADERBOARD_DETAILS_MAX * 4];
            for (int32_t w = 0; w < words; w++) {
                // Split lowest byte first, the reverse of DetailsFromBuffer, so the bytes come
                // back in the order they were uploaded: 513 gives 01 02 00 00.
                const auto word = static_cast<uint32_t>(entry.details[w]);
                for (int32_t b = 0; b < 4; b++)
                    bytes[w * 4 + b] = static_cast<uint8_t>(word >> (8 * b));
            }
            // Base64 turns each started group of 3 bytes into 4 characters: one word is 4 bytes,
            // (4 + 2) / 3 = 2 groups, 8 characters. The extra byte is for the terminator.
            char base64[(STEAM_LEADERBOARD_DETAILS_MAX * 4 + 2) / 3 * 4 + 1];
            Base64Encode(bytes, words * 4, base64);
            json += ", \"data\":\"";
            json += base64;
            json += "\" }";
        } else {
            json += " }";
        }
        // The comma goes only between entries, because JSON allows none after the last.
        json += i + 1 < count ? ",\n" : "\n";
    }
    json += "]}";
    return json;
}

void SteamUserStats_Start()
{
    // Registered before the statistics are requested below, so the callback that sets ready is in
    // place when the answer comes.
    g_stats.callbacks = std::make_unique<UserStatCallbacks>();
    g_stats.boards.clear();
    g_stats.boards.reserve(64);
    g_stats.queue.clear();
    g_stats.ready = false;
    g_stats.unsent = false;
    g_stats.nextPostId = 1;
    // Uses the entry point directly, because Stats gives null until Steam_Init has finished. The
    // answer reaches OnReceived in a later tick.
    if (ISteamUserStats* stats = SteamApi.userStats())
        stats->RequestCurrentStats();
}

void SteamUserStats_Stop()
{
    // Has to run before the library is unloaded, as the callbacks unregister through it. Handlers
    // still awaiting an answer are not touched here; Steam_Shutdown deletes them afterwards.
    g_stats.callbacks.reset();
    g_stats.boards = {};
    g_stats.queue.clear();
    g_stats.ready = false;
    g_stats.unsent = false;
}

void SteamUserStats_Tick()
{
    ISteamUserStats* stats = Stats();
    if (stats == nullptr || !g_stats.ready || !g_stats.unsent)
        return;
    DebugConsole->Output("StoreStats called\n");
    // The mark is cleared only when the library accepts the store, so a refused one is tried again
    // at the next step. Several setters in one step cost a single store.
    if (stats->StoreStats())
        g_stats.unsent = false;
}

bool SteamStats_Ready()
{
    return Stats() != nullptr && g_stats.ready;
}

namespace {

// A setter's answer, marking the statistics unsent when it succeeded.
int32_t Marked(bool done)
{
    if (done)
        g_stats.unsent = true;
    return done ? 1 : 0;
}

} // namespace

int32_t SteamStats_SetAchievement(const char* name)
{
    return SteamStats_Ready() ? Marked(Stats()->SetAchievement(name)) : 0;
}

int32_t SteamStats_GetAchievement(const char* name)
{
    bool achieved = false;
    // Answers 1 only if the statistics are ready, the name is known and the achievement is
    // unlocked; an unknown name looks the same as a locked one.
    return SteamStats_Ready() && Stats()->GetAchievement(name, &achieved) && achieved ? 1 : 0;
}

int32_t SteamStats_ClearAchievement(const char* name)
{
    return SteamStats_Ready() ? Marked(Stats()->ClearAchievement(name)) : 0;
}

int32_t SteamStats_SetInt(const char* name, int32_t value)
{
    return SteamStats_Ready() ? Marked(Stats()->SetStat(name, value)) : 0;
}

int32_t SteamStats_SetFloat(const char* name, float value)
{
    // The value's type picks the library's float overload of SetStat, as int32_t does in
    // SteamStats_SetInt. The getters choose the same way by pointer type.
    return SteamStats_Ready() ? Marked(Stats()->SetStat(name, value)) : 0;
}

int32_t SteamStats_SetAvgRate(const char* name, float count, double length)
{
    return SteamStats_Ready() ? Marked(Stats()->UpdateAvgRateStat(name, count, length)) : 0;
}

int32_t SteamStats_GetInt(const char* name)
{
    int32_t value = 0;
    // A missing statistic and a stored 0 give the same answer.
    return SteamStats_Ready() && Stats()->GetStat(name, &value) ? value : 0;
}

float SteamStats_GetFloat(const char* name)
{
    float value = 0.0f;
    return SteamStats_Ready() && Stats()->GetStat(name, &value) ? value : 0.0f;
}

int32_t SteamStats_ResetAll(bool achievementsToo)
{
    if (!SteamStats_Ready())
        return 0;
    Stats()->ResetAllStats(achievementsToo);
    // Marks the statistics unsent whatever the reset answered, so the next tick stores them.
    return Marked(true);
}

int32_t SteamLeaderboard_Create(const char* name, int32_t sortMethod, int32_t displayType)
{
    if (Stats() == nullptr)
        return 0;
    if (!Steam_UserLoggedOn()) {
        DebugConsole->Output("Create leaderboard failed: must be logged on\n");
        return 0;
    }
    const BoardName board(name);
    LeaderboardSlot* slot = FindRow(board);
    // A board that is found or already being created needs no further request, and the call still
    // answers 1. A row that a plain search added is not enough, since that search would not create
    // the board.
    if (slot != nullptr && (slot->found != 0 || slot->creating != 0))
        return 1;
    if (slot == nullptr)
        slot = AppendRow(board);
    // Set before asking, so a repeated call while the answer is pending stops at the test above.
    slot->creating = 1;
    (new CLeaderboardFindHandler(board, true, sortMethod, displayType))->Ask();
    return 1;
}

int32_t SteamLeaderboard_Upload(const char* name, int32_t score, int32_t bufferId)
{
    if (Stats() == nullptr)
        return -1;
    if (!Steam_UserLoggedOn()) {
        DebugConsole->Output("Upload score failed: must be logged on\n");
        return -1;
    }
    std::vector<int32_t> details = DetailsFromBuffer(bufferId);
    const BoardName board(name);
    // Taken after the checks, so a refused call uses up no id. The same number returns in the
    // upload event as "post_id", whether the score is sent now or queued.
    const int32_t postId = g_stats.nextPostId++;
    if (const LeaderboardSlot* slot = BoardForUse(board)) {
        Upload(slot->handle, score, postId, details);
    } else {
        // Goes in at the front, which is what makes SendQueued work newest first. The details can
        // be moved because this branch is their last use.
        PendingLeaderboardRequest& request = g_stats.queue.emplace_front();
        request.name = board;
        request.isUpload = true;
        request.score = score;
        request.postId = postId;
        request.details = std::move(details);
    }
    return postId;
}

int32_t SteamLeaderboard_Download(const char* name, int32_t requestType, int32_t start, int32_t end)
{
    if (Stats() == nullptr)
        return -1;
    if (!Steam_UserLoggedOn()) {
        DebugConsole->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    // The record joins the request list now, waiting, with the id the
    // script gets.
    auto* record = new LeaderboardDownloadRecord();
    // Read once and passed on by value: the handler, the queue and the script all refer to the
    // download by this id.
    const int32_t id = record->id;
    const BoardName board(name);
    if (const LeaderboardSlot* slot = BoardForUse(board)) {
        Download(slot->handle, id, requestType, start, end);
    } else {
        PendingLeaderboardRequest& request = g_stats.queue.emplace_front();
        request.name = board;
        // isUpload keeps its default of false, which marks this as a download for SendQueued and
        // DropQueued.
        request.requestId = id;
        request.requestType = requestType;
        request.rangeStart = start;
        request.rangeEnd = end;
    }
    return id;
}

int32_t SteamLeaderboard_RowCount()
{
    // Counts rows whose search is still running as well as found boards.
    return static_cast<int32_t>(g_stats.boards.size());
}

int32_t SteamLeaderboard_QueuedCount()
{
    return static_cast<int32_t>(g_stats.queue.size());
}
