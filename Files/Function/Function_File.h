// File, folder and file-name built-ins over the file layer (Files/IO):
// names are read from the save area or the game's folder and written into
// the save area.
#pragma once

#include "Files/Code/Code_Function.h"

/// zip_unzip(archive, folder): unpacks the archive (from the save area when
/// it is there, else from the game's folder) into the folder in the save
/// area; answers the number of files written.
void F_ZipUnzip(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
