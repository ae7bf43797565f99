// The keyboard and mouse state a game step sees: one record that exists
// twice, the pending copy the window procedure's handlers write and the
// live copy the step, the built-in variables, the built-ins and the
// drawing read, with the handlers, the accessors and the checks. It holds
// nothing but the state, so every layer from the world up reads it; the
// input's life cycle (start-up, the step that joins the copies, the record
// file, virtual keys and gamepads) is the input module's
// (Files/IO/IO_Input.h).
//
// The window procedure may run at any moment of a frame (whenever the
// message pump runs), so it only ever writes the pending copy of the state.
// Once per step IO_StartStep turns the pending copy into the live copy. The
// pending copy is never cleared as a whole: its held keys, buttons, current
// key and text mirror the device, and only its per-step flags are emptied
// once taken.
//
// Everything here runs on the main thread.
#pragma once

#include "Platform/VirtualKeys.h"

#include <cstdint>
#include <cstdio>

struct VirtualKey;
struct WindowMessage;

/// Sizes of the state.
constexpr int32_t INPUT_KEY_COUNT = 256;      // key codes 0..255
constexpr int32_t MOUSE_DEVICE_COUNT = 10;    // device 0 is the system mouse
constexpr int32_t MOUSE_BUTTON_COUNT = 3;     // 1 left, 2 right, 3 middle
constexpr int32_t KEYBOARD_STRING_MAX = 1024; // typed-text units, terminator not counted
constexpr int32_t TOUCH_SLOT_COUNT = 128;

/// True for a mouse device number the state has a slot for.
constexpr bool IsMouseDevice(int32_t device)
{
    return device >= 0 && device < MOUSE_DEVICE_COUNT;
}

/// Button codes the checks treat specially (the keys' are VK_NOKEY and
/// VK_ANYKEY).
enum : int32_t
{
    MB_ANY = -1, // some button
    MB_NONE = 0, // no button
    MB_LEFT = 1,
    MB_RIGHT = 2,
    MB_MIDDLE = 3,
};

/// State word of a touch slot while its point is down (bit 31 set), as the
/// left mouse button writes it.
constexpr uint32_t TOUCH_STATE_DOWN = 0x80000003u;

/// One touch point (five 32-bit words). On this platform only slot 0 is
/// written, by the left mouse button.
struct TouchSlot
{
    uint32_t state = 0;   // bit 31 set while the point is down
    int32_t x = 0, y = 0; // client pixels
    uint32_t spare[2] = {0, 0};
};

/// The input state; it exists twice (LiveInput, PendingInput). The pending
/// copy uses only the fields the window procedure feeds: the keyboard
/// fields but the key map, and device 0 of the mouse.
struct InputState
{
    // Keyboard: one flag byte per key code.
    uint8_t keyHeld[INPUT_KEY_COUNT] = {};
    uint8_t keyPressed[INPUT_KEY_COUNT] = {};         // went down during this step
    uint8_t keyReleased[INPUT_KEY_COUNT] = {};        // went up during this step
    int32_t currentKey = 0;                           // the key held most recently, 0 none (keyboard_key)
    int32_t previousHeldKey = 0;                      // pending copy only: current when the latest key went down
    int32_t lastKey = 0;                              // the last key that went down (keyboard_lastkey)
    uint16_t lastChar = 0;                            // the last character typed (keyboard_lastchar)
    uint16_t typedText[KEYBOARD_STRING_MAX + 1] = {}; // UTF-16 units, 0-terminated (keyboard_string)
    int32_t keyMap[INPUT_KEY_COUNT] = {};             // live copy only: the code a key from the window is stored under

