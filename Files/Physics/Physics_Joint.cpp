/*
 * Creates, finds, tunes and deletes the joints between two bodies. The id map owns a CPhysicsJoint
 * for each joint made here, and the two sides are linked both ways: the wrapper holds the b2Joint,
 * whose user data points back. Joint_ResolveBodies turns instance arguments into physics objects
 * of the current world; the CPhysicsWorld creators check and wake such a pair, fill a library
 * definition and register the result through CPhysicsJoint::Create. Frequency and damping ratio
 * live in the wrapper and reach the library through UpdateSpring. Gears must go before the joints
 * they are built on, which Joint_Delete sees to.
 */
#include "Files/Physics/Physics_Joint.h"

#include "Files/Code/Code_Error.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Physics/Physics_Assert.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Platform/Maths.h"

#include <box2d/b2_body.h>
#include <box2d/b2_common.h>
#include <box2d/b2_distance_joint.h>
#include <box2d/b2_friction_joint.h>
#include <box2d/b2_gear_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_pulley_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The joints by id, and the last id given out.
std::unordered_map<int32_t, std::unique_ptr<CPhysicsJoint>> g_joints;
// Raised before use, so ids begin at 1 and the -1 that creators return on failure cannot be
// mistaken for a joint.
int32_t g_lastJointId = 0;

// Reads back the pointer that CPhysicsJoint::Create stored. It is null once Joint_Forget has
// cleared it, so code that walks the library's lists tests the result.
CPhysicsJoint* Wrapper(const b2Joint* joint)
{
    return reinterpret_cast<CPhysicsJoint*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

void Wake(b2Body* body)
{
    body->SetAwake(true);
}

// The gear joints of the world built on `joint`.
std::vector<int32_t> GearsOf(b2World* world, const b2Joint* joint)
{
    // Ids are collected rather than deleted on the spot, because destroying a joint unlinks it
    // from the very list walked here.
    std::vector<int32_t> gears;
    for (b2Joint* j = world->GetJointList(); j != nullptr; j = j->GetNext()) {
        if (j->GetType() != e_gearJoint)
            continue;
        auto* gear = static_cast<b2GearJoint*>(j);
        const CPhysicsJoint* wrapper = Wrapper(j);
        if (wrapper != nullptr && (gear->GetJoint1() == joint || gear->GetJoint2() == joint))
            gears.push_back(wrapper->id);
    }
    return gears;
}

// The instance a joint creator's argument names.
CInstance* JointInstance(int32_t n, CInstance* self, CInstance* other)
{
    // Numbers from FIXTURE_TARGET_INSTANCE_BASE up are instance ids and smaller ones from 0 are
    // object indexes: 100005 is looked up as an instance, 5 as an object. Negatives below -2 name
    // nobody.
    if (n == -1)
        return self;
    if (n == -2)
        return other;
    if (n >= FIXTURE_TARGET_INSTANCE_BASE)
        return Instance_Find(n);
    if (n < 0)
        return nullptr;
    // A joint needs a single instance, so an object stands for the first one in its list,
    // descendants included; without instances the answer is null.
    const CObject* object = Object_Get(n);
    return object != nullptr && object->instancesRecursive.head != nullptr ? object->instancesRecursive.head->instance
                                                                           : nullptr;
}

// A value the library asserts on is reported and not set.
bool ValidNonNegative(float value, const char* expression)
{
    // isfinite is needed beside the comparison because positive infinity would pass `>= 0`. Zero
    // is accepted.
    return Physics_Require(std::isfinite(value) && value >= 0.0f, expression);
}

} // namespace

// ---------------------------------------------------------------------------
// The registry
// ---------------------------------------------------------------------------

