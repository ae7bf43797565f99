/*
 * Answers the remote debugger's read commands and its one write, a new value for a data structure
 * element. Debug_ReadCommand picks a handler by number; the handler takes its arguments from the
 * reader in order and appends untagged fields to the writer, so the order and width of the fields
 * are the protocol. Handlers that answer a list with a count reserve a placeholder, work until the
 * count, a cap or the request's bytes run out, then patch in the number really answered. Watches
 * also share g_watchStrings and g_watchInstructions: ReadWatch fills the strings, EvaluateWatch
 * runs the code through temporary machine hooks and then clears them.
 */
#include "Files/Debug/Debug_Requests.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Value.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_Profiler.h"
#include "Files/Debug/Debug_State.h"
#include "Files/Debug/Debug_Wire.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsPriority.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsStack.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Requests carry these numbers and WriteDsItem and DsElement switch on them directly, so they
// belong to the wire format and cannot be renumbered on this side alone.
constexpr int32_t DS_KIND_LIST = 0;
constexpr int32_t DS_KIND_MAP = 1;
constexpr int32_t DS_KIND_STACK = 2;
constexpr int32_t DS_KIND_QUEUE = 3;
constexpr int32_t DS_KIND_PRIORITY = 4;
constexpr int32_t DS_KIND_GRID = 5;
// Goes out where a size or count would stand, so that a structure that does not exist differs from
// an empty one, whose size is 0.
constexpr uint32_t MISSING = 0xFFFFFFFFu;
// Bytes of one page of a buffer's contents.
constexpr int32_t BUFFER_PAGE = 1024;
// Most items one read command lists: more than any debugger asks for, and
// each item needs request bytes that arrived.
constexpr uint32_t ITEMS_MAX = 65536;

// The game's memory without the debugger's share. The difference is taken signed and held at 0,
// because a small negative such as -1 would otherwise go out as 4294967295.
uint32_t HeapFigure()
{
    const int64_t bytes = MemoryManager::BytesInUse() - Debug_OwnBytes();
    return static_cast<uint32_t>(bytes < 0 ? 0 : bytes);
}

// 1: status.
void ReadStatus(DebugReader& in, DebugWriter& out)
{
    uint32_t token = 0;
    int32_t flags = 0;
    in.U32(&token);
    in.S32(&flags);
    out.U32(Debug_IsPaused() ? 1 : 0);
    out.U32(token);
    out.S32(Debug_TakeAverageFps());
    out.U32(HeapFigure());
    out.U64(0);
    Debug_TakeOutput(out);
    // Both switches are set by every status request, not toggled: flags 0 turns the profiler off
    // and frame sync on, flags 3 does the reverse.
    Profiler.SetEnabled((flags & 1) != 0);
    // Bit 1 has the inverted sense: set means that frame sync is off.
    MainLoop.FrameSyncOn = (flags & 2) == 0;
    Profiler_WriteDebugData(out.Buffer());
}

// 12: one structure's elements after the item's echo.
void WriteMapWindow(DebugWriter& out, CDS_Map* map, int32_t start)
{
    // A map has no access by position here, so the window is reached by walking from the first
    // entry. With start 100 and a count of 20 that is 100 steps before the first entry is written.
    const int32_t size = map->Size();
    const int32_t count = Debug_WriteWindow(out, size, start);
    // The same clamp as in WriteDsItem: a negative start reads from the first entry.
    const int32_t from = start < 0 ? 0 : start;
    DsMapEntry* entry = map->FindFirst();
    for (int32_t skip = 0; skip < from && entry != nullptr; skip++)
        entry = map->NextEntry(entry);
    for (int32_t index = 0; index < count; index++) {
        if (entry == nullptr) {
            DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, from, count);
            continue;
        }
        Debug_WriteValue(out, entry->key);
        Debug_WriteValue(out, entry->value);
        entry = map->NextEntry(entry);
    }
}

