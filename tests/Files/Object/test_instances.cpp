/*
 * Runs instances through construction, object changes, copying, activation and deletion, and
 * checks the depth-ordered chains and pending lists that carry them. Tests on the fixture share
 * global state (object table, instance registry, descriptor, current room), which is set up before
 * each test and reset after it. A change takes effect in stages: ChangeObject only queues the
 * instance, RelinkAndResort or ApplyActivation then moves it between lists and chains, and the
 * tests clear the pending lists themselves. The chain tests need no objects; they drive a bare
 * RoomInstanceList and compare it with a plain vector.
 */
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Object/Objects_State.h"
#include "Files/Room/Room_Class.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Platform/Hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// Objects 0, 1 and 2 have depths 0, 10 and 20, so an instance's depth tells which object it took
// it from. Object 2 is a child of object 1.
class Instances : public testing::Test
{
protected:
    void SetUp() override
    {
        Object_Init();
        for (int32_t i = 0; i < 3; i++) {
            auto* object = new CObject(i);
            object->depth = i * 10;
            object->sprite = -1;
            Objects.ObjectHash->Insert(i, object);
        }
        Object_Get(0)->flags = OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT;
        Object_Get(0)->mask = 3;
        // The index and the pointer are both set by hand. Through this link an instance of object
        // 2 is also counted in object 1's recursive list.
        Object_Get(2)->parentIndex = 1;
        Object_Get(2)->parent = Object_Get(1);
        CurrentRoom = &room;
    }

    // Instances go before the objects, because a deleted instance still takes itself out of its
    // object's lists.
    void TearDown() override
    {
        for (CInstance* instance = room.active.first; instance != nullptr;) {
            // Read before the delete, which frees the link along with the instance.
            CInstance* next = instance->next;
            delete instance;
            instance = next;
        }
        // The old head still points at freed instances, so the chain is emptied before anything
        // else can walk it.
        room.active = RoomInstanceList{};
        InstanceRegistry_Reset();
        CurrentRoom = nullptr;
        Object_Free();
        Descriptor_Reset();
    }

    // Makes an instance that is listed under its object and linked into the active chain, which
    // TearDown frees. A negative override keeps the object's depth, so negative depths cannot be
    // asked for here.
    CInstance* Make(int32_t object, float depthOverride = -1.0f)
    {
        auto* instance = new CInstance(1.0f, 2.0f, ++InstanceRegistry.LastInstanceId, object, true);
        if (depthOverride >= 0.0f)
            instance->depth = depthOverride;
        // Comes after the override, since the place in the chain is chosen from the depth at this
        // moment.
        room.active.InsertByDepth(instance);
        return instance;
    }

    std::vector<float> Depths() const
    {
        std::vector<float> depths;
        for (CInstance* i = room.active.first; i != nullptr; i = i->next)
            depths.push_back(i->depth);
        return depths;
    }

    CRoom room;
};

TEST_F(Instances, ConstructionBindsTheObject)
{
    // Set before construction, because the stamp is taken from the counter when the instance is
    // built.
    InstanceRegistry.DispatchPassCounter = 41;
    CInstance* instance = Make(0);
    EXPECT_EQ(instance->creationStamp, 41u);
    EXPECT_EQ(instance->x, 1.0f);
    EXPECT_EQ(instance->yStart, 2.0f);
    EXPECT_EQ(instance->xPrevious, 1.0f);
    EXPECT_TRUE(instance->solid);
    EXPECT_TRUE(instance->persistent);
    EXPECT_FALSE(instance->visible);
    EXPECT_EQ(instance->maskIndex, 3);
    EXPECT_EQ(instance->alarms[11], -1);
    EXPECT_NE(instance->variables, nullptr) << "no slots declared: a variable list";
    EXPECT_EQ(Object_Get(0)->instances.count, 1);
}

