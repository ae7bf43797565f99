// The call-tree profiler's recorder: frame by frame it measures the
// engine's own sections, the built-ins the byte-code machine calls and the
// code objects it runs, arranged as a tree of call paths; for the remote
// debugger it keeps per-frame records. Off, every profiled routine pays one
// byte test (ProfilerActive). It sits at the bottom because every layer
// opens sections (the byte-code machine, the renderer's frame, the step);
// the text report of "-profiledump" and the debugger's read-out, which
// name built-ins and code objects, are Files/Debug/Debug_Profiler.h.
//
// Building with BRIMBOLT_PROFILER_HOOKS=0 compiles the hooks in the frame
// loop and the byte-code machine out (the benches compare both builds).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#ifndef BRIMBOLT_PROFILER_HOOKS
#define BRIMBOLT_PROFILER_HOOKS 1
#endif

/// Kinds of profiled section (the top 4 bits of a node id).
enum : int32_t
{
    PROFILE_BUILTIN = 0, // index: the built-in's id
    PROFILE_CODE = 1,    // index: the code object's code index
    PROFILE_SECTION = 6, // index: a PROFILE_* section below
};

/// The engine's sections (index into the section-name table).
enum : int32_t
{
    PROFILE_HANDLE_COLLISION = 0,
    PROFILE_COLLISION_INSTANCE = 1,
    PROFILE_COMPUTE_BOUNDING_BOX = 2,
    PROFILE_PRECISE_COLLISION = 3,
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_INSTANCE_MOVEMENT = 5,
    PROFILE_PHYSICS_WORLD_UPDATE = 6,
    PROFILE_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_MOUSE = 9,
    PROFILE_HANDLE_OTHER = 10,
    PROFILE_PARTICLE_UPDATE = 11,
    PROFILE_DRAW_ROOM = 12,
    PROFILE_DRAW_THE_ROOM = 13,
    PROFILE_GRAPHICS_FLUSH = 14,
    PROFILE_SPRITE_DRAW = 15,
    PROFILE_SPRITE_DRAW_SIMPLE = 16,
    PROFILE_SOUND_TICK = 17,
    PROFILE_ROOM_SPEED_SYNC = 20,
    PROFILE_DO_A_STEP = 21,
    PROFILE_START_FRAME = 25,
    PROFILE_END_FRAME = 26,
    PROFILE_SECTION_COUNT = 27,
};

/// kind << 28 | the low 28 bits of the index.
using ProfilerNodeId = uint32_t;

/// The kind and the index of a node id.
constexpr int32_t ProfilerNode_Kind(ProfilerNodeId id)
{
    return static_cast<int32_t>(id >> 28);
}
constexpr int32_t ProfilerNode_Index(ProfilerNodeId id)
{
    return static_cast<int32_t>(id & 0x0FFFFFFFu);
}
/// The id as the debugger reads it: kind x 100000 + index.
constexpr uint32_t ProfilerNode_DebuggerId(ProfilerNodeId id)
{
    return static_cast<uint32_t>(ProfilerNode_Kind(id)) * 100000u + (id & 0x0FFFFFFFu);
}

/// One distinct call path.
struct ProfilerNode
{
    ProfilerNodeId id = 0;
    uint64_t calls = 0;
    uint64_t total = 0;       // microseconds
    int32_t firstChild = -1;  // node index, -1 none
    int32_t nextSibling = -1; // node index, -1 none
    uint32_t frameMicros = 0; // microseconds in the current frame
};

/// An open section, innermost last.
struct ProfilerStackEntry
{
    ProfilerNodeId id = 0;
    int32_t node = 0;
    uint64_t start = 0; // microseconds, less the profiler's own time
};

/// True while the current frame is measured: profiled routines open and
/// close their sections only then.
extern bool ProfilerActive;
/// The profiler's own time in the previous measured frame; the frame wait
/// takes it off the time the frame took while ProfilerActive is set.
extern uint64_t ProfilerPrevOverhead;

