#include "Files/Code/Code_Console.h"

#include "Files/Run/Run_State.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Constant-initialised, so they work from the first static constructor on.
constinit TConsole g_debugConsole(true);
constinit TConsole g_outputConsole(false);

} // namespace

tagIConsole* DebugConsole = &g_debugConsole;
tagIConsole* OutputConsole = &g_outputConsole;

void TConsole::Output(const char* format, ...)
{
    if (format == nullptr)
        return;

    char line[CONSOLE_LINE_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    if (!RunSettings.HeadlessNoEcho)
        std::fputs(line, stdout);

    bool toFile = m_debug ? RunSettings.DebugOutputToFile : RunSettings.OutputToFile;
    const std::string& fileName = m_debug ? RunSettings.DebugOutputFileName : RunSettings.OutputFileName;
    if (toFile && !fileName.empty()) {
        // A file that cannot be opened loses this line only.
        if (FILE* file = std::fopen(fileName.c_str(), "a+")) {
            std::fputs(line, file);
            std::fclose(file);
        }
    }
    std::fflush(stdout);
}
