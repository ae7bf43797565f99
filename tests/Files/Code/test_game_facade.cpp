/*
 * Checks the C++ layer over script values: a value class that owns its contents, comparisons with
 * a tolerance, and a context through which code calls built-ins and reaches instance and global
 * slots. Values wrap a ScriptValue, so several tests look at the raw struct to see who owns a text
 * or an array. The context tests change process-wide state, namely the built-in table, the
 * descriptor and the global slots.
 */
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Game.h"

#include "TestSupport.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameValue, OwnsCopiesAndMovesValues)
{
    game::Value text("hello");
    game::Value copy = text;
    EXPECT_NE(copy.Raw()->str, text.Raw()->str) << "texts are duplicated";
    // A move hands over the text and leaves the source Undefined, so just one of the two releases
    // it.
    game::Value moved = std::move(copy);
    EXPECT_STREQ(moved.Text(), "hello");
    EXPECT_TRUE(copy.IsUndefined());

    game::Value joined = text + game::Value(" world");
    EXPECT_STREQ(joined.Text(), "hello world");
    EXPECT_EQ((game::Value(2) * 3.0).Real(), 6.0);
    EXPECT_EQ((game::Value(1.5) + 2).Real(), 3.5);
    EXPECT_EQ((game::Value(1) / 4.0).Real(), 0.25);
    // Reading a value as the wrong kind gives a neutral answer: Undefined reads as 0, and the
    // number 3 reads as an empty text, not as "3" or null.
    EXPECT_EQ(game::Value().Real(), 0.0);
    EXPECT_STREQ(game::Value(3).Text(), "");
}

// An array records the address of the value that holds it. Moving changes that address, so both
// move construction and move assignment must update the owner.
TEST(GameValue, ArraysKeepTheirOwnerWhenMoved)
{
    game::Value array;
    ScriptValue one = MakeReal(1);
    ArraySet(array.Raw(), &one, 0);
    game::Value moved = std::move(array);
    EXPECT_EQ(moved.Raw()->arr->owner, moved.Raw());
    game::Value assigned;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.Raw()->arr->owner, assigned.Raw());
}

TEST(GameCompare, EpsilonComparisonsAndTruth)
{
    struct Case
    {
        double a, b;
        bool eq, lt, le, gt, ge;
    };
    // A difference of 1e-11 counts as equal and 1e-9 does not. Within the tolerance Lt and Gt are
    // false while Le and Ge are true, as for 0.1 + 0.2 against 0.3.
    const Case cases[] = {
        {1.0, 1.0, true, false, true, false, true},         {0.1 + 0.2, 0.3, true, false, true, false, true},
        {1.0, 1.0 + 1e-11, true, false, true, false, true}, {1.0, 1.0 + 1e-9, false, true, true, false, false},
        {2.0, 1.0, false, false, false, true, true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(game::Eq(k.a, k.b), k.eq) << k.a << " " << k.b;
        EXPECT_EQ(game::Ne(k.a, k.b), !k.eq);
        EXPECT_EQ(game::Lt(k.a, k.b), k.lt);
        EXPECT_EQ(game::Le(k.a, k.b), k.le);
        EXPECT_EQ(game::Gt(k.a, k.b), k.gt);
        EXPECT_EQ(game::Ge(k.a, k.b), k.ge);
    }
    // Truthy needs more than 0.5, and a text is false even when it reads "1". TruthyTruncated
    // drops the fraction first, so 1.9 becomes 1 and 0.9 becomes 0.
    EXPECT_FALSE(game::Truthy(0.5));
    EXPECT_TRUE(game::Truthy(0.51));
    EXPECT_FALSE(game::Truthy(game::Value("1")));
    EXPECT_TRUE(game::TruthyTruncated(1.9));
    EXPECT_FALSE(game::TruthyTruncated(0.9));
    EXPECT_TRUE(game::Eq(game::Value("a"), game::Value("a")));
    EXPECT_FALSE(game::Eq(game::Value("a"), game::Value(1)));
}

// A built-in that joins its arguments' texts.
void F_JoinTexts(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    std::string joined;
    for (int i = 0; i < argc; i++) {
        TextBuffer text;
        ValueToText(&text, args[i]);
        // The buffer's start can be null, which must not be appended to a std::string.
        joined += text.start != nullptr ? text.start : "";
        TextBuffer_Free(&text);
    }
    *result = MakeString(joined.c_str());
}

TEST(GameContext, CallsBuiltinsByBoundName)
{
    FreeBuiltins();
    RegisterBuiltin("join_texts", F_JoinTexts, -1, 0);
    BoundName join{"join_texts", 0};
    // The name must be resolved to an id before the context can call through it.
    ASSERT_TRUE(FindFunctionId(join.name, &join.id));

    game::Context context(nullptr, nullptr);
    // Whole numbers print without decimals and others with two, so 1, "-", 2.5 and "x" join to
    // "1-2.50x".
    EXPECT_STREQ(context.Call(join, 1, "-", 2.5, game::Value("x")).Text(), "1-2.50x");
    EXPECT_STREQ(context.Call(join).Text(), "");
    FreeBuiltins();
}

TEST(GameContext, SlotsAndGlobals)
{
    test::TestWorld world;
    world.AddObject(0);
    CInstance* self = world.AddInstance(100001, 0, 4);
    // The descriptor is shared with other tests, so its slot count is put back at the end.
    int32_t savedCount = Descriptor.instanceSlotCount;
    Descriptor.instanceSlotCount = 4;
    GlobalSlots_Create(3);

    game::Context context(self, nullptr);
    context.SetSlot(2, game::Value("name"));
    EXPECT_STREQ(context.Slot(2).str, "name");
    // Replaces a text with a number, so a slot is not tied to the kind it first held.
    context.SetSlot(2, game::Value(8));
    EXPECT_EQ(context.SlotReal(2), 8.0);
    EXPECT_EQ(context.SlotReal(1), 0.0) << "slots start as Real 0";

    game::Context::SetGlobal(1, game::Value(3));
    EXPECT_EQ(game::Context::GlobalReal(1), 3.0);
    game::Context::SetGlobal(1, game::Value(0));
    Descriptor.instanceSlotCount = savedCount;
}

} // namespace
