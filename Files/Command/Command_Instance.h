// The commands behind the instance built-ins: creating, destroying,
// changing, finding and counting instances, deactivating and activating
// them (room and game requests are in Variable_Request.h). The built-ins,
// the action built-ins and the compiled game share them.
//
// Apart from creation, which links the new instance at once, nothing here
// touches the room's chains: object changes, depth changes and
// (de)activations are queued for UpdateActiveLists and destroyed instances
// keep their deletion mark until the step removes them. Main thread only.
//
// Targets: -1 self, -2 other, -3 all, 0..99999 an object (its instances
// and those of its descendants), 100000 and up an instance id. An instance
// "usable" below is one neither marked for deletion nor deactivated.
#pragma once

#include <cstdint>

class CInstance;

// ---------------------------------------------------------------------------
// Instances
// ---------------------------------------------------------------------------

/// Creates an instance of the object at (x, y) in the current room (linked
/// into the active chain, the instance hash and its object's lists at
/// once), runs its Create event and sets its create-done flag. A missing
/// object reports "Creating instance for non-existing object: <index>"
/// (non-fatal) and makes nothing; null then, and without a current room.
CInstance* Command_Create(int32_t objectIndex, float x, float y);
/// instance_copy: a new instance with every property and variable of
/// `source` but its own id, queued for re-sorting by depth; its Create
/// event runs only when `performCreate` is set. Null without a source or
/// a current room.
CInstance* Command_Copy(CInstance* source, bool performCreate);
/// Runs the Destroy event once (the destroy-done flag is set first, so a
/// second call, even from inside the event, does nothing), then marks the
/// instance for deletion.
void Command_Destroy(CInstance* instance);
/// Changes the instance into another object: with `perform`, its Destroy
/// event first (unless destroy-done) and the new object's Create event
/// after. A missing object reports "Asking to change into non-existing
/// object: <index>" (non-fatal); its own object changes nothing.
void Command_Change(CInstance* instance, int32_t objectIndex, bool perform);
/// Sets the sprite; a missing sprite reports "Setting instance to
/// non-existing sprite: <index>" (non-fatal) and keeps the old one.
void Command_SetSprite(CInstance* instance, int32_t sprite);

/// instance_exists: a usable instance of the target exists. For an object
/// index, instances reactivated in this step (still waiting in the
/// activation list) count too.
bool Command_InstanceExists(CInstance* self, CInstance* other, int32_t target);
/// instance_number: the usable instances of the target. For an object
/// index, instances changed into exactly that object in this step (still
/// waiting in the object-change list) count too.
int32_t Command_InstanceNumber(CInstance* self, CInstance* other, int32_t target);
/// instance_find: the n-th usable instance (from 0) of -3 or an object in
/// list order; for an instance id, that instance when n is 0. Self and
/// other are not accepted. Null when there is none.
CInstance* Command_InstanceFind(int32_t target, int32_t n);
/// The first usable instance of the target (-3, an id or an object) whose
/// precise mask holds the point; null for self, other or none.
CInstance* Command_InstancePosition(float x, float y, int32_t target);
/// The usable instance of -3 or an object whose position is nearest to
/// (furthest from) the point; the earlier one in list order wins a tie.
/// Null for an instance id, self, other or none.
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
/// The first usable instance of the target (-3, an id or an object) that
/// `self`, moved to (x, y) for the test, meets with precise masks; self is
/// put back. Null for self, other or none.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target);
/// Destroys every active instance whose precise mask holds the point.
void Command_PositionDestroy(float x, float y);
/// Changes every active instance whose precise mask holds the point (the
/// object is checked once, first).
void Command_PositionChange(float x, float y, int32_t objectIndex, bool perform);

// ---------------------------------------------------------------------------
// Deactivation and activation: flags change at once (queries skip the
// instance from then on), the chains at the next UpdateActiveLists.
// ---------------------------------------------------------------------------

/// A region of the room: left .. left + width and top .. top + height,
/// edges included.
struct ActivationRegion
{
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

/// Deactivates every usable instance; with `notMe` self stays active.
void Command_DeactivateAll(CInstance* self, bool notMe);
/// Deactivates self (-1), other (-2), every usable instance (-3), one
/// instance (an id) or the instances of an object and its descendants.
void Command_DeactivateObject(CInstance* self, CInstance* other, int32_t target);
/// Deactivates the usable instances inside the region (touching counts)
/// when `inside`, else those wholly outside it; with `notMe` self stays
/// active. Instances with a sprite or mask are placed by their bounding
/// box, others by their position.
void Command_DeactivateRegion(CInstance* self, const ActivationRegion& region, bool inside, bool notMe);
/// Activates every deactivated instance.
void Command_ActivateAll();
/// Activates self, other, every deactivated instance (-3), one instance or
/// the deactivated instances of an object and its descendants.
void Command_ActivateObject(CInstance* self, CInstance* other, int32_t target);
/// Activates the deactivated instances inside (or outside) the region.
void Command_ActivateRegion(const ActivationRegion& region, bool inside);

// ---------------------------------------------------------------------------
// Direct forms for compiled code: the same code as the built-ins of the
// same names, with plain arguments and results.
// ---------------------------------------------------------------------------

/// instance_create: the new instance's id (its Create event has run), or
/// -1 when the object does not exist or there is no room.
int32_t InstanceCreate(float x, float y, int32_t objectIndex);
/// instance_destroy for `instance`.
void InstanceDestroy(CInstance* instance);
/// instance_number.
int32_t InstanceNumber(CInstance* self, CInstance* other, int32_t target);
/// instance_exists.
bool InstanceExists(CInstance* self, CInstance* other, int32_t target);
/// game_end.
void GameEnd();
