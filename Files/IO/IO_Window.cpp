// The input module's side of the main window.
#include "Files/IO/IO_Window.h"

#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/IO/IO_Input.h"
#include "Platform/RuntimeHooks.h"

#include <chrono>
#include <thread>

namespace {

constexpr auto WAIT_INTERVAL = std::chrono::milliseconds(50);

constexpr uint32_t LAST_BMP_CHARACTER = 0xFFFF;
constexpr uint32_t LAST_CHARACTER = 0x10FFFF;

// The window procedure passes no modifier bits.
constexpr int32_t NO_MODIFIERS = 0;

void OnKeyDown(int32_t key, bool repeat)
{
    IO_OnKeyDown(key, NO_MODIFIERS, repeat);
}

void OnKeyUp(int32_t key)
{
    IO_OnKeyUp(key, NO_MODIFIERS);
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

bool OnWheelUp(int32_t, int32_t)
{
    return IO_OnWheelUp();
}

bool OnWheelDown(int32_t, int32_t)
{
    return IO_OnWheelDown();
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

void IO_InstallWindowInput()
{
    WindowInput.onKeyDown = OnKeyDown;
    WindowInput.onKeyUp = OnKeyUp;
    WindowInput.onChar = OnChar;
    WindowInput.onButtonDown = IO_OnMouseDown;
    WindowInput.onButtonUp = IO_OnMouseUp;
    WindowInput.onWheelUp = OnWheelUp;
    WindowInput.onWheelDown = OnWheelDown;
    WindowInput.setMousePosition = IO_SetPendingMousePosition;
}

void IO_InstallRuntimeHooks()
{
    RuntimeHooks.clearInput = IO_Clear;
}

bool IO_PumpMessages()
{
    if (Display_ProcessMessages())
        return true;
    // The pump took the quit; post it again for the frame loop.
    WindowMessage quit;
    quit.kind = WindowMsg::Quit;
    Display_WindowProc(quit);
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
    Display_WindowProc(message);
}
