/*
 * Forwards each Hook_ call through a function pointer in one of two global records, whose entries
 * start at the neutral routines defined here. The forwarders do not test the pointer, so an entry
 * is detached by restoring its neutral routine, not by storing null.
 */
#include "Platform/RuntimeHooks.h"

// The defaults are constant function addresses, so both records are usable before dynamic
// initialisation.
RuntimeHooksRecord RuntimeHooks;
DebuggerHooksRecord DebuggerHooks;

void NullRuntime_Nothing() {}

bool NullRuntime_No()
{
    return false;
}

const char* NullRuntime_WindowCaption()
{
    return "";
}

void NullDebugger_PauseLoop(const char*) {}

void Hook_LeaveFullscreen()
{
    RuntimeHooks.leaveFullscreen();
}

const char* Hook_WindowCaption()
{
    const char* caption = RuntimeHooks.windowCaption();
    return caption != nullptr ? caption : "";
}

void Hook_ClearInput()
{
    RuntimeHooks.clearInput();
}

bool Hook_DebuggerConnected()
{
    return DebuggerHooks.connected();
}

void Hook_DebuggerPauseLoop(const char* errorText)
{
    DebuggerHooks.pauseLoop(errorText);
}

bool Hook_AllErrorsFatal()
{
    return RuntimeHooks.allErrorsFatal();
}

void Hook_ClearEffects()
{
    RuntimeHooks.clearEffects();
}

void Hook_SizeWindowToRoom()
{
    RuntimeHooks.sizeWindowToRoom();
}

void Hook_ClearVirtualKeys()
{
    RuntimeHooks.clearVirtualKeys();
}
