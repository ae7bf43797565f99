// Registration table of the physics_* built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row. Rows not written yet answer the built-in's neutral
// result through a placeholder.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Registry.h"

namespace {

// 98 rows.
const BuiltinRow PHYSICS_BUILTINS[] = {
    // World and debug drawing
    {"physics_world_create", F_Placeholder_None, 1},
    {"physics_world_gravity", F_Placeholder_None, 2},
    {"physics_world_update_speed", F_Placeholder_None, 1},
    {"physics_world_update_iterations", F_Placeholder_None, 1},
    {"physics_world_draw_debug", F_Placeholder_None, 1},
    {"physics_pause_enable", F_Placeholder_None, 1},

    // Fixture definitions
    {"physics_fixture_create", F_Placeholder_Zero, 0},
    {"physics_fixture_set_kinematic", F_Placeholder_None, 1},
    {"physics_fixture_set_awake", F_Placeholder_None, 2},
    {"physics_fixture_set_density", F_Placeholder_None, 2},
    {"physics_fixture_set_restitution", F_Placeholder_None, 2},
    {"physics_fixture_set_friction", F_Placeholder_None, 2},
    {"physics_fixture_set_collision_group", F_Placeholder_None, 2},
    {"physics_fixture_set_sensor", F_Placeholder_None, 2},
    {"physics_fixture_set_linear_damping", F_Placeholder_None, 2},
    {"physics_fixture_set_angular_damping", F_Placeholder_None, 2},
    {"physics_fixture_set_circle_shape", F_Placeholder_None, 2},
    {"physics_fixture_set_box_shape", F_Placeholder_None, 3},
    {"physics_fixture_set_edge_shape", F_Placeholder_None, 5},
    {"physics_fixture_set_polygon_shape", F_Placeholder_None, 1},
    {"physics_fixture_set_chain_shape", F_Placeholder_None, 2},
    {"physics_fixture_add_point", F_Placeholder_None, 3},
    {"physics_fixture_bind", F_Placeholder_MinusOne, 2},
    {"physics_fixture_bind_ext", F_Placeholder_MinusOne, 4},
    {"physics_fixture_delete", F_Placeholder_None, 1},

    // The calling instance's body
    {"physics_apply_force", F_Placeholder_None, 4},
    {"physics_apply_impulse", F_Placeholder_None, 4},
    {"physics_apply_angular_impulse", F_Placeholder_None, 1},
    {"physics_apply_local_force", F_Placeholder_None, 4},
    {"physics_apply_local_impulse", F_Placeholder_None, 4},
    {"physics_apply_torque", F_Placeholder_None, 1},
    {"physics_mass_properties", F_Placeholder_None, 4},
    {"physics_draw_debug", F_Placeholder_None, 0},
    {"physics_test_overlap", F_Placeholder_Zero, 4},
    {"physics_remove_fixture", F_Placeholder_MinusOne, 2},
    {"physics_get_friction", F_Placeholder_MinusOne, 1},
    {"physics_get_density", F_Placeholder_MinusOne, 1},
    {"physics_get_restitution", F_Placeholder_MinusOne, 1},
    {"physics_set_friction", F_Placeholder_Zero, 2},
    {"physics_set_density", F_Placeholder_Zero, 2},
    {"physics_set_restitution", F_Placeholder_Zero, 2},

    // Joints
    {"physics_joint_distance_create", F_Placeholder_MinusOne, 7},
    {"physics_joint_rope_create", F_Placeholder_MinusOne, 8},
    {"physics_joint_revolute_create", F_Placeholder_MinusOne, 11},
    {"physics_joint_prismatic_create", F_Placeholder_MinusOne, 13},
    {"physics_joint_pulley_create", F_Placeholder_MinusOne, 12},
    {"physics_joint_wheel_create", F_Placeholder_MinusOne, 12},
    {"physics_joint_gear_create", F_Placeholder_MinusOne, 5},
    {"physics_joint_weld_create", F_Placeholder_MinusOne, 8},
    {"physics_joint_friction_create", F_Placeholder_MinusOne, 7},
    {"physics_joint_enable_motor", F_Placeholder_None, 2},
    {"physics_joint_get_value", F_Placeholder_None, 2},
    {"physics_joint_set_value", F_Placeholder_None, 3},
    {"physics_joint_delete", F_Placeholder_None, 1},

    // Particles and particle groups
    {"physics_particle_create", F_Placeholder_MinusOne, 8},
    {"physics_particle_delete", F_Placeholder_None, 1},
    {"physics_particle_delete_region_circle", F_Placeholder_None, 3},
    {"physics_particle_delete_region_box", F_Placeholder_None, 4},
    {"physics_particle_delete_region_poly", F_Placeholder_None, 1},
    {"physics_particle_set_flags", F_Placeholder_None, 2},
    {"physics_particle_set_category_flags", F_Placeholder_None, 2},
    {"physics_particle_draw", F_Placeholder_None, 4},
    {"physics_particle_draw_ext", F_Placeholder_None, 9},
    {"physics_particle_count", F_Placeholder_MinusOne, 0},
    {"physics_particle_get_data", F_Placeholder_MinusOne, 2},
    {"physics_particle_get_data_particle", F_Placeholder_MinusOne, 3},
    {"physics_particle_group_begin", F_Placeholder_None, 12},
    {"physics_particle_group_circle", F_Placeholder_None, 2},
    {"physics_particle_group_box", F_Placeholder_None, 3},
    {"physics_particle_group_polygon", F_Placeholder_None, 1},
    {"physics_particle_group_add_point", F_Placeholder_None, 3},
    {"physics_particle_group_end", F_Placeholder_MinusOne, 0},
    {"physics_particle_group_join", F_Placeholder_None, 2},
    {"physics_particle_group_delete", F_Placeholder_None, 1},
    {"physics_particle_group_count", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_data", F_Placeholder_MinusOne, 3},
    {"physics_particle_group_get_mass", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_inertia", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_centre_x", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_centre_y", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_vel_x", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_vel_y", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_ang_vel", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_x", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_y", F_Placeholder_MinusOne, 1},
    {"physics_particle_group_get_angle", F_Placeholder_MinusOne, 1},
    {"physics_particle_set_group_flags", F_Placeholder_None, 2},
    {"physics_particle_get_group_flags", F_Placeholder_MinusOne, 1},
    {"physics_particle_get_max_count", F_Placeholder_MinusOne, 0},
    {"physics_particle_get_radius", F_Placeholder_MinusOne, 0},
    {"physics_particle_get_density", F_Placeholder_MinusOne, 0},
    {"physics_particle_get_damping", F_Placeholder_MinusOne, 0},
    {"physics_particle_get_gravity_scale", F_Placeholder_MinusOne, 0},
    {"physics_particle_set_max_count", F_Placeholder_None, 1},
    {"physics_particle_set_radius", F_Placeholder_None, 1},
    {"physics_particle_set_density", F_Placeholder_None, 1},
    {"physics_particle_set_damping", F_Placeholder_None, 1},
    {"physics_particle_set_gravity_scale", F_Placeholder_None, 1},
};

} // namespace

void RegisterPhysicsBuiltins()
{
    RegisterBuiltinRows(PHYSICS_BUILTINS);
}
