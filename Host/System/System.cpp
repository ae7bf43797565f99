#include "Host/System/System.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <pwd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

SystemTestClock g_testClock;

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;
    if (const passwd* entry = getpwuid(getuid()))
        if (entry->pw_dir != nullptr)
            return entry->pw_dir;
    return "";
}

// An XDG base folder: the variable when it holds an absolute path, else
// the fallback under the home folder.
std::string XdgFolder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    std::string home = HomeFolder();
    return home.empty() ? "" : home + "/" + fallback;
}

} // namespace

uint64_t System_Microseconds()
{
    if (g_testClock.now != nullptr)
        return g_testClock.now();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

void System_SleepMilliseconds(int64_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    if (g_testClock.sleep != nullptr) {
        g_testClock.sleep(milliseconds);
        return;
    }
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void System_SetTestClock(SystemTestClock clock)
{
    g_testClock = clock;
}

const std::string& System_ProgramPath()
{
    static const std::string path = [] {
        char buffer[PATH_MAX + 1];
        ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
        return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    }();
    return path;
}

std::string System_ProgramFolder()
{
    const std::string& path = System_ProgramPath();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string System_DataHome()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string System_ConfigHome()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

const char* System_GetEnvironment(const char* name)
{
    return name != nullptr ? std::getenv(name) : nullptr;
}

uintptr_t System_StackFloor()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    void* lowest = nullptr;
    size_t size = 0;
    int failed = pthread_attr_getstack(&attributes, &lowest, &size);
    pthread_attr_destroy(&attributes);
    return failed != 0 ? 0 : reinterpret_cast<uintptr_t>(lowest);
}

void System_PreferLargePages(void* data, size_t bytes)
{
    constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t first = (start + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const uintptr_t end = (start + bytes) & ~(LARGE_PAGE - 1);
    if (data != nullptr && end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}
