#include "Platform/RuntimeHooks.h"

RuntimeHooksRecord RuntimeHooks;
DebuggerHooksRecord DebuggerHooks;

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
    return DebuggerHooks.connected != nullptr && DebuggerHooks.connected();
}

void Hook_DebuggerPauseLoop(const char* errorText)
{
    if (DebuggerHooks.pauseLoop != nullptr)
        DebuggerHooks.pauseLoop(errorText);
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
