/*
 * Carries out script requests on files, folders and file names. A name can refer to two places,
 * the save area and the game's own folder: lookups consult both, while deleting, renaming and
 * creating folders go through save area paths. Searching keeps its position behind the FileFind
 * calls, so a script calls first, then next, then close, without a handle. The name functions
 * mostly work on the text alone, but filename_path and filename_dir look a bare name up on disk.
 */
#include "Files/Function/Function_File.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_FileFind.h"
#include "Files/IO/IO_Unzip.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace {

// Shown when zip_unzip gets any count other than two.
constexpr char WRONG_ARGUMENT_COUNT[] = "Wrong number of arguments to function or script.";

bool IsText(const ScriptValue& value)
{
    return value.Kind() == VALUE_STRING;
}

// Scripts receive truth values as the numbers 1 and 0.
ScriptValue Flag(bool value)
{
    return MakeReal(value ? 1 : 0);
}

ScriptValue Text(const std::string& text)
{
    return MakeString(text.c_str());
}

// The folder part of a name, and the separator it was cut at. A bare name
// is looked up (the save area, else the game's folder) and the folder of
// the file found is answered; empty when it is in neither.
std::string FolderPart(const char* name, char* separator)
{
    // One backslash anywhere in the name makes the reported separator a backslash; otherwise it is
    // a slash.
    std::string folder = FilenameDir(name);
    *separator = std::strchr(name, '\\') != nullptr ? '\\' : '/';
    if (!folder.empty())
        return folder;
    *separator = '/';
    // Reached only when the name has no folder part of its own. The separator was reset to a slash
    // above, since the folder now comes from the path found and not from the script's text.
    std::string found = FindReadPath(name);
    return found.empty() ? std::string() : FilenameDir(found.c_str());
}

} // namespace

void F_ZipUnzip(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    // The result is already 0 at this point, so both early returns answer 0.
    if (argc != 2) {
        ShowError(WRONG_ARGUMENT_COUNT, false);
        return;
    }
    if (!IsText(args[0]) || !IsText(args[1])) {
        ShowError("Wrong type of arguments to zip_unzip()", false);
        return;
    }
    std::string archive = FindReadOrSavePath(args[0].str, PATH_ROOM_SMALL);
    // The target is mapped into the save area, so the archive's contents are unpacked there even
    // if the archive lies elsewhere.
    std::string folder = MapSavePath(args[1].str, PATH_ROOM_SMALL);
    *result = MakeReal(Command_Unzip(archive.c_str(), folder.c_str()));
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

void F_FileExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    *result = Flag(ExistsInSaveArea(name) || ExistsInBundle(name));
}

// The existence test comes first and short-circuits, so remove is not attempted for a name that is
// absent from the save area.
void F_FileDelete(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Only a file of the save area: the game's folder is never changed.
    const char* name = LooseText(argc, args, 0);
    *result = Flag(ExistsInSaveArea(name) && std::remove(MapSavePath(name).c_str()) == 0);
}

void F_FileRename(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* from = LooseText(argc, args, 0);
    const char* to = LooseText(argc, args, 1);
    *result = Flag(false);
    // A file that exists only in the game's folder cannot be renamed, and the answer stays 0.
    if (!ExistsInSaveArea(from))
        return;
    // An empty mapped path means there is no usable target, and the rename is then not tried.
    std::string target = MapSavePath(to);
    *result = Flag(!target.empty() && std::rename(MapSavePath(from).c_str(), target.c_str()) == 0);
}

void F_FileCopy(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    // The answer starts as -1 and becomes 0 only after the copy has been written.
    const char* from = LooseText(argc, args, 0);
    const char* to = LooseText(argc, args, 1);
    int32_t length = 0;
    // The source may come from either place, as with other reads. The loaded block belongs to this
    // function and has to be freed here.
    uint8_t* bytes = LoadWholeFile(FindReadPath(from), &length);
    if (bytes == nullptr) {
        // The name is replaced by an empty string when null, because %s must not be given a null
        // pointer.
        DebugConsole->Output("Unable to open source file %s\n", from != nullptr ? from : "");
        return;
    }
    // SaveWholeFile makes the destination's folders and replaces it whole.
    bool saved = SaveWholeFile(to, bytes, length);
    // Freed before the outcome is examined, so the failure return below does not leak the block.
    FreeMemory(bytes);
    if (!saved) {
        DebugConsole->Output("Unable to open destination file %s\n", to != nullptr ? to : "");
        return;
    }
    *result = MakeReal(0);
}

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------

