// The vertex-format and vertex-buffer built-ins, and the three buffer
// built-ins that copy vertex buffers into script buffers. The formats'
// misuse is reported as non-fatal errors (two fatal ones excepted), the
// vertex buffers' as fatal errors; the buffer copies report as the buffer
// family does. Registration tables: Registry/Registry_VertexFormat.cpp,
// Registry/Registry_VertexBuffer.cpp and Registry/Registry_Buffer.cpp.
//
// The writers, vertex_submit and vertex_freeze come in two sets: the
// checked routines, registered at start-up, check every call and place
// each element where the format puts its usage; the unchecked routines of
// release mode append bytes in call order and check only that the id names
// a buffer they can write to (or draw), so a wrong id is an error, never a
// stray write.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define VERTEX_BUILTIN(name)                                                                                           \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Formats.
VERTEX_BUILTIN(F_VertexFormatBegin);
VERTEX_BUILTIN(F_VertexFormatDelete);
VERTEX_BUILTIN(F_VertexFormatEnd);
VERTEX_BUILTIN(F_VertexFormatAddPosition);
VERTEX_BUILTIN(F_VertexFormatAddPosition3D);
VERTEX_BUILTIN(F_VertexFormatAddColour);
VERTEX_BUILTIN(F_VertexFormatAddNormal);
VERTEX_BUILTIN(F_VertexFormatAddTextcoord);
VERTEX_BUILTIN(F_VertexFormatAddCustom);

// Buffers.
VERTEX_BUILTIN(F_VertexCreateBuffer);
VERTEX_BUILTIN(F_VertexCreateBufferExt);
VERTEX_BUILTIN(F_VertexDeleteBuffer);
VERTEX_BUILTIN(F_VertexBegin);
VERTEX_BUILTIN(F_VertexEnd);
VERTEX_BUILTIN(F_VertexGetNumber);
VERTEX_BUILTIN(F_VertexGetBufferSize);
VERTEX_BUILTIN(F_VertexCreateBufferFromBuffer);
VERTEX_BUILTIN(F_VertexCreateBufferFromBufferExt);

// The checked set.
VERTEX_BUILTIN(F_VertexPosition);
VERTEX_BUILTIN(F_VertexPosition3D);
VERTEX_BUILTIN(F_VertexColour);
VERTEX_BUILTIN(F_VertexArgb);
VERTEX_BUILTIN(F_VertexTexcoord);
VERTEX_BUILTIN(F_VertexNormal);
VERTEX_BUILTIN(F_VertexFloat1);
VERTEX_BUILTIN(F_VertexFloat2);
VERTEX_BUILTIN(F_VertexFloat3);
VERTEX_BUILTIN(F_VertexFloat4);
VERTEX_BUILTIN(F_VertexUbyte4);
VERTEX_BUILTIN(F_VertexSubmit);
VERTEX_BUILTIN(F_VertexFreeze);

// The unchecked set.
VERTEX_BUILTIN(F_VertexPositionRelease);
VERTEX_BUILTIN(F_VertexPosition3DRelease);
VERTEX_BUILTIN(F_VertexColourRelease);
VERTEX_BUILTIN(F_VertexArgbRelease);
VERTEX_BUILTIN(F_VertexTexcoordRelease);
VERTEX_BUILTIN(F_VertexNormalRelease);
VERTEX_BUILTIN(F_VertexFloat1Release);
VERTEX_BUILTIN(F_VertexFloat2Release);
VERTEX_BUILTIN(F_VertexFloat3Release);
VERTEX_BUILTIN(F_VertexFloat4Release);
VERTEX_BUILTIN(F_VertexUbyte4Release);
VERTEX_BUILTIN(F_VertexSubmitRelease);
VERTEX_BUILTIN(F_VertexFreezeRelease);

// Script buffers from vertex buffers (the buffer family's rows).
VERTEX_BUILTIN(F_BufferCreateFromVertexBuffer);
VERTEX_BUILTIN(F_BufferCreateFromVertexBufferExt);
VERTEX_BUILTIN(F_BufferCopyFromVertexBuffer);

#undef VERTEX_BUILTIN

/// Binds vertex_position ... vertex_ubyte4, vertex_submit and
/// vertex_freeze, by name, to the checked routines (true) or to the
/// unchecked ones (false).
void SelectVertexWriters(bool checked);
