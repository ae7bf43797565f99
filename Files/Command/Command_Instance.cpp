/*
 * Carries out the instance commands of the script language on the current room. A query walks the
 * active chain or an object's list, or asks a grid for candidates near a point or a box, and lets
 * Usable drop the instances that are marked or deactivated. Creating and copying go through the
 * room at once; (de)activation sets a flag and queues the instance in InstanceRegistry, so the
 * lists lag behind the flags. Two of the queries therefore read those queues too, to see changes
 * made earlier in the step. Several commands run events halfway, and the order of flags and events
 * around them matters.
 */
#include "Files/Command/Command_Instance.h"
#include "Files/Room/Room_Events.h"
#include "Files/Variable/Variable_Request.h"

#include "Files/Code/Code_Error.h"
#include "Files/Command/Command_Internal.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Sprite/Sprite_Services.h"

#include <cfloat>
#include <cstdio>
#include <vector>

namespace {

using command::FirstOfTarget;
using command::Usable;
using command::WalkActive;
using command::WalkObject;

// The scratch list of the (de)activation commands, kept for the whole run.
std::vector<CInstance*> g_collector = [] {
    std::vector<CInstance*> list;
    // Room for 32 pointers to start with; clear() in Collect keeps whatever capacity the list has
    // grown to, so later collections seldom allocate.
    list.reserve(32);
    return list;
}();

// Reports `text` followed by `number` in decimal.
void ReportWithNumber(const char* text, int32_t number, bool fatal)
{
    // snprintf cuts a longer message to fit and still terminates it. The longest text passed here
    // is under 50 characters, which leaves ample room for the number.
    char message[128];
    std::snprintf(message, sizeof message, "%s%d", text, number);
    ReportError(message, fatal);
}

// The candidates of a (de)activation: the active chain, then the
// deactivated chain, keeping the instances not marked for deletion whose
// deactivated flag is `deactivated`.
const std::vector<CInstance*>& Collect(bool deactivated)
{
    // Each call refills the one shared list, so the returned reference holds its contents only
    // until the next Collect; a caller must finish its loop before anything collects again.
    g_collector.clear();
    if (CurrentRoom == nullptr)
        return g_collector;
    // Both chains are searched because the flag changes before the chains do: an instance
    // deactivated earlier in this step still stands in the active chain, and a reactivated one in
    // the deactivated chain. Gathering them first also lets the callers flip flags without
    // disturbing the selection.
    for (const RoomInstanceList* chain : {&CurrentRoom->active, &CurrentRoom->deactivated})
        for (CInstance* instance = chain->first; instance != nullptr; instance = instance->next)
            if (!instance->markedForDeletion && instance->deactivated == deactivated)
                g_collector.push_back(instance);
    return g_collector;
}

void SetDeactivated(CInstance* instance, bool deactivated)
{
    // The flag takes effect at once for Usable, while the queue entry lets the next list update
    // move the instance between chains. Setting the flag alone would leave it in the wrong chain.
    instance->deactivated = deactivated;
    InstanceRegistry.ActivationChangeList.Add(instance);
}

bool OfObjectOrDescendant(const CInstance* instance, int32_t objectIndex)
{
    // The index is compared first, so a match on the instance's own object needs no object record;
    // a null object then simply has no ancestors to ask.
    return instance->objectIndex == objectIndex ||
           (instance->object != nullptr && instance->object->IsChildOf(objectIndex));
}

// Whether the instance lies wholly outside the region: by its bounding box
// when it has a sprite or a mask, else by its position.
bool OutsideRegion(CInstance* instance, const ActivationRegion& region)
{
    // All comparisons are strict, so touching an edge is not outside. With left 10 and width 20,
    // right is 30: a box starting at 30 still meets the region, one starting at 31 lies outside.
    float right = region.left + region.width;
    float bottom = region.top + region.height;
    if (Sprite_Exists(instance->spriteIndex) || Sprite_Exists(instance->maskIndex)) {
        // The stored box is brought up to date before its edges are read, since the answer rests
        // on them alone.
        instance->RefreshBoundingBox();
        return region.left > static_cast<float>(instance->bboxRight) ||
               static_cast<float>(instance->bboxLeft) > right ||
               region.top > static_cast<float>(instance->bboxBottom) || static_cast<float>(instance->bboxTop) > bottom;
    }
    return region.left > instance->x || instance->x > right || region.top > instance->y || instance->y > bottom;
}

// Self or other as a target: present and usable.
bool SelfOrOtherUsable(CInstance* self, CInstance* other, int32_t target)
{
    // Any target but self picks other, so callers must pass -1 or -2 and nothing else.
    return Usable(target == TARGET_SELF ? self : other);
}

// Squared distance of the instance's position to the point.
float SquaredDistance(const CInstance* instance, float x, float y)
{
    // The root is left out: squares of distances order the same way, and the callers only compare
    // them.
    float dx = instance->x - x;
    float dy = instance->y - y;
    return dx * dx + dy * dy;
}

// The usable instance of -3 or an object whose squared distance to the
// point is best by `better`, starting from `start`; the first wins a tie.
template <typename Better> CInstance* BestByDistance(float x, float y, int32_t target, float start, Better better)
{
    // Refuses instance ids, self, other and further negative numbers; what remains is -3 or an
    // object index.
    if (target != TARGET_ALL && (target < 0 || target >= TARGET_INSTANCE_BASE))
        return nullptr;
    CInstance* best = nullptr;
    float bestDistance = start;
    auto consider = [&](CInstance* instance) {
        if (Usable(instance)) {
            float distance = SquaredDistance(instance, x, y);
            // A strict comparison keeps the earlier instance on a tie, and a NaN distance never
            // wins.
            if (better(distance, bestDistance)) {
                bestDistance = distance;
                best = instance;
            }
        }
        // Answering false keeps the walk going to the end; the result is collected in `best`, not
        // taken from the walk.
        return false;
    };
    if (target == TARGET_ALL)
        WalkActive(consider);
    else
        WalkObject(target, consider);
    return best;
}

// Whether an instance waiting in the object-change list still stands in
// the lists of the object (its own or a descendant's): until the next list
// update it is listed under the object it had before the change.
bool StillListedUnder(const CInstance* instance, const CObject* object)
{
    CObject* listed = instance->formerObject;
    return listed != nullptr && (listed == object || listed->IsChildOf(object->index));
}

} // namespace

