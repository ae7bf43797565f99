// The keyboard as the system sees it right now, apart from the window's
// messages: for the built-ins that ask the system directly.
#pragma once

#include <cstdint>

/// True when the system reports the key of virtual-key number `key` down
/// at this moment, whatever the game's step and key map say. The mouse
/// buttons' numbers (1 left, 2 right, 4 middle, 5 and 6 the extra buttons)
/// answer for the buttons; codes outside 1..255 answer false.
bool HostInput_KeyDown(int32_t key);

/// True while the system's Num Lock is on.
bool HostInput_NumLockOn();
