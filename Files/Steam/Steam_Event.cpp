/*
 * Turns Steam results into event maps and hands them to the asynchronous event queue. The
 * persona-name and item-notice routines each build a map, add the 64-bit id and pass it on through
 * SteamEvent_Post.
 */
#include "Files/Steam/Steam_Event.h"

#include "Files/IO/IO_Async.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_DsMap.h"

int32_t SteamEvent_TakeRequestId()
{
    return AsyncRequest_TakeId();
}

void SteamEvent_Post(int32_t map)
{
    PostAsyncEvent(map, ASYNC_EVENT_STEAM);
}

void SteamEvent_PostPersonaName(int32_t id, const char* name, uint64_t steamId)
{
    int32_t map = CreateDsMap({{"id", static_cast<double>(id), nullptr},
                               {"event_type", 0.0, "user_persona_name"},
                               {"persona_name", 0.0, name != nullptr ? name : ""}});
    // Added as a 64-bit integer because a double is exact only up to 2^53, which Steam ids exceed.
    DS_Map_AddInt64(map, "steamid", static_cast<int64_t>(steamId));
    SteamEvent_Post(map);
}

// Reads the counter without taking an id: with the counter at 7, the event carries 8 and 8 is
// returned.
int32_t SteamEvent_PostKnownPersonaName(const char* name, uint64_t steamId)
{
    // The id the posting itself is about to take, plus one: kept as the
    // scripts have always seen it.
    const int32_t id = AsyncRequests.AsyncRequestNextId + 1;
    SteamEvent_PostPersonaName(id, name, steamId);
    return id;
}

bool SteamEvent_PostItemNotice(const char* eventType, uint32_t appId, uint64_t publishedFileId)
{
    // Tested before any map is created, so a refused notice leaves nothing to free.
    if (SteamApi.utils == nullptr || SteamApi.utils() == nullptr || appId != Steam_RunningAppId())
        return false;
    int32_t map = CreateDsMap({{"event_type", 0.0, eventType}});
    DS_Map_AddInt64(map, "published_file_id", static_cast<int64_t>(publishedFileId));
    SteamEvent_Post(map);
    return true;
}
