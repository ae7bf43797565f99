// "options.ini" beside the game file: read once per load as an ini file
// (Files/IO/IO_Ini). The loader reads the [DEFAULT] keys; the input layer
// reads its on-screen buttons from [IO_VIRTUAL_BUTTONS] of the same file.
#pragma once

#include <memory>
#include <string>

class IniFile;

struct OptionsIniRecord
{
    OptionsIniRecord();
    ~OptionsIniRecord();
    OptionsIniRecord(OptionsIniRecord&&) noexcept;
    OptionsIniRecord& operator=(OptionsIniRecord&&) noexcept;

    bool present = false;          // the file was found and read
    std::string path;              // where it was looked for
    std::unique_ptr<IniFile> file; // its sections and keys; null when absent
};

/// The options file of the current load (empty when there is none).
extern OptionsIniRecord OptionsIni;

/// The record of an options file holding `text` (a file's whole content).
OptionsIniRecord OptionsIni_FromText(const std::string& text);

/// The value of `key` in `section`, or null. Of two sections (or two keys
/// of one section) with the same name, the last one in the file counts.
const char* OptionsIni_Find(const OptionsIniRecord& ini, const char* section, const char* key);

/// The value read as an integer (the C library's atoi), or `fallback`
/// when the key is absent.
int OptionsIni_ReadInt(const OptionsIniRecord& ini, const char* section, const char* key, int fallback);

/// Applies the [DEFAULT] keys: "Debug" present sets DebugMode to (value
/// != 0), and a non-zero value sets DebugFlags to 2; "Trace" present sets
/// TraceMode to (value != 0). The orientation keys have no effect here.
void ReadOrientationOptions(const OptionsIniRecord& ini);
