/*
 * Records the asynchronous events a one-instance game receives, so that a test can start requests,
 * have them served and then examine what arrived. The constructor binds the instance to the
 * subtypes and installs a callback, which copies the async_load map into plain maps while the
 * event runs and appends the record to `seen`. StepUntilSeen drives the request list; Seen and
 * FindSeen only search the records. That list lives outside the object, hence the reset at both
 * ends of its life.
 */
#include "AsyncTestGame.h"

#include "Files/IO/IO_Async.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Variable/Variable_Builtin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace test {

double SeenAsyncEvent::Real(const std::string& key) const
{
    auto found = reals.find(key);
    EXPECT_NE(found, reals.end()) << "no Real \"" << key << "\"";
    // EXPECT_NE records the failure without returning, so a missing key still needs a value here.
    return found != reals.end() ? found->second : -12345.0;
}

std::string SeenAsyncEvent::Text(const std::string& key) const
{
    auto found = texts.find(key);
    EXPECT_NE(found, texts.end()) << "no String \"" << key << "\"";
    return found != texts.end() ? found->second : std::string("<missing>");
}

void SnapshotMap(int32_t id, std::map<std::string, double>* reals, std::map<std::string, std::string>* texts)
{
    CDS_Map* map = DS_Map_Get(id);
    if (map == nullptr)
        return;
    for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->NextEntry(entry)) {
        // Entries without a string key are skipped, as are values neither String nor Real; the
        // output maps are added to, not cleared.
        if (entry->key.Kind() != VALUE_STRING || entry->key.str == nullptr)
            continue;
        std::string key = entry->key.str;
        if (entry->value.Kind() == VALUE_STRING)
            (*texts)[key] = entry->value.str != nullptr ? entry->value.str : "";
        else if (entry->value.Kind() == VALUE_REAL)
            (*reals)[key] = entry->value.real;
    }
}

AsyncTestGame::AsyncTestGame()
{
    AsyncRequests_Reset();
    m_game.objects.resize(1);
    m_game.objects[0].name = "listener";
    // The third value counts from 1: subtype 60 gets 1, subtype 75 gets 8.
    for (size_t i = 0; i < std::size(SUBTYPES); i++)
        m_game.objects[0].events.push_back({EVENT_OTHER, SUBTYPES[i], static_cast<int32_t>(i + 1), ""});
    m_game.rooms.resize(1);
    m_game.rooms[0].instances = {{.object = 0, .id = 100001}};
    // The callback captures `this`, so the object must stay at its address while the game can call
    // it.
    m_game.onCall = [this](int, CInstance*) {
        SeenAsyncEvent event;
        event.subtype = EventDispatch.CurrentEvent.number;
        event.map = BuiltinRunState.asyncLoad;
        SnapshotMap(event.map, &event.reals, &event.texts);
        auto headers = event.reals.find("response_headers");
        // The Real is itself a map id; a negative one is not looked up.
        if (headers != event.reals.end() && headers->second >= 0) {
            int32_t id = static_cast<int32_t>(headers->second);
            event.headersLive = DS_Map_Get(id) != nullptr;
            std::map<std::string, double> ignored;
            SnapshotMap(id, &ignored, &event.headers);
        }
        seen.push_back(event);
        // The reference points into `seen`, so a later push_back may invalidate it.
        if (during)
            during(seen.back());
    };
    EXPECT_TRUE(m_game.Load());
    StartRoom(0, true);
}

std::vector<SeenAsyncEvent> AsyncTestGame::Seen(int32_t subtype) const
{
    std::vector<SeenAsyncEvent> found;
    for (const SeenAsyncEvent& event : seen)
        if (event.subtype == subtype)
            found.push_back(event);
    return found;
}

SeenAsyncEvent AsyncTestGame::FindSeen(int32_t subtype, const std::string& key, double value) const
{
    for (const SeenAsyncEvent& event : Seen(subtype)) {
        auto found = event.reals.find(key);
        if (found != event.reals.end() && found->second == value)
            return event;
    }
    ADD_FAILURE() << "no event " << subtype << " with " << key << " = " << value;
    return {};
}

bool AsyncTestGame::StepUntilSeen(size_t count, int32_t subtype)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // `count` is a total that includes events seen before the call, not a number of new ones.
    while (Seen(subtype).size() < count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        HandleAsyncRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

AsyncTestGame::~AsyncTestGame()
{
    AsyncRequests_Reset();
}

} // namespace test
