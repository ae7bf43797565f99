// Services of the modules built above the script runtime (the window and
// display, the input layer, the remote-debugger link, the game options)
// that the runtime itself calls, chiefly when it shows an error. Each
// module installs its routine here when it starts; until then the runtime
// goes on as a run without that module would: nothing happens and the
// neutral answer is given.
#pragma once

struct RuntimeHooksRecord
{
    /// Leaves full screen so that a dialog or message box can be seen (the
    /// display).
    void (*leaveFullscreen)() = nullptr;
    /// The window caption as UTF-8, the title of message boxes (the window).
    const char* (*windowCaption)() = nullptr;
    /// Empties the keyboard, mouse and touch state after an error was shown
    /// (the input layer).
    void (*clearInput)() = nullptr;
    /// The game option that makes every error fatal (the game options).
    bool (*allErrorsFatal)() = nullptr;
    /// Removes the running effects when a room starts (the particles).
    void (*clearEffects)() = nullptr;
    /// Sizes the window to the room just entered (the window).
    void (*sizeWindowToRoom)() = nullptr;
    /// Forgets the virtual keys when a room ends (the input layer).
    void (*clearVirtualKeys)() = nullptr;
};

/// The installed hooks; a null entry is a module not (yet) present.
extern RuntimeHooksRecord RuntimeHooks;

/// What a connected remote debugger adds to the error path. The debugger
/// link attaches both while it is connected and takes them away when it
/// goes; empty, no debugger is there.
struct DebuggerHooksRecord
{
    /// True while the debugger is connected.
    bool (*connected)() = nullptr;
    /// Runs the debugger's pause loop with `errorText` as the pending error,
    /// until the debugger lets the game go on.
    void (*pauseLoop)(const char* errorText) = nullptr;
};
extern DebuggerHooksRecord DebuggerHooks;

// Callers' side of the other hooks: each calls the installed routine, or
// gives the neutral answer when none is installed.

void Hook_LeaveFullscreen();
/// The window caption, "" without a window.
const char* Hook_WindowCaption();
void Hook_ClearInput();
bool Hook_DebuggerConnected();
void Hook_DebuggerPauseLoop(const char* errorText);
bool Hook_AllErrorsFatal();
void Hook_ClearEffects();
void Hook_SizeWindowToRoom();
void Hook_ClearVirtualKeys();
