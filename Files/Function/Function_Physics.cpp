/*
 * Lets scripts create and steer the room's physics world, fixture definitions, instance bodies and
 * joints. A call typically finds its target first, reports and stops if there is none, then checks
 * that its numbers are finite, and only then converts and passes them on. The shared state is the
 * current room's world and the definitions and joints looked up by integer id. Shapes with lengths
 * need the world to exist already, because its scale turns pixels into metres. A definition is
 * therefore normally created, shaped and then bound after the world has been made.
 */
#include "Files/Function/Function_Physics.h"

#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_PhysicsInternal.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Assert.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Platform/Maths.h"

#include <cmath>
#include <cstdio>

using namespace physics_builtin;

namespace {

// Texts shared by the helpers and built-ins below. NO_WORLD is also joined to a built-in's name by
// WorldOrReport, giving "physics_pause_enable() The current room does not have a physics world
// representation".
constexpr char NO_ROOM[] = "No room is available to create a physics world for";
constexpr char NO_WORLD[] = "The current room does not have a physics world representation";
constexpr char NO_BODY[] = "The instance does not have an associated physics representation";
constexpr char NO_FIXTURE[] = "The physics fixture does not exist";
constexpr char NO_JOINT[] = "A joint does not exist";
constexpr char NO_BIND_WORLD[] = "Cannot bind a fixture if no physics world exists for the current room";
constexpr char NOT_VALID[] = "  is not valid.";

// The world for the world members: W1 without a room, W2 without a world.
CPhysicsWorld* RoomWorld()
{
    // This test has to come first, since the lines after it read through CurrentRoom.
    if (CurrentRoom == nullptr) {
        ReportError(NO_ROOM, false);
        return nullptr;
    }
    // The missing world is reported but still returned as null, so callers must test the pointer
    // before using it.
    if (CurrentRoom->world == nullptr)
        ReportError(NO_WORLD, false);
    return CurrentRoom->world;
}

// The world, or null after W2.
CPhysicsWorld* WorldOrW2()
{
    // Asks Physics_CurrentWorld instead of reading the room, so callers get the one W2 message
    // here and no separate report about a missing room.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr)
        ReportError(NO_WORLD, false);
    return world;
}

// The definition named by argument 0, or null after F1.
CPhysicsFixture* Definition(int argc, const ScriptValue* args)
{
    // The id is rounded before the lookup. A null return means the error has already been
    // reported, so callers just leave.
    CPhysicsFixture* fixture = Fixture_Find(LooseInt(argc, args, 0));
    if (fixture == nullptr)
        ReportError(NO_FIXTURE, false);
    return fixture;
}

// The calling instance's body, or null after I1.
CPhysicsObject* Body(CInstance* self)
{
    // A null self is treated like an instance without physics instead of being dereferenced.
    CPhysicsObject* object = self != nullptr ? self->physicsObject : nullptr;
    // An instance can have a physics object whose body is null. Both cases end here, so a non-null
    // return guarantees that object->body is set as well.
    if (object == nullptr || object->body == nullptr) {
        ReportError(NO_BODY, false);
        return nullptr;
    }
    return object;
}

// A size the library takes as a radius or half size: positive and finite.
bool PositiveSize(double value)
{
    // The comparison alone rejects 0, negatives and NaN, but infinity is greater than 0, so
    // isfinite is needed too. Callers pass the size after scaling, because that is the number the
    // library receives.
    return Physics_Require(std::isfinite(value) && value > 0.0, "b2IsValid(size) && size > 0.0f");
}

// A definition setter of one number (argument 1).
template <typename Apply> void SetDefinitionValue(int argc, const ScriptValue* args, Apply apply)
{
    // The id is looked up before the number is checked, so a call wrong in both ways reports just
    // the missing fixture. If either fails, the definition keeps its old value.
    CPhysicsFixture* fixture = Definition(argc, args);
    if (fixture != nullptr && FiniteArgs(argc, args, 1, 1))
        apply(*fixture, LooseFloat(argc, args, 1));
}

// A body member with a point (pixels, into metres) and a vector (raw).
template <typename Apply> void ApplyAtPoint(CInstance* self, int argc, const ScriptValue* args, Apply apply)
{
    // Checks run in the order body, world, numbers, and the first failure is the one reported.
    CPhysicsObject* object = Body(self);
    if (object == nullptr)
        return;
    CPhysicsWorld* world = WorldOrW2();
    if (world == nullptr || !FiniteArgs(argc, args, 0, 4))
        return;
    // With a scale of 0.1, arguments 320, 200, 5, 0 reach apply as 32, 20, 5, 0: the point is
    // converted and the vector is not.
    apply(object, LooseFloat(argc, args, 0) * world->scale, LooseFloat(argc, args, 1) * world->scale,
          LooseFloat(argc, args, 2), LooseFloat(argc, args, 3));
}

// A fixture getter of the calling instance's body: -1 first.
template <typename Get>
void GetBodyValue(ScriptValue* result, CInstance* self, int argc, const ScriptValue* args, Get get)
{
    // Written before the lookup so that -1 is the answer when there is no body; otherwise the
    // second SetReal replaces it.
    SetReal(result, -1.0);
    if (CPhysicsObject* object = Body(self))
        SetReal(result, get(*object, LooseInt(argc, args, 0)));
}

// A fixture setter of the calling instance's body: 0.
template <typename Set>
void SetBodyValue(ScriptValue* result, CInstance* self, int argc, const ScriptValue* args, Set set)
{
    // The result is 0 whether or not the value was set, so a script cannot read success from it.
    SetReal(result, 0.0);
    CPhysicsObject* object = Body(self);
    // Only argument 1 needs the finite check; argument 0 is the fixture id and is read as an
    // integer.
    if (object != nullptr && FiniteArgs(argc, args, 1, 1))
        set(*object, LooseInt(argc, args, 0), LooseFloat(argc, args, 1));
}

// A joint creator: -1 first; the two instances (arguments 0 and 1) and
// their bodies are found, the numbers from `firstReal` on checked, and
// `create` makes the joint.
template <typename Create>
void CreateJoint(ScriptValue* result, CInstance* self, CInstance* other, int argc, const ScriptValue* args,
                 const char* name, int realCount, Create create)
{
    // Set before anything can fail, so each early return below leaves -1 for the script.
    SetReal(result, -1.0);
    CPhysicsObject* a = nullptr;
    CPhysicsObject* b = nullptr;
    // A null world is the sign that the lookup failed; a and b are used only after that test.
    CPhysicsWorld* world =
        Joint_ResolveBodies(LooseInt(argc, args, 0), LooseInt(argc, args, 1), self, other, name, &a, &b);
    // realCount is counted from argument 2, just after the two instances. A count of 4 covers
    // arguments 2 to 5; switches placed after that range are not checked. When a creator gains a
    // number, its count has to grow with it.
    if (world == nullptr || !FiniteArgs(argc, args, 2, realCount))
        return;
    // Whatever create returns becomes the script's answer, replacing the -1.
    SetReal(result, create(world, a, b));
}

// The joint named by argument 0, or null after J1.
CPhysicsJoint* JointArg(int argc, const ScriptValue* args)
{
    // Needs no world or instance: the id alone finds the joint.
    CPhysicsJoint* joint = Joint_Find(LooseInt(argc, args, 0));
    if (joint == nullptr)
        ReportError(NO_JOINT, false);
    return joint;
}

} // namespace

