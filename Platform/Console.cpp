#include "Platform/Console.h"

#include "Platform/DebugLog.h"
#include "Platform/RunState.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

// Constant-initialised, so they work from the first static constructor on.
constinit TConsole g_debugConsole(true);
constinit TConsole g_outputConsole(false);

// A file that cannot be opened or written loses this line only; the first
// such failure of each file is said on standard error, since the user who
// named the file would otherwise look for lines that never came. (The set
// is never freed: static destructors may still write lines.)
void AppendToFile(const std::string& fileName, const char* line)
{
    static auto* reported = new std::set<std::string>;
    int error = 0;
    if (FILE* file = std::fopen(fileName.c_str(), "a+")) {
        if (std::fputs(line, file) < 0)
            error = errno;
        if (std::fclose(file) != 0 && error == 0)
            error = errno;
    } else {
        error = errno;
    }
    if (error == 0)
        return;
    static std::mutex guard; // lines come from more than one thread
    std::lock_guard<std::mutex> lock(guard);
    if (reported->insert(fileName).second) {
        std::fprintf(stderr, "Could not write %s: %s\n", fileName.c_str(), std::strerror(error));
        std::fflush(stderr);
    }
}

} // namespace

tagIConsole* DebugConsole = &g_debugConsole;
tagIConsole* OutputConsole = &g_outputConsole;
void (*ConsoleForward)(const char* line) = Console_NoForward;

void Console_NoForward(const char*) {}

void TConsole::Output(const char* format, ...)
{
    if (format == nullptr)
        return;

    char line[CONSOLE_LINE_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    ConsoleForward(line);

    if (m_debug) {
        // The runner's trace stays off standard output: it goes to the
        // "-debugoutput" file when one was named, else to the debug log in
        // the save folder.
        if (RunSettings.DebugOutputToFile && !RunSettings.DebugOutputFileName.empty())
            AppendToFile(RunSettings.DebugOutputFileName, line);
        else
            DebugLog_Write(line);
        return;
    }
    if (!RunSettings.HeadlessNoEcho)
        std::fputs(line, stdout);
    if (RunSettings.OutputToFile && !RunSettings.OutputFileName.empty())
        AppendToFile(RunSettings.OutputFileName, line);
    std::fflush(stdout);
}
