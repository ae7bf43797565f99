/*
 * Keeps an instance's state and a room's depth-ordered chain in step with the lists and collision
 * grids that refer to them. Setters that can change the box mark it dirty, and a change of
 * solidity is passed to the chain, so the grids learn of both. A change of object runs in two
 * stages: ChangeObject takes over the new object's properties at once and queues the instance, and
 * RelinkAndResort later moves it between object lists and within the chain. InsertByDepth and
 * Append choose a place in the chain, while Link and Remove change its links and grids together.
 */
#include "Files/Object/Instance_Class.h"

#include "Files/GameData/GameData_Descriptor.h"
#include "Files/Object/Broadphase_State.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Instance_Store.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Order values of a room chain lie below ORDER_END; an instance linked at
// the end is placed ORDER_STEP after the last one.
constexpr uint64_t ORDER_END = uint64_t{1} << 62;
// At full step the range below ORDER_END holds about 2^30 appends; after that Link halves what is
// left of it.
constexpr uint64_t ORDER_STEP = uint64_t{1} << 32;
// When no order value is left between two neighbours, the values of the
// smallest aligned range about them whose instances are fewer than its size
// divided by ORDER_SPREAD to the power of its bits are spread evenly.
constexpr double ORDER_SPREAD = 1.4;

// -0.5 gives 0 and 1.2 gives 1. A value that is not a number fails both comparisons and comes back
// unchanged.
float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

CInstance::CInstance(float xPosition, float yPosition, int32_t instanceId, int32_t objectIndexToBind,
                     bool joinObjectLists)
    : creationStamp(InstanceRegistry.DispatchPassCounter)
{
    // With an object found, this marks the box dirty, so the plain writes to x and y below need no
    // mark of their own.
    SetObjectIndex(objectIndexToBind, joinObjectLists);
    x = xStart = xPrevious = xPosition;
    y = yStart = yPrevious = yPosition;
    id = instanceId;
    // An instance keeps its variables either in a fixed array of slots or in a list, never in
    // both; CopyFrom branches on which one it has.
    if (Descriptor.instanceSlotCount > 0) {
        slotCount = Descriptor.instanceSlotCount;
        slots = static_cast<ScriptValue*>(Store_Take(sizeof(ScriptValue) * static_cast<size_t>(slotCount)));
        // The slots must hold defined bytes from the start, because CopyFrom and the destructor
        // release the old value of a slot before it goes.
        std::memset(static_cast<void*>(slots), 0, sizeof(ScriptValue) * static_cast<size_t>(slotCount));
    } else {
        variables = new CVariableList;
    }
}

CInstance::~CInstance()
{
    // Every list, also those of an object it was changed from in this step.
    while (listNodes != nullptr)
        listNodes->list->Remove(this);
    // Leaving the chain also takes the instance out of the chain's grids, which would otherwise
    // keep a pointer to freed memory.
    if (chain != nullptr)
        chain->Remove(this);
    // A nonzero value does not tell here which list holds the instance, so all three are asked;
    // zero spares the calls.
    if (pendingLists != 0) {
        InstanceRegistry.ObjectChangeList.Remove(this);
        InstanceRegistry.DepthChangeList.Remove(this);
        InstanceRegistry.ActivationChangeList.Remove(this);
    }
    FreePhysicsBody();
    Sprite_DeleteSkeletonInstance(skeleton);
    delete variables;
    // The values go first: releasing them reads the slot memory that is handed back below.
    for (int32_t i = 0; i < slotCount; i++)
        ReleaseValue(&slots[i]);
    Store_Give(slots, sizeof(ScriptValue) * static_cast<size_t>(slotCount));
}

void* CInstance::operator new(size_t bytes)
{
    return Store_Take(bytes);
}

// The sized form of delete is used because the store takes the byte count back along with the
// memory, as it does for the slots.
void CInstance::operator delete(void* instance, size_t bytes)
{
    Store_Give(instance, bytes);
}

