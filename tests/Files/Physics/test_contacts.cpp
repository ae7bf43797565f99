/*
 * Runs a small test game with physics boxes and checks which collision events fire, in what order
 * and with what contact data. The tests fill the game's object list, start it, create instances,
 * then either step the simulation or push contact records by hand and dispatch them. Events that
 * run land in one shared call log, which the tests read back, and a callback lets them act or
 * query from inside an event. Object definitions and room settings have to be in place before the
 * game starts, and instances can only follow after that. The later tests look at how objects are
 * given category bits and what happens when those run out.
 */
#include "Files/Command/Command_Instance.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"

#include "../Variable/BuiltinTestSupport.h"
#include "PhysicsTestGame.h"
#include "TestSupport.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::CollisionWith;
using test::LoggedCall;
using test::PhysicsBox;

// Returns a reference to the static log, so clearing it through this function empties the list
// that the game itself writes to.
std::vector<LoggedCall>& Log()
{
    return test::RoomTestGame::log;
}

// Scans the whole log and compares routine numbers. These are the second arguments of
// CollisionWith, so CollisionWith(B, 1) shows up here as routine 1, whichever instance ran it.
int CountRoutine(int routine)
{
    int count = 0;
    for (const LoggedCall& call : Log())
        count += call.routine == routine ? 1 : 0;
    return count;
}

// Takes the head of the Box2D fixture list, which is enough for bodies with a single fixture. The
// instance must have a body, since nothing here tests for null.
b2Fixture* FixtureOf(const CInstance* instance)
{
    return instance->physicsObject->body->GetFixtureList();
}

class PhysicsContacts : public testing::Test
{
protected:
    test::PhysicsTestGame game;
};

TEST_F(PhysicsContacts, OnlyAHasAnEventWithBAndTheyStillCollide)
{
    // The constants are indices into game.objects, so they must follow the order of the list
    // below.
    constexpr int32_t A = 0, B = 1;
    game.objects = {PhysicsBox("obj_a", 0.5f, {CollisionWith(B, 1)}), PhysicsBox("obj_b", 0.0f)};
    ASSERT_TRUE(game.Start());
    CInstance* floor = game.Create(B, 100.0f, 200.0f);
    CInstance* box = game.Create(A, 100.0f, 150.0f);
    CPhysicsWorld* world = game.World();
    int32_t slotA = box->physicsObject->categorySlot, slotB = floor->physicsObject->categorySlot;
    // Slot -1 means no category, so both slots have to be checked before they are used as indices
    // for Category().
    ASSERT_GE(slotA, 0);
    ASSERT_GE(slotB, 0) << "B takes part through A's event";
    // The filter is tested from both sides: although only A declares the event, B's mask must hold
    // A's bit as well.
    EXPECT_NE(world->Category(slotA).mask & world->Category(slotB).category, 0u);
    EXPECT_NE(world->Category(slotB).mask & world->Category(slotA).category, 0u);

    game.Step(90);
    ASSERT_FALSE(Log().empty()) << "A fell onto B";
    EXPECT_EQ(Log()[0], (LoggedCall{1, box->id, A, 4, B})) << "A's event with B, other = B";
    // If B had run something, the log would hold a call with another routine number and be longer
    // than the count for routine 1.
    EXPECT_EQ(CountRoutine(1), static_cast<int>(Log().size())) << "B's event is raised and runs nothing";
    // The floor's centre is at 200 and the box comes to rest 16 pixels above it, which gives 184.
    EXPECT_NEAR(box->y, 184.0f, 1.0f) << "A rests on B";
}

TEST_F(PhysicsContacts, AnObjectWithAnEventWithItselfCollidesWithItsOwnInstances)
{
    // CollisionWith(0, 2) sits on object 0 itself, so its partner is its own object index. The
    // ghost has the same box but names no partner and is named by none.
    game.objects = {PhysicsBox("obj_self", 1.0f, {CollisionWith(0, 2)}), PhysicsBox("obj_ghost", 1.0f)};
    // Without gravity the bodies keep to the line y = 100, and only the velocities set below bring
    // them together.
    game.room.gravityY = 0.0f;
    ASSERT_TRUE(game.Start());
    CInstance* left = game.Create(0, 100.0f, 100.0f);
    CInstance* right = game.Create(0, 150.0f, 100.0f);
    CInstance* ghost = game.Create(1, 60.0f, 100.0f);
    int32_t slot = left->physicsObject->categorySlot;
    EXPECT_NE(game.World()->Category(slot).mask & game.World()->Category(slot).category, 0u);
    EXPECT_EQ(ghost->physicsObject->categorySlot, -1) << "no partners: no category";
    left->physicsObject->SetLinearVelocity(30.0f, 0.0f);
    ghost->physicsObject->SetLinearVelocity(30.0f, 0.0f);

    game.Step(30);
    // Both instances carry the event, so a single touching pair already runs routine 2 twice, once
    // with each as self.
    EXPECT_GE(CountRoutine(2), 2);
    EXPECT_LT(left->x, right->x - 15.0f) << "they do not pass through each other";
    // The ghost starts at 60 and must pass the boxes that began at 100 and 150 to get beyond 200.
    EXPECT_GT(ghost->x, 200.0f) << "an object without partners collides with nothing";
}

