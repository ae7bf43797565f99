// The execution module's engine-wide state in one record (Exec): the
// byte-code machine's branch count, argument-register ids and running
// context, the script table's change stamp and the two listing switches.
// The byte-code machine reads the record at its fixed address, so a member
// costs what a global did.
#pragma once

#include "Files/Exec/Exec_VMFormat.h"

#include <cstdint>

struct VmContext;

/// The execution module's state, under the engine's names.
struct ExecState
{
    /// The process-wide branch counter; every 4,096th branch empties the
    /// message queue (VmCountBranch).
    uint32_t VmBranchCounter = 0;
    /// Ids of the built-in variables argument0 .. argument15 (-1 when not
    /// registered), looked up again when the built-in variable table changed
    /// size (VmRefreshArgumentIds, at the start of every run).
    int32_t VmArgumentIds[VM_MAX_CALL_ARGUMENTS] = {-1};
    /// Counts the changes of VmArgumentIds (decoded blocks remember it); it
    /// only advances.
    uint32_t VmArgumentIdsStamp = 0;
    /// The context being executed (null outside the machine); the error
    /// report reads the running code and its frames through it.
    VmContext* CurrentVmContext = nullptr;
    /// Counts the changes of the script table and of its scripts' code: what
    /// a caller remembers of a script (its code) holds while this is the
    /// same. It only advances (Exec_ScriptTableChanged) and is never 0, the
    /// stamp of a caller that remembers nothing.
    uint32_t ScriptTableStamp = 1;
    /// When set, every block is listed on the DebugConsole before it runs.
    /// Off; no option sets it.
    bool VmListCodeSwitch = false;
    /// When set, every built-in call of the interpreter is followed by
    /// DumpCallCounts. Off; no option sets it.
    bool TreeCallCountSwitch = false;
};
extern ExecState Exec;

/// Puts the branch counter, the running context and both switches back as
/// at start-up; outside the machine only. The argument ids stay (they follow
/// the built-in variable table) and so do the two stamps, which only advance
/// because what remembers them compares them. Start-up finds the record at
/// its defaults and a restart keeps the branch count going, so only tests
/// call it.
void Exec_Reset();

/// Advances the script table's stamp, passing over 0.
inline void Exec_ScriptTableChanged()
{
    if (++Exec.ScriptTableStamp == 0)
        Exec.ScriptTableStamp = 1;
}
