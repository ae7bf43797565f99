// The game-structure answer (debugger command 2): seven tagged sections
// built in the reply buffer and sent whole. Code is named by code handles
// (Debug_Wire.h), never by address.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Console.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_Requests.h"
#include "Files/Debug/Debug_Wire.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Object/Objects_State.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Files/Variable/Store/Variable_Names.h"

namespace {

// A tag goes out as a plain word directly before the section it marks.
constexpr uint32_t TAG_VERSION = 0x5645525F;
constexpr uint32_t TAG_CODE = 0x434F4445;
constexpr uint32_t TAG_OBJECTS = 0x4F424A5F;
constexpr uint32_t TAG_SCRIPTS = 0x53435254;
constexpr uint32_t TAG_NAMES = 0x46554E43;
constexpr uint32_t TAG_ROOMS = 0x43434F44;
constexpr uint32_t TAG_TIMELINES = 0x544D4C4E;
constexpr uint32_t STRUCTURE_VERSION = 4;
// Event types sent (type 11 is not).
constexpr int32_t EVENT_TYPES_SENT = 11;

// u32 code index and the code handle; false (nothing written) for a code
// without byte code or without an index.
bool WriteCodeRef(DebugWriter& out, const CCode* code)
{
    // Both tests come before the first write, so a refused code leaves no half record behind and
    // the caller can simply go on to its next entry.
    if (code == nullptr || code->index < 0)
        return false;
    out.U32(static_cast<uint32_t>(code->index));
    out.U64(Debug_HandleOfCode(code));
    return true;
}

void WriteCode(DebugWriter& out)
{
    // The number of codes is known only after the chain has been walked, so room for it is kept
    // here and filled in at the end. The other sections do the same wherever entries can be
    // skipped.
    const int32_t countAt = out.Placeholder();
    uint32_t sent = 0;
    for (const CCode* code = Code_ChainFirst(); code != nullptr; code = code->next) {
        // Signed, because codes with a negative index are listed here too, while WriteCodeRef
        // refuses them.
        out.S32(code->index);
        Debug_WriteString(out, code->name);
        const VMBuffer* block = code->byteCode;
        // A code without a block still gets its full record, with a length of 0, and is counted.
        Debug_WriteBytes(out, block != nullptr ? block->words : nullptr, block != nullptr ? block->length : 0);
        sent++;
    }
    out.PatchU32(countAt, sent);
}

void WriteObjects(DebugWriter& out)
{
    const int32_t countAt = out.Placeholder();
    uint32_t sent = 0;
    for (int32_t index = 0; index < Objects.ObjectCount; index++) {
        const CObject* object = Object_Get(index);
        // Gaps in the object numbering are skipped, so a reader must take the object's number from
        // the record and not from its position.
        if (object == nullptr)
            continue;
        out.U32(static_cast<uint32_t>(object->index));
        out.U32(object->flags);
        out.S32(object->sprite);
        out.S32(object->mask);
        out.S32(object->depth);
        out.S32(object->parentIndex);
        Debug_WriteString(out, object->name);
        for (int32_t type = 0; type < EVENT_TYPES_SENT; type++) {
            const ObjectEventList& list = object->eventLists[type];
            // The count is written for each type sent, even when it is 0, because the type itself
            // is not in the data: the eleven lists are told apart by their order, types 0 to 10.
            const int32_t eventsAt = out.Placeholder();
            uint32_t events = 0;
            for (int32_t number = 0; number < list.count; number++) {
                const CEvent* event = list.events != nullptr ? list.events[number] : nullptr;
                // This repeats WriteCodeRef's own tests because the event number is written before
                // the reference: a refusal there would leave a stray number in the packet. If only
                // numbers 0 and 3 of a list have usable code, the count is 2 and the numbers sent
                // are 0 and 3.
                if (event == nullptr || event->code == nullptr || event->code->index < 0)
                    continue;
                out.U32(static_cast<uint32_t>(number));
                WriteCodeRef(out, event->code);
                Debug_WriteString(out, event->code->name);
                events++;
            }
            out.PatchU32(eventsAt, events);
        }
        sent++;
    }
    out.PatchU32(countAt, sent);
}

void WriteScripts(DebugWriter& out)
{
    const int32_t countAt = out.Placeholder();
    uint32_t sent = 0;
    const int32_t count = Script_Count();
    for (int32_t index = 0; index < count; index++) {
        const CScript* script = Script_Get(index);
        // The reference is written by the condition itself, so the name below follows only when
        // there is one. Skipped scripts leave no gap, and the script's own index is not sent.
        if (script == nullptr || !WriteCodeRef(out, script->GetCode()))
            continue;
        Debug_WriteString(out, Script_GetName(index));
        sent++;
    }
    out.PatchU32(countAt, sent);
}

void WriteNames(DebugWriter& out)
{
    const int32_t functions = Builtin_Count();
    out.U32(static_cast<uint32_t>(functions));
    for (int32_t id = 0; id < functions; id++) {
        const BuiltinFunction* entry = Builtin_Get(id);
        // A missing entry still takes its place in the list, since the position of a name is the
        // function's id.
        Debug_WriteString(out, entry != nullptr ? entry->name : nullptr);
    }
    // Built-in variables: the leading entries that have a name.
    int32_t named = 0;
    // The walk stops at the first nameless entry even if named ones follow, which keeps position
    // equal to index. With names at 0, 1 and 3 but none at 2, two names are sent.
    while (named < BuiltinVariable_Count() && BuiltinVariable_Get(named) != nullptr &&
           BuiltinVariable_Get(named)->name != nullptr)
        named++;
    out.U32(static_cast<uint32_t>(named));
    for (int32_t index = 0; index < named; index++)
        Debug_WriteString(out, BuiltinVariable_Get(index)->name);
    const int32_t users = Code_Variable_Count();
    out.U32(static_cast<uint32_t>(users));
    for (int32_t index = 0; index < users; index++) {
        // User variables carry their id explicitly, counted from VARIABLE_ID_USER_BASE, so the
        // first one has exactly that id.
        out.U32(static_cast<uint32_t>(VARIABLE_ID_USER_BASE + index));
        Debug_WriteString(out, Code_Variable_GetName(VARIABLE_ID_USER_BASE + index));
    }
    // The string table is named by a handle of its own kind: none (0).
    out.U64(0);
    const int32_t strings = VmStrings_Count();
    out.U32(static_cast<uint32_t>(strings));
    // Strings go out in index order without a number, so none may be left out.
    for (int32_t index = 0; index < strings; index++)
        Debug_WriteString(out, VmStrings_Get(index));
}

void WriteRooms(DebugWriter& out)
{
    // Rooms are not skipped, so the count can be written at once and a room's position is its
    // index; a missing room still gets a name field, the no-code mark and an instance count of 0.
    const int32_t count = Room_Count();
    out.U32(static_cast<uint32_t>(count));
    for (int32_t index = 0; index < count; index++) {
        const CRoom* room = Room_Get(index);
        Debug_WriteString(out, Room_GetName(index));
        // Without creation code a single word of all ones stands in place of the index, and no
        // handle follows it. It cannot be mistaken for an index, as WriteCodeRef writes no
        // negative one.
        if (room == nullptr || !WriteCodeRef(out, room->creationCode))
            out.U32(0xFFFFFFFFu);
        const int32_t instancesAt = out.Placeholder();
        uint32_t sent = 0;
        const int32_t records = room != nullptr ? room->instanceRecords.count : 0;
        for (int32_t record = 0; record < records; record++) {
            const RoomInstanceRecord entry = RoomRecord_ReadInstance(room->instanceRecords.records[record]);
            if (entry.id < 0 || entry.codeIndex < 0)
                continue;
            // Loaded rooms hold the code object's position in the array.
            const CCode* code = Code_Get(entry.codeIndex);
            // The reference leads the instance record, so a refused code skips the instance with
            // nothing written.
            if (!WriteCodeRef(out, code))
                continue;
            // The debug-information file's instance names are not read.
            Debug_WriteString(out, nullptr);
            out.U32(static_cast<uint32_t>(entry.id));
            sent++;
        }
        out.PatchU32(instancesAt, sent);
    }
}

void WriteTimelines(DebugWriter& out)
{
    const int32_t count = TimeLine_Count();
    out.U32(static_cast<uint32_t>(count));
    for (int32_t index = 0; index < count; index++) {
        const CTimeLine* timeline = TimeLine_Get(index);
        Debug_WriteString(out, TimeLine_GetName(index));
        const int32_t momentsAt = out.Placeholder();
        uint32_t sent = 0;
        const int32_t moments = timeline != nullptr ? timeline->GetCount() : 0;
        for (int32_t moment = 0; moment < moments; moment++) {
            const TimeLineCode code = timeline->GetEvent(moment);
            // Only moments that hold an event with an indexed code are sent. The test has to be
            // complete here because the time goes out before the reference, which must then not be
            // refused.
            if (code.kind != TimeLineCode::EVENT || code.event == nullptr || code.event->code == nullptr ||
                code.event->code->index < 0)
                continue;
            out.S32(timeline->GetTime(moment));
            WriteCodeRef(out, code.event->code);
            sent++;
        }
        out.PatchU32(momentsAt, sent);
    }
}

} // namespace

