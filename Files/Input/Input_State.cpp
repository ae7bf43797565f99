// The input state: its two copies, the input's part of the window procedure
// and its handlers, the accessors and the checks.
#include "Files/Input/Input_State.h"

#include "Files/Code/Code_Utf8.h"
#include "Host/Window/Window_Host.h"

#include <algorithm>
#include <cstring>
#include <iterator>

InputState LiveInput;
InputState PendingInput;
// One length serves the text in both copies, so text and length have to change together, as
// IO_SetKeyboardString and IO_Clear do.
int32_t KeyboardStringLength = 0;
RoomMouseRecord RoomMouse;
TouchSlot TouchSlots[TOUCH_SLOT_COUNT];

namespace {

constexpr uint16_t CHAR_BACKSPACE = 8;
constexpr uint16_t CHAR_FIRST_PRINTABLE = 32;

// The typed text restarts once it has reached this length, so a character
// always fits.
constexpr int32_t KEYBOARD_STRING_RESTART = KEYBOARD_STRING_MAX - 1;

constexpr uint32_t LAST_BMP_CHARACTER = 0xFFFF;
constexpr uint32_t LAST_CHARACTER = 0x10FFFF;

// Window messages carry no modifier bits.
constexpr int32_t NO_MODIFIERS = 0;

// Room for the typed text as UTF-8: three bytes per unit and a terminator.
char g_keyboardStringUtf8[(KEYBOARD_STRING_MAX + 1) * 3 + 1];

bool IsKey(int32_t key)
{
    return key >= 0 && key < INPUT_KEY_COUNT;
}

// Buttons count from 1, so the arrays are indexed with button - 1; MB_ANY and MB_NONE fail here
// and never become an index.
bool IsButton(int32_t button)
{
    return button >= MB_LEFT && button <= MB_MIDDLE;
}

// The rule shared by the three keyboard checks, on one of the key arrays.
bool CheckKeys(const uint8_t (&keys)[INPUT_KEY_COUNT], int32_t key)
{
    // These two codes ask about the whole array, so a flag stored under code 0 or 1 has no check
    // of its own and counts only toward "any". With only key 65 set, VK_ANYKEY gives true and
    // VK_NOKEY false.
    if (key == VK_NOKEY || key == VK_ANYKEY) {
        const bool any = std::any_of(std::begin(keys), std::end(keys), [](uint8_t flag) { return flag != 0; });
        return key == VK_ANYKEY ? any : !any;
    }
    return IsKey(key) && keys[key] != 0;
}

// The rule shared by the three mouse checks, on one of the button arrays.
bool CheckButtons(const uint8_t (&buttons)[MOUSE_DEVICE_COUNT][MOUSE_BUTTON_COUNT], int32_t code, int32_t device)
{
    if (!IsMouseDevice(device))
        return false;
    const uint8_t* flags = buttons[device];
    const bool any = flags[0] != 0 || flags[1] != 0 || flags[2] != 0;
    switch (code) {
    case MB_NONE:
        return !any;
    case MB_ANY:
        return any;
    case MB_LEFT:
    case MB_RIGHT:
    case MB_MIDDLE:
        return flags[code - 1] != 0;
    default:
        return false;
    }
}

void ClearDeviceZeroButtons(InputState& state)
{
    state.button[0] = 0;
    state.lastButton[0] = 0;
    state.wheelUp[0] = 0;
    state.wheelDown[0] = 0;
    std::memset(state.buttonHeld[0], 0, sizeof(state.buttonHeld[0]));
    std::memset(state.buttonPressed[0], 0, sizeof(state.buttonPressed[0]));
    std::memset(state.buttonReleased[0], 0, sizeof(state.buttonReleased[0]));
}

// Touch slot 0 follows the left button.
void SetTouchSlotZero(uint32_t state, int32_t x, int32_t y)
{
    TouchSlots[0].state = state;
    TouchSlots[0].x = x;
    TouchSlots[0].y = y;
    TouchSlots[0].spare[1] = 0;
}

// A modifier's message names its generic key; both it and the key of its
// side go down or up. Other keys are themselves alone.
int32_t SideOf(const WindowMessage& m)
{
    // Control and Alt tell their sides apart by the extended flag, Shift by a flag of its own:
    // VK_CONTROL with extended set gives VK_RCONTROL.
    switch (m.key) {
    case VK_MENU:
        return m.extended ? VK_RMENU : VK_LMENU;
    case VK_CONTROL:
        return m.extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_SHIFT:
        return m.rightShift ? VK_RSHIFT : VK_LSHIFT;
    default:
        return 0;
    }
}

// The typed text holds UTF-16 units: a character beyond them arrives as its
// two surrogates, one after the other.
void OnCharacter(uint32_t character)
{
    if (character <= LAST_BMP_CHARACTER) {
        IO_OnChar(static_cast<uint16_t>(character));
    } else if (character <= LAST_CHARACTER) {
        // Example: 0x1F600 gives offset 0xF600; its upper ten bits are 0x3D and its lower ten
        // 0x200, so 0xD83D and then 0xDE00 are sent. Values above 0x10FFFF are dropped.
        const uint32_t offset = character - 0x10000;
        IO_OnChar(static_cast<uint16_t>(0xD800 + (offset >> 10)));
        IO_OnChar(static_cast<uint16_t>(0xDC00 + (offset & 0x3FF)));
    }
}

} // namespace