CPhysicsJoint* CPhysicsJoint::Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind)
{
    // The world must be outside its step, which PrepareBodies checks for the creators: the
    // library's CreateJoint returns null while the world is locked, and the result is used at
    // once. `def` must fit `kind`, since later casts of the library joint go by the kind alone.
    auto wrapper = std::make_unique<CPhysicsJoint>();
    wrapper->world = world;
    wrapper->kind = kind;
    wrapper->id = ++g_lastJointId;
    wrapper->joint = world->World()->CreateJoint(&def);
    // The raw pointer stays good when the map takes over the unique_ptr, as the wrapper itself
    // does not move.
    wrapper->joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(wrapper.get());
    CPhysicsJoint* made = wrapper.get();
    g_joints[made->id] = std::move(wrapper);
    return made;
}

CPhysicsJoint* Joint_Find(int32_t id)
{
    auto found = g_joints.find(id);
    return found != g_joints.end() ? found->second.get() : nullptr;
}

CPhysicsJoint* Joint_FindByB2Joint(const b2Joint* joint)
{
    return joint != nullptr ? Wrapper(joint) : nullptr;
}

bool Joint_Delete(CPhysicsWorld* world, int32_t id)
{
    // Answers false with nothing changed for an unknown id, a joint of another world or a world
    // inside its step. The nested call for a gear goes one level deep, because CreateGearJoint
    // builds gears on revolute and prismatic joints only.
    CPhysicsJoint* wrapper = Joint_Find(id);
    if (wrapper == nullptr || wrapper->world != world || !Physics_RequireUnlocked(world->World()))
        return false;
    // A gear keeps its two joints: it must not outlive them.
    for (int32_t gear : GearsOf(world->World(), wrapper->joint))
        Joint_Delete(world, gear);
    // Copied out first, because erasing the map entry destroys the wrapper that holds it.
    b2Joint* joint = wrapper->joint;
    g_joints.erase(id);
    world->World()->DestroyJoint(joint);
    return true;
}

void Joint_Forget(b2Joint* joint)
{
    // Drops only the engine's side; the library joint is not destroyed here. Clearing the user
    // data keeps a later Wrapper call from following a pointer to the erased wrapper.
    CPhysicsJoint* wrapper = Wrapper(joint);
    if (wrapper == nullptr)
        return;
    joint->GetUserData().pointer = 0;
    g_joints.erase(wrapper->id);
}

void Joint_DeleteBodyJoints(CPhysicsWorld* world, b2Body* body)
{
    // Ids are gathered first because each deletion unlinks edges from the body's joint list. They
    // also tolerate repeats: if gear 4 is built on joint 3, deleting 3 takes 4 along, and the
    // later call for 4 finds nothing and returns false.
    std::vector<int32_t> ids;
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        if (const CPhysicsJoint* wrapper = Wrapper(edge->joint))
            ids.push_back(wrapper->id);
    }
    // A gear among them may have gone with one of its joints already.
    for (int32_t id : ids)
        Joint_Delete(world, id);
}

CPhysicsWorld* Joint_ResolveBodies(int32_t instance1, int32_t instance2, CInstance* self, CInstance* other,
                                   const char* creator, CPhysicsObject** a, CPhysicsObject** b)
{
    CInstance* found[2] = {JointInstance(instance1, self, other), JointInstance(instance2, self, other)};
    // Kept for the message, which shows the number as it was asked for. If both arguments fail,
    // only the first is reported.
    const int32_t asked[2] = {instance1, instance2};
    for (int32_t i = 0; i < 2; i++) {
        if (found[i] == nullptr) {
            char text[256];
            std::snprintf(text, sizeof text, "Unable to find instance: %d", asked[i]);
            ReportError(text, false);
            return nullptr;
        }
    }
    // A null return leaves *a and *b unwritten, so callers must test the result before using them.
    CPhysicsWorld* world = Physics_CurrentWorld();
    if (world == nullptr) {
        ReportError("The current room does not have a physics world representation", false);
        return nullptr;
    }
    // A body of another room's world counts as none here.
    auto bound = [world](const CInstance* instance) {
        const CPhysicsObject* object = instance->physicsObject;
        return object != nullptr && object->body != nullptr && object->world == world;
    };
    if (!bound(found[0]) || !bound(found[1])) {
        char text[256];
        std::snprintf(text, sizeof text, "%s: An instance does not have an associated physics representation", creator);
        ReportError(text, false);
        return nullptr;
    }
    *a = found[0]->physicsObject;
    *b = found[1]->physicsObject;
    return world;
}

