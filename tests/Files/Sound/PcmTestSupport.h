// Script buffers of PCM, and the asynchronous events the sound module posts
// (Audio Playback, Audio Recording, audio group loaded) as the next step
// would deliver them.
#pragma once

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Value.h"
#include "Files/IO/IO_Async.h"
#include "Files/Support/Support_DsMap.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace test {

/// A new script buffer whose used data is `bytes`.
inline int32_t PcmBuffer(const void* bytes, int32_t size)
{
    int32_t id = Buffer_Create(size, 1, 1);
    Buffer_Get(id)->WriteRaw(bytes, 1, size);
    return id;
}

inline int32_t PcmBuffer(const std::vector<int16_t>& samples)
{
    return PcmBuffer(samples.data(), static_cast<int32_t>(samples.size() * 2));
}

/// A Real of a map (NaN when the key is missing).
inline double MapReal(int32_t map, const char* key)
{
    CDS_Map* table = DS_Map_Get(map);
    if (table == nullptr)
        return std::nan("");
    ScriptValue name = MakeString(key);
    DsMapEntry* entry = table->Find(name);
    ReleaseValue(&name);
    return entry != nullptr ? entry->value.real : std::nan("");
}

struct PostedEvent
{
    int32_t map = -1;
    int32_t subtype = -1;
};

/// The finished events waiting in the request list, oldest first.
inline std::vector<PostedEvent> PostedEvents()
{
    std::vector<PostedEvent> posted;
    for (HTTP_REQ_CONTEXT* record = AsyncRequests.AsyncRequestList; record != nullptr; record = record->next) {
        PostedEvent event;
        if (record->state.load() == ASYNC_FINISHED && record->completion != nullptr)
            event.subtype = record->completion(record, record->userData, &event.map);
        posted.insert(posted.begin(), event);
    }
    return posted;
}

/// Drops what the request list holds, with the maps (and buffers) of its
/// events.
inline void DropPostedEvents()
{
    AsyncRequests_Reset();
}

} // namespace test
