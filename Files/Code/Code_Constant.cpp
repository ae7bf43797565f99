#include "Files/Code/Code_Constant.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant_Builtin.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Names and values are parallel arrays in engine blocks; an entry's value
// is owned by the table.
struct ConstantTable
{
    char** names = nullptr;
    ScriptValue* values = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

ConstantTable g_constants;
AssetFindHook g_assetFind[ASSET_KIND_COUNT] = {};

void LogMessage(const char* text)
{
    DebugConsole->Output("%s\n", text);
}

ConstantMessageHook g_message = LogMessage;

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII-only on purpose: the result must not depend on the user's locale.
bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    }
    return *a == *b;
}

// A blank is any byte that is at most 32 when read as a signed 8-bit
// number, so control bytes and every byte from 0x80 up count too.
bool IsBlank(char c)
{
    return static_cast<signed char>(c) <= 32;
}

std::string_view TrimBlanks(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        first++;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        last--;
    return text.substr(first, last - first);
}

// Rebases the owner of every array a stored value owns after the values
// moved to a new block, so that the table stays the owner of its arrays.
void RebaseArrayOwners(const ScriptValue* oldValues, ScriptValue* newValues, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        ScriptValue& value = newValues[i];
        if (value.Kind() == VALUE_ARRAY && value.arr != nullptr && value.arr->owner == oldValues + i)
            value.arr->owner = &value;
    }
}

void Grow()
{
    int32_t capacity = g_constants.capacity == 0 ? 512 : g_constants.capacity * 2;
    char** names = static_cast<char**>(MEM_ALLOC(sizeof(char*) * static_cast<size_t>(capacity)));
    auto* values = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(capacity)));
    if (g_constants.count > 0) {
        std::memcpy(names, g_constants.names, sizeof(char*) * static_cast<size_t>(g_constants.count));
        std::memcpy(static_cast<void*>(values), g_constants.values,
                    sizeof(ScriptValue) * static_cast<size_t>(g_constants.count));
        RebaseArrayOwners(g_constants.values, values, g_constants.count);
    }
    FreeMemory(g_constants.names);
    FreeMemory(g_constants.values);
    g_constants.names = names;
    g_constants.values = values;
    g_constants.capacity = capacity;
}

