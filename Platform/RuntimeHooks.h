// Services of the modules built above the script runtime (the window and
// display, the input layer, the remote-debugger link, the game options)
// that the runtime itself calls, chiefly when it shows an error. Each
// module installs its routine here when it starts; until then the runtime
// goes on as a run without that module would: nothing happens and the
// neutral answer is given (the NullRuntime_ routines).
#pragma once

// The runtime without the modules above it: nothing happens, no option
// makes errors fatal, and there is no caption ("").
void NullRuntime_Nothing();
bool NullRuntime_No();
const char* NullRuntime_WindowCaption();

struct RuntimeHooksRecord
{
    /// Leaves full screen so that a dialog or message box can be seen (the
    /// display).
    void (*leaveFullscreen)() = NullRuntime_Nothing;
    /// The window caption as UTF-8, the title of message boxes (the window).
    const char* (*windowCaption)() = NullRuntime_WindowCaption;
    /// Empties the keyboard, mouse and touch state after an error was shown
    /// (the input layer).
    void (*clearInput)() = NullRuntime_Nothing;
    /// The game option that makes every error fatal (the game options).
    bool (*allErrorsFatal)() = NullRuntime_No;
    /// Removes the running effects when a room starts (the particles).
    void (*clearEffects)() = NullRuntime_Nothing;
    /// Sizes the window to the room just entered (the window).
    void (*sizeWindowToRoom)() = NullRuntime_Nothing;
    /// Forgets the virtual keys when a room ends (the input layer).
    void (*clearVirtualKeys)() = NullRuntime_Nothing;
};

/// The installed hooks; a NullRuntime_ entry is a module not (yet) present.
extern RuntimeHooksRecord RuntimeHooks;

/// No debugger: none is connected, and there is no pause loop to run.
void NullDebugger_PauseLoop(const char* errorText);

/// What a connected remote debugger adds to the error path. The debugger
/// link attaches both while it is connected and puts the record back to
/// its start (no debugger) when it goes.
struct DebuggerHooksRecord
{
    /// True while the debugger is connected.
    bool (*connected)() = NullRuntime_No;
    /// Runs the debugger's pause loop with `errorText` as the pending error,
    /// until the debugger lets the game go on.
    void (*pauseLoop)(const char* errorText) = NullDebugger_PauseLoop;
};
extern DebuggerHooksRecord DebuggerHooks;

// Callers' side of the hooks: each calls the installed routine (a window
// caption of null reads "").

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
