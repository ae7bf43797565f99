/*
 * Keeps a doubly linked queue of achievement reports, mirrors it to a cache file, and answers the
 * achievement and cloud script built-ins. Reports enter through Link, called by
 * AchievementCache_Enqueue for a new one and by AchievementCache_Load for those parsed from the
 * file. AchievementCache_SendStep is a state machine that picks the head, waits until
 * AchievementCache_SetSendState brings an answer, then removes the record or moves it to the tail.
 * Queue, sender state and availability are shared file-level variables, which
 * AchievementCache_Start resets and AchievementCache_Shutdown saves and empties. The built-ins do
 * not touch the queue; Cloud_Complete turns a finished request into a map for the script.
 */
#include "Files/Quor/Quor_Achievements.h"

#include "Files/Async/Async_Requests.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Quor/Quor_Functions.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

struct Queue
{
    // Head and tail are both null when the queue is empty. The queue owns its records.
    AchievementRecord* head = nullptr;
    AchievementRecord* tail = nullptr;
    int32_t count = 0;
    // Set by Append and Unlink, cleared by Save and EmptyQueue.
    bool dirty = false;
};

Queue g_queue;
bool g_available = false;
AchievementSendState g_sendState = SEND_IDLE;
// Counts down only in SEND_PAUSING.
int32_t g_countdown = 0;
// Borrowed from the queue: the record stays linked while it is being sent, so whoever frees it
// must also clear this pointer.
AchievementRecord* g_sending = nullptr;

// Allocates the record and its name as one block, which is where AchievementRecord::Name() looks
// for the text. Answers null when memory runs out.
AchievementRecord* NewRecord(int32_t kind, const char* name, int32_t value)
{
    const size_t length = std::strlen(name);
    void* block = ::operator new(sizeof(AchievementRecord) + length + 1, std::nothrow);
    if (block == nullptr)
        return nullptr;
    auto* record = new (block) AchievementRecord{nullptr, nullptr, kind, value};
    // The extra byte copies the terminating 0 as well.
    std::memcpy(reinterpret_cast<char*>(record + 1), name, length + 1);
    return record;
}

// The block came from raw operator new, so the destructor and the release are separate calls. The
// name goes with the block; the record must be unlinked before this.
void DeleteRecord(AchievementRecord* record)
{
    record->~AchievementRecord();
    ::operator delete(static_cast<void*>(record));
}

// Lowest byte first: 0x01020304 is stored as 04 03 02 01. Working on the unsigned bits keeps the
// shifts well defined for negative values.
void PutInt32(std::vector<uint8_t>& bytes, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

int32_t GetInt32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return static_cast<int32_t>(bits);
}

// Queues a copy at the tail without saving; false when the queue is full.
bool Link(int32_t kind, const char* name, int32_t value)
{
    // A count of 2048 still passes, so the queue can reach 2049 records. A failed allocation below
    // answers false too.
    if (g_queue.count > ACHIEVEMENT_QUEUE_LIMIT)
        return false;
    AchievementRecord* record = NewRecord(kind, name, value);
    if (record == nullptr)
        return false;
    AchievementCache_Append(record);
    return true;
}

// The callback AchievementCache_Load gives to the parser. Link's answer is dropped: records beyond
// the limit are skipped while the parsing goes on, so they do not count as damage.
void LinkLoaded(void*, int32_t kind, const char* name, int32_t value)
{
    Link(kind, name, value);
}

bool CheckCount(int argc, int count)
{
    if (argc == count)
        return true;
    ReportError("Illegal argument count", false);
    return false;
}

double TakeCloudId()
{
    return static_cast<double>(AsyncRequest_TakeId());
}

// A text of `length` bytes of `data` up to its first 0, copied.
std::string TextUpToZero(const char* data, size_t length)
{
    return std::string(data, strnlen(data, length));
}

// Frees every record (nothing is saved) and puts the sender back to idle.
void EmptyQueue()
{
    while (g_queue.head != nullptr) {
        AchievementRecord* record = g_queue.head;
        // Unlinking moves the head on, which ends the loop, and it reads the record's links, so it
        // must come before the delete.
        AchievementCache_Unlink(record);
        DeleteRecord(record);
    }
    // Must follow the loop, since each Unlink sets the flag again.
    g_queue.dirty = false;
    g_sending = nullptr;
    g_sendState = SEND_IDLE;
    g_countdown = 0;
}

} // namespace

