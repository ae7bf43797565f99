// Files held in memory. A BufferedFile reads the whole file into a grow
// buffer when it opens; every read and write works on that image, and a
// file opened for writing is written back whole into the save folder when it
// closes. Nothing on disk changes before then.
//
// The file's size is the buffer's used size: the buffer itself grows ahead
// of the writes (doubling), so writing a file a line at a time costs no more
// than writing it at once.
#pragma once

#include "Files/Buffer/Buffer_Class.h"

#include <cstdint>
#include <memory>
#include <string>

struct BufferedFile
{
    std::unique_ptr<Buffer_Standard> buffer; // the file's bytes; its position is the file position
    bool textMode = false;                   // opened with 't'
    std::string writeBackName;               // where Close writes the file; empty when not writable
    bool writable = false;                   // opened for writing
};

/// Opens `path`, a full path the caller has mapped (MapSavePath or
/// MapBundlePath). Mode letters: 't' text, 'r' read, 'w' write, 'a' read,
/// write and start at the end, '+' write; others are ignored. Reading loads
/// the file whole; in text mode a leading UTF-8 byte-order mark is stepped
/// over (it stays in the file). Writing starts from the loaded bytes with
/// 'a', else from an empty file ("w" discards what the file held, "rw"
/// keeps it and starts at 0). Null for an empty path, and when only reading
/// was asked and the file cannot be read.
std::unique_ptr<BufferedFile> BufferedFile_Open(const std::string& path, const char* mode);

/// A read-only file over a copy of `length` bytes (no byte-order-mark
/// handling).
std::unique_ptr<BufferedFile> BufferedFile_FromBytes(const void* bytes, int32_t length);

/// Writes a writable file back whole (through SaveWholeFile, so into the
/// save folder) and frees it. False when the write-back failed; nothing to
/// write counts as done.
bool BufferedFile_Close(std::unique_ptr<BufferedFile> file);

/// The file's size in bytes.
int32_t BufferedFile_Size(const BufferedFile& file);
int32_t BufferedFile_Tell(const BufferedFile& file);
/// Moves the position: base 0 from the start, 1 from the position, 2 back
/// from the end (BUFFER_SEEK_*); other bases leave it. A position never
/// goes below 0; past the end is allowed (a write there fills the gap with
/// zeros). Answers the new position.
int32_t BufferedFile_Seek(BufferedFile& file, int32_t offset, int32_t base);
/// True at or past the end.
bool BufferedFile_IsEOF(const BufferedFile& file);
/// True at the end, or when the byte at the position is CR or LF.
bool BufferedFile_IsEOL(const BufferedFile& file);
/// The byte at the position, which advances by one; -1 at or past the end,
/// where the position stays.
int32_t BufferedFile_ReadChar(BufferedFile& file);
/// Steps over white space (space, tab, CR, LF, VT, FF), then reads a number
/// as strtod reads it (C locale) and moves past its characters; 0, with the
/// position after the white space, when no number is there.
double BufferedFile_ReadReal(BufferedFile& file);
/// The bytes up to the first CR or LF (or the end); the position rests on
/// the line end, so a second call answers an empty text.
std::string BufferedFile_ReadString(BufferedFile& file);
/// The bytes up to and including the first LF, or to the end.
std::string BufferedFile_ReadLine(BufferedFile& file);
/// Moves size × count raw bytes from or to the position; answers the bytes
/// moved. Reads stop at the end of the file.
int32_t BufferedFile_Read(void* data, int32_t size, int32_t count, BufferedFile& file);
int32_t BufferedFile_Write(const void* data, int32_t size, int32_t count, BufferedFile& file);
/// Writes the text with every LF that does not follow a CR in the text
/// turned into CR LF; null or empty writes nothing.
void BufferedFile_WriteText(BufferedFile& file, const char* text);
/// The buffer that holds the file, for the digests of whole files.
IBuffer* BufferedFile_GetBuffer(BufferedFile& file);
