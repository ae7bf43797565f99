#include "Platform/RuntimeHooks.h"

RuntimeHooksRecord RuntimeHooks;

void Hook_LeaveFullscreen()
{
    if (RuntimeHooks.leaveFullscreen != nullptr)
        RuntimeHooks.leaveFullscreen();
}

const char* Hook_WindowCaption()
{
    const char* caption = RuntimeHooks.windowCaption != nullptr ? RuntimeHooks.windowCaption() : nullptr;
    return caption != nullptr ? caption : "";
}

void Hook_ClearInput()
{
    if (RuntimeHooks.clearInput != nullptr)
        RuntimeHooks.clearInput();
}

bool Hook_DebuggerConnected()
{
    return RuntimeHooks.debuggerConnected != nullptr && RuntimeHooks.debuggerConnected();
}

void Hook_DebuggerPauseLoop(const char* errorText)
{
    if (RuntimeHooks.debuggerPauseLoop != nullptr)
        RuntimeHooks.debuggerPauseLoop(errorText);
}

bool Hook_AllErrorsFatal()
{
    return RuntimeHooks.allErrorsFatal != nullptr && RuntimeHooks.allErrorsFatal();
}

void Hook_ClearEffects()
{
    if (RuntimeHooks.clearEffects != nullptr)
        RuntimeHooks.clearEffects();
}

void Hook_SizeWindowToRoom()
{
    if (RuntimeHooks.sizeWindowToRoom != nullptr)
        RuntimeHooks.sizeWindowToRoom();
}

void Hook_ClearVirtualKeys()
{
    if (RuntimeHooks.clearVirtualKeys != nullptr)
        RuntimeHooks.clearVirtualKeys();
}