// ---------------------------------------------------------------------------
// Instances
// ---------------------------------------------------------------------------

CInstance* Command_Create(int32_t objectIndex, float x, float y)
{
    if (!Object_Exists(objectIndex)) {
        ReportWithNumber("Creating instance for non-existing object: ", objectIndex, false);
        return nullptr;
    }
    if (CurrentRoom == nullptr)
        return nullptr;
    // The physics body exists before the Create event runs, so the event can work with it. An
    // instance that destroys itself in that event is only marked, so the caller may be handed one
    // already marked for deletion.
    CInstance* instance = CurrentRoom->CreateInstance(x, y, objectIndex);
    instance->CreatePhysicsBody(CurrentRoom);
    PerformEventInstance(instance, instance, EVENT_CREATE, 0);
    instance->createDone = true;
    return instance;
}

CInstance* Command_Copy(CInstance* source, bool performCreate)
{
    if (source == nullptr || CurrentRoom == nullptr)
        return nullptr;
    CInstance* copy = CurrentRoom->CreateInstance(source->x, source->y, source->objectIndex);
    // CopyFrom overwrites the new instance's id with the source's, so the id is saved here and put
    // back after it. Without this two instances would answer to one id.
    int32_t id = copy->id;
    copy->CopyFrom(*source, true);
    copy->id = id;
    // Made after the copy, so that the copied state is in place when the body is built.
    copy->CreatePhysicsBody(CurrentRoom);
    InstanceRegistry.DepthChangeList.Add(copy);
    // Without the event createDone is not touched here and stays as the copy left it.
    if (performCreate) {
        PerformEventInstance(copy, copy, EVENT_CREATE, 0);
        copy->createDone = true;
    }
    return copy;
}

// The deletion mark comes after the event, so during its own Destroy event the instance is still
// usable and queries can find it. A null instance is ignored.
void Command_Destroy(CInstance* instance)
{
    if (instance == nullptr || instance->destroyDone)
        return;
    instance->destroyDone = true;
    PerformEventInstance(instance, instance, EVENT_DESTROY, 0);
    instance->markedForDeletion = true;
}

// The object is checked before the instance, so a missing object is reported even for a null
// instance. The Destroy event must come before ChangeObject to be the old object's, and the Create
// event after it to be the new one's.
void Command_Change(CInstance* instance, int32_t objectIndex, bool perform)
{
    if (!Object_Exists(objectIndex)) {
        ReportWithNumber("Asking to change into non-existing object: ", objectIndex, false);
        return;
    }
    if (instance == nullptr || instance->objectIndex == objectIndex)
        return;
    if (perform && !instance->destroyDone)
        PerformEventInstance(instance, instance, EVENT_DESTROY, 0);
    instance->ChangeObject(objectIndex, CurrentRoom);
    if (perform)
        PerformEventInstance(instance, instance, EVENT_CREATE, 0);
}