TEST_F(PhysicsContacts, ASensorReportsOnceWhileItOverlaps)
{
    writer::ObjectRecord sensor = PhysicsBox("obj_sensor", 0.0f, {CollisionWith(1, 3)});
    sensor.sensor = true;
    game.objects = {sensor, PhysicsBox("obj_box", 1.0f)};
    game.room.gravityY = 0.0f;
    ASSERT_TRUE(game.Start());
    game.Create(0, 100.0f, 100.0f);
    // The centres are only 4 pixels apart, so the overlap exists from the first step on and no
    // movement is needed.
    game.Create(1, 104.0f, 100.0f);
    game.Step(1);
    EXPECT_EQ(CountRoutine(3), 1) << "in the step the overlap begins";
    // The log is not cleared in between, so a count that is still 1 after ten steps means that the
    // nine later steps added nothing.
    game.Step(9);
    EXPECT_EQ(CountRoutine(3), 1) << "and never again while it lasts";
}

TEST_F(PhysicsContacts, ARestingBodyGivesOnePairPerStepWithTheManifoldsOfEveryLibraryStep)
{
    game.objects = {PhysicsBox("obj_box", 1.0f, {CollisionWith(1, 4)}), PhysicsBox("obj_floor", 0.0f)};
    ASSERT_TRUE(game.Start(30));
    // The game runs at 30 steps a second and the world at 60, so one game step makes 60 / 30 = 2
    // library steps.
    game.World()->updateSpeed = 60;
    game.Create(1, 100.0f, 200.0f);
    // Placed at its resting height, 16 pixels above the floor's centre, so that contact begins at
    // once and not after a fall.
    CInstance* box = game.Create(0, 100.0f, 184.0f);
    std::vector<int32_t> points;
    // The point count has to be read inside the event, because outside of one the query returns 0.
    // The lambda captures by reference, so points must outlive the steps below.
    game.game.onCall = [&](int routine, CInstance* self) {
        if (routine == 4)
            points.push_back(game.World()->GetCollisionPointCount(self));
    };
    game.Step(1); // the first touch may add a time-of-impact solve
    // Both lists are emptied together, so that the five steps that follow are counted from zero.
    Log().clear();
    points.clear();
    game.Step(5);
    EXPECT_EQ(CountRoutine(4), 5) << "one pair per game step";
    // Two library steps with two points each give 2 * 2 = 4 points, and this is expected in all
    // five game steps.
    EXPECT_EQ(points, std::vector<int32_t>(5, 4)) << "two library steps of a two-point manifold";
    // Box2D does not update contacts between bodies that are not awake, so a sleeping box would
    // stop producing pairs.
    EXPECT_TRUE(box->physicsObject->body->IsAwake());
}

// Tests dispatching apart from the simulation: no step is run, and the contact records are pushed
// directly. The pairs stand 200 pixels apart, so the records are the only link between them. A and
// B each have an event with the other, so one record normally logs two calls, routine 1 for A and
// routine 2 for B.
class PhysicsDispatch : public testing::Test
{
protected:
    static constexpr int32_t A = 0, B = 1, C = 2;
    void SetUp() override
    {
        game.objects = {PhysicsBox("obj_a", 1.0f, {CollisionWith(B, 1)}),
                        PhysicsBox("obj_b", 1.0f, {CollisionWith(A, 2)}), PhysicsBox("obj_c", 1.0f)};
        game.room.gravityY = 0.0f;
        ASSERT_TRUE(game.Start());
        for (int i = 0; i < 3; i++) {
            // For i = 0, 1, 2 the x positions are 100, 200 and 300, with the A instances at y 100
            // and the B instances at y 300.
            a[i] = game.Create(A, 100.0f + 100.0f * static_cast<float>(i), 100.0f);
            b[i] = game.Create(B, 100.0f + 100.0f * static_cast<float>(i), 300.0f);
        }
    }
    // Makes one Push call per manifold for the fixtures of a[pair] and b[pair], in that order. The
    // default is a single manifold left at its initial values, for tests that only care about the
    // events.
    void Push(int pair, std::vector<PhysicsContactManifold> manifolds = {PhysicsContactManifold{}})
    {
        for (const PhysicsContactManifold& manifold : manifolds)
            game.World()->Contacts().Push(FixtureOf(a[pair]), FixtureOf(b[pair]), manifold);
    }