TEST_F(Instances, ObjectMinusOneIsStoredAsZeroWithoutARecord)
{
    // With object 0 gone, index 0 has no record to bind, so the null object pointer below can be
    // told apart from an instance of object 0.
    Object_Delete(0);
    CInstance instance(0, 0, 100001, -1, true);
    EXPECT_EQ(instance.objectIndex, 0);
    EXPECT_EQ(instance.object, nullptr);
}

TEST_F(Instances, SlotsWhenTheGameDeclaresThem)
{
    // Must precede construction, which chooses between slots and a variable list by this count.
    // Five slots make index 4 the last one.
    Descriptor.instanceSlotCount = 5;
    CInstance instance(0, 0, 100001, 1, false);
    ASSERT_NE(instance.slots, nullptr);
    EXPECT_EQ(instance.variables, nullptr);
    EXPECT_EQ(instance.slots[4].kind, VALUE_REAL);
    instance.slots[2] = MakeString("freed with the instance");
    EXPECT_EQ(Object_Get(1)->instances.count, 0) << "not joined";
}

TEST_F(Instances, EqualDepthsKeepTheirInsertionOrder)
{
    CInstance* first = Make(0, 0);
    Make(0, 10);
    // Goes behind the first instance of depth 0 and before the one of depth 10: an equal depth
    // does not count as greater.
    CInstance* second = Make(0, 0);
    EXPECT_EQ(Depths(), (std::vector<float>{0, 0, 10}));
    EXPECT_EQ(room.active.first, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(room.active.count, 3);
    // Unlinked before the delete; TearDown would otherwise reach the freed instance through the
    // chain.
    room.active.Remove(second);
    EXPECT_EQ(room.active.count, 2);
    delete second;
}

TEST_F(Instances, BoundingBoxDirtiesOnlyOnChange)
{
    CInstance* instance = Make(1);
    // Cleared by hand so that each expectation sees only the setter call just before it.
    instance->bboxDirty = false;
    instance->SetImageXScale(1.0f);
    EXPECT_FALSE(instance->bboxDirty);
    instance->SetImageXScale(2.0f);
    EXPECT_TRUE(instance->bboxDirty);
    instance->bboxDirty = false;
    instance->SetPosition(1.0f, 2.0f);
    EXPECT_FALSE(instance->bboxDirty);
    // Only y differs from the current position; one changed coordinate is enough.
    instance->SetPosition(1.0f, 3.0f);
    EXPECT_TRUE(instance->bboxDirty);
}

TEST_F(Instances, MissingSpritesHaveNoFrames)
{
    CInstance* instance = Make(1);
    struct Case
    {
        float before, after;
    };
    // With no frames, 3.7, 2.9 and -0.5 all become 0 while -1 stays. That fits an index cut to a
    // whole number and compared with a count of 0: -0.5 cuts to 0, which is not below the count,
    // but -1 is. The same sprite number is passed each time, so a repeated call must correct the
    // index too.
    for (Case k : {Case{3.7f, 0.0f}, Case{2.9f, 0.0f}, Case{-1.0f, -1.0f}, Case{-0.5f, 0.0f}}) {
        instance->imageIndex = k.before;
        instance->SetSpriteIndex(5);
        EXPECT_EQ(instance->imageIndex, k.after) << k.before;
    }
    EXPECT_EQ(instance->GetImageNumber(), 0);
}

TEST_F(Instances, AlarmsOutsideTheRangeAreIgnored)
{
    CInstance* instance = Make(1);
    instance->SetAlarm(11, 5);
    instance->SetAlarm(12, 5);
    instance->SetAlarm(-1, 5);
    EXPECT_EQ(instance->GetAlarm(11), 5);
    // Reading outside 0 to 11 gives -1, the same value an alarm has after construction.
    EXPECT_EQ(instance->GetAlarm(12), -1);
    EXPECT_EQ(instance->GetAlarm(-1), -1);
    // Path positions are clamped to 0 to 1 rather than ignored: 1.5 becomes 1 and -2 becomes 0.
    instance->SetPathPosition(1.5f);
    EXPECT_EQ(instance->pathPosition, 1.0f);
    instance->SetPathPositionPrevious(-2.0f);
    EXPECT_EQ(instance->pathPositionPrevious, 0.0f);
}

TEST_F(Instances, ChangingObjectTwiceKeepsTheFirstFormerObject)
{
    CInstance* instance = Make(0);
    instance->ChangeObject(1, &room);
    // The instance is still listed under object 0, so that object must stay the remembered one;
    // with object 1 in its place, relinking would leave the wrong lists.
    instance->ChangeObject(2, &room);
    EXPECT_EQ(instance->formerObject, Object_Get(0));
    EXPECT_EQ(InstanceRegistry.ObjectChangeList.Size(), 1u);
    EXPECT_EQ(InstanceRegistry.DepthChangeList.Size(), 1u);
    EXPECT_EQ(instance->depth, 20.0f);
    EXPECT_EQ(Object_Get(0)->instances.count, 1) << "lists change only when relinked";

    // The depth was already 20 after ChangeObject, but sortedDepth, which the chain is ordered by,
    // catches up only here.
    instance->RelinkAndResort(&room.active);
    EXPECT_EQ(instance->formerObject, nullptr);
    EXPECT_EQ(Object_Get(0)->instances.count, 0);
    EXPECT_EQ(Object_Get(2)->instances.count, 1);
    EXPECT_EQ(Object_Get(1)->instancesRecursive.count, 1) << "the new object's parent lists it too";
    EXPECT_EQ(room.active.first, instance);
    EXPECT_EQ(instance->sortedDepth, 20.0f);
}

TEST_F(Instances, CopyKeepsTheTargetsStampAndCreateFlag)
{
    InstanceRegistry.DispatchPassCounter = 5;
    CInstance* source = Make(0);
    source->x = 99;
    source->alarms[3] = 7;
    source->createDone = true;
    source->variables->FindOrAdd(100000)->value = MakeString("copied");
    InstanceRegistry.DispatchPassCounter = 9;
    // Built with object 1 and not joined to its list. The count of 2 for object 0 below therefore
    // comes from CopyFrom, which rebinds the copy and lists it beside the source.
    CInstance copy(0, 0, 100099, 1, false);
    copy.CopyFrom(*source, true);
    EXPECT_EQ(copy.creationStamp, 9u);
    EXPECT_FALSE(copy.createDone);
    EXPECT_EQ(copy.x, 99.0f);
    EXPECT_EQ(copy.alarms[3], 7);
    EXPECT_EQ(copy.id, source->id);
    EXPECT_EQ(copy.object, Object_Get(0));
    EXPECT_EQ(Object_Get(0)->instances.count, 2);
    EXPECT_STREQ(copy.variables->Find(100000)->value.str, "copied");
    // Each instance has its own string, so destroying one leaves the other's text intact.
    EXPECT_NE(copy.variables->Find(100000)->value.str, source->variables->Find(100000)->value.str);
}

TEST(InstanceHashTable, TemporaryInstancesAndEmptyFrees)
{
    Instance_FreeAll(); // nothing to do
    // Stands on the stack and is not entered in the hash, so freeing everything must not touch it.
    // The live instance below has to be inserted by hand.
    CInstance temporary;
    EXPECT_EQ(Instance_Find(0), nullptr);
    EXPECT_EQ(Instance_Find(-5), nullptr);
    auto* live = new CInstance;
    live->id = 100777;
    InstanceRegistry.InstanceHash.Insert(live->id, live);
    EXPECT_EQ(Instance_Find(100777), live);
    Instance_FreeAll();
    EXPECT_EQ(Instance_Find(100777), nullptr);
    EXPECT_EQ(InstanceRegistry.InstanceHash.Count(), 0);
}

// The chain placed the way a walk from the head always placed it: before
// the first instance whose sorted depth is greater (depths that are not
// numbers are never greater than anything), appended ones at the end.
class ChainModel
{
public:
    // Compares the new depth with the sortedDepth of those already placed, which the model itself
    // does not write. It therefore has to run beside a real chain on the same instances. With 0,
    // 3, 3 in order, 0.5 goes before the first 3 and another 3 goes at the end.
    void InsertByDepth(CInstance* instance)
    {
        auto at = std::find_if(m_order.begin(), m_order.end(),
                               [&](CInstance* other) { return other->sortedDepth > instance->depth; });
        m_order.insert(at, instance);
    }
    void Append(CInstance* instance) { m_order.push_back(instance); }
    // The instance must be in the order, since erasing the end iterator is undefined.
    void Remove(CInstance* instance) { m_order.erase(std::find(m_order.begin(), m_order.end(), instance)); }
    const std::vector<CInstance*>& Order() const { return m_order; }

private:
    std::vector<CInstance*> m_order;
};

// Returns the chain from head to tail and checks on the way that the back links, the last pointer,
// the count and the order values agree. It uses EXPECT because the ASSERT macros need a function
// that returns void.
std::vector<CInstance*> ChainOrder(const RoomInstanceList& chain)
{
    std::vector<CInstance*> order;
    for (CInstance* instance = chain.first; instance != nullptr; instance = instance->next) {
        if (!order.empty()) {
            EXPECT_LT(order.back()->chainOrder, instance->chainOrder) << "order values ascend along the chain";
        }
        EXPECT_EQ(instance->previous, order.empty() ? nullptr : order.back());
        order.push_back(instance);
    }
    EXPECT_EQ(chain.last, order.empty() ? nullptr : order.back());
    EXPECT_EQ(chain.count, static_cast<int32_t>(order.size()));
    return order;
}

TEST(RoomChain, MixedInsertsKeepTheOrderOfAWalkFromTheHead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 3 stands twice to make ties frequent, and 0 and -0 tie as well. A not-a-number depth finds
    // nothing greater and goes to the end.
    const float depths[] = {-1.0f, 0.0f, -0.0f, 0.5f, 3.0f, 3.0f, 1e30f, -std::numeric_limits<float>::infinity(), nan};
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        RoomInstanceList chain;
        // Owns the instances, also those taken out of the chain, until the seed is done.
        std::vector<std::unique_ptr<CInstance>> pool;
        std::vector<CInstance*> linked;
        ChainModel model;
        // The generator's sequence is fixed by the standard, so a reported seed and round can be
        // reproduced.
        std::mt19937 random(seed);
        for (int round = 0; round < 3000; round++) {
            uint32_t choice = random() % 10;
            // Of ten choices, six insert, three remove and one appends, so the chain tends to
            // grow. An empty chain forces an insert, which also keeps the modulo by linked.size()
            // below from dividing by zero.
            if (choice < 6 || linked.empty()) {
                pool.push_back(std::make_unique<CInstance>());
                CInstance* instance = pool.back().get();
                instance->depth = depths[random() % std::size(depths)];
                model.InsertByDepth(instance);
                chain.InsertByDepth(instance);
                linked.push_back(instance);
            } else if (choice < 9) {
                size_t at = random() % linked.size();
                CInstance* instance = linked[at];
                linked.erase(linked.begin() + static_cast<std::ptrdiff_t>(at));
                model.Remove(instance);
                chain.Remove(instance);
                // Re-placed at a new depth, as a depth change does.
                if (random() % 2 == 0) {
                    instance->depth = depths[random() % std::size(depths)];
                    model.InsertByDepth(instance);
                    chain.InsertByDepth(instance);
                    linked.push_back(instance);
                }
            } else {
                // Appended with whatever sorted depth it had (seed 4 only,
                // so that the other seeds keep the depths in order).
                if (seed != 4)
                    continue;
                pool.push_back(std::make_unique<CInstance>());
                CInstance* instance = pool.back().get();
                // Set directly, so the chain may stop being sorted by depth. Later inserts must
                // still land before the first greater value from the head, which a search relying
                // on sorted depths could miss.
                instance->sortedDepth = depths[random() % std::size(depths)];
                model.Append(instance);
                chain.Append(instance);
                linked.push_back(instance);
            }
            ASSERT_EQ(ChainOrder(chain), model.Order()) << "seed " << seed << ", round " << round;
        }
        // The pool is destroyed before the chain, so everything is unlinked while the instances
        // still exist.
        for (CInstance* instance : linked)
            chain.Remove(instance);
        EXPECT_EQ(chain.first, nullptr);
        EXPECT_EQ(chain.count, 0);
    }
}

