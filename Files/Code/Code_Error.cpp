#include "Files/Code/Code_Error.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Value.h"
#include "Files/Debug/Debug_State.h"
#include "Files/Run/Run_State.h"
#include "Platform/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

char* LastErrorText = nullptr;
bool ErrorPending = false;
bool FatalErrorSeen = false;
char* ErrorLastText = nullptr;
bool ErrorOccurred = false;

namespace {

constexpr size_t RUN_ERROR_MAX = 1023;

std::vector<FatalExitHook>& FatalExitHooks()
{
    static std::vector<FatalExitHook> hooks;
    return hooks;
}

} // namespace

void ReportError(const char* message, bool fatal)
{
    const char* prefix = fatal ? "FATAL " : "";
    char* text = ConcatStrings(prefix, message);
    if (!FatalErrorSeen)
        ShowError(text, fatal);
    FreeMemory(text);
}

void ShowError(const char* text, bool abort)
{
    if (FatalErrorSeen)
        return;

    // Keep the text for error_last, reusing its block when big enough.
    if (text == nullptr) {
        FreeMemory(ErrorLastText);
        ErrorLastText = nullptr;
    } else {
        size_t length = std::strlen(text) + 1;
        if (ErrorLastText == nullptr || MemoryManager::GetSize(ErrorLastText) < length) {
            FreeMemory(ErrorLastText);
            ErrorLastText = static_cast<char*>(MEM_ALLOC(length));
        }
        std::memcpy(ErrorLastText, text, length);
    }

    if (!Debug_WatchEvaluating)
        OutputConsole->Output("ERROR!!! :: %s\n", text != nullptr ? text : "");
    ErrorOccurred = true;

    if (abort) {
        FatalErrorSeen = true;
        PendingRoom = PENDING_ROOM_ABORT;
    }
}

void RunError(const char* format, ...)
{
    if (Debug_WatchEvaluating) {
        ErrorPending = true;
        return;
    }

    char message[RUN_ERROR_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    ReportError(message, true);

    // A game started by another one ends normally, back to its caller.
    if (ReturnOnExit) {
        PendingRoom = PENDING_ROOM_END_GAME;
        return;
    }
    ExitAfterFatalError(FATAL_ERROR_EXIT_CODE);
}

void AddFatalExitHook(FatalExitHook hook)
{
    FatalExitHooks().push_back(hook);
}

void ExitAfterFatalError(int exitCode)
{
    // A hook that fails fatally itself must not run the hooks again.
    static bool exiting = false;
    if (!exiting) {
        exiting = true;
        for (FatalExitHook hook : FatalExitHooks())
            hook();
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
