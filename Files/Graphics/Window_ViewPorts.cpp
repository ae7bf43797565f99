// The letterbox rectangle, the view-port table and the conversions between
// window and room coordinates through the views; the installation of the
// renderer's services.
#include "Files/Graphics/Window_ViewPorts.h"

#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_ImageDecoder.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Input/Input_State.h"
#include "Files/Room/Room_Class.h"
#include "Platform/RuntimeHooks.h"

#include <climits>
#include <cmath>

// Converts points between the window and the room through a table of views. A window point loses
// its letterbox offset, is scaled to the application surface, made relative to a view's port, then
// scaled and turned into that view's part of the room. Window_PointToRoom tries the room's views
// in turn and falls back on the ratio of room to client size; the mouse functions feed it from
// LiveInput. ViewPort_Set and ViewPort_Clear keep the table's count in step with its active flags.
ViewPortTableRecord ViewPortTable;

namespace {

constexpr double PI = 3.14159265358979323846;
// Below this many degrees a view counts as unturned.
constexpr float STRAIGHT = 0.01f;

int32_t Round(double value)
{
    // Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3, whereas the plain integer casts
    // elsewhere drop the fraction.
    return static_cast<int32_t>(std::lround(value));
}

const ViewPortEntry* ActiveEntry(int32_t n)
{
    // The range test comes first because it guards the array index; callers see null both for a
    // bad n and for an inactive entry.
    if (n < 0 || n >= VIEW_PORT_COUNT || !ViewPortTable.entries[n].active)
        return nullptr;
    return &ViewPortTable.entries[n];
}

// The part of the client area outside the letterbox's side bars; 0 or less
// for a window without a client area (minimised).
void DrawnClientSize(int32_t left, int32_t top, int32_t& width, int32_t& height)
{
    // The picture is centred, so the bar on the far side is taken to equal the near one: a client
    // width of 1000 with left 100 leaves 800.
    width = MainWindow.clientWidth - 2 * left;
    height = MainWindow.clientHeight - 2 * top;
}

} // namespace

void Window_GetAppSurfaceRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    const int32_t width = DeviceSettings.backBufferWidth;
    const int32_t height = DeviceSettings.backBufferHeight;
    left = top = 0;
    right = width;
    bottom = height;
    const auto surfaceWidth = static_cast<float>(Frame.ApplicationSurface.width);
    const auto surfaceHeight = static_cast<float>(Frame.ApplicationSurface.height);
    // The size tests also keep the two divisions below from dividing by zero.
    if (!DeviceSettings.keepAspect || !Frame.ApplicationSurface.enabledLastFrame || surfaceWidth <= 0.0f ||
        surfaceHeight <= 0.0f) {
        return;
    }
    const float aspect = surfaceWidth / surfaceHeight;
    // Too tall a back buffer gets bars above and below. With 800 x 600 and a 1600 x 900 surface,
    // 600 exceeds 450, so top is 75 and bottom 525.
    if (static_cast<float>(height) > static_cast<float>(width) / aspect) {
        const float drawn = surfaceHeight / surfaceWidth * static_cast<float>(width);
        top = static_cast<int32_t>((static_cast<float>(height) - drawn) / 2);
        bottom = static_cast<int32_t>(static_cast<float>(top) + drawn);
    } else {
        // Bars left and right: a 1000 x 500 back buffer with a 400 x 400 surface draws 500 wide,
        // from 250 to 750.
        const float drawn = static_cast<float>(height) * aspect;
        left = static_cast<int32_t>((static_cast<float>(width) - drawn) / 2);
        right = static_cast<int32_t>(static_cast<float>(left) + drawn);
    }
}

void Window_ClearViewPorts()
{
    // Only the flags drop; the old coordinates stay in the entries, so readers must test active
    // first.
    for (ViewPortEntry& entry : ViewPortTable.entries)
        entry.active = false;
    ViewPortTable.count = 0;
}

void ViewPort_Set(int32_t n, float portX, float portY, float portWidth, float portHeight, float viewX, float viewY,
                  float viewWidth, float viewHeight, float angle, int32_t surfaceId)
{
    if (n < 0 || n >= VIEW_PORT_COUNT)
        return;
    ViewPortEntry& entry = ViewPortTable.entries[n];
    // Counted only when the entry was inactive, so setting the same view every frame does not
    // raise the count again.
    if (!entry.active)
        ViewPortTable.count++;
    entry = {true, viewX, viewY, viewWidth, viewHeight, portX, portY, portWidth, portHeight, angle, surfaceId};
}

