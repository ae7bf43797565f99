#include "Files/Code/Code_Console.h"

#include "Platform/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

TErrStreamConsole::TErrStreamConsole()
    : m_text(static_cast<char*>(MEM_ALLOC(ERR_STREAM_INITIAL_CAPACITY))), m_capacity(ERR_STREAM_INITIAL_CAPACITY)
{}

TErrStreamConsole::~TErrStreamConsole()
{
    FreeMemory(m_text);
}

void TErrStreamConsole::Output(const char* format, ...)
{
    if (format == nullptr)
        return;

    char piece[ERR_STREAM_PIECE_MAX + 1];
    va_list args;
    va_start(args, format);
    int formatted = std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (formatted <= 0)
        return;
    int32_t length = formatted < ERR_STREAM_PIECE_MAX ? formatted : ERR_STREAM_PIECE_MAX;

    if (m_length + length + 2 >= m_capacity) {
        m_capacity += length + 1024;
        m_text = static_cast<char*>(MEM_REALLOC(m_text, static_cast<size_t>(m_capacity)));
    }
    std::memcpy(m_text + m_length, piece, static_cast<size_t>(length) + 1);
    m_length += length;
}
