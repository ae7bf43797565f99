// Window glue: full screen, position, size, limits, pointer, cursor,
// colour and caption.
#include "Files/Graphics_API/Window_Glue.h"

#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Input/Input_State.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns window requests into changes of shared state or direct calls on the main window. Position,
// title, pointer and cursor go to the window at once, while full screen and size are only written
// down, with MainLoop.ResizeCountdown set so that the main loop applies them later. The window may
// not exist yet, so the routines test for it and otherwise keep the value or answer 0. Caption and
// colour are kept here, outside the window, and can be set before there is one.
constexpr int32_t RESIZE_FRAMES = 10;

// An owned heap copy, null until the first Window_SetCaption, which replaces it on each call.
char* g_caption = nullptr;
uint32_t g_windowColour = 0xFF000000;

// The cursor each cursor constant 0 to -22 shows.
constexpr int32_t CURSOR_FOR_KIND[23] = {
    HOST_CURSOR_ARROW,       // 0 cr_default
    HOST_CURSOR_NONE,        // -1 cr_none
    HOST_CURSOR_ARROW,       // -2 cr_arrow
    HOST_CURSOR_CROSS,       // -3 cr_cross
    HOST_CURSOR_IBEAM,       // -4 cr_beam
    HOST_CURSOR_NONE,        // -5
    HOST_CURSOR_SIZENESW,    // -6 cr_size_nesw
    HOST_CURSOR_SIZENS,      // -7 cr_size_ns
    HOST_CURSOR_SIZENWSE,    // -8 cr_size_nwse
    HOST_CURSOR_SIZEWE,      // -9 cr_size_we
    HOST_CURSOR_UPARROW,     // -10 cr_uparrow
    HOST_CURSOR_WAIT,        // -11 cr_hourglass
    HOST_CURSOR_HAND,        // -12 cr_drag
    HOST_CURSOR_NO,          // -13 cr_nodrop
    HOST_CURSOR_NO,          // -14 cr_hsplit
    HOST_CURSOR_NO,          // -15 cr_vsplit
    HOST_CURSOR_NO,          // -16 cr_multidrag
    HOST_CURSOR_NO,          // -17 cr_sqlwait
    HOST_CURSOR_NO,          // -18 cr_no
    HOST_CURSOR_APPSTARTING, // -19 cr_appstart
    HOST_CURSOR_HELP,        // -20 cr_help
    HOST_CURSOR_HAND,        // -21 cr_handpoint
    HOST_CURSOR_SIZEALL,     // -22 cr_size_all
};

void ClientSize(int& width, int& height)
{
    // Zeroed first so that callers get 0 x 0 when there is no window.
    width = height = 0;
    if (MainWindow.window)
        MainWindow.window->GetClientSize(width, height);
}

// The size limits reach the window at once: the window system asks for
// them while the user drags its frame.
void SetLimit(int32_t& limit, int32_t value)
{
    // Display_ApplySizeLimits takes no value, so the new limit has to be stored before the call.
    limit = value;
    Display_ApplySizeLimits();
}

} // namespace

//----------------------------------------------------------------------------
// Full screen, position and size

void Window_SetFullscreen(bool on)
{
    // Repeating a request must stop here: a second switch to full screen would overwrite the
    // remembered windowed size with the current back buffer's.
    if (DeviceSettings.fullscreen == on)
        return;
    if (on) {
        DeviceSettings.rememberedWidth = DeviceSettings.backBufferWidth;
        DeviceSettings.rememberedHeight = DeviceSettings.backBufferHeight;
    }
    DeviceSettings.fullscreen = on;
    // Window_SetSize leaves a countdown of 1 as it is, so a later size request does not put this
    // switch off.
    MainLoop.ResizeCountdown = 1;
}

bool Window_GetFullscreen()
{
    return DeviceSettings.fullscreen;
}

void Window_SetPosition(int32_t x, int32_t y)
{
    // The window manager owns the frame: we place the client area.
    if (MainWindow.window)
        MainWindow.window->SetPosition(x, y);
}

int32_t Window_GetX()
{
    int x = 0, y = 0;
    if (MainWindow.window)
        MainWindow.window->GetPosition(x, y);
    return x;
}

int32_t Window_GetY()
{
    int x = 0, y = 0;
    if (MainWindow.window)
        MainWindow.window->GetPosition(x, y);
    return y;
}

int32_t Window_GetWidth()
{
    if (!MainWindow.window) {
        DebugConsole->Output("GetClientRect failed\n");
        return 0;
    }
    int width = 0, height = 0;
    ClientSize(width, height);
    return width;
}

int32_t Window_GetHeight()
{
    int width = 0, height = 0;
    ClientSize(width, height);
    return height;
}

void Window_SetSize(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    // Noted before the early return below, so the latest wish is kept even in full screen or when
    // the size already matches; in those cases no countdown is started.
    WindowPendingResize.width = width;
    WindowPendingResize.height = height;
    int clientWidth = 0, clientHeight = 0;
    ClientSize(clientWidth, clientHeight);
    if ((width == clientWidth && height == clientHeight) || Window_GetFullscreen())
        return;
    // Restarts the wait, so repeated size calls do not each cause a resize: 0 or 4 becomes 10. A
    // countdown of 1 is about to act and stays, and one above 10 is not shortened.
    if (MainLoop.ResizeCountdown != 1 && MainLoop.ResizeCountdown <= RESIZE_FRAMES)
        MainLoop.ResizeCountdown = RESIZE_FRAMES;
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    // Set even when Window_SetSize refused the size or found nothing to change.
    WindowPendingResize.userSized = true;
}

