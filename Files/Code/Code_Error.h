// Error state, error reports and the fatal-error exit of the script runtime.
#pragma once

/// The last compile or execution error text (engine block or null).
extern char* LastErrorText;
/// Keeps only the first error until an entry point clears it.
extern bool ErrorPending;
/// Set by the first fatal or aborted error; ShowError then ignores everything.
extern bool FatalErrorSeen;
/// Text of the last shown error (engine block or null), for error_last.
extern char* ErrorLastText;
/// Set by every shown error, for error_occurred.
extern bool ErrorOccurred;

/// Builds the report of an error and shows it (ShowError). Fatal reports
/// carry the "FATAL " prefix.
void ReportError(const char* message, bool fatal);

/// Shows an error to the user and logs it; with `abort` (or once the user
/// chooses to abort) the game ends at the end of the frame.
void ShowError(const char* text, bool abort);

/// The fatal run-time error of compiled code and of the value conversions:
/// the message (printf-formatted, at most 1023 characters) is reported as a
/// fatal error, then the process ends with exit code 1 after the fatal-exit
/// hooks. When this run was started by another game the game ends instead
/// and RunError returns; during a debugger watch only ErrorPending is set.
void RunError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Exit code of a process ended by a fatal run-time error.
constexpr int FATAL_ERROR_EXIT_CODE = 1;

/// A routine that saves what must survive a fatal error (high scores,
/// settings, the achievement cache).
using FatalExitHook = void (*)();

/// Adds a hook run once, in the order added, before a fatal-error exit.
void AddFatalExitHook(FatalExitHook hook);

/// Runs the fatal-exit hooks, flushes the standard streams and ends the
/// process with `exitCode`.
[[noreturn]] void ExitAfterFatalError(int exitCode);