TEST(RoomChain, OrderValuesStayAscendingWhenEveryInsertLandsInOnePlace)
{
    // Thousands of instances placed between the same two neighbours, and
    // at the head: the order values between them run out again and again.
    RoomInstanceList chain;
    std::vector<std::unique_ptr<CInstance>> pool;
    for (float depth : {0.0f, 10.0f}) {
        pool.push_back(std::make_unique<CInstance>());
        pool.back()->depth = depth;
        chain.InsertByDepth(pool.back().get());
    }
    for (int i = 0; i < 5000; i++) {
        pool.push_back(std::make_unique<CInstance>());
        // Each 5 lands just before the depth 10 instance and each -5 just before the depth 0 one,
        // behind its equals.
        pool.back()->depth = i % 2 == 0 ? 5.0f : -5.0f;
        chain.InsertByDepth(pool.back().get());
    }
    std::vector<CInstance*> order = ChainOrder(chain);
    ASSERT_EQ(order.size(), pool.size());
    // The 2500 instances at -5 fill places 0 to 2499, depth 0 stands at 2500, the 2500 at 5 fill
    // 2501 to 5000, and depth 10 comes last at 5001.
    EXPECT_EQ(order[2499]->depth, -5.0f);
    EXPECT_EQ(order[2500], pool[0].get());
    EXPECT_EQ(order[2501], pool[2].get()) << "the first instance at depth 5 right after depth 0";
    EXPECT_EQ(order.back(), pool[1].get());
    for (auto& instance : pool)
        chain.Remove(instance.get());
}