void F_DirectoryExists(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A folder counts as existing when it is found in either place; the game's folder is asked
    // only when the save area has none.
    const char* name = LooseText(argc, args, 0);
    *result = Flag(DirectoryExists(MapSavePath(name, PATH_ROOM_SMALL).c_str()) ||
                   DirectoryExists(MapBundlePath(name, PATH_ROOM_SMALL).c_str()));
}

// Creates the folder under the save area path and answers whether that worked.
void F_DirectoryCreate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = Flag(CreateDirectoryRecursive(MapSavePath(LooseText(argc, args, 0)).c_str()));
}

void F_DirectoryDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    // Without a name nothing is deleted. The built-in writes no result, so a script cannot learn
    // the outcome from it.
    if (name != nullptr)
        DeleteSaveAreaFolder(name);
}

// ---------------------------------------------------------------------------
// Searching
// ---------------------------------------------------------------------------

void F_FileFindFirst(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The mask passes through a signed integer first, since converting a negative double straight
    // to unsigned is undefined. A mask of -1 thus becomes all bits set.
    int32_t wanted = TruncateToInt32(LooseReal(argc, args, 1));
    *result = Text(FileFind_First(LooseText(argc, args, 0), static_cast<uint32_t>(wanted)));
}

// Continues the search begun by F_FileFindFirst. No handle is passed, so the position is state
// shared by these calls.
void F_FileFindNext(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = Text(FileFind_Next());
}

// Ends the shared search; it takes no argument and writes no result.
void F_FileFindClose(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    FileFind_Close();
}

void F_FileAttributes(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    // Only bits 0x01, 0x02, 0x04, 0x10 and 0x20 take part. A request for 0x09 is reduced to 0x01,
    // so the dropped 0x08 cannot make the test fail.
    uint32_t wanted = static_cast<uint32_t>(TruncateToInt32(LooseReal(argc, args, 1))) & 0x37;
    // Zero bits are taken as not found, and only then is the game's folder asked. All wanted bits
    // must be present: 0x03 needs both 0x01 and 0x02. A mask of 0 succeeds for any file with
    // nonzero bits.
    uint32_t bits = FileAttributesOf(MapSavePath(name).c_str());
    if (bits == 0)
        bits = FileAttributesOf(MapBundlePath(name).c_str());
    *result = Flag(bits != 0 && (bits & wanted) == wanted);
}

// ---------------------------------------------------------------------------
// File names
// ---------------------------------------------------------------------------

void F_FilenameName(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = Text(FilenameName(LooseText(argc, args, 0)));
}

void F_FilenamePath(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    *result = MakeString("");
    // The result already holds an empty string here, so it is valid when the error is reported.
    if (name == nullptr) {
        ReportError("null string passed to filename_path", true);
        return;
    }
    char separator = '/';
    std::string folder = FolderPart(name, &separator);
    // An empty folder gets no separator, since a lone "/" would name the root. A folder "maps"
    // becomes "maps/", or ends in a backslash if the name used one.
    if (!folder.empty())
        folder += separator;
    // The provisional empty string is released before its place is taken by the real answer.
    ReleaseValue(result);
    *result = Text(folder);
}

void F_FilenameDir(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    *result = MakeString("");
    if (name == nullptr) {
        ReportError("null string passed to filename_dir", true);
        return;
    }
    char separator = '/';
    std::string folder = FolderPart(name, &separator);
    // At most one trailing separator is removed, so "maps/" becomes "maps". The size test keeps a
    // lone "/" intact, because cutting it would turn the root into an empty name.
    if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    ReleaseValue(result);
    *result = Text(folder);
}

void F_FilenameDrive(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = Text(FilenameDrive(LooseText(argc, args, 0)));
}

void F_FilenameExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = Text(FilenameExt(LooseText(argc, args, 0)));
}

void F_FilenameChangeExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const char* name = LooseText(argc, args, 0);
    const char* extension = LooseText(argc, args, 1);
    // A missing name or extension gives an empty string, without the error report that
    // filename_path and filename_dir make.
    if (name == nullptr || extension == nullptr) {
        *result = MakeString("");
        return;
    }
    std::string changed;
    // Only the last dot matters: "level.one.dat" with ".txt" gives "level.one.txt", and an empty
    // extension leaves "level.one".
    if (const char* dot = std::strrchr(name, '.')) {
        // The extension replaces everything from the last dot, as given.
        changed.assign(name, static_cast<size_t>(dot - name));
        changed += extension;
    } else {
        changed = name;
        // With no dot in the name one is supplied when needed: "save" with "txt" or ".txt" gives
        // "save.txt". An empty extension adds nothing, not even the dot.
        if (extension[0] != '\0' && extension[0] != '.')
            changed += '.';
        changed += extension;
    }
    *result = Text(changed);
}
