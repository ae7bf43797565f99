// Helpers shared by the command files: which instances a target names and
// the first of them that passes a test, asked of the broadphase where the
// test can only pass near a region.
#pragma once

#include "Files/Object/Instance_Broadphase.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Class.h"
#include "Files/Variable/Variable_Access.h"

#include <cstdint>

namespace command {

/// Neither marked for deletion nor deactivated.
inline bool Usable(const CInstance* instance)
{
    return instance != nullptr && !instance->markedForDeletion && !instance->deactivated;
}

/// Calls `visit` for every instance of the current room's active chain, in
/// order, until it answers true; answers that instance (or null). The next
/// link is taken before the visit, so a visit may run events.
template <typename Visit> CInstance* WalkActive(Visit&& visit)
{
    if (CurrentRoom == nullptr)
        return nullptr;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr;) {
        CInstance* next = instance->next;
        if (visit(instance))
            return instance;
        instance = next;
    }
    return nullptr;
}

/// Calls `visit` for every instance of the object and its descendants, in
/// list order, until it answers true; answers that instance (or null). The
/// visit must not run events (the list may change under it).
template <typename Visit> CInstance* WalkObject(int32_t objectIndex, Visit&& visit)
{
    CObject* object = Object_Get(objectIndex);
    if (object == nullptr)
        return nullptr;
    for (SLinkedNode* node = object->instancesRecursive.head; node != nullptr; node = node->next)
        if (visit(node->instance))
            return node->instance;
    return nullptr;
}

/// The first instance of a sequence, in the sequence's order, that passes
/// `test`, when `test` fails for every instance whose bounding box lies
/// wholly outside `region`: the sequence's grid gives the instances near
/// the region; `walk` (which visits the whole sequence in order until its
/// visit answers true) is used when there is no grid or the region is too
/// wide. The test must not run events, and must fail for `tester` (the
/// instance the others are tested against, left unfiled meanwhile).
template <typename Walk, typename Test>
CInstance* FirstNear(CInstanceGrid* grid, const GridRegion& region, Walk&& walk, Test&& test,
                     CInstance* tester = nullptr)
{
    if (grid != nullptr) {
        Broadphase_Refresh(tester);
        GridScratch scratch;
        if (grid->Candidates(region, 0, &scratch.list)) {
            for (const GridCandidate& candidate : scratch.list)
                if (test(candidate.instance))
                    return candidate.instance;
            return nullptr;
        }
    }
    return walk(test);
}

/// Whether an instance of a sequence passes `test` (a test as FirstNear
/// takes), asked of the grid in no particular order: for the queries that
/// answer only yes or no. `walk` is used when there is no grid or the
/// region is too wide.
template <typename Walk, typename Test>
bool AnyNear(CInstanceGrid* grid, const GridRegion& region, Walk&& walk, Test&& test, CInstance* tester = nullptr)
{
    if (grid != nullptr) {
        Broadphase_Refresh(tester);
        int near = grid->AnyNear(region, test);
        if (near >= 0)
            return near == 1;
    }
    return walk(test) != nullptr;
}

/// The grid of the sequence a target other than an id names: the active
/// chain for -3, else the object's instances with its descendants' (null
/// without a grid or such an object).
inline CInstanceGrid* TargetGrid(int32_t target)
{
    if (target == TARGET_ALL)
        return CurrentRoom != nullptr ? CurrentRoom->active.Grid() : nullptr;
    CObject* object = Object_Get(target);
    return object != nullptr ? object->instancesRecursive.Grid() : nullptr;
}

/// Walks the sequence a target other than an id names, in its order, until
/// `visit` answers true (see WalkActive and WalkObject).
template <typename Visit> CInstance* WalkTarget(int32_t target, Visit&& visit)
{
    return target == TARGET_ALL ? WalkActive(visit) : WalkObject(target, visit);
}

/// The first usable instance of the target that passes `test`, a test that
/// fails for every instance whose box lies wholly outside `region` (and
/// for `tester`, see FirstNear): -3
/// takes the active chain's order, an id that instance, any other value an
/// object's instances with its descendants' (so self, other and noone find
/// nothing).
template <typename Test>
CInstance* FirstOfTarget(int32_t target, const GridRegion& region, Test&& test, CInstance* tester = nullptr)
{
    auto usableAndPasses = [&](CInstance* instance) { return Usable(instance) && test(instance); };
    if (target >= TARGET_INSTANCE_BASE) {
        CInstance* instance = Instance_Find(target);
        return instance != nullptr && usableAndPasses(instance) ? instance : nullptr;
    }
    return FirstNear(
        TargetGrid(target), region, [target](auto& visit) { return WalkTarget(target, visit); }, usableAndPasses,
        tester);
}

/// Whether FirstOfTarget would find an instance, asked of the grid in no
/// particular order: for the queries that answer only yes or no.
template <typename Test>
bool AnyOfTarget(int32_t target, const GridRegion& region, Test&& test, CInstance* tester = nullptr)
{
    if (target >= TARGET_INSTANCE_BASE)
        return FirstOfTarget(target, region, test, tester) != nullptr;
    auto usableAndPasses = [&](CInstance* instance) { return Usable(instance) && test(instance); };
    return AnyNear(
        TargetGrid(target), region, [target](auto& visit) { return WalkTarget(target, visit); }, usableAndPasses,
        tester);
}

/// Visits, in the active chain's order, the instances for which `visit`
/// can do anything: those whose box meets `region`. `visit` may run events
/// and answers true when it did; the walk then goes on from the instance
/// that followed the visited one before the visit, as a plain walk of the
/// chain would.
template <typename Visit> void VisitActiveNear(const GridRegion& region, Visit&& visit)
{
    if (CurrentRoom == nullptr)
        return;
    RoomInstanceList& chain = CurrentRoom->active;
    CInstance* from = chain.first;
    while (from != nullptr) {
        CInstanceGrid* grid = chain.Grid();
        Broadphase_Refresh();
        GridScratch scratch;
        if (grid == nullptr || !grid->Candidates(region, from->chainOrder, &scratch.list)) {
            for (CInstance* instance = from; instance != nullptr;) {
                CInstance* next = instance->next;
                visit(instance);
                instance = next;
            }
            return;
        }
        from = nullptr;
        for (const GridCandidate& candidate : scratch.list) {
            CInstance* next = candidate.instance->next;
            if (visit(candidate.instance)) {
                from = next;
                break;
            }
        }
    }
}

/// Moves `instance` to (x, y) for the life of the object, then back.
class TestPlacement
{
public:
    TestPlacement(CInstance* instance, float x, float y) : m_instance(instance), m_x(instance->x), m_y(instance->y)
    {
        instance->SetPosition(x, y);
    }
    ~TestPlacement() { m_instance->SetPosition(m_x, m_y); }
    TestPlacement(const TestPlacement&) = delete;
    TestPlacement& operator=(const TestPlacement&) = delete;

private:
    CInstance* m_instance;
    float m_x, m_y;
};

} // namespace command
