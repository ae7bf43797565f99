// The main window and its window procedure.
#include "Files/Graphics_API/Graphics_Window.h"

#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Display.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <string>

// Creates the main window from the game's settings, pumps its messages and turns them into state
// that the rest of the engine reads. Each polled message goes to a procedure, and those that reach
// Display_WindowProc update the focus flag, the mouse capture or a pending resize. A resize is
// only recorded, with a countdown in frames, so the device is not reset inside a message. Closing
// lets the window go first and then posts the quit, which makes the pump return false.
SharedWindowStateRecord SharedWindowState;
WindowGameSettingsRecord WindowGameSettings;
MainWindowRecord MainWindow;
PendingResizeRecord WindowPendingResize;
WindowLimitsRecord WindowLimits;
WindowEventSinkRecord WindowEvents;

// A routine that does nothing lets the window procedure call the sink without testing for null.
void NullWindowEvents_RegisterPauseEvent() {}

void Window_Reset()
{
    // The resize countdown belongs to MainLoop and is not put back here.
    SharedWindowState = SharedWindowStateRecord{};
    WindowGameSettings = WindowGameSettingsRecord{};
    MainWindow = MainWindowRecord{};
    WindowPendingResize = PendingResizeRecord{};
    WindowLimits = WindowLimitsRecord{};
}

namespace {

// Room for the caption and frame above the client area when the window is
// sized to the screen (the window system tells the real size only once a
// window exists).
constexpr int32_t CAPTION_ALLOWANCE = 30;

// Frames a resize waits before the device is reset, so that a drag of
// many size changes resets once.
constexpr int32_t RESIZE_FRAMES = 10;

void SetPendingResize(int32_t width, int32_t height)
{
    // A window that reports the size the device already has needs no reset:
    // the size changes the device reset itself makes come back this way.
    if (MainLoop.ResizeCountdown == 0 && GR_Device() != nullptr && width == DeviceSettings.backBufferWidth &&
        height == DeviceSettings.backBufferHeight) {
        // With a countdown running this is not reached, even for the device's own size: a drag
        // from 640x480 to 800x600 and back must still overwrite the pending 800x600.
        return;
    }
    WindowPendingResize.userSized = true;
    WindowPendingResize.width = width;
    WindowPendingResize.height = height;
    // Each new size starts the wait again, so the countdown runs out only after the sizes stop
    // changing.
    MainLoop.ResizeCountdown = RESIZE_FRAMES;
}

void ShowCurrentCursor()
{
    if (!MainWindow.window)
        return;
    // Hiding leaves currentCursor alone, so the same cursor returns when it is shown again.
    MainWindow.window->SetCursor(WindowGameSettings.showCursor ? MainWindow.currentCursor : HOST_CURSOR_NONE);
}

} // namespace

