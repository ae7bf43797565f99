/*
 * Turns an event type and number into readable text, in a long form for error reports and a short
 * form for naming event code. Both public routines switch on the type and pass the number to the
 * helper that knows that type's numbering. Fixed names come back as literals, while names holding
 * a value are formatted into static buffers. The two forms write the same g_text, so a result must
 * be used or copied before the next call of either. The buffers are plain statics, so two threads
 * must not call these routines at once.
 */
#include "Files/Object/Event_Dispatch.h"

#include "Files/Object/Object_Hash.h"

#include <cstdio>

namespace {

// One buffer shared by the name routines, as callers expect.
char g_text[512];
// Key names need a buffer of their own: they are passed as arguments to snprintf calls that write
// g_text, and a source overlapping the target is undefined there.
char g_keyText[32];

// Tries the number ranges in ascending order and returns on the first that fits; a number in none
// of them ends at "<unknown>".
const char* MouseName(int32_t number)
{
    // The number itself is the index, so the order must follow the EVENT_MOUSE_ values from 0 to
    // 11.
    static const char* const BUTTONS[] = {"Left Button",    "Right Button",    "Middle Button",  "No Button",
                                          "Left Pressed",   "Right Pressed",   "Middle Pressed", "Left Released",
                                          "Right Released", "Middle Released", "Mouse Enter",    "Mouse Leave"};
    static const char* const JOYSTICK_DIRECTIONS[] = {"Left", "Right", "Up", "Down"};
    static const char* const GLOBAL[] = {"Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
                                         "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
                                         "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
    // Static so that the returned pointer outlives the call, and separate from g_text, into which
    // the callers copy it.
    static char text[40];
    if (number >= 0 && number <= 11)
        return BUTTONS[number];
    for (int joystick = 1; joystick <= 2; joystick++) {
        int32_t base = joystick == 1 ? EVENT_MOUSE_JOYSTICK_1 : EVENT_MOUSE_JOYSTICK_2;
        if (number >= base && number <= base + JOYSTICK_DOWN) {
            std::snprintf(text, sizeof text, "Joystick %d %s", joystick, JOYSTICK_DIRECTIONS[number - base]);
            return text;
        }
        // Offsets 5 to 12 from the base are buttons 1 to 8; offset 4 names nothing. For 38,
        // joystick 1 reaches only 28, so base 31 applies and 38 - 31 - 4 gives "Joystick 2 Button
        // 3".
        if (number > base + JOYSTICK_BUTTON_BEFORE && number <= base + JOYSTICK_BUTTON_BEFORE + JOYSTICK_BUTTONS) {
            std::snprintf(text, sizeof text, "Joystick %d Button %d", joystick, number - base - JOYSTICK_BUTTON_BEFORE);
            return text;
        }
    }
    // Three groups of three, 50 to 58; the + 2 takes in the right and middle button of the last
    // group. 54 - 50 = 4 picks "Glob Right Pressed".
    if (number >= EVENT_MOUSE_GLOBAL_BUTTON && number <= EVENT_MOUSE_GLOBAL_RELEASED + 2)
        return GLOBAL[number - EVENT_MOUSE_GLOBAL_BUTTON];
    if (number == EVENT_MOUSE_WHEEL_UP)
        return "Mouse Wheel Up";
    if (number == EVENT_MOUSE_WHEEL_DOWN)
        return "Mouse Wheel Down";
    return "<unknown>";
}

// Names the type 7 numbers below 60; both callers send the higher ones to AsyncName.
const char* OtherName(int32_t number)
{
    static const char* const NAMES[] = {"Outside Room", "Intersect Boundary", "Game Start",    "Game End",
                                        "Room Start",   "Room End",           "No More Lives", "Animation End",
                                        "End Of Path",  "No More Health"};
    static char text[40];
    if (number >= 0 && number <= 9)
        return NAMES[number];
    // The text counts from 0: 10 gives "User Defined 0" and 25 gives "User Defined 15".
    if (number >= 10 && number <= 25) {
        std::snprintf(text, sizeof text, "User Defined %d", number - 10);
        return text;
    }
    if (number == 30)
        return "Close Button";
    if (number >= 40 && number <= 47) {
        std::snprintf(text, sizeof text, "Outside View %d", number - 40);
        return text;
    }
    if (number >= 50 && number <= 57) {
        std::snprintf(text, sizeof text, "Boundary View %d", number - 50);
        return text;
    }
    if (number == 58)
        return "Animation Update";
    return "<unknown>";
}

// Names the type 7 numbers from 60 up. The numbering has gaps, so 64 to 66 reach the default just
// as numbers above 75 do.
const char* AsyncName(int32_t number)
{
    switch (number) {
    case 60:
        return "Image Loaded";
    case 61:
        return "Sound Loaded";
    case 62:
        return "HTTP";
    case 63:
        return "Dialog";
    case 67:
        return "Cloud";
    case 68:
        return "Networking";
    case 69:
        return "Steam";
    case 70:
        return "Social";
    case 71:
        return "Push";
    case 72:
        return "Save-Load";
    case 73:
        return "Audio Recording";
    case 74:
        return "Audio Playback";
    case 75:
        return "System Event";
    default:
        return "<unknown>";
    }
}

// Gives the prefix EventShortText puts before "Step": 1 becomes "BeginStep", while 0 gets an empty
// prefix and stays "Step".
const char* StepName(int32_t number)
{
    return number == 1 ? "Begin" : number == 2 ? "End" : "";
}

} // namespace

// Irregular names are literals from the switch; runs of consecutive codes are computed afterwards
// into g_keyText. Only a computed name is overwritten by a later call.
const char* EventKeyName(int32_t key)
{
    switch (key) {
    case 0:
        return "<no key>";
    case 1:
        return "<any key>";
    case 8:
        return "<Backspace>";
    case 9:
        return "<Tab>";
    case 13:
        return "<Enter>";
    case 16:
        return "<Shift>";
    case 17:
        return "<Ctrl>";
    case 18:
        return "<Alt>";
    case 27:
        return "<Escape>";
    case 32:
        return "<Space>";
    case 33:
        return "<Page Up>";
    case 34:
        return "<Page Down>";
    case 35:
        return "<End>";
    case 36:
        return "<Home>";
    case 37:
        return "<Left>";
    case 38:
        return "<Up>";
    case 39:
        return "<Right>";
    case 40:
        return "<Down>";
    case 45:
        return "<Insert>";
    case 46:
        return "<Delete>";
    case 106:
        return "Keypad *";
    case 107:
        return "Keypad +";
    case 109:
        return "Keypad -";
    case 110:
        return "Keypad .";
    case 111:
        return "Keypad /";
    default:
        break;
    }
    // Digit and letter codes equal their ASCII characters, so the cast prints them: 65 gives
    // "A-key". The other runs subtract their start: 101 - 96 gives "Keypad-5", 114 - 111 gives
    // "F3".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90))
        std::snprintf(g_keyText, sizeof g_keyText, "%c-key", static_cast<char>(key));
    else if (key >= 96 && key <= 105)
        std::snprintf(g_keyText, sizeof g_keyText, "Keypad-%d", key - 96);
    else if (key >= 112 && key <= 123)
        std::snprintf(g_keyText, sizeof g_keyText, "F%d", key - 111);
    else
        return "<unknown>";
    return g_keyText;
}

// Cases that return a literal leave g_text untouched; those that break have filled it. Types
// without a case, such as EVENT_TRIGGER and EVENT_TIMELINE, take the default.
const char* EventDescription(int32_t type, int32_t number)
{
    switch (type) {
    case EVENT_CREATE:
        return "Create Event";
    case EVENT_DESTROY:
        return "Destroy Event";
    case EVENT_ALARM:
        std::snprintf(g_text, sizeof g_text, "Alarm Event for alarm %d", number);
        break;
    case EVENT_STEP:
        std::snprintf(g_text, sizeof g_text, " Step Event%d", number);
        break;
    case EVENT_COLLISION:
        std::snprintf(g_text, sizeof g_text, " Step Event%s", Object_GetName(number));
        break;
    case EVENT_KEYBOARD:
        std::snprintf(g_text, sizeof g_text, "Keyboard Event for %s Key", EventKeyName(number));
        break;
    case EVENT_MOUSE:
        std::snprintf(g_text, sizeof g_text, "Mouse Event for %s", MouseName(number));
        break;
    case EVENT_OTHER:
        // Type 7 is split at 60 between two helpers: 62 reads "Async Event: HTTP", 4 reads "Other
        // Event: Room Start".
        if (number >= 60)
            std::snprintf(g_text, sizeof g_text, "Async Event: %s", AsyncName(number));
        else
            std::snprintf(g_text, sizeof g_text, "Other Event: %s", OtherName(number));
        break;
    // The number is dropped, so all draw events share this text.
    case EVENT_DRAW:
        return "Draw Event";
    case EVENT_KEYPRESS:
        std::snprintf(g_text, sizeof g_text, "Key Press Event for %s Key", EventKeyName(number));
        break;
    case EVENT_KEYRELEASE:
        std::snprintf(g_text, sizeof g_text, "Key Release Event for %s Key", EventKeyName(number));
        break;
    default:
        return "<Unknown Event>";
    }
    return g_text;
}

const char* EventShortText(int32_t type, int32_t number)
{
    switch (type) {
    case EVENT_CREATE:
        return "Create";
    case EVENT_DESTROY:
        return "Destroy";
    case EVENT_ALARM:
        std::snprintf(g_text, sizeof g_text, "Alarm %d", number);
        break;
    case EVENT_STEP:
        std::snprintf(g_text, sizeof g_text, "%sStep", StepName(number));
        break;
    // The number is an object index here. The name goes through "%s" so that a percent sign in it
    // is printed as it stands, and is cut at 511 characters.
    case EVENT_COLLISION:
        std::snprintf(g_text, sizeof g_text, "%s", Object_GetName(number));
        break;
    case EVENT_KEYBOARD:
        std::snprintf(g_text, sizeof g_text, "%s", EventKeyName(number));
        break;
    case EVENT_MOUSE:
        std::snprintf(g_text, sizeof g_text, "%s", MouseName(number));
        break;
    case EVENT_OTHER:
        // The same split as in EventDescription; the two must change together.
        std::snprintf(g_text, sizeof g_text, "%s", number > 59 ? AsyncName(number) : OtherName(number));
        break;
    case EVENT_DRAW:
        return "Draw";
    case EVENT_KEYPRESS:
        std::snprintf(g_text, sizeof g_text, "press %s", EventKeyName(number));
        break;
    case EVENT_KEYRELEASE:
        std::snprintf(g_text, sizeof g_text, "release %s", EventKeyName(number));
        break;
    default:
        return "<Unknown Event>";
    }
    return g_text;
}
