// The instance's physics variables (phy_...): views on its body in the
// current room's physics world, converted between the world's units
// (metres, radians, seconds) and the room's (pixels, degrees, steps).
//
// The body variables need the instance's body, and those that convert
// lengths also the room's world (for its scale); the collision variables
// need only the world. Without what they need, the read or write fails
// (answers false) and nothing changes, the value read included.
#include "Files/Variable/Variable_Builtin.h"

#include "Files/Code/Code_Array.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Variables.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Variable/Variable_BuiltinInternal.h"
#include "Platform/Maths.h"

#include <cmath>

namespace {

// Each enumerator is the template argument of one GV_Physics reader and, where the variable can be
// written, one SV_Physics writer. The values are only labels: script ids come from the name lists
// used at registration, so the order here is free. A new entry needs a case in ReadBody and a
// table row, one in WriteBody if it can be written, and one in NeedsScale if it converts a length.
enum PhysicsVariable
{
    PHY_ROTATION,
    PHY_POSITION_X,
    PHY_POSITION_Y,
    PHY_ANGULAR_VELOCITY,
    PHY_LINEAR_VELOCITY_X,
    PHY_LINEAR_VELOCITY_Y,
    PHY_SPEED_X,
    PHY_SPEED_Y,
    PHY_ANGULAR_DAMPING,
    PHY_LINEAR_DAMPING,
    PHY_BULLET,
    PHY_FIXED_ROTATION,
    PHY_ACTIVE,
    PHY_MASS,
    PHY_INERTIA,
    PHY_COM_X,
    PHY_COM_Y,
    PHY_SPEED,
    PHY_DYNAMIC,
    PHY_KINEMATIC,
    PHY_SLEEPING,
    PHY_POSITION_XPREVIOUS,
    PHY_POSITION_YPREVIOUS,
};

// Compared with the type in the body reading. A body of some other type reads 0 for both
// phy_dynamic and phy_kinematic.
constexpr int32_t BODY_KINEMATIC = 1;
constexpr int32_t BODY_DYNAMIC = 2;

// The variables that convert between metres and pixels.
bool NeedsScale(PhysicsVariable variable)
{
    // A length variable missing from this list would keep the default scale of 1.0 and silently
    // read metres as pixels. Angles, damping, flags, mass and inertia are absent on purpose, so
    // they work even when the room has no physics world.
    switch (variable) {
    case PHY_POSITION_X:
    case PHY_POSITION_Y:
    case PHY_LINEAR_VELOCITY_X:
    case PHY_LINEAR_VELOCITY_Y:
    case PHY_SPEED_X:
    case PHY_SPEED_Y:
    case PHY_COM_X:
    case PHY_COM_Y:
    case PHY_SPEED:
    case PHY_POSITION_XPREVIOUS:
    case PHY_POSITION_YPREVIOUS:
        return true;
    default:
        return false;
    }
}

// What one body variable works on: the body, its state, and the world's
// scale (metres per pixel) when the variable converts lengths.
struct BodyAccess
{
    CPhysicsObject* body = nullptr;
    PhysicsBodyReading state;
    // Stays at 1.0 for variables outside NeedsScale, because WriteBody multiplies by it before it
    // knows which variable it has.
    double scale = 1.0;
};

// Fills `access` step by step, so after a false answer it may be half filled and must not be used.
// Both accessors go through here first, which gives each read or write its own fresh reading of
// the body.
bool OpenBody(CInstance* self, PhysicsVariable variable, BodyAccess* access)
{
    const PhysicsVariableServicesRecord& services = PhysicsVariableServices;
    if (self == nullptr || self->physicsObject == nullptr)
        return false;
    access->body = self->physicsObject;
    if (NeedsScale(variable)) {
        CPhysicsWorld* world = Physics_CurrentWorld();
        if (world == nullptr)
            return false;
        // Reads divide by this and writes multiply by it: at 0.1 metres per pixel, 3.2 metres read
        // as 32 pixels, and 32 pixels are written as 3.2 metres.
        access->scale = services.worldScale(world);
    }
    return services.readBody(access->body, &access->state);
}

double RoomSpeed()
{
    // Steps per second, the factor between the per-second velocities of the world and the per-step
    // phy_speed values.
    return CurrentRoom != nullptr ? CurrentRoom->GetSpeed() : 0.0;
}

double ReadBody(PhysicsVariable variable, const BodyAccess& access)
{
    const PhysicsBodyReading& body = access.state;
    double scale = access.scale;
    switch (variable) {
    case PHY_ROTATION:
        return Degrees(body.angle);
    case PHY_POSITION_X:
        return body.x / scale;
    case PHY_POSITION_Y:
        return body.y / scale;
    case PHY_ANGULAR_VELOCITY:
        return Degrees(body.angularVelocity);
    case PHY_LINEAR_VELOCITY_X:
        return body.linearVelocityX / scale;
    case PHY_LINEAR_VELOCITY_Y:
        return body.linearVelocityY / scale;
    case PHY_SPEED_X:
        // Metres per second become pixels per step: 3 m/s at 0.1 metres per pixel is 30 pixels per
        // second, and at 30 steps per second that is 1.
        return body.linearVelocityX / scale / RoomSpeed();
    case PHY_SPEED_Y:
        return body.linearVelocityY / scale / RoomSpeed();
    case PHY_ANGULAR_DAMPING:
        return body.angularDamping;
    case PHY_LINEAR_DAMPING:
        return body.linearDamping;
    case PHY_BULLET:
        return body.bullet ? 1.0 : 0.0;
    case PHY_FIXED_ROTATION:
        return body.fixedRotation ? 1.0 : 0.0;
    case PHY_ACTIVE:
        return body.active ? 1.0 : 0.0;
    case PHY_MASS:
        return body.mass;
    // Adds the parallel axis term, mass times the squared distance from origin to centre: mass 2
    // with a local centre of (3, 4) adds 2 * 25 = 50. The result stays in the world's units, so no
    // scale is needed.
    case PHY_INERTIA:
        // About the body's origin rather than its centre of mass.
        return body.inertia +
               body.mass * (body.localCentreX * body.localCentreX + body.localCentreY * body.localCentreY);
    case PHY_COM_X:
        return body.worldCentreX / scale;
    case PHY_COM_Y:
        return body.worldCentreY / scale;
    case PHY_SPEED: {
        // Both components are narrowed to float before squaring, which also selects the float
        // square root. Working in double here could change the last digits that scripts see.
        auto x = static_cast<float>(body.linearVelocityX / scale / RoomSpeed());
        auto y = static_cast<float>(body.linearVelocityY / scale / RoomSpeed());
        return std::sqrt(x * x + y * y);
    }
    case PHY_DYNAMIC:
        return body.type == BODY_DYNAMIC ? 1.0 : 0.0;
    case PHY_KINEMATIC:
        return body.type == BODY_KINEMATIC ? 1.0 : 0.0;
    case PHY_SLEEPING:
        return body.awake ? 0.0 : 1.0;
    case PHY_POSITION_XPREVIOUS:
        return body.previousX / scale;
    case PHY_POSITION_YPREVIOUS:
        return body.previousY / scale;
    }
    // Not reached for the enumerators above, which all have a case. Leaving out a default label
    // lets a compiler warn when a new enumerator is not handled.
    return 0.0;
}

// Hands a written value to the body; false for a variable that cannot be
// written.
bool WriteBody(PhysicsVariable variable, const BodyAccess& access, double value)
{
    const PhysicsVariableServicesRecord& services = PhysicsVariableServices;
    const PhysicsBodyReading& body = access.state;
    // The two conversions are worked out for every variable, though only the length cases use
    // them. `metres` serves positions and per-second velocities; `perSecond` undoes the phy_speed
    // read: 2 pixels per step at scale 0.1 and 30 steps per second gives 6 m/s.
    auto metres = static_cast<float>(value * access.scale);
    auto perSecond = static_cast<float>(value * access.scale * RoomSpeed());
    // Drops whatever the service returns and answers true, so each case below can be a single
    // return statement.
    auto call = [](auto setter, auto... arguments) {
        setter(arguments...);
        return true;
    };
    switch (variable) {
    case PHY_ROTATION:
        return call(services.setRotation, access.body, static_cast<float>(Radians(value)));
    case PHY_POSITION_X:
        // The service takes both coordinates at once, so the one not being written is handed back
        // from the reading, already in metres. The velocity cases do the same with their other
        // component.
        return call(services.setPosition, access.body, metres, body.y);
    case PHY_POSITION_Y:
        return call(services.setPosition, access.body, body.x, metres);
    case PHY_ANGULAR_VELOCITY:
        return call(services.setAngularVelocity, access.body, static_cast<float>(Radians(value)));
    case PHY_LINEAR_VELOCITY_X:
        return call(services.setLinearVelocity, access.body, metres, body.linearVelocityY);
    case PHY_LINEAR_VELOCITY_Y:
        return call(services.setLinearVelocity, access.body, body.linearVelocityX, metres);
    case PHY_SPEED_X:
        return call(services.setLinearVelocity, access.body, perSecond, body.linearVelocityY);
    case PHY_SPEED_Y:
        return call(services.setLinearVelocity, access.body, body.linearVelocityX, perSecond);
    case PHY_ANGULAR_DAMPING:
        return call(services.setAngularDamping, access.body, static_cast<float>(value));
    case PHY_LINEAR_DAMPING:
        return call(services.setLinearDamping, access.body, static_cast<float>(value));
    case PHY_BULLET:
        // Needs no rounding first: 0.5 is off and 0.51 is on, the same answers RoundedFlag gives.
        return call(services.setBullet, access.body, value > 0.5);
    case PHY_FIXED_ROTATION:
        return call(services.setFixedRotation, access.body, value > 0.5);
    case PHY_ACTIVE:
        return call(services.setActive, access.body, value > 0.5);
    default:
        // Reached by the derived values such as mass, centre of mass and phy_speed, whose table
        // rows also carry no setter.
        return false;
    }
}

// One function per variable, since the row table holds plain function pointers that have no room
// for a variable argument. `out` is set only after OpenBody succeeds, which leaves it untouched on
// failure.
template <PhysicsVariable Variable> bool GV_Physics(CInstance* self, int32_t, ScriptValue* out)
{
    BodyAccess access;
    if (!OpenBody(self, Variable, &access))
        return false;
    SetRealResult(out, ReadBody(Variable, access));
    return true;
}

template <PhysicsVariable Variable> bool SV_Physics(CInstance* self, int32_t, ScriptValue* value)
{
    double number;
    // Checked before the body, so a wrong kind is reported even for an instance without one, while
    // a missing body fails without a message. The function passes its own address because the
    // report finds the variable's name by its setter.
    if (!AssignedReal(value, SV_Physics<Variable>, &number))
        return false;
    BodyAccess access;
    if (!OpenBody(self, Variable, &access))
        return false;
    return WriteBody(Variable, access, number);
}

// ---------------------------------------------------------------------------
// The collision being dispatched
// ---------------------------------------------------------------------------

// Contact point n, n the array index (no index: the first point).
int32_t PointIndex(int32_t index)
{
    // Only the missing index is replaced. Negative or too large indices pass through, and the
    // service's answer decides whether the read succeeds.
    return index == ARRAY_NO_INDEX ? 0 : index;
}

bool GV_CollisionPoints(CInstance* self, int32_t, ScriptValue* out)
{
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr)
        return false;
    int32_t count = 0;
    // A missing instance counts as zero points and the read still succeeds, unlike a missing
    // world.
    if (self != nullptr)
        count = PhysicsVariableServices.collisionPointCount(world, self);
    SetRealResult(out, count);
    return true;
}