void Window_Center()
{
    if (!MainWindow.window)
        return;
    int width = 0, height = 0;
    ClientSize(width, height);
    // On a display 1920 wide, a client area 800 wide goes to x = 560. One wider than the display
    // gets a negative position and hangs over both sides equally.
    MainWindow.window->SetPosition((Display_GetWidth() - width) / 2, (Display_GetHeight() - height) / 2);
}

int32_t Window_GetWindowedWidth()
{
    return MainWindow.windowedWidth;
}

int32_t Window_GetWindowedHeight()
{
    return MainWindow.windowedHeight;
}

void Window_SetMinWidth(int32_t value)
{
    SetLimit(WindowLimits.minWidth, value);
}

void Window_SetMaxWidth(int32_t value)
{
    SetLimit(WindowLimits.maxWidth, value);
}

void Window_SetMinHeight(int32_t value)
{
    SetLimit(WindowLimits.minHeight, value);
}

void Window_SetMaxHeight(int32_t value)
{
    SetLimit(WindowLimits.maxHeight, value);
}

int32_t Window_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<double>& out)
{
    out.clear();
    // With displays at x 0-1920 and 1920-3840, both 1080 high, the rectangle (1800, 100, 2000,
    // 300) gives 1800, 100, 1920, 300 on the first and 1920, 100, 2000, 300 on the second.
    for (const DisplayAdapter& adapter : DisplayAdapters) {
        const DisplayCurrentMode& m = adapter.current;
        const int32_t left = m.x, top = m.y, right = m.x + m.width, bottom = m.y + m.height;
        double visible[4] = {0.0, 0.0, 0.0, 0.0};
        // The comparisons are strict, so a rectangle that only touches a display's edge counts as
        // not on it.
        if (x2 > left && x1 < right && y2 > top && y1 < bottom) {
            visible[0] = std::max(x1, left);
            visible[1] = std::max(y1, top);
            visible[2] = std::min(x2, right);
            visible[3] = std::min(y2, bottom);
        }
        // Added even when all zeros, so that the numbers of display n start at index 8 * n.
        out.insert(out.end(), std::begin(visible), std::end(visible));
        out.insert(out.end(), {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                               static_cast<double>(bottom)});
    }
    return static_cast<int32_t>(DisplayAdapters.size());
}

//----------------------------------------------------------------------------
// Mouse, cursor, colour and caption

void Window_MouseSet(int32_t x, int32_t y)
{
    if (SharedWindowState.focus == 0 || !MainWindow.window)
        return;
    int left = 0, top = 0;
    MainWindow.window->GetPosition(left, top);
    // The pointer is set in desktop coordinates: with the window at (100, 50), client point (10,
    // 20) becomes (110, 70).
    HostDisplay_SetCursorPosition(left + x, top + y);
}

int32_t Window_MouseGetX()
{
    return LiveInput.mouseX[0];
}

int32_t Window_MouseGetY()
{
    return LiveInput.mouseY[0];
}

void Window_SetCursor(int32_t kind)
{
    // Stored before any check, so Window_GetCursor gives back the last value set even if it was
    // never shown.
    MainWindow.cursorKind = kind;
    // Keeps the table index below within 0 to 22; any other constant leaves the shown cursor as it
    // was.
    if (kind > 0 || kind < -22)
        return;
    if (!WindowGameSettings.showCursor)
        return;
    // Constants count down from 0, so the sign is turned for the index: -4 picks entry 4, the
    // I-beam.
    MainWindow.currentCursor = CURSOR_FOR_KIND[-kind];
    if (MainWindow.window)
        MainWindow.window->SetCursor(MainWindow.currentCursor);
}

int32_t Window_GetCursor()
{
    return MainWindow.cursorKind;
}

void Window_SetColour(uint32_t colour)
{
    // The top byte is forced to opaque: 0x0000FF is kept as 0xFF0000FF, and Window_GetColour masks
    // it back to 0x0000FF.
    g_windowColour = colour | 0xFF000000;
}

uint32_t Window_GetColour()
{
    return g_windowColour & 0xFFFFFF;
}

void Window_SetCaption(const char* text)
{
    FreeMemory(g_caption);
    const char* source = text != nullptr ? text : "";
    const size_t length = std::strlen(source);
    // One byte more than the length, so that the copy below takes the closing zero along.
    g_caption = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(g_caption, source, length + 1);
    Window_ApplyCaption();
}

// The pointer belongs to this module and is good only until the next Window_SetCaption, so a
// caller that needs the text longer must copy it.
const char* Window_GetCaption()
{
    return g_caption != nullptr ? g_caption : "";
}

// Kept apart from Window_SetCaption so that a caption set before the window existed can be put on
// it afterwards.
void Window_ApplyCaption()
{
    if (MainWindow.window)
        MainWindow.window->SetTitle(Window_GetCaption());
}

bool Window_Visible()
{
    return MainWindow.window && MainWindow.window->IsShown();
}

bool Window_Active()
{
    // The same focus test that Window_MouseSet makes before it moves the pointer.
    return SharedWindowState.focus != 0;
}