// A case that finds its structure returns by itself; a break means that the lookup failed and
// leads to the single MISSING at the end. An unknown kind returns with nothing written after the
// item's echo.
void WriteDsItem(DebugWriter& out, int32_t kind, int32_t id, int32_t start)
{
    // Used by the linear kinds. The raw start is kept beside it because a grid gives a negative
    // start a meaning of its own.
    const int32_t from = start < 0 ? 0 : start;
    switch (kind) {
    case DS_KIND_LIST: {
        CDS_List* list = DsListTable().Get(id);
        if (list == nullptr)
            break;
        const int32_t count = Debug_WriteWindow(out, list->Size(), start);
        // The position is not checked again here: it relies on Debug_WriteWindow returning no more
        // items than lie between the start and the size.
        for (int32_t index = 0; index < count; index++)
            Debug_WriteValue(out, *list->GetItem(from + index));
        return;
    }
    case DS_KIND_MAP: {
        CDS_Map* map = DsMapTable().Get(id);
        if (map == nullptr)
            break;
        WriteMapWindow(out, map, start);
        return;
    }
    case DS_KIND_STACK: {
        CDS_Stack* stack = DsStackTable().Get(id);
        if (stack == nullptr)
            break;
        const int32_t size = stack->Size();
        const int32_t count = Debug_WriteWindow(out, size, start);
        // Sent from the end of the array backwards, so window position 0 is the last item. With
        // size 5 and start 1 the first value sent is Items()[5 - 1 - 1 - 0], that is Items()[3].
        // DsElement must count the same way.
        for (int32_t index = 0; index < count; index++)
            Debug_WriteValue(out, stack->Items()[size - 1 - from - index]);
        return;
    }
    case DS_KIND_QUEUE: {
        CDS_Queue* queue = DsQueueTable().Get(id);
        if (queue == nullptr)
            break;
        const int32_t count = Debug_WriteWindow(out, queue->Size(), start);
        // The live items begin at HeadIndex(), not at the front of the array: with the head at 3
        // and start 2, the first value sent is Items()[5].
        for (int32_t index = 0; index < count; index++)
            Debug_WriteValue(out, queue->Items()[queue->HeadIndex() + from + index]);
        return;
    }
    case DS_KIND_PRIORITY: {
        CDS_Priority* priority = DsPriorityTable().Get(id);
        if (priority == nullptr)
            break;
        const int32_t count = Debug_WriteWindow(out, priority->Size(), start);
        // Values and priorities are parallel arrays, sent as pairs. A priority goes as a bare
        // double, so one that is not a real is sent as 0.0 to keep the pair's layout.
        for (int32_t index = 0; index < count; index++) {
            Debug_WriteValue(out, priority->Values()[from + index]);
            const ScriptValue& weight = priority->Priorities()[from + index];
            out.F64(weight.Kind() == VALUE_REAL ? weight.real : 0.0);
        }
        return;
    }
    case DS_KIND_GRID: {
        CDS_Grid* grid = DsGridTable().Get(id);
        if (grid == nullptr)
            break;
        const int32_t width = grid->Width();
        const int32_t height = grid->Height();
        int32_t first = 0;
        int32_t columns = 0;
        // A negative start asks for the whole grid, a start inside the width for that single
        // column, and a start past it for none. With width 4, start 2 gives first 2 and columns 1.
        // A grid with more than DEBUG_GRID_CELLS_MAX cells gets 0 columns when asked for whole.
        // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32.
        if (start < 0) {
            columns = static_cast<int64_t>(width) * height > DEBUG_GRID_CELLS_MAX ? 0 : width;
        } else if (start < width) {
            first = start;
            columns = 1;
        }
        // The true width and height go out even when no column follows, so a grid refused as a
        // whole can still be asked for column by column.
        out.U32(static_cast<uint32_t>(width));
        out.U32(static_cast<uint32_t>(height));
        out.U32(static_cast<uint32_t>(columns));
        // Column by column, each from row 0 down; the receiver needs this order to place the
        // values, as no cell carries its position.
        for (int32_t column = first; column < first + columns; column++) {
            for (int32_t row = 0; row < height; row++)
                Debug_WriteValue(out, *grid->Cell(column, row));
        }
        return;
    }
    default:
        return;
    }
    out.U32(MISSING);
}

// Answers a list of (kind, id, start) items, each echoed ahead of its contents so that the answer
// can be matched to the question.
void ReadDsContents(DebugReader& in, DebugWriter& out)
{
    uint32_t count = 0;
    in.U32(&count);
    const int32_t countAt = out.Placeholder();
    uint32_t done = 0;
    for (; done < count && done < ITEMS_MAX; done++) {
        uint32_t kind = 0;
        uint32_t id = 0;
        int32_t start = 0;
        // A request that ends early stops the loop without spoiling the answer: the items finished
        // so far stay and the patched count covers just those.
        if (!in.U32(&kind) || !in.U32(&id) || !in.S32(&start))
            break;
        out.U32(kind);
        out.U32(id);
        // The echo shows the clamped start, while WriteDsItem gets the raw one, since a negative
        // start selects the whole grid there.
        out.U32(static_cast<uint32_t>(start < 0 ? 0 : start));
        WriteDsItem(out, static_cast<int32_t>(kind), static_cast<int32_t>(id), start);
    }
    out.PatchU32(countAt, done);
}

// 16: the element a kind, id, index and row name, or null.
ScriptValue* DsElement(int32_t kind, int32_t id, int32_t index, int32_t row)
{
    // Rejects a negative index for every kind, so the cases below test only the upper bound. An
    // index of 0xFFFFFFFF in the request arrives here as -1 and yields null.
    if (index < 0)
        return nullptr;
    switch (kind) {
    case DS_KIND_LIST: {
        CDS_List* list = DsListTable().Get(id);
        return list != nullptr && index < list->Size() ? list->GetItem(index) : nullptr;
    }
    case DS_KIND_MAP: {
        CDS_Map* map = DsMapTable().Get(id);
        if (map == nullptr || index >= map->Size())
            return nullptr;
        // Walks in the same order as WriteMapWindow, so a position from an earlier answer names
        // the same entry as long as the map has not changed since. The value can be replaced this
        // way, the key cannot.
        DsMapEntry* entry = map->FindFirst();
        for (int32_t skip = 0; skip < index && entry != nullptr; skip++)
            entry = map->NextEntry(entry);
        return entry != nullptr ? &entry->value : nullptr;
    }
    case DS_KIND_STACK: {
        CDS_Stack* stack = DsStackTable().Get(id);
        if (stack == nullptr || index >= stack->Size())
            return nullptr;
        // Counts from the end as WriteDsItem does: with size 5, index 1 is Items()[3]. Items()
        // gives a const view, and the cast is needed because SetDsValue writes through the
        // pointer.
        return const_cast<ScriptValue*>(&stack->Items()[stack->Size() - 1 - index]);
    }
    case DS_KIND_QUEUE: {
        CDS_Queue* queue = DsQueueTable().Get(id);
        if (queue == nullptr || index >= queue->Size())
            return nullptr;
        return const_cast<ScriptValue*>(&queue->Items()[queue->HeadIndex() + index]);
    }
    case DS_KIND_PRIORITY: {
        CDS_Priority* priority = DsPriorityTable().Get(id);
        if (priority == nullptr || index >= priority->Size())
            return nullptr;
        // Gives access to the item's value alone; its priority stays as it is, so the order of the
        // queue is not affected.
        return const_cast<ScriptValue*>(&priority->Values()[index]);
    }
    case DS_KIND_GRID: {
        CDS_Grid* grid = DsGridTable().Get(id);
        // The one kind that uses the row; index is the column, and Inside checks both.
        return grid != nullptr && grid->Inside(index, row) ? grid->Cell(index, row) : nullptr;
    }
    default:
        return nullptr;
    }
}