    test::PhysicsTestGame game;
    CInstance* a[3] = {};
    CInstance* b[3] = {};
};

TEST_F(PhysicsDispatch, NewestPairFirstAndFixtureAsInstanceFirst)
{
    Push(0);
    Push(1);
    Push(2);
    game.World()->DispatchContacts();
    std::vector<int32_t> order;
    for (const LoggedCall& call : Log())
        order.push_back(call.selfId);
    // Pairs come out in reverse order of pushing, and within a pair the instance whose fixture was
    // pushed first runs its event first.
    EXPECT_EQ(order, (std::vector<int32_t>{a[2]->id, b[2]->id, a[1]->id, b[1]->id, a[0]->id, b[0]->id}));
    // Dispatching consumes the records, so a second dispatch would not repeat these events.
    EXPECT_EQ(game.World()->Contacts().Count(), 0);
}

TEST_F(PhysicsDispatch, ManifoldsOfOnePairGatherInOneRecordUpToEight)
{
    test::ConsoleCapture consoles;
    PhysicsContactManifold manifold;
    manifold.pointCount = 1;
    // Nine manifolds here and a tenth with the fixtures swapped below still make one record. It
    // keeps 8 of them and the excess is reported on the debug console.
    Push(0, std::vector<PhysicsContactManifold>(9, manifold));
    game.World()->Contacts().Push(FixtureOf(b[0]), FixtureOf(a[0]), manifold); // either order
    ASSERT_EQ(game.World()->Contacts().Count(), 1);
    EXPECT_EQ(game.World()->Contacts().At(0).manifoldCount, 8);
    EXPECT_NE(consoles.debug.text.find("WARNING: Too many manifolds in collision\n"), std::string::npos);
    game.World()->DispatchContacts();
    // One call for a[0] and one for b[0]: the number of manifolds does not multiply the events.
    EXPECT_EQ(Log().size(), 2u) << "the events still run once";
}

TEST_F(PhysicsDispatch, PointQueriesWalkTheManifolds)
{
    test::BuiltinTable variables;
    PhysicsContactManifold first, second;
    first.pointCount = second.pointCount = 1;
    // Manifold points are in metres and the queries answer in pixels, at ten pixels a metre here:
    // (1, 2) becomes (10, 20) and (3, 4) becomes (30, 40).
    first.pointX[0] = 1.0f;
    first.pointY[0] = 2.0f;
    first.normalY = 1.0f;
    second.pointX[0] = 3.0f;
    second.pointY[0] = 4.0f;
    second.normalX = 1.0f;
    Push(0, {first, second});
    CInstance* outsider = a[1];
    // Counts the runs of the checks inside the callback. Without it the test would pass even if
    // the event never ran.
    int checked = 0;
    game.game.onCall = [&](int routine, CInstance* self) {
        // B's event runs for the same record too, so it is skipped to make the checks run once.
        if (routine != 1)
            return;
        checked++;
        CPhysicsWorld* world = game.World();
        float x = 0.0f, y = 0.0f;
        EXPECT_EQ(world->GetCollisionPointCount(self), 2);
        // A failed ASSERT here leaves only the lambda, not the test, so the dispatch goes on.
        ASSERT_TRUE(world->GetCollisionPoint(self, 1, &x, &y));
        EXPECT_FLOAT_EQ(x, 30.0f) << "manifold 1's point in pixels";
        EXPECT_FLOAT_EQ(y, 40.0f);
        // With two manifolds of one point each, the valid indices are 0 and 1. An index of 2 or -1
        // is refused with false.
        EXPECT_FALSE(world->GetCollisionPoint(self, 2, &x, &y));
        EXPECT_FALSE(world->GetCollisionPoint(self, -1, &x, &y));
        // Normals are directions and are not scaled to pixels: the pushed (1, 0) comes back
        // unchanged.
        ASSERT_TRUE(world->GetCollisionNormal(self, 1, &x, &y));
        EXPECT_EQ(x, 1.0f);
        EXPECT_EQ(y, 0.0f);
        EXPECT_EQ(world->GetCollisionPointCount(outsider), 0) << "an instance outside the pair";
        // The same through the built-in variables.
        EXPECT_EQ(test::ReadReal(self, "phy_collision_points"), 2.0);
        // Read without an index, the variable gives entry 0: 1 metre, or 10 pixels.
        EXPECT_FLOAT_EQ(static_cast<float>(test::ReadReal(self, "phy_collision_x")), 10.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(test::ReadReal(self, "phy_collision_y", 1)), 40.0f);
        EXPECT_EQ(test::ReadReal(self, "phy_col_normal_y", 0), 1.0);
    };
    game.World()->DispatchContacts();
    EXPECT_EQ(checked, 1);

    float x = 0.0f, y = 0.0f;
    // After the dispatch there is no current record, so even an instance that was in the pair gets
    // 0 and false.
    EXPECT_EQ(game.World()->GetCollisionPointCount(a[0]), 0) << "outside an event";
    EXPECT_FALSE(game.World()->GetCollisionPoint(a[0], 0, &x, &y));
    EXPECT_FALSE(game.World()->GetCollisionNormal(a[0], 0, &x, &y));
}