// ---------------------------------------------------------------------------
// The creators
// ---------------------------------------------------------------------------

namespace {

// What every creator asks before the library sees the joint: two bodies of
// this world, not the same one, and a world outside its step. Both bodies
// are woken.
bool PrepareBodies(CPhysicsWorld* world, CPhysicsObject* a, CPhysicsObject* b)
{
    // Missing bodies and bodies of another world are refused without a report here;
    // Joint_ResolveBodies has the messages for those cases.
    if (a == nullptr || b == nullptr || a->body == nullptr || b->body == nullptr || a->world != world ||
        b->world != world)
        return false;
    // The library asserts on both conditions itself, so they have to be tested before it is
    // called.
    if (!Physics_RequireUnlocked(world->World()) || !Physics_Require(a->body != b->body, "def->bodyA != def->bodyB"))
        return false;
    // Waking comes after every check, so a request refused here leaves sleeping bodies asleep.
    Wake(a->body);
    Wake(b->body);
    return true;
}

b2Vec2 Metres(const CPhysicsWorld* world, float x, float y)
{
    // `scale` is metres per pixel: at 0.1 the point (50, 20) becomes (5, 2).
    return b2Vec2(x * world->scale, y * world->scale);
}

int32_t Made(CPhysicsJoint* joint)
{
    return joint != nullptr ? joint->id : -1;
}

} // namespace

int32_t CPhysicsWorld::CreateDistanceJoint(CPhysicsObject* a, CPhysicsObject* b, const DistanceJointArgs& args)
{
    if (!PrepareBodies(this, a, b))
        return -1;
    b2DistanceJointDef def;
    // Initialize turns the two world anchors into body-local ones and takes their present distance
    // as the joint's length.
    def.Initialize(a->body, b->body, Metres(this, args.x1, args.y1), Metres(this, args.x2, args.y2));
    def.collideConnected = args.collide;
    return Made(CPhysicsJoint::Create(this, def, JOINT_DISTANCE));
}

int32_t CPhysicsWorld::CreateRopeJoint(CPhysicsObject* a, CPhysicsObject* b, const RopeJointArgs& args)
{
    if (!PrepareBodies(this, a, b))
        return -1;
    // Only the upper limit holds: no spring, and a lower limit at the
    // shortest length the library keeps.
    b2Vec2 anchorA = Metres(this, args.x1, args.y1);
    b2Vec2 anchorB = Metres(this, args.x2, args.y2);
    b2DistanceJointDef def;
    def.bodyA = a->body;
    def.bodyB = b->body;
    // Local anchors follow from the bodies' current position and rotation, so the bodies must be
    // in place before the rope is made.
    def.localAnchorA = a->body->GetLocalPoint(anchorA);
    def.localAnchorB = b->body->GetLocalPoint(anchorB);
    // Two anchors at the same point would give a length of 0; the linear slop is the floor.
    def.length = b2Max(b2Distance(anchorA, anchorB), b2_linearSlop);
    def.minLength = b2_linearSlop;
    // At a scale of 0.05, a maxLength of 200 pixels becomes 10 metres.
    def.maxLength = args.maxLength * scale;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = args.collide;
    return Made(CPhysicsJoint::Create(this, def, JOINT_ROPE));
}

