// Collision categories: which fixtures touch at all. Each object that
// takes part in a collision event (its own, or another object's with it)
// gets one of the world's 32 category bits, shared with its parent when
// the parent has as many collision partners; the masks hold the bits of
// the categories it has collision events with.
#include "Files/Code/Code_Error.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cstdio>
#include <vector>

namespace {

// The other member of every collision pair the object is in (pair order,
// repeats kept).
std::vector<int32_t> Partners(int32_t objectIndex)
{
    std::vector<int32_t> partners;
    for (int32_t p = 0; p < EventDispatch.CollisionPairCount; p++) {
        const CollisionPair& pair = EventDispatch.CollisionPairs[p];
        int32_t other = -1;
        if (pair.a == objectIndex)
            other = pair.b;
        else if (pair.b == objectIndex)
            other = pair.a;
        else
            continue;
        if (other != -1)
            partners.push_back(other);
    }
    return partners;
}

} // namespace

int32_t CPhysicsWorld::GetCategoryForObject(int32_t objectIndex)
{
    std::vector<int32_t> partners = Partners(objectIndex);
    if (partners.empty())
        return -1;
    int32_t owner = ResolveCategoryObject(objectIndex, partners.data(), static_cast<int32_t>(partners.size()));
    int32_t slot = GetCollisionCategory(owner);
    if (slot < 0)
        return -1;
    PhysicsCollisionCategory& mine = m_categories[slot];
    for (int32_t partner : partners) {
        for (PhysicsCollisionCategory& other : m_categories) {
            if (other.object != partner)
                continue;
            if ((other.mask & mine.category) == 0 || (mine.mask & other.category) == 0)
                SetFiltersStale();
            other.mask |= mine.category;
            mine.mask |= other.category;
        }
    }
    return slot;
}

int32_t CPhysicsWorld::ResolveCategoryObject(int32_t objectIndex, const int32_t*, int32_t count) const
{
    int32_t current = objectIndex;
    for (;;) {
        const CObject* object = Object_Get(current);
        if (object == nullptr || object->parentIndex < 0 || Object_Get(object->parentIndex) == nullptr)
            return current;
        if (static_cast<int32_t>(Partners(object->parentIndex).size()) != count)
            return current;
        current = object->parentIndex;
    }
}

int32_t CPhysicsWorld::GetCollisionCategory(int32_t owner)
{
    int32_t free = -1;
    for (int32_t slot = 0; slot < PHYSICS_CATEGORY_COUNT; slot++) {
        if (m_categories[slot].object == owner)
            return slot;
        if (free < 0 && m_categories[slot].object == -1)
            free = slot;
    }
    if (free < 0) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                      "collision overheads where possible.",
                      Object_GetName(owner));
        ReportError(text, false);
        return -1;
    }
    m_categories[free] = {owner, 1u << free, 0};
    return free;
}

void CPhysicsWorld::RefilterAll()
{
    // Fixtures are made with their category's bits of the moment, so only
    // a change of some category's bits leaves any behind.
    if (!m_filtersStale)
        return;
    m_filtersStale = false;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstance* instance = Physics_BodyInstance(body);
        if (instance == nullptr || instance->physicsObject == nullptr || instance->physicsObject->categorySlot < 0)
            continue;
        const PhysicsCollisionCategory& category = m_categories[instance->physicsObject->categorySlot];
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            PhysicsFixtureFilter* filter = Physics_FixtureFilter(fixture);
            if (filter == nullptr || (filter->category == category.category && filter->mask == category.mask))
                continue;
            filter->category = category.category;
            filter->mask = category.mask;
            fixture->Refilter();
        }
    }
}
