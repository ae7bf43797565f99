#include "Files/Function/Function_String.h"

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Utf8.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Function/Function_Math.h"
#include "Platform/MemoryManager.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <wctype.h>

namespace {

// A String value that owns `text` (an engine block, or null).
ScriptValue OwnedString(char* text)
{
    ScriptValue v;
    v.str = text;
    v.kind = VALUE_STRING;
    return v;
}

// A new engine block of `length` bytes from `bytes`, terminated.
char* NewText(const char* bytes, size_t length)
{
    auto* text = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(text, bytes, length);
    text[length] = '\0';
    return text;
}

// The arguments of a strict built-in: exactly `count` of them, the first a
// String with text, the rest Reals (whole kind words compared).
bool StrictArgs(int argc, const ScriptValue* args, int count)
{
    if (argc != count || args[0].kind != VALUE_STRING || args[0].str == nullptr)
        return false;
    for (int i = 1; i < count; i++)
        if (args[i].kind != VALUE_REAL)
            return false;
    return true;
}

// A script's index or count rounded (halves to even), saturating at the
// ends of the 32-bit range so that a huge index stays past the end of any
// text; NaN gives 0.
int32_t RoundIndex(double value)
{
    return RoundClamped(value, INT32_MIN, INT32_MAX);
}

// A script's 1-based character index as a 0-based one, never below 0.
int64_t CharacterIndex(double index)
{
    int64_t i = static_cast<int64_t>(RoundIndex(index)) - 1;
    return i < 0 ? 0 : i;
}

// The locale whose wide-character tables map case. Our texts are UTF-8
// whatever the user's locale says, so a locale of another code set (the
// plain C locale maps ASCII only) gives way to the UTF-8 one. Made once
// per run; the process locale is never touched.
locale_t CaseLocale()
{
    static const locale_t locale = [] {
        locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        if (user != nullptr && std::strcmp(nl_langinfo_l(CODESET, user), "UTF-8") == 0)
            return user;
        if (user != nullptr)
            freelocale(user);
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != nullptr)
            return utf8;
        return newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

// Keeps only the bytes that `keep` accepts (ASCII classes only: bytes of
// longer characters never pass). Null for null or empty text.
char* FilterText(const char* text, bool letters, bool digits)
{
    if (text == nullptr || *text == '\0')
        return nullptr;
    size_t length = std::strlen(text);
    auto* kept = static_cast<char*>(MEM_ALLOC(length + 1));
    size_t used = 0;
    for (const char* p = text; *p != '\0'; p++) {
        char c = *p;
        bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool isDigit = c >= '0' && c <= '9';
        if ((letters && isLetter) || (digits && isDigit))
            kept[used++] = c;
    }
    kept[used] = '\0';
    return kept;
}

void ReplaceBuiltin(ScriptValue* result, int argc, const ScriptValue* args, bool all)
{
    *result =
        OwnedString(Utf8_Replace(LooseText(argc, args, 0), LooseText(argc, args, 1), LooseText(argc, args, 2), all));
}

} // namespace

// ---------------------------------------------------------------------------
// Engine routines
// ---------------------------------------------------------------------------

int32_t OrdOfString(const char* text)
{
    if (text == nullptr)
        return 0;
    return static_cast<int32_t>(Utf8_Decode(&text));
}

char* String_ChangeCase(const char* text, bool upper)
{
    if (text == nullptr)
        return nullptr;
    // A character may come out longer than it went in (a cut-short lead
    // byte, or a case partner of a longer encoding): 3 bytes each at most.
    size_t length = std::strlen(text);
    auto* changed = static_cast<char*>(MEM_ALLOC(length * 3 + 1));
    char* out = changed;
    locale_t locale = CaseLocale();
    while (*text != '\0') {
        auto code = static_cast<wint_t>(Utf8_Decode(&text));
        if (locale != nullptr)
            code = upper ? towupper_l(code, locale) : towlower_l(code, locale);
        Utf8_Encode(&out, static_cast<int32_t>(code & 0xffff));
    }
    *out = '\0';
    return changed;
}

char* String_FormatNumber(double value, int32_t total, int32_t decimals)
{
    // NOTE: a field too wide for printf prints nothing; a negative number
    // of decimals is printf's default of six.
    int64_t width = static_cast<int64_t>(total) + decimals;
    if (width > INT32_MAX || width < -INT32_MAX)
        return NewText("", 0);
    int size = std::snprintf(nullptr, 0, "%*.*f", static_cast<int>(width), decimals, value);
    if (size < 0)
        return NewText("", 0);
    auto* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(size) + 1));
    std::snprintf(text, static_cast<size_t>(size) + 1, "%*.*f", static_cast<int>(width), decimals, value);
    return text;
}

