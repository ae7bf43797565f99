// The general data-structure built-ins, and those of stacks, queues and
// priority queues. Lists, maps and grids have files of their own.
#include "Files/Function/Function_Data_Structures.h"

#include "Files/Function/Function_Data_Structures_Internal.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsPriority.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsStack.h"
#include "Files/Support/Support_DsValue.h"

namespace {

// A copy of `entry` in `result`, or Real 0 when there is none.
void SetEntryOrZero(ScriptValue* result, const ScriptValue* entry)
{
    // Null means the container had nothing to give. Real 0 is written explicitly because otherwise
    // the result would keep whatever the caller passed in.
    if (entry != nullptr)
        DS_SetResult(result, *entry);
    else
        DS_SetReal(result, 0.0);
}

// A copy of `entry` in `result`; nothing when there is none.
void SetEntryIfAny(ScriptValue* result, const ScriptValue* entry)
{
    // On null the result stays as the caller passed it, so a script can tell "no entry" from a
    // stored 0, which SetEntryOrZero cannot show.
    if (entry != nullptr)
        DS_SetResult(result, *entry);
}

// Uses Get rather than GetChecked because a dead id is an ordinary answer here, and ds_exists must
// not report it.
template <typename T> bool Live(DsIdTable<T>& table, int32_t id)
{
    return table.Get(id) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// General
// ---------------------------------------------------------------------------

void F_DsSetPrecision(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The argument is handed over with its sign; taking the absolute value is left to
    // DS_SetPrecision.
    DS_SetPrecision(DsArgs(argc, args).Real(0));
}

void F_DsExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    // Each kind has its own table, so an id means something only together with a type. Both
    // numbers are rounded, halves to even: a type of 5.6 selects 6, the priority queues, while 0.5
    // becomes 0 and matches no case.
    int32_t id = given.Id(0);
    bool live = false;
    switch (given.Id(1)) {
    case DS_TYPE_MAP:
        live = Live(DsMapTable(), id);
        break;
    case DS_TYPE_LIST:
        live = Live(DsListTable(), id);
        break;
    case DS_TYPE_STACK:
        live = Live(DsStackTable(), id);
        break;
    case DS_TYPE_QUEUE:
        live = Live(DsQueueTable(), id);
        break;
    case DS_TYPE_GRID:
        live = Live(DsGridTable(), id);
        break;
    case DS_TYPE_PRIORITY:
        live = Live(DsPriorityTable(), id);
        break;
    // An unknown type leaves live false, so the script gets 0 and no error.
    default:
        break;
    }
    // Reached on every path, so the result is set even for a dead id or an unknown type.
    DS_SetReal(result, live ? 1.0 : 0.0);
}

// ---------------------------------------------------------------------------
// Stacks
// ---------------------------------------------------------------------------

void F_DsStackCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    DS_CreateIn(DsStackTable(), result);
}

void F_DsStackDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The true goes with the rule that destroying a free stack slot is reported; list and map
    // slots are passed over silently instead.
    DsStackTable().Destroy(DsArgs(argc, args).Id(0), true);
}

void F_DsStackClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_ClearIn(DsStackTable(), argc, args);
}

void F_DsStackCopy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Both ids are looked up in the one table passed here, so a copy cannot cross from one kind of
    // container to another.
    DS_CopyIn(DsStackTable(), argc, args);
}

void F_DsStackSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The last argument chooses the answer: false asks for the number of entries, true for the 1
    // or 0 of ds_stack_empty.
    DS_SizeIn(DsStackTable(), result, argc, args, false);
}

void F_DsStackEmpty(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SizeIn(DsStackTable(), result, argc, args, true);
}

void F_DsStackPush(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The count is tested first because args is indexed directly below instead of through DsArgs.
    // An id without values is also refused here, before the stack is looked up.
    if (argc < 2) {
        DS_ReportMissing();
        return;
    }
    // Rounds as DsArgs::Id does for the other routines: 2.5 names stack 2 and 3.5 names stack 4.
    CDS_Stack* stack = DsStackTable().GetChecked(DS_IdRound(ArgAsReal(args, 0)));
    if (stack == nullptr)
        return;
    // Values go on from left to right, so the last argument ends on top: after pushing 1, 2, 3 in
    // one call, the next pop answers 3.
    for (int i = 1; i < argc; i++)
        stack->Push(args[i]);
}

void F_DsStackPop(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A dead id and an empty stack differ: the first leaves the result untouched after the report,
    // the second answers Real 0.
    if (CDS_Stack* stack = DsStackTable().GetChecked(DsArgs(argc, args).Id(0)))
        SetEntryOrZero(result, stack->Pop());
}

void F_DsStackTop(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CDS_Stack* stack = DsStackTable().GetChecked(DsArgs(argc, args).Id(0)))
        SetEntryOrZero(result, stack->Top());
}

void F_DsStackWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_WriteIn(DsStackTable(), result, argc, args);
}

void F_DsStackRead(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The id is truncated for reading, not rounded: 2.7 reaches stack 2 here, but stack 3 in
    // ds_stack_push.
    DS_ReadIn(DsStackTable(), argc, args);
}

// ---------------------------------------------------------------------------
// Queues
// ---------------------------------------------------------------------------

void F_DsQueueCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    DS_CreateIn(DsQueueTable(), result);
}