void CInstance::SetObjectIndex(int32_t index, bool joinObjectLists)
{
    // Must come before `object` is overwritten, since the old object is reached only through it.
    if (object != nullptr)
        object->RemoveInstance(this);
    objectIndex = index == -1 ? 0 : index;
    object = Object_Get(index);
    // Without an object the instance joins no list and keeps its mask, depth, flags and sprite as
    // they were.
    if (object == nullptr)
        return;
    if (joinObjectLists)
        object->AddInstance(this);
    maskIndex = object->mask;
    depth = static_cast<float>(object->depth);
    SetSolid((object->flags & OBJECT_FLAG_SOLID) != 0);
    visible = (object->flags & OBJECT_FLAG_VISIBLE) != 0;
    persistent = (object->flags & OBJECT_FLAG_PERSISTENT) != 0;
    SetSpriteIndex(object->sprite);
    MarkBoxDirty();
}

// Solidity must be changed through here: a direct write to `solid` would leave the chain's solid
// grid with the old answer. Outside a chain nothing is told, as Link files the instance by its
// current solidity when it joins one.
void CInstance::SetSolid(bool value)
{
    if (value == solid)
        return;
    solid = value;
    if (chain != nullptr)
        chain->SolidChanged(this);
}

void CInstance::SetSpriteIndex(int32_t sprite)
{
    spriteIndex = sprite;
    // A new sprite gets a skeleton of its own when it is a skeleton sprite.
    if (Sprite_Exists(sprite)) {
        Sprite_DeleteSkeletonInstance(skeleton);
        // Cleared so that GetSkeleton does not find the deleted skeleton still in place.
        skeleton = nullptr;
        GetSkeleton();
    }
    MarkBoxDirty();
    int32_t frames = Sprite_GetFrameCount(sprite);
    // Compares whole frames: with 4 frames an index of 3.9 stays and 4.0 restarts at 0. Negative
    // indices of -1 or below are left alone.
    if (std::trunc(imageIndex) >= static_cast<float>(frames))
        imageIndex = 0.0f;
}

int32_t CInstance::GetImageNumber() const
{
    return Sprite_GetFrameCount(spriteIndex);
}

// The first stage of a change of object. The object lists and the place in the chain stay as they
// are until RelinkAndResort, so a walk over them is not disturbed here.
void CInstance::ChangeObject(int32_t index, CRoom* room)
{
    InstanceRegistry.ObjectChangeList.Add(this);
    // Only the first change is remembered. Going from A to B to C before the relink keeps A, the
    // object whose lists still hold the instance.
    if (formerObject == nullptr)
        formerObject = object;
    objectIndex = index;
    object = Object_Get(index);
    if (object == nullptr)
        return;
    maskIndex = object->mask;
    depth = static_cast<float>(object->depth);
    SetSolid((object->flags & OBJECT_FLAG_SOLID) != 0);
    visible = (object->flags & OBJECT_FLAG_VISIBLE) != 0;
    persistent = (object->flags & OBJECT_FLAG_PERSISTENT) != 0;
    SetSpriteIndex(object->sprite);
    InstanceRegistry.DepthChangeList.Add(this);
    RebuildPhysicsBody(room);
    MarkBoxDirty();
}

// The second stage, ending what ChangeObject began. A null `active` means there is no chain to
// sort in: the object lists are still updated.
void CInstance::RelinkAndResort(RoomInstanceList* active)
{
    if (formerObject != nullptr) {
        formerObject->RemoveInstance(this);
        formerObject = nullptr;
    }
    // An instance out of the active chain (deactivated, perhaps brought
    // back in this step) stands in no object list and no active order: it
    // joins its new object's lists when it returns to the chain.
    bool inActiveChain = active == nullptr || chain == active;
    if (object != nullptr && inActiveChain)
        object->AddInstance(this);
    if (!deactivated && active != nullptr && inActiveChain) {
        // Taking it out and inserting it again refreshes `sortedDepth` from `depth`. The instance
        // lands behind the others of equal depth, even when its depth did not change.
        active->Remove(this);
        active->InsertByDepth(this);
    }
}

