// The buffer built-ins: scripts' side of the buffer pool (Files/Buffer).
//
// Every built-in sets its neutral result first and keeps it on any failure.
// Misuse is reported as a non-fatal error: a wrong number of arguments
// "Illegal argument count", an argument of the wrong kind "Illegal argument
// type" (the whole kind word must be that of a Real, or of a String for
// texts), an id that names no buffer "Illegal Buffer Index"; some built-ins
// word these in their own way. Numbers are taken as integers by truncation.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// buffer_create(size, type, alignment): a new buffer's id, or -1.
void F_BufferCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_delete(buffer): destroys a buffer that nothing uses.
void F_BufferDelete(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_write(buffer, type, value): the write's code (0, -1, -2, -4).
void F_BufferWrite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_read(buffer, type): the element read (Real -3 past the end).
void F_BufferRead(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_poke(buffer, offset, type, value): writes without moving.
void F_BufferPoke(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_peek(buffer, offset, type): reads a number without moving.
void F_BufferPeek(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_seek(buffer, base, offset): the new position.
void F_BufferSeek(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_save(buffer, file): the whole buffer as a file in the save folder.
void F_BufferSave(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_save_ext(buffer, file, offset, size): a range as a file.
void F_BufferSaveExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_load(file): a new buffer holding the file, or -1.
void F_BufferLoad(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_load_ext(buffer, file, offset): the whole file into a buffer.
void F_BufferLoadExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_load_partial(buffer, file, source offset, source size, offset).
void F_BufferLoadPartial(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_copy(source, offset, size, destination, destination offset).
void F_BufferCopy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_fill(buffer, offset, type, value, size).
void F_BufferFill(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_get_size(buffer).
void F_BufferGetSize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_tell(buffer): the position.
void F_BufferTell(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_resize(buffer, new size).
void F_BufferResize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_md5(buffer, offset, size): 32 hex digits, or a String without text.
void F_BufferMd5(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_sha1(buffer, offset, size): 40 hex digits, or a String without text.
void F_BufferSha1(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_base64_encode(buffer, offset, size): the base64 text, or -1.
void F_BufferBase64Encode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_base64_decode(text): a new buffer holding the bytes, or -1.
void F_BufferBase64Decode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_base64_decode_ext(buffer, text, offset).
void F_BufferBase64DecodeExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_sizeof(type): the bytes of one element.
void F_BufferSizeof(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_get_address(buffer): a Pointer holding the handle of the data.
void F_BufferGetAddress(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_get_surface(buffer, surface, mode, offset, row gap).
void F_BufferGetSurface(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// buffer_set_surface(buffer, surface, mode, offset, row gap).
void F_BufferSetSurface(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
