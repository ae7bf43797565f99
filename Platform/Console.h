// The log consoles. Everything the engine logs goes through one of two
// consoles: the DebugConsole (the runner's trace and diagnostics) and the
// OutputConsole (error texts, variable dumps, the game's own messages).
// They sit at the bottom so that every layer can log; the console that
// collects an error report is in Files/Code/Code_Console.h.
//
// WARNING: Output takes a printf format. Text that comes from scripts or
// files must be passed as an argument ("%s"), never as the format.
#pragma once

#include <string>

#define CONSOLE_PRINTF_FORMAT __attribute__((format(printf, 2, 3)))

/// The console interface.
class tagIConsole
{
public:
    virtual ~tagIConsole() = default;
    /// True in every console of this system.
    virtual bool Available() { return true; }
    /// Writes the formatted text exactly; adds no line break.
    virtual void Output(const char* format, ...) CONSOLE_PRINTF_FORMAT = 0;
};

/// A console that writes each text where its kind goes. The output console
/// echoes it to standard output (unless the run is headless) and appends
/// it to the "-output" file when one was named. The debug console never
/// writes to standard output: it appends to the "-debugoutput" file when
/// one was named, else to the debug log in the save folder
/// (Platform/DebugLog.h). A named file is opened and closed again for
/// every text.
class TConsole final : public tagIConsole
{
public:
    constexpr explicit TConsole(bool debug) : m_debug(debug) {}
    void Output(const char* format, ...) override CONSOLE_PRINTF_FORMAT;

private:
    bool m_debug;
};

/// Longest text one Output call writes (longer texts are cut).
constexpr int CONSOLE_LINE_MAX = 4095;

/// The two process-wide consoles. Tests may point them elsewhere.
extern tagIConsole* DebugConsole;
extern tagIConsole* OutputConsole;

/// Every line of the two consoles is handed here before it is written:
/// while a debugger is connected it collects them; otherwise
/// Console_NoForward drops them.
extern void (*ConsoleForward)(const char* line);
void Console_NoForward(const char* line);

/// Writes "SUBJECT: REASON" and a line break on standard error the first
/// time this process names SUBJECT (a file that cannot be written or saved,
/// say), and nothing after that; safe from any thread.
void Console_SayOnce(const std::string& subject, const char* reason);