// Takes over the source's state but not its links: the instance keeps its own place in its chain,
// its order value and its `sortedDepth`, even though `depth` is copied.
void CInstance::CopyFrom(const CInstance& source, bool joinObjectLists)
{
    if (object != nullptr)
        object->RemoveInstance(this);
    carriedOver = false;

    id = source.id;
    spriteIndex = source.spriteIndex;
    imageIndex = source.imageIndex;
    imageSpeed = source.imageSpeed;
    imageXScale = source.imageXScale;
    imageYScale = source.imageYScale;
    imageAngle = source.imageAngle;
    imageAlpha = source.imageAlpha;
    imageBlend = source.imageBlend;
    maskIndex = source.maskIndex;
    depth = source.depth;
    precise = source.precise;
    x = source.x;
    y = source.y;
    xStart = source.xStart;
    yStart = source.yStart;
    xPrevious = source.xPrevious;
    yPrevious = source.yPrevious;
    m_direction = source.m_direction;
    m_speed = source.m_speed;
    m_polarPending = source.m_polarPending;
    m_polarHSpeed = source.m_polarHSpeed;
    m_polarVSpeed = source.m_polarVSpeed;
    friction = source.friction;
    gravityDirection = source.gravityDirection;
    gravity = source.gravity;
    hSpeed = source.hSpeed;
    vSpeed = source.vSpeed;
    // The flag travels with the edges, so a box the source had not recomputed yet counts as out of
    // date here too.
    bboxDirty = source.bboxDirty;
    bboxLeft = source.bboxLeft;
    bboxTop = source.bboxTop;
    bboxRight = source.bboxRight;
    bboxBottom = source.bboxBottom;
    visible = source.visible;
    // Goes through the setter, unlike its neighbours, so that the solid grid of this instance's
    // chain follows.
    SetSolid(source.solid);
    persistent = source.persistent;
    objectIndex = source.objectIndex;
    object = source.object;
    if (joinObjectLists && object != nullptr)
        object->AddInstance(this);

    for (int i = 0; i < INSTANCE_ALARM_COUNT; i++)
        alarms[i] = source.alarms[i];

    if (variables != nullptr) {
        if (source.variables != nullptr)
            variables->CopyFrom(*source.variables);
        else
            variables->Clear();
    } else {
        // The slot count stays this instance's own. With 5 slots here and 3 in the source, slots 3
        // and 4 become real 0.
        for (int32_t i = 0; i < slotCount; i++) {
            ReleaseValue(&slots[i]);
            if (i < source.slotCount)
                CopyValue(&slots[i], source.slots[i]);
            else
                slots[i] = MakeReal(0.0);
        }
    }

    if (source.skeleton != nullptr) {
        Sprite_DeleteSkeletonInstance(skeleton);
        // A copy rather than a shared pointer, because each instance deletes its skeleton in its
        // destructor.
        skeleton = Sprite_CopySkeletonInstance(*source.skeleton);
    }

    // The box came with the rest: the grids re-file the instance.
    Broadphase_MarkStale(this);

    markedForDeletion = source.markedForDeletion;
    deactivated = source.deactivated;
    pathIndex = source.pathIndex;
    pathPosition = source.pathPosition;
    pathPositionPrevious = source.pathPositionPrevious;
    pathSpeed = source.pathSpeed;
    pathScale = source.pathScale;
    pathOrientation = source.pathOrientation;
    pathEndAction = source.pathEndAction;
    pathStartX = source.pathStartX;
    pathStartY = source.pathStartY;
    timelineIndex = source.timelineIndex;
    timelinePrevious = source.timelinePrevious;
    timelinePosition = source.timelinePosition;
    timelineSpeed = source.timelineSpeed;
    timelineRunning = source.timelineRunning;
    timelineLoop = source.timelineLoop;
    creationCode = source.creationCode;
    outsideRoom = source.outsideRoom;
}

// Marks the box only on a real change, so a script that assigns the same scale each step causes no
// re-filing. The mark may precede the write because the box is recomputed later, when it is
// needed.
void CInstance::SetImageXScale(float value)
{
    if (value != imageXScale)
        MarkBoxDirty();
    imageXScale = value;
}

void CInstance::SetImageYScale(float value)
{
    if (value != imageYScale)
        MarkBoxDirty();
    imageYScale = value;
}

// Compares the raw numbers: going from 0 to 360 counts as a change.
void CInstance::SetImageAngle(float value)
{
    if (value != imageAngle)
        MarkBoxDirty();
    imageAngle = value;
}

void CInstance::SetMaskIndex(int32_t value)
{
    if (value != maskIndex)
        MarkBoxDirty();
    maskIndex = value;
}

void CInstance::SetPathPosition(float value)
{
    pathPosition = Clamp01(value);
}

