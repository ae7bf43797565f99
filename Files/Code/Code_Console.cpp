#include "Files/Code/Code_Console.h"

#include "Files/Debug/Debug_Log.h"
#include "Files/Debug/Debug_State.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

void TConsole::Output(const char* format, ...)
{
    if (format == nullptr)
        return;

    char line[CONSOLE_LINE_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    Debug_OutputForward(line);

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

TErrStreamConsole::TErrStreamConsole()
    : m_text(static_cast<char*>(MEM_ALLOC(ERR_STREAM_INITIAL_CAPACITY))), m_capacity(ERR_STREAM_INITIAL_CAPACITY)
{}

TErrStreamConsole::~TErrStreamConsole()
{
    FreeMemory(m_text);
}

void TErrStreamConsole::Output(const char* format, ...)
{
    if (format == nullptr)
        return;

    char piece[ERR_STREAM_PIECE_MAX + 1];
    va_list args;
    va_start(args, format);
    int formatted = std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (formatted <= 0)
        return;
    int32_t length = formatted < ERR_STREAM_PIECE_MAX ? formatted : ERR_STREAM_PIECE_MAX;

    if (m_length + length + 2 >= m_capacity) {
        m_capacity += length + 1024;
        m_text = static_cast<char*>(MEM_REALLOC(m_text, static_cast<size_t>(m_capacity)));
    }
    std::memcpy(m_text + m_length, piece, static_cast<size_t>(length) + 1);
    m_length += length;
}
