/*
 * Writes the start-up lines through one process-wide file handle. While that handle is null,
 * marking a step does nothing.
 */
#include "Linux/Linux_StartupLog.h"

#include "Files/Graphics_API/Graphics_Frame.h"
#include "Host/System/System.h"

#include <chrono>
#include <cstdio>

namespace {

std::FILE* g_log = nullptr;
bool g_opened = false;

void NoteFirstPresent()
{
    // Unhooked first, so later frames add no further "present" line.
    GR_D3D_WatchPresents(nullptr);
    StartupLog_Mark("present");
}

} // namespace

void StartupLog_Open()
{
    if (g_opened)
        return;
    // Set before anything can fail, so a second call neither retries nor empties a log in use.
    g_opened = true;
    const char* path = System_GetEnvironment("BRIMBOLT_STARTUP_LOG");
    if (path == nullptr || path[0] == '\0')
        return;
    g_log = std::fopen(path, "w");
    if (g_log != nullptr)
        GR_D3D_WatchPresents(NoteFirstPresent);
}

void StartupLog_Mark(const char* step)
{
    if (g_log == nullptr)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    std::fprintf(g_log, "%s %lld\n", step, static_cast<long long>(nanoseconds));
    // Flushed per line, so the steps reached survive an abrupt end.
    std::fflush(g_log);
}