void F_DsQueueDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The true has the same meaning as for stacks: a free slot is reported.
    DsQueueTable().Destroy(DsArgs(argc, args).Id(0), true);
}

void F_DsQueueClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_ClearIn(DsQueueTable(), argc, args);
}

void F_DsQueueCopy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_CopyIn(DsQueueTable(), argc, args);
}

void F_DsQueueSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SizeIn(DsQueueTable(), result, argc, args, false);
}

void F_DsQueueEmpty(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SizeIn(DsQueueTable(), result, argc, args, true);
}

void F_DsQueueEnqueue(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Returns before the id is looked up, so a call without values reports nothing even when the
    // id is dead. ds_stack_push does report in that case.
    if (argc < 2)
        return;
    CDS_Queue* queue = DsQueueTable().GetChecked(DS_IdRound(ArgAsReal(args, 0)));
    if (queue == nullptr)
        return;
    // Argument order becomes queue order: after enqueuing 1, 2, 3 on an empty queue, the head is 1
    // and the tail is 3.
    for (int i = 1; i < argc; i++)
        queue->Enqueue(args[i]);
}

void F_DsQueueDequeue(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Real 0 also answers an empty queue, so a script that stores zeros must check ds_queue_empty
    // to tell the two apart.
    if (CDS_Queue* queue = DsQueueTable().GetChecked(DsArgs(argc, args).Id(0)))
        SetEntryOrZero(result, queue->Dequeue());
}

void F_DsQueueHead(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Looks at the entry that Dequeue would take next, but leaves it in the queue.
    if (CDS_Queue* queue = DsQueueTable().GetChecked(DsArgs(argc, args).Id(0)))
        SetEntryOrZero(result, queue->Head());
}

void F_DsQueueTail(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CDS_Queue* queue = DsQueueTable().GetChecked(DsArgs(argc, args).Id(0)))
        SetEntryOrZero(result, queue->Tail());
}

void F_DsQueueWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_WriteIn(DsQueueTable(), result, argc, args);
}

void F_DsQueueRead(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_ReadIn(DsQueueTable(), argc, args);
}

// ---------------------------------------------------------------------------
// Priority queues
// ---------------------------------------------------------------------------

void F_DsPriorityCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    DS_CreateIn(DsPriorityTable(), result);
}

void F_DsPriorityDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // As with stacks and queues, true makes a free slot a reported error.
    DsPriorityTable().Destroy(DsArgs(argc, args).Id(0), true);
}

void F_DsPriorityClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_ClearIn(DsPriorityTable(), argc, args);
}

void F_DsPriorityCopy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_CopyIn(DsPriorityTable(), argc, args);
}

void F_DsPrioritySize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SizeIn(DsPriorityTable(), result, argc, args, false);
}

void F_DsPriorityEmpty(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_SizeIn(DsPriorityTable(), result, argc, args, true);
}

void F_DsPriorityAdd(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    // The value comes before the priority, both here and in ChangePriority; swapping them would
    // still compile, since both are script values.
    if (CDS_Priority* queue = DsPriorityTable().GetChecked(given.Id(0)))
        queue->Add(given[1], given[2]);
}

void F_DsPriorityChangePriority(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    // With duplicates only the first equal value gets the new priority; the others keep theirs.
    if (CDS_Priority* queue = DsPriorityTable().GetChecked(given.Id(0)))
        queue->ChangePriority(given[1], given[2]);
}

void F_DsPriorityFindPriority(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    // An absent value leaves the result alone instead of giving Real 0, which would look like a
    // genuine priority of 0.
    if (CDS_Priority* queue = DsPriorityTable().GetChecked(given.Id(0)))
        SetEntryIfAny(result, queue->FindPriority(given[1]));
}

void F_DsPriorityDeleteValue(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DsArgs given(argc, args);
    if (CDS_Priority* queue = DsPriorityTable().GetChecked(given.Id(0)))
        queue->DeleteValue(given[1]);
}

void F_DsPriorityDeleteMin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // DeleteMin fills the result itself, including the Real 0 for an empty queue, so no SetEntry
    // helper is used. FindMin only hands back a pointer to be copied.
    if (CDS_Priority* queue = DsPriorityTable().GetChecked(DsArgs(argc, args).Id(0)))
        queue->DeleteMin(result);
}

void F_DsPriorityFindMin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // On an empty queue the result is left as passed, not set to Real 0, so finding and deleting
    // the minimum answer differently there.
    if (CDS_Priority* queue = DsPriorityTable().GetChecked(DsArgs(argc, args).Id(0)))
        SetEntryIfAny(result, queue->FindMin());
}

void F_DsPriorityDeleteMax(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Works like the DeleteMin routine: the result is written by the queue as it removes the
    // entry, and a dead id leaves it untouched.
    if (CDS_Priority* queue = DsPriorityTable().GetChecked(DsArgs(argc, args).Id(0)))
        queue->DeleteMax(result);
}

void F_DsPriorityFindMax(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (CDS_Priority* queue = DsPriorityTable().GetChecked(DsArgs(argc, args).Id(0)))
        SetEntryIfAny(result, queue->FindMax());
}

void F_DsPriorityWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    DS_WriteIn(DsPriorityTable(), result, argc, args);
}

void F_DsPriorityRead(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The id is truncated here too, so 1.9 reads into priority queue 1, although adding with 1.9
    // goes to queue 2.
    DS_ReadIn(DsPriorityTable(), argc, args);
}
