// The geometry that ties the window, the application surface and the
// room's views together: the letterbox rectangle in which the application
// surface is shown, and the view-port table (the last drawn frame's views)
// through which window points become room points and back. And the
// start-up installation of the renderer's routines in the runtime.
#pragma once

#include <cstdint>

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

/// Device 0's pointer for the step: through the views, or as it is without
/// a room.
void Window_MouseToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY);

/// Installs the renderer's routines in the runtime's service slots, and
/// the image decoder of texture records. The frame loop's and the step's
/// slots, and the game-data reader's loader of texture pages
/// (GR_Texture_LoadPage), are the wiring's (Linux_Wiring.cpp).
void Graphics_InstallServices();
