// The key query over a given keyboard and mouse state (internal to the
// input layer and its tests; it includes SDL).
#pragma once

#include <SDL.h>

#include <cstdint>

/// True when `key` (a virtual-key number) is down in `keyboardState` (one
/// byte per SDL scancode, `count` of them, as SDL_GetKeyboardState gives
/// it) or, for the mouse buttons' numbers, in `mouseButtons` (SDL_BUTTON
/// bits).
bool Input_KeyDownIn(const Uint8* keyboardState, int count, Uint32 mouseButtons, int32_t key);
