// The byte-code machine: runs the byte code of code objects (from the game
// data's code entries or from the engine's own compiler).
//
// A run (VmExecute) has its own context and value stack. Values on the
// stack lie back to back, pushed towards lower addresses, each taking its
// type's stack size (VmStackSize). A script call writes a call frame onto
// the stack where its arguments ended and switches the context to the
// callee; the frame remembers the caller's frame by its distance from
// itself, so that frames survive the block moving when it grows.
//
// Every code block is verified once before it first runs (Exec_VMVerify.h):
// refused code never runs, and the handlers rely on what the verifier
// proved (operands inside the block, branch targets on instructions, the
// kinds and sizes of the stack entries each instruction consumes).
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_State.h"
#include "Files/Exec/Exec_VMFormat.h"

#include <cstddef>
#include <cstdint>

class CCode;
class CInstance;
class CVariableList;
class VMBuffer;

/// The state of one run of the machine.
struct VmContext
{
    uint8_t* stackBase = nullptr; // lowest address of the value-stack block
    CVariableList* locals = nullptr;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    const uint8_t* code = nullptr;   // the running block's words
    uint8_t* framePointer = nullptr; // innermost call frame; the stack top at depth 0
    VMBuffer* codeBlock = nullptr;   // the running block
    /// The running script's code, whose name, debug map and source text are
    /// read only when asked for (VmCodeNamesOf); null while the run's own
    /// code runs, which is named by the three after it.
    const CCode* script = nullptr;
    const char* runName = nullptr;   // name of the run's own code
    VMBuffer* runDebugMap = nullptr; // its debug map, or null
    const char* runSource = nullptr; // its source text, or null
    int32_t stackSize = 0;           // bytes of the value-stack block
    int32_t operandSize = 0;         // operand bytes of the instruction being executed
    int32_t pc = 0;                  // byte offset of the next word
    int32_t callDepth = 0;           // script calls entered inside this run
    int32_t callDepthLimit = 0;      // script calls this run may enter: the call-depth limit less the
                                     // levels outside (the run itself and those it runs inside of)
    int32_t codeLength = 0;          // bytes of the running code
    int32_t instructionOffset = 0;   // byte offset of the instruction being executed
    bool stopped = false;            // an error or the debugger stopped the run
    int32_t endOffset = -1;          // the ret or exit that ended the run, -1: the end of the code
    uint8_t* stackMemory = nullptr;  // the memory block the stack lies at the top of
    /// The argument registers may own a text or an array (the running
    /// script was passed one or may store into them); else they hold
    /// values that own nothing and need no release when it returns (0).
    /// Kept as a frame keeps it, so that a call saves this and the next
    /// field together.
    int32_t registersMayOwn = 1;
    /// The argument registers from this one on are Real 0 (all zero bytes)
    /// while the running script runs: a call saves and a return restores
    /// the registers below it only.
    int32_t registersUsed = VM_MAX_CALL_ARGUMENTS;
};

/// A script call's frame on the value stack (native layout: pointers are
/// pointer-sized): the caller's state, then its 16 argument registers (of
/// which the frame holds the first `registersUsed`; the others were Real 0,
/// as VmGetFrame shows them).
struct VmFrameHead
{
    int32_t returnPc;
    int32_t resumeRecord; // the decoded record of the caller's returnPc, or -1 (unknown)
    int32_t argumentCount;
    int32_t frameDistance; // the caller's frame pointer less this frame's (both lie in the one stack block)
    CInstance* self;
    CInstance* other;
    VMBuffer* codeBlock;
    const CCode* script; // the caller's running script, null for the run's own code
    CVariableList* locals;
    int32_t registersMayOwn; // the caller's
    int32_t registersUsed;   // the caller's: the registers saved below; the rest were Real 0
};

/// Where a return goes on in the caller, as a frame holds it (its first
/// two fields): the pc after the call and the decoded record of that pc,
/// or -1.
struct VmReturnPoint
{
    int32_t pc;
    int32_t record;
};
static_assert(offsetof(VmFrameHead, returnPc) == 0 && offsetof(VmFrameHead, resumeRecord) == sizeof(int32_t));

struct VmFrame
{
    VmFrameHead head;
    ScriptValue registers[VM_MAX_CALL_ARGUMENTS];
};
constexpr int32_t VM_FRAME_SIZE = static_cast<int32_t>(sizeof(VmFrame));