//----------------------------------------------------------------------------
// Resets and touch slots

void RoomMouse_Reset()
{
    RoomMouse = RoomMouseRecord{};
}

void Input_Reset()
{
    // The key map becomes all zeros here, so until IO_ResetKeyMap or IO_SetKeyMap fills it, keys
    // 0..255 are stored under code 0.
    LiveInput = InputState{};
    PendingInput = InputState{};
    KeyboardStringLength = 0;
    g_keyboardStringUtf8[0] = '\0';
    IO_ClearTouchSlots();
}

void IO_ClearTouchSlots()
{
    std::fill(std::begin(TouchSlots), std::end(TouchSlots), TouchSlot{});
}

void IO_CopyTouchSlots()
{
    std::copy(std::begin(TouchSlots), std::end(TouchSlots), std::begin(LiveInput.previousTouchSlots));
}

//----------------------------------------------------------------------------
// Handlers

bool Input_OnWindowMessage(const WindowMessage& m)
{
    switch (m.kind) {
    case WindowMsg::KeyDown:
        IO_OnKeyDown(m.key, NO_MODIFIERS, m.repeat);
        // The side's key goes down second, so it ends as the current key with the generic one as
        // the previous: with an identity key map, left Shift leaves currentKey at VK_LSHIFT and
        // previousHeldKey at VK_SHIFT.
        if (const int32_t side = SideOf(m); side != 0)
            IO_OnKeyDown(side, NO_MODIFIERS, m.repeat);
        return true;
    case WindowMsg::KeyUp:
        IO_OnKeyUp(m.key, NO_MODIFIERS);
        // The generic key has gone up first, so its held flag is already clear when the side's key
        // is released, and currentKey does not fall back to it.
        if (const int32_t side = SideOf(m); side != 0)
            IO_OnKeyUp(side, NO_MODIFIERS);
        return true;
    case WindowMsg::Char:
        OnCharacter(m.character);
        return true;
    case WindowMsg::MouseMove:
        IO_SetPendingMousePosition(m.x, m.y);
        return false;
    case WindowMsg::MouseWheel:
        if (m.wheelDelta > 0)
            return IO_OnWheelUp();
        if (m.wheelDelta < 0)
            return IO_OnWheelDown();
        return false;
    case WindowMsg::ButtonDown:
        IO_OnMouseDown(m.button, m.x, m.y);
        return false;
    case WindowMsg::ButtonUp:
        IO_OnMouseUp(m.button, m.x, m.y);
        return false;
    default:
        return false;
    }
}