TEST(PendingLists, MembershipWithoutSearchAndDeletedInstancesLeave)
{
    auto* a = new CInstance;
    CInstance b;
    InstanceRegistry.DepthChangeList.Add(a);
    InstanceRegistry.DepthChangeList.Add(&b);
    InstanceRegistry.DepthChangeList.Add(a);
    EXPECT_EQ(InstanceRegistry.DepthChangeList.Size(), 2u) << "listed once";
    EXPECT_TRUE(InstanceRegistry.DepthChangeList.Contains(a));
    // Membership is kept apart for each list: being in one says nothing about another.
    EXPECT_FALSE(InstanceRegistry.ObjectChangeList.Contains(a));
    InstanceRegistry.ObjectChangeList.Add(a);
    delete a; // leaves every pending list it is in
    EXPECT_EQ(InstanceRegistry.DepthChangeList.Size(), 1u);
    EXPECT_EQ(InstanceRegistry.DepthChangeList[0], &b);
    EXPECT_TRUE(InstanceRegistry.ObjectChangeList.Empty());
    InstanceRegistry.DepthChangeList.Remove(&b);
    EXPECT_FALSE(InstanceRegistry.DepthChangeList.Contains(&b));
    // Membership is recorded on the instance itself, and 0 means it is in no pending list.
    EXPECT_EQ(b.pendingLists, 0);
    InstanceRegistry.ActivationChangeList.Add(&b);
    // Clearing must also reset the mark on each member, or Contains would go on answering true for
    // an empty list.
    InstanceRegistry.ActivationChangeList.Clear();
    EXPECT_FALSE(InstanceRegistry.ActivationChangeList.Contains(&b));
}