// Replaces one element in place and answers 1, or 0 when the request is cut short or names no
// element. It does not add elements or change a structure's size.
void SetDsValue(DebugReader& in, DebugWriter& out)
{
    uint32_t kind = 0;
    uint32_t id = 0;
    uint32_t index = 0;
    uint32_t row = 0;
    uint32_t valueKind = 0;
    in.U32(&kind);
    in.U32(&id);
    in.U32(&index);
    in.U32(&row);
    in.U32(&valueKind);
    ScriptValue value;
    // The value's kind decides how its bytes are read: a string for VALUE_STRING, a double for any
    // other number, which is then stored as a real.
    if (valueKind == VALUE_STRING) {
        const char* text = nullptr;
        int32_t length = 0;
        // The text in the request comes with a length, so it is copied into a std::string first to
        // give MakeString a terminated string.
        if (in.String(&text, &length))
            value = MakeString(std::string(text, static_cast<size_t>(length)).c_str());
    } else {
        double real = 0.0;
        in.F64(&real);
        value.kind = VALUE_REAL;
        value.real = real;
    }
    ScriptValue* element = nullptr;
    // The reads above go unchecked one by one; this test catches a failure in any of them before
    // an element is looked up, so half-read arguments cannot select one.
    if (!in.Failed())
        element = DsElement(static_cast<int32_t>(kind), static_cast<int32_t>(id), static_cast<int32_t>(index),
                            static_cast<int32_t>(row));
    if (element == nullptr) {
        // With no element to take it over, the new value still belongs to this function and a
        // string in it would leak.
        ReleaseValue(&value);
        out.U32(0);
        return;
    }
    // The old value has to be released before it is overwritten, as nothing else would then hold
    // its string. After the assignment the element owns the new value, so it must not be released
    // here.
    ReleaseValue(element);
    *element = value; // the new text moves into the structure
    out.U32(1);
}

// 15: buffers.
void ReadBuffers(DebugReader& in, DebugWriter& out)
{
    int32_t count = 0;
    in.S32(&count);
    const int32_t countAt = out.Placeholder();
    uint32_t done = 0;
    // The count is signed here; zero or a negative one skips the loop and the answer is a plain
    // count of 0.
    for (; count > 0 && done < static_cast<uint32_t>(count) && done < ITEMS_MAX; done++) {
        int32_t id = 0;
        uint32_t page = 0;
        if (!in.S32(&id) || !in.U32(&page))
            break;
        out.U32(static_cast<uint32_t>(id));
        IBuffer* buffer = Buffer_Get(id);
        // The buffer that the answer is being written to is reported as missing: Raw would be
        // copying out of the same buffer that it appends to.
        if (buffer == nullptr || buffer == out.Buffer()) {
            out.U32(MISSING);
            continue;
        }
        const int32_t size = buffer->GetSize();
        // The last page of an empty buffer starts at 0 (no underflow).
        int64_t offset = static_cast<int64_t>(page) * BUFFER_PAGE;
        // A page past the end falls back to the last page. With size 2500, page 9 gives offset
        // 9216, which becomes 2499 / 1024 * 1024 = 2048, leaving a length of 452. The offset is
        // sent along, so the receiver can tell which page it got. The product is 64-bit because
        // large page numbers would wrap in 32.
        if (offset >= size)
            offset = size > 0 ? static_cast<int64_t>(size - 1) / BUFFER_PAGE * BUFFER_PAGE : 0;
        int32_t length = size - static_cast<int32_t>(offset);
        if (length > BUFFER_PAGE)
            length = BUFFER_PAGE;
        out.U32(static_cast<uint32_t>(size));
        out.U32(static_cast<uint32_t>(buffer->GetType()));
        out.U32(static_cast<uint32_t>(buffer->GetAlignment()));
        out.U32(static_cast<uint32_t>(buffer->GetPosition()));
        out.U32(static_cast<uint32_t>(offset));
        out.U32(static_cast<uint32_t>(length));
        if (length > 0)
            out.Raw(buffer->GetData() + offset, length);
    }
    out.PatchU32(countAt, done);
}

// 7: instances.

// u32 count, then per variable (bucket by bucket, along each chain) its id
// and value; u32 0 alone for a missing list.
void WriteVariableList(DebugWriter& out, const CVariableList* list)
{
    // Callers pass null on purpose for a list that was not asked for, so the receiver sees the
    // same 0 for that as for an empty list.
    if (list == nullptr) {
        out.U32(0);
        return;
    }
    const int32_t countAt = out.Placeholder();
    uint32_t sent = 0;
    for (int bucket = 0; bucket < VARIABLE_LIST_BUCKETS; bucket++) {
        for (const VariableNode* node = list->Bucket(bucket); node != nullptr; node = node->bucketNext) {
            out.S32(node->id);
            Debug_WriteValue(out, node->value);
            sent++;
        }
    }
    out.PatchU32(countAt, sent);
}

