// The log consoles. Everything the engine logs goes through one of two
// consoles: the DebugConsole (the runner's trace and diagnostics) and the
// OutputConsole (error texts, variable dumps, the game's own messages).
//
// WARNING: Output takes a printf format. Text that comes from scripts or
// files must be passed as an argument ("%s"), never as the format.
#pragma once

#include <cstdint>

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
/// (Files/Debug/Debug_Log.h). A named file is opened and closed again for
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

/// A console that collects its text in memory (an engine block), used to
/// build error reports piece by piece.
class TErrStreamConsole final : public tagIConsole
{
public:
    /// An empty text with room for ERR_STREAM_INITIAL_CAPACITY bytes.
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    /// Appends the formatted text (cut at ERR_STREAM_PIECE_MAX characters);
    /// the block grows as needed, the text kept.
    void Output(const char* format, ...) override CONSOLE_PRINTF_FORMAT;

    /// The collected text, NUL-terminated; valid until the next Output.
    const char* Text() const { return m_text; }
    /// Length of the collected text in bytes.
    int32_t Length() const { return m_length; }

private:
    char* m_text;
    int32_t m_capacity;
    int32_t m_length = 0;
};

constexpr int32_t ERR_STREAM_INITIAL_CAPACITY = 102400;
/// Longest text one TErrStreamConsole::Output call appends.
constexpr int32_t ERR_STREAM_PIECE_MAX = 16383;

/// The two process-wide consoles. Tests may point them elsewhere.
extern tagIConsole* DebugConsole;
extern tagIConsole* OutputConsole;