void CInstance::SetPathPositionPrevious(float value)
{
    pathPositionPrevious = Clamp01(value);
}

// An index outside the alarms reads as -1, and SetAlarm ignores a write to one.
int32_t CInstance::GetAlarm(int32_t n) const
{
    return n >= 0 && n < INSTANCE_ALARM_COUNT ? alarms[n] : -1;
}

void CInstance::SetAlarm(int32_t n, int32_t value)
{
    if (n >= 0 && n < INSTANCE_ALARM_COUNT)
        alarms[n] = value;
}

// ---------------------------------------------------------------------------
// RoomInstanceList
// ---------------------------------------------------------------------------

void RoomInstanceList::InsertByDepth(CInstance* instance)
{
    float depth = instance->depth;
    CInstance* before = nullptr;
    if (m_grouped) {
        // Sorted depths ascend along the chain (those that are not numbers
        // aside): the place is before the first instance of the next
        // deeper group.
        if (!std::isnan(depth)) {
            // With depths 0, 0, 5 in the chain, inserting 0 finds the group of 5 and links before
            // its first instance, behind both zeros. No deeper group means the end.
            auto deeper = m_groups.upper_bound(depth);
            before = deeper != m_groups.end() ? deeper->second.first : nullptr;
        }
    } else {
        before = first;
        // The negated test also passes over depths that are not numbers, and sends an instance
        // with such a depth to the end, as the grouped path does.
        while (before != nullptr && !(before->sortedDepth > depth))
            before = before->next;
    }
    instance->sortedDepth = depth;
    Link(instance, before);
    if (m_grouped && !std::isnan(depth)) {
        // Equal depths are inserted behind their group, so `first` changes only when the group is
        // new.
        DepthGroup& group = m_groups[depth];
        if (group.count++ == 0)
            group.first = instance;
    }
}

// Builds the grid from the whole chain on the first request; from then on Link and Remove keep it
// current. Null when the broadphase is disabled.
CInstanceGrid* RoomInstanceList::Grid()
{
    if (!Broadphase.Enabled)
        return nullptr;
    if (grid == nullptr) {
        grid = std::make_unique<CInstanceGrid>(nullptr);
        for (CInstance* linked = first; linked != nullptr; linked = linked->next)
            grid->Join(linked);
    }
    return grid.get();
}

CInstanceGrid* RoomInstanceList::SolidGrid()
{
    if (!Broadphase.Enabled)
        return nullptr;
    if (solidGrid == nullptr) {
        solidGrid = std::make_unique<CInstanceGrid>(nullptr, true);
        // Filed through SolidChanged rather than Join, so that `inSolidGrid` is set along with it.
        // That function does nothing without a grid, so `solidGrid` must be assigned before this
        // loop.
        for (CInstance* linked = first; linked != nullptr; linked = linked->next)
            SolidChanged(linked);
    }
    return solidGrid.get();
}

// Brings the solid grid in line with `solid`. `inSolidGrid` records what the grid holds, so
// repeated calls neither join an instance twice nor remove one that is absent.
void RoomInstanceList::SolidChanged(CInstance* instance)
{
    if (solidGrid == nullptr || instance->solid == instance->inSolidGrid)
        return;
    instance->inSolidGrid = instance->solid;
    if (instance->solid)
        solidGrid->Join(instance);
    else
        solidGrid->Leave(instance);
}

void RoomInstanceList::Append(CInstance* instance)
{
    // Uses the `sortedDepth` the instance already has and does not read `depth`, so the caller's
    // order is kept.
    float depth = instance->sortedDepth;
    // Appending depth 5 behind a group of depth 10 breaks the ascending order the groups rely on.
    // They are dropped, and InsertByDepth walks the chain instead.
    if (m_grouped && !std::isnan(depth) && !m_groups.empty() && m_groups.rbegin()->first > depth)
        LoseGroups();
    Link(instance, nullptr);
    if (m_grouped && !std::isnan(depth)) {
        DepthGroup& group = m_groups[depth];
        if (group.count++ == 0)
            group.first = instance;
    }
}