void ViewPort_Clear(int32_t n)
{
    // An entry already inactive returns here, which keeps a second clear from lowering the count
    // twice.
    if (n < 0 || n >= VIEW_PORT_COUNT || !ViewPortTable.entries[n].active)
        return;
    ViewPortTable.entries[n].active = false;
    ViewPortTable.count--;
}

void Window_WindowToRoom(int32_t n, int32_t x, int32_t y, int32_t& roomX, int32_t& roomY)
{
    const ViewPortEntry* v = ActiveEntry(n);
    if (v == nullptr || v->portWidth == 0.0f || v->portHeight == 0.0f)
        return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetAppSurfaceRect(left, top, right, bottom);
    int32_t drawnWidth = 0, drawnHeight = 0;
    DrawnClientSize(left, top, drawnWidth, drawnHeight);
    // A minimised window has no client area to map from.
    if (drawnWidth <= 0 || drawnHeight <= 0 || Frame.ViewScale.x == 0.0f || Frame.ViewScale.y == 0.0f)
        return;
    // Client pixels become surface pixels, then the view scale is divided out. With a 640 wide
    // surface, 1280 drawn pixels and scale 1, x = 200 gives 100.
    auto px = static_cast<int32_t>(static_cast<float>(Frame.ApplicationSurface.width) / static_cast<float>(drawnWidth) /
                                   Frame.ViewScale.x * static_cast<float>(x));
    auto py = static_cast<int32_t>(static_cast<float>(Frame.ApplicationSurface.height) /
                                   static_cast<float>(drawnHeight) / Frame.ViewScale.y * static_cast<float>(y));
    px -= static_cast<int32_t>(v->portX);
    py -= static_cast<int32_t>(v->portY);
    // The offset within the port grows or shrinks to the view's size: 100 pixels into a 640 wide
    // port showing 320 room units is 50.
    const float dx = static_cast<float>(px) * v->viewWidth / v->portWidth;
    const float dy = static_cast<float>(py) * v->viewHeight / v->portHeight;
    if (std::fabs(v->angle) < STRAIGHT) {
        roomX = Round(v->viewX + dx);
        roomY = Round(v->viewY + dy);
        return;
    }
    // The angle is negated to undo the turn made in Window_RoomToWindow. The turn is about the
    // view's centre: at 90 degrees an offset of 10 to the right becomes 10 downwards.
    const double a = -v->angle * PI / 180.0;
    const double cx = dx - v->viewWidth / 2;
    const double cy = dy - v->viewHeight / 2;
    roomX = Round(v->viewX + v->viewWidth / 2 + std::cos(a) * cx + std::sin(a) * cy);
    roomY = Round(v->viewY + v->viewHeight / 2 - std::sin(a) * cx + std::cos(a) * cy);
}

void Window_RoomToWindow(int32_t n, float x, float y, int32_t& windowX, int32_t& windowY)
{
    // Stored before the tests, so an early return still leaves the caller a usable answer.
    windowX = Round(x);
    windowY = Round(y);
    const ViewPortEntry* v = ActiveEntry(n);
    if (v == nullptr || v->viewWidth == 0.0f || v->viewHeight == 0.0f)
        return;
    const float dx = (x - v->viewX) * v->portWidth / v->viewWidth;
    const float dy = (y - v->viewY) * v->portHeight / v->viewHeight;
    if (std::fabs(v->angle) < STRAIGHT) {
        windowX = Round(v->portX + dx);
        windowY = Round(v->portY + dy);
        return;
    }
    const double a = v->angle * PI / 180.0;
    const double cx = dx - v->portWidth / 2;
    const double cy = dy - v->portHeight / 2;
    windowX = Round(v->portX + v->portWidth / 2 + std::cos(a) * cx + std::sin(a) * cy);
    windowY = Round(v->portY + v->portHeight / 2 - std::sin(a) * cx + std::cos(a) * cy);
}