// The number literal forms of the script language: decimal digits with at
// most one point (at least one digit), or '$' and hexadecimal digits. The
// value is built digit by digit in double precision exactly as the
// compiler builds its number constants, so a constant and the same literal
// written in code compare equal.
std::optional<double> ParseNumber(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    if (text[0] == '$') {
        double value = 0.0;
        for (char c : text.substr(1)) {
            int digit;
            if (IsDigit(c))
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            value = value * 16.0 + digit;
        }
        return value;
    }
    double value = 0.0;
    double scale = 1.0;
    bool fraction = false;
    bool anyDigit = false;
    for (char c : text) {
        if (c == '.') {
            if (fraction)
                return std::nullopt;
            fraction = true;
        } else if (IsDigit(c)) {
            anyDigit = true;
            if (fraction) {
                scale /= 10.0;
                value += (c - '0') * scale;
            } else {
                value = value * 10.0 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return value;
}

// A text in single or double quotes, closed by the last byte and by no
// byte before it (the script language has no escapes).
std::optional<std::string_view> ParseQuoted(std::string_view text)
{
    if (text.size() < 2 || (text[0] != '"' && text[0] != '\''))
        return std::nullopt;
    char quote = text[0];
    std::string_view inner = text.substr(1, text.size() - 2);
    if (text.back() != quote || inner.find(quote) != std::string_view::npos)
        return std::nullopt;
    return inner;
}

// Reads a value text into `out` (which holds no owned value). False when
// the text is none of the accepted forms.
bool ParseValueText(std::string_view text, ScriptValue* out)
{
    bool negate = false;
    if (!text.empty() && text[0] == '-') {
        negate = true;
        text = TrimBlanks(text.substr(1));
    }

    if (std::optional<double> number = ParseNumber(text)) {
        *out = MakeReal(negate ? -*number : *number);
        return true;
    }
    if (!negate) {
        if (std::optional<std::string_view> quoted = ParseQuoted(text)) {
            std::string inner(*quoted);
            *out = MakeString(inner.c_str());
            return true;
        }
    }

    std::string name(text);
    if (!Code_Constant_IsValidName(name.c_str()))
        return false;
    ScriptValue value = MakeReal(-1.0);
    if (!Code_Constant_Resolve(name.c_str(), &value))
        return false;
    if (negate) {
        if (value.Kind() != VALUE_REAL) {
            ReleaseValue(&value);
            return false;
        }
        value.real = -value.real;
    }
    *out = value;
    return true;
}

} // namespace

void Code_Constant_Init()
{
    Code_Constant_Free();
    for (const BuiltinConstant& constant : Code_Constant_Builtins()) {
        if (constant.externalDlls && RunSettings.NoExternalDlls)
            continue;
        Code_Constant_AddReal(constant.name, constant.value);
    }
    for (const BuiltinConstant& constant : Code_Constant_PlatformBuiltins())
        Code_Constant_AddReal(constant.name, constant.value);
}

void Code_Constant_Add(const char* name, const ScriptValue& value)
{
    // NOTE: `value` and `name` may live in the table itself (adding a found
    // value under a new name), so both are copied before the table moves.
    ScriptValue source = value;
    char* nameCopy = DuplicateString(name);
    if (g_constants.count == g_constants.capacity)
        Grow();
    int32_t index = g_constants.count;
    g_constants.names[index] = nameCopy;
    g_constants.values[index] = MakeUndefined();
    ShareValue(&g_constants.values[index], source);
    g_constants.count++;
}

void Code_Constant_AddReal(const char* name, double value)
{
    Code_Constant_Add(name, MakeReal(value));
}

ScriptValue* Code_Constant_Find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (int32_t i = g_constants.count - 1; i >= 0; i--) {
        const char* entry = g_constants.names[i];
        if (entry != nullptr && EqualsIgnoringCase(entry, name))
            return &g_constants.values[i];
    }
    return nullptr;
}

bool Code_Constant_Resolve(const char* name, ScriptValue* out)
{
    *out = MakeReal(-1.0);
    if (name == nullptr)
        return false;

    for (AssetFindHook find : g_assetFind) {
        if (find == nullptr)
            continue;
        int index = find(name);
        if (index >= 0) {
            out->real = index;
            return true;
        }
    }

    for (int32_t i = g_constants.count - 1; i >= 0; i--) {
        const char* entry = g_constants.names[i];
        if (entry != nullptr && std::strcmp(entry, name) == 0) {
            ReleaseValue(out);
            ShareValue(out, g_constants.values[i]);
            return true;
        }
    }
    return false;
}

bool Code_Constant_IsValidName(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return false;
    if (!IsAsciiLetter(text[0]) && text[0] != '_')
        return false;
    for (const char* p = text + 1; *p != '\0'; p++) {
        if (!IsAsciiLetter(*p) && !IsDigit(*p) && *p != '_')
            return false;
    }
    return true;
}

bool Code_Constant_Define(const char* name, const char* valueText)
{
    // A missing name reads as an empty one and is refused like any other
    // invalid name: a constant nobody can name is a fault in the data.
    std::string trimmedName(TrimBlanks(name != nullptr ? name : ""));
    if (!Code_Constant_IsValidName(trimmedName.c_str())) {
        std::string message = "Constant name " + trimmedName + "  is not valid.";
        g_message(message.c_str());
        return false;
    }

    // The value text is read here, not ignored: code compiled at run time
    // must see the value the game was made with. A text we cannot read
    // keeps the value 0 it always had, with a warning, so that a game whose
    // constants hold expressions still starts.
    std::string_view text = TrimBlanks(valueText != nullptr ? valueText : "");
    ScriptValue value = MakeUndefined();
    if (!ParseValueText(text, &value)) {
        DebugConsole->Output("WARNING: constant %s has a value that is not valid: %s (using 0)\n", trimmedName.c_str(),
                             std::string(text).c_str());
        value = MakeReal(0.0);
    }
    Code_Constant_Add(trimmedName.c_str(), value);
    ReleaseValue(&value);
    return true;
}

bool Code_Constant_Prepare(int32_t count, const char* const* names, const char* const* values)
{
    for (int32_t i = 0; i < count; i++) {
        if (!Code_Constant_Define(names != nullptr ? names[i] : nullptr, values != nullptr ? values[i] : nullptr))
            return false;
    }
    return true;
}

void Code_Constant_Free()
{
    for (int32_t i = 0; i < g_constants.count; i++) {
        FreeMemory(g_constants.names[i]);
        ReleaseValue(&g_constants.values[i]);
    }
    FreeMemory(g_constants.names);
    FreeMemory(g_constants.values);
    g_constants = ConstantTable{};
}

int32_t Code_Constant_Count()
{
    return g_constants.count;
}

void Code_Constant_SetAssetFind(AssetKind kind, AssetFindHook find)
{
    if (kind >= 0 && kind < ASSET_KIND_COUNT)
        g_assetFind[kind] = find;
}

void Code_Constant_SetMessageHook(ConstantMessageHook hook)
{
    g_message = hook != nullptr ? hook : LogMessage;
}