void Debug_SendGameStructure(const DebugLink& link)
{
    DebugWriter out(link.reply);
    // The packet starts at offset 0 of the reply buffer, which makes the end position its size and
    // puts the size field at a fixed place.
    out.Buffer()->Seek(BUFFER_SEEK_START, 0);
    out.U32(DEBUG_LINK_MAGIC);
    // Room for the packet size, at offset 4 just after the magic word; it is filled in once all
    // sections are written.
    out.U32(0);
    out.U32(2);
    out.U32(TAG_VERSION);
    out.U32(STRUCTURE_VERSION);
    out.U32(static_cast<uint32_t>(Platform_GetOSType()));
    // Six words precede this tag, so the code section starts at offset 24.
    out.U32(TAG_CODE);
    WriteCode(out);
    out.U32(TAG_OBJECTS);
    WriteObjects(out);
    out.U32(TAG_SCRIPTS);
    WriteScripts(out);
    out.U32(TAG_NAMES);
    WriteNames(out);
    out.U32(TAG_ROOMS);
    WriteRooms(out);
    out.U32(TAG_TIMELINES);
    WriteTimelines(out);
    const int32_t size = out.Position();
    // The size covers the whole packet, including the magic word and this field.
    out.PatchU32(4, static_cast<uint32_t>(size));
    DebugConsole->Output("Debug_SendGameStructure: packet size %d\n", size);
    link.Send(link.reply->GetData(), size);
}
