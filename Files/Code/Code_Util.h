// Small services many modules share: base64 text, the message box, joining
// texts, narrowing wide text, the "#" line breaks of script strings, a
// bounded string length and a platform query.
#pragma once

#include <cstddef>
#include <cstdint>

/// Writes the base64 text (RFC 4648 alphabet, "=" padding) of `count`
/// bytes into `output`, NUL-terminated. The output must hold 4 characters
/// for every started 3 bytes, plus 1.
void Base64Encode(const uint8_t* bytes, int32_t count, char* output);

/// Decodes base64 `text` into `output`, stopping at "=", the end of the
/// text or the first character outside the alphabet (white space and line
/// breaks included). A final group of k characters gives k - 1 bytes. At
/// most capacity - 1 bytes are written, the rest dropped; with `terminate`
/// a zero byte follows them. Callers size the output at
/// (text length) * 3 / 4 + 4 bytes.
void Base64Decode(const char* text, int32_t capacity, uint8_t* output, bool terminate);

/// Shows `text` (UTF-8) in a modal message box titled with the window
/// caption, after leaving full screen; returns when the user closes it.
/// Headless, or without a display, the text goes to standard error.
void ShowMessageBox(const char* text);

/// Joins the non-null, non-empty texts among s1..s10 in order into
/// `destination` (an engine block or null), grown to their total length
/// plus 1, and answers it. A text may be (or lie in) the destination
/// itself. With nothing to join the answer is null and the destination is
/// left as it was.
char* JoinStrings(char* destination, const char* s1, const char* s2 = nullptr, const char* s3 = nullptr,
                  const char* s4 = nullptr, const char* s5 = nullptr, const char* s6 = nullptr,
                  const char* s7 = nullptr, const char* s8 = nullptr, const char* s9 = nullptr,
                  const char* s10 = nullptr);

/// A new engine block with the low byte of every UTF-16 unit of `text` and
/// a terminator (only ASCII survives unchanged); null gives null.
char* WideToNarrow(const char16_t* text);

/// Rewrites a script string in place: each "#" becomes a carriage return,
/// and "\#" becomes a plain "#" (the backslash dropped). Answers the number
/// of characters (code points) left; null answers 0. Bytes that are not
/// well-formed UTF-8 are kept as they are, one character each.
int32_t ConvertHashNewlines(char* text);

/// The position of the first zero byte among the first `n` bytes, or `n`.
size_t BoundedStrLen(const char* bytes, size_t n);

/// True when vertex data must have its byte order reversed between script
/// buffers and vertex buffers; never on this platform.
bool NeedsVertexConversion();
