// Instances: the live copies of objects in a room.
//
// A CInstance is a plain record without virtual operations. It is owned by
// the chain that holds it (a room's active or deactivated chain, the
// persistent carry-over list, or the caller of a temporary instance) and
// found by id through the instance hash.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Object/Instance_Broadphase.h"

#include <cstdint>
#include <map>
#include <memory>

class CCode;
class CObject;
class CPhysicsObject;
class CRoom;
class CSkeletonInstance;
class CVariableList;
struct RoomInstanceList;
struct SLinkedNode;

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
    /// Leaves every instance list and the room chain it is in (and the
    /// pending lists); frees its variables and slots.
    ~CInstance();
    CInstance(const CInstance&) = delete;
    CInstance& operator=(const CInstance&) = delete;
    /// Instances live in the instance store (Instance_Store.h).
    static void* operator new(size_t bytes);
    static void operator delete(void* instance, size_t bytes);

    /// Binds the instance to an object (-1 is stored as 0) and takes the
    /// object's mask, depth, flags and sprite.
    void SetObjectIndex(int32_t index, bool joinObjectLists);
    void SetSpriteIndex(int32_t sprite);
    /// Frames of its sprite (0 without one).
    int32_t GetImageNumber() const;
    /// instance_change: the new object's settings now, with its body made
    /// anew in `room` (the room being played); the object lists are
    /// re-linked by UpdateActiveLists (RelinkAndResort).
    void ChangeObject(int32_t index, CRoom* room);
    /// Leaves the former object's lists, joins the current one's and is
    /// re-placed in `active`, the active chain of the room being played
    /// (unless deactivated); an instance out of that chain joins no list
    /// here. Without a room (`active` null) it joins its object's lists.
    void RelinkAndResort(RoomInstanceList* active);
    /// Copies another instance's state (not its stamp, create/destroy flags,
    /// body, former object, hover state or chain links).
    void CopyFrom(const CInstance& source, bool joinObjectLists);

    /// Sets the solid flag (every write of it comes here): the instance
    /// joins or leaves its chain's grid of solid instances.
    void SetSolid(bool value);
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    void SetImageAngle(float value);
    void SetMaskIndex(int32_t value);
    /// Moves the instance; the box is marked dirty when it moved.
    void SetPosition(float newX, float newY)
    {
        if (newX != x || newY != y)
            MarkBoxDirty();
        x = newX;
        y = newY;
    }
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

    /// Marks the bounding box for recomputation; the grids that hold the
    /// instance re-file it before their next query.
    void MarkBoxDirty()
    {
        bboxDirty = true;
        if (!filing.stale && filing.gridCount > 0)
            Broadphase_MarkStale(this);
    }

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

    /// Direction (degrees) and speed (pixels a step). After a change of
    /// hspeed or vspeed they are worked out from the new speeds when first
    /// asked for: gravity, which changes the speeds every step, needs no
    /// trigonometry until something reads the direction or the speed.
    float GetDirection()
    {
        if (m_polarPending)
            SettlePolar();
        return m_direction;
    }
    float GetSpeed()
    {
        if (m_polarPending)
            SettlePolar();
        return m_speed;
    }
    /// Direction and speed follow hspeed and vspeed as they stand now.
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

    // What every step reads of every instance comes first, so that a step
    // walking thousands of instances touches few cache lines of each.
    CInstance* next = nullptr; // links in the room chain it belongs to
    CInstance* previous = nullptr;
    CObject* object = nullptr;
    ScriptValue* slots = nullptr; // script variables by slot number (compiled game), or null
    CSkeletonInstance* skeleton = nullptr;
    uint64_t creationStamp = 0; // DispatchPassCounter at construction
    float x = 0.0f, y = 0.0f;
    float xPrevious = 0.0f, yPrevious = 0.0f;
    float hSpeed = 0.0f, vSpeed = 0.0f;
    float friction = 0.0f;
    float gravity = 0.0f;
    // Bounding box in room pixels, inclusive.
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t spriteIndex = -1;
    int32_t maskIndex = -1; // -1: the sprite itself
    float imageIndex = 0.0f;
    float imageSpeed = 1.0f;
    float imageXScale = 1.0f;
    float imageYScale = 1.0f;
    float imageAngle = 0.0f;
    int32_t pathIndex = -1;
    float pathPosition = 0.0f, pathPositionPrevious = 0.0f;
    bool bboxDirty = true;          // the bounding box must be recomputed before use
    bool markedForDeletion = false; // skipped everywhere; removed at the end of the pass
    bool deactivated = false;
    bool timelineRunning = false;
    bool precise = false;
    bool solid = false;                                          // written through SetSolid only
    bool inSolidGrid = false;                                    // held by its chain's grid of solid instances
    GridFiling filing;                                           // where the grids hold it
    int32_t chainCellSlots[GRID_KEPT_PLACES] = {-1, -1, -1, -1}; // places of its entries in the chain grid's cells
    int32_t solidCellSlots[GRID_KEPT_PLACES] = {-1, -1, -1, -1}; // and in the chain's grid of solid instances

    int32_t slotCount = 0; // number of slots
    bool visible = false;
    bool persistent = false;
    bool destroyDone = false;     // its destroy event has run
    bool carriedOver = false;     // a persistent instance brought into the room
    bool createDone = false;      // its create event and creation code have run
    uint64_t hoverUpdatePass = 0; // 1 + the last pass that updated the mouse hover state
    int32_t id = 0;
    int32_t objectIndex = 0;
    CPhysicsObject* physicsObject = nullptr;

    float imageAlpha = 1.0f;
    uint32_t imageBlend = 0xFFFFFF; // 0xBBGGRR

    float xStart = 0.0f, yStart = 0.0f;
    float gravityDirection = 270.0f;

    int32_t alarms[INSTANCE_ALARM_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    CVariableList* variables = nullptr; // variables by id when no slots are declared

    float pathSpeed = 0.0f;
    float pathScale = 1.0f;
    float pathOrientation = 0.0f;
    int32_t pathEndAction = 0; // 0 stop, 1 restart, 2 continue, 3 reverse
    float pathStartX = 0.0f, pathStartY = 0.0f;

    int32_t timelineIndex = -1;
    float timelinePrevious = 0.0f;
    float timelinePosition = 0.0f;
    float timelineSpeed = 1.0f;
    bool timelineLoop = false;

    bool outsideRoom = false;        // the outside-room event fires once per exit
    CCode* creationCode = nullptr;   // run once after its create event
    CObject* formerObject = nullptr; // its object before a change in this step
    int32_t mouseHoverState = 2;     // bit 0 over, bit 1 not over, bits 2-3 changed

    float depth = 0.0f;
    float sortedDepth = 0.0f; // its depth when last placed in the active chain

    RoomInstanceList* chain = nullptr; // the room chain it is linked in
    uint64_t chainOrder = 0;           // ascends along that chain
    SLinkedNode* listNodes = nullptr;  // its nodes in the objects' instance lists
    uint8_t pendingLists = 0;          // PendingInstanceList bits: the lists naming it

    // What the last trigonometry of the motion gave, kept so that the same
    // angle or the same speeds are not worked out again.
    struct MotionMemo
    {
        float degrees = 0.0f;
        double cosine = 1.0, sine = 0.0;
        bool valid = false;
    };
    MotionMemo addedMotion;     // the angle of the last added motion (gravity)
    MotionMemo directionMotion; // the direction hspeed and vspeed were last taken from

private:
    /// Works out the direction and speed from the speeds they are due to
    /// follow.
    void SettlePolar();

    float m_direction = 0.0f; // degrees
    float m_speed = 0.0f;     // pixels per step
    // While pending, direction and speed are due to follow these speeds
    // (hspeed and vspeed as they stood at their last change through the
    // setters), whatever is written to the fields since.
    bool m_polarPending = false;
    float m_polarHSpeed = 0.0f, m_polarVSpeed = 0.0f;
};

