// File, folder and file-name built-ins over the file layer (Files/IO):
// names are read from the save area or the game's folder and written into
// the save area.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// file_exists(name): 1 when the file is in the save area or the game's folder.
void F_FileExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_delete(name): deletes the file from the save area; 1 when done.
void F_FileDelete(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_rename(old, new): renames a file of the save area; 1 when done.
void F_FileRename(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_copy(from, to): copies a file (save area first, else the game's folder) into the save area; 0 when done, -1
/// when not.
void F_FileCopy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// directory_exists(name): 1 when the folder is in the save area or the game's folder.
void F_DirectoryExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// directory_create(name): makes the folder in the save area with every missing parent; 1 when it exists after.
void F_DirectoryCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// directory_destroy(name): deletes a folder of the save area with everything in it (never the save folder itself,
/// never through a link).
void F_DirectoryDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_find_first(mask, attributes): starts a search of both folders; the first name or "".
void F_FileFindFirst(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_find_next(): the next name of the search, or "".
void F_FileFindNext(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_find_close(): ends the search.
void F_FileFindClose(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_attributes(name, attributes): 1 when the file or folder (save area first, else the game's folder) exists and
/// has every attribute bit asked for (masked with 0x37; 0 asks for none), else 0.
void F_FileAttributes(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// filename_name(name): the part after the last folder separator.
void F_FilenameName(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// filename_path(name): the folder part with its separator; a bare name is looked up (save area, else the game's
/// folder) and its folder answered.
void F_FilenamePath(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// filename_dir(name): as filename_path, without the final separator.
void F_FilenameDir(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// filename_drive(name): the drive ("C:") the name begins with, or "".
void F_FilenameDrive(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// filename_ext(name): the extension with its dot, or "".
void F_FilenameExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// filename_change_ext(name, extension): the name with its extension replaced.
void F_FilenameChangeExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// zip_unzip(archive, folder): unpacks the archive (from the save area when
/// it is there, else from the game's folder) into the folder in the save
/// area; answers the number of files written.
void F_ZipUnzip(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