/// Value-stack sizes: the first block, the room kept free above the top
/// at the start, the headroom every block entry keeps below the stack
/// pointer, and the largest block (a deeper stack is a stack overflow).
constexpr int32_t VM_STACK_INITIAL = 16384;
constexpr int32_t VM_STACK_TOP_SLACK = 16;
constexpr int32_t VM_STACK_HEADROOM = 1024;
constexpr int32_t VM_STACK_MAX = 8 * 1024 * 1024;

/// Start-up of the machine: makes the shared with-instance list.
void VmInit();

/// Runs one code block for self and other. The result (when given) receives
/// the value the code leaves on top of the stack, if any; otherwise it is
/// left as it was.
void VmExecute(const char* name, CInstance* self, CInstance* other, VMBuffer* code, ScriptValue* result,
               VMBuffer* debugMap, const char* source);

/// The dispatch loop over a prepared context; answers `result`.
ScriptValue* VmRun(VmContext* ctx, ScriptValue* result);

/// The next list of the local-variable pool, empty.
CVariableList* AcquireLocalVariableList();
/// Number of local lists in use.
int32_t VmLocalListsInUse();

/// The fatal error of the machine: the message is reported as a fatal
/// error, then the process ends with exit code 1 after the fatal-exit
/// hooks. When this run was started by another game (the game ends) or
/// while the debugger evaluates a watch, the context is stopped instead
/// and VmError returns; the handler that called it then ends at once,
/// leaving the stack as it found it.
void VmError(VmContext* ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Stops a run at the instruction being executed: the run ends, its stack
/// is emptied and its script calls are unwound.
void VmStop(VmContext* ctx);

/// What names a running code: its name, debug map (or null) and source
/// text (or null).
struct VmCodeNames
{
    const char* name;
    VMBuffer* debugMap;
    const char* source;
};

/// The names of `script` as a context runs it (a context's or a frame's
/// script; null for the run's own code).
VmCodeNames VmCodeNamesOf(const VmContext* ctx, const CCode* script);

/// The frame of call level `level` (0 the innermost) of a context with at
/// least level + 1 call levels; false otherwise.
bool VmGetFrame(const VmContext* ctx, int32_t level, VmFrame* frame);

/// The process-wide branch counter (every 4,096th branch pumps messages).
uint32_t VmBranchCount();

// No debugger: no poll, a pause that removed nothing, an empty string
// table (a string of it reads null).
void NullVmDebug_Poll(VmContext* ctx);
bool NullVmDebug_Pause(VmContext* ctx);
int32_t NullVmDebug_StringCount();
const char* NullVmDebug_String(int32_t index);

/// Hooks of the remote debugger; a record starts with the null routines
/// above, and the debugger counts as attached while its poll or pause is
/// installed (VmDebuggerAttached).
struct VmDebugHooksRecord
{
    /// Called before every instruction while installed (the debugger's
    /// tick and stepping); may stop the context (VmStop).
    void (*poll)(VmContext* ctx) = NullVmDebug_Poll;
    /// A break with code 0: the debugger's pause. Answers true when it
    /// removed a breakpoint from the code, so that the covered instruction
    /// runs now.
    /// WARNING: breakpoints may be written into a block only once it has
    /// been verified (VMBuffer::verdict), so that the verifier judges the
    /// instructions the breakpoints cover, and only while these hooks are
    /// installed: the machine reads the code words themselves only then
    /// (otherwise it runs the block's decoded form).
    bool (*pause)(VmContext* ctx) = NullVmDebug_Pause;
    /// The debugger's own string table (push of type 7).
    int32_t (*stringCount)() = NullVmDebug_StringCount;
    const char* (*string)(int32_t index) = NullVmDebug_String;
};
extern VmDebugHooksRecord VmDebugHooks;

// ---------------------------------------------------------------------------
// The run-time string table push.s reads: the game data's strings (STRG)
// first, then the texts added while the game runs (string literals of code
// compiled at run time), numbered on from the last game-data entry.
// ---------------------------------------------------------------------------

/// Number of entries (indexes 0 .. count - 1).
int32_t VmStrings_Count();
/// Entry `index`, or null (an empty entry, or an index outside the table).
const char* VmStrings_Get(int32_t index);
/// Adds a copy of `text`; answers its index.
int32_t VmStrings_Add(const char* text);
