#include "Files/IO/IO_Ini.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/IO/OpenFiles_State.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr char SYSTEM_COMMAND[] = "SYSTEM_COMMAND";
constexpr char FLUSH_KEY[] = "INI_FILE_FLUSH";
constexpr char FLUSH_NOW[] = "NOW";
constexpr char NOT_OPEN_TEXT[] = "Trying to read from undefined INI file";
// The room "%f" may fill, terminator included.
constexpr size_t REAL_TEXT_ROOM = 256;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsCommentStart(char c)
{
    return c == '#' || c == ';';
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool SameName(const std::string& name, const char* other)
{
    return other != nullptr && name == other;
}

// Whether the reader takes `text` back unchanged when it stands without
// quotes: it starts with no blank, quote or comment mark, holds no comment
// mark (which would end it) and ends in no blank (which would be cut).
bool ReadsBackUnquoted(const std::string& text)
{
    if (text.empty() || IsSpace(text.front()) || text.front() == '"' || text.front() == '\'')
        return false;
    if (text.back() == ' ' || text.back() == '\t')
        return false;
    return std::none_of(text.begin(), text.end(), IsCommentStart);
}

// A value as the file holds it, mostly with its quotes. The reader ends a
// value at its quote and at a line break, so a value holding a double
// quote is quoted with apostrophes instead (the reader takes either), and
// line breaks, which no quoting can hold, become spaces: a value never
// cuts itself short nor adds keys or sections of its own to the file.
std::string QuotedValue(const std::string& value)
{
    std::string text = value;
    for (char& c : text)
        if (IsLineEnd(c))
            c = ' ';
    char quote = '"';
    if (text.find('"') != std::string::npos) {
        if (text.find('\'') == std::string::npos) {
            quote = '\'';
        } else if (ReadsBackUnquoted(text)) {
            // Both kinds, and no quote could hold it: it stands bare.
            return text;
        } else {
            // Both kinds, and it cannot stand bare either: the double
            // quotes, which would end the value, become apostrophes.
            for (char& c : text)
                if (c == '"')
                    c = '\'';
        }
    }
    return quote + text + quote;
}

void ReportNotOpen(const char* text)
{
    ReportError(text, false);
}

} // namespace

// ---------------------------------------------------------------------------
// Making and reading
// ---------------------------------------------------------------------------

IniFile::IniFile(const char* name, bool logText) : m_logText(logText)
{
    if (name != nullptr)
        m_name = name;
    Parse();
}

IniFile* IniFile::OpenFromString(const char* text)
{
    return OpenFromBytes(text, text != nullptr ? std::strlen(text) : 0);
}

IniFile* IniFile::OpenFromBytes(const char* bytes, size_t length)
{
    auto* ini = new IniFile();
    if (length > 0)
        ini->m_text.assign(bytes, length);
    ini->m_hasText = true;
    ini->Parse();
    return ini;
}

void IniFile::SkipSpaceAndComments()
{
    while (m_cursor < m_text.size()) {
        char c = m_text[m_cursor];
        if (IsCommentStart(c)) {
            // To the CR that ends the line, or to the byte before its LF.
            size_t end = m_text.find_first_of("\r\n", m_cursor);
            if (end == std::string::npos)
                m_cursor = m_text.size();
            else if (m_text[end] == '\r')
                m_cursor = end;
            else
                m_cursor = end > m_cursor ? end - 1 : m_cursor;
            m_line++;
        } else if (IsSpace(c)) {
            if (c == '\n')
                m_line++;
        } else {
            return;
        }
        m_cursor++;
    }
}

bool IniFile::ReadSection(Section* section)
{
    SkipSpaceAndComments();
    size_t open = m_text.find('[', m_cursor);
    if (open == std::string::npos) {
        m_cursor = m_text.size();
        return false;
    }
    size_t close = m_text.find(']', open + 1);
    if (close == std::string::npos) {
        m_cursor = m_text.size();
        return false;
    }
    section->name = m_text.substr(open + 1, close - open - 1);
    m_cursor = close + 1;
    return true;
}