void Command_SetSprite(CInstance* instance, int32_t sprite)
{
    if (!Sprite_Exists(sprite)) {
        ReportWithNumber("Setting instance to non-existing sprite: ", sprite, false);
        return;
    }
    if (instance != nullptr)
        instance->SetSpriteIndex(sprite);
}

bool Command_InstanceExists(CInstance* self, CInstance* other, int32_t target)
{
    if (target == TARGET_SELF || target == TARGET_OTHER)
        return SelfOrOtherUsable(self, other, target);
    if (target == TARGET_ALL)
        return WalkActive(Usable) != nullptr;
    if (target < 0)
        return false;
    // Instance_Find may give null, which Usable answers with false.
    if (target >= TARGET_INSTANCE_BASE)
        return Usable(Instance_Find(target));
    if (WalkObject(target, Usable) != nullptr)
        return true;
    // The queue also holds instances deactivated in this step; Usable drops those. Only the exact
    // object matches here, whereas the walk above covers descendants too.
    for (CInstance* instance : InstanceRegistry.ActivationChangeList)
        if (instance->objectIndex == target && Usable(instance))
            return true;
    return false;
}

int32_t Command_InstanceNumber(CInstance* self, CInstance* other, int32_t target)
{
    if (target == TARGET_SELF || target == TARGET_OTHER)
        return SelfOrOtherUsable(self, other, target) ? 1 : 0;
    if (target >= TARGET_INSTANCE_BASE)
        return Usable(Instance_Find(target)) ? 1 : 0;
    int32_t count = 0;
    // Answers false for every instance so that the walk counts the whole sequence instead of
    // stopping at the first.
    auto countUsable = [&](CInstance* instance) {
        count += Usable(instance) ? 1 : 0;
        return false;
    };
    if (target == TARGET_ALL) {
        WalkActive(countUsable);
        return count;
    }
    if (target < 0)
        return 0;
    WalkObject(target, countUsable);
    // Instances changed into the object in this step join its lists only
    // at the next list update; those already listed under it (changed
    // away and back) are not counted twice.
    CObject* object = Object_Get(target);
    // Say an instance of object 5 became 7 in this step. The walk for 7 misses it, so it is added
    // here. If 5 is a descendant of 7, the walk has met it already through the old listing, and
    // StillListedUnder keeps it from counting twice.
    for (CInstance* instance : InstanceRegistry.ObjectChangeList)
        if (instance->objectIndex == target && Usable(instance) &&
            (object == nullptr || !StillListedUnder(instance, object)))
            count++;
    return count;
}

CInstance* Command_InstanceFind(int32_t target, int32_t n)
{
    if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        return n == 0 && Usable(instance) ? instance : nullptr;
    }
    if (target != TARGET_ALL && target < 0)
        return nullptr;
    int32_t counter = -1;
    // The counter rises only on usable instances. For n = 1 the first usable one makes it 0 and
    // the second makes it 1, which stops the walk. A negative n never matches, as the first count
    // is already 0.
    auto nth = [&](CInstance* instance) { return Usable(instance) && ++counter == n; };
    return target == TARGET_ALL ? WalkActive(nth) : WalkObject(target, nth);
}

CInstance* Command_InstancePosition(float x, float y, int32_t target)
{
    // The region merely narrows the candidates; CollisionPoint decides. It has to fail for every
    // box outside the region, or the grid and the plain walk would give different answers.
    return FirstOfTarget(target, Region_OfPoint(x, y),
                         [&](CInstance* instance) { return instance->CollisionPoint(x, y, true); });
}

CInstance* Command_InstanceNearest(float x, float y, int32_t target)
{
    return BestByDistance(x, y, target, FLT_MAX, [](float d, float best) { return d < best; });
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target)
{
    // Starts below any squared distance, so an instance exactly at the point, at distance 0, can
    // still be chosen.
    return BestByDistance(x, y, target, -1.0f, [](float d, float best) { return d > best; });
}

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target)
{
    if (self == nullptr)
        return nullptr;
    // Must stand before Region_OfInstance, which has to see self at the test position. It is a
    // named variable so that it lives through the search; its destructor moves self back on
    // return.
    command::TestPlacement placement(self, x, y);
    return FirstOfTarget(
        target, Region_OfInstance(self), [&](CInstance* instance) { return self->CollisionInstance(instance, true); },
        self);
}

void Command_PositionDestroy(float x, float y)
{
    // The point is tested again for each instance because the walk falls back to the whole chain
    // when the grid gives no candidates. Answering true after the Destroy event makes it gather
    // candidates afresh, since the event may have moved or created instances.
    command::VisitActiveNear(Region_OfPoint(x, y), [&](CInstance* instance) {
        if (instance->destroyDone || !instance->CollisionPoint(x, y, true))
            return false;
        Command_Destroy(instance);
        return true;
    });
}