namespace physics_builtin {

bool FiniteArgs(int argc, const ScriptValue* args, int first, int count)
{
    // With first 2 and count 4 this looks at arguments 2, 3, 4 and 5, and stops at the first bad
    // one so that a call gives a single report. A missing argument reads as 0 and passes.
    for (int i = first; i < first + count; i++)
        if (!std::isfinite(LooseReal(argc, args, i)))
            return Physics_Require(false, "b2IsValid(value)");
    return true;
}

// Variant of WorldOrW2 for built-ins whose message should start with their own name. It also
// returns null after reporting.
CPhysicsWorld* WorldOrReport(const char* name)
{
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) {
        char text[256];
        // snprintf cuts a long name to the buffer and still ends the text with a zero.
        std::snprintf(text, sizeof text, "%s() %s", name, NO_WORLD);
        ReportError(text, false);
    }
    return world;
}

} // namespace physics_builtin

// ---------------------------------------------------------------------------
// World and debug drawing
// ---------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsWorldCreate)
{
    if (CurrentRoom == nullptr) {
        ReportError(NO_ROOM, false);
        return;
    }
    // Every length of the world is divided by its scale on the way back.
    double scale = LooseReal(argc, args, 0);
    // Tested before the existing world is looked at, so a refused scale leaves that world as it
    // was. A scale of 0 would make the later 1.0 / scale infinite.
    if (!Physics_Require(std::isfinite(scale) && scale > 0.0, "b2IsValid(scale) && scale > 0.0f"))
        return;
    // A second call in the same room adjusts the world instead of replacing it, so what already
    // lives in it is kept. Only scale and update speed change; gravity, iterations and the pause
    // flag are not touched here.
    if (CPhysicsWorld* world = CurrentRoom->world) {
        world->scale = static_cast<float>(scale);
        world->updateSpeed = CurrentRoom->speed;
        return;
    }
    // The room holds the new world from here on, and RoomWorld reads it from there.
    CurrentRoom->world = new CPhysicsWorld(static_cast<float>(scale), CurrentRoom->speed);
}