// ---------------------------------------------------------------------------
// Built-ins
// ---------------------------------------------------------------------------

void F_StringLength(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(Utf8_Length(LooseText(argc, args, 0)));
}

void F_StringByteLength(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* text = LooseText(argc, args, 0);
    *result = MakeReal(text != nullptr ? static_cast<double>(std::strlen(text)) : 0.0);
}

void F_Ord(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(OrdOfString(LooseText(argc, args, 0)));
}

void F_Chr(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    char bytes[4];
    char* end = bytes;
    Utf8_Encode(&end, TruncateToInt32(LooseReal(argc, args, 0)));
    *end = '\0';
    *result = MakeString(bytes);
}

void F_AnsiChar(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // One byte as it is, not encoded: a code of 0 ends the text at once.
    char bytes[2] = {static_cast<char>(RoundToInt32(LooseReal(argc, args, 0)) & 0xff), '\0'};
    *result = MakeString(bytes);
}

void F_StringPos(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(Utf8_Find(LooseText(argc, args, 0), LooseText(argc, args, 1)) + 1);
}

void F_StringCount(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* needle = LooseText(argc, args, 0);
    const char* text = LooseText(argc, args, 1);
    int32_t count = 0;
    if (needle != nullptr && text != nullptr && *needle != '\0') {
        // Each search starts one byte after the last match began, so
        // overlapping matches count.
        for (const char* match = std::strstr(text, needle); match != nullptr; match = std::strstr(match + 1, needle))
            count++;
    }
    *result = MakeReal(count);
}

void F_StringCopy(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!StrictArgs(argc, args, 3)) {
        *result = MakeString(nullptr);
        return;
    }
    const char* text = args[0].str;
    int32_t index = RoundIndex(args[1].real);
    int32_t count = RoundIndex(args[2].real);
    int64_t start = static_cast<int64_t>(index > 1 ? index : 1) - 1;
    int64_t n = count > 0 ? count : 0;
    int64_t length = Utf8_Length(text);
    if (start + n > length)
        n = length - start;
    if (n < 0) {
        int size = std::snprintf(nullptr, 0, "string_copy(%s, %d, %d): Index is out of bounds", text, index, count);
        char* message = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(size) + 1));
        std::snprintf(message, static_cast<size_t>(size) + 1, "string_copy(%s, %d, %d): Index is out of bounds", text,
                      index, count);
        ReportError(message, false);
        FreeMemory(message);
        *result = MakeString("");
        return;
    }
    *result = OwnedString(Utf8_Substring(text, start, n));
}

void F_StringCharAt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!StrictArgs(argc, args, 2)) {
        *result = MakeString(nullptr);
        return;
    }
    int64_t i = CharacterIndex(args[1].real);
    const char* text = args[0].str;
    *result = OwnedString(i < Utf8_Length(text) ? Utf8_Substring(text, i, 1) : nullptr);
}

void F_StringOrdAt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!StrictArgs(argc, args, 2)) {
        *result = MakeReal(-1.0);
        return;
    }
    int64_t i = CharacterIndex(args[1].real);
    const char* text = args[0].str;
    *result = MakeReal(i < Utf8_Length(text) ? OrdOfString(Utf8_Skip(text, i)) : -1);
}

