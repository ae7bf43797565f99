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
    /// A bare record with the defaults (tests and temporary records).
    CInstance() = default;
    /// A new instance of an object at (x, y): its creation stamp from
    /// DispatchPassCounter, bound to the object (and joined to its instance
    /// lists when asked), with the compiled game's slots or a variable list.
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool joinObjectLists);
    /// Leaves its object's lists; frees its variables and slots.
    ~CInstance();
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;

    /// Binds the instance to an object (-1 is stored as 0) and takes the
    /// object's mask, depth, flags and sprite.
    void SetObjectIndex(int32_t index, bool joinObjectLists);
    void SetSpriteIndex(int32_t sprite);
    /// Frames of its sprite (0 without one).
    int32_t GetImageNumber() const;
    /// instance_change: the new object's settings now; the object lists are
    /// re-linked by UpdateActiveLists (RelinkAndResort).
    void ChangeObject(int32_t index);
    /// Leaves the former object's lists, joins the current one's and is
    /// re-placed in the current room's active chain (unless deactivated).
    void RelinkAndResort();
    /// Copies another instance's state (not its stamp, create/destroy flags,
    /// body, former object, hover state or chain links).
    void CopyFrom(const CInstance& source, bool joinObjectLists);

    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    void SetMaskIndex(int32_t value);
    void SetPosition(float newX, float newY);
    void SetPathSpeed(float value) { pathSpeed = value; }
    /// Clamped to 0..1.
    void SetPathPosition(float value);
    void SetPathPositionPrevious(float value);
    /// -1 for an alarm outside 0..11.
    int32_t GetAlarm(int32_t n) const;
    /// Ignored for an alarm outside 0..11.
    void SetAlarm(int32_t n, int32_t value);

    ScriptValue* slots = nullptr;  // script variables by slot number (compiled game), or null
    int32_t slotCount = 0;         // number of slots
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

    /// Links the instance before the first one deeper than it (after those
    /// of equal depth); its sorted depth becomes its depth.
    void InsertByDepth(CInstance* instance);
    /// Appends the instance at the end (the deactivated chain).
    void Append(CInstance* instance);
    /// Unlinks the instance; its own links are left as they were.
    void Remove(CInstance* instance);
};
