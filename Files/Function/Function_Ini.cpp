/*
 * Gives scripts access by section and key to one ini file at a time, held in
 * OpenFiles.CurrentIniFile. A script opens it from a file or a string, then reads, writes, asks
 * and deletes, and closing hands back a text. Most calls get the ini through OpenIni, which
 * reports when none is open. The read and write calls check argument kinds strictly, while the
 * exists and delete calls take them through LooseText.
 */
#include "Files/Function/Function_Ini.h"

#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_Ini.h"
#include "Files/IO/OpenFiles_State.h"
#include "Platform/MemoryManager.h"

#include <cstdio>

namespace {

constexpr char NOT_OPEN_READ[] = "Trying to read from undefined INI file";
// Used by the two delete calls; the other callers of OpenIni pass NOT_OPEN_READ.
constexpr char NOT_OPEN_CHANGE[] = "Trying to change undefined INI file";

// The open ini, or null after reporting `text`.
IniFile* OpenIni(const char* text)
{
    // The report does not stop the function, so each caller has to test the pointer for null.
    if (OpenFiles.CurrentIniFile == nullptr)
        ReportError(text, false);
    return OpenFiles.CurrentIniFile;
}

bool IsString(const ScriptValue& value)
{
    return value.kind == VALUE_STRING;
}

bool IsReal(const ScriptValue& value)
{
    return value.kind == VALUE_REAL;
}

// Three arguments: two strings and a third of `third`'s check.
bool SectionKeyAnd(int argc, const ScriptValue* args, bool (*third)(const ScriptValue&))
{
    // The count is tested first, so no argument past the end is read.
    return argc == 3 && IsString(args[0]) && IsString(args[1]) && third(args[2]);
}

} // namespace

void F_IniOpen(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc != 1 || !IsString(args[0])) {
        ReportError("invalid parameter", true);
        return;
    }
    Ini_Open(args[0].str);
}

void F_IniOpenFromString(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Ini_OpenFromString(LooseText(argc, args, 0));
}

void F_IniClose(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // The returned text is owned here. It has to go into the result before it is freed below, and
    // a null text becomes an empty string.
    char* text = Ini_Close();
    *result = MakeString(text != nullptr ? text : "");
    FreeMemory(text);
}

void F_IniReadString(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    IniFile* ini = OpenIni(NOT_OPEN_READ);
    if (ini == nullptr)
        return;
    if (!SectionKeyAnd(argc, args, [](const ScriptValue& v) { return IsString(v) || IsReal(v); })) {
        ReportError("ini_read_string wrong type of arguments", false);
        *result = MakeString("");
        return;
    }
    // Null is passed as the default so that a missing key can be told from an empty value: a
    // stored empty text is answered as it is, and only a missing key falls back to the third
    // argument.
    const char* value = ini->ReadString(args[0].str, args[1].str, nullptr);
    if (value != nullptr) {
        *result = MakeString(value);
    } else if (IsString(args[2])) {
        *result = MakeString(args[2].str);
    } else {
        // A number default is written as a whole number, its fraction cut off.
        char text[16];
        // Cuts toward zero: a default of 2.9 gives "2" and -2.9 gives "-2".
        std::snprintf(text, sizeof text, "%d", TruncateToInt32(args[2].real));
        *result = MakeString(text);
    }
}

void F_IniReadReal(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    // The default must be a real here, not a string. Wrong arguments answer the 0 set above, not
    // the default that was passed.
    if (!SectionKeyAnd(argc, args, IsReal)) {
        ReportError("ini_read_real wrong type of arguments", false);
        return;
    }
    *result = MakeReal(Ini_ReadReal(args[0].str, args[1].str, args[2].real));
}

void F_IniWriteString(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The open file is tested before the arguments, so without one only that error is reported.
    IniFile* ini = OpenIni(NOT_OPEN_READ);
    if (ini == nullptr)
        return;
    if (!SectionKeyAnd(argc, args, IsString)) {
        ReportError("Wrong argument types for ini_write_string", false);
        return;
    }
    ini->Set(args[0].str, args[1].str, args[2].str);
}

void F_IniWriteReal(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The pointer is only tested, not kept, because Ini_WriteReal is not handed an ini.
    if (OpenIni(NOT_OPEN_READ) == nullptr)
        return;
    if (!SectionKeyAnd(argc, args, IsReal)) {
        ReportError("Wrong argument types for ini_write_real", false);
        return;
    }
    Ini_WriteReal(args[0].str, args[1].str, args[2].real);
}

void F_IniKeyExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    // With no ini open, the report is made and the 0 set above stands.
    if (IniFile* ini = OpenIni(NOT_OPEN_READ))
        *result = MakeReal(ini->HasKey(LooseText(argc, args, 0), LooseText(argc, args, 1)) ? 1 : 0);
}

void F_IniSectionExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (IniFile* ini = OpenIni(NOT_OPEN_READ))
        *result = MakeReal(ini->HasSection(LooseText(argc, args, 0)) ? 1 : 0);
}

void F_IniKeyDelete(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Argument kinds are not checked here; with no ini open the call ends after the report.
    if (IniFile* ini = OpenIni(NOT_OPEN_CHANGE))
        ini->DeleteKey(LooseText(argc, args, 0), LooseText(argc, args, 1));
}

void F_IniSectionDelete(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (IniFile* ini = OpenIni(NOT_OPEN_CHANGE))
        ini->DeleteSection(LooseText(argc, args, 0));
}
