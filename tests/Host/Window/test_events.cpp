// SDL events become the window messages the engine's window procedure
// reads, with keys as virtual-key numbers.
#include "Host/Window/Window_Events.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a key event for window 1, the one Translate accepts by default. The event's
// pressed/released state stays zero even for SDL_KEYDOWN, so the translation has to tell the two
// apart by the event type.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod = 0, Uint8 repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = 1;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = mod;
    return event;
}

// Each call starts with an empty queue, so the result holds exactly the messages of this one
// event, in the order they were queued.
std::deque<WindowMessage> Translate(const SDL_Event& event, uint32_t windowId = 1)
{
    std::deque<WindowMessage> out;
    Window_TranslateEvent(event, windowId, out);
    return out;
}

TEST(WindowEvents, KeysBecomeVirtualKeys)
{
    // The second row has the key at Q's position carrying the letter A, as on a French layout: the
    // keycode decides, not the position. Function and keypad keys count up from a base (F12 is
    // 0x70 + 11 = 0x7B, keypad 5 is 0x60 + 5 = 0x65), the right Ctrl gives the number without a
    // side, and a key without a number gives 0.
    const struct
    {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        int32_t key;
    } cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 'A'},
        {SDL_SCANCODE_Q, SDLK_a, 'A'}, // the layout's letter
        {SDL_SCANCODE_7, SDLK_7, '7'},
        {SDL_SCANCODE_F1, SDLK_F1, 0x70},
        {SDL_SCANCODE_F12, SDLK_F12, 0x7B},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, 0x65},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D},
        {SDL_SCANCODE_MUTE, SDLK_MUTE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Window_VirtualKey(c.keycode, c.scancode), c.key) << c.scancode;
}

TEST(WindowEvents, ModifierSidesAndRepeatsAreKept)
{
    // The key number 0x10 does not tell the sides of Shift apart, so the side travels in a flag of
    // its own.
    auto out = Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT, 1));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, WindowMsg::KeyDown);
    EXPECT_EQ(out[0].key, 0x10);
    EXPECT_TRUE(out[0].rightShift);
    EXPECT_TRUE(out[0].repeat);

    // For Alt the extended flag marks the right-hand key, and the message counts as a system key
    // on release too.
    out = Translate(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, WindowMsg::KeyUp);
    EXPECT_EQ(out[0].key, 0x12);
    EXPECT_TRUE(out[0].extended);
    EXPECT_TRUE(out[0].system);

    // The counterpart: a left-hand key without Alt sets neither flag.
    out = Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].extended);
    EXPECT_FALSE(out[0].system);
}

TEST(WindowEvents, ControlKeysTypeTheirCharactersAndAltEnterAsksForTheMenu)
{
    // SDL sends no text input for Backspace, so the key press itself has to yield the character,
    // queued after the KeyDown.
    auto out = Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].kind, WindowMsg::Char);
    EXPECT_EQ(out[1].character, 8u);

    // With Alt held, Enter's second message is the menu request instead of a Char; it still
    // carries the character 13.
    out = Translate(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].system);
    EXPECT_EQ(out[1].kind, WindowMsg::SysCommandKeyMenu);
    EXPECT_EQ(out[1].character, 13u);

    // Releasing a key types nothing.
    EXPECT_EQ(Translate(KeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN)).size(), 1u);
}

TEST(WindowEvents, TextInputIsSplitIntoCodePoints)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = 1;
    // UTF-8 of one, two and three bytes: 61 is 'a', C3 A9 is 0xE9 (3 * 64 + 0x29) and E2 82 AC is
    // 0x20AC. Six bytes must give three messages, one for each code point.
    std::strcpy(event.text.text, "a\xC3\xA9\xE2\x82\xAC");
    const auto out = Translate(event);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].character, static_cast<uint32_t>('a'));
    EXPECT_EQ(out[1].character, 0xE9u);
    EXPECT_EQ(out[2].character, 0x20ACu);
}

TEST(WindowEvents, MouseButtonsWheelAndMotion)
{
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.windowID = 1;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.x = 12;
    event.button.y = 34;
    auto out = Translate(event);
    ASSERT_EQ(out.size(), 1u);
    // SDL numbers the middle button 2 and the right one 3; the messages have them the other way
    // round, so the number cannot be passed through.
    EXPECT_EQ(out[0].button, 2);
    EXPECT_EQ(out[0].x, 12);
    event.button.button = SDL_BUTTON_MIDDLE;
    EXPECT_EQ(Translate(event)[0].button, 3);
    // The extra side buttons have no message, so the queue stays empty.
    event.button.button = SDL_BUTTON_X1;
    EXPECT_TRUE(Translate(event).empty());

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = 1;
    wheel.wheel.y = -2;
    // One wheel notch counts 120, so -2 gives -240.
    EXPECT_EQ(Translate(wheel)[0].wheelDelta, -240);
    wheel.wheel.y = 1;
    // A flipped wheel reports the opposite sign, which is undone: 1 becomes -1 * 120 = -120.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_EQ(Translate(wheel)[0].wheelDelta, -120);
    wheel.wheel.y = 0;
    EXPECT_TRUE(Translate(wheel).empty());
}

TEST(WindowEvents, WindowEventsOfOtherWindowsAreIgnored)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = 2;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_TRUE(Translate(event).empty());
    // Only the window number changes, so it alone decides that the same close event now counts.
    event.window.windowID = 1;
    EXPECT_EQ(Translate(event)[0].kind, WindowMsg::Close);

    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // One SDL event gives three messages, and their order is part of what is checked: the window
    // is deactivated, then the application, and the keyboard focus goes last.
    const auto out = Translate(event);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].kind, WindowMsg::Activate);
    EXPECT_TRUE(out[0].otherApplication);
    EXPECT_EQ(out[1].kind, WindowMsg::ActivateApp);
    EXPECT_FALSE(out[1].active);
    EXPECT_EQ(out[2].kind, WindowMsg::KillFocus);

    event.window.event = SDL_WINDOWEVENT_MINIMIZED;
    EXPECT_EQ(Translate(event)[0].sizeKind, WINDOW_SIZE_MINIMIZED);

    // Controller events carry no window number, so the window check must not be applied to them:
    // nothing in this one names window 1, and it still has to arrive.
    SDL_Event device{};
    device.type = SDL_CONTROLLERDEVICEADDED;
    EXPECT_EQ(Translate(device)[0].kind, WindowMsg::DeviceChange);
}

} // namespace