std::string AchievementCache_FileName(const char* player)
{
    // No separator is added: "Ann" gives "Annachievementcache.dat". The player must not be null;
    // Save and Load test for that first.
    return std::string(player) + "achievementcache.dat";
}

size_t AchievementCache_Parse(const uint8_t* data, size_t size,
                              void (*take)(void* context, int32_t kind, const char* name, int32_t value), void* context)
{
    size_t offset = 0;
    while (offset < size) {
        // Without this test the unsigned subtraction for the room below could wrap around.
        if (size - offset < 4)
            break;
        const int32_t kind = GetInt32(data + offset);
        const auto* name = reinterpret_cast<const char*>(data + offset + 4);
        const size_t room = size - offset - 4;
        // Equals the room when no 0 is found, so the search stays inside the data.
        const size_t length = strnlen(name, room);
        // The name's 0 and the 4 bytes of the value must lie inside the file.
        if (length == room || room - length - 1 < 4)
            break;
        const int32_t value = GetInt32(data + offset + 4 + length + 1);
        take(context, kind, name, value);
        // 4 bytes of kind, the name, its 0 and 4 bytes of value: a record named "ab" takes 2 + 9 =
        // 11 bytes. With only 10 bytes left, the room is 6 and 6 - 2 - 1 = 3 is below 4, so the
        // reading stops at the record's start.
        offset += length + 9;
    }
    return offset;
}

void Achievements_SetAvailable(bool available)
{
    // Gates both the sender and the answer of F_AchievementAvailable.
    g_available = available;
}

bool Achievements_Available()
{
    return g_available;
}

void Platform_InitAchievements()
{
    Achievements_SetAvailable(false);
}

// True means the report is queued; a failed write of the cache file shows only on the console.
bool AchievementCache_Enqueue(int32_t kind, const char* name, int32_t value)
{
    if (!Link(kind, name, value))
        return false;
    AchievementCache_Save();
    return true;
}

void AchievementCache_Save()
{
    const char* player = Platform_GetPlayerName();
    if (player != nullptr && g_queue.head != nullptr) {
        std::vector<uint8_t> bytes;
        for (const AchievementRecord* record = g_queue.head; record != nullptr; record = record->next) {
            PutInt32(bytes, record->kind);
            const char* name = record->Name();
            // The 0 is written too, because AchievementCache_Parse finds the name's end by it.
            bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
            PutInt32(bytes, record->value);
        }
        const std::string fileName = AchievementCache_FileName(player);
        if (!SaveWholeFile(fileName.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())))
            DebugConsole->Output("[achievements] could not write %s\n", fileName.c_str());
    }
    g_queue.dirty = false;
}

void AchievementCache_Load()
{
    const char* player = Platform_GetPlayerName();
    // Before the game's name is known there is no save folder to look in.
    if (g_queue.head != nullptr || player == nullptr || GetSaveDirectory().empty())
        return;
    const std::string fileName = AchievementCache_FileName(player);
    int32_t size = 0;
    uint8_t* data = LoadFromSaveArea(fileName.c_str(), &size);
    if (data == nullptr)
        return;
    const size_t whole = static_cast<size_t>(size);
    const size_t read = AchievementCache_Parse(data, whole, LinkLoaded, nullptr);
    // For example, an 11-byte record followed by 5 stray bytes reads 11 of 16, and 5 bytes are
    // reported as dropped.
    if (read < whole)
        DebugConsole->Output("[achievements] %s is damaged at byte %zu; the %zu bytes from there are dropped\n",
                             fileName.c_str(), read, whole - read);
    // The parsed names point into this buffer, but NewRecord has copied them, so it can go now.
    FreeMemory(data);
    // One rewrite for the whole file: what was loaded, in order.
    if (g_queue.dirty)
        AchievementCache_Save();
}

