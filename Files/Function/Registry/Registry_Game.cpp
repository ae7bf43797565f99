// Registration table of the "Game.." group: the instance, room and game
// commands, motion and collision, motion planning and motion-planning grids.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. A row whose routine is not written yet points
// at the placeholder that answers its built-in's neutral result; the
// real routine later replaces the routine only.
#include "Files/Function/Function_Registry.h"
#include "Files/Function/Registry/Registry_PiecesOneTwo.h"

void F_Placeholder_Noone(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(-4.0);
}

namespace {

const BuiltinRow g_gameRows[] = {
    // Instances, rooms and the game.
    {"instance_create", F_Placeholder_MinusOne, 3},
    {"instance_copy", F_Placeholder_Zero, 1},
    {"instance_destroy", F_Placeholder_None, 0},
    {"instance_change", F_Placeholder_None, 2},
    {"instance_sprite", F_Placeholder_None, 1},
    {"instance_exists", F_Placeholder_Zero, 1},
    {"instance_number", F_Placeholder_Zero, 1},
    {"instance_find", F_Placeholder_Noone, 2},
    {"instance_position", F_Placeholder_Noone, 3},
    {"instance_nearest", F_Placeholder_Noone, 3},
    {"instance_furthest", F_Placeholder_Noone, 3},
    {"instance_place", F_Placeholder_Noone, 3},
    {"position_destroy", F_Placeholder_None, 2},
    {"position_change", F_Placeholder_None, 4},
    {"instance_deactivate_all", F_Placeholder_None, 1},
    {"instance_deactivate_object", F_Placeholder_None, 1},
    {"instance_deactivate_region", F_Placeholder_None, 6},
    {"instance_activate_all", F_Placeholder_None, 0},
    {"instance_activate_object", F_Placeholder_None, 1},
    {"instance_activate_region", F_Placeholder_None, 5},
    {"room_goto", F_Placeholder_None, 1},
    {"room_goto_previous", F_Placeholder_None, 0},
    {"room_goto_next", F_Placeholder_None, 0},
    {"room_restart", F_Placeholder_None, 0},
    {"room_previous", F_Placeholder_MinusOne, 1},
    {"room_next", F_Placeholder_MinusOne, 1},
    {"game_end", F_Placeholder_None, 0},
    {"game_restart", F_Placeholder_None, 0},
    {"game_save", F_Placeholder_MinusOne, 1},
    {"game_load", F_Placeholder_MinusOne, 1},
    {"game_save_buffer", F_Placeholder_MinusOne, 1},
    {"game_load_buffer", F_Placeholder_MinusOne, 1},
    {"transition_define", F_Placeholder_MinusOne, 2},
    {"transition_exists", F_Placeholder_MinusOne, 1},
    {"sleep", F_Placeholder_None, 1},

    // Motion, collision and shape tests.
    {"place_free", F_Placeholder_Zero, 2},
    {"place_empty", F_Placeholder_Zero, 2},
    {"place_meeting", F_Placeholder_Zero, 3},
    {"place_snapped", F_Placeholder_Zero, 2},
    {"move_random", F_Placeholder_None, 2},
    {"move_snap", F_Placeholder_None, 2},
    {"move_wrap", F_Placeholder_None, 3},
    {"move_towards_point", F_Placeholder_None, 3},
    {"move_contact", F_Placeholder_None, 1},
    {"move_contact_solid", F_Placeholder_None, 2},
    {"move_contact_all", F_Placeholder_None, 2},
    {"move_outside_solid", F_Placeholder_None, 2},
    {"move_outside_all", F_Placeholder_None, 2},
    {"move_bounce", F_Placeholder_None, 1},
    {"move_bounce_solid", F_Placeholder_None, 1},
    {"move_bounce_all", F_Placeholder_None, 1},
    {"motion_set", F_Placeholder_None, 2},
    {"motion_add", F_Placeholder_None, 2},
    {"distance_to_point", F_Placeholder_Zero, 2},
    {"distance_to_object", F_Placeholder_Zero, 1},
    {"position_empty", F_Placeholder_Zero, 2},
    {"position_meeting", F_Placeholder_Zero, 3},
    {"collision_point", F_Placeholder_Noone, 5},
    {"collision_rectangle", F_Placeholder_Noone, 7},
    {"collision_circle", F_Placeholder_Noone, 6},
    {"collision_ellipse", F_Placeholder_Noone, 7},
    {"collision_line", F_Placeholder_Noone, 7},
    {"point_in_rectangle", F_Placeholder_Zero, 6},
    {"point_in_triangle", F_Placeholder_Zero, 8},
    {"point_in_circle", F_Placeholder_Zero, 5},
    {"rectangle_in_rectangle", F_Placeholder_Zero, 8},
    {"rectangle_in_triangle", F_Placeholder_Zero, 10},
    {"rectangle_in_circle", F_Placeholder_Zero, 7},

    // Linear and potential-field motion planning.
    {"mp_linear_step", F_Placeholder_Zero, 4},
    {"mp_linear_step_object", F_Placeholder_Zero, 4},
    {"mp_potential_step", F_Placeholder_Zero, 4},
    {"mp_potential_step_object", F_Placeholder_Zero, 4},
    {"mp_potential_settings", F_Placeholder_None, 4},
    {"mp_linear_path", F_Placeholder_Zero, 5},
    {"mp_linear_path_object", F_Placeholder_Zero, 5},
    {"mp_potential_path", F_Placeholder_Zero, 6},
    {"mp_potential_path_object", F_Placeholder_Zero, 6},
    {"path_start", F_Placeholder_None, 4},
    {"path_end", F_Placeholder_None, 0},

    // Motion-planning grids.
    {"mp_grid_create", F_Placeholder_Zero, 6},
    {"mp_grid_destroy", F_Placeholder_None, 1},
    {"mp_grid_clear_all", F_Placeholder_None, 1},
    {"mp_grid_clear_cell", F_Placeholder_None, 3},
    {"mp_grid_clear_rectangle", F_Placeholder_None, 5},
    {"mp_grid_add_cell", F_Placeholder_None, 3},
    {"mp_grid_get_cell", F_Placeholder_MinusOne, 3},
    {"mp_grid_add_rectangle", F_Placeholder_None, 5},
    {"mp_grid_add_instances", F_Placeholder_None, 3},
    {"mp_grid_path", F_Placeholder_Zero, 7},
    {"mp_grid_draw", F_Placeholder_None, 1},
    {"mp_grid_to_ds_grid", F_Placeholder_None, 2},
};

} // namespace

void RegisterGameBuiltins()
{
    RegisterBuiltinRows(g_gameRows);
}
