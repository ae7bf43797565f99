// SDL events to window messages, and the one table that turns keys into
// the virtual-key numbers the engine uses.
#include "Host/Window/Window_Events.h"

#include "Platform/VirtualKeys.h"

namespace {

// One row of SCANCODE_KEYS. Several scancodes may share a key (both Shift keys give VK_SHIFT), but
// a scancode has one row, so the order of the rows does not matter.
struct ScancodeKey
{
    SDL_Scancode scancode;
    int32_t key;
};

// Keys found by position (scancode). Letters and digits go by the key's
// meaning in the user's layout (keycode), as virtual keys do.
constexpr ScancodeKey SCANCODE_KEYS[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_CLEAR, VK_CLEAR},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_LGUI, VK_LWIN},
    {SDL_SCANCODE_RGUI, VK_RWIN},
    {SDL_SCANCODE_APPLICATION, VK_APPS},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// Keys whose messages carry the extended bit.
bool IsExtended(SDL_Scancode scancode)
{
    // The bit tells apart keys that share a virtual key: right Ctrl from left Ctrl, keypad Enter
    // from the main Enter. Right Shift is not in this list; its messages are marked through
    // rightShift instead.
    switch (scancode) {
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_APPLICATION:
    case SDL_SCANCODE_PRINTSCREEN:
        return true;
    default:
        return false;
    }
}

// The character a key types as a control character, 0 for none.
uint32_t ControlCharacter(int32_t key)
{
    // Space is left out because it arrives as text input; listing it here would type it twice.
    switch (key) {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    default:
        return 0;
    }
}

// Reads one UTF-8 sequence; advances the cursor. Malformed bytes read as
// themselves.
uint32_t NextCodePoint(const unsigned char*& p)
{
    const uint32_t lead = *p++;
    // The lead byte tells how many continuation bytes follow: 0xC3 one, 0xE2 two, 0xF0 three.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // ASCII and stray continuation bytes (0x80 to 0xBF) stand for themselves and take one byte.
    if (lead < 0x80 || extra == 0)
        return lead;
    // The mask keeps the lead's payload bits: five, four or three of them for one, two or three
    // extra bytes. E2 82 AC starts as 2, becomes 0x82 after the second byte and 0x20AC, the euro
    // sign, after the third.
    uint32_t value = lead & (0x3Fu >> extra);
    for (; extra > 0; --extra) {
        // The byte that breaks the sequence is not consumed, so the next call reads it. The
        // terminating zero fails this test too, which keeps a sequence cut off at the end of the
        // text from running past it.
        if ((*p & 0xC0) != 0x80)
            return lead;
        value = (value << 6) | (*p++ & 0x3F);
    }
    return value;
}

} // namespace

// Tries the keycode first, then the position, and answers the first match, or 0 for a key without
// a number. The order matters: on a French layout the key in the Q position types 'a' and must
// give 'A', which the position test further down would turn into 'Q'.
int32_t Window_VirtualKey(SDL_Keycode keycode, SDL_Scancode scancode)
{
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return 'A' + (keycode - SDLK_a);
    // Keypad digits have keycodes of their own outside this range, so they fall through to the
    // table and become VK_NUMPAD0 and up.
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return '0' + (keycode - SDLK_0);
    // SDL numbers F1 to F12 and F13 to F24 in two separate runs, so each run needs its own offset.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F13 + (scancode - SDL_SCANCODE_F13);
    // Letters and digits in a layout whose keys type other symbols still
    // report the letter or digit of their position.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL's scancodes run from 1 to 9 with 0 after them, so 0 cannot share this offset. On a
    // French layout the key that types '&' unshifted gives '1' here.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0)
        return '0';
    for (const ScancodeKey& entry : SCANCODE_KEYS) {
        if (entry.scancode == scancode)
            return entry.key;
    }
    return 0;
}

