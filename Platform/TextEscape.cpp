/*
 * Walks the text once from the front, copying printable ASCII and valid UTF-8 sequences and
 * writing the rest as escapes. Each branch of the loop moves the position by the bytes it
 * consumed, and the sequence check decides how many that is.
 */
#include "Platform/TextEscape.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 sequence at the start of `rest`, 0 when
// its first byte starts none (overlong forms, surrogates and code points
// past U+10FFFF are not valid).
size_t SequenceLength(std::string_view rest)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(rest[i]); };
    // The bounds test comes first, so a sequence cut off by the end of the text fails without a
    // read past it.
    const auto continuation = [&](size_t i) { return i < rest.size() && (byte(i) & 0xC0) == 0x80; };
    const uint8_t lead = byte(0);
    // Leads 0xC0 and 0xC1 could only start overlong forms, so they fall to the final 0 with the
    // stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2))
            return 0;
        // E0 80 80 would be an overlong U+0000, and ED A0 80 the surrogate U+D800.
        if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F))
            return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3))
            return 0;
        // F4 90 80 80 would be U+110000, one past the last code point.
        if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
            return 0;
        return 4;
    }
    return 0;
}

void AppendHex(std::string& out, uint8_t byte)
{
    constexpr char DIGITS[] = "0123456789ABCDEF";
    out += "\\x";
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 0x0F];
}

} // namespace

std::string Text_Escape(std::string_view text, TextEscapeLayout layout)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<uint8_t>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            at++;
            continue;
        }
        if ((byte == '\n' || byte == '\t') && layout == TEXT_MULTI_LINE) {
            out += static_cast<char>(byte);
            at++;
            continue;
        }
        if (byte == '\n' || byte == '\r' || byte == '\t') {
            out += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : "\\t";
            at++;
            continue;
        }
        const size_t length = byte >= 0x80 ? SequenceLength(text.substr(at)) : 0;
        // U+0080 to U+009F are the C1 controls (0xC2 0x80 to 0xC2 0x9F).
        const bool c1 = length == 2 && byte == 0xC2 && static_cast<uint8_t>(text[at + 1]) < 0xA0;
        if (length == 0 || c1) {
            // An invalid lead consumes one byte only, so the next is judged afresh: E2 41 gives
            // \xE2 and then a plain A.
            const size_t bytes = c1 ? 2 : 1;
            for (size_t i = 0; i < bytes; i++)
                AppendHex(out, static_cast<uint8_t>(text[at + i]));
            at += bytes;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}
