// Registration table of the "3D.." group: render switches, 3D primitives
// and shapes, projections, matrices, transforms, lights and models.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. A row whose routine is not written yet points
// at the placeholder that answers its built-in's neutral result; the
// real routine later replaces the routine only.
#include "Files/Function/Function_3DPrimitive.h"
#include "Files/Function/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

const BuiltinRow g_3dRows[] = {
    // Render switches.
    {"Quor_EnableAlphaBlend", F_Placeholder_Zero, 1},
    {"draw_enable_alphablend", F_Placeholder_Zero, 1},
    {"draw_texture_flush", F_Placeholder_Zero, 0},
    {"draw_flush", F_Placeholder_Zero, 0},
    {"d3d_start", F_Placeholder_Zero, 0},
    {"d3d_end", F_Placeholder_Zero, 0},
    {"d3d_set_perspective", F_Placeholder_None, 1},
    {"d3d_set_hidden", F_Placeholder_None, 1},
    {"d3d_set_depth", F_Placeholder_None, 1},
    {"d3d_set_lighting", F_Placeholder_None, 1},
    {"d3d_set_shading", F_Placeholder_None, 1},
    {"d3d_set_fog", F_Placeholder_None, 4},
    {"d3d_set_culling", F_Placeholder_None, 1},
    {"d3d_set_zwriteenable", F_Placeholder_None, 1},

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
    {"d3d_set_projection", F_Placeholder_None, 9},
    {"d3d_set_projection_ext", F_Placeholder_None, 13},
    {"d3d_set_projection_ortho", F_Placeholder_None, 5},
    {"d3d_set_projection_perspective", F_Placeholder_None, 5},

    // Matrices and the view frustum.
    {"matrix_get", F_Placeholder_Zero, 1},
    {"matrix_set", F_Placeholder_None, 2},
    {"matrix_build", F_Placeholder_Zero, 9},
    {"frustum_build", F_Placeholder_Zero, 0},
    {"frustum_test_sphere", F_Placeholder_Zero, 4},
    {"matrix_multiply", F_Placeholder_Zero, 2},
    {"d3d_transform_vertex", F_Placeholder_Zero, 3},

    // World transform and its stack.
    {"d3d_transform_set_identity", F_Placeholder_None, 0},
    {"d3d_transform_set_translation", F_Placeholder_None, 3},
    {"d3d_transform_set_scaling", F_Placeholder_None, 3},
    {"d3d_transform_set_rotation_x", F_Placeholder_None, 1},
    {"d3d_transform_set_rotation_y", F_Placeholder_None, 1},
    {"d3d_transform_set_rotation_z", F_Placeholder_None, 1},
    {"d3d_transform_set_rotation_axis", F_Placeholder_None, 4},
    {"d3d_transform_add_translation", F_Placeholder_None, 3},
    {"d3d_transform_add_scaling", F_Placeholder_None, 3},
    {"d3d_transform_add_rotation_x", F_Placeholder_None, 1},
    {"d3d_transform_add_rotation_y", F_Placeholder_None, 1},
    {"d3d_transform_add_rotation_z", F_Placeholder_None, 1},
    {"d3d_transform_add_rotation_axis", F_Placeholder_None, 4},
    {"d3d_transform_stack_clear", F_Placeholder_None, 0},
    {"d3d_transform_stack_empty", F_Placeholder_Zero, 0},
    {"d3d_transform_stack_push", F_Placeholder_Zero, 0},
    {"d3d_transform_stack_pop", F_Placeholder_Zero, 0},
    {"d3d_transform_stack_top", F_Placeholder_Zero, 0},
    {"d3d_transform_stack_discard", F_Placeholder_Zero, 0},

    // Lights.
    {"d3d_light_define_ambient", F_D3DLightDefineAmbient, 1},
    {"d3d_light_define_direction", F_D3DLightDefineDirection, 5},
    {"d3d_light_define_point", F_D3DLightDefinePoint, 6},
    {"d3d_light_enable", F_D3DLightEnable, 2},

    // Models.
    {"d3d_model_create", F_Placeholder_Zero, 0},
    {"d3d_model_destroy", F_Placeholder_None, 1},
    {"d3d_model_clear", F_Placeholder_None, 1},
    {"d3d_model_load", F_Placeholder_MinusOne, 2},
    {"d3d_model_save", F_Placeholder_MinusOne, 2},
    {"d3d_model_draw", F_Placeholder_None, 5},
    {"d3d_model_primitive_begin", F_Placeholder_None, 2},
    {"d3d_model_primitive_end", F_Placeholder_None, 1},
    {"d3d_model_vertex", F_Placeholder_None, 4},
    {"d3d_model_vertex_color", F_Placeholder_None, 6},
    {"d3d_model_vertex_colour", F_Placeholder_None, 6},
    {"d3d_model_vertex_texture", F_Placeholder_None, 6},
    {"d3d_model_vertex_texture_color", F_Placeholder_None, 8},
    {"d3d_model_vertex_texture_colour", F_Placeholder_None, 8},
    {"d3d_model_vertex_normal", F_Placeholder_None, 7},
    {"d3d_model_vertex_normal_color", F_Placeholder_None, 9},
    {"d3d_model_vertex_normal_colour", F_Placeholder_None, 9},
    {"d3d_model_vertex_normal_texture", F_Placeholder_None, 9},
    {"d3d_model_vertex_normal_texture_color", F_Placeholder_None, 11},
    {"d3d_model_vertex_normal_texture_colour", F_Placeholder_None, 11},
    {"d3d_model_block", F_Placeholder_None, 9},
    {"d3d_model_cylinder", F_Placeholder_None, 11},
    {"d3d_model_cone", F_Placeholder_None, 11},
    {"d3d_model_ellipsoid", F_Placeholder_None, 10},
    {"d3d_model_wall", F_Placeholder_None, 9},
    {"d3d_model_floor", F_Placeholder_None, 9},
};

} // namespace

void Register3DBuiltins()
{
    RegisterBuiltinRows(g_3dRows);
}
