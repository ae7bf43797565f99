/*
 * Keeps the service layer's shared state and drives it through a run. Starting creates two named
 * locks and publishes plain pointers to them in Quor; shutdown withdraws those pointers before
 * destroying the locks. Once per step the tick runs the hook, sends achievements and advances the
 * pause flags. Queued script calls are drained separately, under their own lock, and not at all
 * while that lock is absent.
 */
#include "Files/Quor/Quor_Functions.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Quor/Quor_Achievements.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/Thread.h"

#include <cmath>
#include <memory>
#include <vector>

QuorState Quor;

namespace {

// The back end's step hook: nothing of its own on this platform; the
// routine the wiring found in the step's slot runs here.
void (*g_backEndStep)() = nullptr;

// These own the locks, while Quor holds only borrowed pointers to them. Whoever resets one must
// also clear the matching pointer.
std::unique_ptr<NamedMutex> g_achievementLock;
std::unique_ptr<NamedMutex> g_callbackLock;

// Takes the head of the queue off as an owned value (Undefined when empty).
ScriptValue TakeHead(CDS_Queue* queue)
{
    ScriptValue value = MakeUndefined();
    if (ScriptValue* head = queue->Dequeue())
        CopyValue(&value, *head);
    return value;
}

// Runs the next call of the queue, or drops the value that cannot start one.
void RunNextCall(CDS_Queue* queue)
{
    ScriptValue first = TakeHead(queue);
    // Written as a negated >= so that NaN is refused along with negatives. Only this one value is
    // dropped; the next pass tries the value behind it as a script index.
    if (first.Kind() != VALUE_REAL || !(first.real >= 0.0)) {
        ReleaseValue(&first);
        return;
    }
    const int32_t script = TruncateToInt32(first.real);
    ScriptValue countValue = TakeHead(queue);
    const double countReal = ValueToReal(countValue);
    ReleaseValue(&countValue);
    // A count can only name values that are queued behind it.
    int32_t count = std::isfinite(countReal) ? TruncateToInt32(countReal) : 0;
    if (count < 0)
        count = 0;
    // With 4 values left, a count of 10 becomes 4, which also bounds the vector's size. Negative
    // and non-finite counts become 0.
    if (count > queue->Size())
        count = queue->Size();
    std::vector<ScriptValue> arguments(static_cast<size_t>(count));
    for (ScriptValue& argument : arguments)
        argument = TakeHead(queue);

    ScriptValue result = MakeUndefined();
    // Cleared so that an error left from earlier is not blamed on this call.
    ScriptError.ErrorPending = false;
    Script_Run(script, nullptr, nullptr, count, &result, arguments.data());
    if (ScriptError.ErrorPending) {
        ScriptError.ErrorPending = false;
        ReportError(ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "", false);
    }
    ReleaseValue(&result);
    for (ScriptValue& argument : arguments)
        ReleaseValue(&argument);
}

int32_t OsVersion()
{
    return Platform_GetOSVersion();
}

} // namespace

void QuorFunctions_Start()
{
    g_achievementLock = std::make_unique<NamedMutex>("comsachievementcache");
    g_callbackLock = std::make_unique<NamedMutex>("comskvlcallbacks");
    Quor.AchievementCacheLock = g_achievementLock.get();
    Quor.ScriptCallbackLock = g_callbackLock.get();
    Quor.PausePending = false;
    Quor.PausedThisStep = false;
}

void QuorFunctions_Install()
{
    WindowEvents.registerPauseEvent = RegisterPauseEvent;
    BuiltinVariableServices.osVersion = OsVersion;
}

void QuorFunctions_SetBackEndStep(void (*step)())
{
    g_backEndStep = step;
}

void QuorFunctions_Tick()
{
    // The hook comes first, so a pause it registers already takes effect in this tick.
    if (g_backEndStep != nullptr)
        g_backEndStep();
    AchievementCache_SendStep();
    PauseEvent_Update();
}

void QuorFunctions_Shutdown()
{
    // Runs while its lock still exists, so it must stay ahead of the lines that drop the locks.
    AchievementCache_Shutdown();
    Quor.AchievementCacheLock = nullptr;
    Quor.ScriptCallbackLock = nullptr;
    g_achievementLock.reset();
    g_callbackLock.reset();
    Quor.PausePending = false;
    Quor.PausedThisStep = false;
}

void Quor_Reset()
{
    // The queue goes first, because resetting Quor forgets its id.
    if (Quor.ScriptCallbackQueue != -1)
        DsQueueTable().Destroy(Quor.ScriptCallbackQueue, false);
    Quor = QuorState{};
    g_achievementLock.reset();
    g_callbackLock.reset();
}

void RegisterPauseEvent()
{
    Quor.PausePending = true;
}

void PauseEvent_Update()
{
    // A loss of activation before tick 1 sets the pause in tick 1 and ends it in tick 2. If
    // another arrives before tick 2, the pause simply continues, with no "unregistered" message
    // between.
    if (Quor.PausePending) {
        DebugConsole->Output("Pause event has been registered for this frame\n");
        Quor.PausedThisStep = true;
        Quor.PausePending = false;
    } else if (Quor.PausedThisStep) {
        DebugConsole->Output("Pause event has been unregistered\n");
        Quor.PausedThisStep = false;
    }
}

void RunQueuedScriptCallbacks()
{
    if (Quor.ScriptCallbackLock == nullptr)
        return;
    Quor.ScriptCallbackLock->Lock();
    // A call may queue further calls; each is run in its turn.
    while (Quor.ScriptCallbackQueue != -1) {
        // Fetched anew for each call, since the script just run may have destroyed the queue.
        CDS_Queue* queue = DsQueueTable().Get(Quor.ScriptCallbackQueue);
        if (queue == nullptr || queue->Empty())
            break;
        RunNextCall(queue);
    }
    Quor.ScriptCallbackLock->Unlock();
}

void F_OsIsPaused(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(0.0);
    if (argc != 0) {
        ReportError("Illegal argument count", false);
        return;
    }
    *result = MakeReal(Quor.PausedThisStep ? 1.0 : 0.0);
}
