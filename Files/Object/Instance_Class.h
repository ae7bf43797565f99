// Instances: the live copies of objects in a room.
//
// A CInstance is a plain record without virtual operations. It is owned by
// the chain that holds it (a room's active or deactivated chain, the
// persistent carry-over list, or the caller of a temporary instance) and
// found by id through the instance hash.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CCode;
class CObject;
class CPhysicsObject;
class CSkeletonInstance;
class CVariableList;

constexpr int INSTANCE_ALARM_COUNT = 12;

class CInstance
{
public:
    ScriptValue* slots = nullptr;  // script variables by slot number (compiled game), or null
    bool bboxDirty = true;         // the bounding box must be recomputed before use
    bool visible = false;
    bool solid = false;
    bool persistent = false;
    bool markedForDeletion = false; // skipped everywhere; removed at the end of the pass
    bool deactivated = false;
    bool destroyDone = false;  // its destroy event has run
    bool carriedOver = false;  // a persistent instance brought into the room
    bool createDone = false;   // its create event and creation code have run
    uint64_t creationStamp = 0; // DispatchPassCounter at construction
    int32_t id = 0;
    int32_t objectIndex = 0;
    CObject* object = nullptr;
    CPhysicsObject* physicsObject = nullptr;
    CSkeletonInstance* skeleton = nullptr;

    int32_t spriteIndex = -1;
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    float imageXScale = 1.0f;
    float imageYScale = 1.0f;
    float imageAngle = 0.0f;
    float imageAlpha = 1.0f;
    uint32_t imageBlend = 0xFFFFFF; // 0xBBGGRR
    int32_t maskIndex = -1;         // -1: the sprite itself
    bool precise = false;

    float x = 0.0f, y = 0.0f;
    float xStart = 0.0f, yStart = 0.0f;
    float xPrevious = 0.0f, yPrevious = 0.0f;
    float direction = 0.0f; // degrees
    float speed = 0.0f;     // pixels per step
    float friction = 0.0f;
    float gravityDirection = 270.0f;
    float gravity = 0.0f;
    float hSpeed = 0.0f, vSpeed = 0.0f;

    // Bounding box in room pixels, inclusive.
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;

    int32_t alarms[INSTANCE_ALARM_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    CVariableList* variables = nullptr; // variables by id when no slots are declared

    int32_t pathIndex = -1;
    float pathPosition = 0.0f, pathPositionPrevious = 0.0f;
    float pathSpeed = 0.0f;
    float pathScale = 1.0f;
    float pathOrientation = 0.0f;
    int32_t pathEndAction = 0; // 0 stop, 1 restart, 2 continue, 3 reverse
    float pathStartX = 0.0f, pathStartY = 0.0f;

    int32_t timelineIndex = -1;
    float timelinePrevious = 0.0f;
    float timelinePosition = 0.0f;
    float timelineSpeed = 1.0f;
    bool timelineRunning = false;
    bool timelineLoop = false;

    bool outsideRoom = false;       // the outside-room event fires once per exit
    CCode* creationCode = nullptr;  // run once after its create event
    CObject* formerObject = nullptr; // its object before a change in this step
    int32_t mouseHoverState = 2;     // bit 0 over, bit 1 not over, bits 2-3 changed

    CInstance* next = nullptr; // links in the room chain it belongs to
    CInstance* previous = nullptr;
    float depth = 0.0f;
    float sortedDepth = 0.0f; // its depth when last placed in the active chain
};

/// A chain of instances linked through their own next and previous fields:
/// each room has an active chain (ascending sorted depth) and a
/// deactivated chain (in order of deactivation).
struct RoomInstanceList
{
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
};
