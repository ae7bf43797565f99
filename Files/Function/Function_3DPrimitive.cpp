// The 3D primitive, shape and light built-ins.
#include "Files/Function/Function_3DPrimitive.h"

#include "Files/Function/Function_3DArgs.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics_API/Graphics_Light.h"
#include "Platform/Maths.h"

namespace {

// The shapes' common arguments: the box, the texture and the repeats.
struct ShapeArgs
{
    // Shape fills these by position, so the field order must stay that of its initializer: the six
    // box numbers, the texture, then the two repeats.
    float x1, y1, z1, x2, y2, z2;
    // Holds the handle as Arg3DTexture gives it, in 64 bits. Narrowing it here would cut the
    // handle before it reaches the draw call.
    int64_t texture;
    float hr, vr;
};

// Reads arguments 0 to 8, the part of the list that is the same for the six shape built-ins. The
// box takes 0 to 5, so the texture sits at 6 and the repeats at 7 and 8. Whatever a shape needs
// beyond that starts at 9 and is read by the shape itself. The count is not checked: a call that
// stops after the texture gets 0 for both repeats.
ShapeArgs Shape(int argc, const ScriptValue* args)
{
    const Shape3DBox box = Arg3DBox(argc, args, 0);
    return {box.x1,
            box.y1,
            box.z1,
            box.x2,
            box.y2,
            box.z2,
            Arg3DTexture(argc, args, 6),
            LooseFloat(argc, args, 7),
            LooseFloat(argc, args, 8)};
}

} // namespace

//----------------------------------------------------------------------------
// Primitives

void F_D3DPrimitiveBegin(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The kind is rounded, halves to even, so 3.5 gives kind 4 and 4.5 also gives 4. The -1 goes
    // where F_D3DPrimitiveBeginTexture passes a texture handle.
    GR_3D_PrimitiveBegin(LooseInt(argc, args, 0), -1);
}

void F_D3DPrimitiveBeginTexture(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_PrimitiveBegin(LooseInt(argc, args, 0), Arg3DTexture(argc, args, 1));
}

void F_D3DPrimitiveEnd(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    GR_3D_PrimitiveEnd();
}

void F_D3DVertex(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_Vertex(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2));
}

void F_D3DVertexColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The vertex built-ins share one argument order: position, normal, texture coordinates,
    // colour, and a last number after the colour. A group that a variant lacks is closed up, not
    // left blank, so the colour index moves: 3 here, 5 after texture coordinates, 6 after a normal
    // and 8 after both.
    GR_3D_VertexColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                       Arg3DColour(argc, args, 3), LooseFloat(argc, args, 4));
}

void F_D3DVertexTexture(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Without a normal the texture coordinates follow the position directly, at 3 and 4. With one
    // they move to 6 and 7.
    GR_3D_VertexTexture(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                        LooseFloat(argc, args, 3), LooseFloat(argc, args, 4));
}

void F_D3DVertexTextureColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_VertexTextureColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                              LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), Arg3DColour(argc, args, 5),
                              LooseFloat(argc, args, 6));
}

void F_D3DVertexNormal(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Six plain numbers, position then normal. The normal is handed on as given; nothing here
    // scales it to unit length.
    GR_3D_VertexNormal(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                       LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5));
}

void F_D3DVertexNormalColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_VertexNormalColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                             LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                             Arg3DColour(argc, args, 6), LooseFloat(argc, args, 7));
}

void F_D3DVertexNormalTexture(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_VertexNormalTexture(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                              LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                              LooseFloat(argc, args, 6), LooseFloat(argc, args, 7));
}

void F_D3DVertexNormalTextureColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The full layout, from which the shorter variants drop groups: position 0 to 2, normal 3 to
    // 5, texture coordinates 6 and 7, colour 8, last number 9.
    GR_3D_VertexNormalTextureColour(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                                    LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseFloat(argc, args, 5),
                                    LooseFloat(argc, args, 6), LooseFloat(argc, args, 7), Arg3DColour(argc, args, 8),
                                    LooseFloat(argc, args, 9));
}

//----------------------------------------------------------------------------
// Shapes

void F_D3DDrawBlock(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ShapeArgs s = Shape(argc, args);
    GR_3D_DrawBlock(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.texture, s.hr, s.vr);
}

void F_D3DDrawCylinder(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ShapeArgs s = Shape(argc, args);
    // The two extras follow the nine shared arguments: a flag at 9, true from 0.5 up, and a
    // rounded count at 10, so 12.5 gives 12. The cone reads the same two.
    GR_3D_DrawCylinder(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.texture, s.hr, s.vr, LooseFlag(argc, args, 9),
                       LooseInt(argc, args, 10));
}

void F_D3DDrawCone(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ShapeArgs s = Shape(argc, args);
    GR_3D_DrawCone(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.texture, s.hr, s.vr, LooseFlag(argc, args, 9),
                   LooseInt(argc, args, 10));
}

void F_D3DDrawEllipsoid(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ShapeArgs s = Shape(argc, args);
    // An ellipsoid has no flag argument, so its count is at 9 and not at 10 as for the cylinder
    // and the cone.
    GR_3D_DrawEllipsoid(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.texture, s.hr, s.vr, LooseInt(argc, args, 9));
}

void F_D3DDrawWall(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ShapeArgs s = Shape(argc, args);
    // Walls and floors take the same nine arguments as a block; just the drawing routine differs.
    GR_3D_DrawWall(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.texture, s.hr, s.vr);
}

void F_D3DDrawFloor(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    const ShapeArgs s = Shape(argc, args);
    GR_3D_DrawFloor(s.x1, s.y1, s.z1, s.x2, s.y2, s.z2, s.texture, s.hr, s.vr);
}

//----------------------------------------------------------------------------
// Lights

void F_D3DLightDefineAmbient(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The kind must be tested first because the next line reads the real field directly instead of
    // going through a Loose reader. On a missing argument or another kind the ambient light stays
    // as it was. The colour is truncated, so 255.9 becomes 255.
    if (ArgIsKind(argc, args, 0, VALUE_REAL))
        Light_DefineAmbient(TruncateToInt32(args[0].real));
}

void F_D3DLightDefineDirection(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    // The -1 answer is already stored and does not depend on this call. The index is truncated,
    // not rounded, so 1.9 names light 1. The colour at 4 is truncated too, unlike the vertex
    // colours, which go through Arg3DColour.
    Light_DefineDirection(LooseTruncated(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                          LooseFloat(argc, args, 3), LooseTruncated(argc, args, 4));
}

void F_D3DLightDefinePoint(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    // A point light takes one more number than a direction light, which moves its colour from 4 to
    // 5.
    Light_DefinePoint(LooseTruncated(argc, args, 0), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2),
                      LooseFloat(argc, args, 3), LooseFloat(argc, args, 4), LooseTruncated(argc, args, 5));
}

void F_D3DLightEnable(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    // The index must be truncated just as in the two define built-ins, or a fractional index would
    // define one light and enable another.
    Light_Enable(LooseTruncated(argc, args, 0), LooseFlag(argc, args, 1));
}