// The phy_* variables as their built-in getters read them (0 when a getter
// fails or is missing).
void WritePhysics(DebugWriter& out, CInstance* instance)
{
    // NAMES and REAL run in parallel and their order is the order on the wire. A new name needs
    // its REAL entry at the same position, or the later fields go out in the wrong format.
    static const char* const NAMES[] = {
        "phy_active",  "phy_fixed_rotation", "phy_rotation",   "phy_linear_velocity_x", "phy_linear_velocity_y",
        "phy_speed_x", "phy_speed_y",        "phy_position_x", "phy_position_y",        "phy_angular_velocity",
        "phy_bullet",  "phy_com_x",          "phy_com_y",      "phy_dynamic",           "phy_kinematic",
        "phy_inertia", "phy_mass",           "phy_sleeping"};
    // Which fields go as f32 (the others as u32).
    static const bool REAL[] = {false, false, true, true, true,  true,  true, true, true,
                                true,  false, true, true, false, false, true, true, false};
    for (size_t field = 0; field < sizeof NAMES / sizeof NAMES[0]; field++) {
        double value = 0.0;
        // Without a physics object every field is still sent, as 0, so this block has the same
        // length for each instance.
        if (instance->physicsObject != nullptr) {
            const BuiltinVariableEntry* entry = BuiltinVariable_Get(BuiltinVariable_Find(NAMES[field]));
            ScriptValue read;
            if (entry != nullptr && entry->getter != nullptr && entry->getter(instance, ARRAY_NO_INDEX, &read) &&
                read.Kind() == VALUE_REAL)
                value = read.real;
            // Released whatever the getter did, since a value that is not a real is ignored above
            // but may still hold something.
            ReleaseValue(&read);
        }
        if (REAL[field])
            out.F32(static_cast<float>(value));
        else
            out.U32(static_cast<uint32_t>(static_cast<int64_t>(value)));
    }
}

// Sends the built-in variables as one fixed run of fields and then the instance's own variables,
// the only part whose length varies. Used for command 7 and for the self instance of a paused
// state, so a change in the field order alters both answers.
void WriteInstance(DebugWriter& out, CInstance* instance)
{
    out.S32(instance->id);
    out.S32(instance->objectIndex);
    for (float value : {instance->x, instance->y, instance->GetDirection(), instance->friction, instance->gravity,
                        instance->gravityDirection, instance->hSpeed, instance->vSpeed, instance->GetSpeed(),
                        instance->xPrevious, instance->yPrevious})
        out.F32(value);
    out.S32(instance->spriteIndex);
    out.F32(instance->imageAlpha);
    out.F32(instance->imageAngle);
    out.U32(instance->imageBlend);
    out.F32(instance->imageIndex);
    out.S32(instance->GetImageNumber());
    out.F32(instance->imageSpeed);
    out.F32(instance->imageXScale);
    out.F32(instance->imageYScale);
    for (int32_t alarm = 0; alarm < INSTANCE_ALARM_COUNT; alarm++)
        out.S32(instance->GetAlarm(alarm));
    out.S32(instance->pathIndex);
    out.F32(instance->pathPosition);
    out.F32(instance->pathPositionPrevious);
    out.S32(instance->pathEndAction);
    out.F32(instance->pathScale);
    out.F32(instance->pathSpeed);
    out.F32(instance->pathOrientation);
    out.F32(instance->xStart);
    out.F32(instance->yStart);
    out.U32(instance->persistent ? 1 : 0);
    out.F32(instance->depth);
    out.U32(instance->visible ? 1 : 0);
    out.S32(instance->maskIndex);
    out.U32(instance->solid ? 1 : 0);
    // The box is worked out only on demand, so a dirty one must be brought up to date before its
    // four sides are read.
    if (instance->bboxDirty)
        instance->Compute_BoundingBox();
    out.S32(instance->bboxTop);
    out.S32(instance->bboxBottom);
    out.S32(instance->bboxLeft);
    out.S32(instance->bboxRight);
    // The sprite's size and origin are sent as scaled on the instance: a width of 32 with a
    // horizontal scale of 2 goes out as 64, and a negative scale gives a negative figure. Without
    // a sprite the four fields are 0.
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    out.F32(sprite != nullptr ? sprite->width * instance->imageXScale : 0.0f);
    out.F32(sprite != nullptr ? sprite->height * instance->imageYScale : 0.0f);
    out.F32(sprite != nullptr ? sprite->originX * instance->imageXScale : 0.0f);
    out.F32(sprite != nullptr ? sprite->originY * instance->imageYScale : 0.0f);
    WritePhysics(out, instance);
    out.S32(instance->timelineIndex);
    out.U32(instance->timelineRunning ? 1 : 0);
    out.F32(instance->timelineSpeed);
    out.F32(instance->timelinePosition);
    out.U32(instance->timelineLoop ? 1 : 0);
    WriteVariableList(out, instance->variables);
}

// Each id is echoed and followed by 1 and the instance, or by a lone 0 when no such instance is
// found, so one stale id does not upset the rest of the list.
void ReadInstances(DebugReader& in, DebugWriter& out)
{
    uint32_t count = 0;
    in.U32(&count);
    const int32_t countAt = out.Placeholder();
    uint32_t done = 0;
    for (; done < count && done < ITEMS_MAX; done++) {
        int32_t id = 0;
        if (!in.S32(&id))
            break;
        out.S32(id);
        CInstance* instance = Instance_Find(id);
        if (instance == nullptr) {
            out.U32(0);
            continue;
        }
        out.U32(1);
        WriteInstance(out, instance);
    }
    out.PatchU32(countAt, done);
}

