/*
 * Turns the profiler's measurements into a text report in a file and into a block of numbers for a
 * buffer. Profiler_FrameEnd closes the frame and, when that says a report is due, has
 * Profiler_Dump write it. The report merges nodes with the same id, sorts them by total time and
 * prints averages per frame and per call. Profiler_WriteDebugData writes the nodes unmerged
 * instead and then resets the profiler, so its figures cover the time since the last reset.
 */
#include "Files/Debug/Debug_Profiler.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// The os_type names by platform code.
constexpr const char* PLATFORM_NAMES[] = {
    "Win32", "MacOSX",         "PSP",  "iOS", "Android", "Symbian", "Linux", "WindowsPhone",
    "Tizen", "Windows8Native", "WiiU", "3DS", "PSVita",  "BB10",    "PS4",   "XboxOne",
};
// This program's platform code (os_type).
constexpr int32_t PLATFORM_CODE = 6;

// Report lines are formatted into at most this many characters.
constexpr size_t REPORT_LINE_MAX = 1022;

// Divides, giving 0 for nothing counted.
double Ratio(double a, double b)
{
    return b != 0.0 ? a / b : 0.0;
}

// The attribute has the compiler check the arguments from the third on against the format in the
// second.
void WriteLine(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLine(std::FILE* file, const char* format, ...)
{
    char line[REPORT_LINE_MAX + 1];
    va_list args;
    va_start(args, format);
    // A longer line is cut and still terminated. The newline is written separately, so a cut line
    // ends properly too.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, file);
    std::fputc('\n', file);
}

// Numbers of whatever buffer type pass through a real; a double holds any 32-bit integer exactly,
// so counts and ids lose nothing on the way.
void WriteNumber(IBuffer* buffer, int32_t type, double value)
{
    buffer->Write(type, MakeReal(value));
}

// The name of a row of the report; null when unknown.
const char* RowName(ProfilerNodeId id)
{
    const int32_t index = ProfilerNode_Index(id);
    switch (ProfilerNode_Kind(id)) {
    case PROFILE_SECTION:
        return Profiler_SectionName(index);
    case PROFILE_BUILTIN: {
        if (index >= Builtin_Count())
            return nullptr;
        const BuiltinFunction* builtin = Builtin_Get(index);
        return builtin != nullptr ? builtin->name : nullptr;
    }
    case PROFILE_CODE: {
        const std::optional<std::vector<std::string>>& names = Profiler.CodeNames();
        // An index past the collected names and an entry without a name both count as unknown.
        if (!names || static_cast<size_t>(index) >= names->size() || (*names)[index].empty())
            return nullptr;
        return (*names)[index].c_str();
    }
    default:
        return nullptr;
    }
}

} // namespace

void Profiler_Start(const char* dumpPath, int32_t seconds)
{
    // A path with a slash or backslash is used as given, and so is null. A bare name such as
    // "prof.txt" is placed by MapSavePath first.
    if (dumpPath == nullptr || std::strpbrk(dumpPath, "/\\") != nullptr) {
        Profiler.Start(dumpPath, seconds);
        return;
    }
    const std::string placed = MapSavePath(dumpPath);
    Profiler.Start(placed.c_str(), seconds);
}

void Profiler_FrameEnd()
{
    if (Profiler.FrameEnd()) {
        Profiler_Dump();
        // Called even if the file could not be opened, since Profiler_Dump returns no result.
        Profiler.ReportWritten();
    }
}

