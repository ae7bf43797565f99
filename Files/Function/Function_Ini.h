// The ini_* built-ins: scripts' side of the one open ini file (Files/IO/IO_Ini.h).
//
// Misuse is reported as a non-fatal error and the built-in then answers its
// neutral result; only ini_open with a wrong argument is fatal.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// ini_open(name): closes the open ini (written when changed), opens `name`.
void F_IniOpen(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_open_from_string(text): an ini on a text, never written.
void F_IniOpenFromString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_close(): the ini's text (written first when changed), or "".
void F_IniClose(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_read_string(section, key, default).
void F_IniReadString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_read_real(section, key, default).
void F_IniReadReal(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_write_string(section, key, value).
void F_IniWriteString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_write_real(section, key, value).
void F_IniWriteReal(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_key_exists(section, key): 1 or 0.
void F_IniKeyExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_section_exists(section): 1 or 0.
void F_IniSectionExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_key_delete(section, key).
void F_IniKeyDelete(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// ini_section_delete(section).
void F_IniSectionDelete(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