// 10: state.

constexpr int32_t STATE_INSTANCES = 1 << 0;
// Heeded only while paused, like the surface, locals, self and call stack bits; a running game's
// answer looks at STATE_INSTANCES and STATE_GLOBALS alone.
constexpr int32_t STATE_RENDER = 1 << 1;
constexpr int32_t STATE_SURFACES = 1 << 2;
constexpr int32_t STATE_GLOBALS = 1 << 3;
// Covers the current function's locals and those of the call frames; the latter need
// STATE_CALL_STACK as well.
constexpr int32_t STATE_LOCALS = 1 << 4;
constexpr int32_t STATE_SELF = 1 << 5;
constexpr int32_t STATE_CALL_STACK = 1 << 6;
// Values the render state sends: the 32 pending states, the draw colour,
// the draw alpha and the 3D switch.
constexpr uint32_t RENDER_STATE_VALUES = 35;

// Stacks come before maps here, unlike in the DS_KIND numbers, so the position in this answer is
// not the kind.
void WriteDsCounts(DebugWriter& out)
{
    out.S32(DsListTable().Count());
    out.S32(DsStackTable().Count());
    out.S32(DsMapTable().Count());
    out.S32(DsQueueTable().Count());
    out.S32(DsPriorityTable().Count());
    out.S32(DsGridTable().Count());
}

// Lists just the id and object of the current room's active instances; command 7 fetches the
// details by id. No room and an unset flag both read as a count of 0.
void WriteInstanceList(DebugWriter& out, int32_t flags)
{
    if ((flags & STATE_INSTANCES) == 0 || CurrentRoom == nullptr) {
        out.U32(0);
        return;
    }
    const int32_t countAt = out.Placeholder();
    uint32_t sent = 0;
    for (const CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next) {
        out.S32(instance->id);
        out.S32(instance->objectIndex);
        sent++;
    }
    out.PatchU32(countAt, sent);
}

void WriteRenderState(DebugWriter& out, int32_t flags)
{
    if ((flags & STATE_RENDER) == 0) {
        out.U32(0);
        return;
    }
    // The count goes ahead of the values and must match what the next four statements write, or
    // the receiver loses its place in the rest of the state.
    out.U32(RENDER_STATE_VALUES);
    Render.RenderStateCache.WriteToBuffer(out.Buffer());
    out.U32(GR_Draw_GetColour());
    out.U32(Render.DrawState.alphaByte);
    out.U32(Render.Render3DSettings.mode3D ? 1 : 0);
}

