/*
 * Reads an object's settings and events from the game data, compiles the events, finds which event
 * answers a type and number through the parents, and links live instances into lists. An instance
 * sits in its object's own list and in the lists with descendants of that object and its
 * ancestors. Event searches follow parentIndex through the object table, while the instance lists
 * follow the `parent` pointers, so parents must be linked before instances join. Clearing an
 * object raises Objects.ObjectEventGeneration, which makes the Answers tables stale.
 */
#include "Files/Object/Object_Class.h"

#include "Files/Code/Code_Error.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/Broadphase_State.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Store.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Object/Objects_State.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace {

// Offsets in an OBJT entry.
constexpr uint32_t ENTRY_SPRITE = 0x04;
constexpr uint32_t ENTRY_VISIBLE = 0x08;
constexpr uint32_t ENTRY_SOLID = 0x0C;
constexpr uint32_t ENTRY_DEPTH = 0x10;
constexpr uint32_t ENTRY_PERSISTENT = 0x14;
constexpr uint32_t ENTRY_PARENT = 0x18;
constexpr uint32_t ENTRY_MASK = 0x1C;
constexpr uint32_t ENTRY_PHYSICS = 0x20;
constexpr uint32_t ENTRY_POINT_COUNT = 0x40;
constexpr uint32_t ENTRY_FRICTION = 0x44;
constexpr uint32_t ENTRY_POINTS_V9 = 0x50;
// Formats 6 to 8 have no friction, awake or kinematic fields, so their points start where format 9
// has its friction.
constexpr uint32_t ENTRY_POINTS_V6 = 0x44;

bool ValidEventArgument(int32_t type, int32_t number)
{
    // A number has no upper limit here; GetEvent answers null for one past the end of its list.
    if (number < 0 || type < 0 || type >= EVENT_TYPE_COUNT) {
        ReportError("Invalid event argument", true);
        return false;
    }
    return true;
}

// Longest walk up a parent chain: one step per object in the table, so no
// parent data can make a walk endless.
int32_t WalkLimit()
{
    // Without a table the limit is 1, which still lets a walk visit its start.
    return (Objects.ObjectHash != nullptr ? Objects.ObjectHash->Count() : 0) + 1;
}

