// The maker-service layer's life cycle: its start at registration, its work
// once per game step, its shutdown, the one-step pause event that follows
// the main window's loss of activation, and the script calls that platform
// services queue for the main thread.
//
// Main thread only, except that a service thread may enqueue a whole script
// call under Quor.ScriptCallbackLock (none does on this platform).
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>

class NamedMutex;

/// The layer's state, under the engine's names.
struct QuorState
{
    /// The id of the ds_queue of queued script calls, -1 while there is
    /// none. Each call is a run of values: the script index (a Real of at
    /// least 0), the argument count n (a Real, truncated) and n argument
    /// values.
    int32_t ScriptCallbackQueue = -1;
    /// The layer's two locks, "comsachievementcache" (the achievement
    /// queue) and "comskvlcallbacks" (the script-call queue); null outside a
    /// run.
    NamedMutex* AchievementCacheLock = nullptr;
    NamedMutex* ScriptCallbackLock = nullptr;
    /// Set by RegisterPauseEvent, turned into the step's pause by the tick.
    bool PausePending = false;
    /// Set during exactly the step after a loss of activation.
    bool PausedThisStep = false;
};
extern QuorState Quor;

/// Puts the layer's state back as the program starts: the queue of script
/// calls destroyed, the locks gone, no pause. The back end's step hook is
/// wiring and stays. QuorFunctions_Start and QuorFunctions_Shutdown renew
/// the locks and the pause flags of every run; the queue is nobody's on
/// this platform, so only tests call it.
void Quor_Reset();

/// The layer's start, run by the group registration before its rows: the
/// two locks made anew for this run.
void QuorFunctions_Start();
/// Installs the layer's routines in the window procedure and the built-in
/// variables (the pause event, os_version).
void QuorFunctions_Install();
/// Once per step, right after the input update (the wiring makes it
/// StepServices.quorTick): the back end's step hook (nothing of its own
/// here), the achievement sender, then PauseEvent_Update.
void QuorFunctions_Tick();
/// The back end's step hook: the wiring hands over the routine that
/// already stood in the step's slot (an embedding program's or a test's).
void QuorFunctions_SetBackEndStep(void (*step)());
/// First step of the runner's shutdown: the achievement cache saved, the
/// back end's shutdown hook (nothing here); the locks go, the pause flags
/// clear.
void QuorFunctions_Shutdown();

/// The main window lost activation to another application.
void RegisterPauseEvent();
/// A pending pause becomes this step's ("Pause event has been registered
/// for this frame"); a pause of the previous step ends ("Pause event has
/// been unregistered"). Several pauses between two steps count as one.
void PauseEvent_Update();

/// Runs the queued script calls in order under Quor.ScriptCallbackLock, with no
/// self or other; a call that leaves a run-time error pending has it
/// reported (not fatal). A value that cannot start a call is dropped.
/// Called by the step's asynchronous handling before the HTTP poll.
void RunQueuedScriptCallbacks();

/// os_is_paused(), Quor_OSPauseEvent(): 1 during the paused step, else 0;
/// any argument reports "Illegal argument count" and answers 0.
void F_OsIsPaused(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
