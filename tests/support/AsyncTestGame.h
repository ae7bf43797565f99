// A one-room game whose single instance answers the asynchronous events
// and keeps what each event's async_load map held while it ran: for the
// tests of the request list and of its producers.
#pragma once

#include "RoomTestGame.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test {

/// What an asynchronous event saw.
struct SeenAsyncEvent
{
    int32_t subtype = 0;
    int32_t map = -1;                           // async_load during the event
    std::map<std::string, double> reals;        // the map's Real entries
    std::map<std::string, std::string> texts;   // its String entries
    std::map<std::string, std::string> headers; // the "response_headers" map, when there was one
    bool headersLive = false;                   // that map existed during the event

    double Real(const std::string& key) const;
    std::string Text(const std::string& key) const;
};

/// The texts and reals of a map (empty when the id names none).
void SnapshotMap(int32_t id, std::map<std::string, double>* reals, std::map<std::string, std::string>* texts);

class AsyncTestGame
{
public:
    /// The subtypes the instance answers: 60, 62, 63, 69, 72 to 75.
    static constexpr int32_t SUBTYPES[] = {60, 62, 63, 69, 72, 73, 74, 75};

    /// Loads the game and starts its room; the request list starts empty.
    AsyncTestGame();
    /// Removes what is still listed.
    ~AsyncTestGame();

    /// Serves the request list step after step, the workers running on,
    /// until `count` events of the subtype have been seen; false when they
    /// did not come within 20 seconds.
    bool StepUntilSeen(size_t count, int32_t subtype);
    /// The events of a subtype seen so far, in order.
    std::vector<SeenAsyncEvent> Seen(int32_t subtype) const;
    /// The first event of the subtype whose map held the Real `key` with
    /// this value; an empty event (and a test failure) when none came.
    SeenAsyncEvent FindSeen(int32_t subtype, const std::string& key, double value) const;

    /// Every event seen so far, in order.
    std::vector<SeenAsyncEvent> seen;
    /// Extra work done during each event, after it was recorded.
    std::function<void(const SeenAsyncEvent&)> during;

private:
    RoomTestGame m_game;
};

} // namespace test