void IO_OnKeyDown(int32_t key, int32_t, bool repeat)
{
    // A map may send a key anywhere; only codes that index the arrays count.
    const int32_t code = IO_GetKeyMap(key);
    if (!IsKey(code))
        return;
    InputState& pending = PendingInput;
    pending.previousHeldKey = pending.currentKey;
    pending.lastKey = code;
    pending.currentKey = code;
    // Has to run before the held flag is set, since that flag tells a fresh press from a key
    // already down. The repeat test matters after IO_ClearKey: a key still down then counts as
    // held again through its repeats, but not as pressed.
    if (pending.keyHeld[code] == 0 && !repeat)
        pending.keyPressed[code] = 1;
    pending.keyHeld[code] = 1;
}

void IO_OnKeyUp(int32_t key, int32_t)
{
    const int32_t code = IO_GetKeyMap(key);
    if (!IsKey(code))
        return;
    InputState& pending = PendingInput;
    if (code == pending.currentKey) {
        // Releasing the newest key hands "current" back to the key that was
        // current before it, while that one is still down.
        const int32_t previous = pending.previousHeldKey;
        const bool previousHeld = IsKey(previous) && pending.keyHeld[previous] != 0;
        // The released key's own held flag is still set at this point, hence the separate test
        // that previous differs from code. Example: 65 down, 66 down, 66 up makes 65 current
        // again; 65 up first leaves 66 current.
        pending.currentKey = (previousHeld && previous != code) ? previous : 0;
    }
    pending.keyHeld[code] = 0;
    // keyPressed is left alone, so a tap that falls between two steps arrives as both pressed and
    // released.
    pending.keyReleased[code] = 1;
}

void IO_OnChar(uint16_t character)
{
    InputState& pending = PendingInput;
    pending.lastChar = character;

    // At length 1,023 the last unit moves to the front and the rest is forgotten: a printable
    // character arriving now goes to index 1 and the length becomes 2. A backspace instead removes
    // the carried unit and leaves the text empty.
    if (KeyboardStringLength >= KEYBOARD_STRING_RESTART) {
        pending.typedText[0] = pending.typedText[KeyboardStringLength - 1];
        KeyboardStringLength = 1;
    }

    if (character == CHAR_BACKSPACE) {
        if (KeyboardStringLength > 0)
            KeyboardStringLength--;
    } else if (character >= CHAR_FIRST_PRINTABLE) {
        pending.typedText[KeyboardStringLength++] = character;
    }
    // Written on each call, so the text also ends correctly after a backspace; the restart above
    // keeps this index at 1,023 or less.
    pending.typedText[KeyboardStringLength] = 0;
}

void IO_OnMouseDown(int32_t button, int32_t x, int32_t y)
{
    if (!IsButton(button))
        return;
    InputState& pending = PendingInput;
    pending.lastButton[0] = button;
    pending.button[0] = button;
    if (pending.buttonHeld[0][button - 1] == 0)
        pending.buttonPressed[0][button - 1] = 1;
    pending.buttonHeld[0][button - 1] = 1;
    if (button == MB_LEFT)
        SetTouchSlotZero(TOUCH_STATE_DOWN, x, y);
}

void IO_OnMouseUp(int32_t button, int32_t x, int32_t y)
{
    if (!IsButton(button))
        return;
    InputState& pending = PendingInput;
    pending.button[0] = 0;
    // A click between two steps therefore reaches the step as released
    // without pressed.
    pending.buttonHeld[0][button - 1] = 0;
    pending.buttonPressed[0][button - 1] = 0;
    pending.buttonReleased[0][button - 1] = 1;
    if (button == MB_LEFT)
        SetTouchSlotZero(0, x, y);
}

bool IO_OnWheelUp()
{
    // A flag, not a count: several notches within one step read as one turn.
    PendingInput.wheelUp[0] = 1;
    return true;
}

bool IO_OnWheelDown()
{
    PendingInput.wheelDown[0] = 1;
    return true;
}

