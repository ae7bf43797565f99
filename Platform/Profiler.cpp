/*
 * Times each call path in a tree of nodes linked by index, with the root at 0. FrameStart decides
 * whether a frame is measured and sets ProfilerActive; Begin then steps down to a child node and
 * pushes a stack entry, End pops it and adds the elapsed time, and FrameEnd totals the frame and,
 * in debugger mode, appends its records. m_overhead gathers the time spent inside Begin and is
 * taken off the readings, so that sections do not pay for it. Begin searches from the root, which
 * Start and Reset create.
 */
#include "Platform/Profiler.h"

#include "Platform/FrameClock.h"

#include <algorithm>

bool ProfilerActive = false;
uint64_t ProfilerPrevOverhead = 0;
CProfiler Profiler;

namespace {

// The position is the section index, so the order must match the PROFILE_* constants. Entries 18,
// 19 and 22 to 24 have no constant but keep the later ones in place.
constexpr const char* SECTION_NAMES[PROFILE_SECTION_COUNT] = {
    "HandleCollision",
    "Collision_Instance",
    "Compute_BoundingBox",
    "PreciseCollision",
    "HandleStep",
    "HandleInstanceMovement",
    "PhysicsWorldUpdate",
    "UpdateActiveLists",
    "HandleAlarm",
    "HandleMouse",
    "HandleOther",
    "ParticleSystem_UpdateAll",
    "DrawRoom",
    "DrawTheRoom",
    "GraphicsFlush",
    "SpriteDraw",
    "SpriteDrawSimple",
    "SoundTick",
    "ProcessMessages",
    "Mainloop_Process",
    "RoomSpeedSync",
    "DoAStep",
    "RoundTrip",
    "ProfileCode",
    "TickDebugger",
    "Start_Frame",
    "End_Frame",
};

constexpr size_t STACK_START = 10;
constexpr size_t NODES_START = 128;
constexpr size_t RECORDS_START = 32768;
constexpr uint32_t INDEX_MASK = 0x0FFFFFFF;

uint64_t Now()
{
    return static_cast<uint64_t>(Debug_Now());
}

} // namespace

const char* Profiler_SectionName(int32_t index)
{
    if (index < 0 || index >= PROFILE_SECTION_COUNT)
        return nullptr;
    return SECTION_NAMES[index];
}

void CProfiler::MakeRoot()
{
    m_nodes.clear();
    m_nodes.push_back(ProfilerNode{});
    m_stack.clear();
    m_current = 0;
}

void CProfiler::Start(const char* dumpPath, int32_t seconds)
{
    *this = CProfiler{};
    m_stack.reserve(STACK_START);
    m_nodes.reserve(NODES_START);
    MakeRoot();
    m_started = true;
    m_dumpSeconds = seconds;
    if (dumpPath == nullptr) {
        m_debuggerMode = true;
        m_records.reserve(RECORDS_START);
    } else {
        m_dumpMode = true;
        m_enabled = true;
        m_dumpPath = dumpPath;
    }
    ProfilerActive = false;
    ProfilerPrevOverhead = 0;
}

void CProfiler::FrameStart()
{
    if (!m_enabled || m_paused) {
        ProfilerActive = false;
        // Zero marks a gap: the next measured frame then adds no unmeasured time to
        // m_totalBetween.
        m_frameStart = 0;
        return;
    }
    ProfilerActive = true;
    m_inFrame = true;
    ProfilerPrevOverhead = m_overhead;
    m_overhead = 0;
    m_stack.clear();
    m_current = 0;
    const uint64_t t = Now();
    if (m_frameStart != 0)
        m_totalBetween += t - m_frameStart;
    m_frameStart = t;
}

int32_t CProfiler::FindOrAddChild(ProfilerNodeId id)
{
    int32_t last = -1;
    for (int32_t i = m_nodes[m_current].firstChild; i != -1; i = m_nodes[i].nextSibling) {
        if (m_nodes[i].id == id)
            return i;
        last = i;
    }
    // Grows the table by doubling, as the records of the debugger expect
    // no more than the count anyway.
    if (m_nodes.size() + 1 >= m_nodes.capacity())
        m_nodes.reserve(m_nodes.capacity() * 2);
    // The new node goes after the last sibling, so children keep the order in which they were
    // first entered. Links are indices because growing the table moves the nodes.
    const auto added = static_cast<int32_t>(m_nodes.size());
    ProfilerNode node;
    node.id = id;
    m_nodes.push_back(node);
    if (last == -1)
        m_nodes[m_current].firstChild = added;
    else
        m_nodes[last].nextSibling = added;
    return added;
}

