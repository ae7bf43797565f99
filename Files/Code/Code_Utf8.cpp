/*
 * Reads, measures, searches and edits zero-terminated UTF-8 text by character instead of by byte.
 * Utf8_Decode is the base: it moves a cursor over one character, and the length, skip, compare and
 * find routines step with it. The editing routines use those steps to find byte positions, then
 * move or copy the bytes as they stand. Substring and replace answer new engine blocks, while
 * deletion works in the caller's buffer.
 */
#include "Files/Code/Code_Utf8.h"

#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {

// A new engine block holding `length` bytes of `bytes` and a terminator.
char* CopyBytes(const char* bytes, size_t length)
{
    auto* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

// Appends `length` bytes to a growing text, keeping it terminated.
void AppendBytes(TextBuffer* buffer, const char* bytes, size_t length)
{
    // The extra byte is for the terminator, which `used` does not count.
    size_t need = buffer->used + length + 1;
    if (buffer->capacity < need) {
        // Doubling keeps reallocations rare over many small appends; a piece too big for that gets
        // exactly what it needs.
        size_t grown = buffer->capacity * 2 > need ? buffer->capacity * 2 : need;
        buffer->start = static_cast<char*>(MEM_REALLOC(buffer->start, grown));
        buffer->capacity = grown;
    }
    std::memcpy(buffer->start + buffer->used, bytes, length);
    buffer->used += length;
    buffer->start[buffer->used] = '\0';
}

} // namespace

uint32_t Utf8_Decode(const char** cursor)
{
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    uint32_t lead = p[0];
    // The cursor stays on the terminator, so repeated reads at the end keep answering 0.
    if (lead == 0)
        return 0;
    if (lead < 0x80) {
        *cursor += 1;
        return lead;
    }

    // The continuation bytes are read only up to the terminator: a sequence
    // cut short stops on the NUL so that the next read ends the text.
    int continuations = (lead & 0x20) != 0 ? 2 : 1;
    // Keeps the payload bits of the lead byte. The bytes E2 82 AC start with 2, grow to 0x82 and
    // end as 0x20AC.
    uint32_t code = continuations == 2 ? (lead & 0x0f) : (lead & 0x1f);
    int used = 1;
    for (int i = 0; i < continuations; i++) {
        uint32_t next = p[used];
        if (next == 0) {
            // Missing bytes count as zero bits: E2 82 before the terminator gives 0x2080.
            code <<= 6 * (continuations - i);
            break;
        }
        code = (code << 6) | (next & 0x3f);
        used++;
    }
    *cursor += used;
    return code & 0xffff;
}

// Writes one to three bytes and no terminator, so the caller provides the room and ends the text.
// Codes above 0xffff lose their high bits.
void Utf8_Encode(char** cursor, int32_t code)
{
    auto* p = reinterpret_cast<unsigned char*>(*cursor);
    if (code <= 0x7f) {
        p[0] = static_cast<unsigned char>(code & 0x7f);
        *cursor += 1;
    } else if (code <= 0x7ff) {
        p[0] = static_cast<unsigned char>(0xc0 | (code >> 6));
        p[1] = static_cast<unsigned char>(0x80 | (code & 0x3f));
        *cursor += 2;
    } else {
        auto low = static_cast<uint32_t>(code) & 0xffff;
        p[0] = static_cast<unsigned char>(0xe0 | (low >> 12));
        p[1] = static_cast<unsigned char>(0x80 | ((low >> 6) & 0x3f));
        p[2] = static_cast<unsigned char>(0x80 | (low & 0x3f));
        *cursor += 3;
    }
}

int32_t Utf8_Length(const char* text)
{
    if (text == nullptr)
        return 0;
    int32_t count = 0;
    while (*text != '\0') {
        Utf8_Decode(&text);
        count++;
    }
    return count;
}

// A count of zero or less answers `text` itself, and a count past the end answers the terminator.
const char* Utf8_Skip(const char* text, int64_t count)
{
    while (count > 0 && *text != '\0') {
        Utf8_Decode(&text);
        count--;
    }
    return text;
}

int32_t Utf8_CompareN(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        auto codeA = static_cast<int32_t>(Utf8_Decode(&a));
        auto codeB = static_cast<int32_t>(Utf8_Decode(&b));
        if (codeA != codeB)
            return codeA - codeB;
        // Both texts ended together; stopping here keeps the loop from running on to `n`. If only
        // one ends, the codes differ and the return above has already answered.
        if (codeA == 0)
            break;
    }
    return 0;
}

// The index counts characters from 0, so "b" in "abc" is at 1. An empty needle is never found.
int32_t Utf8_Find(const char* needle, const char* text)
{
    if (needle == nullptr || text == nullptr || *needle == '\0' || *text == '\0')
        return -1;
    int32_t needleLength = Utf8_Length(needle);
    for (int32_t index = 0; *text != '\0'; index++) {
        if (Utf8_CompareN(text, needle, needleLength) == 0)
            return index;
        Utf8_Decode(&text);
    }
    return -1;
}

char* Utf8_Substring(const char* text, int64_t start, int64_t count)
{
    if (text == nullptr)
        return nullptr;
    // A negative start becomes 0 without shortening the count: start -2 and count 3 on "hello"
    // give "hel".
    const char* first = Utf8_Skip(text, start < 0 ? 0 : start);
    const char* end = Utf8_Skip(first, count);
    // NOTE: characters are copied as the bytes they came from, so text that
    // is not well formed comes out unchanged rather than re-encoded larger.
    return CopyBytes(first, static_cast<size_t>(end - first));
}

// Positions count from 1: index 2 and count 1 turn "abc" into "ac".
void Utf8_DeleteAt(char* text, int64_t index, int64_t count)
{
    if (text == nullptr || index < 1 || count <= 0)
        return;
    char* from = const_cast<char*>(Utf8_Skip(text, index - 1));
    if (*from == '\0')
        return;
    const char* rest = Utf8_Skip(from, count);
    // The ranges overlap, hence memmove; the extra byte brings the terminator along.
    std::memmove(from, rest, std::strlen(rest) + 1);
}

char* Utf8_Replace(const char* text, const char* needle, const char* replacement, bool all)
{
    if (text == nullptr)
        return nullptr;

    TextBuffer result;
    AppendBytes(&result, "", 0);
    int32_t needleLength = Utf8_Length(needle);
    const char* rest = text;
    for (;;) {
        // The search goes on behind each match in the source, so inserted text is never searched
        // again. A null or empty needle ends the loop at once and yields a plain copy.
        int32_t found = Utf8_Find(needle, rest);
        if (found < 0)
            break;
        const char* match = Utf8_Skip(rest, found);
        AppendBytes(&result, rest, static_cast<size_t>(match - rest));
        // A null replacement removes the matches.
        if (replacement != nullptr)
            AppendBytes(&result, replacement, std::strlen(replacement));
        rest = Utf8_Skip(match, needleLength);
        if (!all || *rest == '\0')
            break;
    }
    AppendBytes(&result, rest, std::strlen(rest));
    return result.start;
}
