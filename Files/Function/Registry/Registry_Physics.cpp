// Registration table of the physics_* built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Physics.h"
#include "Files/Function/Registry/Function_Registry.h"

namespace {

// 98 rows.
const BuiltinRow PHYSICS_BUILTINS[] = {
    // World and debug drawing
    {"physics_world_create", F_PhysicsWorldCreate, 1},
    {"physics_world_gravity", F_PhysicsWorldGravity, 2},
    {"physics_world_update_speed", F_PhysicsWorldUpdateSpeed, 1},
    {"physics_world_update_iterations", F_PhysicsWorldUpdateIterations, 1},
    {"physics_world_draw_debug", F_PhysicsWorldDrawDebug, 1},
    {"physics_pause_enable", F_PhysicsPauseEnable, 1},

    // Fixture definitions
    {"physics_fixture_create", F_PhysicsFixtureCreate, 0},
    {"physics_fixture_set_kinematic", F_PhysicsFixtureSetKinematic, 1},
    {"physics_fixture_set_awake", F_PhysicsFixtureSetAwake, 2},
    {"physics_fixture_set_density", F_PhysicsFixtureSetDensity, 2},
    {"physics_fixture_set_restitution", F_PhysicsFixtureSetRestitution, 2},
    {"physics_fixture_set_friction", F_PhysicsFixtureSetFriction, 2},
    {"physics_fixture_set_collision_group", F_PhysicsFixtureSetCollisionGroup, 2},
    {"physics_fixture_set_sensor", F_PhysicsFixtureSetSensor, 2},
    {"physics_fixture_set_linear_damping", F_PhysicsFixtureSetLinearDamping, 2},
    {"physics_fixture_set_angular_damping", F_PhysicsFixtureSetAngularDamping, 2},
    {"physics_fixture_set_circle_shape", F_PhysicsFixtureSetCircleShape, 2},
    {"physics_fixture_set_box_shape", F_PhysicsFixtureSetBoxShape, 3},
    {"physics_fixture_set_edge_shape", F_PhysicsFixtureSetEdgeShape, 5},
    {"physics_fixture_set_polygon_shape", F_PhysicsFixtureSetPolygonShape, 1},
    {"physics_fixture_set_chain_shape", F_PhysicsFixtureSetChainShape, 2},
    {"physics_fixture_add_point", F_PhysicsFixtureAddPoint, 3},
    {"physics_fixture_bind", F_PhysicsFixtureBind, 2},
    {"physics_fixture_bind_ext", F_PhysicsFixtureBindExt, 4},
    {"physics_fixture_delete", F_PhysicsFixtureDelete, 1},

    // The calling instance's body
    {"physics_apply_force", F_PhysicsApplyForce, 4},
    {"physics_apply_impulse", F_PhysicsApplyImpulse, 4},
    {"physics_apply_angular_impulse", F_PhysicsApplyAngularImpulse, 1},
    {"physics_apply_local_force", F_PhysicsApplyLocalForce, 4},
    {"physics_apply_local_impulse", F_PhysicsApplyLocalImpulse, 4},
    {"physics_apply_torque", F_PhysicsApplyTorque, 1},
    {"physics_mass_properties", F_PhysicsMassProperties, 4},
    {"physics_draw_debug", F_PhysicsDrawDebug, 0},
    {"physics_test_overlap", F_PhysicsTestOverlap, 4},
    {"physics_remove_fixture", F_PhysicsRemoveFixture, 2},
    {"physics_get_friction", F_PhysicsGetFriction, 1},
    {"physics_get_density", F_PhysicsGetDensity, 1},
    {"physics_get_restitution", F_PhysicsGetRestitution, 1},
    {"physics_set_friction", F_PhysicsSetFriction, 2},
    {"physics_set_density", F_PhysicsSetDensity, 2},
    {"physics_set_restitution", F_PhysicsSetRestitution, 2},

    // Joints
    {"physics_joint_distance_create", F_PhysicsJointDistanceCreate, 7},
    {"physics_joint_rope_create", F_PhysicsJointRopeCreate, 8},
    {"physics_joint_revolute_create", F_PhysicsJointRevoluteCreate, 11},
    {"physics_joint_prismatic_create", F_PhysicsJointPrismaticCreate, 13},
    {"physics_joint_pulley_create", F_PhysicsJointPulleyCreate, 12},
    {"physics_joint_wheel_create", F_PhysicsJointWheelCreate, 12},
    {"physics_joint_gear_create", F_PhysicsJointGearCreate, 5},
    {"physics_joint_weld_create", F_PhysicsJointWeldCreate, 8},
    {"physics_joint_friction_create", F_PhysicsJointFrictionCreate, 7},
    {"physics_joint_enable_motor", F_PhysicsJointEnableMotor, 2},
    {"physics_joint_get_value", F_PhysicsJointGetValue, 2},
    {"physics_joint_set_value", F_PhysicsJointSetValue, 3},
    {"physics_joint_delete", F_PhysicsJointDelete, 1},

    // Particles and particle groups
    {"physics_particle_create", F_PhysicsParticleCreate, 8},
    {"physics_particle_delete", F_PhysicsParticleDelete, 1},
    {"physics_particle_delete_region_circle", F_PhysicsParticleDeleteRegionCircle, 3},
    {"physics_particle_delete_region_box", F_PhysicsParticleDeleteRegionBox, 4},
    {"physics_particle_delete_region_poly", F_PhysicsParticleDeleteRegionPoly, 1},
    {"physics_particle_set_flags", F_PhysicsParticleSetFlags, 2},
    {"physics_particle_set_category_flags", F_PhysicsParticleSetCategoryFlags, 2},
    {"physics_particle_draw", F_PhysicsParticleDraw, 4},
    {"physics_particle_draw_ext", F_PhysicsParticleDrawExt, 9},
    {"physics_particle_count", F_PhysicsParticleCount, 0},
    {"physics_particle_get_data", F_PhysicsParticleGetData, 2},
    {"physics_particle_get_data_particle", F_PhysicsParticleGetDataParticle, 3},
    {"physics_particle_group_begin", F_PhysicsParticleGroupBegin, 12},
    {"physics_particle_group_circle", F_PhysicsParticleGroupCircle, 2},
    {"physics_particle_group_box", F_PhysicsParticleGroupBox, 3},
    {"physics_particle_group_polygon", F_PhysicsParticleGroupPolygon, 1},
    {"physics_particle_group_add_point", F_PhysicsParticleGroupAddPoint, 3},
    {"physics_particle_group_end", F_PhysicsParticleGroupEnd, 0},
    {"physics_particle_group_join", F_PhysicsParticleGroupJoin, 2},
    {"physics_particle_group_delete", F_PhysicsParticleGroupDelete, 1},
    {"physics_particle_group_count", F_PhysicsParticleGroupCount, 1},
    {"physics_particle_group_get_data", F_PhysicsParticleGroupGetData, 3},
    {"physics_particle_group_get_mass", F_PhysicsParticleGroupGetMass, 1},
    {"physics_particle_group_get_inertia", F_PhysicsParticleGroupGetInertia, 1},
    {"physics_particle_group_get_centre_x", F_PhysicsParticleGroupGetCentreX, 1},
    {"physics_particle_group_get_centre_y", F_PhysicsParticleGroupGetCentreY, 1},
    {"physics_particle_group_get_vel_x", F_PhysicsParticleGroupGetVelX, 1},
    {"physics_particle_group_get_vel_y", F_PhysicsParticleGroupGetVelY, 1},
    {"physics_particle_group_get_ang_vel", F_PhysicsParticleGroupGetAngVel, 1},
    {"physics_particle_group_get_x", F_PhysicsParticleGroupGetX, 1},
    {"physics_particle_group_get_y", F_PhysicsParticleGroupGetY, 1},
    {"physics_particle_group_get_angle", F_PhysicsParticleGroupGetAngle, 1},
    {"physics_particle_set_group_flags", F_PhysicsParticleSetGroupFlags, 2},
    {"physics_particle_get_group_flags", F_PhysicsParticleGetGroupFlags, 1},
    {"physics_particle_get_max_count", F_PhysicsParticleGetMaxCount, 0},
    {"physics_particle_get_radius", F_PhysicsParticleGetRadius, 0},
    {"physics_particle_get_density", F_PhysicsParticleGetDensity, 0},
    {"physics_particle_get_damping", F_PhysicsParticleGetDamping, 0},
    {"physics_particle_get_gravity_scale", F_PhysicsParticleGetGravityScale, 0},
    {"physics_particle_set_max_count", F_PhysicsParticleSetMaxCount, 1},
    {"physics_particle_set_radius", F_PhysicsParticleSetRadius, 1},
    {"physics_particle_set_density", F_PhysicsParticleSetDensity, 1},
    {"physics_particle_set_damping", F_PhysicsParticleSetDamping, 1},
    {"physics_particle_set_gravity_scale", F_PhysicsParticleSetGravityScale, 1},
};

} // namespace

// Adds the 98 physics rows in the order they are written. If physics_world_create gets id N,
// physics_fixture_create gets N + 6, physics_apply_force N + 25, physics_joint_distance_create N +
// 41, physics_particle_create N + 54 and the last row, physics_particle_set_gravity_scale, N + 97.
// A row put in among the joints would leave the world, fixture and body ids alone but move the
// particle ids and those of every group registered later. Nothing here creates a world or touches
// a body; the function only fills the registry.
void RegisterPhysicsBuiltins()
{
    // Each row has a routine of its own, with no aliases, so changing one routine affects one
    // script name. The argument counts are fixed, with no -1, and reach 13 for
    // physics_joint_prismatic_create, the longest list in this table. Names that look alike differ
    // in their counts and must not be mixed up: physics_fixture_set_density takes 2 and
    // physics_particle_set_density takes 1, while physics_particle_get_data takes 2 and
    // physics_particle_get_data_particle takes 3.
    RegisterBuiltinRows(PHYSICS_BUILTINS);
}
