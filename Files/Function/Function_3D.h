// The built-ins of the "3D.." group other than primitives, shapes and
// lights (Function_3DPrimitive.h): render switches, projections, matrices
// and the view frustum, the world transform and its stack, and the model
// family. The registration table is Registry/Registry_3D.cpp.
//
// Most are thin adapters that read their arguments as numbers without a
// count or kind check (Function_3DArgs.h): flags are true at 0.5 or more;
// kinds, colours, step counts and ids are rounded (halves to even); the fog
// distances are truncated. Unless said otherwise a member sets no result.
//
// The matrix members check their calls and report every mistake as a fatal
// error (the exact texts are below); a script matrix is an array of 16
// reals in row-major order, elements 12-14 the translation; matrix types
// are 0 view, 1 projection, 2 world.
#pragma once

#include "Files/Exec/Exec_Function.h"

#define D3D_BUILTIN(name) void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

/// Reports for the matrix members.
constexpr char MATRIX_ERROR_COUNT[] = "Illegal argument count";
constexpr char MATRIX_ERROR_TYPE[] = "Illegal argument type";
constexpr char MATRIX_ERROR_COUNT_OR_TYPE[] = "Illegal argument count or type";
constexpr char MATRIX_ERROR_MATRIX_TYPE[] = "Illegal matrix type";
constexpr char MATRIX_ERROR_MATRIX[] = "Illegal matrix";
/// The non-fatal report of draw_enable_alphablend for an argument that is
/// not a real.
constexpr char ALPHABLEND_ERROR_TYPE[] = "Illegal argument type: true/false expected";

// Render switches ------------------------------------------------------------

/// With exactly one real argument, alpha blending (render state 12) takes
/// it truncated (so 0.7 turns blending off); otherwise the non-fatal
/// "Illegal argument count" or ALPHABLEND_ERROR_TYPE. Answers 0.
D3D_BUILTIN(F_DrawEnableAlphaBlend);
/// Draws the open batch, then flushes every texture record; answers 0.
D3D_BUILTIN(F_DrawTextureFlush);
/// Draws the open batch; answers 0.
D3D_BUILTIN(F_DrawFlush);
/// 3D mode on and off; answer true.
D3D_BUILTIN(F_D3DStart);
D3D_BUILTIN(F_D3DEnd);
D3D_BUILTIN(F_D3DSetPerspective);
D3D_BUILTIN(F_D3DSetHidden);
D3D_BUILTIN(F_D3DSetDepth);
/// Keeps the flag as the lighting wish and switches lighting.
D3D_BUILTIN(F_D3DSetLighting);
D3D_BUILTIN(F_D3DSetShading);
/// (flag, colour, start, end): the distances as whole numbers (truncated).
D3D_BUILTIN(F_D3DSetFog);
D3D_BUILTIN(F_D3DSetCulling);
D3D_BUILTIN(F_D3DSetZWriteEnable);

// Projections ----------------------------------------------------------------

D3D_BUILTIN(F_D3DSetProjection);
D3D_BUILTIN(F_D3DSetProjectionExt);
D3D_BUILTIN(F_D3DSetProjectionOrtho);
D3D_BUILTIN(F_D3DSetProjectionPerspective);

// Matrices and the frustum ---------------------------------------------------

/// (type): a new array of the matrix of that slot.
D3D_BUILTIN(F_MatrixGet);
/// (type, matrix): the slot takes the array's 16 elements (its first row
/// must hold exactly 16), read as numbers; the view is not marked changed.
D3D_BUILTIN(F_MatrixSet);
/// (x, y, z, xrot, yrot, zrot, xscale, yscale, zscale): the array of
/// Matrix_Build.
D3D_BUILTIN(F_MatrixBuild);
/// Rebuilds the frustum from view x projection; answers 0.
D3D_BUILTIN(F_FrustumBuild);
/// (x, y, z, radius): 0 when a plane of the last frustum built has the
/// sphere behind it, else 1.
D3D_BUILTIN(F_FrustumTestSphere);
/// (a, b): the array of a x b (a applies first).
D3D_BUILTIN(F_MatrixMultiply);
/// (x, y, z): the array of the point through the world matrix.
D3D_BUILTIN(F_D3DTransformVertex);

// World transform and its stack ----------------------------------------------

D3D_BUILTIN(F_D3DTransformSetIdentity);
D3D_BUILTIN(F_D3DTransformSetTranslation);
D3D_BUILTIN(F_D3DTransformSetScaling);
D3D_BUILTIN(F_D3DTransformSetRotationX);
D3D_BUILTIN(F_D3DTransformSetRotationY);
D3D_BUILTIN(F_D3DTransformSetRotationZ);
D3D_BUILTIN(F_D3DTransformSetRotationAxis);
D3D_BUILTIN(F_D3DTransformAddTranslation);
D3D_BUILTIN(F_D3DTransformAddScaling);
D3D_BUILTIN(F_D3DTransformAddRotationX);
D3D_BUILTIN(F_D3DTransformAddRotationY);
D3D_BUILTIN(F_D3DTransformAddRotationZ);
D3D_BUILTIN(F_D3DTransformAddRotationAxis);
D3D_BUILTIN(F_D3DTransformStackClear);
/// The stack operations answer their true or false.
D3D_BUILTIN(F_D3DTransformStackEmpty);
D3D_BUILTIN(F_D3DTransformStackPush);
D3D_BUILTIN(F_D3DTransformStackPop);
D3D_BUILTIN(F_D3DTransformStackTop);
D3D_BUILTIN(F_D3DTransformStackDiscard);

// Models -----------------------------------------------------------------------

/// Answers the new model's id.
D3D_BUILTIN(F_D3DModelCreate);
D3D_BUILTIN(F_D3DModelDestroy);
D3D_BUILTIN(F_D3DModelClear);
/// (id, file name): -1 unless a real and a string come; then true when the
/// file is found in the save area or else in the game's folder (and the
/// model is read from it), false otherwise with "d3d_model_load - unable to
/// find file %s" on the debug console.
D3D_BUILTIN(F_D3DModelLoad);
/// (id, file name): -1 unless a real and a string come; then whether the
/// model was written to the name in the save area.
D3D_BUILTIN(F_D3DModelSave);
/// (id, x, y, z, texture).
D3D_BUILTIN(F_D3DModelDraw);
/// The commands, each with the model id first: the d3d_vertex_* forms and
/// the d3d_draw_* shapes without their texture.
D3D_BUILTIN(F_D3DModelPrimitiveBegin);
D3D_BUILTIN(F_D3DModelPrimitiveEnd);
D3D_BUILTIN(F_D3DModelVertex);
D3D_BUILTIN(F_D3DModelVertexColour);
D3D_BUILTIN(F_D3DModelVertexTexture);
D3D_BUILTIN(F_D3DModelVertexTextureColour);
D3D_BUILTIN(F_D3DModelVertexNormal);
D3D_BUILTIN(F_D3DModelVertexNormalColour);
D3D_BUILTIN(F_D3DModelVertexNormalTexture);
D3D_BUILTIN(F_D3DModelVertexNormalTextureColour);
D3D_BUILTIN(F_D3DModelBlock);
D3D_BUILTIN(F_D3DModelCylinder);
D3D_BUILTIN(F_D3DModelCone);
D3D_BUILTIN(F_D3DModelEllipsoid);
D3D_BUILTIN(F_D3DModelWall);
D3D_BUILTIN(F_D3DModelFloor);

#undef D3D_BUILTIN
