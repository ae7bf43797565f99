// The event model: the current event, the names of events and keys, and
// (with the rooms) the dispatch of events to instances.
#pragma once

#include <cstdint>

/// Event types.
enum EventType : int32_t
{
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_TRIGGER = 11,
};

/// The event type a timeline moment runs with.
constexpr int32_t EVENT_TIMELINE = 100000;

/// The event being run: the object index where its handler was found (the
/// timeline index during a timeline moment), its type and number.
struct CurrentEventState
{
    int32_t object = -1;
    int32_t type = -1;
    int32_t number = -1;
};
extern CurrentEventState CurrentEvent;

/// The description used in error reports ("Create Event", "Alarm Event for
/// alarm 3", ...). The text lives in one shared buffer until the next call.
const char* EventDescription(int32_t type, int32_t number);
/// The short text used to name compiled event code ("Create", "BeginStep",
/// "press <Left>", ...). Shared buffer, as above.
const char* EventShortText(int32_t type, int32_t number);
/// The name of a key code ("<Left>", "A-key", "F3", "<unknown>").
const char* EventKeyName(int32_t key);