// Calls `visit` for the object and each ancestor, by parent index, while
// the ancestor exists; stops when `visit` answers true.
template <typename Visit> bool WalkAncestors(CObject* start, Visit visit)
{
    int32_t steps = WalkLimit();
    // With 3 objects in the table the limit is 4: two objects that name each other as parent are
    // visited twice each, then the walk ends with false.
    for (CObject* object = start; object != nullptr && steps-- > 0; object = Object_Get(object->parentIndex)) {
        if (visit(object))
            return true;
        if (object->parentIndex < 0)
            break;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Instance lists
// ---------------------------------------------------------------------------

void* SLinkedNode::operator new(size_t bytes)
{
    return Store_Take(bytes);
}

void SLinkedNode::operator delete(void* node, size_t bytes)
{
    Store_Give(node, bytes);
}

void SLinkedList::Append(CInstance* instance)
{
    // The node enters two chains at once: the tail of this list and the front of the instance's
    // own chain of nodes. Order numbers start at 1 and keep rising through removals and Clear, so
    // they ascend from head to tail. Nothing checks whether the instance is listed already; a
    // second call links a second node.
    auto* node = new SLinkedNode{nullptr, tail, instance, this, instance->listNodes, ++appended};
    instance->listNodes = node;
    (tail != nullptr ? tail->next : head) = node;
    tail = node;
    count++;
    if (grid != nullptr)
        grid->Join(instance);
}

CInstanceGrid* SLinkedList::MakeGrid()
{
    grid = std::make_unique<CInstanceGrid>(this);
    // The list may have filled before a grid was first asked for; from here on Append and Remove
    // keep the two in step.
    for (SLinkedNode* node = head; node != nullptr; node = node->next)
        grid->Join(node->instance);
    return grid.get();
}

void SLinkedList::Remove(CInstance* instance)
{
    // Looks through the instance's own nodes, not the list, so the cost depends on how many lists
    // hold the instance. `link` is the pointer that leads to the current node, either listNodes or
    // another node's nextOfInstance, so the first node needs no case of its own.
    for (SLinkedNode** link = &instance->listNodes; *link != nullptr; link = &(*link)->nextOfInstance) {
        SLinkedNode* node = *link;
        if (node->list != this)
            continue;
        *link = node->nextOfInstance;
        (node->previous != nullptr ? node->previous->next : head) = node->next;
        (node->next != nullptr ? node->next->previous : tail) = node->previous;
        count--;
        if (grid != nullptr)
            grid->Leave(instance);
        delete node;
        return;
    }
}

void SLinkedList::Clear()
{
    // Each node must also leave its instance's chain, or the instance would keep a pointer to a
    // freed node. This writes to the instances, so they must still be alive.
    while (head != nullptr)
        Remove(head->instance);
    grid.reset();
    head = tail = nullptr;
    count = 0;
}

// ---------------------------------------------------------------------------
// CObject
// ---------------------------------------------------------------------------

CObject::~CObject()
{
    // Unlinks the instances still listed, so they must not have been freed before the object.
    Clear();
}

void CObject::Clear()
{
    flags = OBJECT_FLAG_VISIBLE;
    sprite = -1;
    depth = 0;
    parentIndex = -1;
    mask = -1;
    SetName(nullptr);
    usesPhysics = false;
    sensor = false;
    shape = 0;
    collisionGroup = 0;
    density = restitution = linearDamping = angularDamping = friction = 0.0f;
    awake = kinematic = false;
    shapePointCount = 0;
    delete[] shapePoints;
    shapePoints = nullptr;
    // The events are owned here. Each list is reset after its events are deleted, so that a later
    // load or Clear does not meet freed pointers. Descendants inherit these events, which is why
    // the generation shared by all objects rises at the end.
    for (ObjectEventList& list : eventLists) {
        for (int32_t i = 0; i < list.count; i++)
            delete list.events[i];
        delete[] list.events;
        list = ObjectEventList{};
    }
    ClearInstanceLists();
    Objects.ObjectEventGeneration++;
}

void CObject::SetName(const char* text)
{
    // The old name is freed before the copy is made, so `text` must not point into it.
    FreeMemory(name);
    name = (text != nullptr && text[0] != '\0') ? DuplicateString(text) : nullptr;
}

// Members are filled as they are read, so on false the object is half loaded and has to be
// dropped, as Object_Load does. The name is cleared and not read here; the caller sets it
// afterwards.
bool CObject::LoadFromChunk(const GameDataView& data, uint32_t entry, int32_t formatVersion)
{
    Clear();
    int32_t spriteField = 0, visible = 0, solid = 0, persistent = 0;
    if (!data.ReadI32(entry + ENTRY_SPRITE, &spriteField) || !data.ReadI32(entry + ENTRY_VISIBLE, &visible) ||
        !data.ReadI32(entry + ENTRY_SOLID, &solid) || !data.ReadI32(entry + ENTRY_DEPTH, &depth) ||
        !data.ReadI32(entry + ENTRY_PERSISTENT, &persistent) || !data.ReadI32(entry + ENTRY_PARENT, &parentIndex) ||
        !data.ReadI32(entry + ENTRY_MASK, &mask))
        return false;

    // Bit 31 over a sprite index whose bits 28-30 are clear is a marker.
    auto bits = static_cast<uint32_t>(spriteField);
    // 0x80000005 gives sprite 5 and sets the marker. -1 has bits 28-30 set as well, so it passes
    // through unchanged as no sprite.
    if ((bits & 0x70000000u) == 0 && (bits & 0x80000000u) != 0) {
        Objects.ObjectSpriteMarker |= 0x80000000u;
        bits &= 0x7fffffffu;
    }
    sprite = static_cast<int32_t>(bits);
    flags = (solid != 0 ? OBJECT_FLAG_SOLID : 0) | (visible != 0 ? OBJECT_FLAG_VISIBLE : 0) |
            (persistent != 0 ? OBJECT_FLAG_PERSISTENT : 0);

    // Before format 6 the event table stands where the physics fields begin; from format 6 on it
    // follows the shape points.
    uint32_t eventTable = entry + ENTRY_PHYSICS;
    if (formatVersion >= 6) {
        int32_t physics = 0, isSensor = 0, pointCount = 0;
        if (!data.ReadI32(entry + ENTRY_PHYSICS, &physics) || !data.ReadI32(entry + 0x24, &isSensor) ||
            !data.ReadI32(entry + 0x28, &shape) || !data.ReadF32(entry + 0x2C, &density) ||
            !data.ReadF32(entry + 0x30, &restitution) || !data.ReadI32(entry + 0x34, &collisionGroup) ||
            !data.ReadF32(entry + 0x38, &linearDamping) || !data.ReadF32(entry + 0x3C, &angularDamping) ||
            !data.ReadI32(entry + ENTRY_POINT_COUNT, &pointCount))
            return false;
        usesPhysics = physics != 0;
        sensor = isSensor != 0;
        uint32_t points = ENTRY_POINTS_V6;
        if (formatVersion >= 9) {
            int32_t isAwake = 0, isKinematic = 0;
            if (!data.ReadF32(entry + ENTRY_FRICTION, &friction) || !data.ReadI32(entry + 0x48, &isAwake) ||
                !data.ReadI32(entry + 0x4C, &isKinematic))
                return false;
            awake = isAwake != 0;
            kinematic = isKinematic != 0;
            points = ENTRY_POINTS_V9;
        } else {
            // Formats 6 to 8 store none of these three, so they get fixed values.
            friction = 0.2f;
            awake = true;
            kinematic = false;
        }
        // A point is two 4-byte floats. The range is checked before the array is made, so a wrong
        // count in the data cannot ask for a huge allocation, and the reads in the loop need no
        // check of their own.
        if (pointCount < 0 || !data.Contains(entry + points, static_cast<size_t>(pointCount) * 8))
            return false;
        shapePointCount = pointCount;
        if (pointCount > 0) {
            shapePoints = new ShapePoint[static_cast<size_t>(pointCount)];
            for (int32_t i = 0; i < pointCount; i++) {
                data.ReadF32(entry + points + 8 * static_cast<uint32_t>(i), &shapePoints[i].x);
                data.ReadF32(entry + points + 8 * static_cast<uint32_t>(i) + 4, &shapePoints[i].y);
            }
        }
        // In format 9 with 3 points the table starts at entry + 0x50 + 24, that is entry + 0x68.
        eventTable = entry + points + 8 * static_cast<uint32_t>(pointCount);
    }

    // The event table: a count of event types, then an event list per type.
    uint32_t typeCount = 0;
    if (!data.ReadList(eventTable, &typeCount))
        return false;
    // The object holds a list per event type; further types in the data are
    // ignored rather than written past the end.
    constexpr auto HELD_TYPES = static_cast<uint32_t>(EVENT_TYPE_COUNT);
    uint32_t types = typeCount < HELD_TYPES ? typeCount : HELD_TYPES;
    for (uint32_t type = 0; type < types; type++) {
        uint32_t listOffset = 0, entryCount = 0;
        data.ReadU32(eventTable + 4 + 4 * type, &listOffset);
        // A zero offset is a type without events; its list stays empty.
        if (listOffset == 0)
            continue;
        if (!data.ReadList(listOffset, &entryCount))
            return false;
        ObjectEventList& list = eventLists[type];
        for (uint32_t e = 0; e < entryCount; e++) {
            uint32_t eventEntry = 0;
            int32_t number = 0;
            data.ReadU32(listOffset + 4 + 4 * e, &eventEntry);
            if (eventEntry == 0)
                continue;
            // Event numbers index the list; a number beyond any event type's
            // range (keys, mouse, other events and collisions with objects)
            // is refused rather than grown to.
            if (!data.ReadI32(eventEntry, &number) || number < 0 || number > OBJECT_EVENT_NUMBER_MAX)
                return false;
            // Entries may come in any order. With a count of 3, number 7 makes an array of 8: the
            // first 3 pointers move over and the rest start as null, meaning no event.
            if (number >= list.count) {
                auto* grown = new CEvent*[static_cast<size_t>(number) + 1]();
                for (int32_t i = 0; i < list.count; i++)
                    grown[i] = list.events[i];
                delete[] list.events;
                list.events = grown;
                list.count = number + 1;
            }
            // A number that occurs twice loads into the same CEvent again, so the first one is not
            // leaked.
            if (list.events[number] == nullptr)
                list.events[number] = new CEvent;
            if (!list.events[number]->LoadFromChunk(data, eventEntry + 4))
                return false;
        }
    }
    return true;
}

bool CObject::Compile()
{
    // CurrentEvent names the type and number while an event compiles; Object_Prepare has set the
    // object beforehand. The first failure ends the loop.
    for (int32_t type = 0; type < EVENT_TYPE_COUNT; type++) {
        EventDispatch.CurrentEvent.type = type;
        ObjectEventList& list = eventLists[type];
        for (int32_t number = 0; number < list.count; number++) {
            EventDispatch.CurrentEvent.number = number;
            if (list.events[number] != nullptr && !list.events[number]->Compile())
                return false;
        }
    }
    return true;
}

CEvent* CObject::GetEvent(int32_t type, int32_t number)
{
    if (!ValidEventArgument(type, number))
        return nullptr;
    const ObjectEventList& list = eventLists[type];
    // A list reaches only as far as the highest number loaded, so a number past it is simply no
    // event and no error.
    if (number >= list.count)
        return nullptr;
    // An event without text counts as absent, which lets a search go on to the parent.
    CEvent* event = list.events[number];
    return event != nullptr && event->text != nullptr ? event : nullptr;
}

bool CObject::HasEvent(int32_t type, int32_t number)
{
    return WalkAncestors(this, [&](CObject* object) { return object->GetEvent(type, number) != nullptr; });
}

bool CObject::AnswersSlowly(int32_t type, int32_t number)
{
    // Arguments the table has no bit for take the full walk each time.
    if (type < 0 || type >= EVENT_TYPE_COUNT || number < 0 || number >= ANSWERS_NUMBERS)
        return HasEvent(type, number);
    // Another generation means that the events or parent of some object may have changed, perhaps
    // an ancestor's, so the whole table is built anew.
    if (m_answersGeneration != Objects.ObjectEventGeneration) {
        for (auto& bits : m_answers)
            for (uint64_t& word : bits)
                word = 0;
        // The object's own events and each ancestor's, as HasEvent walks
        // them.
        WalkAncestors(this, [&](CObject* object) {
            // Each number has one bit: 130 is bit 2 of word 2, as 130 / 64 = 2 and 130 % 64 = 2.
            // Bits are only added, so an ancestor never hides what a descendant has set.
            for (int32_t t = 0; t < EVENT_TYPE_COUNT; t++) {
                const ObjectEventList& list = object->eventLists[t];
                int32_t last = list.count < ANSWERS_NUMBERS ? list.count : ANSWERS_NUMBERS;
                for (int32_t n = 0; n < last; n++)
                    if (list.events[n] != nullptr && list.events[n]->text != nullptr)
                        m_answers[t][n / 64] |= uint64_t{1} << (n % 64);
            }
            // Answering false keeps the walk going to the last ancestor.
            return false;
        });
        m_answersGeneration = Objects.ObjectEventGeneration;
    }
    return (m_answers[type][number / 64] >> (number % 64) & 1) != 0;
}

// Tries the object itself, then its ancestors from the nearest up. `foundIn` is written only when
// an event is found; on null the caller's value stays.
CEvent* CObject::FindEventInherited(int32_t type, int32_t number, CObject** foundIn)
{
    // The object's own event first, without the walk.
    if (type >= 0 && type < EVENT_TYPE_COUNT && number >= 0 && number < eventLists[type].count) {
        CEvent* own = eventLists[type].events[number];
        if (own != nullptr && own->text != nullptr) {
            if (foundIn != nullptr)
                *foundIn = this;
            return own;
        }
    }
    CEvent* found = nullptr;
    auto search = [&](int32_t searchNumber) {
        return WalkAncestors(this, [&](CObject* object) {
            found = object->GetEvent(type, searchNumber);
            if (found != nullptr && foundIn != nullptr)
                *foundIn = object;
            return found != nullptr;
        });
    };
    if (search(number))
        return found;

    // A collision event declared for an ancestor of the other object serves
    // collisions with the other object too.
    if (type == EVENT_COLLISION) {
        CObject* other = Object_Get(number);
        if (other != nullptr) {
            // If the other object is 7 with parent 3, whose parent is 1, this object's whole chain
            // is searched for number 3 and then for 1. A nearer ancestor of the other object
            // therefore wins, even when its event sits in a farther ancestor of this one.
            CObject* start = Object_Get(other->parentIndex);
            if (WalkAncestors(start, [&](CObject* ancestor) { return search(ancestor->index); }))
                return found;
        }
    }
    return nullptr;
}

// The walk starts at the parent, so an object does not count as its own child.
bool CObject::IsChildOf(int32_t ancestorIndex)
{
    if (ancestorIndex < 0)
        return false;
    return WalkAncestors(Object_Get(parentIndex), [&](CObject* object) { return object->index == ancestorIndex; });
}

// With a parent and a grandparent the instance gets four nodes: one in `instances` and one in each
// of three instancesRecursive lists.
void CObject::AddInstance(CInstance* instance)
{
    instances.Append(instance);
    int32_t steps = WalkLimit();
    for (CObject* object = this; object != nullptr && steps-- > 0; object = object->parent)
        object->instancesRecursive.Append(instance);
}

// Follows the `parent` pointers as they are now, so a change of parent must take the instances out
// first, as Object_SetParent does.
void CObject::RemoveInstance(CInstance* instance)
{
    instances.Remove(instance);
    int32_t steps = WalkLimit();
    for (CObject* object = this; object != nullptr && steps-- > 0; object = object->parent)
        object->instancesRecursive.Remove(instance);
}

// Empties this object's two lists; the instances stay in its ancestors' lists.
void CObject::ClearInstanceLists()
{
    instances.Clear();
    instancesRecursive.Clear();
}