int32_t CPhysicsWorld::CreateRevoluteJoint(CPhysicsObject* a, CPhysicsObject* b, const RevoluteJointArgs& args)
{
    if (!PrepareBodies(this, a, b))
        return -1;
    b2RevoluteJointDef def;
    def.Initialize(a->body, b->body, Metres(this, args.x, args.y));
    // Limits arrive in degrees and are stored in radians, 90 becoming about 1.571. They count from
    // the relative angle the bodies have now, which Initialize records as the reference.
    def.lowerAngle = RadiansFloat(args.lowerAngle);
    def.upperAngle = RadiansFloat(args.upperAngle);
    def.enableLimit = args.limit;
    def.maxMotorTorque = args.maxMotorTorque;
    def.motorSpeed = args.motorSpeed;
    def.enableMotor = args.motor;
    def.collideConnected = args.collide;
    return Made(CPhysicsJoint::Create(this, def, JOINT_REVOLUTE));
}

int32_t CPhysicsWorld::CreatePrismaticJoint(CPhysicsObject* a, CPhysicsObject* b, const PrismaticJointArgs& args)
{
    float lower = args.lower * scale;
    float upper = args.upper * scale;
    // The order of the limits is checked even when args.limit is off, because the library asserts
    // on the pair regardless. Doing it before PrepareBodies means that a refusal wakes nothing.
    if (!Physics_Require(lower <= upper, "m_lowerTranslation <= m_upperTranslation") || !PrepareBodies(this, a, b))
        return -1;
    b2PrismaticJointDef def;
    // The axis is a direction, so unlike the anchor it is not multiplied by the scale.
    def.Initialize(a->body, b->body, Metres(this, args.x, args.y), b2Vec2(args.axisX, args.axisY));
    def.lowerTranslation = lower;
    def.upperTranslation = upper;
    def.enableLimit = args.limit;
    def.maxMotorForce = args.maxMotorForce;
    def.motorSpeed = args.motorSpeed;
    def.enableMotor = args.motor;
    def.collideConnected = args.collide;
    return Made(CPhysicsJoint::Create(this, def, JOINT_PRISMATIC));
}

int32_t CPhysicsWorld::CreatePulleyJoint(CPhysicsObject* a, CPhysicsObject* b, const PulleyJointArgs& args)
{
    // Initialize asserts on the ratio; zero, negative and NaN values are refused here before a
    // body is woken.
    if (!Physics_Require(args.ratio > b2_epsilon, "ratio > b2_epsilon") || !PrepareBodies(this, a, b))
        return -1;
    b2PulleyJointDef def;
    // Initialize wants world points. The ground anchors are scaled from pixels, while the body
    // anchors are body-local coordinates that GetWorldPoint moves by the body's rotation and
    // position.
    def.Initialize(a->body, b->body, Metres(this, args.groundX1, args.groundY1),
                   Metres(this, args.groundX2, args.groundY2),
                   a->body->GetWorldPoint(b2Vec2(args.localX1, args.localY1)),
                   b->body->GetWorldPoint(b2Vec2(args.localX2, args.localY2)), args.ratio);
    def.collideConnected = args.collide;
    return Made(CPhysicsJoint::Create(this, def, JOINT_PULLEY));
}

int32_t CPhysicsWorld::CreateWheelJoint(CPhysicsObject* a, CPhysicsObject* b, const WheelJointArgs& args)
{
    if (!PrepareBodies(this, a, b))
        return -1;
    b2WheelJointDef def;
    def.Initialize(a->body, b->body, Metres(this, args.x, args.y), b2Vec2(args.axisX, args.axisY));
    def.enableMotor = args.motor;
    def.maxMotorTorque = args.maxMotorTorque;
    def.motorSpeed = args.motorSpeed;
    def.collideConnected = args.collide;
    CPhysicsJoint* joint = CPhysicsJoint::Create(this, def, JOINT_WHEEL);
    // The spring is set after creation, because UpdateSpring works on the finished joint and the
    // masses of its two bodies.
    joint->frequency = args.frequency;
    joint->dampingRatio = args.dampingRatio;
    joint->UpdateSpring();
    return joint->id;
}

