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
// named the file would otherwise look for lines that never came.
void AppendToFile(const std::string& fileName, const char* line)
{
    int error = 0;
    if (FILE* file = std::fopen(fileName.c_str(), "a+")) {
        if (std::fputs(line, file) < 0)
            error = errno;
        if (std::fclose(file) != 0 && error == 0)
            error = errno;
    } else {
        error = errno;
    }
    if (error != 0)
        Console_SayOnce("Could not write " + fileName, std::strerror(error));
}

} // namespace

tagIConsole* DebugConsole = &g_debugConsole;
tagIConsole* OutputConsole = &g_outputConsole;
void (*ConsoleForward)(const char* line) = Console_NoForward;

void Console_NoForward(const char*) {}

void Console_SayOnce(const std::string& subject, const char* reason)
{
    // Never freed: static destructors may still write lines.
    static auto* guard = new std::mutex;
    static auto* said = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(*guard);
    if (!said->insert(subject).second)
        return;
    std::fprintf(stderr, "%s: %s\n", subject.c_str(), reason);
    std::fflush(stderr);
}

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
