// Objects: the kinds of things in the game, with their default sprite,
// depth, flags, parent, physics settings, event code and the lists of their
// live instances.
#pragma once

#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Broadphase.h"
#include "Files/Object/Objects_State.h"

#include <cstdint>
#include <memory>

class CEvent;
class CInstance;
class GameDataView;

/// Bits of CObject::flags.
constexpr uint32_t OBJECT_FLAG_SOLID = 0x1;
constexpr uint32_t OBJECT_FLAG_VISIBLE = 0x2;
constexpr uint32_t OBJECT_FLAG_PERSISTENT = 0x4;

struct SLinkedList;

/// The event generation the Answers tables are made for is the record
/// Objects' (Files/Object/Objects_State.h).

/// A node of an instance list.
struct SLinkedNode
{
    SLinkedNode* next = nullptr;
    SLinkedNode* previous = nullptr;
    CInstance* instance = nullptr;
    SLinkedList* list = nullptr;                            // the list it belongs to
    SLinkedNode* nextOfInstance = nullptr;                  // the instance's node in another list
    uint64_t order = 0;                                     // ascends along the list
    int32_t cellSlots[GRID_KEPT_PLACES] = {-1, -1, -1, -1}; // places of its entries in the list grid's cells

    /// Nodes live in the instance store (Instance_Store.h).
    static void* operator new(size_t bytes);
    static void operator delete(void* node, size_t bytes);
};

/// A list of instance references (the instances belong to their rooms);
/// appending links at the tail. Each instance knows its nodes, so that it
/// leaves a list without a walk. Once a collision query has asked for it,
/// the list's grid holds the same instances.
struct SLinkedList
{
    SLinkedNode* head = nullptr;
    SLinkedNode* tail = nullptr;
    int32_t count = 0;
    uint64_t appended = 0;               // nodes ever appended (their order)
    std::unique_ptr<CInstanceGrid> grid; // from the first Grid() on

    /// The list's grid, made (with every listed instance) when first asked;
    /// null while Broadphase.Enabled is false. Inline: every collision
    /// query by object asks it.
    CInstanceGrid* Grid()
    {
        if (!Broadphase.Enabled)
            return nullptr;
        return grid != nullptr ? grid.get() : MakeGrid();
    }
    /// Links the instance at the tail.
    void Append(CInstance* instance);
    /// Unlinks the instance; nothing when it is not in the list.
    void Remove(CInstance* instance);
    /// Unlinks every instance.
    void Clear();

private:
    /// Makes the grid with every listed instance (Grid's first call).
    CInstanceGrid* MakeGrid();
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

/// One object of the game (the object table owns it).
class CObject
{
public:
    explicit CObject(int32_t objectIndex = 0) : index(objectIndex) {}
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    /// Back to the cleared values: events deleted, name freed, instance
    /// lists emptied.
    void Clear();
    /// Frees the old name and copies a non-empty text (null for "" or null).
    void SetName(const char* text);
    /// Reads the object's OBJT entry at `entry`. False when the entry or
    /// anything it points to lies outside the data.
    bool LoadFromChunk(const GameDataView& data, uint32_t entry, int32_t formatVersion);
    /// Compiles every event (true at once for compiled game code).
    bool Compile();
    /// The object's own event with code, or null. A negative number or a
    /// type above 11 is reported as "Invalid event argument" (fatal).
    CEvent* GetEvent(int32_t type, int32_t number);
    /// The object or an ancestor has an event with code for (type, number).
    bool HasEvent(int32_t type, int32_t number);
    /// HasEvent for a type from 0 to 11 and a number from 0 to 255, from a
    /// table kept until the objects' events or parents change.
    bool Answers(int32_t type, int32_t number)
    {
        if (m_answersGeneration == Objects.ObjectEventGeneration && type >= 0 && type < EVENT_TYPE_COUNT &&
            number >= 0 && number < ANSWERS_NUMBERS)
            return (m_answers[type][number / 64] >> (number % 64) & 1) != 0;
        return AnswersSlowly(type, number);
    }
    /// The event this object runs for (type, number): its own, an
    /// ancestor's, or for collisions one declared for an ancestor of the
    /// other object. `foundIn` receives the object it was found in.
    CEvent* FindEventInherited(int32_t type, int32_t number, CObject** foundIn = nullptr);
    /// The index names a parent, grandparent or further ancestor.
    bool IsChildOf(int32_t ancestorIndex);
    /// Appends the instance to its own list and to the lists with
    /// descendants of the object and every ancestor.
    void AddInstance(CInstance* instance);
    /// Takes the instance out of the same lists.
    void RemoveInstance(CInstance* instance);
    void ClearInstanceLists();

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

private:
    bool AnswersSlowly(int32_t type, int32_t number);

    /// Event numbers below this are kept in the Answers table.
    static constexpr int32_t ANSWERS_NUMBERS = 256;
    uint64_t m_answersGeneration = 0; // ObjectEventGeneration the table was made for
    uint64_t m_answers[EVENT_TYPE_COUNT][ANSWERS_NUMBERS / 64] = {};
};
