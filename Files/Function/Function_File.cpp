#include "Files/Function/Function_File.h"

#include "Files/Code/Code_Error.h"
#include "Files/IO/IO_LoadSave.h"
#include "Files/Run/Run_Command.h"

namespace {

constexpr char WRONG_ARGUMENT_COUNT[] = "Wrong number of arguments to function or script.";

bool IsText(const ScriptValue& value)
{
    return value.Kind() == VALUE_STRING;
}

// Where to read a file a script names: the save area when it is there,
// else the game's folder when it is there, else the save area.
std::string ReadablePath(const char* name, size_t room)
{
    if (ExistsInSaveArea(name))
        return MapSavePath(name, room);
    if (ExistsInBundle(name))
        return MapBundlePath(name, room);
    return MapSavePath(name, room);
}

} // namespace

void F_ZipUnzip(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (argc != 2) {
        ShowError(WRONG_ARGUMENT_COUNT, false);
        return;
    }
    if (!IsText(args[0]) || !IsText(args[1])) {
        ShowError("Wrong type of arguments to zip_unzip()", false);
        return;
    }
    std::string archive = ReadablePath(args[0].str, PATH_ROOM_SMALL);
    std::string folder = MapSavePath(args[1].str, PATH_ROOM_SMALL);
    *result = MakeReal(Command_Unzip(archive.c_str(), folder.c_str()));
}
