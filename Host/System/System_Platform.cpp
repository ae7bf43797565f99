/*
 * Answers each query afresh from the C library or the kernel and keeps nothing between calls. A
 * query that fails gives a plain fallback (-1, the empty text or false) rather than an error.
 */
#include "Host/System/System_Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/resource.h>
#include <sys/utsname.h>

namespace {

constexpr const char* MACHINE_ID_FILE = "/etc/machine-id";
// A machine id is 32 hex digits; anything far longer is not one.
constexpr size_t MACHINE_ID_MAX = 1024;

} // namespace

int32_t System_KernelVersion()
{
    utsname names{};
    if (uname(&names) != 0)
        return -1;
    // The release reads "major.minor.patch-extra"; only the first two count.
    char* end = nullptr;
    long major = std::strtol(names.release, &end, 10);
    // "6.8.0-45" passes because strtol stops at the first '.'. The two upper limits make 32767 *
    // 65536 + 65535 the largest answer, which is exactly the greatest int32_t.
    if (end == names.release || *end != '.' || major < 0 || major > 32767)
        return -1;
    const char* minorText = end + 1;
    long minor = std::strtol(minorText, &end, 10);
    if (end == minorText || minor < 0 || minor > 65535)
        return -1;
    // Release 6.8 gives 6 * 65536 + 8 = 393224, so versions compare as plain numbers.
    return static_cast<int32_t>(major * 65536 + minor);
}

std::string System_MachineId()
{
    // The "e" closes the file on exec, so a program started meanwhile does not inherit it.
    std::FILE* file = std::fopen(MACHINE_ID_FILE, "re");
    if (file == nullptr)
        return "";
    char buffer[MACHINE_ID_MAX + 1] = {};
    size_t got = std::fread(buffer, 1, MACHINE_ID_MAX, file);
    std::fclose(file);
    std::string id(buffer, got);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
        id.pop_back();
    return id;
}

std::string System_LocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to the empty text counts as unset, and the next one is asked.
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return "";
}

bool System_NetworkConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool connected = false;
    for (const ifaddrs* entry = list; entry != nullptr && !connected; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, which must be skipped before its
        // family is read.
        if (entry->ifa_addr == nullptr)
            continue;
        const unsigned flags = entry->ifa_flags;
        const int family = entry->ifa_addr->sa_family;
        connected = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0 &&
                    (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return connected;
}

bool System_SetNiceness(int32_t niceness)
{
    // On Linux the niceness of PRIO_PROCESS 0 is the calling thread's.
    errno = 0;
    return setpriority(PRIO_PROCESS, 0, niceness) == 0;
}