void Profiler_Dump()
{
    const std::string& path = Profiler.DumpPath();
    DebugConsole->Output("Dumping profile data to %s\n", path.c_str());
    std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        DebugConsole->Output("...FAILED to open file\n");
        return;
    }
    std::optional<std::vector<std::string>>& codeNames = Profiler.CodeNames();
    if (!codeNames) {
        // Code objects made after the first report print "<?>".
        // A code object takes the name of its code entry.
        const int32_t count = GameCode.entries != nullptr ? GameCode.count : 0;
        codeNames.emplace(static_cast<size_t>(std::max(count, 0)), std::string());
        for (int32_t i = 0; i < count; ++i) {
            if (GameCode.entries[i].name != nullptr)
                (*codeNames)[i] = GameCode.entries[i].name;
        }
    }

    struct Row
    {
        ProfilerNodeId id;
        uint64_t calls, total;
    };
    std::vector<Row> rows;
    const std::vector<ProfilerNode>& nodes = Profiler.Nodes();
    // Node 0 gets no row. Other nodes may share an id, and their figures are added up: 2 calls
    // with total 300 and 1 call with total 100 become one row of 3 calls and 400.
    for (size_t i = 1; i < nodes.size(); ++i) {
        const ProfilerNode& node = nodes[i];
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
    const double frames = Profiler.FrameCount();
    const double frameMs = static_cast<double>(Profiler.TotalFrameMicros()) / 1000.0;
    const double stepMs = static_cast<double>(Profiler.TotalStepMicros()) / 1000.0;
    // The newline in the format comes on top of the one WriteLine adds, which leaves an empty line
    // under the title.
    WriteLine(file, "%s (%s)\n", RunSettings.GameFilePath.c_str(), platform);
    WriteLine(file, "%-30s %d", "Frame Count:", Profiler.FrameCount());
    WriteLine(file, "%-30s %d", "Frame total ms:", static_cast<int32_t>(frameMs));
    WriteLine(file, "%-30s %.2f", "Average frame time(ms):", Ratio(frameMs, frames));
    WriteLine(file, "%-30s %.2f", "Average step time(ms):", Ratio(stepMs, frames));
    WriteLine(file, "%s", "");
    WriteLine(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (const Row& row : rows) {
        const char* name = RowName(row.id);
        char label[REPORT_LINE_MAX + 1];
        if (name == nullptr)
            std::snprintf(label, sizeof label, "%s", "<?>");
        else if (ProfilerNode_Kind(row.id) == PROFILE_SECTION)
            std::snprintf(label, sizeof label, "[%s]", name);
        else
            std::snprintf(label, sizeof label, "%s", name);
        const auto total = static_cast<double>(row.total), calls = static_cast<double>(row.calls);
        // Totals are in microseconds, and 0.001 makes them milliseconds. A total of 50,000 over 20
        // calls and 100 frames prints 0.500 per frame, 2.500 per call and 0.200 calls per frame.
        WriteLine(file, "%-50s %-12.3f %-12.3f %.3f", label, Ratio(total, frames) * 0.001, Ratio(total, calls) * 0.001,
                  Ratio(calls, frames));
    }
    std::fclose(file);
}

void Profiler_WriteDebugData(IBuffer* buffer)
{
    // Inside a frame the figures are incomplete. A lone 0 in place of the frame count then ends
    // the answer, and nothing is reset, so the measurements stay for the next request.
    if (Profiler.InFrame() || Profiler.FrameCount() == 0) {
        WriteNumber(buffer, BUFFER_S32, 0);
        return;
    }
    WriteNumber(buffer, BUFFER_S32, Profiler.FrameCount());
    WriteNumber(buffer, BUFFER_F32, static_cast<double>(Profiler.TotalFrameMicros()) / 1000.0);
    WriteNumber(buffer, BUFFER_F32, static_cast<double>(Profiler.TotalStepMicros()) / 1000.0);
    WriteNumber(buffer, BUFFER_F32, static_cast<double>(Profiler.TotalBetweenMicros()) / 1000.0);
    const auto n = static_cast<int32_t>(Profiler.Nodes().size());
    WriteNumber(buffer, BUFFER_S32, n);
    // A count of 1 is written with no node behind it, so a reader must expect node data only from
    // 2 upwards. Node 0 is included here, unlike in the report.
    if (n > 1) {
        for (const ProfilerNode& node : Profiler.Nodes()) {
            WriteNumber(buffer, BUFFER_U32, ProfilerNode_DebuggerId(node.id));
            WriteNumber(buffer, BUFFER_U32, static_cast<uint32_t>(node.calls));
            // Keeps the low 32 bits, so a total wraps after about 71 minutes of measured time.
            WriteNumber(buffer, BUFFER_U32, static_cast<uint32_t>(node.total));
            WriteNumber(buffer, BUFFER_S32, node.firstChild);
            WriteNumber(buffer, BUFFER_S32, node.nextSibling);
        }
    }
    if (Profiler.DebuggerMode()) {
        WriteNumber(buffer, BUFFER_U32, 1);
        const std::vector<int32_t>& records = Profiler.FrameRecords();
        // The records follow the 1 directly, with no count written in front of them. They are
        // cleared once written, so the next answer does not repeat them.
        if (!records.empty())
            buffer->WriteRaw(records.data(), sizeof(int32_t), static_cast<int32_t>(records.size()));
        Profiler.ClearFrameRecords();
    } else {
        WriteNumber(buffer, BUFFER_U32, 0);
    }
    Profiler.Reset();
}
