// The achievement queue: reports of achievements and scores for a store's
// online service, kept until the service takes them. The queue is mirrored
// in a cache file in the save folder after every change and reloaded at
// start-up; a per-step sender hands the oldest report to the platform's
// service and retries later when the service refuses it.
//
// This platform has no achievement service: Platform_InitAchievements
// marks it unavailable, the sender stays idle, and the queue holds only
// what a cache file of an earlier run brings in. The achievement,
// leaderboard and cloud built-ins check their arguments and pass nothing
// on.
//
// The cache file ("player" + "achievementcache.dat") has no header: the
// records from head to tail, each a 32-bit little-endian kind, the name's
// bytes and a 0, and a 32-bit little-endian value.
//
// Main thread only; the sender holds Quor.AchievementCacheLock while it works.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct HTTP_REQ_CONTEXT;

/// One queued report; its name follows the record in the same allocation.
struct AchievementRecord
{
    AchievementRecord* next;
    AchievementRecord* previous;
    int32_t kind;
    int32_t value;

    const char* Name() const { return reinterpret_cast<const char*>(this + 1); }
};

/// Records refused once more than this many are queued.
constexpr int32_t ACHIEVEMENT_QUEUE_LIMIT = 2048;
/// Steps the sender waits after a refused or unknown record.
constexpr int32_t ACHIEVEMENT_RETRY_STEPS = 600;
/// The cloud event's subtype, answered by Cloud_Complete.
constexpr int32_t ASYNC_EVENT_CLOUD = 67;

/// The sender's states.
enum AchievementSendState : int32_t
{
    SEND_IDLE = 0,
    SEND_WAITING = 1,
    SEND_SENT = 2,
    SEND_FAILED = 3,
    SEND_PAUSING = 4
};

/// The cache file's name for a player: the player name, then
/// "achievementcache.dat".
std::string AchievementCache_FileName(const char* player);

/// Reads the records of a cache file's bytes in order, handing each to
/// `take` (kind, name, value; the name is NUL-terminated inside `data`).
/// A record whose name or value would run past `size` ends the reading.
/// Answers the bytes read: `size` when every record was whole.
size_t AchievementCache_Parse(const uint8_t* data, size_t size,
                              void (*take)(void* context, int32_t kind, const char* name, int32_t value),
                              void* context);

/// Sets the service's availability (0 on this platform).
void Achievements_SetAvailable(bool available);
bool Achievements_Available();
/// The back end's start-up: this platform has no service.
void Platform_InitAchievements();

/// Queues a copy at the tail and saves the cache; false (nothing queued)
/// when more than ACHIEVEMENT_QUEUE_LIMIT records are queued already.
bool AchievementCache_Enqueue(int32_t kind, const char* name, int32_t value);
/// Writes the whole queue as the cache file (nothing when the queue is
/// empty or there is no player name) and clears the dirty flag.
void AchievementCache_Save();
/// Fills an empty queue from the cache file (at most 2,049 records), then
/// writes the cache once; nothing while there is no save folder yet. Records from a damaged one on are dropped with a
/// line on the DebugConsole.
void AchievementCache_Load();
/// The sender's work of one step.
void AchievementCache_SendStep();
/// Unlinks the record, frees it and saves the cache.
void AchievementCache_Remove(AchievementRecord* record);
/// Takes the record out of the list / links it at the tail.
void AchievementCache_Unlink(AchievementRecord* record);
void AchievementCache_Append(AchievementRecord* record);

/// The queue as it stands (for the sender's platform and for tests).
const AchievementRecord* AchievementCache_Head();
int32_t AchievementCache_Count();
bool AchievementCache_Dirty();
AchievementSendState AchievementCache_SendState();
/// A service's answer to the record being sent: SEND_SENT or SEND_FAILED.
void AchievementCache_SetSendState(AchievementSendState state);

/// The start of a run, from the group registration: the queue emptied and
/// loaded from the cache file, the sender idle, then the back end's
/// start-up.
void AchievementCache_Start();
/// The end of a run, from the layer's shutdown: the cache saved once more,
/// the queue emptied.
void AchievementCache_Shutdown();

/// The completion of a cloud request: a map of "id", "errorString",
/// "resultString", "status" and "description" stored through `asyncLoad`;
/// answers ASYNC_EVENT_CLOUD.
int32_t Cloud_Complete(HTTP_REQ_CONTEXT* record, void* userData, int32_t* asyncLoad);

#define ACHIEVEMENT_BUILTIN(name)                                                                                      \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// achievement_available(), Quor_AchievementsAvailable(): 1 when the
/// service is available. The built-ins below report "Illegal argument
/// count" and "Illegal argument type" as non-fatal errors and answer 0
/// unless stated.
ACHIEVEMENT_BUILTIN(F_AchievementAvailable);
/// achievement_login, achievement_logout (count 0).
ACHIEVEMENT_BUILTIN(F_AchievementLogin);
ACHIEVEMENT_BUILTIN(F_AchievementLogout);
/// achievement_post, achievement_increment, achievement_post_score: a
/// String name and a Real value.
ACHIEVEMENT_BUILTIN(F_AchievementPost);
ACHIEVEMENT_BUILTIN(F_AchievementIncrement);
ACHIEVEMENT_BUILTIN(F_AchievementPostScore);
/// achievement_event: "Calling F_Quor_AchievementEvent" on the
/// OutputConsole; no check.
ACHIEVEMENT_BUILTIN(F_AchievementEvent);
/// achievement_login_status (count 0): the online state, 0 here.
ACHIEVEMENT_BUILTIN(F_AchievementLoginStatus);
/// achievement_map_achievement (count 2), achievement_map_leaderboard
/// (count 2 or 3).
ACHIEVEMENT_BUILTIN(F_AchievementMapAchievement);
ACHIEVEMENT_BUILTIN(F_AchievementMapLeaderboard);
/// The show, load, picture, information, challenge and reset requests: no
/// check; 0.
ACHIEVEMENT_BUILTIN(F_AchievementRequest);
/// cloud_file_save(file, description), cloud_string_save(text,
/// description), cloud_synchronise(): a new id from the request counter
/// (taken, so no other request carries it); cloud_file_save answers 0 for a
/// wrong call or a file it cannot read, cloud_string_save 0 for a wrong
/// call.
ACHIEVEMENT_BUILTIN(F_CloudFileSave);
ACHIEVEMENT_BUILTIN(F_CloudStringSave);
ACHIEVEMENT_BUILTIN(F_CloudSynchronise);

#undef ACHIEVEMENT_BUILTIN
