/*
 * Turns bytes into base64 text and back, joins and narrows texts, rewrites "#" line breaks in
 * place and puts up message boxes. The functions keep no state between calls and need no order
 * among themselves. Base64 results go into buffers the caller sized, while joined and narrowed
 * texts come back as engine blocks the caller then holds. Null inputs are answered early or
 * treated as empty.
 */
#include "Files/Code/Code_Util.h"

#include "Host/Dialogs/Dialogs.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace {

constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int JOIN_MAX = 10;

// The 6-bit value of a base64 character, or -1 outside the alphabet.
int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Length of the well-formed UTF-8 sequence at `p`, or 0 when it is not one.
// Never looks past a zero byte.
int Utf8SequenceLength(const unsigned char* p)
{
    int length;
    if (p[0] < 0x80)
        return 1;
    // Leads 0xc0 and 0xc1 could only start overlong forms, and leads above 0xf4 would pass
    // U+10FFFF, so both fall through to 0.
    if (p[0] >= 0xc2 && p[0] <= 0xdf)
        length = 2;
    else if (p[0] >= 0xe0 && p[0] <= 0xef)
        length = 3;
    else if (p[0] >= 0xf0 && p[0] <= 0xf4)
        length = 4;
    else
        return 0;
    for (int i = 1; i < length; i++) {
        // A zero byte fails this test too, which ends the loop before anything behind a terminator
        // is read.
        if ((p[i] & 0xc0) != 0x80)
            return 0;
    }
    return length;
}

} // namespace