// The record must be in the queue: a null previous is taken to mean it is the head, a null next
// that it is the tail. It is not freed, so the caller then owns it and may append it again.
void AchievementCache_Unlink(AchievementRecord* record)
{
    if (record->previous != nullptr)
        record->previous->next = record->next;
    else
        g_queue.head = record->next;
    if (record->next != nullptr)
        record->next->previous = record->previous;
    else
        g_queue.tail = record->previous;
    record->next = nullptr;
    record->previous = nullptr;
    --g_queue.count;
    g_queue.dirty = true;
}

// Takes over a record that is in no list; Remove or EmptyQueue frees it later.
void AchievementCache_Append(AchievementRecord* record)
{
    record->next = nullptr;
    record->previous = g_queue.tail;
    if (g_queue.tail != nullptr)
        g_queue.tail->next = record;
    else
        g_queue.head = record;
    g_queue.tail = record;
    ++g_queue.count;
    g_queue.dirty = true;
}

// Leaves g_sending as it is, so a caller removing the record being sent must clear that pointer
// itself, as AchievementCache_SendStep does.
void AchievementCache_Remove(AchievementRecord* record)
{
    AchievementCache_Unlink(record);
    DeleteRecord(record);
    AchievementCache_Save();
}

void AchievementCache_SendStep()
{
    // While unavailable or empty nothing advances, not even the countdown of a pause.
    if (!g_available || g_queue.head == nullptr)
        return;
    if (Quor.AchievementCacheLock != nullptr)
        Quor.AchievementCacheLock->Lock();
    // One state is handled per call; a new state takes effect at the next step.
    switch (g_sendState) {
    case SEND_IDLE:
        // Picked but not unlinked, so the report stays in the cache file until it is answered.
        g_sending = g_queue.head;
        g_sendState = SEND_WAITING;
        // An unknown kind could not be sent at all, so it is dropped rather than left blocking the
        // records behind it.
        if (g_sending->kind < 1 || g_sending->kind > 3) {
            AchievementCache_Remove(g_sending);
            g_sending = nullptr;
            g_countdown = ACHIEVEMENT_RETRY_STEPS;
            g_sendState = SEND_PAUSING;
        }
        // Kind 1 goes to the platform's post, kinds 2 and 3 to its report;
        // this platform has neither, so the record stays waiting.
        break;
    // Left through AchievementCache_SetSendState, or when EmptyQueue resets the sender.
    case SEND_WAITING:
        break;
    case SEND_SENT:
        if (g_sending != nullptr)
            AchievementCache_Remove(g_sending);
        g_sending = nullptr;
        g_sendState = SEND_IDLE;
        break;
    case SEND_FAILED:
        g_countdown = ACHIEVEMENT_RETRY_STEPS;
        g_sendState = SEND_PAUSING;
        if (g_sending != nullptr) {
            // Moves the refused record behind the others, so A, B, C becomes B, C, A and B is
            // tried next. The save stores the new order.
            AchievementCache_Unlink(g_sending);
            AchievementCache_Append(g_sending);
            AchievementCache_Save();
        }
        g_sending = nullptr;
        break;
    case SEND_PAUSING:
        // From 600, the first 600 steps count down to 0, the 601st returns to idle and the 602nd
        // picks a record.
        if (g_countdown < 1)
            g_sendState = SEND_IDLE;
        else
            --g_countdown;
        break;
    }
    if (Quor.AchievementCacheLock != nullptr)
        Quor.AchievementCacheLock->Unlock();
}

const AchievementRecord* AchievementCache_Head()
{
    return g_queue.head;
}

int32_t AchievementCache_Count()
{
    return g_queue.count;
}

bool AchievementCache_Dirty()
{
    return g_queue.dirty;
}

AchievementSendState AchievementCache_SendState()
{
    return g_sendState;
}

// Only stores the state; the record is removed or moved at the next AchievementCache_SendStep.
void AchievementCache_SetSendState(AchievementSendState state)
{
    g_sendState = state;
}

void AchievementCache_Start()
{
    // Has to come first, because AchievementCache_Load does nothing while records are queued.
    EmptyQueue();
    AchievementCache_Load();
    Platform_InitAchievements();
}

void AchievementCache_Shutdown()
{
    // Must precede EmptyQueue, which discards the records without saving.
    AchievementCache_Save();
    EmptyQueue();
}