TEST_F(Instances, ADeletedInstanceLeavesTheListsOfTheObjectItWasChangedFrom)
{
    CInstance* instance = Make(0);
    instance->ChangeObject(2, &room);
    EXPECT_EQ(Object_Get(0)->instances.count, 1) << "listed under its former object until the update";
    // Chain and pending lists are left by hand, so the delete has only the object lists to settle.
    // It must leave those of object 0, where the instance still stands, and not lower the count of
    // object 2, which it never joined.
    room.active.Remove(instance);
    InstanceRegistry.ObjectChangeList.Remove(instance);
    InstanceRegistry.DepthChangeList.Remove(instance);
    delete instance;
    EXPECT_EQ(Object_Get(0)->instances.count, 0);
    EXPECT_EQ(Object_Get(0)->instances.head, nullptr);
    EXPECT_EQ(Object_Get(2)->instances.count, 0);
}

TEST_F(Instances, BroughtBackAndChangedInOneStepIsPlacedOnce)
{
    CInstance* instance = Make(0);
    CInstance* other = Make(0);
    // Deactivated and out of the chain and the lists.
    instance->deactivated = true;
    InstanceRegistry.ActivationChangeList.Add(instance);
    room.ApplyActivation();
    InstanceRegistry.ActivationChangeList.Clear();
    ASSERT_EQ(room.deactivated.first, instance);
    // In one step: brought back, changed into another object, and given a
    // new depth.
    instance->deactivated = false;
    InstanceRegistry.ActivationChangeList.Add(instance);
    instance->ChangeObject(1, &room);
    instance->depth = 50;
    InstanceRegistry.DepthChangeList.Add(instance);
    // Relinking comes while the instance is still in the deactivated chain, so it may drop the
    // former object but must join nothing yet.
    for (CInstance* changed : InstanceRegistry.ObjectChangeList)
        changed->RelinkAndResort(&room.active);
    InstanceRegistry.ObjectChangeList.Clear();
    EXPECT_EQ(Object_Get(1)->instances.count, 0) << "a deactivated instance joins no list";
    EXPECT_EQ(room.active.count, 1) << "nor the active chain";
    // Places the instance by its current depth of 50, behind the other at 0. The depth list is
    // cleared afterwards without being worked through, so the right place has to come from this
    // call.
    room.ApplyActivation();
    InstanceRegistry.ActivationChangeList.Clear();
    InstanceRegistry.DepthChangeList.Clear();
    EXPECT_EQ(Object_Get(1)->instances.count, 1);
    EXPECT_EQ(Object_Get(0)->instances.count, 1);
    EXPECT_EQ(room.deactivated.count, 0);
    EXPECT_EQ(ChainOrder(room.active), (std::vector<CInstance*>{other, instance}));
}
TEST_F(Instances, DeactivatedAndDestroyedInOneStepLeavesTheActiveChain)
{
    CInstance* away = Make(0);
    CInstance* gone = Make(0);
    CInstance* kept = Make(0);
    away->deactivated = true;
    // Moves the instance by its flag alone; it was not added to ActivationChangeList.
    room.ApplyActivation();
    ASSERT_EQ(room.deactivated.first, away);
    // Deactivated and destroyed before the chains are updated: it still
    // stands in the active chain.
    gone->deactivated = true;
    gone->markedForDeletion = true;
    // The flag says deactivated, but the instance is still linked in the active chain. Choosing
    // the chain by the flag would unlink it from the wrong one and upset both.
    room.DeleteMarkedInstances();
    EXPECT_EQ(ChainOrder(room.active), (std::vector<CInstance*>{kept}));
    EXPECT_EQ(ChainOrder(room.deactivated), (std::vector<CInstance*>{away}));
    EXPECT_EQ(Object_Get(0)->instances.count, 1);
}

} // namespace