void Window_PointToRoom(int32_t x, int32_t y, int32_t& roomX, int32_t& roomY)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetAppSurfaceRect(left, top, right, bottom);
    // Window_WindowToRoom expects a point relative to the letterbox, and the fallback below uses
    // the same origin.
    x -= left;
    y -= top;
    const CRoom* room = CurrentRoom;
    if (room != nullptr && room->viewsEnabled) {
        // The highest view that holds the point wins; when none does, the
        // lowest one converted stands.
        bool converted = false;
        for (int32_t n = ROOM_VIEW_COUNT - 1; n >= 0; --n) {
            const ViewPortEntry* v = ActiveEntry(n);
            if (v == nullptr || !room->views[n].visible || v->surfaceId >= 0)
                continue;
            // Window_WindowToRoom writes nothing when it cannot map the point, so a value still at
            // INT32_MIN marks a failed conversion.
            int32_t rx = INT32_MIN, ry = INT32_MIN;
            Window_WindowToRoom(n, x, y, rx, ry);
            if (rx == INT32_MIN)
                continue;
            roomX = rx;
            roomY = ry;
            converted = true;
            // The right and bottom edges are excluded, so of two views side by side only one holds
            // the shared edge. The test uses the view's unturned rectangle, whatever its angle.
            if (v->viewX <= static_cast<float>(rx) && static_cast<float>(rx) < v->viewX + v->viewWidth &&
                v->viewY <= static_cast<float>(ry) && static_cast<float>(ry) < v->viewY + v->viewHeight) {
                return;
            }
        }
        if (converted)
            return;
    }
    int32_t drawnWidth = 0, drawnHeight = 0;
    DrawnClientSize(left, top, drawnWidth, drawnHeight);
    // Without a room, the letterbox-relative point itself is the answer.
    roomX = x;
    roomY = y;
    if (room == nullptr)
        return;
    // A window without a client area (minimised) maps at scale 1.
    if (drawnWidth > 0)
        roomX = static_cast<int32_t>(static_cast<double>(x) * room->width / drawnWidth);
    // The product is taken in double, so it cannot overflow an integer and the fraction is lost
    // only at the end: y = 300 in a 768 high room over 600 drawn pixels gives 384.
    if (drawnHeight > 0)
        roomY = static_cast<int32_t>(static_cast<double>(y) * room->height / drawnHeight);
}

void Window_MousePosToRoom(float& roomX, float& roomY, int32_t device)
{
    // An unknown device answers (0, 0) and never reaches the input arrays.
    if (device < 0 || device >= MOUSE_DEVICE_COUNT) {
        roomX = roomY = 0.0f;
        return;
    }
    int32_t x = LiveInput.mouseX[device];
    int32_t y = LiveInput.mouseY[device];
    // The point goes in by value, so the same variables can receive the result; without a room
    // they keep the raw pointer position.
    if (CurrentRoom != nullptr)
        Window_PointToRoom(x, y, x, y);
    roomX = static_cast<float>(x);
    roomY = static_cast<float>(y);
}

float Window_ViewsMouseGetX(int32_t device)
{
    // Both coordinates are converted even though one is returned, because a turned view mixes x
    // and y.
    float x = 0.0f, y = 0.0f;
    Window_MousePosToRoom(x, y, device);
    return x;
}

float Window_ViewsMouseGetY(int32_t device)
{
    float x = 0.0f, y = 0.0f;
    Window_MousePosToRoom(x, y, device);
    return y;
}

namespace {

// Device 0's pointer through view n. A view that cannot map it leaves the
// letterbox's offsets as the answer.
void ViewMouse(int32_t n, int32_t& x, int32_t& y)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    Window_GetAppSurfaceRect(left, top, right, bottom);
    x = left;
    y = top;
    // The pointer is read directly from device 0 and made relative to the letterbox; x and y
    // change only if the view can map it.
    Window_WindowToRoom(n, LiveInput.mouseX[0] - left, LiveInput.mouseY[0] - top, x, y);
}

} // namespace

int32_t Window_ViewMouseGetX(int32_t n)
{
    int32_t x = 0, y = 0;
    ViewMouse(n, x, y);
    return x;
}

int32_t Window_ViewMouseGetY(int32_t n)
{
    int32_t x = 0, y = 0;
    ViewMouse(n, x, y);
    return y;
}

void Window_MouseToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY)
{
    // These starting values are what the caller gets when there is no current room.
    int32_t x = windowX, y = windowY;
    if (CurrentRoom != nullptr)
        Window_PointToRoom(windowX, windowY, x, y);
    *roomX = static_cast<float>(x);
    *roomY = static_cast<float>(y);
}

//----------------------------------------------------------------------------
// Start-up

void Graphics_InstallServices()
{
    // Only the function is stored here, not called. Window_GetCaption answers an empty string
    // before any caption is set, so users of the slot get no null from it.
    RuntimeHooks.leaveFullscreen = Display_LeaveFullscreen;
    RuntimeHooks.windowCaption = Window_GetCaption;
    FrameDraw_InstallServices();
    Image_InstallDecoder();
}
