// The window glue: the back ends of the window built-ins (full-screen
// request, position, size, size limits, caption, colour, cursor) and the
// geometry that ties the window, the application surface and the room's
// views together: the letterbox rectangle in which the application surface
// is shown, and the view-port table (the last drawn frame's views) through
// which window points become room points and back.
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
// Letterbox and view ports

/// The rectangle of the back buffer in which the application surface is
/// shown: the whole back buffer, or with the keep-aspect option and the
/// surface on in the last frame, the largest rectangle of the surface's
/// aspect, centred.
void Window_GetAppSurfaceRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);

/// One view port of the last drawn frame.
struct ViewPortEntry
{
    bool active = false;
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    float portX = 0.0f, portY = 0.0f, portWidth = 0.0f, portHeight = 0.0f;
    float angle = 0.0f; // degrees
    int32_t surfaceId = -1;
};

constexpr int32_t VIEW_PORT_COUNT = 32;

/// The view ports (frame drawing fills 0-7) and the number active.
struct ViewPortTableRecord
{
    ViewPortEntry entries[VIEW_PORT_COUNT];
    int32_t count = 0;
};
extern ViewPortTableRecord ViewPortTable;

/// Every entry inactive (start-up).
void Window_ClearViewPorts();
/// Sets and activates entry n (nothing for n outside 0-31).
void ViewPort_Set(int32_t n, float portX, float portY, float portWidth, float portHeight, float viewX, float viewY,
                  float viewWidth, float viewHeight, float angle, int32_t surfaceId);
void ViewPort_Clear(int32_t n);

/// A window point relative to the letterbox's top-left, through view n,
/// into the room. Nothing is written for n outside 0-31, an inactive entry,
/// a port of size 0 or a window without a client area.
void Window_WindowToRoom(int32_t n, int32_t x, int32_t y, int32_t& roomX, int32_t& roomY);
/// A room point through view n into the window (the point rounded when the
/// view cannot map it).
void Window_RoomToWindow(int32_t n, float x, float y, int32_t& windowX, int32_t& windowY);
/// A window point into the room: through the highest view that holds it,
/// else by the ratio of the room to the window.
void Window_PointToRoom(int32_t x, int32_t y, int32_t& roomX, int32_t& roomY);
/// The pointer of a device (0-9) in room coordinates.
void Window_MousePosToRoom(float& roomX, float& roomY, int32_t device);
float Window_ViewsMouseGetX(int32_t device);
float Window_ViewsMouseGetY(int32_t device);
/// Device 0's pointer through view n.
int32_t Window_ViewMouseGetX(int32_t n);
int32_t Window_ViewMouseGetY(int32_t n);

//----------------------------------------------------------------------------
// Start-up

/// True while the main window is shown (the step's mouse events run only
/// then).
bool Window_Visible();
/// True while the main window has the focus.
bool Window_Active();
/// Device 0's pointer for the step: through the views, or as it is without
/// a room.
void Window_MouseToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY);

/// Installs the renderer's routines in the runtime's service slots, and
/// the image decoder of texture records. The frame loop's and the step's
/// slots, and the game-data reader's loader of texture pages
/// (GR_Texture_LoadPage), are the wiring's (Linux_Wiring.cpp).
void Graphics_InstallServices();