PHYSICS_BUILTIN(F_PhysicsWorldGravity)
{
    CPhysicsWorld* world = RoomWorld();
    // The gravity vector is passed on as given, without the world scale.
    if (world != nullptr && FiniteArgs(argc, args, 0, 2))
        world->SetGravity(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsWorldUpdateSpeed)
{
    // Lasts until physics_world_create is called again in this room, which puts the room's speed
    // back.
    if (CPhysicsWorld* world = RoomWorld())
        world->updateSpeed = LooseInt(argc, args, 0);
}

PHYSICS_BUILTIN(F_PhysicsWorldUpdateIterations)
{
    // Unlike the update speed, this survives a repeated physics_world_create.
    if (CPhysicsWorld* world = RoomWorld())
        world->iterations = LooseInt(argc, args, 0);
}

PHYSICS_BUILTIN(F_PhysicsWorldDrawDebug)
{
    if (CPhysicsWorld* world = WorldOrW2())
        world->DrawDebug(LooseInt(argc, args, 0));
}

PHYSICS_BUILTIN(F_PhysicsPauseEnable)
{
    if (CPhysicsWorld* world = WorldOrReport("physics_pause_enable"))
        world->paused = Flag(argc, args, 0);
}

// ---------------------------------------------------------------------------
// Fixture definitions
// ---------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsFixtureCreate)
{
    // The script gets just the id. The setters below find the definition again through Definition,
    // so no pointer leaves this layer.
    SetReal(result, Fixture_Create()->id);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetKinematic)
{
    // Works in one direction: there is no value argument, and no built-in here clears the flag
    // again.
    if (CPhysicsFixture* fixture = Definition(argc, args))
        fixture->kinematic = true;
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAwake)
{
    if (CPhysicsFixture* fixture = Definition(argc, args))
        fixture->awake = Flag(argc, args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetDensity)
{
    CPhysicsFixture* fixture = Definition(argc, args);
    if (fixture == nullptr)
        return;
    // The library asserts on it when the fixture is made.
    double density = LooseReal(argc, args, 1);
    // Zero is accepted here, unlike for a shape's size; negatives, NaN and infinity are refused
    // and the old density stays.
    if (Physics_Require(std::isfinite(density) && density >= 0.0, "b2IsValid(density) && density >= 0.0f"))
        fixture->density = static_cast<float>(density);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetRestitution)
{
    // The shared helper does the lookup and the finite check, so the lambda has just the
    // assignment to do.
    SetDefinitionValue(argc, args, [](CPhysicsFixture& fixture, float value) { fixture.restitution = value; });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetFriction)
{
    SetDefinitionValue(argc, args, [](CPhysicsFixture& fixture, float value) { fixture.friction = value; });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetCollisionGroup)
{
    // The group is stored in 16 bits, so values are meant to lie between -32768 and 32767; the
    // sign survives the cast within that range.
    if (CPhysicsFixture* fixture = Definition(argc, args))
        fixture->filter.group = static_cast<int16_t>(LooseInt(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetSensor)
{
    if (CPhysicsFixture* fixture = Definition(argc, args))
        fixture->sensor = Flag(argc, args, 1);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetLinearDamping)
{
    // Damping is stored on the definition alongside the material values, and goes through the same
    // finite check.
    SetDefinitionValue(argc, args, [](CPhysicsFixture& fixture, float value) { fixture.linearDamping = value; });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetAngularDamping)
{
    SetDefinitionValue(argc, args, [](CPhysicsFixture& fixture, float value) { fixture.angularDamping = value; });
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetCircleShape)
{
    CPhysicsFixture* fixture = Definition(argc, args);
    if (fixture == nullptr)
        return;
    CPhysicsWorld* world = WorldOrW2();
    if (world == nullptr)
        return;
    // Computed and checked as a double, and narrowed to float only once accepted. A radius of 16
    // pixels at scale 0.1 becomes 1.6 metres, using the scale in force at this call.
    double radius = LooseReal(argc, args, 1) * world->scale;
    if (PositiveSize(radius))
        fixture->SetCircleShape(static_cast<float>(radius));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetBoxShape)
{
    CPhysicsFixture* fixture = Definition(argc, args);
    if (fixture == nullptr)
        return;
    CPhysicsWorld* world = WorldOrW2();
    if (world == nullptr)
        return;
    double halfWidth = LooseReal(argc, args, 1) * world->scale;
    double halfHeight = LooseReal(argc, args, 2) * world->scale;
    // The arguments are half sizes: 16 and 8 at scale 0.1 give 1.6 and 0.8, a box of 3.2 by 1.6
    // metres. Both must pass before the shape is set, so one bad side leaves the definition
    // unchanged.
    if (PositiveSize(halfWidth) && PositiveSize(halfHeight))
        fixture->SetBoxShape(static_cast<float>(halfWidth), static_cast<float>(halfHeight));
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetEdgeShape)
{
    CPhysicsFixture* fixture = Definition(argc, args);
    if (fixture == nullptr)
        return;
    CPhysicsWorld* world = WorldOrW2();
    // Coordinates may be zero or negative, so these are checked just for being finite and not with
    // PositiveSize.
    if (world == nullptr || !FiniteArgs(argc, args, 1, 4))
        return;
    float s = world->scale;
    fixture->SetEdgeShape(LooseFloat(argc, args, 1) * s, LooseFloat(argc, args, 2) * s, LooseFloat(argc, args, 3) * s,
                          LooseFloat(argc, args, 4) * s);
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetPolygonShape)
{
    // No world is needed because no length is given yet; the corners come afterwards through
    // physics_fixture_add_point, which does need one.
    if (CPhysicsFixture* fixture = Definition(argc, args))
        fixture->SetPolygonShape();
}

PHYSICS_BUILTIN(F_PhysicsFixtureSetChainShape)
{
    // Like the polygon, a chain starts without coordinates; argument 1 is a switch and not a
    // length.
    if (CPhysicsFixture* fixture = Definition(argc, args))
        fixture->SetChainShape(Flag(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsFixtureAddPoint)
{
    CPhysicsFixture* fixture = Definition(argc, args);
    if (fixture == nullptr)
        return;
    CPhysicsWorld* world = WorldOrW2();
    if (world == nullptr || !FiniteArgs(argc, args, 1, 2))
        return;
    // Each point is converted as it is added. If the scale changes between two calls, the points
    // of one shape are in different proportions.
    Fixture_AddPoint(*fixture, LooseFloat(argc, args, 1) * world->scale, LooseFloat(argc, args, 2) * world->scale);
}

PHYSICS_BUILTIN(F_PhysicsFixtureBind)
{
    SetReal(result, -1.0);
    // The offset is fixed at zero, so there are no reals to check. The ids go straight to
    // Fixture_Bind, and its answer replaces the -1.
    SetReal(result, Fixture_Bind(LooseInt(argc, args, 0), LooseInt(argc, args, 1), self, 0.0f, 0.0f));
}

PHYSICS_BUILTIN(F_PhysicsFixtureBindExt)
{
    SetReal(result, -1.0);
    // Only the two offsets at 2 and 3 are checked. They are passed on as given, with no scaling at
    // this point.
    if (!FiniteArgs(argc, args, 2, 2))
        return;
    SetReal(result, Fixture_Bind(LooseInt(argc, args, 0), LooseInt(argc, args, 1), self, LooseFloat(argc, args, 2),
                                 LooseFloat(argc, args, 3)));
}

PHYSICS_BUILTIN(F_PhysicsFixtureDelete)
{
    // Skips Definition, so an unknown id is left to Fixture_Delete and brings no F1 message from
    // here.
    Fixture_Delete(LooseInt(argc, args, 0));
}

// ---------------------------------------------------------------------------
// The calling instance's body
// ---------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsApplyForce)
{
    // The force and impulse pairs, world and local, share the checks and scaling in ApplyAtPoint;
    // the lambda just picks the method. A change to the conversion there affects all four.
    ApplyAtPoint(self, argc, args, [](CPhysicsObject* object, float x, float y, float fx, float fy) {
        object->ApplyForce(x, y, fx, fy);
    });
}

PHYSICS_BUILTIN(F_PhysicsApplyImpulse)
{
    ApplyAtPoint(self, argc, args, [](CPhysicsObject* object, float x, float y, float ix, float iy) {
        object->ApplyImpulse(x, y, ix, iy);
    });
}

PHYSICS_BUILTIN(F_PhysicsApplyAngularImpulse)
{
    CPhysicsObject* object = Body(self);
    // The world is required to exist but its scale is not used, as an angular impulse has no pixel
    // length to convert here. The && chain keeps the order body, world, number.
    if (object != nullptr && WorldOrW2() != nullptr && FiniteArgs(argc, args, 0, 1))
        object->ApplyAngularImpulse(LooseFloat(argc, args, 0));
}

PHYSICS_BUILTIN(F_PhysicsApplyLocalForce)
{
    ApplyAtPoint(self, argc, args, [](CPhysicsObject* object, float x, float y, float fx, float fy) {
        object->ApplyLocalForce(x, y, fx, fy);
    });
}

PHYSICS_BUILTIN(F_PhysicsApplyLocalImpulse)
{
    ApplyAtPoint(self, argc, args, [](CPhysicsObject* object, float x, float y, float ix, float iy) {
        object->ApplyLocalImpulse(x, y, ix, iy);
    });
}

PHYSICS_BUILTIN(F_PhysicsApplyTorque)
{
    CPhysicsObject* object = Body(self);
    // Differs from the angular impulse in that no world is asked for, just a body and a finite
    // number.
    if (object != nullptr && FiniteArgs(argc, args, 0, 1))
        object->ApplyTorque(LooseFloat(argc, args, 0));
}

PHYSICS_BUILTIN(F_PhysicsMassProperties)
{
    CPhysicsObject* object = Body(self);
    if (object == nullptr)
        return;
    CPhysicsWorld* world = WorldOrW2();
    if (world == nullptr || !FiniteArgs(argc, args, 0, 4))
        return;
    // Only the middle two arguments are positions: 2, 10, 20, 5 at scale 0.1 go over as 2, 1, 2,
    // 5.
    object->SetMassData(LooseFloat(argc, args, 0), LooseFloat(argc, args, 1) * world->scale,
                        LooseFloat(argc, args, 2) * world->scale, LooseFloat(argc, args, 3));
}

PHYSICS_BUILTIN(F_PhysicsDrawDebug)
{
    CPhysicsWorld* world = WorldOrW2();
    if (world == nullptr)
        return;
    // Body() is deliberately not used, since it would report an error; an instance without a body
    // simply draws nothing.
    CPhysicsObject* object = self != nullptr ? self->physicsObject : nullptr;
    // The inverse scale takes metres back to pixels: 0.1 gives a factor of 10.
    if (object != nullptr && object->body != nullptr)
        object->DebugDraw(static_cast<float>(1.0 / world->scale));
}

PHYSICS_BUILTIN(F_PhysicsTestOverlap)
{
    // Stands as the answer for each early return, including the one for a target that is not
    // found.
    SetReal(result, 0.0);
    if (Body(self) == nullptr)
        return;
    CPhysicsWorld* world = WorldOrW2();
    if (world == nullptr || !FiniteArgs(argc, args, 0, 3))
        return;
    float x = LooseFloat(argc, args, 0) * world->scale;
    float y = LooseFloat(argc, args, 1) * world->scale;
    // Scripts give the angle in degrees, while the overlap test receives radians: 180 becomes
    // about 3.14159.
    float angle = RadiansFloat(LooseFloat(argc, args, 2));
    bool overlap = false;
    // The lambda captures by reference because overlap must outlive the walk. It is overwritten at
    // each visited target and also returned, so the walk is told of a hit.
    bool found = Fixture_ForEachTarget(LooseInt(argc, args, 3), self, [&](CInstance* target) {
        overlap = world->TestOverlap(self, target, x, y, angle);
        return overlap;
    });
    // Separates having no target at all, which is an error, from having targets that do not
    // overlap, which answers 0.
    if (!found) {
        ReportError("physics_test_overlap:   is not valid.", false);
        return;
    }
    SetReal(result, overlap ? 1.0 : 0.0);
}

PHYSICS_BUILTIN(F_PhysicsRemoveFixture)
{
    // Stays -1 if there is no world, no target, or no target with a body; 1 and 0 tell whether a
    // fixture was removed.
    SetReal(result, -1.0);
    if (Physics_CurrentWorld() == nullptr) {
        ReportError(NO_BIND_WORLD, false);
        return;
    }
    // The fixture id is argument 1 here; argument 0 names the target, whereas in the getters and
    // setters below argument 0 is the fixture.
    int32_t id = LooseInt(argc, args, 1);
    // The result is overwritten for each target that has a body, so the last one decides: removed
    // from the first but not from the second gives 0.
    bool found = Fixture_ForEachTarget(LooseInt(argc, args, 0), self, [&](CInstance* target) {
        CPhysicsObject* object = target->physicsObject;
        if (object != nullptr && object->body != nullptr)
            SetReal(result, object->RemoveFixture(id) ? 1.0 : 0.0);
        return false;
    });
    if (!found)
        ReportError(NOT_VALID, false);
}

PHYSICS_BUILTIN(F_PhysicsGetFriction)
{
    // Just the choice of getter differs between this and the next two; the lookup and the -1 for a
    // missing body are in GetBodyValue.
    GetBodyValue(result, self, argc, args, [](CPhysicsObject& object, int32_t id) { return object.GetFriction(id); });
}

PHYSICS_BUILTIN(F_PhysicsGetDensity)
{
    GetBodyValue(result, self, argc, args, [](CPhysicsObject& object, int32_t id) { return object.GetDensity(id); });
}

PHYSICS_BUILTIN(F_PhysicsGetRestitution)
{
    GetBodyValue(result, self, argc, args,
                 [](CPhysicsObject& object, int32_t id) { return object.GetRestitution(id); });
}

PHYSICS_BUILTIN(F_PhysicsSetFriction)
{
    // Acts on a fixture already on the body, not on a definition, so the id goes to the physics
    // object and not through Definition.
    SetBodyValue(result, self, argc, args,
                 [](CPhysicsObject& object, int32_t id, float value) { object.SetFriction(id, value); });
}

PHYSICS_BUILTIN(F_PhysicsSetDensity)
{
    SetBodyValue(result, self, argc, args,
                 [](CPhysicsObject& object, int32_t id, float value) { object.SetDensity(id, value); });
}

PHYSICS_BUILTIN(F_PhysicsSetRestitution)
{
    SetBodyValue(result, self, argc, args,
                 [](CPhysicsObject& object, int32_t id, float value) { object.SetRestitution(id, value); });
}

// ---------------------------------------------------------------------------
// Joints
// ---------------------------------------------------------------------------

PHYSICS_BUILTIN(F_PhysicsJointDistanceCreate)
{
    // The count of 4 covers the two points at 2 to 5, leaving the switch at 6 outside. The points
    // are stored as the script gave them, without applying the scale here.
    CreateJoint(result, self, other, argc, args, "physics_joint_distance_create", 4,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    DistanceJointArgs def;
                    def.x1 = LooseFloat(argc, args, 2);
                    def.y1 = LooseFloat(argc, args, 3);
                    def.x2 = LooseFloat(argc, args, 4);
                    def.y2 = LooseFloat(argc, args, 5);
                    def.collide = RoundedFlag(argc, args, 6);
                    return world->CreateDistanceJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointRopeCreate)
{
    // One real more than the distance joint, the length limit at 6, which raises the count to 5
    // and moves the collide switch to 7.
    CreateJoint(result, self, other, argc, args, "physics_rope_distance_create", 5,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    RopeJointArgs def;
                    def.x1 = LooseFloat(argc, args, 2);
                    def.y1 = LooseFloat(argc, args, 3);
                    def.x2 = LooseFloat(argc, args, 4);
                    def.y2 = LooseFloat(argc, args, 5);
                    def.maxLength = LooseFloat(argc, args, 6);
                    def.collide = RoundedFlag(argc, args, 7);
                    return world->CreateRopeJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointRevoluteCreate)
{
    // The 7 checked values run from 2 to 8 and so include the limit switch at 6, which lies
    // between the angles and the motor numbers. The switches at 9 and 10 fall after the range.
    CreateJoint(result, self, other, argc, args, "physics_joint_revolute_create", 7,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    RevoluteJointArgs def;
                    def.x = LooseFloat(argc, args, 2);
                    def.y = LooseFloat(argc, args, 3);
                    def.lowerAngle = LooseFloat(argc, args, 4);
                    def.upperAngle = LooseFloat(argc, args, 5);
                    def.limit = RoundedFlag(argc, args, 6);
                    def.maxMotorTorque = LooseFloat(argc, args, 7);
                    def.motorSpeed = LooseFloat(argc, args, 8);
                    def.motor = RoundedFlag(argc, args, 9);
                    def.collide = RoundedFlag(argc, args, 10);
                    return world->CreateRevoluteJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointPrismaticCreate)
{
    // Needs two more numbers than the revolute joint, for the axis at 4 and 5. The 9 checked
    // values reach from 2 to 10, with the limit switch at 8 among them.
    CreateJoint(result, self, other, argc, args, "physics_joint_prismatic_create", 9,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    PrismaticJointArgs def;
                    def.x = LooseFloat(argc, args, 2);
                    def.y = LooseFloat(argc, args, 3);
                    def.axisX = LooseFloat(argc, args, 4);
                    def.axisY = LooseFloat(argc, args, 5);
                    def.lower = LooseFloat(argc, args, 6);
                    def.upper = LooseFloat(argc, args, 7);
                    def.limit = RoundedFlag(argc, args, 8);
                    def.maxMotorForce = LooseFloat(argc, args, 9);
                    def.motorSpeed = LooseFloat(argc, args, 10);
                    def.motor = RoundedFlag(argc, args, 11);
                    def.collide = RoundedFlag(argc, args, 12);
                    return world->CreatePrismaticJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointPulleyCreate)
{
    // Four coordinate pairs and the ratio make 9 values, arguments 2 to 10. The ground points come
    // before the local ones, so the pairs are grouped by kind and not by body.
    CreateJoint(result, self, other, argc, args, "physics_joint_pulley_create", 9,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    PulleyJointArgs def;
                    def.groundX1 = LooseFloat(argc, args, 2);
                    def.groundY1 = LooseFloat(argc, args, 3);
                    def.groundX2 = LooseFloat(argc, args, 4);
                    def.groundY2 = LooseFloat(argc, args, 5);
                    def.localX1 = LooseFloat(argc, args, 6);
                    def.localY1 = LooseFloat(argc, args, 7);
                    def.localX2 = LooseFloat(argc, args, 8);
                    def.localY2 = LooseFloat(argc, args, 9);
                    def.ratio = LooseFloat(argc, args, 10);
                    def.collide = RoundedFlag(argc, args, 11);
                    return world->CreatePulleyJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointWheelCreate)
{
    CreateJoint(result, self, other, argc, args, "physics_joint_wheel_create", 9,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    WheelJointArgs def;
                    def.x = LooseFloat(argc, args, 2);
                    def.y = LooseFloat(argc, args, 3);
                    def.axisX = LooseFloat(argc, args, 4);
                    def.axisY = LooseFloat(argc, args, 5);
                    // Here the motor switch precedes its torque and speed, while the revolute and
                    // prismatic creators have it after them, so indexes cannot be copied between
                    // these.
                    def.motor = RoundedFlag(argc, args, 6);
                    def.maxMotorTorque = LooseFloat(argc, args, 7);
                    def.motorSpeed = LooseFloat(argc, args, 8);
                    def.frequency = LooseFloat(argc, args, 9);
                    def.dampingRatio = LooseFloat(argc, args, 10);
                    def.collide = RoundedFlag(argc, args, 11);
                    return world->CreateWheelJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointGearCreate)
{
    CreateJoint(result, self, other, argc, args, "physics_joint_gear_create", 3,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    GearJointArgs def;
                    // The gear refers to two existing joints by id, so those must be created
                    // first. The ids are read as integers but still fall in the checked range 2 to
                    // 4, and there is no collide switch.
                    def.joint1 = LooseInt(argc, args, 2);
                    def.joint2 = LooseInt(argc, args, 3);
                    def.ratio = LooseFloat(argc, args, 4);
                    return world->CreateGearJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointWeldCreate)
{
    // The 5 checked values are the point, the angle, the frequency and the damping ratio, at 2 to
    // 6; the switch follows at 7.
    CreateJoint(result, self, other, argc, args, "physics_joint_weld_create", 5,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    WeldJointArgs def;
                    def.x = LooseFloat(argc, args, 2);
                    def.y = LooseFloat(argc, args, 3);
                    def.angle = LooseFloat(argc, args, 4);
                    def.frequency = LooseFloat(argc, args, 5);
                    def.dampingRatio = LooseFloat(argc, args, 6);
                    def.collide = RoundedFlag(argc, args, 7);
                    return world->CreateWeldJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointFrictionCreate)
{
    // Two limits follow the point, one for force and one for torque, so the checked range is 2 to
    // 5.
    CreateJoint(result, self, other, argc, args, "physics_joint_friction_create", 4,
                [&](CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b) {
                    FrictionJointArgs def;
                    def.x = LooseFloat(argc, args, 2);
                    def.y = LooseFloat(argc, args, 3);
                    def.maxForce = LooseFloat(argc, args, 4);
                    def.maxTorque = LooseFloat(argc, args, 5);
                    def.collide = RoundedFlag(argc, args, 6);
                    return world->CreateFrictionJoint(a, b, def);
                });
}

PHYSICS_BUILTIN(F_PhysicsJointEnableMotor)
{
    // The switch is read with RoundedFlag, as in the joint creators, and not with the Flag used
    // for worlds and fixtures.
    if (CPhysicsJoint* joint = JointArg(argc, args))
        joint->EnableMotor(RoundedFlag(argc, args, 1));
}

PHYSICS_BUILTIN(F_PhysicsJointGetValue)
{
    // The result is written only when the joint is found; there is no default set first, unlike in
    // the fixture getters.
    if (CPhysicsJoint* joint = JointArg(argc, args))
        SetReal(result, joint->GetValue(LooseInt(argc, args, 1)));
}

PHYSICS_BUILTIN(F_PhysicsJointSetValue)
{
    CPhysicsJoint* joint = JointArg(argc, args);
    // Argument 1 selects which value to set and is rounded, so the finite check starts at argument
    // 2, the new value itself.
    if (joint != nullptr && FiniteArgs(argc, args, 2, 1))
        joint->SetValue(LooseInt(argc, args, 1), LooseFloat(argc, args, 2));
}

PHYSICS_BUILTIN(F_PhysicsJointDelete)
{
    // Goes through the world and not through JointArg, so an unknown id is left to DeleteJoint and
    // brings no J1 message from here.
    if (CPhysicsWorld* world = WorldOrW2())
        world->DeleteJoint(LooseInt(argc, args, 0));
}
