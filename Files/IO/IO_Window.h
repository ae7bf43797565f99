// Where the input module meets the main window: the program's window
// procedure, which joins the window's own and the input's
// (Input_OnWindowMessage), the message pump of the program and of the
// input built-ins, their waits, and keys a script sends.
#pragma once

#include "Host/Window/Window_Host.h"

#include <cstdint>

/// The program's window procedure. Every message goes to the main window's
/// own procedure, Display_WindowProc (a button also captures the mouse),
/// then to the input's, Input_OnWindowMessage, which writes keys,
/// characters, buttons, the wheel and the pointer into the pending input.
/// Alt+F4 ends a game that another game started; a device change asks for
/// the joysticks and gamepads again. Answers 0 for what the input took (a
/// key, a character, a turned wheel), else as Display_WindowProc does.
int32_t IO_WindowProc(const WindowMessage& message);

/// The program's pump: the message pump (Display_ProcessMessages) with
/// IO_WindowProc, so that the input is read; false when the run should end,
/// taking the posted quit.
bool IO_ProcessMessages();

/// Points the runtime's clear-input hook at IO_Clear. IO_Init runs it.
void IO_InstallRuntimeHooks();

/// The input built-ins' pump: runs the program's pump, the one the wiring
/// put into MessagePumpServices (the window's messages through
/// IO_WindowProc, and the end signals); false when the run is ending. The
/// quit stays posted, so the frame loop's own pump still sees it.
bool IO_PumpMessages();

/// keyboard_wait: sets the last key to 0, then pumps messages every 50 ms
/// until a key goes down. Ends at once when the run is ending, and after
/// one pump when no real window can deliver keys (headless or no window).
void IO_WaitForKey();

/// mouse_wait: clears device 0's last button, then pumps as IO_WaitForKey
/// until a button goes down.
void IO_WaitForButton();

/// keyboard_key_press and keyboard_key_release: the key code's low byte
/// goes down or up as if the window had received it (through
/// Input_OnWindowMessage). Keys go to this game
/// only, never to other programs; code 0 is no key and is ignored.
void IO_SendKey(int32_t key, bool down);