TEST_F(PhysicsDispatch, ABodyDestroyedInItsOwnEventTakesItsPendingRecordsAlong)
{
    // a[0] meets b[0] (older) and b[1] (newer); its body goes in its first
    // event.
    game.World()->Contacts().Push(FixtureOf(a[0]), FixtureOf(b[0]), PhysicsContactManifold{});
    PhysicsContactManifold touching;
    touching.pointCount = 1;
    // Pushed last and therefore dispatched first, so a[0] loses its body while the older record
    // with b[0] is still waiting.
    game.World()->Contacts().Push(FixtureOf(a[0]), FixtureOf(b[1]), touching);
    int32_t pointsSeenByB = -1;
    game.game.onCall = [&](int routine, CInstance* self) {
        if (routine == 1)
            self->FreePhysicsBody();
        // B's event runs after a[0] has freed its body, and the record in progress must still
        // answer with its one point.
        if (routine == 2)
            pointsSeenByB = game.World()->GetCollisionPointCount(self);
    };
    game.World()->DispatchContacts();
    EXPECT_EQ(Log(), (std::vector<LoggedCall>{{1, a[0]->id, A, 4, B}, {2, b[1]->id, B, 4, A}}))
        << "the other event of the pair still runs; the older record is dropped";
    EXPECT_EQ(pointsSeenByB, 1);
    EXPECT_EQ(a[0]->physicsObject, nullptr);
}

TEST_F(PhysicsDispatch, ChangingObjectInsideTheEventRebuildsTheBody)
{
    // This record is the older one. It refers to a fixture of the body that a[0] is about to lose
    // in the event of the newer record below.
    Push(0);
    game.World()->Contacts().Push(FixtureOf(a[0]), FixtureOf(b[1]), PhysicsContactManifold{});
    ASSERT_GE(a[0]->physicsObject->categorySlot, 0);
    game.game.onCall = [&](int routine, CInstance* self) {
        if (routine == 1)
            Command_Change(self, C, false);
    };
    game.World()->DispatchContacts();
    ASSERT_NE(a[0]->physicsObject, nullptr);
    EXPECT_EQ(a[0]->physicsObject->categorySlot, -1) << "a body of obj_c, which has no partners";
    // Three A and three B instances have one body each. The change removes one and makes one, so
    // the total stays 6.
    EXPECT_EQ(game.World()->World()->GetBodyCount(), 6);
    EXPECT_EQ(CountRoutine(1), 1) << "the record of the old body's fixture is dropped";
}

// Categories are asked for by object index, so no instances are needed. SAME inherits the parent's
// event and has one partner like it, while MORE adds an event with Y and has two, which calls for
// a category of its own.
TEST(PhysicsCategories, AChildSharesItsParentsCategoryOnlyWithAsManyPartners)
{
    constexpr int32_t PARENT = 0, SAME = 1, MORE = 2, X = 3, Y = 4;
    test::PhysicsTestGame game;
    game.objects = {PhysicsBox("parent", 1.0f, {CollisionWith(X, 1)}), PhysicsBox("same", 1.0f),
                    PhysicsBox("more", 1.0f, {CollisionWith(Y, 2)}), PhysicsBox("x", 1.0f), PhysicsBox("y", 1.0f)};
    game.objects[SAME].parent = PARENT;
    game.objects[MORE].parent = PARENT;
    ASSERT_TRUE(game.Start());
    CPhysicsWorld* world = game.World();
    int32_t parent = world->GetCategoryForObject(PARENT);
    ASSERT_GE(parent, 0);
    EXPECT_EQ(world->GetCategoryForObject(SAME), parent);
    int32_t more = world->GetCategoryForObject(MORE);
    EXPECT_NE(more, parent);
    // The category entry records the object it was made for, here the child and not its parent.
    EXPECT_EQ(world->Category(more).object, MORE);
    int32_t x = world->GetCategoryForObject(X);
    // X meets PARENT, SAME and MORE, yet its mask needs just two bits, because SAME is covered by
    // its parent's.
    EXPECT_EQ(world->Category(x).mask, world->Category(parent).category | world->Category(more).category);
}

