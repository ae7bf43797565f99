/*
 * Keeps a timeline's moments in one vector sorted by step and finds the moments around a position.
 * LoadFromChunk fills it from game data, Compile then compiles the loaded events, and the script
 * methods edit moments at run time. Loading and adding both keep the steps strictly ascending,
 * which the position scans and the insertion depend on. The vector owns the events; GetEvent only
 * lends out a plain pointer.
 */
#include "Files/Timeline/Timeline_Class.h"

#include "Files/GameData/GameData_Container.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"

namespace {

// Layout of a TMLN entry.
constexpr uint32_t ENTRY_COUNT = 4;
constexpr uint32_t ENTRY_MOMENTS = 8;
constexpr uint32_t MOMENT_SIZE = 8;

} // namespace

CTimeLine::CTimeLine() = default;

CTimeLine::~CTimeLine() = default;

bool CTimeLine::LoadFromChunk(const GameDataView& data, uint32_t entry)
{
    Clear();
    uint32_t count = 0;
    // The range is checked before the vector is sized, so an oversized count fails here. A count
    // of 3 needs 24 bytes from entry + 8; the moment reads below stay inside that range and ignore
    // their answers.
    if (!data.ReadU32(entry + size_t{ENTRY_COUNT}, &count) ||
        !data.Contains(entry + size_t{ENTRY_MOMENTS}, size_t{count} * MOMENT_SIZE))
        return false;

    std::vector<Moment> moments(count);
    size_t at = entry + size_t{ENTRY_MOMENTS};
    for (uint32_t i = 0; i < count; i++, at += MOMENT_SIZE) {
        uint32_t actionList = 0;
        data.ReadI32(at, &moments[i].step);
        data.ReadU32(at + 4, &actionList);
        // The lookups of the timeline step rely on strictly ascending steps;
        // the data stores them so, and a file that does not is malformed.
        if (i > 0 && moments[i].step <= moments[i - 1].step)
            return false;
        // Offset 0 means a moment without code: it keeps its step and index, and GetEvent answers
        // NONE for it.
        if (actionList == 0)
            continue;
        moments[i].event = std::make_unique<CEvent>();
        if (!moments[i].event->LoadFromChunk(data, actionList))
            return false;
    }
    // Reached only after a full load; each failure above leaves the list as Clear left it.
    m_moments = std::move(moments);
    return true;
}

bool CTimeLine::Compile()
{
    EventDispatch.CurrentEvent.type = EVENT_TIMELINE;
    for (const Moment& moment : m_moments) {
        EventDispatch.CurrentEvent.number = moment.step;
        // A moment without actions has no code to compile.
        if (moment.event != nullptr && moment.event->text != nullptr && !moment.event->Compile())
            return false;
    }
    return true;
}

void CTimeLine::Clear()
{
    m_moments.clear();
}

int32_t CTimeLine::GetTime(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return 0;
    return m_moments[static_cast<size_t>(index)].step;
}

TimeLineCode CTimeLine::GetEvent(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    const Moment& moment = m_moments[static_cast<size_t>(index)];
    // SetMomentScript drops the event when it sets a script, so a moment has at most one kind of
    // code.
    if (moment.isScript)
        return {TimeLineCode::SCRIPT, nullptr, moment.script};
    if (moment.event != nullptr)
        return {TimeLineCode::EVENT, moment.event.get(), -1};
    return {};
}

int32_t CTimeLine::FindMoment(int32_t step) const
{
    for (size_t i = 0; i < m_moments.size(); i++) {
        if (m_moments[i].step == step)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CTimeLine::FirstAtOrAfter(double position) const
{
    // With steps 10, 20 and 30, position 15 gives 1, 20 gives 1 and 31 gives 3, the count.
    int32_t i = 0;
    while (i < GetCount() && m_moments[static_cast<size_t>(i)].step < position)
        i++;
    return i;
}

int32_t CTimeLine::LastAtOrBefore(double position) const
{
    int32_t i = GetCount() - 1;
    while (i >= 0 && m_moments[static_cast<size_t>(i)].step > position)
        i--;
    return i;
}

void CTimeLine::AddMomentScript(int32_t step, int32_t script)
{
    // Insert after the last moment at or before the step, unless that
    // moment has the step itself.
    int32_t before = GetCount() - 1;
    while (before >= 0 && m_moments[static_cast<size_t>(before)].step > step)
        before--;
    if (before >= 0 && m_moments[static_cast<size_t>(before)].step == step)
        return;
    Moment moment;
    moment.step = step;
    moment.script = script;
    moment.isScript = true;
    // With steps 10 and 30, adding 20 stops at index 0 and inserts at 1. In an empty list `before`
    // is -1 and the moment goes to 0.
    m_moments.insert(m_moments.begin() + (before + 1), std::move(moment));
}

void CTimeLine::SetMomentScript(int32_t step, int32_t script)
{
    int32_t index = FindMoment(step);
    if (index < 0)
        return;
    Moment& moment = m_moments[static_cast<size_t>(index)];
    moment.event.reset();
    moment.script = script;
    moment.isScript = true;
}

void CTimeLine::DeleteMoment(int32_t step)
{
    int32_t index = FindMoment(step);
    if (index >= 0)
        m_moments.erase(m_moments.begin() + index);
}
