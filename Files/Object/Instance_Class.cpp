#include "Files/Object/Instance_Class.h"

#include "Files/Code/Code_Compiled.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Variable/Variable_List.h"
#include "Platform/MemoryManager.h"
#include "Platform/ObjectHash.h"

#include <cmath>

namespace {

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

CInstance::CInstance(float xPosition, float yPosition, int32_t instanceId, int32_t objectIndexToBind,
                     bool joinObjectLists)
    : creationStamp(DispatchPassCounter)
{
    SetObjectIndex(objectIndexToBind, joinObjectLists);
    x = xStart = xPrevious = xPosition;
    y = yStart = yPrevious = yPosition;
    id = instanceId;
    if (Descriptor.instanceSlotCount > 0) {
        slotCount = Descriptor.instanceSlotCount;
        slots = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(slotCount)));
    } else {
        variables = new CVariableList;
    }
}

CInstance::~CInstance()
{
    if (object != nullptr)
        object->RemoveInstance(this);
    FreePhysicsBody();
    delete variables;
    for (int32_t i = 0; i < slotCount; i++)
        ReleaseValue(&slots[i]);
    FreeMemory(slots);
}

void CInstance::SetObjectIndex(int32_t index, bool joinObjectLists)
{
    if (object != nullptr)
        object->RemoveInstance(this);
    objectIndex = index == -1 ? 0 : index;
    object = Object_Get(index);
    if (object == nullptr)
        return;
    if (joinObjectLists)
        object->AddInstance(this);
    maskIndex = object->mask;
    depth = static_cast<float>(object->depth);
    solid = (object->flags & OBJECT_FLAG_SOLID) != 0;
    visible = (object->flags & OBJECT_FLAG_VISIBLE) != 0;
    persistent = (object->flags & OBJECT_FLAG_PERSISTENT) != 0;
    SetSpriteIndex(object->sprite);
    bboxDirty = true;
}

void CInstance::SetSpriteIndex(int32_t sprite)
{
    spriteIndex = sprite;
    // A skeleton instance comes with skeleton sprites (none exist yet).
    bboxDirty = true;
    int32_t frames = Sprite_Exists(sprite) ? Sprite_GetFrameCount(sprite) : 0;
    if (std::trunc(imageIndex) >= static_cast<float>(frames))
        imageIndex = 0.0f;
}

int32_t CInstance::GetImageNumber() const
{
    if (!Sprite_Exists(spriteIndex))
        return 0;
    return Sprite_GetFrameCount(spriteIndex);
}

void CInstance::ChangeObject(int32_t index)
{
    ObjectChangeList.Add(this);
    if (formerObject == nullptr)
        formerObject = object;
    objectIndex = index;
    object = Object_Get(index);
    if (object == nullptr)
        return;
    maskIndex = object->mask;
    depth = static_cast<float>(object->depth);
    solid = (object->flags & OBJECT_FLAG_SOLID) != 0;
    visible = (object->flags & OBJECT_FLAG_VISIBLE) != 0;
    persistent = (object->flags & OBJECT_FLAG_PERSISTENT) != 0;
    SetSpriteIndex(object->sprite);
    DepthChangeList.Add(this);
    RebuildPhysicsBody(CurrentRoom);
    bboxDirty = true;
}

void CInstance::RelinkAndResort()
{
    if (formerObject != nullptr) {
        formerObject->RemoveInstance(this);
        formerObject = nullptr;
    }
    if (object != nullptr)
        object->AddInstance(this);
    if (!deactivated && CurrentRoom != nullptr) {
        CurrentRoom->active.Remove(this);
        CurrentRoom->active.InsertByDepth(this);
    }
}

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
    direction = source.direction;
    speed = source.speed;
    friction = source.friction;
    gravityDirection = source.gravityDirection;
    gravity = source.gravity;
    hSpeed = source.hSpeed;
    vSpeed = source.vSpeed;
    bboxDirty = source.bboxDirty;
    bboxLeft = source.bboxLeft;
    bboxTop = source.bboxTop;
    bboxRight = source.bboxRight;
    bboxBottom = source.bboxBottom;
    visible = source.visible;
    solid = source.solid;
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
        for (int32_t i = 0; i < slotCount; i++) {
            ReleaseValue(&slots[i]);
            if (i < source.slotCount)
                CopyValue(&slots[i], source.slots[i]);
            else
                slots[i] = MakeReal(0.0);
        }
    }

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

void CInstance::SetImageXScale(float value)
{
    if (value != imageXScale)
        bboxDirty = true;
    imageXScale = value;
}

void CInstance::SetImageYScale(float value)
{
    if (value != imageYScale)
        bboxDirty = true;
    imageYScale = value;
}

void CInstance::SetImageAngle(float value)
{
    if (value != imageAngle)
        bboxDirty = true;
    imageAngle = value;
}

void CInstance::SetMaskIndex(int32_t value)
{
    if (value != maskIndex)
        bboxDirty = true;
    maskIndex = value;
}

void CInstance::SetPosition(float newX, float newY)
{
    if (newX != x || newY != y)
        bboxDirty = true;
    x = newX;
    y = newY;
}

void CInstance::SetPathPosition(float value)
{
    pathPosition = Clamp01(value);
}

void CInstance::SetPathPositionPrevious(float value)
{
    pathPositionPrevious = Clamp01(value);
}

int32_t CInstance::GetAlarm(int32_t n) const
{
    return n >= 0 && n < INSTANCE_ALARM_COUNT ? alarms[n] : -1;
}

void CInstance::SetAlarm(int32_t n, int32_t value)
{
    if (n >= 0 && n < INSTANCE_ALARM_COUNT)
        alarms[n] = value;
}

void RoomInstanceList::InsertByDepth(CInstance* instance)
{
    count++;
    CInstance* at = first;
    while (at != nullptr && !(at->sortedDepth > instance->depth))
        at = at->next;
    if (at == nullptr) {
        instance->previous = last;
        instance->next = nullptr;
        (last != nullptr ? last->next : first) = instance;
        last = instance;
    } else {
        instance->next = at;
        instance->previous = at->previous;
        (at->previous != nullptr ? at->previous->next : first) = instance;
        at->previous = instance;
    }
    instance->sortedDepth = instance->depth;
}

void RoomInstanceList::Append(CInstance* instance)
{
    count++;
    instance->previous = last;
    instance->next = nullptr;
    (last != nullptr ? last->next : first) = instance;
    last = instance;
}

void RoomInstanceList::Remove(CInstance* instance)
{
    (instance->previous != nullptr ? instance->previous->next : first) = instance->next;
    (instance->next != nullptr ? instance->next->previous : last) = instance->previous;
    count--;
}