TEST(PhysicsCategories, BitsAboveSixteenFilterAsTheLowOnesDo)
{
    test::PhysicsTestGame game;
    // FILL and HI_A are both 16 on purpose: the fillers take object indices 0 to 15, so hi_a is
    // the next one.
    constexpr int32_t FILL = 16, HI_A = 16, HI_B = 17, HI_C = 18;
    // An event with itself gives a filler a partner, and with that a need for a category.
    for (int32_t i = 0; i < FILL; i++)
        game.objects.push_back(PhysicsBox("fill" + std::to_string(i), 1.0f, {CollisionWith(i, 5)}));
    game.objects.push_back(PhysicsBox("hi_a", 1.0f, {CollisionWith(HI_B, 6)}));
    game.objects.push_back(PhysicsBox("hi_b", 1.0f));
    game.objects.push_back(PhysicsBox("hi_c", 1.0f, {CollisionWith(HI_C, 7)}));
    game.room.gravityY = 0.0f;
    ASSERT_TRUE(game.Start());
    // The fillers are created before the others so that they use up the low slots. They stand in a
    // row at y 600, away from the action.
    for (int32_t i = 0; i < FILL; i++)
        game.Create(i, 40.0f * static_cast<float>(i), 600.0f);
    CInstance* target = game.Create(HI_B, 300.0f, 100.0f);
    CInstance* hit = game.Create(HI_A, 250.0f, 100.0f);
    CInstance* pass = game.Create(HI_C, 300.0f, 40.0f);
    // Box2D's own filter fields are 16 bits wide, so these checks make sure that the test really
    // works with bits beyond them.
    ASSERT_GE(hit->physicsObject->categorySlot, 16);
    ASSERT_GE(target->physicsObject->categorySlot, 16);
    hit->physicsObject->SetLinearVelocity(20.0f, 0.0f);
    // hi_c moves down the screen from y 40 through the target at y 100, and has to be past 160 at
    // the end.
    pass->physicsObject->SetLinearVelocity(0.0f, 20.0f);

    game.Step(30);
    EXPECT_GE(CountRoutine(6), 1);
    // Compared with the target's current position and not with 300, since the impact can push the
    // target along.
    EXPECT_LT(hit->x, target->x - 15.0f) << "hi_a stops at hi_b";
    EXPECT_GT(pass->y, 160.0f) << "hi_c passes through hi_b";
}

TEST(PhysicsCategories, The33rdObjectGetsNoCategory)
{
    test::PhysicsTestGame game;
    // Each object collides with itself and shares no parent, so 33 separate categories would be
    // needed, one more than a 32-bit mask can hold.
    for (int32_t i = 0; i < 33; i++)
        game.objects.push_back(PhysicsBox("obj" + std::to_string(i), 1.0f, {CollisionWith(i, 1)}));
    ASSERT_TRUE(game.Start());
    test::RunErrorCapture errors;
    CInstance* last = nullptr;
    // Creation in index order makes obj32 the one left without a category, and last ends up
    // pointing to its instance.
    for (int32_t i = 0; i < 33; i++)
        last = game.Create(i, 50.0f * static_cast<float>(i), 100.0f);
    EXPECT_TRUE(errors.Saw("Unable to assign a collision category for object obj32.\nConsider using parenting to "
                           "reduce collision overheads where possible."))
        << errors.Reported();
    // Running out of categories does not prevent the body from being made; it only leaves it with
    // slot -1.
    ASSERT_NE(last->physicsObject, nullptr);
    EXPECT_EQ(last->physicsObject->categorySlot, -1);
    const PhysicsFixtureFilter* filter = Physics_FixtureFilter(FixtureOf(last));
    // With category and mask both 0, the bitwise tests against other filters find no common bit.
    EXPECT_EQ(filter->category, 0u);
    EXPECT_EQ(filter->mask, 0u);
}

} // namespace
