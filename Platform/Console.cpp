#include "Platform/Console.h"

#include "Platform/DebugLog.h"
#include "Platform/RunState.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Constant-initialised, so they work from the first static constructor on.
constinit TConsole g_debugConsole(true);
constinit TConsole g_outputConsole(false);

// A file that cannot be opened loses this line only.
void AppendToFile(const std::string& fileName, const char* line)
{
    if (FILE* file = std::fopen(fileName.c_str(), "a+")) {
        std::fputs(line, file);
        std::fclose(file);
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
