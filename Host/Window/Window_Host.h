// The main window, its messages, the displays and the cursor: SDL2 for a
// real window, and a headless stand-in that shows nothing, counts as
// focused and keeps the size it was given. The engine's window procedure
// reads the messages below; they carry what the window messages of the
// system the engine was written for carried (keys as virtual-key numbers).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class IGfxContext;

/// What happened to the window.
enum class WindowMsg : int32_t
{
    Size,     // sizeKind; the client size is read from the window
    Activate, // active; otherApplication when focus went elsewhere
    SetFocus,
    KillFocus,
    Close,             // the user asked to close the window
    Destroy,           // the window is gone (posted by the engine)
    ActivateApp,       // active
    SetCursor,         // the pointer entered the client area
    ButtonDown,        // button, x, y
    ButtonUp,          // button, x, y
    KeyDown,           // key, system, extended, rightShift, repeat
    KeyUp,             // key, system, extended, rightShift
    Char,              // character (a code point)
    SysCommandKeyMenu, // character: Alt with the key of that character
    MouseMove,         // x, y
    MouseWheel,        // wheelDelta (120 per notch, positive away from the user), x, y
    EnterSizeMove,
    ExitSizeMove,
    DeviceChange, // a joystick or gamepad came or went
    Quit,         // the message loop should end
};

/// sizeKind of a Size message.
enum : int32_t
{
    WINDOW_SIZE_RESTORED = 0,
    WINDOW_SIZE_MINIMIZED = 1,
    WINDOW_SIZE_MAXIMIZED = 2,
};

/// One window message.
struct WindowMessage
{
    WindowMsg kind = WindowMsg::Quit;
    int32_t key = 0;         // virtual-key number
    bool system = false;     // a key with Alt held (or F10)
    bool extended = false;   // the right-hand Ctrl or Alt, keypad Enter, the navigation keys
    bool rightShift = false; // the shift key reported is the right one
    bool repeat = false;     // the key was already down
    int32_t sizeKind = WINDOW_SIZE_RESTORED;
    int32_t button = 0;   // 1 left, 2 right, 3 middle
    int32_t x = 0, y = 0; // client coordinates
    int32_t wheelDelta = 0;
    uint32_t character = 0;
    bool active = false;
    bool otherApplication = false;
};

/// Cursors the window can show; the same order as the engine's preloaded
/// cursors.
enum : int32_t
{
    HOST_CURSOR_ARROW = 0,
    HOST_CURSOR_NONE = 1,
    HOST_CURSOR_CROSS = 2,
    HOST_CURSOR_IBEAM = 3,
    HOST_CURSOR_SIZENESW = 4,
    HOST_CURSOR_SIZENS = 5,
    HOST_CURSOR_SIZENWSE = 6,
    HOST_CURSOR_SIZEWE = 7,
    HOST_CURSOR_UPARROW = 8,
    HOST_CURSOR_WAIT = 9,
    HOST_CURSOR_HAND = 10,
    HOST_CURSOR_NO = 11,
    HOST_CURSOR_APPSTARTING = 12,
    HOST_CURSOR_HELP = 13,
    HOST_CURSOR_SIZEALL = 14,
    HOST_CURSOR_COUNT = 15,
};

/// How to make the window.
struct HostWindowDesc
{
    int32_t x = 0, y = 0;              // client area's top-left on the desktop
    int32_t width = 640, height = 480; // client size
    bool resizable = false;
    bool borderless = false;
    bool headless = false; // no real window
    std::string title;
};

/// The main window. Made hidden; shown by Show.
class CHostWindow
{
public:
    virtual ~CHostWindow() = default;
    virtual bool IsHeadless() const = 0;
    virtual void SetTitle(const char* utf8) = 0;
    virtual void GetClientSize(int& width, int& height) const = 0;
    virtual void SetClientSize(int width, int height) = 0;
    /// The client area's top-left corner on the desktop.
    virtual void GetPosition(int& x, int& y) const = 0;
    virtual void SetPosition(int x, int y) = 0;
    /// Shows the window; the first time it also sends a Size message, as
    /// showing a window did on the system the engine was written for.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    /// Full screen at the desktop's resolution (no mode switch), or back.
    virtual void SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() const = 0;
    /// Client size limits; 0 or less: no limit.
    virtual void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    /// Shows one of the HOST_CURSOR_ kinds over the window (NONE hides it).
    virtual void SetCursor(int kind) = 0;
    /// Keeps mouse events coming while a button is held outside the window.
    virtual void CaptureMouse(bool on) = 0;
    /// Brings the window to the front and gives it the focus.
    virtual void Raise() = 0;
    /// Takes the next message; false when none is waiting.
    virtual bool PollMessage(WindowMessage& message) = 0;
    /// Queues a message of our own; it comes before the system's.
    virtual void PostMessage(const WindowMessage& message) = 0;
    /// An OpenGL 3.3 core context presenting to this window (headless: an
    /// EGL context without a display). Null with the reason on failure.
    virtual std::unique_ptr<IGfxContext> CreateGLContext(std::string* error) = 0;
};

/// Makes the window (hidden). Null with the reason on failure.
std::shared_ptr<CHostWindow> HostWindow_Create(const HostWindowDesc& desc, std::string* error);

/// A message box with an information icon (no owner window); nothing when
/// no display can show one.
void HostWindow_ShowMessageBox(const char* title, const char* text);

//----------------------------------------------------------------------------
// Displays

/// A display mode.
struct HostDisplayMode
{
    int32_t width = 0, height = 0;
    int32_t bitsPerPixel = 0; // 32 for a desktop of 8-bit channels (24 bits of colour)
    int32_t refreshRate = 0;  // Hz; 60 when the system does not say
};

/// A display (monitor).
struct HostDisplayInfo
{
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0; // bounds on the desktop
    HostDisplayMode current;                     // the desktop mode
};

/// Makes the display queries answer for a fake display (headless runs):
/// one display with one mode, the desktop mode given.
void HostDisplay_UseHeadless(const HostDisplayMode& desktop);
/// Makes them answer for the real displays again (SDL).
void HostDisplay_UseSystem();
/// True when the fake display answers.
bool HostDisplay_IsHeadless();
/// True when a window can be shown: SDL's video starts on a display that
/// shows it. SDL's offscreen and dummy drivers, which it falls back to
/// without a display, show nothing and do not count. False with the reason
/// in one line ("DISPLAY is not set", ...).
bool HostDisplay_Reachable(std::string* problem);

/// Number of displays (at least 1 when any answers).
int HostDisplay_Count();
/// The display's name, bounds and desktop mode; false for a bad index.
bool HostDisplay_GetInfo(int index, HostDisplayInfo& info);
/// Number of modes the display offers.
int HostDisplay_GetModeCount(int index);
/// Mode `mode` of the display; false past the end.
bool HostDisplay_GetMode(int index, int mode, HostDisplayMode& out);
/// The pointer's position on the desktop.
void HostDisplay_GetCursorPosition(int& x, int& y);
/// Moves the pointer on the desktop.
void HostDisplay_SetCursorPosition(int x, int y);
