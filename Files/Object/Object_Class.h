// Objects: the kinds of things in the game, with their default sprite,
// depth, flags, parent, physics settings, event code and the lists of their
// live instances.
#pragma once

#include <cstdint>

class CEvent;
class CInstance;

/// Event types (the first number of an event), one event list per type.
constexpr int EVENT_TYPE_COUNT = 12;

/// Bits of CObject::flags.
constexpr uint32_t OBJECT_FLAG_SOLID = 0x1;
constexpr uint32_t OBJECT_FLAG_VISIBLE = 0x2;
constexpr uint32_t OBJECT_FLAG_PERSISTENT = 0x4;

/// A node of an instance list.
struct SLinkedNode
{
    SLinkedNode* next = nullptr;
    SLinkedNode* previous = nullptr;
    CInstance* instance = nullptr;
};

/// A list of instance references (the instances belong to their rooms);
/// appending links at the tail.
struct SLinkedList
{
    SLinkedNode* head = nullptr;
    SLinkedNode* tail = nullptr;
    int32_t count = 0;
};

/// The events of one type, indexed by event number; a null entry is no event.
struct ObjectEventList
{
    int32_t count = 0;
    CEvent** events = nullptr;
};

/// A physics shape point in sprite pixels.
struct ShapePoint
{
    float x = 0.0f;
    float y = 0.0f;
};

/// One object of the game (a plain record; the object table owns it).
class CObject
{
public:
    uint32_t flags = OBJECT_FLAG_VISIBLE; // OBJECT_FLAG_*
    int32_t sprite = -1;                  // default sprite of its instances
    int32_t depth = 0;
    int32_t parentIndex = -1; // -1: no parent
    int32_t mask = -1;        // default mask sprite
    char* name = nullptr;     // owned; null when empty
    int32_t index = 0;        // its index in the object table

    // Physics settings of its instances' bodies.
    bool usesPhysics = false;
    bool sensor = false;
    int32_t shape = 0; // 0 circle, 1 box, 2 polygon
    int32_t collisionGroup = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float friction = 0.0f;
    bool awake = false;
    bool kinematic = false;
    int32_t shapePointCount = 0;
    ShapePoint* shapePoints = nullptr; // owned

    CObject* parent = nullptr; // set when the parents are linked

    ObjectEventList eventLists[EVENT_TYPE_COUNT]; // own their CEvents
    SLinkedList instances;                        // its active instances, in joining order
    SLinkedList instancesRecursive;               // and those of every descendant
};