// The instance must be in this chain. The group is corrected first, while `next` still leads to
// its successor.
void RoomInstanceList::Remove(CInstance* instance)
{
    if (m_grouped && !std::isnan(instance->sortedDepth)) {
        auto group = m_groups.find(instance->sortedDepth);
        if (group != m_groups.end()) {
            if (--group->second.count == 0) {
                m_groups.erase(group);
            } else if (group->second.first == instance) {
                // The group's next instance: the next one whose depth is a
                // number.
                CInstance* at = instance->next;
                // Members remain in the group and depths ascend, so the next numeric depth belongs
                // to it. Those that are not numbers can stand in between.
                while (at != nullptr && std::isnan(at->sortedDepth))
                    at = at->next;
                group->second.first = at;
            }
        }
    }
    (instance->previous != nullptr ? instance->previous->next : first) = instance->next;
    (instance->next != nullptr ? instance->next->previous : last) = instance->previous;
    count--;
    if (grid != nullptr)
        grid->Leave(instance);
    if (instance->inSolidGrid) {
        instance->inSolidGrid = false;
        solidGrid->Leave(instance);
    }
    instance->chain = nullptr;
    // An empty chain is trivially in order, so groups that were lost can be kept again.
    if (count == 0) {
        m_groups.clear();
        m_grouped = true;
    }
}

// Links the instance before `before`, or at the end when that is null, and gives it an order value
// between its neighbours. The depth groups are left to the callers.
void RoomInstanceList::Link(CInstance* instance, CInstance* before)
{
    CInstance* after = before != nullptr ? before->previous : last;
    instance->next = before;
    instance->previous = after;
    (after != nullptr ? after->next : first) = instance;
    (before != nullptr ? before->previous : last) = instance;
    count++;
    instance->chain = this;

    // The bounds are exclusive, so -1 lets the first instance take 0. In an empty chain the first
    // gets 2^32 - 1 and an append after it 2^33 - 1; one inserted between them gets the middle,
    // 2^31 above the lower.
    int64_t low = after != nullptr ? static_cast<int64_t>(after->chainOrder) : -1;
    int64_t high = before != nullptr ? static_cast<int64_t>(before->chainOrder) : static_cast<int64_t>(ORDER_END);
    int64_t gap = high - low;
    if (gap >= 2)
        instance->chainOrder = static_cast<uint64_t>(
            low + (before == nullptr ? std::min(static_cast<int64_t>(ORDER_STEP), gap / 2) : gap / 2));
    else
        Reorder(instance);
    // Joins only now that the instance has its order value, by which query results are sorted.
    if (grid != nullptr)
        grid->Join(instance);
    SolidChanged(instance);
}

// Makes room by respreading values around the new instance, which is already linked but has no
// value of its own yet. Only values change, never the links.
void RoomInstanceList::Reorder(CInstance* instance)
{
    CInstance* neighbour = instance->previous != nullptr ? instance->previous : instance->next;
    uint64_t anchor = neighbour != nullptr ? neighbour->chainOrder : 0;
    double limit = 1.0;
    // Between 7 and 8 the anchor is 7. The range 6..7 would hold 2 instances against a limit of
    // 1.43, so it is too full; 4..7 holds 2 against 2.04 and is taken. The step is 2, giving 4 to
    // the old 7 and 6 to the new one, still below 8.
    for (int bits = 1; bits <= 62; bits++) {
        uint64_t size = uint64_t{1} << bits;
        uint64_t base = (anchor >> bits) << bits;
        limit *= 2.0 / ORDER_SPREAD;
        // The instances whose values lie in the range, and the new one.
        CInstance* from = instance;
        uint64_t inRange = 1;
        for (CInstance* at = instance->previous; at != nullptr && at->chainOrder >= base; at = at->previous) {
            from = at;
            inRange++;
        }
        for (CInstance* at = instance->next; at != nullptr && at->chainOrder < base + size; at = at->next)
            inRange++;
        // The widest range covers all order values and is accepted however full it is, so the loop
        // ends with a value assigned.
        if (static_cast<double>(inRange) > limit && bits < 62)
            continue;
        uint64_t step = size / inRange;
        uint64_t value = base;
        for (CInstance* at = from; inRange-- > 0; at = at->next) {
            at->chainOrder = value;
            value += step;
        }
        return;
    }
}

// Leaves the chain itself untouched. The groups stay off until Remove empties the chain.
void RoomInstanceList::LoseGroups()
{
    m_groups.clear();
    m_grouped = false;
}