int32_t CPhysicsWorld::CreateGearJoint(CPhysicsObject* a, CPhysicsObject* b, const GearJointArgs& args)
{
    // An unknown id is reported, whereas a joint of the wrong kind or world gives -1 without a
    // message.
    CPhysicsJoint* joint1 = Joint_Find(args.joint1);
    CPhysicsJoint* joint2 = Joint_Find(args.joint2);
    if (joint1 == nullptr || joint2 == nullptr) {
        ReportError("A joint does not exist", false);
        return -1;
    }
    // The library's gear asserts that both parts are revolute or prismatic. The world must match
    // as well, since GearsOf searches one world only and would miss a gear built on another
    // world's joint.
    auto turnsOrSlides = [this](const CPhysicsJoint* joint) {
        return joint->world == this && (joint->kind == JOINT_REVOLUTE || joint->kind == JOINT_PRISMATIC);
    };
    if (!turnsOrSlides(joint1) || !turnsOrSlides(joint2) || !PrepareBodies(this, a, b))
        return -1;
    b2GearJointDef def;
    def.bodyA = a->body;
    def.bodyB = b->body;
    def.joint1 = joint1->joint;
    def.joint2 = joint2->joint;
    // The gear holds coordinate1 + ratio * coordinate2 constant: with a ratio of 2, a turn of 0.5
    // radians in the second joint is met by -1 in the first.
    def.ratio = args.ratio;
    def.collideConnected = false;
    return Made(CPhysicsJoint::Create(this, def, JOINT_GEAR));
}

int32_t CPhysicsWorld::CreateWeldJoint(CPhysicsObject* a, CPhysicsObject* b, const WeldJointArgs& args)
{
    if (!PrepareBodies(this, a, b))
        return -1;
    b2WeldJointDef def;
    def.Initialize(a->body, b->body, Metres(this, args.x, args.y));
    // Must follow Initialize, which stores the present relative angle as the reference; this
    // replaces it. The sign flips, so 30 degrees becomes about -0.524 radians.
    def.referenceAngle = RadiansFloat(-args.angle);
    def.collideConnected = args.collide;
    CPhysicsJoint* joint = CPhysicsJoint::Create(this, def, JOINT_WELD);
    joint->frequency = args.frequency;
    joint->dampingRatio = args.dampingRatio;
    joint->UpdateSpring();
    return joint->id;
}

int32_t CPhysicsWorld::CreateFrictionJoint(CPhysicsObject* a, CPhysicsObject* b, const FrictionJointArgs& args)
{
    if (!PrepareBodies(this, a, b))
        return -1;
    b2FrictionJointDef def;
    def.Initialize(a->body, b->body, Metres(this, args.x, args.y));
    // Force and torque caps are passed on as given; only the anchor is scaled.
    def.maxForce = args.maxForce;
    def.maxTorque = args.maxTorque;
    def.collideConnected = args.collide;
    return Made(CPhysicsJoint::Create(this, def, JOINT_FRICTION));
}

bool CPhysicsWorld::DeleteJoint(int32_t id)
{
    // Passing this world makes Joint_Delete refuse an id that belongs to another one.
    return Joint_Delete(this, id);
}

void CPhysicsWorld::UpdateSprings()
{
    // Stiffness and damping are worked out from the bodies' masses, so they go stale when a mass
    // changes; this pass derives them again from the stored frequency and ratio.
    for (b2Joint* joint = m_world->GetJointList(); joint != nullptr; joint = joint->GetNext()) {
        if (CPhysicsJoint* wrapper = Wrapper(joint))
            wrapper->UpdateSpring();
    }
}

// ---------------------------------------------------------------------------
// Springs, motors and the value table
// ---------------------------------------------------------------------------

