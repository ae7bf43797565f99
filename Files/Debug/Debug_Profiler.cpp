#include "Files/Debug/Debug_Profiler.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Value.h"
#include "Files/Debug/Debug_State.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

bool ProfilerActive = false;
uint64_t ProfilerPrevOverhead = 0;
CProfiler Profiler;

namespace {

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

// The os_type names by platform code.
constexpr const char* PLATFORM_NAMES[] = {
    "Win32", "MacOSX",         "PSP",  "iOS", "Android", "Symbian", "Linux", "WindowsPhone",
    "Tizen", "Windows8Native", "WiiU", "3DS", "PSVita",  "BB10",    "PS4",   "XboxOne",
};
// This program's platform code (os_type).
constexpr int32_t PLATFORM_CODE = 6;

constexpr size_t STACK_START = 10;
constexpr size_t NODES_START = 128;
constexpr size_t RECORDS_START = 32768;
// Report lines are formatted into at most this many characters.
constexpr size_t REPORT_LINE_MAX = 1022;
constexpr uint32_t INDEX_MASK = 0x0FFFFFFF;
constexpr uint32_t KIND_SCALE = 100000;

uint64_t Now()
{
    return static_cast<uint64_t>(Debug_Now());
}

int32_t KindOf(ProfilerNodeId id)
{
    return static_cast<int32_t>(id >> 28);
}

int32_t IndexOf(ProfilerNodeId id)
{
    return static_cast<int32_t>(id & INDEX_MASK);
}

// The id as the debugger reads it: kind x 100000 + index.
uint32_t DebuggerId(ProfilerNodeId id)
{
    return static_cast<uint32_t>(KindOf(id)) * KIND_SCALE + (id & INDEX_MASK);
}

// Divides, giving 0 for nothing counted.
double Ratio(double a, double b)
{
    return b != 0.0 ? a / b : 0.0;
}

void WriteLine(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLine(std::FILE* file, const char* format, ...)
{
    char line[REPORT_LINE_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, file);
    std::fputc('\n', file);
}

void WriteNumber(IBuffer* buffer, int32_t type, double value)
{
    buffer->Write(type, MakeReal(value));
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
        const bool hasFolder = std::strpbrk(dumpPath, "/\\") != nullptr;
        m_dumpPath = hasFolder ? std::string(dumpPath) : MapSavePath(dumpPath);
    }
    ProfilerActive = false;
    ProfilerPrevOverhead = 0;
}

void CProfiler::FrameStart()
{
    if (!m_enabled || m_paused) {
        ProfilerActive = false;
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
    const ProfilerNodeId id = (static_cast<uint32_t>(kind) << 28) | (static_cast<uint32_t>(index) & INDEX_MASK);
    m_current = FindOrAddChild(id);
    if (m_stack.size() == m_stack.capacity())
        m_stack.reserve(m_stack.capacity() + STACK_START);
    m_stack.push_back({id, m_current, 0});
    const uint64_t t1 = Now();
    m_overhead += t1 - t0;
    m_stack.back().start = t1 - m_overhead;
}

void CProfiler::End()
{
    const uint64_t t = Now();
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

void CProfiler::FrameEnd()
{
    m_inFrame = false;
    if (!ProfilerActive)
        return;
    m_frameCount++;
    const uint64_t frameTime = Now() - m_overhead - m_frameStart;
    m_totalFrame += frameTime;

    if (m_debuggerMode) {
        const auto n = static_cast<int32_t>(m_nodes.size());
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
                m_records.push_back(static_cast<int32_t>(DebuggerId(node.id)));
                m_records.push_back(static_cast<int32_t>(node.frameMicros));
                node.frameMicros = 0;
                const uint32_t links = (static_cast<uint32_t>(node.nextSibling) << 16) |
                                       (static_cast<uint32_t>(node.firstChild) & 0xFFFFu);
                m_records.push_back(static_cast<int32_t>(links));
            }
        }
    }

    if (m_dumpMode && m_dumpSeconds > 0) {
        const uint64_t now = Now();
        if (m_lastDump == 0) {
            m_lastDump = now;
        } else if (now - m_lastDump > static_cast<uint64_t>(m_dumpSeconds) * 1000000u) {
            Dump();
            m_lastDump = Now();
        }
    }
}

void CProfiler::SetEnabled(bool enabled)
{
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

const char* CProfiler::RowName(ProfilerNodeId id) const
{
    const int32_t index = IndexOf(id);
    switch (KindOf(id)) {
    case PROFILE_SECTION:
        return Profiler_SectionName(index);
    case PROFILE_BUILTIN: {
        if (index >= Builtin_Count())
            return nullptr;
        const BuiltinFunction* builtin = Builtin_Get(index);
        return builtin != nullptr ? builtin->name : nullptr;
    }
    case PROFILE_CODE:
        if (static_cast<size_t>(index) >= m_codeNames.size() || m_codeNames[index].empty())
            return nullptr;
        return m_codeNames[index].c_str();
    default:
        return nullptr;
    }
}

void CProfiler::Dump()
{
    DebugConsole->Output("Dumping profile data to %s\n", m_dumpPath.c_str());
    std::FILE* file = m_dumpPath.empty() ? nullptr : std::fopen(m_dumpPath.c_str(), "w");
    if (file == nullptr) {
        DebugConsole->Output("...FAILED to open file\n");
        return;
    }
    if (!m_namesMade) {
        // Code objects made after the first report print "<?>".
        m_namesMade = true;
        // A code object takes the name of its code entry.
        const int32_t count = GameCode.entries != nullptr ? GameCode.count : 0;
        m_codeNames.assign(static_cast<size_t>(std::max(count, 0)), std::string());
        for (int32_t i = 0; i < count; ++i) {
            if (GameCode.entries[i].name != nullptr)
                m_codeNames[i] = GameCode.entries[i].name;
        }
    }

    struct Row
    {
        ProfilerNodeId id;
        uint64_t calls, total;
    };
    std::vector<Row> rows;
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        const ProfilerNode& node = m_nodes[i];
        auto same = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == node.id; });
        if (same == rows.end()) {
            rows.push_back({node.id, node.calls, node.total});
        } else {
            same->calls += node.calls;
            same->total += node.total;
        }
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.total > b.total; });

    const char* platform =
        PLATFORM_CODE < static_cast<int32_t>(std::size(PLATFORM_NAMES)) ? PLATFORM_NAMES[PLATFORM_CODE] : "?";
    const double frames = m_frameCount;
    WriteLine(file, "%s (%s)\n", RunSettings.GameFilePath.c_str(), platform);
    WriteLine(file, "%-30s %d", "Frame Count:", m_frameCount);
    WriteLine(file, "%-30s %d", "Frame total ms:", static_cast<int32_t>(static_cast<double>(m_totalFrame) / 1000.0));
    WriteLine(file, "%-30s %.2f", "Average frame time(ms):", Ratio(static_cast<double>(m_totalFrame) / 1000.0, frames));
    WriteLine(file, "%-30s %.2f", "Average step time(ms):", Ratio(static_cast<double>(m_totalStep) / 1000.0, frames));
    WriteLine(file, "%s", "");
    WriteLine(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Row& row : rows) {
        const char* name = RowName(row.id);
        char label[REPORT_LINE_MAX + 1];
        if (name == nullptr)
            std::snprintf(label, sizeof label, "%s", "<?>");
        else if (KindOf(row.id) == PROFILE_SECTION)
            std::snprintf(label, sizeof label, "[%s]", name);
        else
            std::snprintf(label, sizeof label, "%s", name);
        const auto total = static_cast<double>(row.total), calls = static_cast<double>(row.calls);
        WriteLine(file, "%-50s %-12.3f %-12.3f %.3f", label, Ratio(total, frames) * 0.001, Ratio(total, calls) * 0.001,
                  Ratio(calls, frames));
    }
    std::fclose(file);
}

