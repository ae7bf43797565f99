// Window glue: full-screen request, client size, caption.
#include "Files/Graphics/Window_Glue.h"

#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {

// Records full-screen requests in the shared device settings, reads the client size from the main
// window, and keeps the window caption as a private heap copy. A caption set before the window
// exists is kept, and reaches the window at a later Window_ApplyCaption.
char* g_caption = nullptr;

} // namespace

void Window_SetFullscreen(bool on)
{
    if (DeviceSettings.fullscreen == on)
        return;
    // An equal request has already returned, so repeating it cannot overwrite the remembered
    // windowed size.
    if (on) {
        DeviceSettings.rememberedWidth = DeviceSettings.backBufferWidth;
        DeviceSettings.rememberedHeight = DeviceSettings.backBufferHeight;
    }
    DeviceSettings.fullscreen = on;
    WindowPendingResize.countdown = 1;
}

bool Window_GetFullscreen()
{
    return DeviceSettings.fullscreen;
}

int32_t Window_GetWidth()
{
    if (!MainWindow.window) {
        DebugConsole->Output("GetClientRect failed\n");
        return 0;
    }
    int width = 0, height = 0;
    MainWindow.window->GetClientSize(width, height);
    return width;
}

int32_t Window_GetHeight()
{
    if (!MainWindow.window)
        return 0;
    int width = 0, height = 0;
    MainWindow.window->GetClientSize(width, height);
    return height;
}

void Window_SetCaption(const char* text)
{
    FreeMemory(g_caption);
    const char* source = text != nullptr ? text : "";
    const size_t length = std::strlen(source);
    g_caption = static_cast<char*>(MEM_ALLOC(length + 1));
    // The extra byte is the terminator, so a null text becomes a one-byte empty string.
    std::memcpy(g_caption, source, length + 1);
    Window_ApplyCaption();
}

const char* Window_GetCaption()
{
    return g_caption != nullptr ? g_caption : "";
}

void Window_ApplyCaption()
{
    if (MainWindow.window)
        MainWindow.window->SetTitle(Window_GetCaption());
}
