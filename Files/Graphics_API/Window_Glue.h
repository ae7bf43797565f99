// The window glue: the back ends of the window built-ins (full-screen
// request, position, size, size limits, caption, colour, cursor) on the
// main window. The geometry that ties the window to the application
// surface and the room's views is the drawing's
// (Files/Graphics/Window_ViewPorts.h).
#pragma once

#include <cstdint>
#include <vector>

//----------------------------------------------------------------------------
// Full screen, position and size

/// Asks for full screen (or windowed) at the next frame's device reset.
/// Switching on from windowed remembers the back-buffer size to return to.
void Window_SetFullscreen(bool on);
/// The full-screen request.
bool Window_GetFullscreen();
/// Places the window's client area at (x, y) on the desktop.
void Window_SetPosition(int32_t x, int32_t y);
/// The client area's position on the desktop.
int32_t Window_GetX();
int32_t Window_GetY();
/// The window's client size; 0 without a window ("GetClientRect failed\n"
/// is logged).
int32_t Window_GetWidth();
int32_t Window_GetHeight();
/// Asks for a new client size (applied over the next frames; ignored for a
/// width or height of 0 or less).
void Window_SetSize(int32_t width, int32_t height);
/// Position and size; the device reset then leaves the window where it is.
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
/// Centres the window on the desktop.
void Window_Center();
/// The window's size when not in full screen (640 x 480 until it is made).
int32_t Window_GetWindowedWidth();
int32_t Window_GetWindowedHeight();
/// Client size limits (0 or less: none).
void Window_SetMinWidth(int32_t value);
void Window_SetMaxWidth(int32_t value);
void Window_SetMinHeight(int32_t value);
void Window_SetMaxHeight(int32_t value);
/// For each display: the part of the rectangle (x1, y1, x2, y2) on it
/// (zeros when none), then the display's own rectangle: 8 numbers per
/// display. Answers the number of displays.
int32_t Window_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<double>& out);

//----------------------------------------------------------------------------
// Mouse, cursor, colour and caption

/// Moves the pointer to a client point; only while the window has the focus.
void Window_MouseSet(int32_t x, int32_t y);
/// Device 0's pointer position in client pixels.
int32_t Window_MouseGetX();
int32_t Window_MouseGetY();
/// A cursor constant: 0 the default arrow, -1 none, -2 to -22 the others.
/// Stored whatever its value; shown only while the cursor option is on.
void Window_SetCursor(int32_t kind);
int32_t Window_GetCursor();
/// The window colour (a script colour 0xBBGGRR; kept with an opaque alpha).
void Window_SetColour(uint32_t colour);
/// The window colour without its alpha byte.
uint32_t Window_GetColour();
/// Keeps a copy of the caption (null: empty) and shows it.
void Window_SetCaption(const char* text);
/// The kept caption ("" before the first).
const char* Window_GetCaption();
/// Sets the window's title from the kept caption.
void Window_ApplyCaption();

//----------------------------------------------------------------------------
// Start-up

/// True while the main window is shown (the step's mouse events run only
/// then).
bool Window_Visible();
/// True while the main window has the focus.
bool Window_Active();
