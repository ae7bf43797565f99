// The built-ins of the "3D.." group that draw 3D primitives and shapes and
// define lights: thin adapters over Files/Graphics/Graphics_3D.h and
// Files/Graphics_API/Graphics_Light.h. They read their arguments as
// numbers without a count or kind check (a missing argument or one that is
// not a number reads as 0): flags are true at 0.5 or more; kinds, colours
// and step counts are rounded to the nearest (halves to even); light
// indexes and light colours are truncated; a texture is read as a texture
// handle. The registration table is Registry/Registry_3D.cpp.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define PRIMITIVE_3D_BUILTIN(name)                                                                                     \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

PRIMITIVE_3D_BUILTIN(F_D3DPrimitiveBegin);
PRIMITIVE_3D_BUILTIN(F_D3DPrimitiveBeginTexture);
PRIMITIVE_3D_BUILTIN(F_D3DPrimitiveEnd);
PRIMITIVE_3D_BUILTIN(F_D3DVertex);
PRIMITIVE_3D_BUILTIN(F_D3DVertexColour);
PRIMITIVE_3D_BUILTIN(F_D3DVertexTexture);
PRIMITIVE_3D_BUILTIN(F_D3DVertexTextureColour);
PRIMITIVE_3D_BUILTIN(F_D3DVertexNormal);
PRIMITIVE_3D_BUILTIN(F_D3DVertexNormalColour);
PRIMITIVE_3D_BUILTIN(F_D3DVertexNormalTexture);
PRIMITIVE_3D_BUILTIN(F_D3DVertexNormalTextureColour);

PRIMITIVE_3D_BUILTIN(F_D3DDrawBlock);
PRIMITIVE_3D_BUILTIN(F_D3DDrawCylinder);
PRIMITIVE_3D_BUILTIN(F_D3DDrawCone);
PRIMITIVE_3D_BUILTIN(F_D3DDrawEllipsoid);
PRIMITIVE_3D_BUILTIN(F_D3DDrawWall);
PRIMITIVE_3D_BUILTIN(F_D3DDrawFloor);

/// Sets no result; acts only on a real argument.
PRIMITIVE_3D_BUILTIN(F_D3DLightDefineAmbient);
/// The three below answer -1.
PRIMITIVE_3D_BUILTIN(F_D3DLightDefineDirection);
PRIMITIVE_3D_BUILTIN(F_D3DLightDefinePoint);
PRIMITIVE_3D_BUILTIN(F_D3DLightEnable);

#undef PRIMITIVE_3D_BUILTIN
