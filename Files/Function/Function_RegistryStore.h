// The registry_* built-ins over the in-memory registry store
// (Files/IO/IO_RegistryStore.h). A name or text argument that is not a
// String counts as missing; the forms with an explicit registry key, and
// registry_set_root, do nothing.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// registry_write_string(name, text).
void F_RegistryWriteString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// registry_write_real(name, value): stored as the text "%f" gives.
void F_RegistryWriteReal(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// registry_read_string(name): the text, or "".
void F_RegistryReadString(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// registry_read_real(name): atof of the text, or 0.
void F_RegistryReadReal(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// registry_exists(name): 1 or 0.
void F_RegistryExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// registry_write_string_ext, registry_write_real_ext, registry_set_root.
void F_RegistryIgnored(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// registry_read_string_ext: "".
void F_RegistryReadStringExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// registry_read_real_ext, registry_exists_ext: 0.
void F_RegistryZeroExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