namespace {

// A distance joint is rigid at its length without a spring, and free
// between the shortest and longest lengths the library keeps with one.
void SetDistanceRange(b2DistanceJoint* joint, bool spring)
{
    // The order matters, as the library clamps the minimum to the current maximum and keeps the
    // maximum from falling below the minimum. Going from a rigid 5 to a rigid 3 sets the minimum
    // to the slop, the maximum to 3, then the minimum to 3; starting with the maximum would leave
    // it at 5.
    joint->SetMinLength(b2_linearSlop);
    joint->SetMaxLength(spring ? b2_maxFloat : joint->GetLength());
    joint->SetMinLength(spring ? b2_linearSlop : joint->GetLength());
}

} // namespace

void CPhysicsJoint::UpdateSpring()
{
    // To be called after a change of frequency, damping ratio or mass, as the library stores only
    // the derived stiffness and damping.
    if (kind != JOINT_DISTANCE && kind != JOINT_WHEEL && kind != JOINT_WELD)
        return;
    // No frequency, no spring: rigid (weld, distance) or free (wheel).
    float stiffness = 0.0f;
    float damping = 0.0f;
    // The linear form uses the effective mass, 2 for two bodies of 4 kg: at 1 Hz with a ratio of
    // 0.5 the stiffness is 2 * (2 * pi)^2, about 79, and the damping 2 * 2 * 0.5 * 2 * pi, about
    // 12.6. A weld uses rotational inertia instead.
    if (frequency > 0.0f) {
        if (kind == JOINT_WELD)
            b2AngularStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
        else
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
    }
    // Zeros are written too, so a frequency set back to 0 removes the earlier spring.
    switch (kind) {
    case JOINT_DISTANCE:
        static_cast<b2DistanceJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2DistanceJoint*>(joint)->SetDamping(damping);
        break;
    case JOINT_WHEEL:
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    // Only a weld gets here, given the test at the top.
    default:
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    }
}

void CPhysicsJoint::EnableMotor(bool on)
{
    if (kind != JOINT_REVOLUTE && kind != JOINT_PRISMATIC && kind != JOINT_WHEEL)
        return;
    // The solver leaves sleeping bodies out, so without this a motor switched on could have no
    // visible effect.
    Wake(joint->GetBodyA());
    Wake(joint->GetBodyB());
    if (kind == JOINT_REVOLUTE)
        static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on);
    else if (kind == JOINT_PRISMATIC)
        static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on);
    else
        static_cast<b2WheelJoint*>(joint)->EnableMotor(on);
}

