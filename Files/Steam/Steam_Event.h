// The Steam event (other event 69): how Steam results reach the scripts.
// A handler builds the event's async_load map and posts it; it is raised
// at the next asynchronous phase of a game step. Request ids come from the
// one counter of asynchronous requests, which posting an event advances
// too, so the ids successive Steam calls answer are not consecutive.
#pragma once

#include <cstdint>

/// A new request id: the counter's current value, the counter moved on.
int32_t SteamEvent_TakeRequestId();

/// Posts `map` (owned by the event from now on) as a Steam event.
void SteamEvent_Post(int32_t map);

/// The "user_persona_name" event of a name already known, which answers at
/// once: its id is the counter's current value plus 1 and only the posting
/// moves the counter on, so the next request takes the same id. Answers
/// the id.
int32_t SteamEvent_PostKnownPersonaName(const char* name, uint64_t steamId);
/// The "user_persona_name" event of a name that had to be fetched, with
/// the id its request took.
void SteamEvent_PostPersonaName(int32_t id, const char* name, uint64_t steamId);

/// A notice about a workshop item ("ugc_item_subscribed",
/// "ugc_item_unsubscribed", "ugc_item_installed"): posted with the item's
/// id only when `appId` is the running application's, as the utilities
/// interface reports it. True when posted.
bool SteamEvent_PostItemNotice(const char* eventType, uint32_t appId, uint64_t publishedFileId);