bool IniFile::ReadKey(Key* key)
{
    SkipSpaceAndComments();
    if (m_cursor >= m_text.size() || m_text[m_cursor] == '[')
        return false;

    size_t equals = m_text.find('=', m_cursor);
    if (equals == std::string::npos) {
        m_cursor = m_text.size();
        return false;
    }
    size_t nameEnd = equals;
    while (nameEnd > m_cursor && (IsSpace(m_text[nameEnd - 1]) || IsCommentStart(m_text[nameEnd - 1])))
        nameEnd--;
    key->name = m_text.substr(m_cursor, nameEnd - m_cursor);

    m_cursor = equals + 1;
    int32_t line = m_line;
    SkipSpaceAndComments();
    if (m_line != line)
        return false; // the value is not on the key's line

    char quote = At(m_cursor);
    bool quoted = quote == '"' || quote == '\'';
    size_t start = quoted ? m_cursor + 1 : m_cursor;
    size_t end = start;
    while (end < m_text.size()) {
        char c = m_text[end];
        if (IsLineEnd(c) || (quoted ? c == quote : IsCommentStart(c)))
            break;
        end++;
    }
    bool closed = quoted && At(end) == quote;
    m_cursor = end;
    while (end > start && (m_text[end - 1] == ' ' || m_text[end - 1] == '\t'))
        end--;
    key->value = m_text.substr(start, end - start);
    if (closed) {
        // The rest of the line after the closing quote is passed over.
        size_t lineEnd = m_text.find_first_of("\r\n", m_cursor);
        m_cursor = lineEnd == std::string::npos ? m_text.size() : lineEnd;
    }
    return true;
}

bool IniFile::Parse()
{
    if (!m_hasText && m_name) {
        int32_t length = 0;
        // From the save area when the file is there, else from the game's folder.
        if (uint8_t* bytes = LoadWholeFile(FindReadPath(m_name->c_str()), &length)) {
            m_text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
            m_hasText = true;
            FreeMemory(bytes);
            if (m_logText)
                DebugConsole->Output("%s file contents: %s\n", m_name->c_str(), m_text.c_str());
        }
    }
    if (!m_hasText)
        return false;

    m_cursor = m_text.size() > 2 && m_text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    m_line = 0;
    // Everything before the first section is passed over, keys included.
    Section first;
    if (ReadSection(&first)) {
        m_sections.push_back(std::move(first));
        Section* current = &m_sections.back();
        while (m_cursor < m_text.size()) {
            Key key;
            if (ReadKey(&key)) {
                current->keys.push_back(std::move(key));
                continue;
            }
            if (At(m_cursor) != '[' || m_cursor >= m_text.size())
                continue;
            Section next;
            if (!ReadSection(&next))
                break; // a '[' without its ']' ends the text
            m_sections.push_back(std::move(next));
            current = &m_sections.back();
        }
    }
    m_text.clear();
    m_text.shrink_to_fit();
    m_hasText = false;
    return true;
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

// Lookups search from the end: the section or key read or made last wins.
IniFile::Section* IniFile::FindSection(const char* section)
{
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it)
        if (SameName(it->name, section))
            return &*it;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(const char* section) const
{
    return const_cast<IniFile*>(this)->FindSection(section);
}

const IniFile::Key* IniFile::GetKey(const char* section, const char* key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr)
        return nullptr;
    for (auto it = found->keys.rbegin(); it != found->keys.rend(); ++it)
        if (SameName(it->name, key))
            return &*it;
    return nullptr;
}

bool IniFile::HasSection(const char* section) const
{
    return FindSection(section) != nullptr;
}

bool IniFile::HasKey(const char* section, const char* key) const
{
    return GetKey(section, key) != nullptr;
}

const char* IniFile::ReadString(const char* section, const char* key, const char* fallback) const
{
    const Key* found = GetKey(section, key);
    return found != nullptr ? found->value.c_str() : fallback;
}

int32_t IniFile::ReadInt(const char* section, const char* key, int32_t fallback) const
{
    const Key* found = GetKey(section, key);
    return found != nullptr ? std::atoi(found->value.c_str()) : fallback;
}

