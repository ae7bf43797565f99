// The physics_* built-ins: a thin layer over the current room's physics
// world, the fixture definitions, the calling instance's body, the joints
// and the particles.
//
// Every member reads its arguments as numbers without a kind check (a
// missing or non-numeric argument reads as 0), rounds ids, indexes,
// counts and flags to the nearest integer (halves to even) where it says
// so, and converts pixels to metres with the world's scale. A failure is a
// non-fatal report after which the member does nothing more; members that
// answer -1 first keep it on failure. Numbers that would reach the physics
// library are checked first: a value that is not finite is refused with
// the report "b2IsValid(value) ", as are circle radii and box half sizes
// that are not positive.
#pragma once

#include "Files/Code/Code_Value.h"

class CInstance;

// Not every member reads every parameter.
#define PHYSICS_BUILTIN(name)                                                                                          \
    void name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                                  \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

// ---------------------------------------------------------------------------
// World and debug drawing
// ---------------------------------------------------------------------------

/// physics_world_create(scale): the current room's world takes the scale and
/// the room speed as its update speed, or a new world (gravity (0, 10)) is
/// made for the room.
PHYSICS_BUILTIN(F_PhysicsWorldCreate);
/// physics_world_gravity(gx, gy), physics_world_update_speed(speed),
/// physics_world_update_iterations(n).
PHYSICS_BUILTIN(F_PhysicsWorldGravity);
PHYSICS_BUILTIN(F_PhysicsWorldUpdateSpeed);
PHYSICS_BUILTIN(F_PhysicsWorldUpdateIterations);
/// physics_world_draw_debug(flags), physics_pause_enable(pause).
PHYSICS_BUILTIN(F_PhysicsWorldDrawDebug);
PHYSICS_BUILTIN(F_PhysicsPauseEnable);

// ---------------------------------------------------------------------------
// Fixture definitions (the first argument is a definition id)
// ---------------------------------------------------------------------------

/// physics_fixture_create(): the new definition's id.
PHYSICS_BUILTIN(F_PhysicsFixtureCreate);
PHYSICS_BUILTIN(F_PhysicsFixtureSetKinematic);
PHYSICS_BUILTIN(F_PhysicsFixtureSetAwake);
PHYSICS_BUILTIN(F_PhysicsFixtureSetDensity);
PHYSICS_BUILTIN(F_PhysicsFixtureSetRestitution);
PHYSICS_BUILTIN(F_PhysicsFixtureSetFriction);
PHYSICS_BUILTIN(F_PhysicsFixtureSetCollisionGroup);
PHYSICS_BUILTIN(F_PhysicsFixtureSetSensor);
PHYSICS_BUILTIN(F_PhysicsFixtureSetLinearDamping);
PHYSICS_BUILTIN(F_PhysicsFixtureSetAngularDamping);
/// Shapes in pixels, kept in metres.
PHYSICS_BUILTIN(F_PhysicsFixtureSetCircleShape);
PHYSICS_BUILTIN(F_PhysicsFixtureSetBoxShape);
PHYSICS_BUILTIN(F_PhysicsFixtureSetEdgeShape);
PHYSICS_BUILTIN(F_PhysicsFixtureSetPolygonShape);
PHYSICS_BUILTIN(F_PhysicsFixtureSetChainShape);
PHYSICS_BUILTIN(F_PhysicsFixtureAddPoint);
/// physics_fixture_bind(fixture, target), physics_fixture_bind_ext(fixture,
/// target, x offset, y offset): the last binding's fixture id, or -1.
PHYSICS_BUILTIN(F_PhysicsFixtureBind);
PHYSICS_BUILTIN(F_PhysicsFixtureBindExt);
PHYSICS_BUILTIN(F_PhysicsFixtureDelete);

// ---------------------------------------------------------------------------
// The calling instance's body
// ---------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsApplyForce);
PHYSICS_BUILTIN(F_PhysicsApplyImpulse);
PHYSICS_BUILTIN(F_PhysicsApplyAngularImpulse);
PHYSICS_BUILTIN(F_PhysicsApplyLocalForce);
PHYSICS_BUILTIN(F_PhysicsApplyLocalImpulse);
PHYSICS_BUILTIN(F_PhysicsApplyTorque);
PHYSICS_BUILTIN(F_PhysicsMassProperties);
PHYSICS_BUILTIN(F_PhysicsDrawDebug);
/// physics_test_overlap(x, y, angle, target): 1 at the first target the
/// caller's body, placed there, overlaps; else 0.
PHYSICS_BUILTIN(F_PhysicsTestOverlap);
/// physics_remove_fixture(target, fixture id): -1 first, then 1 or 0 for
/// the last target with a body.
PHYSICS_BUILTIN(F_PhysicsRemoveFixture);
/// Getters answer -1 first, setters 0.
PHYSICS_BUILTIN(F_PhysicsGetFriction);
PHYSICS_BUILTIN(F_PhysicsGetDensity);
PHYSICS_BUILTIN(F_PhysicsGetRestitution);
PHYSICS_BUILTIN(F_PhysicsSetFriction);
PHYSICS_BUILTIN(F_PhysicsSetDensity);
PHYSICS_BUILTIN(F_PhysicsSetRestitution);