void Base64Encode(const uint8_t* bytes, int32_t count, char* output)
{
    if (output == nullptr)
        return;
    char* out = output;
    int32_t i = 0;
    for (; bytes != nullptr && i + 3 <= count; i += 3) {
        uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *out++ = BASE64_ALPHABET[(group >> 18) & 63];
        *out++ = BASE64_ALPHABET[(group >> 12) & 63];
        *out++ = BASE64_ALPHABET[(group >> 6) & 63];
        *out++ = BASE64_ALPHABET[group & 63];
    }
    // Null bytes or a count of 0 or less leave no rest, so the output becomes an empty text.
    int32_t rest = bytes != nullptr && count > i ? count - i : 0;
    if (rest > 0) {
        // The missing low bytes count as zero bits: the single byte 0x4D gives group 0x4D0000,
        // whose top two sextets are 19 and 16, so the text is "TQ==".
        uint32_t group = uint32_t{bytes[i]} << 16;
        if (rest == 2)
            group |= uint32_t{bytes[i + 1]} << 8;
        *out++ = BASE64_ALPHABET[(group >> 18) & 63];
        *out++ = BASE64_ALPHABET[(group >> 12) & 63];
        *out++ = rest == 2 ? BASE64_ALPHABET[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    // Terminated in every case: a whole number of groups too, so that an
    // output that was not zero-filled still ends where the text does.
    *out = '\0';
}

void Base64Decode(const char* text, int32_t capacity, uint8_t* output, bool terminate)
{
    if (text == nullptr || output == nullptr || capacity <= 0)
        return;

    // One byte stays reserved for the terminator, even when none is asked for.
    int32_t limit = capacity - 1;
    int32_t written = 0;
    // The cast keeps the low 8 bits, so callers pass the shifted group unmasked.
    auto put = [&](uint32_t byte) {
        if (written < limit)
            output[written++] = static_cast<uint8_t>(byte);
    };

    uint32_t group = 0;
    int filled = 0;
    for (const char* p = text; *p != '\0' && *p != '='; p++) {
        int value = Base64Value(*p);
        if (value < 0)
            break;
        group = (group << 6) | static_cast<uint32_t>(value);
        if (++filled == 4) {
            put(group >> 16);
            put(group >> 8);
            put(group);
            group = 0;
            filled = 0;
        }
    }
    if (filled > 0) {
        // Moves a short group up to where a full one would sit. For "TQ" the group is 0x4D0 with 2
        // characters filled; shifted by 12 it is 0x4D0000, and the loop puts the one byte 0x4D. A
        // lone leftover character gives no byte.
        group <<= 6 * (4 - filled);
        for (int k = 0; k < filled - 1; k++)
            put(group >> (16 - 8 * k));
    }
    if (terminate)
        output[written] = 0;
}

void ShowMessageBox(const char* text)
{
    Hook_LeaveFullscreen();
    IDialogHost* host = RunSettings.HeadlessNoDialogs ? Dialogs_HeadlessHost() : Dialogs_Host();
    host->ShowMessageBox(Hook_WindowCaption(), text != nullptr ? text : "");
}

char* JoinStrings(char* destination, const char* s1, const char* s2, const char* s3, const char* s4, const char* s5,
                  const char* s6, const char* s7, const char* s8, const char* s9, const char* s10)
{
    const char* given[JOIN_MAX] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10};
    std::string_view parts[JOIN_MAX];
    int partCount = 0;
    size_t total = 0;
    for (const char* text : given) {
        if (text != nullptr && text[0] != '\0') {
            parts[partCount] = text;
            total += parts[partCount].size();
            partCount++;
        }
    }
    // Null here does not mean the destination was released: the caller still holds that block.
    if (partCount == 0)
        return nullptr;

    // A text that lies in the destination block is copied out first: the
    // block may move, and writing the first texts would overwrite it.
    std::string saved[JOIN_MAX];
    if (destination != nullptr) {
        const char* blockStart = destination;
        const char* blockEnd = destination + MemoryManager::GetSize(destination);
        // std::less orders pointers into unrelated blocks, which the plain operators do not
        // guarantee.
        std::less<const char*> before;
        for (int i = 0; i < partCount; i++) {
            const char* at = parts[i].data();
            if (!before(at, blockStart) && before(at, blockEnd)) {
                saved[i] = parts[i];
                parts[i] = saved[i];
            }
        }
    }

    // From here on the old destination pointer must not be used; parts that lay in it now view
    // their saved copies.
    char* result = static_cast<char*>(MEM_REALLOC(destination, total + 1));
    char* out = result;
    for (int i = 0; i < partCount; i++) {
        std::memcpy(out, parts[i].data(), parts[i].size());
        out += parts[i].size();
    }
    *out = '\0';
    return result;
}

char* WideToNarrow(const char16_t* text)
{
    if (text == nullptr)
        return nullptr;
    size_t units = 0;
    while (text[units] != 0)
        units++;
    // The loop below writes no terminator, so the extra last byte has to come zeroed from this
    // allocation.
    auto* narrow = static_cast<char*>(MEM_ALLOC(units + 1));
    // Unit 0x0141 becomes 0x41, "A"; a unit whose low byte is 0 ends the narrow text early.
    for (size_t i = 0; i < units; i++)
        narrow[i] = static_cast<char>(text[i] & 0xff);
    return narrow;
}

int32_t ConvertHashNewlines(char* text)
{
    if (text == nullptr)
        return 0;

    auto* in = reinterpret_cast<unsigned char*>(text);
    unsigned char* out = in;
    int32_t characters = 0;
    bool afterBackslash = false;
    while (*in != 0) {
        if (*in == '#') {
            // The backslash was already copied and counted, so the count stays as it is: `a\#b#c`
            // becomes a, #, b, carriage return, c and answers 5.
            if (afterBackslash) {
                out[-1] = '#'; // the backslash written last becomes the "#"
            } else {
                *out++ = '\r';
                characters++;
            }
            // An escape covers one "#" only: in `\##` the second still becomes a carriage return.
            afterBackslash = false;
            in++;
            continue;
        }
        // Backslashes do not escape each other: of two before a "#", the first stays and the
        // second is replaced.
        afterBackslash = *in == '\\';
        // Output never runs ahead of input, so copying in place is safe.
        int length = Utf8SequenceLength(in);
        // A malformed byte still has to advance the input, or the loop would never end.
        if (length == 0)
            length = 1;
        for (int i = 0; i < length; i++)
            *out++ = *in++;
        characters++;
    }
    *out = 0;
    return characters;
}

size_t BoundedStrLen(const char* bytes, size_t n)
{
    if (bytes == nullptr)
        return 0;
    // The bytes need no terminator within the first n; without a zero there the answer is n.
    const void* zero = std::memchr(bytes, 0, n);
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : n;
}

bool NeedsVertexConversion()
{
    return false;
}