// Appends to `out` the messages one SDL event stands for: none, one or several, in the order the
// receiver should see them. Messages already in the queue are left alone.
void Window_TranslateEvent(const SDL_Event& event, uint32_t windowId, std::deque<WindowMessage>& out)
{
    // A windowId of 0 accepts events of every window. Quit and device events are not tested, as
    // they belong to no window.
    const auto ours = [windowId](uint32_t id) { return windowId == 0 || id == windowId; };
    // Starts at its defaults for each event; a case fills in just the fields its kind needs. Where
    // a case queues it more than once, fields set earlier carry over unless it is reset.
    WindowMessage message;
    switch (event.type) {
    case SDL_QUIT:
        message.kind = WindowMsg::Close;
        out.push_back(message);
        break;

    case SDL_WINDOWEVENT:
        if (!ours(event.window.windowID))
            break;
        switch (event.window.event) {
        // SDL reports this for a size change from either the user or the program, so
        // SDL_WINDOWEVENT_RESIZED, which comes with it for outside changes, is left to the default
        // case. The message carries no measurements.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            message.kind = WindowMsg::Size;
            message.sizeKind = WINDOW_SIZE_RESTORED;
            out.push_back(message);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            message.kind = WindowMsg::Size;
            message.sizeKind = WINDOW_SIZE_MINIMIZED;
            out.push_back(message);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            message.kind = WindowMsg::Size;
            message.sizeKind = WINDOW_SIZE_MAXIMIZED;
            out.push_back(message);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            message.kind = WindowMsg::Size;
            message.sizeKind = WINDOW_SIZE_RESTORED;
            out.push_back(message);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            message.kind = WindowMsg::ActivateApp;
            message.active = true;
            out.push_back(message);
            // Only the kind changes, so SetFocus goes out with active still true.
            message.kind = WindowMsg::SetFocus;
            out.push_back(message);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            message.kind = WindowMsg::Activate;
            message.active = false;
            message.otherApplication = true;
            out.push_back(message);
            // The reset keeps otherApplication, which belongs to the Activate message alone, out
            // of the two messages that follow.
            message = WindowMessage{};
            message.kind = WindowMsg::ActivateApp;
            out.push_back(message);
            message.kind = WindowMsg::KillFocus;
            out.push_back(message);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            message.kind = WindowMsg::Close;
            out.push_back(message);
            break;
        case SDL_WINDOWEVENT_ENTER:
            message.kind = WindowMsg::SetCursor;
            out.push_back(message);
            break;
        default:
            break;
        }
        break;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (!ours(event.key.windowID))
            break;
        const SDL_Keysym& keysym = event.key.keysym;
        message.key = Window_VirtualKey(keysym.sym, keysym.scancode);
        // Keys without a virtual key are dropped whole, though the text they type still arrives
        // through SDL_TEXTINPUT.
        if (message.key == 0)
            break;
        // The Alt key itself counts as well, because its own release may come with the modifier
        // already cleared.
        const bool alt = (keysym.mod & KMOD_ALT) != 0 || message.key == VK_MENU;
        message.kind = event.type == SDL_KEYDOWN ? WindowMsg::KeyDown : WindowMsg::KeyUp;
        // F10 is a system key even without Alt, but it does not set `alt`.
        message.system = alt || message.key == VK_F10;
        message.extended = IsExtended(keysym.scancode);
        message.rightShift = keysym.scancode == SDL_SCANCODE_RSHIFT;
        message.repeat = event.key.repeat != 0;
        out.push_back(message);
        // The key message is already queued, so its character follows it: Backspace gives KeyDown
        // and then Char 8. A held key does this again for each repeat, while a release types
        // nothing.
        if (event.type == SDL_KEYDOWN) {
            const uint32_t character = ControlCharacter(message.key);
            if (alt && message.key == VK_RETURN) {
                // Alt+Enter: the key, then the system menu's keyboard command.
                WindowMessage command;
                command.kind = WindowMsg::SysCommandKeyMenu;
                command.character = 13;
                out.push_back(command);
            } else if (!alt && character != 0) {
                // Control keys type characters that text input leaves out.
                WindowMessage typed;
                typed.kind = WindowMsg::Char;
                typed.character = character;
                out.push_back(typed);
            }
        }
        break;
    }

    case SDL_TEXTINPUT: {
        if (!ours(event.text.windowID))
            break;
        const auto* p = reinterpret_cast<const unsigned char*>(event.text.text);
        // One event may carry several characters, each becoming a Char message of its own. The
        // loop ends because NextCodePoint takes at least one byte each time.
        while (*p != 0) {
            message.kind = WindowMsg::Char;
            message.character = NextCodePoint(p);
            out.push_back(message);
        }
        break;
    }

    case SDL_MOUSEMOTION:
        if (!ours(event.motion.windowID))
            break;
        message.kind = WindowMsg::MouseMove;
        message.x = event.motion.x;
        message.y = event.motion.y;
        out.push_back(message);
        break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!ours(event.button.windowID))
            break;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            // The numbers are the engine's own order of left, right, middle; SDL counts middle as
            // 2 and right as 3, so its value cannot be passed on directly.
            message.button = 1;
            break;
        case SDL_BUTTON_RIGHT:
            message.button = 2;
            break;
        case SDL_BUTTON_MIDDLE:
            message.button = 3;
            break;
        default:
            // Further buttons, such as the side ones, queue nothing.
            return;
        }
        message.kind = event.type == SDL_MOUSEBUTTONDOWN ? WindowMsg::ButtonDown : WindowMsg::ButtonUp;
        message.x = event.button.x;
        message.y = event.button.y;
        out.push_back(message);
        break;

    case SDL_MOUSEWHEEL: {
        if (!ours(event.wheel.windowID))
            break;
        int notches = event.wheel.y;
        // A flipped wheel reports the opposite sign, so it is turned back to make one direction
        // mean the same on every system.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // A purely sideways scroll has no vertical notches and is dropped.
        if (notches == 0)
            break;
        message.kind = WindowMsg::MouseWheel;
        // One notch counts 120, so two notches in the negative direction give -240.
        message.wheelDelta = notches * 120;
        message.x = event.wheel.mouseX;
        message.y = event.wheel.mouseY;
        out.push_back(message);
        break;
    }

    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        // Arrivals and removals give the same message, which does not say which device it was. A
        // game controller raises both a joystick and a controller event, so plugging one in can
        // queue two.
        message.kind = WindowMsg::DeviceChange;
        out.push_back(message);
        break;

    default:
        break;
    }
}
