/*
 * Routes log text into an open file or, while none is open, into a bounded string. Switching
 * folders closes the old file before the new one is opened, and only a successful open drains the
 * string, so after a failed switch later text is held for the next try.
 */
#include "Platform/DebugLog.h"

#include <cstdio>
#include <set>
#include <string_view>

namespace {

std::string g_held;
std::string g_path;
std::FILE* g_file = nullptr;
std::set<std::string> g_started; // the logs this process has emptied

void Close()
{
    if (g_file != nullptr)
        std::fclose(g_file);
    g_file = nullptr;
    g_path.clear();
}

} // namespace

void DebugLog_Write(const char* text)
{
    if (text == nullptr)
        return;
    if (g_file == nullptr) {
        std::string_view line(text);
        // A text that would pass the limit is dropped whole, yet a shorter later one may still
        // fit.
        if (g_held.size() + line.size() <= DEBUG_LOG_HELD_MAX)
            g_held += line;
        return;
    }
    std::fputs(text, g_file);
    std::fflush(g_file);
}

void DebugLog_SetFolder(const std::string& folder)
{
    const std::string path = folder.empty() ? std::string() : folder + DEBUG_LOG_NAME;
    if (path == g_path && g_file != nullptr)
        return;
    Close();
    if (path.empty())
        return;
    const bool first = g_started.insert(path).second;
    g_file = std::fopen(path.c_str(), first ? "w" : "a");
    if (g_file == nullptr)
        return; // a folder that cannot be written: lines stay held
    g_path = path;
    std::fputs(g_held.c_str(), g_file);
    std::fflush(g_file);
    g_held.clear();
    g_held.shrink_to_fit();
}

const std::string& DebugLog_Path()
{
    return g_path;
}
