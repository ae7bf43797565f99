// Where the input module meets the main window: the routines it hands the
// window procedure, the message pump of the input built-ins, their waits,
// and keys a script sends.
#pragma once

#include <cstdint>

/// Points the main window's input entries (WindowInput) at the handlers:
/// keys, characters, buttons, the wheel and the pointer position. IO_Init
/// runs it; it may run earlier so that no input is lost.
void IO_InstallWindowInput();

/// Points the runtime's clear-input hook at IO_Clear. IO_Init runs it.
void IO_InstallRuntimeHooks();

/// Hands every waiting window message to the window procedure; false when
/// the run is ending. The quit stays posted, so the frame loop's own pump
/// still sees it.
bool IO_PumpMessages();

/// keyboard_wait: sets the last key to 0, then pumps messages every 50 ms
/// until a key goes down. Ends at once when the run is ending, and after
/// one pump when no real window can deliver keys (headless or no window).
void IO_WaitForKey();

/// mouse_wait: clears device 0's last button, then pumps as IO_WaitForKey
/// until a button goes down.
void IO_WaitForButton();

/// keyboard_key_press and keyboard_key_release: the key code's low byte
/// goes down or up as if the window had received it. Keys go to this game
/// only, never to other programs; code 0 is no key and is ignored.
void IO_SendKey(int32_t key, bool down);