void F_StringByteAt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!StrictArgs(argc, args, 2) || args[0].str[0] == '\0') {
        *result = MakeReal(0.0);
        return;
    }
    const char* text = args[0].str;
    auto last = static_cast<int64_t>(std::strlen(text)) - 1;
    int64_t i = CharacterIndex(args[1].real);
    if (i > last)
        i = last;
    *result = MakeReal(static_cast<int8_t>(text[i]));
}

void F_StringSetByteAt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* text = LooseText(argc, args, 0);
    *result = MakeString(text);
    if (argc != 3 || args[1].kind != VALUE_REAL || args[2].kind != VALUE_REAL)
        return;
    int64_t i = static_cast<int64_t>(RoundIndex(args[1].real)) - 1;
    int64_t length = text != nullptr ? static_cast<int64_t>(std::strlen(text)) : 0;
    if (i < 0 || i >= length) {
        ReportError("string_set_byte_at : index beyond end of string", false);
        return;
    }
    result->str[i] = static_cast<char>(TruncateToInt64(args[2].real) & 0xff);
}

void F_StringDelete(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeString(LooseText(argc, args, 0));
    Utf8_DeleteAt(result->str, RoundIndex(LooseReal(argc, args, 1)), RoundIndex(LooseReal(argc, args, 2)));
}

void F_StringInsert(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* insert = LooseText(argc, args, 0);
    const char* text = LooseText(argc, args, 1);
    if (insert == nullptr || text == nullptr) {
        *result = MakeString(nullptr);
        return;
    }
    // Past the end the substring is appended.
    const char* split = Utf8_Skip(text, CharacterIndex(LooseReal(argc, args, 2)));
    size_t head = static_cast<size_t>(split - text);
    size_t insertLength = std::strlen(insert);
    size_t tail = std::strlen(split);
    auto* joined = static_cast<char*>(MEM_ALLOC(head + insertLength + tail + 1));
    std::memcpy(joined, text, head);
    std::memcpy(joined + head, insert, insertLength);
    std::memcpy(joined + head + insertLength, split, tail + 1);
    *result = OwnedString(joined);
}

void F_StringLower(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = OwnedString(String_ChangeCase(LooseText(argc, args, 0), false));
}

void F_StringUpper(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = OwnedString(String_ChangeCase(LooseText(argc, args, 0), true));
}

void F_StringRepeat(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* text = LooseText(argc, args, 0);
    int32_t count = RoundToInt32(LooseReal(argc, args, 1));
    if (text == nullptr || *text == '\0' || count <= 0) {
        *result = MakeString(nullptr);
        return;
    }
    size_t length = std::strlen(text);
    auto* repeated = static_cast<char*>(MEM_ALLOC(length * static_cast<size_t>(count) + 1));
    for (int32_t i = 0; i < count; i++)
        std::memcpy(repeated + length * static_cast<size_t>(i), text, length);
    repeated[length * static_cast<size_t>(count)] = '\0';
    *result = OwnedString(repeated);
}

void F_StringLetters(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = OwnedString(FilterText(LooseText(argc, args, 0), true, false));
}

void F_StringDigits(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = OwnedString(argc == 1 ? FilterText(LooseText(argc, args, 0), false, true) : nullptr);
}

void F_StringLettersDigits(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = OwnedString(FilterText(LooseText(argc, args, 0), true, true));
}

void F_StringReplace(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ReplaceBuiltin(result, argc, args, false);
}

void F_StringReplaceAll(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ReplaceBuiltin(result, argc, args, true);
}

void F_StringFormat(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc >= 1 && args[0].Kind() == VALUE_STRING) {
        *result = MakeString(args[0].str);
        return;
    }
    // Missing arguments read as Real 0 rather than past the array.
    ScriptValue values[3] = {MakeReal(0.0), MakeReal(0.0), MakeReal(0.0)};
    for (int i = 0; i < argc && i < 3; i++)
        values[i] = args[i];
    double x = ArgAsReal(values, 0);
    int32_t total = ArgAsInt32(values, 1);
    int32_t decimals = ArgAsInt32(values, 2);
    *result = OwnedString(String_FormatNumber(x, total, decimals));
}
