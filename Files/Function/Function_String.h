// String built-ins: UTF-8 texts counted, indexed and edited in characters
// (Function_Utf8.h), a few of them in bytes.
//
// Indexes given by scripts count from 1; indexes and counts are rounded to
// the nearest integer, halves to even (saturating, so a huge index lies
// past the end of any text). A "strict" built-in takes exactly its
// listed arguments, the text a String with text and the numbers Reals, and
// otherwise answers its default quietly. The others read a missing or
// non-String text as no text and a non-number as 0.
#pragma once

#include "Files/Exec/Exec_Function.h"

#include <cstdint>

/// Code of the first character of a text; 0 for null or empty text.
/// Called directly by compiled code for ord.
int32_t OrdOfString(const char* text);

/// Text with every character mapped to lower (or upper) case by the wide-
/// character case tables of the user's locale (a UTF-8 one when the user's
/// locale is not), in a new engine block. Null for null.
char* String_ChangeCase(const char* text, bool upper);

/// The text printed as string_format prints a number: `decimals` digits
/// after the point in a field of `total` + `decimals` characters, in the C
/// locale. A new engine block.
char* String_FormatNumber(double value, int32_t total, int32_t decimals);

#define STRING_BUILTIN(name)                                                                                           \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

STRING_BUILTIN(F_StringLength);
STRING_BUILTIN(F_StringByteLength);
STRING_BUILTIN(F_Ord);
STRING_BUILTIN(F_Chr);
STRING_BUILTIN(F_AnsiChar);
STRING_BUILTIN(F_StringPos);
STRING_BUILTIN(F_StringCount);
STRING_BUILTIN(F_StringCopy);
STRING_BUILTIN(F_StringCharAt);
STRING_BUILTIN(F_StringOrdAt);
STRING_BUILTIN(F_StringByteAt);
STRING_BUILTIN(F_StringSetByteAt);
STRING_BUILTIN(F_StringDelete);
STRING_BUILTIN(F_StringInsert);
STRING_BUILTIN(F_StringLower);
STRING_BUILTIN(F_StringUpper);
STRING_BUILTIN(F_StringRepeat);
STRING_BUILTIN(F_StringLetters);
STRING_BUILTIN(F_StringDigits);
STRING_BUILTIN(F_StringLettersDigits);
STRING_BUILTIN(F_StringReplace);
STRING_BUILTIN(F_StringReplaceAll);
STRING_BUILTIN(F_StringFormat);

#undef STRING_BUILTIN
