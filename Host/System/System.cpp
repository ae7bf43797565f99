/*
 * Gives the engine its clock, sleep, folders, environment, stack limit and memory mappings on
 * Linux. Reading the time and sleeping share one replaceable test clock. The program-byte
 * functions work in order: System_MapProgramBytes finds where loaded bytes lie in the executable
 * and returns a private writable view of them, System_ReleaseUnwrittenProgramBytes can then drop
 * the view's unmodified pages, and System_UnmapProgramBytes ends it. The last two need the pointer
 * the first returned, with the same size.
 */
#include "Host/System/System.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <link.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A null member means the real clock. Each member is tested separately, so one can be replaced
// without the other.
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
    // An unknown home stays empty, since joining it would yield a path at the root such as
    // "/.config".
    return home.empty() ? "" : home + "/" + fallback;
}

// Where bytes of the program's image lie in its file.
struct FileSpan
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    bool found = false;
    off_t offset = 0;
};

// The first object dl_iterate_phdr reports is the program itself; its
// loaded segments name the file offset of every byte they take from it.
int FindInProgram(dl_phdr_info* info, size_t, void* data)
{
    auto* span = static_cast<FileSpan*>(data);
    const auto address = reinterpret_cast<uintptr_t>(span->bytes);
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        // Comparing by subtraction, after address < start is ruled out, avoids wraparound. With
        // p_filesz 0x1000 and an address 0x300 into the segment, at most 0xD00 bytes fit. Using
        // p_filesz leaves out zero-filled memory that has no bytes in the file.
        if (segment.p_type != PT_LOAD || address < start || address - start > segment.p_filesz ||
            span->size > segment.p_filesz - (address - start))
            continue;
        span->offset = static_cast<off_t>(segment.p_offset + (address - start));
        span->found = true;
    }
    return 1; // the program only
}

uintptr_t PageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<uintptr_t>(size) : 4096;
}

} // namespace

uint64_t System_Microseconds()
{
    if (g_testClock.now != nullptr)
        return g_testClock.now();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Two seconds and 3500 nanoseconds give 2000003; the fraction is cut off.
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
    // nanosleep writes the time left back into wait, so a signal resumes the remainder instead of
    // restarting the whole sleep.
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
        // readlink adds no terminator, so the string is built from the returned length.
        ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
        return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    }();
    return path;
}

std::string System_ProgramFolder()
{
    const std::string& path = System_ProgramPath();
    size_t slash = path.rfind('/');
    // The slash is kept: "/opt/game/run" gives "/opt/game/", ready for a file name to be appended.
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
    // pthread_getattr_np may allocate inside the attributes, so they are destroyed whether or not
    // the stack query succeeded.
    pthread_attr_destroy(&attributes);
    return failed != 0 ? 0 : reinterpret_cast<uintptr_t>(lowest);
}

void System_PreferLargePages(void* data, size_t bytes)
{
    constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(data);
    // The start rounds up and the end down, so only whole 2 MiB pages inside the block are
    // advised. A 5 MiB block starting at 3 MiB gets 4 to 8 MiB; a block holding none is left
    // alone.
    const uintptr_t first = (start + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const uintptr_t end = (start + bytes) & ~(LARGE_PAGE - 1);
    if (data != nullptr && end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

uint8_t* System_MapProgramBytes(const void* bytes, size_t size)
{
    FileSpan span{static_cast<const uint8_t*>(bytes), size};
    if (bytes == nullptr || size == 0)
        return nullptr;
    dl_iterate_phdr(FindInProgram, &span);
    if (!span.found)
        return nullptr;
    const int file = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return nullptr;
    // The mapping starts on the page that holds the first byte.
    const auto lead = static_cast<size_t>(static_cast<uintptr_t>(span.offset) % PageSize());
    // mmap needs a page-aligned offset. With 4096-byte pages, offset 0x2345 has lead 0x345, so the
    // mapping starts at 0x2000 and the caller's pointer lies 0x345 into it. MAP_PRIVATE keeps
    // writes out of the executable.
    void* mapping = mmap(nullptr, size + lead, PROT_READ | PROT_WRITE, MAP_PRIVATE, file, span.offset - lead);
    // The mapping outlives the descriptor.
    close(file);
    if (mapping == MAP_FAILED)
        return nullptr;
    return static_cast<uint8_t*>(mapping) + lead;
}

void System_ReleaseUnwrittenProgramBytes(uint8_t* view, size_t size)
{
    if (view == nullptr || size == 0)
        return;
    // The page map says of each page whether it is present and whether it
    // is still the file's (bit 61) rather than a private copy made when it
    // was written: only those may go, since the file gives them back.
    const int map = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (map < 0)
        return;
    const uintptr_t page = PageSize();
    const uintptr_t first = reinterpret_cast<uintptr_t>(view) / page;
    // Rounds up so that a partly covered last page is included.
    const uintptr_t end = (reinterpret_cast<uintptr_t>(view) + size + page - 1) / page;
    constexpr uint64_t PRESENT = uint64_t{1} << 63, FILE_PAGE = uint64_t{1} << 61;
    uint64_t entries[512];
    uintptr_t runStart = 0, runEnd = 0; // pages to give back, [runStart, runEnd)
    auto giveBack = [&]() {
        if (runEnd > runStart)
            madvise(reinterpret_cast<void*>(runStart * page), (runEnd - runStart) * page, MADV_DONTNEED);
        runStart = runEnd = 0;
    };
    for (uintptr_t at = first; at < end;) {
        const size_t want = std::min<uintptr_t>(end - at, std::size(entries));
        // The page map holds one 8-byte entry per page, indexed by page number: page 0x12 is at
        // offset 0x90. A short read is fine, as the loop advances by the entries received.
        const ssize_t got = pread(map, entries, want * sizeof(uint64_t), static_cast<off_t>(at * sizeof(uint64_t)));
        if (got <= 0 || got % sizeof(uint64_t) != 0)
            break;
        for (size_t i = 0; i < static_cast<size_t>(got) / sizeof(uint64_t); i++, at++) {
            if ((entries[i] & (PRESENT | FILE_PAGE)) != (PRESENT | FILE_PAGE)) {
                giveBack();
                continue;
            }
            // runEnd equals at only when the previous page joined the run. If pages 5, 6 and 8
            // qualify but 7 was written, [5, 7) is given back at page 7 and [8, 9) after the loop.
            if (runEnd != at)
                runStart = at;
            runEnd = at + 1;
        }
    }
    giveBack();
    close(map);
}

void System_UnmapProgramBytes(uint8_t* view, size_t size)
{
    if (view == nullptr)
        return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(view);
    // The mapping began on a page boundary, so the address alone yields the lead that was added
    // when mapping.
    const uintptr_t lead = address % PageSize();
    munmap(reinterpret_cast<void*>(address - lead), size + lead);
}