float CPhysicsJoint::GetValue(int32_t code) const
{
    const float inverseStep = world->updateSpeed > 0 ? static_cast<float>(1.0 / world->updateSpeed) : 0.0f;
    // At most one of these pointers is non-null, and a value that the joint's kind lacks reads as
    // 0. The casts rest on `kind`, which Create stored together with the library joint.
    auto* revolute = kind == JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* prismatic = kind == JOINT_PRISMATIC ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* wheel = kind == JOINT_WHEEL ? static_cast<b2WheelJoint*>(joint) : nullptr;
    // A rope is a b2DistanceJoint as well but is left out here, so it answers 0 for
    // JOINT_VALUE_LENGTH_1 and is read through JOINT_VALUE_MAX_LENGTH.
    auto* distance = kind == JOINT_DISTANCE ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    auto* pulley = kind == JOINT_PULLEY ? static_cast<b2PulleyJoint*>(joint) : nullptr;
    auto* friction = kind == JOINT_FRICTION ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    switch (code) {
    // Anchors come back as world points in metres, not pixels.
    case JOINT_VALUE_ANCHOR_1_X:
        return joint->GetAnchorA().x;
    case JOINT_VALUE_ANCHOR_1_Y:
        return joint->GetAnchorA().y;
    case JOINT_VALUE_ANCHOR_2_X:
        return joint->GetAnchorB().x;
    case JOINT_VALUE_ANCHOR_2_Y:
        return joint->GetAnchorB().y;
    case JOINT_VALUE_REACTION_FORCE_X:
        return joint->GetReactionForce(inverseStep).x;
    case JOINT_VALUE_REACTION_FORCE_Y:
        return joint->GetReactionForce(inverseStep).y;
    case JOINT_VALUE_REACTION_TORQUE:
        return joint->GetReactionTorque(inverseStep);
    case JOINT_VALUE_MOTOR_SPEED:
        return revolute ? revolute->GetMotorSpeed()
                        : (prismatic ? prismatic->GetMotorSpeed() : (wheel ? wheel->GetMotorSpeed() : 0.0f));
    case JOINT_VALUE_ANGLE:
        // This angle and the revolute one below are in radians, as the library keeps them; the
        // limit cases further down convert to degrees.
        if (kind == JOINT_WELD)
            return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
        return revolute ? revolute->GetJointAngle() : 0.0f;
    case JOINT_VALUE_MOTOR_TORQUE:
        return revolute ? revolute->GetMotorTorque(inverseStep) : (wheel ? wheel->GetMotorTorque(inverseStep) : 0.0f);
    case JOINT_VALUE_MAX_MOTOR_TORQUE:
        return revolute ? revolute->GetMaxMotorTorque() : (wheel ? wheel->GetMaxMotorTorque() : 0.0f);
    case JOINT_VALUE_TRANSLATION:
        return prismatic ? prismatic->GetJointTranslation() : (wheel ? wheel->GetJointTranslation() : 0.0f);
    case JOINT_VALUE_SPEED:
        return prismatic ? prismatic->GetJointSpeed() : (wheel ? wheel->GetJointLinearSpeed() : 0.0f);
    case JOINT_VALUE_MOTOR_FORCE:
        return prismatic ? prismatic->GetMotorForce(inverseStep) : 0.0f;
    case JOINT_VALUE_MAX_MOTOR_FORCE:
        return prismatic ? prismatic->GetMaxMotorForce() : 0.0f;
    case JOINT_VALUE_LENGTH_1:
        return distance ? distance->GetLength() : (pulley ? pulley->GetLengthA() : 0.0f);
    case JOINT_VALUE_LENGTH_2:
        return pulley ? pulley->GetLengthB() : 0.0f;
    case JOINT_VALUE_DAMPING_RATIO:
        // Read from the wrapper, because the library joint holds only the stiffness and damping
        // derived from these.
        return kind == JOINT_DISTANCE || kind == JOINT_WHEEL || kind == JOINT_WELD ? dampingRatio : 0.0f;
    case JOINT_VALUE_FREQUENCY:
        return kind == JOINT_DISTANCE || kind == JOINT_WHEEL || kind == JOINT_WELD ? frequency : 0.0f;
    case JOINT_VALUE_LOWER_ANGLE:
        return revolute ? DegreesFloat(revolute->GetLowerLimit()) : 0.0f;
    case JOINT_VALUE_UPPER_ANGLE:
        return revolute ? DegreesFloat(revolute->GetUpperLimit()) : 0.0f;
    case JOINT_VALUE_LIMIT_ENABLED:
        return revolute && revolute->IsLimitEnabled() ? 1.0f : 0.0f;
    case JOINT_VALUE_MAX_LENGTH:
        return kind == JOINT_ROPE ? static_cast<b2DistanceJoint*>(joint)->GetMaxLength() : 0.0f;
    case JOINT_VALUE_MAX_TORQUE:
        return friction ? friction->GetMaxTorque() : 0.0f;
    case JOINT_VALUE_MAX_FORCE:
        return friction ? friction->GetMaxForce() : 0.0f;
    default:
        return 0.0f;
    }
}

