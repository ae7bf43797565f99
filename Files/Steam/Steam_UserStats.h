// Steam statistics, achievements and leaderboards.
//
// Statistics are asked for once at start-up; the setters change them
// locally and mark them unsent, and the tick stores them. Leaderboards are
// addressed by name: a table of known boards holds their library handles;
// a name is looked up (or the board created) on first use, and uploads and
// downloads wait in a queue until the handle is known. Upload results and
// downloaded entries reach the scripts as Steam events; the entries of a
// download arrive as one JSON text through a request record of the
// asynchronous request list.
//
// Main thread only; every routine below does nothing (and answers 0, or
// -1 where it answers an id) while the layer is off.
#pragma once

#include <cstdint>
#include <string>

/// Longest board name kept (bytes); longer names are cut.
constexpr int32_t LEADERBOARD_NAME_MAX = 127;
/// Most entries one download reports.
constexpr int32_t LEADERBOARD_DOWNLOAD_MAX = 100;
/// Most detail bytes one upload sends.
constexpr int32_t LEADERBOARD_DETAIL_BYTES_MAX = 256;

/// Start-up: the callbacks, an empty board table, statistics not ready and
/// nothing unsent, post ids from 1 again, and the request for the current
/// statistics.
void SteamUserStats_Start();
/// Shut-down: the callbacks unregistered, the board table and every queued
/// request freed.
void SteamUserStats_Stop();
/// The tick's store: when statistics have arrived and something changed
/// since the last accepted store, logs "StoreStats called" and asks for a
/// store; a refused request is repeated at the next tick.
void SteamUserStats_Tick();

/// True once the user's statistics arrived.
bool SteamStats_Ready();

/// The statistics and achievement operations of the built-ins: 1 or 0, or
/// the value read (0 when unknown or not ready). Setters that succeed mark
/// the statistics unsent.
int32_t SteamStats_SetAchievement(const char* name);
int32_t SteamStats_GetAchievement(const char* name);
int32_t SteamStats_ClearAchievement(const char* name);
int32_t SteamStats_SetInt(const char* name, int32_t value);
int32_t SteamStats_SetFloat(const char* name, float value);
int32_t SteamStats_SetAvgRate(const char* name, float count, double length);
int32_t SteamStats_GetInt(const char* name);
float SteamStats_GetFloat(const char* name);
int32_t SteamStats_ResetAll(bool achievementsToo);

/// steam_create_leaderboard: 1 when a find-or-create request was made or
/// the board is known or being looked up; 0 when the user is not logged
/// on.
int32_t SteamLeaderboard_Create(const char* name, int32_t sortMethod, int32_t displayType);
/// steam_upload_score(_buffer): the post id, or -1 when the user is not
/// logged on. `bufferId` below 0 uploads no details.
int32_t SteamLeaderboard_Upload(const char* name, int32_t score, int32_t bufferId);
/// The three downloads (type 0 global, 1 around the user, 2 friends): the
/// request id of the "leaderboard_download" event, or -1 when the user is
/// not logged on.
int32_t SteamLeaderboard_Download(const char* name, int32_t requestType, int32_t start, int32_t end);

/// Known boards (rows of the table) and queued requests, for tests.
int32_t SteamLeaderboard_RowCount();
int32_t SteamLeaderboard_QueuedCount();

/// The "entries" text of a download: one JSON object per entry, persona
/// names escaped (quote, backslash and control characters) and the detail
/// words' bytes as base64.
struct LeaderboardEntryText
{
    std::string name;
    int32_t score = 0;
    int32_t rank = 0;
    const int32_t* details = nullptr;
    int32_t detailCount = 0;
};
std::string SteamLeaderboard_EntriesJson(const LeaderboardEntryText* entries, int32_t count);