void CProfiler::WriteDebugData(IBuffer* buffer)
{
    if (m_inFrame || m_frameCount == 0) {
        WriteNumber(buffer, BUFFER_S32, 0);
        return;
    }
    WriteNumber(buffer, BUFFER_S32, m_frameCount);
    WriteNumber(buffer, BUFFER_F32, static_cast<double>(m_totalFrame) / 1000.0);
    WriteNumber(buffer, BUFFER_F32, static_cast<double>(m_totalStep) / 1000.0);
    WriteNumber(buffer, BUFFER_F32, static_cast<double>(m_totalBetween) / 1000.0);
    const auto n = static_cast<int32_t>(m_nodes.size());
    WriteNumber(buffer, BUFFER_S32, n);
    if (n > 1) {
        for (const ProfilerNode& node : m_nodes) {
            WriteNumber(buffer, BUFFER_U32, DebuggerId(node.id));
            WriteNumber(buffer, BUFFER_U32, static_cast<uint32_t>(node.calls));
            WriteNumber(buffer, BUFFER_U32, static_cast<uint32_t>(node.total));
            WriteNumber(buffer, BUFFER_S32, node.firstChild);
            WriteNumber(buffer, BUFFER_S32, node.nextSibling);
        }
    }
    if (m_debuggerMode) {
        WriteNumber(buffer, BUFFER_U32, 1);
        if (!m_records.empty())
            buffer->WriteRaw(m_records.data(), sizeof(int32_t), static_cast<int32_t>(m_records.size()));
        m_records.clear();
    } else {
        WriteNumber(buffer, BUFFER_U32, 0);
    }
    Reset();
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