void Display_CreateWindow(int32_t width, int32_t height)
{
    const uint32_t options = WindowGameSettings.optionWord;
    // Must come before the screen size is read below, since a headless run takes its size from
    // this mode.
    if (RunSettings.Headless && !HostDisplay_IsHeadless())
        HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});

    const int32_t screenWidth = Display_GetWidth();
    const int32_t screenHeight = Display_GetHeight();
    const bool borderless = (options & GAME_OPTION_BORDERLESS) != 0;
    const int32_t allowance = borderless ? 0 : CAPTION_ALLOWANCE;
    const int32_t clientWidth = std::min(width, screenWidth);
    // On a 1920x1080 screen a bordered window asked for at 1920x1080 gets 1920x1050; a borderless
    // one keeps the full height.
    const int32_t clientHeight = std::min(height, screenHeight - allowance);

    // The old window is let go before the new one is made, so a failed creation leaves none.
    MainWindow.window.reset();
    MainWindow.windowedStyle = borderless                         ? WindowStyle::Popup
                               : (options & GAME_OPTION_SIZEABLE) ? WindowStyle::Sizeable
                                                                  : WindowStyle::Fixed;
    MainWindow.fullscreenStyle = WindowStyle::Popup;
    // Starting in full screen changes only how the window is made now; windowedStyle keeps the
    // style for the windowed state.
    const WindowStyle style = (options & GAME_OPTION_START_FULLSCREEN) ? WindowStyle::Popup : MainWindow.windowedStyle;
    MainWindow.windowedWidth = WindowGameSettings.width;
    MainWindow.windowedHeight = WindowGameSettings.height;
    MainWindow.clientWidth = clientWidth;
    MainWindow.clientHeight = clientHeight;

    // The window's client area is what we size and place: the frame around
    // it belongs to the window manager.
    DebugConsole->Output("AdjustWindowRectEx\n");
    MainWindow.outerWidth = clientWidth;
    MainWindow.outerHeight = clientHeight;

    DebugConsole->Output("RegisterClassEx\n");
    DebugConsole->Output("CreateWindowEx\n");
    HostWindowDesc desc;
    // Centres the window: 640x480 on a 1920x1080 screen lands at 640, 300.
    desc.x = (screenWidth - MainWindow.outerWidth) / 2;
    desc.y = (screenHeight - MainWindow.outerHeight) / 2;
    // A request of 0 or less, or a screen lower than the caption allowance, would otherwise give
    // an empty window. The record above keeps the size before this clamp.
    desc.width = std::max(clientWidth, 1);
    desc.height = std::max(clientHeight, 1);
    desc.resizable = style == WindowStyle::Sizeable;
    desc.borderless = style == WindowStyle::Popup;
    desc.headless = RunSettings.Headless;
    std::string error;
    std::shared_ptr<CHostWindow> window = HostWindow_Create(desc, &error);
    if (!window) {
        OutputConsole->Output("Failed to create mainwindow\n");
        return;
    }
    MainWindow.window = std::move(window);
    MainWindow.captureCount = 0;
    MainWindow.inSizeMove = false;
    // The first restored or maximised size message is dropped, so making the window does not count
    // as a resize.
    MainWindow.skipNextSize = true;
    DeviceSettings.windowShowPending = true;
    Window_SetCaption(WindowGameSettings.displayName.c_str());

    // Both the header's bit and the game option are needed for the arrow; otherwise there is no
    // current cursor.
    if ((options & GAME_OPTION_CURSOR) != 0 && WindowGameSettings.showCursor) {
        MainWindow.currentCursor = HOST_CURSOR_ARROW;
        MainWindow.cursorKind = 0;
        MainWindow.window->SetCursor(HOST_CURSOR_ARROW);
    } else {
        MainWindow.currentCursor = -1;
        MainWindow.cursorKind = -1;
    }
    // Limits set while there was no window were only stored, so they are sent now.
    Display_ApplySizeLimits();
}