void IO_SetPendingMousePosition(int32_t x, int32_t y)
{
    // Narrowing restores the sign when a coordinate arrives as an unsigned 16-bit value: 65,534
    // becomes -2, a point left of the client area.
    PendingInput.mouseX[0] = static_cast<int16_t>(x);
    PendingInput.mouseY[0] = static_cast<int16_t>(y);
}

//----------------------------------------------------------------------------
// Accessors

int32_t IO_GetCurrentKey()
{
    return LiveInput.currentKey;
}

void IO_SetCurrentKey(int32_t key)
{
    if (IsKey(key))
        LiveInput.currentKey = key;
}

int32_t IO_GetLastKey()
{
    return LiveInput.lastKey;
}

void IO_SetLastKey(int32_t key)
{
    LiveInput.lastKey = key;
    PendingInput.lastKey = key;
    PendingInput.currentKey = 0;
}

uint16_t IO_GetLastChar()
{
    return LiveInput.lastChar;
}

void IO_SetLastChar(uint16_t character)
{
    LiveInput.lastChar = character;
    PendingInput.lastChar = character;
}

const char* IO_GetKeyboardString()
{
    char* out = g_keyboardStringUtf8;
    // Each unit is encoded alone, a surrogate pair as two units. The bound covers all 1,025
    // elements, so the loop ends even without a terminator.
    for (int32_t i = 0; i <= KEYBOARD_STRING_MAX && LiveInput.typedText[i] != 0; i++)
        Utf8_Encode(&out, LiveInput.typedText[i]);
    *out = '\0';
    return g_keyboardStringUtf8;
}

void IO_SetKeyboardString(const char* text)
{
    int32_t count = 0;
    if (text != nullptr) {
        // Capped at 1,024 so that the terminator still fits at the last index; a null text leaves
        // count at 0.
        count = std::min(Utf8_Length(text), KEYBOARD_STRING_MAX);
        const char* cursor = text;
        for (int32_t i = 0; i < count; i++)
            LiveInput.typedText[i] = static_cast<uint16_t>(Utf8_Decode(&cursor));
    }
    LiveInput.typedText[count] = 0;
    KeyboardStringLength = count;
    // The pending copy needs the same text, since IO_OnChar goes on typing there at
    // KeyboardStringLength.
    std::memcpy(PendingInput.typedText, LiveInput.typedText, sizeof(PendingInput.typedText));
}

bool IO_KeyHeld(int32_t key)
{
    return IsKey(key) && LiveInput.keyHeld[key] != 0;
}

bool IO_KeyPressed(int32_t key)
{
    return IsKey(key) && LiveInput.keyPressed[key] != 0;
}

bool IO_KeyReleased(int32_t key)
{
    return IsKey(key) && LiveInput.keyReleased[key] != 0;
}

void IO_ClearKey(int32_t key)
{
    if (!IsKey(key))
        return;
    // Both copies are cleared, because a held flag left in the pending one would return with the
    // next step. The current and last key are untouched.
    for (InputState* state : {&LiveInput, &PendingInput}) {
        state->keyHeld[key] = 0;
        state->keyPressed[key] = 0;
        state->keyReleased[key] = 0;
    }
}

void IO_ClearKeys()
{
    // previousHeldKey may keep an old value: IO_OnKeyUp takes it only while its held flag is set,
    // and the flags are zeroed here.
    for (InputState* state : {&LiveInput, &PendingInput}) {
        state->currentKey = 0;
        state->lastKey = 0;
        state->lastChar = 0;
        std::memset(state->keyHeld, 0, sizeof(state->keyHeld));
        std::memset(state->keyPressed, 0, sizeof(state->keyPressed));
        std::memset(state->keyReleased, 0, sizeof(state->keyReleased));
    }
}

int32_t IO_GetButton(int32_t device)
{
    return IsMouseDevice(device) ? LiveInput.button[device] : 0;
}

int32_t IO_GetLastButton(int32_t device)
{
    return IsMouseDevice(device) ? LiveInput.lastButton[device] : 0;
}