    // Mouse devices 0..9; buttons indexed 0..2 for buttons 1..3.
    int32_t button[MOUSE_DEVICE_COUNT] = {};     // held now, 0 none (mouse_button)
    int32_t lastButton[MOUSE_DEVICE_COUNT] = {}; // last that went down (mouse_lastbutton)
    uint8_t buttonHeld[MOUSE_DEVICE_COUNT][MOUSE_BUTTON_COUNT] = {};
    uint8_t buttonPressed[MOUSE_DEVICE_COUNT][MOUSE_BUTTON_COUNT] = {};
    uint8_t buttonReleased[MOUSE_DEVICE_COUNT][MOUSE_BUTTON_COUNT] = {};
    uint8_t wheelUp[MOUSE_DEVICE_COUNT] = {};   // turned forward during this step
    uint8_t wheelDown[MOUSE_DEVICE_COUNT] = {}; // turned backward during this step
    int32_t mouseX[MOUSE_DEVICE_COUNT] = {};    // client pixels of the main window
    int32_t mouseY[MOUSE_DEVICE_COUNT] = {};
    int32_t screenCursorX = 0, screenCursorY = 0; // desktop pointer, read each step (record file only)

    // Touch points: the frame's copy of TouchSlots taken before the frame,
    // read by the virtual keys; and the virtual keys a touch covered in the
    // previous step.
    TouchSlot previousTouchSlots[TOUCH_SLOT_COUNT] = {};
    uint32_t virtualKeyHitMask = 0;

    // The record or playback file: a flag is set only while its file is open.
    bool recording = false;
    bool playingBack = false;
    std::FILE* recordFile = nullptr;

    // The virtual-key table.
    VirtualKey* virtualKeys = nullptr;
    int32_t virtualKeyCount = 0;

    /// Set until the first IO_CopyPendingInput of the run.
    bool firstStep = true;
};

/// The state the step reads.
extern InputState LiveInput;
/// The state the window procedure writes.
extern InputState PendingInput;
/// Length in units of the typed text, shared by both copies.
extern int32_t KeyboardStringLength;

/// The mouse in room coordinates: where the step put it (mouse_x, mouse_y)
/// and where it was the step before. Start-up finds it at the room's
/// origin; only tests put it back.
struct RoomMouseRecord
{
    float MouseRoomX = 0.0f, MouseRoomY = 0.0f;
    float MousePreviousX = 0.0f, MousePreviousY = 0.0f;
};

extern RoomMouseRecord RoomMouse;

/// Puts the mouse back at the room's origin, now and before.
void RoomMouse_Reset();
/// The per-device pointer table the mouse handlers write (slot 0 only).
extern TouchSlot TouchSlots[TOUCH_SLOT_COUNT];

/// Puts the input back as the program starts: both copies at their
/// defaults (the key map empty until IO_Init makes it the identity, the
/// first step to come), the typed text and its length empty, the touch
/// slots zero. The record file and the virtual-key table are the input
/// module's: close and free them first (IO_Shutdown); only the copies'
/// references to them go here. A run's start renews only part of the input
/// (InitRunner the touch slots, IO_Init the keys, buttons, text and key
/// map), so the pointer and the other devices carry over from the run
/// before; only tests call it.
void Input_Reset();

//----------------------------------------------------------------------------
// The touch slots

/// Zeroes TouchSlots (start-up, before the window exists).
void IO_ClearTouchSlots();
/// Copies TouchSlots into the live copy's previousTouchSlots; the frame
/// loop calls it before every frame.
void IO_CopyTouchSlots();

//----------------------------------------------------------------------------
// The window procedure's handlers: all write the pending copy.

/// The input's part of the program's window procedure: keys (a modifier
/// also as the key of its side), characters (as UTF-16 units), buttons, the
/// wheel and the pointer position go into the pending copy; other messages
/// change nothing. True when the message is taken: a key, a character, or
/// a wheel that turned.
bool Input_OnWindowMessage(const WindowMessage& message);