/// The one profiler of the process (Profiler). Main thread only.
class CProfiler
{
public:
    /// Starts the profiler: a path selects dump mode (enabled at once; the
    /// path is used as given, Profiler_Start places a bare name), none
    /// selects debugger mode (disabled until the debugger enables it).
    /// `seconds` is the dump interval; 0 or less writes only at the end of
    /// the run.
    void Start(const char* dumpPath, int32_t seconds);
    void FrameStart();
    /// Ends the frame's measurement; true when dump mode's interval has run
    /// out (the first measured frame only starts it): the report is due,
    /// and ReportWritten restarts the interval after it is written.
    bool FrameEnd();
    void ReportWritten();
    /// Opens a section of a kind and index below the current one; callers
    /// test ProfilerActive first.
    void Begin(int32_t kind, int32_t index);
    /// Closes the innermost section; nothing when none is open.
    void End();
    /// The DoAStep section with the step's timing.
    void BeginStep();
    void EndStep();
    /// Switching off or pausing also clears ProfilerActive at once; the
    /// next frame start sees the new state.
    void SetEnabled(bool enabled);
    void SetPaused(bool paused);
    /// Clears the counts and the tree.
    void Reset();
    /// Shutdown: releases everything (only when started).
    void Free();

    bool Started() const { return m_started; }
    bool DumpMode() const { return m_dumpMode; }
    bool DebuggerMode() const { return m_debuggerMode; }
    bool InFrame() const { return m_inFrame; }
    const std::string& DumpPath() const { return m_dumpPath; }
    const std::vector<ProfilerNode>& Nodes() const { return m_nodes; }
    int32_t FrameCount() const { return m_frameCount; }
    uint64_t TotalFrameMicros() const { return m_totalFrame; }
    uint64_t TotalStepMicros() const { return m_totalStep; }
    /// Time between the starts of measured frames.
    uint64_t TotalBetweenMicros() const { return m_totalBetween; }
    uint64_t Overhead() const { return m_overhead; }
    /// The debugger mode's per-frame words not yet handed over.
    const std::vector<int32_t>& FrameRecords() const { return m_records; }
    void ClearFrameRecords() { m_records.clear(); }
    /// The code objects' names by code index ("" unknown), taken by the
    /// first report of a start (none yet: empty); code objects made later
    /// have none.
    std::optional<std::vector<std::string>>& CodeNames() { return m_codeNames; }

private:
    void MakeRoot();
    int32_t FindOrAddChild(ProfilerNodeId id);

    uint64_t m_overhead = 0;
    std::vector<ProfilerStackEntry> m_stack;
    std::vector<ProfilerNode> m_nodes;
    bool m_started = false, m_enabled = false, m_paused = false, m_inFrame = false;
    bool m_debuggerMode = false, m_dumpMode = false;
    std::string m_dumpPath;
    int32_t m_dumpSeconds = 0;
    uint64_t m_lastDump = 0;
    std::optional<std::vector<std::string>> m_codeNames;
    int32_t m_frameCount = 0;
    uint64_t m_frameStart = 0, m_totalFrame = 0, m_totalBetween = 0;
    uint64_t m_stepStart = 0, m_totalStep = 0;
    int32_t m_lastStep = 0;
    int32_t m_current = 0;
    std::vector<int32_t> m_records;
};

extern CProfiler Profiler;

/// The name of engine section `index`; null outside the table.
const char* Profiler_SectionName(int32_t index);

/// Opens a section for the scope when the profiler measures; its End runs
/// when the scope is left (an exception too) while the profiler measures.
class CProfileScope
{
public:
    CProfileScope(int32_t kind, int32_t index)
    {
        if (ProfilerActive)
            Profiler.Begin(kind, index);
    }
    ~CProfileScope()
    {
        if (ProfilerActive)
            Profiler.End();
    }
    CProfileScope(const CProfileScope&) = delete;
    CProfileScope& operator=(const CProfileScope&) = delete;
};

#if BRIMBOLT_PROFILER_HOOKS
#define PROFILE_CONCAT2(a, b) a##b
#define PROFILE_CONCAT(a, b) PROFILE_CONCAT2(a, b)
/// Profiles the rest of the enclosing scope as engine section `section`.
#define PROFILE_SECTION_SCOPE(section) CProfileScope PROFILE_CONCAT(profileScope, __LINE__)(PROFILE_SECTION, section)
#else
#define PROFILE_SECTION_SCOPE(section) ((void)0)
#endif
