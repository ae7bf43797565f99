// The window's full-screen request, client size and caption, as the
// window procedure and the device reset use them. The other window
// built-ins' back ends (position, size limits, cursor, colour, view ports)
// join this file.
#pragma once

#include <cstdint>

/// Asks for full screen (or windowed) at the next frame's device reset.
/// Switching on from windowed remembers the back-buffer size to return to.
void Window_SetFullscreen(bool on);
/// The full-screen request.
bool Window_GetFullscreen();
/// The window's client size; 0 without a window ("GetClientRect failed\n"
/// is logged).
int32_t Window_GetWidth();
int32_t Window_GetHeight();
/// Keeps a copy of the caption (null: empty) and shows it.
void Window_SetCaption(const char* text);
/// The kept caption ("" before the first).
const char* Window_GetCaption();
/// Sets the window's title from the kept caption.
void Window_ApplyCaption();
