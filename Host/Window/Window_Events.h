// Translation of SDL's events into window messages (internal to the window
// layer and its tests; it includes SDL).
#pragma once

#include "Host/Window/Window_Host.h"

#include <SDL.h>

#include <deque>

/// The virtual-key number of a key (0 for keys the engine has no number for).
int32_t Window_VirtualKey(SDL_Keycode keycode, SDL_Scancode scancode);

/// Appends the messages an SDL event makes for the window `windowId` (0:
/// any window). Events of other windows and events without a meaning for
/// the engine add nothing.
void Window_TranslateEvent(const SDL_Event& event, uint32_t windowId, std::deque<WindowMessage>& out);
