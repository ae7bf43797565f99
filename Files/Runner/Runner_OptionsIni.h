// "options.ini" beside the game file: read once per load into a record of
// sections and keys. The loader reads the [DEFAULT] keys; the input layer
// reads its on-screen buttons from [IO_VIRTUAL_BUTTONS] in the same record.
#pragma once

#include <string>
#include <vector>

struct OptionsIniRecord
{
    struct Key
    {
        std::string name;
        std::string value;
    };
    struct Section
    {
        std::string name;
        std::vector<Key> keys; // in file order
    };

    bool present = false;          // the file was found and read
    std::string path;              // where it was looked for
    std::vector<Section> sections; // in file order
};

/// The options file of the current load (empty when there is none).
extern OptionsIniRecord OptionsIni;

/// Parses ini text: "[section]" lines, then "key=value" lines; '#' and ';'
/// start comments; a value may be quoted with '"' or '\''; blanks at the
/// end of a value are dropped. Keys before the first section are passed
/// over. A '[' without its ']' ends the text.
OptionsIniRecord OptionsIni_Parse(const std::string& text);

/// The value of `key` in `section`, or null. When a name occurs more than
/// once, the last one in the file counts.
const char* OptionsIni_Find(const OptionsIniRecord& ini, const char* section, const char* key);

/// The value read as an integer (the C library's atoi), or `fallback`
/// when the key is absent.
int OptionsIni_ReadInt(const OptionsIniRecord& ini, const char* section, const char* key, int fallback);

/// Applies the [DEFAULT] keys: "Debug" present sets DebugMode to (value
/// != 0), and a non-zero value sets DebugFlags to 2; "Trace" present sets
/// TraceMode to (value != 0). The orientation keys have no effect here.
void ReadOrientationOptions(const OptionsIniRecord& ini);
