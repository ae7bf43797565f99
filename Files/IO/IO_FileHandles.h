// The numbered files scripts hold: 31 text files and 31 binary files, each
// a BufferedFile, and the single legacy text file, which reads and writes a
// stream on disk as it goes. Ids run from 1 to 31; entry 0 is never handed
// out.
#pragma once

#include "Files/IO/IO_BufferedFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

/// Entries of each table; ids are 1 .. FILE_TABLE_SIZE - 1.
constexpr int32_t FILE_TABLE_SIZE = 32;

/// What a text entry (or the legacy file) is open for.
enum TextFileState : int32_t
{
    TEXT_FILE_FREE = 0,
    TEXT_FILE_READING = 1,
    TEXT_FILE_WRITING = 2,
};

/// Modes of a binary file as file_bin_open takes them; any other number is
/// kept as given and reads and writes like BINARY_FILE_READ_WRITE.
enum BinaryFileMode : int32_t
{
    BINARY_FILE_READ = 0,
    BINARY_FILE_WRITE = 1,
    BINARY_FILE_READ_WRITE = 2,
};

struct TextFileEntry
{
    std::string name; // the resolved path ("FileFromString" for a text)
    std::unique_ptr<BufferedFile> file;
    int32_t state = TEXT_FILE_FREE;
};

struct BinaryFileEntry
{
    std::string name; // the resolved path
    int32_t mode = BINARY_FILE_READ;
    std::unique_ptr<BufferedFile> file;
    bool inUse = false;
};

// The tables and the legacy file are OpenFiles' (Files/IO/OpenFiles_State.h).

/// The first free id (its entry's old name forgotten), or -1 when all 31
/// are open.
int32_t TextFile_FreeId();
int32_t BinaryFile_FreeId();
/// The entry of an id open as `state`, or null.
TextFileEntry* TextFile_Get(int32_t id, int32_t state);
/// The entry of an open binary id, or null.
BinaryFileEntry* BinaryFile_Get(int32_t id);
/// Closes an open entry (a file open for writing is written back) and frees
/// its id; nothing for a free or foreign id.
void TextFile_Close(int32_t id);
void BinaryFile_Close(int32_t id);

/// Closes every open binary file, written back as file_bin_close writes it.
void CloseAllBinaryFiles();
/// Closes every open text file, written back as file_text_close writes it,
/// and the legacy file.
void CloseAllTextFiles();

// The legacy text file ------------------------------------------------------
//
// One file on a stream, in the text form of the desktop the files come
// from: CR LF on disk reads as LF, and every LF written goes to disk as
// CR LF.

struct LegacyTextFileRecord
{
    std::FILE* stream = nullptr; // null when the open failed: it still counts as open
    std::string name;
    int32_t state = TEXT_FILE_FREE;
};

/// Closes the open one, then opens `path` for reading when it is a plain
/// file; otherwise no file is open afterwards.
void LegacyFile_OpenRead(const std::string& path);
/// Closes the open one, then opens `path` for writing from the start
/// (emptied) or, with `append`, at the end. The file counts as open for
/// writing even when the stream could not be opened; its writes then go
/// nowhere.
void LegacyFile_OpenWrite(const std::string& path, bool append);
void LegacyFile_Close();
/// The characters up to the first line end, which is consumed and not kept
/// (`keepLineEnd` false), or up to and including the first LF (true); at
/// most 1024 characters, a longer line going on at the next read. Empty at
/// the end or without a stream.
std::string LegacyFile_Read(bool keepLineEnd);
/// The next number ("%lf"); 0 when none.
double LegacyFile_ReadReal();
/// True when nothing is left to read (or there is no stream).
bool LegacyFile_AtEnd();
void LegacyFile_Write(const char* text);