template <bool Normal, bool X> bool GV_CollisionVector(CInstance* self, int32_t index, ScriptValue* out)
{
    CPhysicsWorld* world = Physics_CurrentWorld();
    // Only picks the service here; the call stands last in the condition below, so it never runs
    // with a null world or instance.
    auto read = Normal ? PhysicsVariableServices.collisionNormal : PhysicsVariableServices.collisionPoint;
    float x = 0.0f, y = 0.0f;
    if (world == nullptr || self == nullptr || !read(world, self, PointIndex(index), &x, &y))
        return false;
    // The service delivers both coordinates and `X` picks one. They go out as delivered, with no
    // scale applied here.
    SetRealResult(out, X ? x : y);
    return true;
}

// Registration finds rows by exact name, so the spelling must match the id list while the order is
// free. Rows with a null setter are read-only.
const BuiltinVariableRow PHYSICS_ROWS[] = {
    {"phy_rotation", GV_Physics<PHY_ROTATION>, SV_Physics<PHY_ROTATION>},
    {"phy_position_x", GV_Physics<PHY_POSITION_X>, SV_Physics<PHY_POSITION_X>},
    {"phy_position_y", GV_Physics<PHY_POSITION_Y>, SV_Physics<PHY_POSITION_Y>},
    {"phy_angular_velocity", GV_Physics<PHY_ANGULAR_VELOCITY>, SV_Physics<PHY_ANGULAR_VELOCITY>},
    {"phy_linear_velocity_x", GV_Physics<PHY_LINEAR_VELOCITY_X>, SV_Physics<PHY_LINEAR_VELOCITY_X>},
    {"phy_linear_velocity_y", GV_Physics<PHY_LINEAR_VELOCITY_Y>, SV_Physics<PHY_LINEAR_VELOCITY_Y>},
    {"phy_speed_x", GV_Physics<PHY_SPEED_X>, SV_Physics<PHY_SPEED_X>},
    {"phy_speed_y", GV_Physics<PHY_SPEED_Y>, SV_Physics<PHY_SPEED_Y>},
    {"phy_angular_damping", GV_Physics<PHY_ANGULAR_DAMPING>, SV_Physics<PHY_ANGULAR_DAMPING>},
    {"phy_linear_damping", GV_Physics<PHY_LINEAR_DAMPING>, SV_Physics<PHY_LINEAR_DAMPING>},
    {"phy_bullet", GV_Physics<PHY_BULLET>, SV_Physics<PHY_BULLET>},
    {"phy_fixed_rotation", GV_Physics<PHY_FIXED_ROTATION>, SV_Physics<PHY_FIXED_ROTATION>},
    {"phy_active", GV_Physics<PHY_ACTIVE>, SV_Physics<PHY_ACTIVE>},
    {"phy_mass", GV_Physics<PHY_MASS>, nullptr},
    {"phy_inertia", GV_Physics<PHY_INERTIA>, nullptr},
    {"phy_com_x", GV_Physics<PHY_COM_X>, nullptr},
    {"phy_com_y", GV_Physics<PHY_COM_Y>, nullptr},
    {"phy_speed", GV_Physics<PHY_SPEED>, nullptr},
    {"phy_dynamic", GV_Physics<PHY_DYNAMIC>, nullptr},
    {"phy_kinematic", GV_Physics<PHY_KINEMATIC>, nullptr},
    {"phy_sleeping", GV_Physics<PHY_SLEEPING>, nullptr},
    {"phy_position_xprevious", GV_Physics<PHY_POSITION_XPREVIOUS>, nullptr},
    {"phy_position_yprevious", GV_Physics<PHY_POSITION_YPREVIOUS>, nullptr},
    {"phy_collision_points", GV_CollisionPoints, nullptr},
    {"phy_collision_x", GV_CollisionVector<false, true>, nullptr},
    {"phy_collision_y", GV_CollisionVector<false, false>, nullptr},
    {"phy_col_normal_x", GV_CollisionVector<true, true>, nullptr},
    {"phy_col_normal_y", GV_CollisionVector<true, false>, nullptr},
};

} // namespace

BuiltinVariableFamily PhysicsVariableRows()
{
    // The row count comes from the array's type, so adding a row needs no other change here.
    return FamilyOf(PHYSICS_ROWS);
}