// ---------------------------------------------------------------------------
// Joints (creators answer -1 first, then the new joint's id)
// ---------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsJointDistanceCreate);
PHYSICS_BUILTIN(F_PhysicsJointRopeCreate);
PHYSICS_BUILTIN(F_PhysicsJointRevoluteCreate);
PHYSICS_BUILTIN(F_PhysicsJointPrismaticCreate);
PHYSICS_BUILTIN(F_PhysicsJointPulleyCreate);
PHYSICS_BUILTIN(F_PhysicsJointWheelCreate);
PHYSICS_BUILTIN(F_PhysicsJointGearCreate);
PHYSICS_BUILTIN(F_PhysicsJointWeldCreate);
PHYSICS_BUILTIN(F_PhysicsJointFrictionCreate);
PHYSICS_BUILTIN(F_PhysicsJointEnableMotor);
/// physics_joint_get_value(joint, code): the value; no result for an
/// unknown joint.
PHYSICS_BUILTIN(F_PhysicsJointGetValue);
PHYSICS_BUILTIN(F_PhysicsJointSetValue);
PHYSICS_BUILTIN(F_PhysicsJointDelete);

// ---------------------------------------------------------------------------
// Particles and particle groups (Function_PhysicsParticle.cpp)
// ---------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsParticleCreate);
PHYSICS_BUILTIN(F_PhysicsParticleDelete);
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionCircle);
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionBox);
/// physics_particle_delete_region_poly(list): the list holds x0, y0, x1,
/// y1, ...
PHYSICS_BUILTIN(F_PhysicsParticleDeleteRegionPoly);
PHYSICS_BUILTIN(F_PhysicsParticleSetFlags);
PHYSICS_BUILTIN(F_PhysicsParticleSetCategoryFlags);
PHYSICS_BUILTIN(F_PhysicsParticleDraw);
PHYSICS_BUILTIN(F_PhysicsParticleDrawExt);
PHYSICS_BUILTIN(F_PhysicsParticleCount);
/// The data members write into a buffer and always answer -1.
PHYSICS_BUILTIN(F_PhysicsParticleGetData);
PHYSICS_BUILTIN(F_PhysicsParticleGetDataParticle);
PHYSICS_BUILTIN(F_PhysicsParticleGroupBegin);
PHYSICS_BUILTIN(F_PhysicsParticleGroupCircle);
PHYSICS_BUILTIN(F_PhysicsParticleGroupBox);
PHYSICS_BUILTIN(F_PhysicsParticleGroupPolygon);
PHYSICS_BUILTIN(F_PhysicsParticleGroupAddPoint);
PHYSICS_BUILTIN(F_PhysicsParticleGroupEnd);
PHYSICS_BUILTIN(F_PhysicsParticleGroupJoin);
PHYSICS_BUILTIN(F_PhysicsParticleGroupDelete);
/// physics_particle_group_count(group): the group slot rounded.
PHYSICS_BUILTIN(F_PhysicsParticleGroupCount);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetData);
/// The ten group getters take the group slot truncated toward zero.
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetMass);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetInertia);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetCentreX);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetCentreY);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetVelX);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetVelY);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetAngVel);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetX);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetY);
PHYSICS_BUILTIN(F_PhysicsParticleGroupGetAngle);
PHYSICS_BUILTIN(F_PhysicsParticleSetGroupFlags);
PHYSICS_BUILTIN(F_PhysicsParticleGetGroupFlags);
PHYSICS_BUILTIN(F_PhysicsParticleGetMaxCount);
PHYSICS_BUILTIN(F_PhysicsParticleGetRadius);
PHYSICS_BUILTIN(F_PhysicsParticleGetDensity);
PHYSICS_BUILTIN(F_PhysicsParticleGetDamping);
PHYSICS_BUILTIN(F_PhysicsParticleGetGravityScale);
PHYSICS_BUILTIN(F_PhysicsParticleSetMaxCount);
PHYSICS_BUILTIN(F_PhysicsParticleSetRadius);
PHYSICS_BUILTIN(F_PhysicsParticleSetDensity);
PHYSICS_BUILTIN(F_PhysicsParticleSetDamping);
PHYSICS_BUILTIN(F_PhysicsParticleSetGravityScale);
