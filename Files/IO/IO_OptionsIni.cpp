#include "Files/IO/IO_OptionsIni.h"

#include "Files/IO/IO_Ini.h"
#include "Platform/RunState.h"

#include <cstdlib>

OptionsIniRecord OptionsIni;

OptionsIniRecord::OptionsIniRecord() = default;
OptionsIniRecord::~OptionsIniRecord() = default;
OptionsIniRecord::OptionsIniRecord(OptionsIniRecord&&) noexcept = default;
OptionsIniRecord& OptionsIniRecord::operator=(OptionsIniRecord&&) noexcept = default;

OptionsIniRecord OptionsIni_FromText(const std::string& text)
{
    OptionsIniRecord ini;
    ini.file.reset(IniFile::OpenFromBytes(text.data(), text.size()));
    return ini;
}

const char* OptionsIni_Find(const OptionsIniRecord& ini, const char* section, const char* key)
{
    return ini.file != nullptr ? ini.file->ReadString(section, key, nullptr) : nullptr;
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
