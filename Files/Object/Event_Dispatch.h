// The event model: the current event, the names of events and keys, and
// (with the rooms) the dispatch of events to instances.
#pragma once

#include "Files/Code/Code_Value.h"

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
    /// The number of event types: a new type goes before it. Every table
    /// with a row per type is sized by it.
    EVENT_TYPE_COUNT,
};

/// The event type a timeline moment runs with.
constexpr int32_t EVENT_TIMELINE = 100000;

/// Step events (type 3).
constexpr int32_t EVENT_STEP_NORMAL = 0;
constexpr int32_t EVENT_STEP_BEGIN = 1;
constexpr int32_t EVENT_STEP_END = 2;

/// Keyboard, key-press and key-release events (types 5, 9, 10): a key code
/// from 8 to 255, or no key / any key.
constexpr int32_t EVENT_KEY_NONE = 0;
constexpr int32_t EVENT_KEY_ANY = 1;
constexpr int32_t EVENT_KEY_FIRST = 8;
constexpr int32_t EVENT_KEY_LAST = 255;

/// Mouse events (type 6). The button events count from the left button (0
/// left, 1 right, 2 middle).
constexpr int32_t EVENT_MOUSE_BUTTON = 0;
constexpr int32_t EVENT_MOUSE_NO_BUTTON = 3;
constexpr int32_t EVENT_MOUSE_PRESSED = 4;
constexpr int32_t EVENT_MOUSE_RELEASED = 7;
constexpr int32_t EVENT_MOUSE_ENTER = 10;
constexpr int32_t EVENT_MOUSE_LEAVE = 11;
/// Any button pressed (released) this step, wherever the mouse is.
constexpr int32_t EVENT_MOUSE_ANY_PRESSED = 12;
constexpr int32_t EVENT_MOUSE_ANY_RELEASED = 13;
/// The joysticks' events: left, right, up, down from the base, then button
/// k (1 to 8) at base + JOYSTICK_BUTTON_BEFORE + k.
constexpr int32_t EVENT_MOUSE_JOYSTICK_1 = 16;
constexpr int32_t EVENT_MOUSE_JOYSTICK_2 = 31;
constexpr int32_t JOYSTICK_LEFT = 0;
constexpr int32_t JOYSTICK_RIGHT = 1;
constexpr int32_t JOYSTICK_UP = 2;
constexpr int32_t JOYSTICK_DOWN = 3;
constexpr int32_t JOYSTICK_BUTTON_BEFORE = 4;
constexpr int32_t JOYSTICK_BUTTONS = 8;
/// Axis positions below the low mark (above the high mark) raise left or up
/// (right or down).
constexpr uint32_t JOYSTICK_AXIS_LOW = 20000;
constexpr uint32_t JOYSTICK_AXIS_HIGH = 44000;
/// Global button events (held, pressed, released), wherever the mouse is.
constexpr int32_t EVENT_MOUSE_GLOBAL_BUTTON = 50;
constexpr int32_t EVENT_MOUSE_GLOBAL_PRESSED = 53;
constexpr int32_t EVENT_MOUSE_GLOBAL_RELEASED = 56;
constexpr int32_t EVENT_MOUSE_WHEEL_UP = 60;
constexpr int32_t EVENT_MOUSE_WHEEL_DOWN = 61;

/// Bits of an instance's mouse hover state: the mouse over it or not, and
/// which of the two changed in the last update.
constexpr int32_t MOUSE_HOVER_OVER = 1;
constexpr int32_t MOUSE_HOVER_NOT_OVER = 2;
constexpr int32_t MOUSE_HOVER_OVER_CHANGED = 4;
constexpr int32_t MOUSE_HOVER_NOT_OVER_CHANGED = 8;
/// The states that raise Mouse Enter and Mouse Leave.
constexpr int32_t MOUSE_HOVER_ENTERED = MOUSE_HOVER_OVER | MOUSE_HOVER_OVER_CHANGED;
constexpr int32_t MOUSE_HOVER_LEFT = MOUSE_HOVER_NOT_OVER | MOUSE_HOVER_NOT_OVER_CHANGED;

/// Other events (type 7).
constexpr int32_t EVENT_OTHER_OUTSIDE_ROOM = 0;
constexpr int32_t EVENT_OTHER_INTERSECT_BOUNDARY = 1;
constexpr int32_t EVENT_OTHER_GAME_START = 2;
constexpr int32_t EVENT_OTHER_GAME_END = 3;
constexpr int32_t EVENT_OTHER_ROOM_START = 4;
constexpr int32_t EVENT_OTHER_ROOM_END = 5;
constexpr int32_t EVENT_OTHER_ANIMATION_END = 7;
constexpr int32_t EVENT_OTHER_END_OF_PATH = 8;
/// Outside View v and Boundary View v are the base plus v (0 to 7).
constexpr int32_t EVENT_OTHER_OUTSIDE_VIEW = 40;
constexpr int32_t EVENT_OTHER_BOUNDARY_VIEW = 50;
/// An instance's skeleton is about to be posed: its scripts may move bones.
constexpr int32_t EVENT_OTHER_ANIMATION_UPDATE = 58;

/// Draw events (type 8).
constexpr int32_t EVENT_DRAW_NORMAL = 0;
constexpr int32_t EVENT_DRAW_GUI = 64;
constexpr int32_t EVENT_DRAW_BEGIN = 72;
constexpr int32_t EVENT_DRAW_END = 73;
constexpr int32_t EVENT_DRAW_GUI_BEGIN = 74;
constexpr int32_t EVENT_DRAW_GUI_END = 75;
constexpr int32_t EVENT_DRAW_PRE = 76;
constexpr int32_t EVENT_DRAW_POST = 77;

/// The event being run: the object index where its handler was found (the
/// timeline index during a timeline moment), its type and number.
struct CurrentEventState
{
    int32_t object = -1;
    int32_t type = -1;
    int32_t number = -1;
};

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

/// An ordered pair of objects where a answers collisions with b.
struct CollisionPair
{
    int32_t a = 0;
    int32_t b = 0;
    CObject* objectA = nullptr;
    CObject* objectB = nullptr;
};

/// Rebuilds the per-event object lists and the collision pairs.
void Object_Lists_Build();
/// Frees them (shutdown).
void Object_Lists_Free();
/// Current nesting of PerformEvent calls.
int32_t Event_NestingDepth();
