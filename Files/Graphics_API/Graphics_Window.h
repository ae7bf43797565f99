// The main window: its creation, its state, the message pump, and the
// window procedure that turns window messages into pending resizes, the
// focus flag, the mouse capture, the full-screen toggle and the end of the
// run. The keyboard and pointer messages are the input module's: its
// procedure (IO_WindowProc) writes them into the input state and hands this
// one the rest.
#pragma once

#include "Host/Window/Window_Host.h"

#include <cstdint>
#include <memory>
#include <string>

/// Flags every part of the engine reads about the window (8 bytes).
struct SharedWindowStateRecord
{
    uint8_t fullscreen = 0; // written by device creation and reset
    uint8_t focus = 1;      // the window has the focus
    uint8_t reserved[2] = {0, 0};
    uint32_t alive = 0; // set to 0 when the window is destroyed
};
static_assert(sizeof(SharedWindowStateRecord) == 8);

extern SharedWindowStateRecord SharedWindowState;

/// Bits of the game header's option word that the window reads.
enum : uint32_t
{
    GAME_OPTION_START_FULLSCREEN = 0x1,
    GAME_OPTION_CURSOR = 0x20,
    GAME_OPTION_SIZEABLE = 0x40,
    GAME_OPTION_BORDERLESS = 0x4000,
};

/// What the window reads of the game header and the game options. The
/// loader fills it in before the window is made.
struct WindowGameSettingsRecord
{
    int32_t width = 640; // header window size
    int32_t height = 480;
    std::string displayName;          // the caption at creation
    uint32_t optionWord = 0;          // GAME_OPTION_ bits
    bool showCursor = true;           // game option: the cursor is shown
    bool fullscreenSwitching = false; // game option: Alt+Enter toggles full screen
};

extern WindowGameSettingsRecord WindowGameSettings;

/// Window styles.
enum class WindowStyle : int32_t
{
    Popup,    // no border (also the full-screen style)
    Sizeable, // border and caption, can be resized and maximised
    Fixed,    // caption, system menu and minimise box only
};

/// The main window's state.
struct MainWindowRecord
{
    std::shared_ptr<CHostWindow> window; // none until created
    WindowStyle windowedStyle = WindowStyle::Fixed;
    WindowStyle fullscreenStyle = WindowStyle::Popup;
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t outerWidth = 0, outerHeight = 0;
    int32_t windowedWidth = 0, windowedHeight = 0;
    int32_t currentCursor = -1; // a HOST_CURSOR_ kind, -1 none
    int32_t cursorKind = -1;    // the cr_ value last set
    int32_t captureCount = 0;   // buttons held in the window
    bool inSizeMove = false;
    bool skipNextSize = true;
};

extern MainWindowRecord MainWindow;

/// A resize waiting for the frame loop (read by the device reset). The
/// frames until the reset are the frame loop's ResizeCountdown (Run_Frame.h):
/// a resize sets it to 10, a full-screen switch to 1.
struct PendingResizeRecord
{
    bool userSized = false;          // the window already has its new size
    int32_t width = -1, height = -1; // pending client size, -1 for none
};

extern PendingResizeRecord WindowPendingResize;

/// Client size limits (0 or less: none), set by the window built-ins.
struct WindowLimitsRecord
{
    int32_t minWidth = -1, maxWidth = -1, minHeight = -1, maxHeight = -1;
};

extern WindowLimitsRecord WindowLimits;

/// Puts the five records of the main window back as the program starts:
/// the flags, the game's settings, the window's state, no pending resize,
/// no size limits. A window still open is only let go (the engine's
/// reference drops; the device holds its own until it shuts down), neither
/// hidden nor told it is destroyed, so no quit is posted: where a run
/// would close it, call Display_DestroyWindow first. A run's start leaves
/// them to the load and Display_CreateWindow, and the limits and flags
/// carry over from the run before; only tests call it. The event sink is
/// wiring and stays.
void Window_Reset();

/// Nobody hears of the window losing the focus.
void NullWindowEvents_RegisterPauseEvent();

/// Who hears of the window losing the focus to another program. At first
/// nobody does (the null routine above); the store services install theirs.
struct WindowEventSinkRecord
{
    void (*registerPauseEvent)() = NullWindowEvents_RegisterPauseEvent;
};

extern WindowEventSinkRecord WindowEvents;

/// Results of the window procedure.
enum : int32_t
{
    WINDOW_RESULT_DEFAULT = -1, // the system's default handling applies
};

/// Creates the main window (hidden) for the requested client size, clamped
/// to the screen. On failure logs and leaves no window.
void Display_CreateWindow(int32_t width, int32_t height);
/// The window procedure: handles one message; answers 0, 1 or
/// WINDOW_RESULT_DEFAULT.
int32_t Display_WindowProc(const WindowMessage& message);
/// A procedure the message pump hands each message to; it answers as
/// Display_WindowProc does.
using WindowProcedure = int32_t (*)(const WindowMessage& message);
/// The message pump, the only one: empties the window's message queue once
/// through `procedure`, stopping early once the quit is posted; false when
/// the run should end (the quit was posted), taking the quit. The program
/// pumps with the input's procedure (IO_ProcessMessages), which hands the
/// window's own messages down to Display_WindowProc.
bool Display_ProcessMessages(WindowProcedure procedure);
/// The pump with the window's own procedure alone: no input is read.
inline bool Display_ProcessMessages()
{
    return Display_ProcessMessages(Display_WindowProc);
}
/// Shows the window and brings it to the front.
void Display_BringToFront();
/// Destroys the main window (closing it ends the run).
void Display_DestroyWindow();
/// Sends the size limits to the window.
void Display_ApplySizeLimits();
