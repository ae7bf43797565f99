// The input module's side of the main window.
#include "Files/IO/IO_Window.h"

#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/IO/IO_Input.h"
#include "Files/IO/IO_Services.h"
#include "Platform/FrameClock.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"
#include "Platform/VirtualKeys.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto WAIT_INTERVAL = std::chrono::milliseconds(50);

constexpr uint32_t LAST_BMP_CHARACTER = 0xFFFF;
constexpr uint32_t LAST_CHARACTER = 0x10FFFF;

// The window procedure passes no modifier bits.
constexpr int32_t NO_MODIFIERS = 0;

// A modifier's message names its generic key; both it and the key of its
// side go down or up. Other keys are themselves alone.
int32_t SideOf(const WindowMessage& m)
{
    switch (m.key) {
    case VK_MENU:
        return m.extended ? VK_RMENU : VK_LMENU;
    case VK_CONTROL:
        return m.extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_SHIFT:
        return m.rightShift ? VK_RSHIFT : VK_LSHIFT;
    default:
        return 0;
    }
}

void OnKeyDown(const WindowMessage& m)
{
    // Alt+F4 never closes the window; it ends a game that another game
    // started.
    if (m.system && m.key == VK_F4 && RunChain.ReturnOnExit)
        MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
    IO_OnKeyDown(m.key, NO_MODIFIERS, m.repeat);
    if (const int32_t side = SideOf(m); side != 0)
        IO_OnKeyDown(side, NO_MODIFIERS, m.repeat);
}

void OnKeyUp(const WindowMessage& m)
{
    IO_OnKeyUp(m.key, NO_MODIFIERS);
    if (const int32_t side = SideOf(m); side != 0)
        IO_OnKeyUp(side, NO_MODIFIERS);
}

// The typed text holds UTF-16 units: a character beyond them arrives as its
// two surrogates, one after the other.
void OnChar(uint32_t character)
{
    if (character <= LAST_BMP_CHARACTER) {
        IO_OnChar(static_cast<uint16_t>(character));
    } else if (character <= LAST_CHARACTER) {
        const uint32_t offset = character - 0x10000;
        IO_OnChar(static_cast<uint16_t>(0xD800 + (offset >> 10)));
        IO_OnChar(static_cast<uint16_t>(0xDC00 + (offset & 0x3FF)));
    }
}

// True when the wheel was taken: turned one way or the other.
bool OnWheel(int32_t delta)
{
    if (delta > 0)
        return IO_OnWheelUp();
    if (delta < 0)
        return IO_OnWheelDown();
    return false;
}

void OnDeviceChange()
{
    InputServices.detectJoysticks();
    InputServices.rescanGamepads();
}

// True when more input can arrive while we wait: a real window exists.
bool WindowCanDeliverInput()
{
    return MainWindow.window && !MainWindow.window->IsHeadless();
}

// Pumps until `arrived` answers true, the run ends, or nothing more can
// arrive.
void WaitFor(bool (*arrived)())
{
    for (;;) {
        if (!IO_PumpMessages() || arrived() || !WindowCanDeliverInput())
            return;
        std::this_thread::sleep_for(WAIT_INTERVAL);
    }
}

} // namespace

int32_t IO_WindowProc(const WindowMessage& m)
{
    switch (m.kind) {
    case WindowMsg::KeyDown:
        OnKeyDown(m);
        return 0;
    case WindowMsg::KeyUp:
        OnKeyUp(m);
        return 0;
    case WindowMsg::Char:
        OnChar(m.character);
        return 0;
    case WindowMsg::MouseMove:
        IO_SetPendingMousePosition(m.x, m.y);
        return WINDOW_RESULT_DEFAULT;
    case WindowMsg::MouseWheel:
        return OnWheel(m.wheelDelta) ? 0 : 1;
    case WindowMsg::DeviceChange:
        OnDeviceChange();
        return WINDOW_RESULT_DEFAULT;
    // A button is also the window's: it captures the mouse while one is
    // held.
    case WindowMsg::ButtonDown: {
        const int32_t result = Display_WindowProc(m);
        IO_OnMouseDown(m.button, m.x, m.y);
        return result;
    }
    case WindowMsg::ButtonUp: {
        const int32_t result = Display_WindowProc(m);
        IO_OnMouseUp(m.button, m.x, m.y);
        return result;
    }
    default:
        return Display_WindowProc(m);
    }
}

bool IO_ProcessMessages()
{
    return Display_ProcessMessages(IO_WindowProc);
}

void IO_InstallRuntimeHooks()
{
    RuntimeHooks.clearInput = IO_Clear;
}

bool IO_PumpMessages()
{
    if (MessagePumpServices.pump())
        return true;
    // The pump took the quit; post it again for the frame loop.
    QuitPosted = true;
    return false;
}

void IO_WaitForKey()
{
    IO_SetLastKey(0);
    WaitFor([] { return PendingInput.lastKey != 0; });
}

void IO_WaitForButton()
{
    LiveInput.lastButton[0] = 0;
    PendingInput.lastButton[0] = 0;
    WaitFor([] { return PendingInput.lastButton[0] != 0; });
}

void IO_SendKey(int32_t key, bool down)
{
    const int32_t code = key & 0xFF;
    if (code == 0)
        return;
    WindowMessage message;
    message.kind = down ? WindowMsg::KeyDown : WindowMsg::KeyUp;
    message.key = code;
    IO_WindowProc(message);
}