void Command_PositionChange(float x, float y, int32_t objectIndex, bool perform)
{
    if (!Object_Exists(objectIndex)) {
        ReportWithNumber("Asking to change into non-existing object: ", objectIndex, false);
        return;
    }
    // Every hit answers true, even when no event ran; that merely has the candidates gathered
    // again from the next instance on.
    command::VisitActiveNear(Region_OfPoint(x, y), [&](CInstance* instance) {
        if (!instance->CollisionPoint(x, y, true))
            return false;
        Command_Change(instance, objectIndex, perform);
        return true;
    });
}

// ---------------------------------------------------------------------------
// Deactivation and activation
// ---------------------------------------------------------------------------

void Command_DeactivateAll(CInstance* self, bool notMe)
{
    // Self is switched off with the rest and then back on, which leaves it queued but active. A
    // self that was deactivated before the call is activated as well.
    for (CInstance* instance : Collect(false))
        SetDeactivated(instance, true);
    if (notMe && self != nullptr && !self->markedForDeletion)
        SetDeactivated(self, false);
}

void Command_DeactivateObject(CInstance* self, CInstance* other, int32_t target)
{
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* instance = target == TARGET_SELF ? self : other;
        if (instance != nullptr)
            SetDeactivated(instance, true);
        return;
    }
    if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        if (Usable(instance))
            SetDeactivated(instance, true);
        return;
    }
    // An index without an object ends here, before any candidates are gathered.
    if (target != TARGET_ALL && !Object_Exists(target))
        return;
    for (CInstance* instance : Collect(false))
        if (target == TARGET_ALL || OfObjectOrDescendant(instance, target))
            SetDeactivated(instance, true);
}

void Command_DeactivateRegion(CInstance* self, const ActivationRegion& region, bool inside, bool notMe)
{
    // Comparing with `inside` serves both directions: with `inside` true it picks those for which
    // OutsideRegion is false, with `inside` false those for which it is true.
    for (CInstance* instance : Collect(false))
        if (OutsideRegion(instance, region) != inside)
            SetDeactivated(instance, true);
    // Self is queued again only if it is deactivated now, unlike in Command_DeactivateAll, because
    // the region may not have caught it.
    if (notMe && self != nullptr && !self->markedForDeletion && self->deactivated)
        SetDeactivated(self, false);
}

void Command_ActivateAll()
{
    // Instances marked for deletion are left out by Collect, so none of them is brought back.
    for (CInstance* instance : Collect(true))
        SetDeactivated(instance, false);
}

void Command_ActivateObject(CInstance* self, CInstance* other, int32_t target)
{
    if (target == TARGET_SELF || target == TARGET_OTHER) {
        CInstance* instance = target == TARGET_SELF ? self : other;
        if (instance != nullptr && !instance->markedForDeletion)
            SetDeactivated(instance, false);
        return;
    }
    if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        // An instance that is already active is not queued again.
        if (instance != nullptr && !instance->markedForDeletion && instance->deactivated)
            SetDeactivated(instance, false);
        return;
    }
    // Other negative targets name no object and end here.
    if (target != TARGET_ALL && target < 0)
        return;
    for (CInstance* instance : Collect(true))
        if (target == TARGET_ALL || OfObjectOrDescendant(instance, target))
            SetDeactivated(instance, false);
}

void Command_ActivateRegion(const ActivationRegion& region, bool inside)
{
    // Deactivated instances are placed just as active ones are, with their boxes refreshed first
    // by OutsideRegion.
    for (CInstance* instance : Collect(true))
        if (OutsideRegion(instance, region) != inside)
            SetDeactivated(instance, false);
}

// ---------------------------------------------------------------------------
// Direct forms
// ---------------------------------------------------------------------------

int32_t InstanceCreate(float x, float y, int32_t objectIndex)
{
    CInstance* instance = Command_Create(objectIndex, x, y);
    // The failure value -1 is also the self target, so test the result before using it as a
    // target.
    return instance != nullptr ? instance->id : -1;
}

void InstanceDestroy(CInstance* instance)
{
    // Null and repeated calls are harmless here, as Command_Destroy returns early for both.
    Command_Destroy(instance);
}

int32_t InstanceNumber(CInstance* self, CInstance* other, int32_t target)
{
    return Command_InstanceNumber(self, other, target);
}

bool InstanceExists(CInstance* self, CInstance* other, int32_t target)
{
    return Command_InstanceExists(self, other, target);
}

void GameEnd()
{
    Command_GameEnd();
}