void CPhysicsJoint::SetValue(int32_t code, float value)
{
    auto* revolute = kind == JOINT_REVOLUTE ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* prismatic = kind == JOINT_PRISMATIC ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* wheel = kind == JOINT_WHEEL ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* distance = kind == JOINT_DISTANCE ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    auto* friction = kind == JOINT_FRICTION ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    // Codes that only describe state, such as anchors and reaction forces, have no case here and
    // are ignored.
    switch (code) {
    case JOINT_VALUE_MOTOR_SPEED:
        // Tested first, so a joint without a motor does not wake its bodies.
        if (!revolute && !prismatic && !wheel)
            return;
        Wake(joint->GetBodyA());
        Wake(joint->GetBodyB());
        if (revolute)
            revolute->SetMotorSpeed(value);
        else if (prismatic)
            prismatic->SetMotorSpeed(value);
        else
            wheel->SetMotorSpeed(value);
        return;
    case JOINT_VALUE_MAX_MOTOR_TORQUE:
        if (revolute)
            revolute->SetMaxMotorTorque(value);
        else if (wheel)
            wheel->SetMaxMotorTorque(value);
        return;
    case JOINT_VALUE_MAX_MOTOR_FORCE:
        if (prismatic)
            prismatic->SetMaxMotorForce(value);
        return;
    case JOINT_VALUE_LENGTH_1:
        if (distance) {
            // The length goes in first, because SetDistanceRange reads it back to fix both ends of
            // a rigid joint. The value is in metres.
            distance->SetLength(value);
            SetDistanceRange(distance, frequency > 0.0f);
        }
        return;
    case JOINT_VALUE_DAMPING_RATIO:
    case JOINT_VALUE_FREQUENCY:
        if (kind != JOINT_DISTANCE && kind != JOINT_WHEEL && kind != JOINT_WELD)
            return;
        (code == JOINT_VALUE_FREQUENCY ? frequency : dampingRatio) = value;
        // Crossing 0 switches between rigid and springy, so the range is redone with the
        // stiffness: a frequency going from 0 to 2 opens it up to b2_maxFloat, and going back to 0
        // pins both ends to the length.
        if (distance)
            SetDistanceRange(distance, frequency > 0.0f);
        UpdateSpring();
        return;
    case JOINT_VALUE_LOWER_ANGLE:
    case JOINT_VALUE_UPPER_ANGLE: {
        if (!revolute)
            return;
        // The limit not named keeps its value, so the order of two calls matters. To move 0..45
        // degrees to 60..90, set the upper first; a lower of 60 against an upper of 45 is reported
        // and dropped.
        float lower = code == JOINT_VALUE_LOWER_ANGLE ? RadiansFloat(value) : revolute->GetLowerLimit();
        float upper = code == JOINT_VALUE_UPPER_ANGLE ? RadiansFloat(value) : revolute->GetUpperLimit();
        if (Physics_Require(lower <= upper, "lower <= upper"))
            revolute->SetLimits(lower, upper);
        return;
    }
    case JOINT_VALUE_LIMIT_ENABLED:
        // Above 0.5 counts as on, which accepts the 1 and 0 that GetValue returns.
        if (revolute)
            revolute->EnableLimit(value > 0.5f);
        return;
    case JOINT_VALUE_MAX_LENGTH:
        // Takes metres as they are, unlike the pixels given at creation.
        if (kind == JOINT_ROPE)
            static_cast<b2DistanceJoint*>(joint)->SetMaxLength(value);
        return;
    case JOINT_VALUE_MAX_TORQUE:
        // The kind is tested first, so other joints stay silent even for a bad value. On a
        // friction joint a negative, NaN or infinite value is reported and the old torque stays.
        if (friction && ValidNonNegative(value, "b2IsValid(torque) && torque >= 0.0f"))
            friction->SetMaxTorque(value);
        return;
    case JOINT_VALUE_MAX_FORCE:
        if (friction && ValidNonNegative(value, "b2IsValid(force) && force >= 0.0f"))
            friction->SetMaxForce(value);
        return;
    default:
        return;
    }
}
