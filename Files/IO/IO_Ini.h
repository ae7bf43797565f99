// Ini files: a text of "[section]" headers and "key=value" lines read into
// memory, looked up, changed, and written back whole into the save folder.
//
// Sections and keys are kept in the order of the file, and what a write
// makes goes after them: a file read and written back keeps the order of
// its sections and of the keys in each. Of two sections (or two keys of
// one section) with the same name, the one read or made last is found.
// Names compare byte for byte.
//
// The written text is "[name]" CR LF for each section, then key="value"
// CR LF for each of its keys, and nothing else; a value holding a double
// quote is quoted with apostrophes, and one holding both kinds of quote
// stands bare when the reader takes it back unchanged that way. Writing replaces the file
// in one step (a temporary file, then a rename), so a crash while settings
// or high scores are written never loses the old file.
//
// Scripts use one ini at a time, CurrentIniFile, through the ini_*
// built-ins; the compiled game calls Ini_Open, Ini_ReadReal and
// Ini_WriteReal directly. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>

class IniFile
{
public:
    /// An ini for the file `name` (null: a nameless ini, never written).
    /// The file is read from the save area when it is there, else from the
    /// game's folder; a file that is in neither opens empty. With `logText`
    /// the text read is logged ("<name> file contents: <text>").
    explicit IniFile(const char* name, bool logText = false);
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    /// A nameless ini parsed from a copy of `text` (null: empty).
    static IniFile* OpenFromString(const char* text);
    /// A nameless ini parsed from a copy of `length` bytes (a file's whole
    /// content, which may hold zero bytes).
    static IniFile* OpenFromBytes(const char* bytes, size_t length);

    /// Reads the held text (loading the file first when none is held) into
    /// sections and keys, then drops the text. False when there was no text.
    bool Parse();

    /// Whether the section exists / the key exists in it.
    bool HasSection(const char* section) const;
    bool HasKey(const char* section, const char* key) const;

    /// The key's value, or `fallback` when there is no such key.
    const char* ReadString(const char* section, const char* key, const char* fallback) const;
    /// The C library's atoi of the key's value, or `fallback`.
    int32_t ReadInt(const char* section, const char* key, int32_t fallback) const;

    /// Sets a key, making its section when needed (a null value is stored
    /// as an empty text). Marks the ini changed in every case. In the
    /// section "SYSTEM_COMMAND" nothing is stored: the key "INI_FILE_FLUSH"
    /// with the value "NOW" writes the file at once. False for a null
    /// section or key.
    bool Set(const char* section, const char* key, const char* value);

    /// Removes the key of that name that lookups find (the last one) from
    /// the section that lookups find / that section with its keys. Marks
    /// the ini changed; false when there was nothing to remove.
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    /// The whole ini as text in a new engine block (the caller frees it).
    /// When the ini has a name and changed since it was last written, the
    /// text is first written into the save folder under that name.
    char* ToText();

    /// Bytes of the text ToText makes.
    int32_t TextLength() const;

    bool IsDirty() const { return m_dirty; }
    /// The file name as given, or null for a nameless ini.
    const char* Name() const { return m_name ? m_name->c_str() : nullptr; }

private:
    IniFile() = default;

    struct Key
    {
        std::string name;
        std::string value;
    };
    struct Section
    {
        std::string name;
        std::list<Key> keys; // in file order, made ones last
    };

    Section* FindSection(const char* section);
    const Section* FindSection(const char* section) const;
    const Key* GetKey(const char* section, const char* key) const;

    // The parser's steps over m_text from m_cursor.
    char At(size_t at) const { return at < m_text.size() ? m_text[at] : '\0'; }
    void SkipSpaceAndComments();
    bool ReadSection(Section* section);
    bool ReadKey(Key* key);

    std::optional<std::string> m_name;
    std::list<Section> m_sections; // in file order, made ones last
    std::string m_text;
    bool m_hasText = false;
    size_t m_cursor = 0;
    int32_t m_line = 0;
    bool m_dirty = false;
    bool m_logText = false;
};

// The ini of the ini_* built-ins is OpenFiles.CurrentIniFile
// (Files/IO/OpenFiles_State.h).

/// Closes the open ini (written when changed) and opens the file `name`
/// as the CurrentIniFile. A null name does nothing.
void Ini_Open(const char* name);
/// Closes the open ini and opens a nameless one on `text`.
void Ini_OpenFromString(const char* text);
/// Closes the open ini: its text (written first when changed) in a new
/// engine block, or null when none was open.
char* Ini_Close();

/// The key's value read as a number (atof), or `fallback`. Without an open
/// ini "Trying to read from undefined INI file" is reported (non-fatal).
double Ini_ReadReal(const char* section, const char* key, double fallback);
/// Sets the key to the value written "%f". Without an open ini the same
/// report as Ini_ReadReal.
void Ini_WriteReal(const char* section, const char* key, double value);