int32_t Display_WindowProc(const WindowMessage& m)
{
    switch (m.kind) {
    case WindowMsg::Destroy:
        SharedWindowState.alive = 0;
        QuitPosted = true;
        return WINDOW_RESULT_DEFAULT;

    case WindowMsg::Size:
        // During a drag the sizes are ignored and ExitSizeMove records the last one.
        if (MainWindow.inSizeMove || Window_GetFullscreen())
            return WINDOW_RESULT_DEFAULT;
        if (m.sizeKind == WINDOW_SIZE_RESTORED || m.sizeKind == WINDOW_SIZE_MAXIMIZED) {
            if (MainWindow.skipNextSize) {
                MainWindow.skipNextSize = false;
            } else {
                const int32_t width = Window_GetWidth();
                if (width == 0) {
                    // No size is pending, but the countdown still starts, as -1 does not match a
                    // device size.
                    SetPendingResize(-1, -1);
                } else {
                    SetPendingResize(width, Window_GetHeight());
                }
            }
        }
        return WINDOW_RESULT_DEFAULT;

    case WindowMsg::Activate:
        if (!m.active && m.otherApplication)
            WindowEvents.registerPauseEvent();
        return WINDOW_RESULT_DEFAULT;

    case WindowMsg::SetFocus:
        SharedWindowState.focus = 1;
        return 0;

    case WindowMsg::KillFocus:
        SharedWindowState.focus = 0;
        return 0;

    case WindowMsg::Close:
        Display_DestroyWindow();
        return 0;

    case WindowMsg::ActivateApp:
        SharedWindowState.focus = m.active ? 1 : 0;
        return WINDOW_RESULT_DEFAULT;

    case WindowMsg::SetCursor:
        ShowCurrentCursor();
        return 1;

    case WindowMsg::ButtonDown:
        // Capture starts with the first button and ends with the last, so a drag with two buttons
        // survives the release of one.
        if (++MainWindow.captureCount == 1 && MainWindow.window)
            MainWindow.window->CaptureMouse(true);
        return WINDOW_RESULT_DEFAULT;

    case WindowMsg::ButtonUp:
        if (--MainWindow.captureCount <= 0) {
            // A release whose press went elsewhere would leave -1, and the next press would then
            // count to 0 and not capture.
            MainWindow.captureCount = 0;
            if (MainWindow.window)
                MainWindow.window->CaptureMouse(false);
        }
        return WINDOW_RESULT_DEFAULT;

    // The keyboard and the pointer are the input module's (IO_WindowProc).
    case WindowMsg::KeyDown:
    case WindowMsg::KeyUp:
    case WindowMsg::Char:
        return 0;

    case WindowMsg::SysCommandKeyMenu:
        // 13 is the character code of Enter.
        if (m.character == 13 && WindowGameSettings.fullscreenSwitching)
            Window_SetFullscreen(!Window_GetFullscreen());
        return WINDOW_RESULT_DEFAULT;

    case WindowMsg::MouseMove:
        return WINDOW_RESULT_DEFAULT;

    case WindowMsg::MouseWheel:
        return 1; // not taken

    case WindowMsg::EnterSizeMove:
        MainWindow.inSizeMove = true;
        return 0;

    case WindowMsg::ExitSizeMove:
        if (MainWindow.inSizeMove) {
            MainWindow.inSizeMove = false;
            // A plain move ends here too, but its size equals the device's and SetPendingResize
            // ignores it. Unlike the Size case, a width of 0 becomes 1.
            SetPendingResize(std::max(Window_GetWidth(), 1), std::max(Window_GetHeight(), 1));
        }
        return 0;

    case WindowMsg::DeviceChange:
        return WINDOW_RESULT_DEFAULT;

    case WindowMsg::Quit:
        QuitPosted = true;
        return 0;
    }
    return WINDOW_RESULT_DEFAULT;
}

bool Display_ProcessMessages(WindowProcedure procedure)
{
    // The window is looked at anew for each message: closing it lets it go.
    WindowMessage message;
    // A handler may close the window, so the quit flag and the handle are tested before each poll.
    // Messages behind a quit stay unread.
    while (!QuitPosted && MainWindow.window && MainWindow.window->PollMessage(message))
        procedure(message);
    return !TakeQuitPosted();
}

void Display_BringToFront()
{
    if (MainWindow.window)
        MainWindow.window->Raise();
}

void Display_DestroyWindow()
{
    // A second call finds no window and posts no second quit.
    if (!MainWindow.window)
        return;
    // The device may still present to the window until it is released; it
    // holds its own reference, so only our handle goes now.
    MainWindow.window->Hide();
    MainWindow.window.reset();
    // Handled directly, not through the queue, because the pump stops polling once the handle is
    // gone. The Close case therefore enters the window procedure a second time from here.
    WindowMessage destroy;
    destroy.kind = WindowMsg::Destroy;
    Display_WindowProc(destroy);
}

void Display_ApplySizeLimits()
{
    // Without a window the limits stay in WindowLimits until Display_CreateWindow sends them.
    if (!MainWindow.window)
        return;
    // The call takes both minimums and then both maximums, while the record declares them width
    // first, then height.
    MainWindow.window->SetSizeLimits(WindowLimits.minWidth, WindowLimits.minHeight, WindowLimits.maxWidth,
                                     WindowLimits.maxHeight);
}
