/*
 * Describes the running byte code for an error report, taking its data from Exec.CurrentVmContext
 * and printing nothing when there is none. VmError_RunningCode turns the current instruction
 * offset into a CodePlace, prints it, and passes it to StackText, which repeats the lookup for the
 * callers frame by frame. Along the way ActionFromName picks an action number out of event code
 * names. VmError_PrintVariables separately lists the locals and the variables of self.
 */
#include "Files/Exec/Exec_ErrorReport.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMDebug.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Store/Variable_List.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Where a level of the byte-code machine stands: its code's name and, with
// debug information, the line and its text.
struct CodePlace
{
    // Borrowed from the code's own name, unlike lineText, which is a copy; a CodePlace must not
    // outlive the code it describes.
    const char* name = "";
    bool hasDebug = false;
    int32_t line = -1;
    std::string lineText;
};

CodePlace PlaceOf(const char* name, const VMBuffer* debugMap, const char* source, int32_t offset)
{
    CodePlace place;
    place.name = OrEmpty(name);
    if (debugMap == nullptr)
        return place;
    place.hasDebug = true;
    // The pointer taken below refers into this optional, so the optional must live until both
    // lookups are done. An offset without an entry passes null to them, and hasDebug stays true
    // all the same.
    std::optional<VmDebugEntry> entry = DebugInfo_FindEntry(debugMap, offset);
    const VmDebugEntry* found = entry ? &*entry : nullptr;
    place.line = DebugInfo_GetLine(found, source);
    place.lineText = DebugInfo_GetLineText(found, source);
    return place;
}

// An object event's code is named "kvl_Object..." and ends in its action
// number.
void ActionFromName(const char* name, int32_t* actionNumber)
{
    constexpr char OBJECT_PREFIX[] = "kvl_Object";
    if (std::strncmp(name, OBJECT_PREFIX, sizeof OBJECT_PREFIX - 1) != 0)
        return;
    // Scans back from the end over the trailing digits: a name ending in "_12" stops at the
    // underscore and gives 12. A name without final digits leaves the caller's number as it was.
    size_t end = std::strlen(name);
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1])))
        start--;
    if (start < end)
        *actionNumber = std::atoi(name + start);
}

// The call stack of the running byte code, innermost first (nothing
// outside a script call).
void StackText(const VmContext* ctx, const CodePlace& current, TErrStreamConsole* stack, int32_t* actionNumber)
{
    if (ctx == nullptr || ctx->callDepth < 1)
        return;
    stack->Output("%s\n", ErrorDashRule());
    stack->Output("stack frame is\n%s (line %d)\n", current.name, current.line);
    int32_t callers = ctx->callDepth;
    // Up to 20 callers are listed in full, as skipFrom then equals the count and is never reached.
    // With 25 callers, skipFrom is 10 and skipTo is 15: levels 0 to 9 and 15 to 24 are printed,
    // with one line counting the 5 between. Setting level to skipTo - 1 lets the loop's own
    // increment land on 15.
    int32_t skipFrom = callers > VM_ERROR_STACK_CALLERS_MAX ? VM_ERROR_STACK_CALLERS_MAX / 2 : callers;
    int32_t skipTo = callers > VM_ERROR_STACK_CALLERS_MAX ? callers - VM_ERROR_STACK_CALLERS_MAX / 2 : callers;
    VmFrame frame;
    for (int32_t level = 0; level < callers; level++) {
        if (level == skipFrom && skipTo > skipFrom) {
            stack->Output(ERROR_CHAIN_CUT_FORMAT, skipTo - skipFrom);
            stack->Output("\n");
            level = skipTo - 1;
            continue;
        }
        if (!VmGetFrame(ctx, level, &frame))
            break;
        // The caller stands at the call it made.
        int32_t callOffset = std::max(frame.head.returnPc - 8, 0);
        VmCodeNames names = VmCodeNamesOf(ctx, frame.head.script);
        CodePlace caller = PlaceOf(names.name, names.debugMap, names.source, callOffset);
        if (caller.hasDebug)
            stack->Output("called from - %s (line %d) - %s\n", caller.name, caller.line, caller.lineText.c_str());
        else
            stack->Output("%s\n", caller.name);
        // Each match overwrites the one before, so the outermost event code among the printed
        // callers decides the final number.
        ActionFromName(caller.name, actionNumber);
    }
}

} // namespace

void VmError_RunningCode(TErrStreamConsole* place, TErrStreamConsole* stack, int32_t* actionNumber)
{
    const VmContext* ctx = Exec.CurrentVmContext;
    if (ctx == nullptr)
        return;
    VmCodeNames names = VmCodeNamesOf(ctx, ctx->script);
    CodePlace current = PlaceOf(names.name, names.debugMap, names.source, ctx->instructionOffset);
    if (current.hasDebug) {
        ActionFromName(current.name, actionNumber);
        place->Output(" at %s (line %d) - %s\n", current.name, current.line, current.lineText.c_str());
    } else {
        place->Output("at %s\n", current.name);
    }
    StackText(ctx, current, stack, actionNumber);
}

void VmError_PrintVariables(tagIConsole* console)
{
    const VmContext* ctx = Exec.CurrentVmContext;
    if (ctx == nullptr)
        return;
    // The heading is printed only when there is something to list under it.
    if (ctx->locals != nullptr && ctx->locals->Count() > 0) {
        console->Output("%s\n", ErrorDashRule());
        console->Output("Local Variables : \n");
        ctx->locals->Print(console);
    }
    if (ctx->self != nullptr && ctx->self->variables != nullptr && ctx->self->variables->Count() > 0) {
        console->Output("%s\n", ErrorDashRule());
        console->Output("Self Variables : \n");
        ctx->self->variables->Print(console);
    }
}
