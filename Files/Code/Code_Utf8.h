// UTF-8 text routines: the engine's one text encoding, counted and indexed
// in characters.
//
// A character is one code point of at most 16 bits, written in one to three
// bytes. Decoding looks at the lead byte only (below 0x80 one byte, else
// three bytes when its 0x20 bit is set, else two), so any byte sequence
// decodes to something. No routine here ever moves past a text's
// terminating NUL, however malformed the bytes before it are.
//
// Texts made here are engine blocks (MemoryManager) owned by the caller.
#pragma once

#include <cstdint>

/// Reads the character at `*cursor` and moves the cursor past it. At the
/// terminating NUL it answers 0 and does not move; a sequence cut short by
/// the NUL stops on it, its missing bits taken as 0.
uint32_t Utf8_Decode(const char** cursor);

/// Writes `code` at `*cursor` and moves the cursor past it: one byte (its
/// low 7 bits) for any code up to 0x7F (negatives included), two bytes up
/// to 0x7FF, else three bytes of its low 16 bits. Writes no terminator; the
/// caller provides room for 3 bytes.
void Utf8_Encode(char** cursor, int32_t code);

/// Number of characters of a text; 0 for null.
int32_t Utf8_Length(const char* text);

/// The text `count` characters on from `text` (stopping at the NUL).
const char* Utf8_Skip(const char* text, int64_t count);

/// Compares up to `n` characters: 0 when they are equal (or both texts end
/// first), else the first unequal code of `a` minus that of `b`; a text
/// that ends counts as code 0.
int32_t Utf8_CompareN(const char* a, const char* b, int32_t n);

/// Index (from 0) of the first character of `text` at which every character
/// of `needle` matches; -1 when there is none or either text is null or
/// empty.
int32_t Utf8_Find(const char* needle, const char* text);

/// A new text of min(count, length - start) characters from character
/// `start`; empty when start is at or past the length, or count is 0 or
/// less. Null for a null text.
char* Utf8_Substring(const char* text, int64_t start, int64_t count);

/// Deletes `count` characters from character `index` (from 1) of a text in
/// place; nothing when the index is outside the text or count is 0 or less.
/// The text only shrinks.
void Utf8_DeleteAt(char* text, int64_t index, int64_t count);

/// A new text with the first (or, with `all`, every) match of `needle`
/// replaced by `replacement` (null: nothing). A null or empty needle gives
/// a copy. Null for a null text.
char* Utf8_Replace(const char* text, const char* needle, const char* replacement, bool all);
