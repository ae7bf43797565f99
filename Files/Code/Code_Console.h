// The console that collects an error report in memory. The log consoles
// (DebugConsole, OutputConsole) are in Platform/Console.h.
#pragma once

#include "Platform/Console.h"

#include <cstdint>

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
