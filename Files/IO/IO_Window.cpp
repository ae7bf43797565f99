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
    // Alt+F4 never closes the window; it ends a game that another game
    // started.
    if (m.kind == WindowMsg::KeyDown && m.system && m.key == VK_F4 && RunChain.ReturnOnExit)
        MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
    if (m.kind == WindowMsg::DeviceChange)
        OnDeviceChange();
    // The window sees every message first (a button also captures the
    // mouse); what the input takes answers 0.
    const int32_t result = Display_WindowProc(m);
    return Input_OnWindowMessage(m) ? 0 : result;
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
    Input_OnWindowMessage(message);
}
