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
class CRoom;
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

    // -----------------------------------------------------------------------
    // Geometry, collision and motion (Instance_Geometry.cpp,
    // Instance_Motion.cpp, Instance_Physics.cpp)
    // -----------------------------------------------------------------------

    /// Recomputes the bounding box and the precise flag from the mask
    /// sprite (mask_index, else sprite_index) and clears the dirty flag.
    void Compute_BoundingBox();
    /// Takes the skeleton's box when there is one, then recomputes a dirty
    /// box: what every collision test does first.
    void RefreshBoundingBox();
    /// The skeleton instance, made first when the sprite is a skeleton
    /// sprite and none exists yet; null otherwise.
    CSkeletonInstance* GetSkeleton();
    /// The instance covers the point (precise: by its mask when the mask
    /// sprite is precise).
    bool CollisionPoint(float px, float py, bool precise);
    /// The instance meets the rectangle (corners in any order).
    bool CollisionRectangle(float x1, float y1, float x2, float y2, bool precise);
    /// The instance meets the ellipse inscribed in the rectangle.
    bool CollisionEllipse(float x1, float y1, float x2, float y2, bool precise);
    /// The instance meets the segment.
    bool CollisionLine(float x1, float y1, float x2, float y2, bool precise);
    /// The two instances meet (never an instance with itself, nor one
    /// marked for deletion).
    bool CollisionInstance(CInstance* other, bool precise);

    /// Direction and speed from hspeed and vspeed.
    void UpdateDirectionSpeed();
    /// hspeed and vspeed from direction and speed.
    void UpdateHVSpeed();
    /// Stores the direction brought into 0..360, then the speeds follow.
    void SetDirection(float degrees);
    /// When it differs: stores, then hspeed and vspeed follow.
    void SetSpeed(float value);
    /// When it differs: stores, then direction and speed follow.
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    /// Adds a motion of `amount` in `degrees` (motion_add).
    void AddMotion(float degrees, float amount);
    /// One step of friction, then gravity.
    void ApplyFrictionGravity();
    /// Starts following a path (a negative index stops following; a
    /// missing or empty path, or a negative scale, leaves path_index -1).
    /// Absolute: the instance jumps to the path; relative: the path starts
    /// where the instance is.
    void StartPath(int32_t path, float pathSpeedValue, float scale, float orientation, bool relative,
                   int32_t endAction);
    /// One step along the path: the instance is placed on it and its speeds
    /// end at 0. True when an end was reached with a non-zero path speed
    /// (the End of Path event is due).
    bool AdvancePath();
    /// One movement step in a room without a physics world: friction and
    /// gravity, the path step, then the position plus the speeds. Answers
    /// AdvancePath's result; the caller raises End of Path (other event 8)
    /// for it when the instance is not newer than the pass.
    bool StepMovement();
    /// Builds the instance's body in the room's physics world from its
    /// object's physics settings (nothing without object physics, a sprite
    /// or a world).
    void CreatePhysicsBody(CRoom* room);
    /// Deletes the instance's physics object with its body, if it has one.
    void FreePhysicsBody();
    /// A body made anew for the instance's current object and state.
    void RebuildPhysicsBody(CRoom* room);

    ScriptValue* slots = nullptr; // script variables by slot number (compiled game), or null
    int32_t slotCount = 0;        // number of slots
    bool bboxDirty = true;        // the bounding box must be recomputed before use
    bool visible = false;
    bool solid = false;
    bool persistent = false;
    bool markedForDeletion = false; // skipped everywhere; removed at the end of the pass
    bool deactivated = false;
    bool destroyDone = false;   // its destroy event has run
    bool carriedOver = false;   // a persistent instance brought into the room
    bool createDone = false;    // its create event and creation code have run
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

    bool outsideRoom = false;        // the outside-room event fires once per exit
    CCode* creationCode = nullptr;   // run once after its create event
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
