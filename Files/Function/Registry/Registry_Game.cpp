// Registration table of the "Game.." group: the instance, room and game
// commands, motion and collision, motion planning and motion-planning grids.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. move_bounce and move_bounce_solid share one
// routine.
#include "Files/Function/Function_Game.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

// Each row gives the script name, the routine and the argument count, and in the shape tests that
// count is the sum of the parts. A point takes 2 numbers, a circle 3, a rectangle 4 and a triangle
// 6, so point_in_triangle has 2 + 6 = 8 and rectangle_in_triangle has 4 + 6 = 10. The collision_*
// rows take their shape plus 3 more arguments, which gives 5 for the point, 6 for the circle and 7
// for the rectangle, ellipse and line. A count that does not match what the routine reads would
// break the scripts that call it.
const BuiltinRow g_gameRows[] = {
    // Instances, rooms and the game.
    {"instance_create", F_InstanceCreate, 3},
    {"instance_copy", F_InstanceCopy, 1},
    {"instance_destroy", F_InstanceDestroy, 0},
    {"instance_change", F_InstanceChange, 2},
    {"instance_sprite", F_InstanceSprite, 1},
    {"instance_exists", F_InstanceExists, 1},
    {"instance_number", F_InstanceNumber, 1},
    {"instance_find", F_InstanceFind, 2},
    {"instance_position", F_InstancePosition, 3},
    {"instance_nearest", F_InstanceNearest, 3},
    {"instance_furthest", F_InstanceFurthest, 3},
    {"instance_place", F_InstancePlace, 3},
    {"position_destroy", F_PositionDestroy, 2},
    {"position_change", F_PositionChange, 4},
    {"instance_deactivate_all", F_InstanceDeactivateAll, 1},
    {"instance_deactivate_object", F_InstanceDeactivateObject, 1},
    {"instance_deactivate_region", F_InstanceDeactivateRegion, 6},
    {"instance_activate_all", F_InstanceActivateAll, 0},
    {"instance_activate_object", F_InstanceActivateObject, 1},
    {"instance_activate_region", F_InstanceActivateRegion, 5},
    {"room_goto", F_RoomGoto, 1},
    {"room_goto_previous", F_RoomGotoPrevious, 0},
    {"room_goto_next", F_RoomGotoNext, 0},
    {"room_restart", F_RoomRestart, 0},
    {"room_previous", F_RoomPrevious, 1},
    {"room_next", F_RoomNext, 1},
    {"game_end", F_GameEnd, 0},
    {"game_restart", F_GameRestart, 0},
    {"game_save", F_GameSave, 1},
    {"game_load", F_GameLoad, 1},
    {"game_save_buffer", F_GameSaveBuffer, 1},
    {"game_load_buffer", F_GameLoadBuffer, 1},
    {"transition_define", F_TransitionDefine, 2},
    {"transition_exists", F_TransitionExists, 1},
    {"sleep", F_Sleep, 1},

    // Motion, collision and shape tests.
    {"place_free", F_PlaceFree, 2},
    {"place_empty", F_PlaceEmpty, 2},
    {"place_meeting", F_PlaceMeeting, 3},
    {"place_snapped", F_PlaceSnapped, 2},
    {"move_random", F_MoveRandom, 2},
    {"move_snap", F_MoveSnap, 2},
    {"move_wrap", F_MoveWrap, 3},
    {"move_towards_point", F_MoveTowardsPoint, 3},
    {"move_contact", F_MoveContact, 1},
    {"move_contact_solid", F_MoveContactSolid, 2},
    {"move_contact_all", F_MoveContactAll, 2},
    {"move_outside_solid", F_MoveOutsideSolid, 2},
    {"move_outside_all", F_MoveOutsideAll, 2},
    {"move_bounce", F_MoveBounceSolid, 1},
    {"move_bounce_solid", F_MoveBounceSolid, 1},
    {"move_bounce_all", F_MoveBounceAll, 1},
    {"motion_set", F_MotionSet, 2},
    {"motion_add", F_MotionAdd, 2},
    {"distance_to_point", F_DistanceToPoint, 2},
    {"distance_to_object", F_DistanceToObject, 1},
    {"position_empty", F_PositionEmpty, 2},
    {"position_meeting", F_PositionMeeting, 3},
    {"collision_point", F_CollisionPoint, 5},
    {"collision_rectangle", F_CollisionRectangle, 7},
    {"collision_circle", F_CollisionCircle, 6},
    {"collision_ellipse", F_CollisionEllipse, 7},
    {"collision_line", F_CollisionLine, 7},
    {"point_in_rectangle", F_PointInRectangle, 6},
    {"point_in_triangle", F_PointInTriangle, 8},
    {"point_in_circle", F_PointInCircle, 5},
    {"rectangle_in_rectangle", F_RectangleInRectangle, 8},
    {"rectangle_in_triangle", F_RectangleInTriangle, 10},
    {"rectangle_in_circle", F_RectangleInCircle, 7},

    // Linear and potential-field motion planning.
    {"mp_linear_step", F_MpLinearStep, 4},
    {"mp_linear_step_object", F_MpLinearStepObject, 4},
    {"mp_potential_step", F_MpPotentialStep, 4},
    {"mp_potential_step_object", F_MpPotentialStepObject, 4},
    {"mp_potential_settings", F_MpPotentialSettings, 4},
    {"mp_linear_path", F_MpLinearPath, 5},
    {"mp_linear_path_object", F_MpLinearPathObject, 5},
    {"mp_potential_path", F_MpPotentialPath, 6},
    {"mp_potential_path_object", F_MpPotentialPathObject, 6},
    {"path_start", F_PathStart, 4},
    {"path_end", F_PathEnd, 0},

    // Motion-planning grids.
    {"mp_grid_create", F_MpGridCreate, 6},
    {"mp_grid_destroy", F_MpGridDestroy, 1},
    {"mp_grid_clear_all", F_MpGridClearAll, 1},
    {"mp_grid_clear_cell", F_MpGridClearCell, 3},
    {"mp_grid_clear_rectangle", F_MpGridClearRectangle, 5},
    {"mp_grid_add_cell", F_MpGridAddCell, 3},
    {"mp_grid_get_cell", F_MpGridGetCell, 3},
    {"mp_grid_add_rectangle", F_MpGridAddRectangle, 5},
    {"mp_grid_add_instances", F_MpGridAddInstances, 3},
    {"mp_grid_path", F_MpGridPath, 7},
    {"mp_grid_draw", F_MpGridDraw, 1},
    {"mp_grid_to_ds_grid", F_MpGridToDsGrid, 2},
};

} // namespace

// Must run once and at its fixed place among the groups, since the number of rows registered
// before it sets the id of instance_create and so of the whole group. Within the table the first
// block has 35 rows, which puts place_free at offset 35; the motion and shape block has 68 - 35 =
// 33, so mp_linear_step is at offset 68.
void RegisterGameBuiltins()
{
    // Although move_bounce and move_bounce_solid lead to the same routine, both rows must be
    // registered: each name needs its own entry and holds its own id, at offsets 48 and 49.
    // Merging them would move move_bounce_all and everything after it down by one. Both take 1
    // argument, so the shared routine sees the same call under either name.
    RegisterBuiltinRows(g_gameRows);
}
