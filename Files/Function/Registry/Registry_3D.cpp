// Registration table of the "3D.." group: render switches, 3D primitives
// and shapes, projections, matrices, transforms, lights and models.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row.
#include "Files/Function/Function_3D.h"
#include "Files/Function/Function_3DPrimitive.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

// Two names may share one routine, yet each row still takes an id of its own, so an alias cannot
// be dropped as a duplicate. This holds for the "color" and "colour" spellings and for the first
// two rows. The argument counts of the vertex rows add up by part: 3 for the position, 3 more for
// a normal, 2 for a texture and 2 for a colour, so d3d_vertex_normal_texture_colour takes 3 + 3 +
// 2 + 2 = 10. The d3d_model_vertex rows take one more than their immediate-mode counterparts, 11
// in that case. No row here uses -1, so every count is a fixed number.
const BuiltinRow g_3dRows[] = {
    // Render switches.
    {"Quor_EnableAlphaBlend", F_DrawEnableAlphaBlend, 1},
    {"draw_enable_alphablend", F_DrawEnableAlphaBlend, 1},
    {"draw_texture_flush", F_DrawTextureFlush, 0},
    {"draw_flush", F_DrawFlush, 0},
    {"d3d_start", F_D3DStart, 0},
    {"d3d_end", F_D3DEnd, 0},
    {"d3d_set_perspective", F_D3DSetPerspective, 1},
    {"d3d_set_hidden", F_D3DSetHidden, 1},
    {"d3d_set_depth", F_D3DSetDepth, 1},
    {"d3d_set_lighting", F_D3DSetLighting, 1},
    {"d3d_set_shading", F_D3DSetShading, 1},
    {"d3d_set_fog", F_D3DSetFog, 4},
    {"d3d_set_culling", F_D3DSetCulling, 1},
    {"d3d_set_zwriteenable", F_D3DSetZWriteEnable, 1},

    // Immediate-mode primitives.
    {"d3d_primitive_begin", F_D3DPrimitiveBegin, 1},
    {"d3d_primitive_begin_texture", F_D3DPrimitiveBeginTexture, 2},
    {"d3d_primitive_end", F_D3DPrimitiveEnd, 0},
    {"d3d_vertex", F_D3DVertex, 3},
    {"d3d_vertex_color", F_D3DVertexColour, 5},
    {"d3d_vertex_colour", F_D3DVertexColour, 5},
    {"d3d_vertex_texture", F_D3DVertexTexture, 5},
    {"d3d_vertex_texture_color", F_D3DVertexTextureColour, 7},
    {"d3d_vertex_texture_colour", F_D3DVertexTextureColour, 7},
    {"d3d_vertex_normal", F_D3DVertexNormal, 6},
    {"d3d_vertex_normal_color", F_D3DVertexNormalColour, 8},
    {"d3d_vertex_normal_colour", F_D3DVertexNormalColour, 8},
    {"d3d_vertex_normal_texture", F_D3DVertexNormalTexture, 8},
    {"d3d_vertex_normal_texture_color", F_D3DVertexNormalTextureColour, 10},
    {"d3d_vertex_normal_texture_colour", F_D3DVertexNormalTextureColour, 10},

    // Shapes.
    {"d3d_draw_block", F_D3DDrawBlock, 9},
    {"d3d_draw_cylinder", F_D3DDrawCylinder, 11},
    {"d3d_draw_cone", F_D3DDrawCone, 11},
    {"d3d_draw_ellipsoid", F_D3DDrawEllipsoid, 10},
    {"d3d_draw_wall", F_D3DDrawWall, 9},
    {"d3d_draw_floor", F_D3DDrawFloor, 9},

    // Projections.
    {"d3d_set_projection", F_D3DSetProjection, 9},
    {"d3d_set_projection_ext", F_D3DSetProjectionExt, 13},
    {"d3d_set_projection_ortho", F_D3DSetProjectionOrtho, 5},
    {"d3d_set_projection_perspective", F_D3DSetProjectionPerspective, 5},

    // Matrices and the view frustum.
    {"matrix_get", F_MatrixGet, 1},
    {"matrix_set", F_MatrixSet, 2},
    {"matrix_build", F_MatrixBuild, 9},
    {"frustum_build", F_FrustumBuild, 0},
    {"frustum_test_sphere", F_FrustumTestSphere, 4},
    {"matrix_multiply", F_MatrixMultiply, 2},
    {"d3d_transform_vertex", F_D3DTransformVertex, 3},

    // World transform and its stack.
    {"d3d_transform_set_identity", F_D3DTransformSetIdentity, 0},
    {"d3d_transform_set_translation", F_D3DTransformSetTranslation, 3},
    {"d3d_transform_set_scaling", F_D3DTransformSetScaling, 3},
    {"d3d_transform_set_rotation_x", F_D3DTransformSetRotationX, 1},
    {"d3d_transform_set_rotation_y", F_D3DTransformSetRotationY, 1},
    {"d3d_transform_set_rotation_z", F_D3DTransformSetRotationZ, 1},
    {"d3d_transform_set_rotation_axis", F_D3DTransformSetRotationAxis, 4},
    {"d3d_transform_add_translation", F_D3DTransformAddTranslation, 3},
    {"d3d_transform_add_scaling", F_D3DTransformAddScaling, 3},
    {"d3d_transform_add_rotation_x", F_D3DTransformAddRotationX, 1},
    {"d3d_transform_add_rotation_y", F_D3DTransformAddRotationY, 1},
    {"d3d_transform_add_rotation_z", F_D3DTransformAddRotationZ, 1},
    {"d3d_transform_add_rotation_axis", F_D3DTransformAddRotationAxis, 4},
    {"d3d_transform_stack_clear", F_D3DTransformStackClear, 0},
    {"d3d_transform_stack_empty", F_D3DTransformStackEmpty, 0},
    {"d3d_transform_stack_push", F_D3DTransformStackPush, 0},
    {"d3d_transform_stack_pop", F_D3DTransformStackPop, 0},
    {"d3d_transform_stack_top", F_D3DTransformStackTop, 0},
    {"d3d_transform_stack_discard", F_D3DTransformStackDiscard, 0},

    // Lights.
    {"d3d_light_define_ambient", F_D3DLightDefineAmbient, 1},
    {"d3d_light_define_direction", F_D3DLightDefineDirection, 5},
    {"d3d_light_define_point", F_D3DLightDefinePoint, 6},
    {"d3d_light_enable", F_D3DLightEnable, 2},

    // Models.
    {"d3d_model_create", F_D3DModelCreate, 0},
    {"d3d_model_destroy", F_D3DModelDestroy, 1},
    {"d3d_model_clear", F_D3DModelClear, 1},
    {"d3d_model_load", F_D3DModelLoad, 2},
    {"d3d_model_save", F_D3DModelSave, 2},
    {"d3d_model_draw", F_D3DModelDraw, 5},
    {"d3d_model_primitive_begin", F_D3DModelPrimitiveBegin, 2},
    {"d3d_model_primitive_end", F_D3DModelPrimitiveEnd, 1},
    {"d3d_model_vertex", F_D3DModelVertex, 4},
    {"d3d_model_vertex_color", F_D3DModelVertexColour, 6},
    {"d3d_model_vertex_colour", F_D3DModelVertexColour, 6},
    {"d3d_model_vertex_texture", F_D3DModelVertexTexture, 6},
    {"d3d_model_vertex_texture_color", F_D3DModelVertexTextureColour, 8},
    {"d3d_model_vertex_texture_colour", F_D3DModelVertexTextureColour, 8},
    {"d3d_model_vertex_normal", F_D3DModelVertexNormal, 7},
    {"d3d_model_vertex_normal_color", F_D3DModelVertexNormalColour, 9},
    {"d3d_model_vertex_normal_colour", F_D3DModelVertexNormalColour, 9},
    {"d3d_model_vertex_normal_texture", F_D3DModelVertexNormalTexture, 9},
    {"d3d_model_vertex_normal_texture_color", F_D3DModelVertexNormalTextureColour, 11},
    {"d3d_model_vertex_normal_texture_colour", F_D3DModelVertexNormalTextureColour, 11},
    {"d3d_model_block", F_D3DModelBlock, 9},
    {"d3d_model_cylinder", F_D3DModelCylinder, 11},
    {"d3d_model_cone", F_D3DModelCone, 11},
    {"d3d_model_ellipsoid", F_D3DModelEllipsoid, 10},
    {"d3d_model_wall", F_D3DModelWall, 9},
    {"d3d_model_floor", F_D3DModelFloor, 9},
};

} // namespace

// InitKVLFunctions calls this after the interaction group and before the particle group, and that
// place matters as much as the order inside the table. The ids of this group start where the
// earlier groups left off, and those of the later groups start after its last row. One row more or
// less here would therefore also move the ids of the particle, sound, buffer and other groups that
// follow. Each call hands over the whole table again, so it belongs in the start-up sequence once.
void Register3DBuiltins()
{
    // The template overload takes the array by reference and deduces the number of rows from its
    // type, then calls the overload with a pointer and a count. There is no separate count to keep
    // in step with the table. This works only while g_3dRows is a true array visible here; through
    // a plain pointer the size would be lost and the count would have to be passed by hand.
    RegisterBuiltinRows(g_3dRows);
}
