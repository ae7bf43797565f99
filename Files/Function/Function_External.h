// The external-routine built-ins: external_define and its fixed-count
// forms define a routine of a library in the game's folder and answer its
// id; external_call and its forms call it; external_free unloads a
// library. They only check and translate arguments: the routines, their
// libraries and the calls are Files/Extension/Extension_DLL.h's. The
// registration table is Registry/Registry_Misc.cpp.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define EXTERNAL_BUILTIN(name)                                                                                         \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// external_define(dll, name, call type, result kind, n, kind 1 .. kind n).
EXTERNAL_BUILTIN(F_ExternalDefine);
/// external_call(id, argument 1 .. argument n).
EXTERNAL_BUILTIN(F_ExternalCall);
/// external_free(dll).
EXTERNAL_BUILTIN(F_ExternalFree);

/// external_define0 .. 8: define0 and define5 .. 8 take (dll, name, result
/// kind) and define that many real arguments; define1 .. 4 take (dll,
/// name, the kinds, result kind).
EXTERNAL_BUILTIN(F_ExternalDefine0);
EXTERNAL_BUILTIN(F_ExternalDefine1);
EXTERNAL_BUILTIN(F_ExternalDefine2);
EXTERNAL_BUILTIN(F_ExternalDefine3);
EXTERNAL_BUILTIN(F_ExternalDefine4);
EXTERNAL_BUILTIN(F_ExternalDefine5);
EXTERNAL_BUILTIN(F_ExternalDefine6);
EXTERNAL_BUILTIN(F_ExternalDefine7);
EXTERNAL_BUILTIN(F_ExternalDefine8);

/// external_call0 .. 8: (id, that many arguments).
EXTERNAL_BUILTIN(F_ExternalCall0);
EXTERNAL_BUILTIN(F_ExternalCall1);
EXTERNAL_BUILTIN(F_ExternalCall2);
EXTERNAL_BUILTIN(F_ExternalCall3);
EXTERNAL_BUILTIN(F_ExternalCall4);
EXTERNAL_BUILTIN(F_ExternalCall5);
EXTERNAL_BUILTIN(F_ExternalCall6);
EXTERNAL_BUILTIN(F_ExternalCall7);
EXTERNAL_BUILTIN(F_ExternalCall8);

#undef EXTERNAL_BUILTIN