void CProfiler::Begin(int32_t kind, int32_t index)
{
    const uint64_t t0 = Now();
    // The mask keeps an index, even a negative one, out of the kind bits: kind 6 with index 21
    // gives 0x60000015.
    const ProfilerNodeId id = (static_cast<uint32_t>(kind) << 28) | (static_cast<uint32_t>(index) & INDEX_MASK);
    m_current = FindOrAddChild(id);
    if (m_stack.size() == m_stack.capacity())
        m_stack.reserve(m_stack.capacity() + STACK_START);
    m_stack.push_back({id, m_current, 0});
    const uint64_t t1 = Now();
    m_overhead += t1 - t0;
    // With no earlier overhead, t0 = 100 and t1 = 103 give a start of 100. If a nested Begin then
    // costs 2, End at 130 computes 130 - 5 - 100 = 25, which is the 27 since t1 less those 2.
    m_stack.back().start = t1 - m_overhead;
}

void CProfiler::End()
{
    const uint64_t t = Now();
    // Reset empties the stack even while sections are open; their End calls then land here.
    if (m_stack.empty())
        return;
    const ProfilerStackEntry entry = m_stack.back();
    m_stack.pop_back();
    ProfilerNode& node = m_nodes[entry.node];
    node.calls++;
    const uint64_t elapsed = t - m_overhead - entry.start;
    node.total += elapsed;
    node.frameMicros += static_cast<uint32_t>(elapsed);
    m_current = m_stack.empty() ? 0 : m_stack.back().node;
}

void CProfiler::BeginStep()
{
    m_stepStart = Now() - m_overhead;
    m_lastStep = 0;
    Begin(PROFILE_SECTION, PROFILE_DO_A_STEP);
}

void CProfiler::EndStep()
{
    End();
    m_lastStep = static_cast<int32_t>(Now() - m_overhead - m_stepStart);
    m_totalStep += static_cast<uint64_t>(m_lastStep);
}

bool CProfiler::FrameEnd()
{
    m_inFrame = false;
    if (!ProfilerActive)
        return false;
    m_frameCount++;
    const uint64_t frameTime = Now() - m_overhead - m_frameStart;
    m_totalFrame += frameTime;

    if (m_debuggerMode) {
        const auto n = static_cast<int32_t>(m_nodes.size());
        // Three header words, then three per node: 5 nodes need 18. A tree holding just the root
        // writes the header alone.
        const size_t need = static_cast<size_t>(n) * 3 + 3;
        size_t capacity = std::max(m_records.capacity(), RECORDS_START);
        while (capacity - m_records.size() < need)
            capacity *= 2;
        m_records.reserve(capacity);
        m_records.push_back(static_cast<int32_t>(frameTime));
        m_records.push_back(m_lastStep);
        m_records.push_back(n);
        if (n > 1) {
            for (ProfilerNode& node : m_nodes) {
                m_records.push_back(static_cast<int32_t>(ProfilerNode_DebuggerId(node.id)));
                m_records.push_back(static_cast<int32_t>(node.frameMicros));
                node.frameMicros = 0;
                // Next sibling in the high half, first child in the low half; -1 becomes 0xFFFF,
                // so sibling 5 without a child gives 0x0005FFFF.
                const uint32_t links = (static_cast<uint32_t>(node.nextSibling) << 16) |
                                       (static_cast<uint32_t>(node.firstChild) & 0xFFFFu);
                m_records.push_back(static_cast<int32_t>(links));
            }
        }
    }

    if (m_dumpMode && m_dumpSeconds > 0) {
        const uint64_t now = Now();
        // Zero means the interval has not begun. Once it has run out, each measured frame returns
        // true until ReportWritten restarts it.
        if (m_lastDump == 0)
            m_lastDump = now;
        else if (now - m_lastDump > static_cast<uint64_t>(m_dumpSeconds) * 1000000u)
            return true;
    }
    return false;
}

void CProfiler::ReportWritten()
{
    m_lastDump = Now();
}

void CProfiler::SetEnabled(bool enabled)
{
    // Enabling leaves ProfilerActive alone, so measuring begins at a frame start and not between a
    // section's opening and its close.
    m_enabled = enabled;
    if (!enabled)
        ProfilerActive = false;
}

void CProfiler::SetPaused(bool paused)
{
    m_paused = paused;
    if (paused)
        ProfilerActive = false;
}

void CProfiler::Reset()
{
    m_frameCount = 0;
    m_totalFrame = m_totalStep = m_totalBetween = 0;
    MakeRoot();
}

void CProfiler::Free()
{
    if (!m_started)
        return;
    *this = CProfiler{};
    ProfilerActive = false;
}