void WriteSurfaceList(DebugWriter& out, int32_t flags)
{
    if ((flags & STATE_SURFACES) == 0) {
        out.U32(0);
        return;
    }
    const int32_t slots = GR_Texture_Count();
    out.S32(slots);
    // With no texture slots the list ends after the slot count: neither the application surface
    // nor the ids follow. An unset flag gives the same single 0.
    if (slots < 1)
        return;
    out.S32(BuiltinRunState.applicationSurface);
    const std::vector<int32_t> ids = Surface_Ids();
    out.U32(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        out.S32(id);
}

// Holds a count within 0 and SCRIPT_ARGUMENT_COUNT, so that the loops over argument registers stay
// inside their arrays and -1 reads as no arguments.
int32_t ClampedArguments(int32_t count)
{
    return count < 0 ? 0 : (count > SCRIPT_ARGUMENT_COUNT ? SCRIPT_ARGUMENT_COUNT : count);
}

// The machine's argument values, then its call frames from the innermost
// out, each with the caller's code, position, self, other, arguments and
// locals as the frame keeps them.
void WriteCallStack(DebugWriter& out, const VmContext* ctx, int32_t flags)
{
    // MISSING takes the place of the argument count, which tells a call stack that was not asked
    // for from one with no arguments.
    if ((flags & STATE_CALL_STACK) == 0) {
        out.U32(MISSING);
        return;
    }
    const int32_t arguments = ClampedArguments(ScriptArguments.ArgumentCount);
    out.U32(static_cast<uint32_t>(arguments));
    for (int32_t index = 0; index < arguments; index++)
        Debug_WriteValue(out, ScriptArguments.ArgumentRegisters[index]);
    const int32_t frames = ctx->callDepth > 0 ? ctx->callDepth : 0;
    const int32_t countAt = out.Placeholder();
    uint32_t sent = 0;
    // One frame record is reused for all levels, so a level must be written out completely before
    // VmGetFrame fills the record for the next.
    auto frame = std::make_unique<VmFrame>();
    // Stops early when a frame cannot be read; that is why the count is patched in afterwards
    // instead of being taken from callDepth.
    for (int32_t level = 0; level < frames && VmGetFrame(ctx, level, frame.get()); level++) {
        const VmFrameHead& head = frame->head;
        out.U64(Debug_HandleOfCode(Debug_CodeOfBlock(head.codeBlock)));
        out.S32(head.returnPc);
        // -1 stands for an absent instance, here and for the current context in ReadState.
        out.S32(head.self != nullptr ? head.self->id : -1);
        out.S32(head.other != nullptr ? head.other->id : -1);
        const int32_t passed = ClampedArguments(head.argumentCount);
        out.U32(static_cast<uint32_t>(passed));
        for (int32_t index = 0; index < passed; index++)
            Debug_WriteValue(out, frame->registers[index]);
        WriteVariableList(out, (flags & STATE_LOCALS) != 0 ? head.locals : nullptr);
        sent++;
    }
    out.PatchU32(countAt, sent);
}

// The answer has two shapes, told apart by its first word: a short one for a running game with
// globals, structure counts and instances, and the full one for a paused game.
void ReadState(DebugReader& in, DebugWriter& out)
{
    int32_t flags = 0;
    in.S32(&flags);
    // Read once, so that the word sent and the shape chosen below cannot disagree.
    const bool paused = Debug_IsPaused();
    out.U32(paused ? 1 : 0);
    if (!paused) {
        WriteVariableList(out, (flags & STATE_GLOBALS) != 0 ? GlobalVariables : nullptr);
        WriteDsCounts(out);
        WriteInstanceList(out, flags);
        return;
    }
    out.U32(HeapFigure());
    out.U64(0);
    VmContext* ctx = Debug_CurrentContext();
    if (ctx != nullptr) {
        // Code is named by handle, not by address; the frames in WriteCallStack use the same
        // handles.
        out.U64(Debug_HandleOfCode(Debug_CodeOfBlock(ctx->codeBlock)));
        out.S32(ctx->instructionOffset);
        out.S32(ctx->self != nullptr ? ctx->self->id : -1);
        out.S32(ctx->other != nullptr ? ctx->other->id : -1);
        WriteVariableList(out, (flags & STATE_LOCALS) != 0 ? ctx->locals : nullptr);
        // A word of 1 announces the instance that follows; 0 covers both an unset flag and a
        // context without a self.
        if ((flags & STATE_SELF) != 0 && ctx->self != nullptr) {
            out.U32(1);
            WriteInstance(out, ctx->self);
        } else {
            out.U32(0);
        }
        WriteCallStack(out, ctx, flags);
    } else {
        // Stands in the place of the code handle and ends the machine's part: position, self,
        // locals and call stack are left out, and the globals come next.
        out.U64(~0ull);
    }
    WriteVariableList(out, (flags & STATE_GLOBALS) != 0 ? GlobalVariables : nullptr);
    Debug_TakeOutput(out);
    WriteDsCounts(out);
    WriteInstanceList(out, flags);
    WriteRenderState(out, flags);
    WriteSurfaceList(out, flags);
    Debug_WriteString(out, Debug_ErrorText());
}

// 11: arrays. No array is lent to the debugger (their handles are 0), so
// every address names none: rows 0, nothing sent.
void ReadArrays(DebugReader& in, DebugWriter& out)
{
    uint32_t count = 0;
    in.U32(&count);
    const int32_t countAt = out.Placeholder();
    uint32_t done = 0;
    for (; done < count && done < ITEMS_MAX; done++) {
        uint64_t address = 0;
        int32_t firstRow = 0;
        if (!in.U64(&address) || !in.S32(&firstRow))
            break;
        // Address and first row are echoed, so each empty answer can still be matched to its
        // question.
        out.U64(address);
        out.U32(0);
        out.S32(firstRow);
        out.U32(0);
    }
    out.PatchU32(countAt, done);
}

// 17: surfaces and textures.

// Most items one request reads, and most pixel bytes one answer carries:
// a texture may be 8192 x 8192 (256 MiB), and the answer is built whole.
constexpr int32_t SURFACE_ITEMS_MAX = 64;
// The limit is for the sum over one answer. A 4096 x 4096 texture takes exactly 64 MiB and fits if
// it is the only one; 8192 x 8192 is refused. It also keeps the byte counts within the int32_t
// that Raw takes.
constexpr int64_t SURFACE_ANSWER_BYTES_MAX = 64ll * 1024 * 1024;

void ReadSurfaces(DebugReader& in, DebugWriter& out)
{
    int32_t count = 0;
    in.S32(&count);
    const int32_t countAt = out.Placeholder();
    int32_t done = 0;
    int64_t pixelBytes = 0;
    for (; done < count && done < SURFACE_ITEMS_MAX; done++) {
        int32_t id = 0;
        uint32_t textureFlag = 0;
        if (!in.S32(&id) || !in.U32(&textureFlag))
            break;
        int32_t textureId = id;
        int32_t surfaceId = -1;
        // A flag of 0 means that the id names a surface, whose texture is looked up; otherwise the
        // id is the texture itself and the surface is sent as -1.
        if (textureFlag == 0) {
            const CSurface* surface = Surface_Find(id);
            surfaceId = id;
            textureId = surface != nullptr ? surface->texture : -1;
        }
        CTexture* record = textureId >= 0 ? GR_Texture_GetRecord(textureId) : nullptr;
        const int32_t width = record != nullptr ? record->Width() : 0;
        const int32_t height = record != nullptr ? record->Height() : 0;
        const int64_t bytes = static_cast<int64_t>(width) * height * 4;
        uint32_t* pixels = nullptr;
        // Pixels are read only with a device present, off the keep-alive thread and within the
        // byte limit. An item that would exceed the limit is skipped, not the end of the list: of
        // 40, 40 and 10 MiB the first and third are sent.
        if (record != nullptr && GR_Device() != nullptr && !Debug_OnKeepAliveThread() &&
            pixelBytes + bytes <= SURFACE_ANSWER_BYTES_MAX)
            pixels = GR_D3D_ReadTexture(record, 0, 0, width, height);
        // Whatever the reason, an item without pixels is a single -1 in the place of the texture
        // id, and nothing more of it follows.
        if (pixels == nullptr) {
            out.S32(-1);
            continue;
        }
        pixelBytes += bytes;
        out.S32(textureId);
        out.S32(surfaceId);
        out.U32(static_cast<uint32_t>(width));
        out.U32(static_cast<uint32_t>(height));
        out.U32(static_cast<uint32_t>(bytes));
        out.Raw(pixels, static_cast<int32_t>(bytes));
        // The pixels returned by GR_D3D_ReadTexture belong to this function, so they are freed
        // once Raw has put them into the answer.
        FreeMemory(pixels);
    }
    out.PatchU32(countAt, static_cast<uint32_t>(done));
}

// 9: watches.

// Instructions a watch may run before it is stopped.
constexpr uint32_t WATCH_INSTRUCTIONS_MAX = 1000000;
// Most bytes of one watch's code and most patch records of one kind.
constexpr uint32_t WATCH_CODE_MAX = 1 << 20;

// The string hooks take no context argument, so the strings of the watch being run are kept here.
// They are valid from ReadWatch until the end of EvaluateWatch.
std::vector<std::string> g_watchStrings;
uint32_t g_watchInstructions = 0;

int32_t WatchStringCount()
{
    return static_cast<int32_t>(g_watchStrings.size());
}

// Returns null for an index outside the list. The pointer leads into g_watchStrings and is good
// only until that is cleared.
const char* WatchString(int32_t index)
{
    return index >= 0 && index < WatchStringCount() ? g_watchStrings[static_cast<size_t>(index)].c_str() : nullptr;
}

// Stops a watch that runs too long, such as an endless loop, which would otherwise hang the game.
// Setting ErrorPending matters as much as the stop: EvaluateWatch takes it as the sign of failure,
// and without it a half-finished watch would pass for a result.
void WatchPoll(VmContext* ctx)
{
    if (++g_watchInstructions > WATCH_INSTRUCTIONS_MAX) {
        ScriptError.ErrorPending = true;
        VmStop(ctx);
    }
}

// The instance watches run on when the machine is not stopped anywhere.
CInstance* WatchInstance()
{
    // Made on first use and kept for the rest of the run, so its variable list is shared by the
    // watches that fall back on it.
    static CInstance* instance = [] {
        auto* made = new CInstance;
        made->variables = new CVariableList;
        return made;
    }();
    return instance;
}

// Copies the bytes instead of casting the pointer, which would break the aliasing rules. There is
// no range check here or in StoreWord: callers test the offset with WordInside first.
uint32_t LoadWord(const std::vector<uint8_t>& code, uint32_t offset)
{
    uint32_t word = 0;
    std::memcpy(&word, code.data() + offset, 4);
    return word;
}

void StoreWord(std::vector<uint8_t>& code, uint32_t offset, uint32_t word)
{
    std::memcpy(code.data() + offset, &word, 4);
}

// A patch place: a whole word inside the code.
bool WordInside(const std::vector<uint8_t>& code, int64_t offset)
{
    // The offset is 64-bit so that a caller's +4 or -4 cannot wrap back into range. With 12 bytes
    // of code, 8 is accepted, while 12, 6 and -4 are refused.
    return offset >= 0 && offset % 4 == 0 && offset + 4 <= static_cast<int64_t>(code.size());
}

// Reads one watch's request and patches its code; false when the request
// is cut short or names a place outside the code.
bool ReadWatch(DebugReader& in, std::vector<uint8_t>* code)
{
    const char* text = nullptr;
    int32_t length = 0;
    uint32_t codeLength = 0;
    const uint8_t* bytes = nullptr;
    // The first string is read only to get past it. The length is checked before the cast to
    // int32_t, so Bytes cannot be handed a negative count.
    if (!in.String(&text, &length) || !in.U32(&codeLength) || codeLength > WATCH_CODE_MAX ||
        !in.Bytes(static_cast<int32_t>(codeLength), &bytes))
        return false;
    // The patches below need a copy that can be written; the request's bytes are const.
    code->assign(bytes, bytes + codeLength);
    // A place outside the code only clears this flag and reading goes on, so the reader ends up at
    // the next watch's start. A request that is cut short returns at once, as there is nothing
    // left to line up with.
    bool inside = true;
    // The same record layout comes twice, first for variable names and then for function names.
    // Ids are looked up by name here because the watch's code arrives without the ids of this run.
    for (int32_t kind = 0; kind < 2; kind++) {
        uint32_t names = 0;
        if (!in.U32(&names))
            return false;
        for (uint32_t name = 0; name < names; name++) {
            if (!in.String(&text, &length))
                return false;
            const std::string bounded(text, static_cast<size_t>(length));
            int32_t id = -1;
            if (kind == 0)
                id = Code_Variable_GetId(bounded.c_str());
            else
                FindFunctionId(bounded.c_str(), &id);
            uint32_t places = 0;
            if (!in.U32(&places))
                return false;
            for (uint32_t place = 0; place < places; place++) {
                uint32_t offset = 0;
                if (!in.U32(&offset))
                    return false;
                // The word to patch is the one after the given offset: offset 8 changes bytes 12
                // to 15.
                const int64_t at = static_cast<int64_t>(offset) + 4;
                if (!WordInside(*code, at)) {
                    inside = false;
                    continue;
                }
                // A variable's id fills the low 29 bits and the word's top three bits are kept:
                // 0xA0000000 with id 5 becomes 0xA0000005. A function's id replaces the whole
                // word.
                const uint32_t word = kind == 0 ? (LoadWord(*code, static_cast<uint32_t>(at)) & 0xE0000000u) |
                                                      (static_cast<uint32_t>(id) & 0x1FFFFFFFu)
                                                : static_cast<uint32_t>(id);
                StoreWord(*code, static_cast<uint32_t>(at), word);
            }
        }
    }
    uint32_t strings = 0;
    if (!in.U32(&strings))
        return false;
    // Emptied first so that the indexes in this watch's code count from its own first string.
    g_watchStrings.clear();
    for (uint32_t index = 0; index < strings; index++) {
        if (!in.String(&text, &length))
            return false;
        g_watchStrings.emplace_back(text, static_cast<size_t>(length));
    }
    uint32_t marks = 0;
    if (!in.U32(&marks))
        return false;
    for (uint32_t index = 0; index < marks; index++) {
        uint32_t offset = 0;
        if (!in.U32(&offset))
            return false;
        // Here the word before the offset is replaced, unlike the name patches: offset 8 changes
        // bytes 4 to 7, and offset 0 gives -4, which is refused.
        const int64_t at = static_cast<int64_t>(offset) - 4;
        if (!WordInside(*code, at)) {
            inside = false;
            continue;
        }
        StoreWord(*code, static_cast<uint32_t>(at), 0xC0070000u);
    }
    return inside;
}

// Runs one patched watch and leaves its value in result, or a fixed text when it cannot be run or
// fails. It is called for unusable code too, since it also produces that text and clears the
// strings.
void EvaluateWatch(std::vector<uint8_t>& code, bool usable, ScriptValue* result)
{
    bool failed = !usable || code.empty();
    if (!failed) {
        VMBuffer block(code.data(), static_cast<int32_t>(code.size()), false);
        VmContext* stopped = Debug_CurrentContext();
        // A watch sees the self and other of the place where the machine is stopped. Without a
        // self it gets the stand-by instance, and without an other it gets self again.
        CInstance* self = stopped != nullptr && stopped->self != nullptr ? stopped->self : WatchInstance();
        CInstance* other = stopped != nullptr && stopped->other != nullptr ? stopped->other : self;
        // The watch runs on the machine without the debugger's own hooks:
        // bounded, with the watch's strings, its errors only noted.
        const VmDebugHooksRecord saved = VmDebugHooks;
        // Starting from an empty record drops the debugger's hooks for this run; the three set
        // below are the only ones in force until the saved record is put back.
        VmDebugHooks = VmDebugHooksRecord();
        VmDebugHooks.poll = WatchPoll;
        VmDebugHooks.stringCount = WatchStringCount;
        VmDebugHooks.string = WatchString;
        // The budget is per watch, so an expensive one does not use up the next one's
        // instructions.
        g_watchInstructions = 0;
        const bool wasEvaluating = ScriptError.ErrorWatchEvaluating;
        // An error already pending in the game is set aside and restored, so the watch neither
        // inherits it nor wipes it out.
        const bool wasPending = ScriptError.ErrorPending;
        ScriptError.ErrorWatchEvaluating = true;
        ScriptError.ErrorPending = false;
        VmExecute("watch", self, other, &block, result, nullptr, nullptr);
        // Must be read before the next line puts the game's own pending state back over it.
        failed = ScriptError.ErrorPending;
        ScriptError.ErrorPending = wasPending;
        ScriptError.ErrorWatchEvaluating = wasEvaluating;
        VmDebugHooks = saved;
    }
    g_watchStrings.clear();
    if (failed) {
        // A failed run may have left a value in result; it is released before the text replaces
        // it.
        ReleaseValue(result);
        *result = MakeString("Unable to evaluate");
    }
}

// The answer has no count: it is a row of token and value pairs, and the token tells the receiver
// which watch each value belongs to.
void ReadWatches(DebugReader& in, DebugWriter& out)
{
    uint32_t count = 0;
    in.U32(&count);
    for (uint32_t index = 0; index < count && index < ITEMS_MAX; index++) {
        uint32_t token = 0;
        if (!in.U32(&token))
            return;
        std::vector<uint8_t> code;
        const bool usable = ReadWatch(in, &code);
        ScriptValue value;
        // A watch whose request is cut short is still answered, with the failure text; the test at
        // the end of the loop then stops before the next one.
        EvaluateWatch(code, usable && !in.Failed(), &value);
        out.U32(token);
        Debug_WriteValue(out, value);
        ReleaseValue(&value);
        if (in.Failed())
            return;
    }
}

} // namespace

// The entry point for these commands; the case numbers are fixed by the debugger's protocol. An
// unknown command is only logged to the console: nothing is read from the request or added to the
// answer.
void Debug_ReadCommand(int32_t command, DebugReader& in, DebugWriter& out)
{
    switch (command) {
    case 1:
        ReadStatus(in, out);
        break;
    case 7:
        ReadInstances(in, out);
        break;
    case 9:
        ReadWatches(in, out);
        break;
    case 10:
        ReadState(in, out);
        break;
    case 11:
        ReadArrays(in, out);
        break;
    case 12:
        ReadDsContents(in, out);
        break;
    case 15:
        ReadBuffers(in, out);
        break;
    case 16:
        SetDsValue(in, out);
        break;
    case 17:
        ReadSurfaces(in, out);
        break;
    default:
        DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", command);
        break;
    }
}