// ---------------------------------------------------------------------------
// Changes
// ---------------------------------------------------------------------------

bool IniFile::Set(const char* section, const char* key, const char* value)
{
    m_dirty = true;
    if (section != nullptr && std::strcmp(section, SYSTEM_COMMAND) == 0) {
        if (key != nullptr && value != nullptr && std::strcmp(key, FLUSH_KEY) == 0 &&
            std::strcmp(value, FLUSH_NOW) == 0)
            FreeMemory(ToText());
        return true;
    }
    if (section == nullptr || key == nullptr)
        return false;
    const char* text = value != nullptr ? value : "";
    if (const Key* found = GetKey(section, key)) {
        const_cast<Key*>(found)->value = text;
        return true;
    }
    Section* target = FindSection(section);
    if (target == nullptr) {
        m_sections.push_back(Section{section, {}});
        target = &m_sections.back();
    }
    target->keys.push_back(Key{key, text});
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key)
{
    m_dirty = true;
    Section* found = FindSection(section);
    if (found == nullptr)
        return false;
    for (auto it = found->keys.rbegin(); it != found->keys.rend(); ++it) {
        if (SameName(it->name, key)) {
            found->keys.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section)
{
    m_dirty = true;
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
        if (SameName(it->name, section)) {
            m_sections.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

int32_t IniFile::TextLength() const
{
    int64_t length = 0;
    for (const Section& section : m_sections) {
        length += static_cast<int64_t>(section.name.size()) + 4;
        for (const Key& key : section.keys)
            length += static_cast<int64_t>(key.name.size() + key.value.size()) + 5;
    }
    return static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX));
}

char* IniFile::ToText()
{
    std::string text;
    text.reserve(static_cast<size_t>(TextLength()));
    for (const Section& section : m_sections) {
        text += '[';
        text += section.name;
        text += "]\r\n";
        for (const Key& key : section.keys) {
            text += key.name;
            text += '=';
            text += QuotedValue(key.value);
            text += "\r\n";
        }
    }
    if (m_dirty && m_name) {
        // SaveWholeFile makes the folders of the path it writes, inside the
        // save folder; nothing is made outside it.
        if (!SaveWholeFile(m_name->c_str(), text.data(), static_cast<int32_t>(text.size())))
            DebugConsole->Output("Ini file '%s' could not be written\n", m_name->c_str());
        m_dirty = false;
    }
    auto* result = static_cast<char*>(MEM_ALLOC(text.size() + 1));
    std::memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

// ---------------------------------------------------------------------------
// The open ini
// ---------------------------------------------------------------------------

char* Ini_Close()
{
    if (OpenFiles.CurrentIniFile == nullptr)
        return nullptr;
    char* text = OpenFiles.CurrentIniFile->ToText();
    delete OpenFiles.CurrentIniFile;
    OpenFiles.CurrentIniFile = nullptr;
    return text;
}

void Ini_Open(const char* name)
{
    if (name == nullptr)
        return;
    FreeMemory(Ini_Close());
    OpenFiles.CurrentIniFile = new IniFile(name);
}

void Ini_OpenFromString(const char* text)
{
    FreeMemory(Ini_Close());
    OpenFiles.CurrentIniFile = IniFile::OpenFromString(text);
}

double Ini_ReadReal(const char* section, const char* key, double fallback)
{
    if (OpenFiles.CurrentIniFile == nullptr) {
        ReportNotOpen(NOT_OPEN_TEXT);
        return fallback;
    }
    const char* value = OpenFiles.CurrentIniFile->ReadString(section, key, nullptr);
    return value != nullptr ? std::atof(value) : fallback;
}

void Ini_WriteReal(const char* section, const char* key, double value)
{
    if (OpenFiles.CurrentIniFile == nullptr) {
        ReportNotOpen(NOT_OPEN_TEXT);
        return;
    }
    char text[REAL_TEXT_ROOM];
    std::snprintf(text, sizeof text, "%f", value);
    OpenFiles.CurrentIniFile->Set(section, key, text);
}