// The sign of the status decides how the data is read: negative is an error text, 0 a description
// followed by a result, positive a result alone.
int32_t Cloud_Complete(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    const int32_t status = record->status.load();
    const int32_t received = record->received.load();
    // A negative count or missing data is treated as no data.
    const size_t length = received > 0 && record->data != nullptr ? static_cast<size_t>(received) : 0;
    // The data with two 0 bytes after it.
    std::vector<char> copy(length + 2, '\0');
    if (length > 0)
        std::memcpy(copy.data(), record->data, length);

    // Declared outside the branches because the map's entries point into these strings. The flags
    // tell an absent text, passed as null, from an empty one.
    std::string error;
    std::string description;
    std::string resultText;
    bool hasError = false;
    bool hasDescription = false;
    bool hasResult = false;
    if (status < 0) {
        error = TextUpToZero(copy.data(), length);
        hasError = true;
    } else if (status == 0) {
        description = TextUpToZero(copy.data(), length);
        hasDescription = true;
        // Skips the description and its 0. For the 7 bytes "ok", 0, "data" the rest starts at 3
        // and the result is "data"; for "ok" alone, 3 exceeds the length of 2 and the result is
        // empty.
        const size_t rest = description.size() + 1;
        resultText = rest <= length ? TextUpToZero(copy.data() + rest, length - rest) : std::string();
        hasResult = true;
    } else {
        resultText = TextUpToZero(copy.data(), length);
        hasResult = true;
    }
    *asyncLoad = CreateDsMap({
        {"id", static_cast<double>(record->id), nullptr},
        {"errorString", 0.0, hasError ? error.c_str() : nullptr},
        {"resultString", 0.0, hasResult ? resultText.c_str() : nullptr},
        {"status", static_cast<double>(status), nullptr},
        {"description", 0.0, hasDescription ? description.c_str() : nullptr},
    });
    return ASYNC_EVENT_CLOUD;
}

void F_AchievementAvailable(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(0.0);
    if (CheckCount(argc, 0))
        *result = MakeReal(g_available ? 1.0 : 0.0);
}

void F_AchievementLogin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(0.0);
    CheckCount(argc, 0); // the login request goes to a platform without a service
}

void F_AchievementLogout(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(0.0);
    CheckCount(argc, 0);
}

void F_AchievementPost(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    // Only while the service is available would the name and value go on.
    Function_CheckArgs(argc, args, {VALUE_STRING, VALUE_REAL});
}

void F_AchievementIncrement(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    Function_CheckArgs(argc, args, {VALUE_STRING, VALUE_REAL});
}

void F_AchievementPostScore(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    Function_CheckArgs(argc, args, {VALUE_STRING, VALUE_REAL});
}

void F_AchievementEvent(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    OutputConsole->Output("Calling F_Quor_AchievementEvent\n");
    *result = MakeReal(0.0);
}

void F_AchievementLoginStatus(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(0.0);
    CheckCount(argc, 0);
}

void F_AchievementMapAchievement(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(0.0);
    CheckCount(argc, 2);
}

void F_AchievementMapLeaderboard(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(0.0);
    // Two counts are legal here, which CheckCount cannot express.
    if (argc != 2 && argc != 3)
        ReportError("Illegal argument count", false);
}

void F_AchievementRequest(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(0.0);
}

void F_CloudFileSave(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_STRING, VALUE_STRING}))
        return;
    // A null string is treated as an empty name.
    const char* name = args[0].str != nullptr ? args[0].str : "";
    std::string path;
    // The save folder is asked first, so a file there hides one of the same name in the bundle.
    if (ExistsInSaveArea(name))
        path = MapSavePath(name);
    else if (ExistsInBundle(name))
        path = MapBundlePath(name);
    else {
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    int32_t size = 0;
    // An empty path and a failed read end alike: a console line, the answer 0 and no id taken.
    uint8_t* data = path.empty() ? nullptr : LoadWholeFile(path, &size);
    if (data == nullptr) {
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    // The platform's cloud file save takes the bytes, the description and
    // Cloud_Complete; this platform has none.
    FreeMemory(data);
    *result = MakeReal(TakeCloudId());
}

void F_CloudStringSave(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_STRING, VALUE_STRING}))
        return;
    *result = MakeReal(TakeCloudId());
}

// Arguments are ignored, so each call takes an id.
void F_CloudSynchronise(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(TakeCloudId());
}
