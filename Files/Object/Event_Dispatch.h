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

class CInstance;
class CObject;

/// Deepest nesting of PerformEvent calls.
constexpr int32_t EVENT_NESTING_LIMIT = 32;

/// Runs the handler `object` has for (type, number) (its own or inherited)
/// for self and other, with the current event set to it. Nothing when there
/// is none. Deeper than 32 nested calls is a fatal error.
void PerformEvent(CInstance* self, CInstance* other, CObject* object, int32_t type, int32_t number);
/// PerformEvent, except that while a room change is pending only create and
/// destroy events of persistent instances (or in a persistent room) run.
void PerformEventAs(CInstance* self, CInstance* other, CObject* object, int32_t type, int32_t number);
/// PerformEventAs with self's own object.
void PerformEventInstance(CInstance* self, CInstance* other, int32_t type, int32_t number);
/// The event for every usable instance of the current room, in chain order.
void PerformEventAll(int32_t type, int32_t number);

/// Runs moment `moment` of a timeline for self and other (nothing while a
/// room change is pending, or for a missing timeline or empty moment), with
/// the current event set to the timeline, EVENT_TIMELINE and the moment's
/// time.
void RunTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);

/// Objects answering an event type and number (themselves or through an
/// ancestor), in ascending index.
struct EventObjectList
{
    int32_t count = 0;
    int32_t* objects = nullptr; // grows by 5
    int32_t capacity = 0;
};

/// Event numbers 0..255 of every type.
constexpr int32_t EVENT_NUMBER_LISTED = 256;
extern EventObjectList ObjectEventLists[12][EVENT_NUMBER_LISTED];

/// An ordered pair of objects where a answers collisions with b.
struct CollisionPair
{
    int32_t a = 0;
    int32_t b = 0;
    CObject* objectA = nullptr;
    CObject* objectB = nullptr;
};
extern CollisionPair* CollisionPairs;
extern int32_t CollisionPairCount;

/// Rebuilds the per-event object lists and the collision pairs.
void Object_Lists_Build();
/// Frees them (shutdown).
void Object_Lists_Free();
/// Current nesting of PerformEvent calls.
int32_t Event_NestingDepth();
