#include "Files/Runner/Runner_OptionsIni.h"

#include "Files/Run/Run_State.h"

#include <cstdlib>
#include <cstring>

OptionsIniRecord OptionsIni;

namespace {

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Moves past the end of the current line.
size_t NextLine(const std::string& text, size_t at)
{
    while (at < text.size() && text[at] != '\n')
        at++;
    return at < text.size() ? at + 1 : at;
}

// Reads "key=value" from `at` (the first byte of the line that is not
// blank). Answers false when the line holds no key.
bool ReadKey(const std::string& text, size_t at, OptionsIniRecord::Key* key)
{
    size_t lineEnd = at;
    while (lineEnd < text.size() && !IsLineEnd(text[lineEnd]))
        lineEnd++;
    size_t equals = text.find('=', at);
    if (equals == std::string::npos || equals >= lineEnd)
        return false;
    size_t nameEnd = equals;
    while (nameEnd > at && (IsBlank(text[nameEnd - 1]) || text[nameEnd - 1] == '#' || text[nameEnd - 1] == ';'))
        nameEnd--;

    size_t valueStart = equals + 1;
    while (valueStart < lineEnd && IsBlank(text[valueStart]))
        valueStart++;
    // A key whose value is not on its own line is dropped.
    if (valueStart >= lineEnd || text[valueStart] == '#' || text[valueStart] == ';')
        return false;

    size_t valueEnd;
    if (text[valueStart] == '"' || text[valueStart] == '\'') {
        char quote = text[valueStart++];
        valueEnd = valueStart;
        while (valueEnd < lineEnd && text[valueEnd] != quote)
            valueEnd++;
    } else {
        valueEnd = valueStart;
        while (valueEnd < lineEnd && text[valueEnd] != '#' && text[valueEnd] != ';')
            valueEnd++;
    }
    while (valueEnd > valueStart && IsBlank(text[valueEnd - 1]))
        valueEnd--;
    key->name = text.substr(at, nameEnd - at);
    key->value = text.substr(valueStart, valueEnd - valueStart);
    return true;
}

} // namespace

OptionsIniRecord OptionsIni_Parse(const std::string& text)
{
    OptionsIniRecord ini;
    size_t at = text.size() > 2 && text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        while (at < text.size() && (IsBlank(text[at]) || IsLineEnd(text[at])))
            at++;
        if (at >= text.size())
            break;
        char c = text[at];
        if (c == '#' || c == ';') {
            at = NextLine(text, at);
        } else if (c == '[') {
            size_t close = text.find(']', at + 1);
            if (close == std::string::npos)
                break;
            ini.sections.push_back({text.substr(at + 1, close - at - 1), {}});
            at = close + 1;
        } else {
            OptionsIniRecord::Key key;
            if (!ini.sections.empty() && ReadKey(text, at, &key))
                ini.sections.back().keys.push_back(std::move(key));
            at = NextLine(text, at);
        }
    }
    return ini;
}

const char* OptionsIni_Find(const OptionsIniRecord& ini, const char* section, const char* key)
{
    const char* found = nullptr;
    for (const OptionsIniRecord::Section& s : ini.sections) {
        if (s.name != section)
            continue;
        for (const OptionsIniRecord::Key& k : s.keys)
            if (k.name == key)
                found = k.value.c_str();
    }
    return found;
}

int OptionsIni_ReadInt(const OptionsIniRecord& ini, const char* section, const char* key, int fallback)
{
    const char* value = OptionsIni_Find(ini, section, key);
    return value != nullptr ? std::atoi(value) : fallback;
}

void ReadOrientationOptions(const OptionsIniRecord& ini)
{
    // The four orientation keys (OrientLandscape, OrientLandscapeFlipped,
    // OrientPortrait, OrientPortraitFlipped) go to a platform hook that
    // does nothing on a desktop, so they are not read.
    if (const char* debug = OptionsIni_Find(ini, "DEFAULT", "Debug")) {
        RunSettings.DebugMode = std::atoi(debug) != 0;
        if (RunSettings.DebugMode) {
            // NOTE: as "-debug", this also routes the physics library's
            // assertions to the error report once physics exists.
            RunSettings.DebugFlags = 2;
        }
    }
    if (const char* trace = OptionsIni_Find(ini, "DEFAULT", "Trace"))
        RunSettings.TraceMode = std::atoi(trace) != 0;
}
