/*
 * Runs with loops over a small world of a parent object, its child and an unrelated object, and
 * compares which instances they visit and in what order. Visit does one full WithBegin, WithNext,
 * WithEnd cycle; later tests check the count WithBegin answers and nested blocks through
 * game::Context. WithEnd follows each WithBegin here, even one that found nothing, so that self
 * and other come back. The last test checks that an extension call without packages changes
 * nothing.
 */
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"

#include "TestSupport.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t PARENT = 0;
constexpr int32_t CHILD = 1;
constexpr int32_t EMPTY = 2;

class WithLoop : public testing::Test
{
protected:
    void SetUp() override
    {
        // Creation order matters: the expected lists run from the newest instance to the oldest.
        // PARENT reaches b and c only through CHILD.
        world.AddObject(PARENT);
        world.AddObject(CHILD, PARENT);
        world.AddObject(EMPTY);
        a = world.AddInstance(100001, PARENT);
        b = world.AddInstance(100002, CHILD);
        c = world.AddInstance(100003, CHILD);
        caller = world.AddInstance(100004, EMPTY);
        callerOther = world.AddInstance(100005, EMPTY);
    }

    // The ids visited by a with loop over `target`, checking that other is
    // the caller inside and that self and other come back afterwards.
    std::vector<int32_t> Visit(int32_t target)
    {
        std::vector<int32_t> visited;
        CInstance* self = caller;
        CInstance* other = callerOther;
        WithIterator iterator;
        // A count of 0 or -1 skips the body. WithBegin has already made self the first instance,
        // hence a do loop that calls WithNext at its end.
        if (WithBegin(&iterator, &self, &other, target) > 0) {
            do {
                visited.push_back(self->id);
                EXPECT_EQ(other, caller);
            } while (WithNext(&iterator, &self));
        }
        WithEnd(&iterator, &self, &other);
        EXPECT_EQ(self, caller);
        EXPECT_EQ(other, callerOther);
        return visited;
    }

    test::TestWorld world;
    CInstance *a = nullptr, *b = nullptr, *c = nullptr, *caller = nullptr, *callerOther = nullptr;
};

TEST_F(WithLoop, VisitingOrders)
{
    using Ids = std::vector<int32_t>;
    struct Case
    {
        int32_t target;
        Ids expected;
        const char* what;
    };
    const Case cases[] = {
        {-3, {100005, 100004, 100003, 100002, 100001}, "all: the active chain backwards"},
        {-1, {100004}, "self"},
        {-6, {100004}, "self's alias"},
        {-2, {100005}, "other"},
        {-4, {}, "noone"},
        {-5, {}, "global"},
        {-7, {}, "local"},
        {-8, {}, "another negative target"},
        {PARENT, {100003, 100002, 100001}, "an object with children: its list backwards"},
        {CHILD, {100003, 100002}, "the child object"},
        {99, {}, "an unknown object"},
        {100002, {100002}, "an instance id"},
        {100099, {}, "an unknown instance id"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Visit(k.target), k.expected) << k.what;
}

TEST_F(WithLoop, DeactivatedAndChangedInstances)
{
    b->deactivated = true;
    world.LeaveObjectLists(b);
    EXPECT_EQ(Visit(CHILD), std::vector<int32_t>{100003});

    // c changed to EMPTY this step: still in CHILD's lists, and listed as
    // changed. It is visited once.
    c->objectIndex = EMPTY;
    // Only the change list leads from EMPTY to c, so c comes first, followed by EMPTY's own list
    // backwards.
    InstanceRegistry.ObjectChangeList.Add(c);
    EXPECT_EQ(Visit(EMPTY), (std::vector<int32_t>{100003, 100005, 100004}));

    // Listed as changed and also in the object's own list: visited once.
    c->objectIndex = CHILD;
    EXPECT_EQ(Visit(CHILD), std::vector<int32_t>{100003});

    // Destroyed during a step: skipped everywhere.
    a->markedForDeletion = true;
    // Naming a marked instance by its id does not bring it back. The loop over all leaves out a
    // for the mark and b for its deactivation.
    EXPECT_EQ(Visit(100001), std::vector<int32_t>{});
    EXPECT_EQ(Visit(-3), (std::vector<int32_t>{100005, 100004, 100003}));
}

TEST_F(WithLoop, AnswersTheCount)
{
    CInstance* self = caller;
    CInstance* other = callerOther;
    WithIterator iterator;
    // The 3 counts a, b and c, children included. noone answers -1 but the unknown object 52
    // answers 0, so a caller must test for more than 0, not for non-zero.
    EXPECT_EQ(WithBegin(&iterator, &self, &other, PARENT), 3);
    WithEnd(&iterator, &self, &other);
    EXPECT_EQ(WithBegin(&iterator, &self, &other, -4), -1);
    WithEnd(&iterator, &self, &other);
    EXPECT_EQ(WithBegin(&iterator, &self, &other, EMPTY + 50), 0);
    WithEnd(&iterator, &self, &other);
}

TEST_F(WithLoop, FacadeWithBlocksNest)
{
    game::Context context(caller, callerOther);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // The outer loop makes self c and then b, with the caller as other, so target -2 leads back to
    // 100004 both times.
    context.With(CHILD, [&] {
        CInstance* outer = context.self;
        context.With(-2, [&] { pairs.emplace_back(outer->id, context.self->id); });
    });
    // Inside the inner with (other), self is the outer loop's caller.
    EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{100003, 100004}, {100002, 100004}}));
    EXPECT_EQ(context.self, caller);
    EXPECT_EQ(context.other, callerOther);
}

TEST(CallExtension, WithoutPackagesLeavesTheResultAndTheArguments)
{
    // The 12 and the text are marks that must survive the call. The test still owns the text
    // afterwards and releases it.
    ScriptValue text = MakeString("kept");
    ScriptValue* args[] = {&text};
    ScriptValue result = MakeReal(12);
    CallExtension(nullptr, nullptr, &result, 1, 500056, args);
    EXPECT_EQ(result.real, 12.0);
    EXPECT_STREQ(text.str, "kept");
    ReleaseValue(&text);
}

} // namespace
