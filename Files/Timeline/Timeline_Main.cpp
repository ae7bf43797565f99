/*
 * Owns the table of timelines and runs single moments from it. TimeLine_Load replaces the table
 * from game data, and TimeLine_Prepare then compiles what was loaded. Lookups go through SlotAt
 * for the bounds check and must still allow for slots without a timeline. RunTimelineMoment
 * fetches a moment's code from its timeline and runs it as an event or, through
 * TimelineScriptServices, as a script, with the shared event state switched for the duration.
 */
#include "Files/Timeline/Timeline_Main.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Platform/RunState.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct TimeLineSlot
{
    std::unique_ptr<CTimeLine> timeline; // null: an empty slot
    std::string name;
};

std::vector<TimeLineSlot> g_timelines;

const char* const UNDEFINED_NAME = "<undefined>";

// The pointer leads into the vector, so it holds only until the table grows or is replaced.
TimeLineSlot* SlotAt(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_timelines.size())
        return nullptr;
    return &g_timelines[static_cast<size_t>(index)];
}

} // namespace

void TimeLine_Init()
{
    Code_Constant_SetAssetFind(ASSET_TIMELINE, TimeLine_Find);
    g_timelines.clear();
}

bool TimeLine_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    // Emptying the table first means that each failure below leaves it empty.
    TimeLine_Init();
    uint32_t count = 0;
    // The entry offsets follow the 4-byte count, so 3 entries need a length of at least 16.
    if (length < 4 || !data.ReadList(offset, &count) || 4 + size_t{count} * 4 > length)
        return false;

    std::vector<TimeLineSlot> loaded(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = 0, nameOffset = 0;
        data.ReadU32(offset + 4 + size_t{i} * 4, &entry);
        // The slot is skipped, not removed, so later entries keep their position as index.
        if (entry == 0)
            continue;
        auto timeline = std::make_unique<CTimeLine>();
        if (!data.ReadU32(entry, &nameOffset) || !timeline->LoadFromChunk(data, entry))
            return false;
        const char* name = data.String(nameOffset);
        if (nameOffset != 0 && name == nullptr)
            return false;
        loaded[i] = {std::move(timeline), name != nullptr ? name : ""};
    }
    // The slots are built aside and moved in only when every entry has loaded, so no half-read
    // table is seen.
    g_timelines = std::move(loaded);
    return true;
}

bool TimeLine_Prepare()
{
    for (size_t i = 0; i < g_timelines.size(); i++) {
        if (g_timelines[i].timeline == nullptr)
            continue;
        // Compile sets only the type and number of the current event, so the object must be set
        // here before each call.
        EventDispatch.CurrentEvent.object = static_cast<int32_t>(i);
        if (!g_timelines[i].timeline->Compile())
            return false;
    }
    return true;
}

int32_t TimeLine_Count()
{
    return static_cast<int32_t>(g_timelines.size());
}

bool TimeLine_Exists(int32_t index)
{
    return TimeLine_Get(index) != nullptr;
}

CTimeLine* TimeLine_Get(int32_t index)
{
    // The slot holds its timeline by pointer, so the timeline itself stays in place when the table
    // grows.
    TimeLineSlot* slot = SlotAt(index);
    return slot != nullptr ? slot->timeline.get() : nullptr;
}

const char* TimeLine_GetName(int32_t index)
{
    TimeLineSlot* slot = SlotAt(index);
    // The text belongs to the slot's string: adding, deleting or reloading timelines can
    // invalidate the pointer.
    return slot != nullptr && slot->timeline != nullptr ? slot->name.c_str() : UNDEFINED_NAME;
}

int32_t TimeLine_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < g_timelines.size(); i++) {
        if (g_timelines[i].timeline != nullptr && g_timelines[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t TimeLine_Add()
{
    auto index = static_cast<int32_t>(g_timelines.size());
    // Empty slots count towards the index: a table of 5 slots, some of them deleted, gives
    // "__newtimeline5".
    g_timelines.push_back({std::make_unique<CTimeLine>(), "__newtimeline" + std::to_string(index)});
    return index;
}

// NOTE: the slot stays, empty, so that every other timeline keeps its index
// and its name: instances and scripts hold timelines by index.
bool TimeLine_Delete(int32_t index)
{
    TimeLineSlot* slot = SlotAt(index);
    if (slot == nullptr || slot->timeline == nullptr)
        return false;
    slot->timeline.reset();
    slot->name.clear();
    return true;
}

void TimeLine_Free()
{
    g_timelines.clear();
    g_timelines.shrink_to_fit();
}

bool NullTimelineScript_Run(int32_t, CInstance*, CInstance*, int, ScriptValue*, ScriptValue*)
{
    return false;
}

// The record starts with NullTimelineScript_Run, so `run` can be called without a null check until
// something replaces it.
TimelineScriptServicesRecord TimelineScriptServices;

void RunTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment)
{
    if (MainLoop.PendingRoom != PENDING_ROOM_NONE)
        return;
    CTimeLine* line = TimeLine_Get(timeline);
    if (line == nullptr)
        return;
    TimeLineCode code = line->GetEvent(moment);
    if (code.kind == TimeLineCode::NONE)
        return;

    // Both records are copied because a moment can run while another event is current; that event
    // must find its own values again afterwards.
    CurrentEventState saved = EventDispatch.CurrentEvent;
    ErrorEventContext savedContext = ScriptError.ErrorContext;
    EventDispatch.CurrentEvent = {timeline, EVENT_TIMELINE, line->GetTime(moment)};
    ScriptError.ErrorContext.eventType = EVENT_TIMELINE;
    ScriptError.ErrorContext.eventNumber = line->GetTime(moment);
    ScriptError.ErrorContext.objectIndex = timeline;
    ScriptError.ErrorContext.actionIndex = 0;
    if (code.kind == TimeLineCode::SCRIPT) {
        ScriptValue result;
        TimelineScriptServices.run(code.script, self, other, 0, &result, nullptr);
        // The script's return value is not used, but it may hold data that has to be released.
        ReleaseValue(&result);
    } else if (code.event != nullptr) {
        code.event->Execute(self, other);
    }
    EventDispatch.CurrentEvent = saved;
    ScriptError.ErrorContext = savedContext;
}
