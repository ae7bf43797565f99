// The file_bin_*, file_text_* and legacy file_* built-ins: scripts' side of
// the numbered files and the single legacy file (Files/IO/IO_FileHandles.h).
//
// Names are read from the save area when the file is there, else from the
// game's folder, and written into the save area. Misuse is reported as a
// non-fatal error (or logged) and the built-in answers its neutral result:
// -1 for an open, 0 or "" for a read.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// file_bin_open(name, mode): the id of a binary file (mode 0 read, 1 write from empty, other read and write), or -1.
void F_FileBinOpen(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_bin_rewrite(id): writes the file back, then empties it for writing.
void F_FileBinRewrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_bin_close(id): writes back a file open for writing and frees the id.
void F_FileBinClose(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_bin_seek(id, position): moves to the position from the start.
void F_FileBinSeek(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_bin_size(id): the file's size in bytes.
void F_FileBinSize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_bin_position(id): the position.
void F_FileBinPosition(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_bin_read_byte(id): the next byte.
void F_FileBinReadByte(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_bin_write_byte(id, byte): writes the low 8 bits.
void F_FileBinWriteByte(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_open_from_string(text): a text file to read over the text, or -1.
void F_FileTextOpenFromString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_open_read(name): the id of a text file to read (save area first), or -1.
void F_FileTextOpenRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_open_write(name): the id of an empty text file written into the save area on close, or -1.
void F_FileTextOpenWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_open_append(name): the id of a text file written on at its end, or -1.
void F_FileTextOpenAppend(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_close(id): writes back a file open for writing and frees the id.
void F_FileTextClose(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_read_string(id): the rest of the line, without its line end.
void F_FileTextReadString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_read_real(id): the next number.
void F_FileTextReadReal(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_readln(id): the rest of the line with its line end.
void F_FileTextReadln(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_eof(id): 1 at the end of the file.
void F_FileTextEof(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_eoln(id): 1 at a line end or the end of the file.
void F_FileTextEoln(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_write_string(id, text): writes the text, LF as CR LF.
void F_FileTextWriteString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_write_real(id, value): writes the number ("%g ").
void F_FileTextWriteReal(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_text_writeln(id): writes a line end (CR LF).
void F_FileTextWriteln(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_open_read(name): opens the legacy file for reading.
void F_FileOpenRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_open_write(name): opens the legacy file for writing, emptied.
void F_FileOpenWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_open_append(name): opens the legacy file for writing at its end.
void F_FileOpenAppend(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_close(): closes the legacy file.
void F_FileClose(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_read_string(): the legacy file's next line, without its line end.
void F_FileReadString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_read_real(): the legacy file's next number.
void F_FileReadReal(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_readln(): the legacy file's next line, with its line end.
void F_FileReadln(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_eof(): 1 when the legacy file has nothing more to read.
void F_FileEof(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_write_string(text): writes the text into the legacy file.
void F_FileWriteString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_write_real(value): writes the number ("%10.4f") into the legacy file.
void F_FileWriteReal(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// file_writeln(): writes a line end into the legacy file.
void F_FileWriteln(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
