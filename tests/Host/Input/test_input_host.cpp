// The system's key state read by virtual-key number.
#include "Host/Input/Input_Host.h"
#include "Host/Input/Input_Internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

struct State
{
    std::vector<Uint8> keys = std::vector<Uint8>(SDL_NUM_SCANCODES, 0);
    Uint32 buttons = 0;

    bool Down(int32_t key) const { return Input_KeyDownIn(keys.data(), static_cast<int>(keys.size()), buttons, key); }
};

TEST(HostInput, KeysAreNamedByTheirVirtualKey)
{
    struct Case
    {
        SDL_Scancode scancode;
        std::vector<int32_t> down; // the keys that read as down
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, {'A'}},
        {SDL_SCANCODE_5, {'5'}},
        {SDL_SCANCODE_F2, {0x71}},
        {SDL_SCANCODE_LEFT, {0x25}},
        {SDL_SCANCODE_KP_ENTER, {0x0D}},
        {SDL_SCANCODE_LSHIFT, {0x10, 0xA0}},
        {SDL_SCANCODE_RSHIFT, {0x10, 0xA1}},
        {SDL_SCANCODE_LCTRL, {0x11, 0xA2}},
        {SDL_SCANCODE_RCTRL, {0x11, 0xA3}},
        {SDL_SCANCODE_LALT, {0x12, 0xA4}},
        {SDL_SCANCODE_RALT, {0x12, 0xA5}},
    };
    for (const Case& c : cases) {
        State state;
        state.keys[c.scancode] = 1;
        for (int32_t key = 0; key < 300; key++) {
            const bool expected = std::find(c.down.begin(), c.down.end(), key) != c.down.end();
            EXPECT_EQ(state.Down(key), expected) << "scancode " << c.scancode << ", key " << key;
        }
    }
}

TEST(HostInput, MouseButtonsHaveTheirOwnNumbers)
{
    State state;
    state.buttons = SDL_BUTTON(SDL_BUTTON_LEFT) | SDL_BUTTON(SDL_BUTTON_MIDDLE);
    EXPECT_TRUE(state.Down(1));
    EXPECT_FALSE(state.Down(2));
    EXPECT_TRUE(state.Down(4));
    EXPECT_FALSE(state.Down(5));
    state.buttons = SDL_BUTTON(SDL_BUTTON_RIGHT) | SDL_BUTTON(SDL_BUTTON_X2);
    EXPECT_TRUE(state.Down(2));
    EXPECT_TRUE(state.Down(6));
    EXPECT_FALSE(state.Down('A'));
}

TEST(HostInput, CodesOutsideTheKeysAreNeverDown)
{
    State state;
    std::fill(state.keys.begin(), state.keys.end(), 1);
    state.buttons = ~0u;
    for (int32_t key : {0, -1, 256, 0x10000 + 'A'})
        EXPECT_FALSE(state.Down(key)) << key;
    EXPECT_TRUE(state.Down('A'));
}

TEST(HostInput, WithoutADisplayNoKeyIsDown)
{
    // SDL's own state before any event: nothing is down.
    for (int32_t key : {1, 65, 16})
        EXPECT_FALSE(HostInput_KeyDown(key)) << key;
    EXPECT_FALSE(HostInput_NumLockOn());
}

} // namespace