inline GridRegion Region_OfInstance(CInstance* instance)
{
    if (instance->skeleton != nullptr)
        return Region_Everywhere();
    if (instance->bboxDirty)
        instance->Compute_BoundingBox();
    return Region_OfBox(instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom);
}

/// A chain of instances linked through their own next and previous fields:
/// each room has an active chain (ascending sorted depth) and a
/// deactivated chain (in order of deactivation).
///
/// Every linked instance carries an order value that ascends along the
/// chain. While its sorted depths ascend, a chain keeps the first instance
/// of each of them, so that an insertion finds its place without a walk;
/// once a collision query has asked for it, a grid of its instances.
struct RoomInstanceList
{
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;
    std::unique_ptr<CInstanceGrid> grid;      // every linked instance, from the first Grid() on
    std::unique_ptr<CInstanceGrid> solidGrid; // the solid ones, from the first SolidGrid() on

    /// The chain's grid, made (with every linked instance) when first asked;
    /// null while Broadphase.Enabled is false.
    CInstanceGrid* Grid();
    /// The grid of the chain's solid instances, made when first asked (null
    /// while Broadphase.Enabled is false): the queries that look for solid
    /// instances only ask it, so that instances that are not solid are
    /// filed in no grid when nothing else asks for them.
    CInstanceGrid* SolidGrid();
    /// The linked instance's solid flag changed: it joins or leaves the
    /// solid grid.
    void SolidChanged(CInstance* instance);

    /// Links the instance before the first one whose sorted depth is
    /// greater than its depth (so after those of equal depth, and at the
    /// end for a depth that is not a number); its sorted depth becomes its
    /// depth.
    void InsertByDepth(CInstance* instance);
    /// Appends the instance at the end (the deactivated chain).
    void Append(CInstance* instance);
    /// Unlinks the instance; its own links are left as they were.
    void Remove(CInstance* instance);

private:
    /// The instances of one sorted depth: the first in the chain, and how
    /// many.
    struct DepthGroup
    {
        CInstance* first = nullptr;
        int32_t count = 0;
    };

    /// Links the instance before `before` (at the end for null) and gives it
    /// an order value.
    void Link(CInstance* instance, CInstance* before);
    /// Spreads the order values about a newly linked instance that found no
    /// room between its neighbours.
    void Reorder(CInstance* instance);
    /// The depth groups were given up (an instance appended out of order):
    /// insertions walk the chain.
    void LoseGroups();

    std::map<float, DepthGroup> m_groups; // by sorted depth; NaN depths are in none
    bool m_grouped = true;                // m_groups is kept (the chain is in order)
};
