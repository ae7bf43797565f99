// The files the scripts hold open, as one record: the numbered text and
// binary files, the legacy text file, the ini of the ini_* built-ins and
// the names of the last file search. Each is closed by its own built-in;
// the record's reset closes them all.
#pragma once

#include "Files/IO/IO_FileFind.h"
#include "Files/IO/IO_FileHandles.h"

class IniFile;

struct OpenFilesState
{
    TextFileEntry TextFileTable[FILE_TABLE_SIZE];
    BinaryFileEntry BinaryFileTable[FILE_TABLE_SIZE];
    LegacyTextFileRecord LegacyTextFile;
    /// The ini of the ini_* built-ins, or null when none is open.
    IniFile* CurrentIniFile = nullptr;
    FileFindList FileFindResults;
};

extern OpenFilesState OpenFiles;

/// Closes every open file as its built-in closes it (text and binary files
/// written back, the ini written when changed) and forgets the search.
void OpenFiles_Reset();
