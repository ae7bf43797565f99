// Base64 and digest built-ins of strings and files. Each takes one String
// and answers a String; for any other call (another count, another kind,
// a String without text for the digests) the answer is a String without
// text and nothing is reported. Digests are lower-case hexadecimal.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// base64_encode(text): base64 of the text's UTF-8 bytes.
void F_Base64Encode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// base64_decode(text): the decoded bytes as text, up to the first 0 byte.
void F_Base64Decode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// md5_string_unicode(text): MD5 of the characters as 16-bit little-endian units.
void F_Md5StringUnicode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// md5_string_utf8(text): MD5 of the UTF-8 bytes.
void F_Md5StringUtf8(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// md5_file(name): MD5 of the file, from the save area when it is there,
/// else from the game's folder.
void F_Md5File(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// sha1_string_unicode(text), sha1_string_utf8(text), sha1_file(name): as
/// the MD5 forms, with SHA-1.
void F_Sha1StringUnicode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Sha1StringUtf8(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_Sha1File(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
