// Joints between two bound instances' bodies: the nine kinds scripts make
// (distance, rope, revolute, prismatic, pulley, wheel, gear, weld and
// friction), each wrapped in a CPhysicsJoint with an id, and the numbered
// table of values scripts read and change.
//
// The library offers no rope joint: a rope is a distance joint with only
// an upper limit and no spring, and keeps its own kind (10). Springs are
// given as a frequency (Hz) and a damping ratio; the joint keeps them and
// turns them into the library's stiffness and damping for the bodies'
// masses before every world update. Lengths and anchors in the value table
// are metres; the creators take pixels and degrees as scripts give them.
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsObject;
class CPhysicsWorld;
class b2Body;
class b2Joint;
struct b2JointDef;

/// Engine joint kinds (the library's type numbers; a rope is 10).
enum PhysicsJointKind : int32_t
{
    JOINT_REVOLUTE = 1,
    JOINT_PRISMATIC = 2,
    JOINT_DISTANCE = 3,
    JOINT_PULLEY = 4,
    JOINT_GEAR = 6,
    JOINT_WHEEL = 7,
    JOINT_WELD = 8,
    JOINT_FRICTION = 9,
    JOINT_ROPE = 10,
};

/// Codes of the value table (19 to 24 have no script constants).
enum PhysicsJointValue : int32_t
{
    JOINT_VALUE_ANCHOR_1_X = 0,
    JOINT_VALUE_ANCHOR_1_Y = 1,
    JOINT_VALUE_ANCHOR_2_X = 2,
    JOINT_VALUE_ANCHOR_2_Y = 3,
    JOINT_VALUE_REACTION_FORCE_X = 4,
    JOINT_VALUE_REACTION_FORCE_Y = 5,
    JOINT_VALUE_REACTION_TORQUE = 6,
    JOINT_VALUE_MOTOR_SPEED = 7,
    JOINT_VALUE_ANGLE = 8,
    JOINT_VALUE_MOTOR_TORQUE = 9,
    JOINT_VALUE_MAX_MOTOR_TORQUE = 10,
    JOINT_VALUE_TRANSLATION = 11,
    JOINT_VALUE_SPEED = 12,
    JOINT_VALUE_MOTOR_FORCE = 13,
    JOINT_VALUE_MAX_MOTOR_FORCE = 14,
    JOINT_VALUE_LENGTH_1 = 15,
    JOINT_VALUE_LENGTH_2 = 16,
    JOINT_VALUE_DAMPING_RATIO = 17,
    JOINT_VALUE_FREQUENCY = 18,
    JOINT_VALUE_LOWER_ANGLE = 19,
    JOINT_VALUE_UPPER_ANGLE = 20,
    JOINT_VALUE_LIMIT_ENABLED = 21,
    JOINT_VALUE_MAX_LENGTH = 22,
    JOINT_VALUE_MAX_TORQUE = 23,
    JOINT_VALUE_MAX_FORCE = 24,
};

class CPhysicsJoint
{
public:
    /// Makes the library joint in the world and a wrapper with the next id
    /// (ids count from 1 and are never reused), entered in the registry.
    static CPhysicsJoint* Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind);
    CPhysicsJoint() = default;
    CPhysicsJoint(const CPhysicsJoint&) = delete;
    CPhysicsJoint& operator=(const CPhysicsJoint&) = delete;

    /// Revolute, prismatic and wheel joints: both bodies are woken and the
    /// motor switched; other kinds are left alone.
    void EnableMotor(bool on);
    /// A value of the table; 0 for a code the kind does not have.
    float GetValue(int32_t code) const;
    /// Changes a value of the table; nothing for a code the kind cannot
    /// set, or a value the library would refuse (reported).
    void SetValue(int32_t code, float value);
    /// Distance, wheel and weld joints: the stiffness and damping of the
    /// kept frequency and damping ratio for the bodies' current masses.
    void UpdateSpring();

    CPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    PhysicsJointKind kind = JOINT_DISTANCE;
    float frequency = 0.0f; // Hz; distance, wheel and weld joints
    float dampingRatio = 0.0f;
};

/// The joint with this id, or null.
CPhysicsJoint* Joint_Find(int32_t id);
/// The wrapper of a library joint, or null.
CPhysicsJoint* Joint_FindByB2Joint(const b2Joint* joint);
/// Deletes the joint with this id and its library joint (gear joints built
/// on it go first); false for an unknown id or a joint of another world.
bool Joint_Delete(CPhysicsWorld* world, int32_t id);
/// Unregisters and frees the wrapper of a library joint that the library
/// destroys itself (null wrapper: nothing).
void Joint_Forget(b2Joint* joint);
/// Deletes the joints attached to a body (gear joints built on them
/// first), before the body goes.
void Joint_DeleteBodyJoints(CPhysicsWorld* world, b2Body* body);

// ---------------------------------------------------------------------------
// The creators' arguments (pixels, degrees; "raw" values pass unchanged)
// ---------------------------------------------------------------------------

struct DistanceJointArgs
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // world anchors
    bool collide = false;
};

struct RopeJointArgs
{
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // world anchors
    float maxLength = 0;
    bool collide = false;
};

struct RevoluteJointArgs
{
    float x = 0, y = 0;                   // world anchor
    float lowerAngle = 0, upperAngle = 0; // degrees, the body angle's sense
    bool limit = false;
    float maxMotorTorque = 0, motorSpeed = 0; // raw (radians per second)
    bool motor = false;
    bool collide = false;
};

struct PrismaticJointArgs
{
    float x = 0, y = 0;         // world anchor
    float axisX = 0, axisY = 0; // raw
    float lower = 0, upper = 0; // translation limits
    bool limit = false;
    float maxMotorForce = 0, motorSpeed = 0; // raw
    bool motor = false;
    bool collide = false;
};

struct PulleyJointArgs
{
    float groundX1 = 0, groundY1 = 0, groundX2 = 0, groundY2 = 0; // world ground anchors
    float localX1 = 0, localY1 = 0, localX2 = 0, localY2 = 0;     // body points, raw metres
    float ratio = 1;
    bool collide = false;
};

struct WheelJointArgs
{
    float x = 0, y = 0;         // world anchor
    float axisX = 0, axisY = 0; // raw
    bool motor = false;
    float maxMotorTorque = 0, motorSpeed = 0; // raw
    float frequency = 0, dampingRatio = 0;    // raw
    bool collide = false;
};

struct WeldJointArgs
{
    float x = 0, y = 0;                    // world anchor
    float angle = 0;                       // reference angle in degrees, counter-clockwise as image_angle
    float frequency = 0, dampingRatio = 0; // raw
    bool collide = false;
};

struct FrictionJointArgs
{
    float x = 0, y = 0;                // world anchor
    float maxForce = 0, maxTorque = 0; // raw
    bool collide = false;
};

struct GearJointArgs
{
    int32_t joint1 = 0, joint2 = 0; // joint ids
    float ratio = 1;
};

/// Finds the two instances a joint creator names (-1 self, -2 other, an
/// object index its first instance, an id that instance) and their bodies
/// in the current room's world. Reports and answers null when one is
/// missing ("Unable to find instance: <n>"), has no body ("<creator>: An
/// instance does not have an associated physics representation", or
/// "The current room does not have a physics world representation"
/// without a world) or when there is no world.
CPhysicsWorld* Joint_ResolveBodies(int32_t instance1, int32_t instance2, CInstance* self, CInstance* other,
                                   const char* creator, CPhysicsObject** a, CPhysicsObject** b);