void IO_SetButton(int32_t button, int32_t device)
{
    if (IsButton(button) && IsMouseDevice(device))
        LiveInput.button[device] = button;
}

void IO_SetLastButton(int32_t button, int32_t device)
{
    if (IsButton(button) && IsMouseDevice(device))
        LiveInput.lastButton[device] = button;
}

bool IO_ButtonDown(int32_t button, int32_t device)
{
    return IsButton(button) && IsMouseDevice(device) && LiveInput.buttonHeld[device][button - 1] != 0;
}

bool IO_ButtonPressed(int32_t button, int32_t device)
{
    return IsButton(button) && IsMouseDevice(device) && LiveInput.buttonPressed[device][button - 1] != 0;
}

bool IO_ButtonReleased(int32_t button, int32_t device)
{
    return IsButton(button) && IsMouseDevice(device) && LiveInput.buttonReleased[device][button - 1] != 0;
}

bool IO_WheelUp(int32_t device)
{
    return IsMouseDevice(device) && LiveInput.wheelUp[device] != 0;
}

bool IO_WheelDown(int32_t device)
{
    return IsMouseDevice(device) && LiveInput.wheelDown[device] != 0;
}

void IO_ClearButton(int32_t button, int32_t device)
{
    if (!IsButton(button) || !IsMouseDevice(device))
        return;
    LiveInput.buttonHeld[device][button - 1] = 0;
    LiveInput.buttonPressed[device][button - 1] = 0;
    LiveInput.buttonReleased[device][button - 1] = 0;
    // The window procedure feeds no other device, so only device 0 has pending flags to clear.
    if (device == 0) {
        PendingInput.buttonHeld[0][button - 1] = 0;
        PendingInput.buttonPressed[0][button - 1] = 0;
        PendingInput.buttonReleased[0][button - 1] = 0;
    }
}

int32_t IO_GetKeyMap(int32_t key)
{
    // The map is read from the live copy although the handlers write the pending one, so a change
    // applies to the very next key message.
    return IsKey(key) ? LiveInput.keyMap[key] : key;
}

void IO_SetKeyMap(int32_t key, int32_t code)
{
    // The code itself is not checked here: mapping key 65 to -1 mutes it, because IO_OnKeyDown and
    // IO_OnKeyUp drop codes outside 0..255.
    if (IsKey(key))
        LiveInput.keyMap[key] = code;
}

void IO_ResetKeyMap()
{
    for (int32_t key = 0; key < INPUT_KEY_COUNT; key++)
        LiveInput.keyMap[key] = key;
}

void IO_Clear()
{
    for (InputState* state : {&LiveInput, &PendingInput})
        std::memset(state->typedText, 0, sizeof(state->typedText));
    // Goes with emptying both texts; with an old length the next character would land behind the
    // terminator and stay unseen.
    KeyboardStringLength = 0;
    IO_ClearKeys();
    ClearDeviceZeroButtons(LiveInput);
    ClearDeviceZeroButtons(PendingInput);
}

//----------------------------------------------------------------------------
// Checks

bool KeyboardCheck(int32_t key)
{
    return CheckKeys(LiveInput.keyHeld, key);
}

bool KeyboardCheckPressed(int32_t key)
{
    // VK_NOKEY here means that no key went down this step, so it can be true while a key is held.
    return CheckKeys(LiveInput.keyPressed, key);
}

bool KeyboardCheckReleased(int32_t key)
{
    return CheckKeys(LiveInput.keyReleased, key);
}

bool MouseCheckButton(int32_t code, int32_t device)
{
    return CheckButtons(LiveInput.buttonHeld, code, device);
}

bool MouseCheckButtonPressed(int32_t code, int32_t device)
{
    // IO_OnMouseUp withdraws the pressed flag, so a click completed between two steps shows up in
    // MouseCheckButtonReleased but not here.
    return CheckButtons(LiveInput.buttonPressed, code, device);
}

bool MouseCheckButtonReleased(int32_t code, int32_t device)
{
    return CheckButtons(LiveInput.buttonReleased, code, device);
}
