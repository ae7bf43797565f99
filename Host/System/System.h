// The operating-system basics the runner needs: a monotonic microsecond
// clock (which tests replace so that steps take no wall time), sleeping,
// the program's own path, the user's data and configuration folders, the
// extent of the calling thread's stack, and private views of bytes the
// program file carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Microseconds on the monotonic clock (or the installed test clock).
uint64_t System_Microseconds();
/// Sleeps `milliseconds` (nothing for 0 or less); with a test clock
/// installed, advances it instead.
void System_SleepMilliseconds(int64_t milliseconds);

/// A clock for tests: answers the time; `advance` is called by sleeps.
struct SystemTestClock
{
    uint64_t (*now)() = nullptr;
    void (*sleep)(int64_t milliseconds) = nullptr;
};
/// Installs a test clock; both entries null restore the real clock.
void System_SetTestClock(SystemTestClock clock);

/// The program file's full path (cached).
const std::string& System_ProgramPath();
/// The folder of the program file, with a trailing '/'.
std::string System_ProgramFolder();
/// $XDG_DATA_HOME, or ~/.local/share; "" when no home is known.
std::string System_DataHome();
/// $XDG_CONFIG_HOME, or ~/.config; "" when no home is known.
std::string System_ConfigHome();
/// The text of an environment variable, or null.
const char* System_GetEnvironment(const char* name);

/// The lowest address the calling thread's stack may grow down to, or 0
/// when the system does not tell.
uintptr_t System_StackFloor();

/// A hint for a large buffer about to be filled at once (a decoded image):
/// the system may back the whole 2 MB pages inside it with large pages,
/// which take a fiftieth of the page faults. Nothing happens where it
/// cannot; the buffer stays the caller's as it was.
void System_PreferLargePages(void* data, size_t bytes);

/// A private, writable view of the `size` bytes at `bytes`, which the
/// program file carries in its image (data embedded in the program): the
/// view reads the file's pages where the image does, and a page of it is
/// copied only when it is first written, so data that is mostly read is
/// held once. What the view's owner writes stays in the view. Null when
/// the bytes are not the program file's or cannot be mapped; release the
/// view with System_UnmapProgramBytes.
[[nodiscard]] uint8_t* System_MapProgramBytes(const void* bytes, size_t size);
/// Releases a view System_MapProgramBytes made of `size` bytes.
void System_UnmapProgramBytes(uint8_t* view, size_t size);
/// Gives back the pages of such a view that still hold the file's bytes:
/// they leave the process's resident memory and are read from the file
/// again when next touched, with the same bytes. Pages the view's owner
/// wrote are kept as they are. Nothing happens where the system cannot
/// tell the two apart.
void System_ReleaseUnwrittenProgramBytes(uint8_t* view, size_t size);