/// A key went down (or repeats, with `repeat`). `modifiers` (1 Shift, 2 Alt,
/// 4 Ctrl) are not used. Codes that map outside 0..255 are ignored.
void IO_OnKeyDown(int32_t key, int32_t modifiers, bool repeat);
/// A key went up.
void IO_OnKeyUp(int32_t key, int32_t modifiers);
/// A character was typed (control characters included).
void IO_OnChar(uint16_t character);
/// Mouse button 1..3 of device 0 went down at client (x, y); others ignored.
void IO_OnMouseDown(int32_t button, int32_t x, int32_t y);
/// Mouse button 1..3 of device 0 went up at client (x, y).
void IO_OnMouseUp(int32_t button, int32_t x, int32_t y);
/// The wheel turned forward; answers true (the message is handled).
bool IO_OnWheelUp();
/// The wheel turned backward; answers true.
bool IO_OnWheelDown();
/// The pointer moved to client (x, y); each is taken as a signed 16-bit value.
void IO_SetPendingMousePosition(int32_t x, int32_t y);

//----------------------------------------------------------------------------
// Accessors: the live copy unless a line says otherwise.

int32_t IO_GetCurrentKey();
/// Live copy only; a key outside 0..255 is ignored.
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
/// Sets the last key of both copies and the pending current key to 0, so
/// keyboard_key reads 0 from the next step until another key goes down.
void IO_SetLastKey(int32_t key);
uint16_t IO_GetLastChar();
/// Sets the last character of both copies.
void IO_SetLastChar(uint16_t character);
/// The typed text as UTF-8, in a buffer of the input module that stays
/// valid until the next call.
const char* IO_GetKeyboardString();
/// Sets the typed text of both copies from UTF-8: the first 1,024
/// characters are kept. Null empties it.
void IO_SetKeyboardString(const char* text);

/// Live key flags; false for a key outside 0..255.
bool IO_KeyHeld(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
/// Clears held, pressed and released of one key 0..255 in both copies.
void IO_ClearKey(int32_t key);
/// Zeroes the current key, last key, last character and every key flag of
/// both copies.
void IO_ClearKeys();

/// The button held now / last pressed of device 0..9; 0 for other devices.
int32_t IO_GetButton(int32_t device);
int32_t IO_GetLastButton(int32_t device);
/// Live copy only; a button outside 1..3 or a device outside 0..9 changes
/// nothing.
void IO_SetButton(int32_t button, int32_t device);
void IO_SetLastButton(int32_t button, int32_t device);
/// Button 1..3 of device 0..9, else false.
bool IO_ButtonDown(int32_t button, int32_t device);
bool IO_ButtonPressed(int32_t button, int32_t device);
bool IO_ButtonReleased(int32_t button, int32_t device);
/// Wheel flags of device 0..9, else false.
bool IO_WheelUp(int32_t device);
bool IO_WheelDown(int32_t device);
/// Clears held, pressed and released of button 1..3 of device 0..9; for
/// device 0 in the pending copy too.
void IO_ClearButton(int32_t button, int32_t device);

/// The code key 0..255 is stored under; any other code comes back as it is.
int32_t IO_GetKeyMap(int32_t key);
/// Maps key 0..255 to `code`; other keys change nothing.
void IO_SetKeyMap(int32_t key, int32_t code);
/// Makes the key map the identity.
void IO_ResetKeyMap();

/// Empties the typed text, the keys and device 0's buttons and wheel in
/// both copies. Run after modal dialogs and error reports, when a room
/// starts or a game is loaded, and by io_clear.
void IO_Clear();

//----------------------------------------------------------------------------
// Checks of the built-ins, the compiled game and the actions.

/// Held test: 0 (vk_nokey) true when no key is held, 1 (vk_anykey) when
/// some key is, 2..255 that key; any other code false.
bool KeyboardCheck(int32_t key);
/// The same rule on the keys pressed this step.
bool KeyboardCheckPressed(int32_t key);
/// The same rule on the keys released this step.
bool KeyboardCheckReleased(int32_t key);
/// Held test of device 0..9: 0 (mb_none) true when none of buttons 1..3 is
/// held, -1 (mb_any) when some is, 1..3 that button; any other code or
/// device false.
bool MouseCheckButton(int32_t code, int32_t device);
/// The same rule on the buttons pressed this step.
bool MouseCheckButtonPressed(int32_t code, int32_t device);
/// The same rule on the buttons released this step.
bool MouseCheckButtonReleased(int32_t code, int32_t device);
