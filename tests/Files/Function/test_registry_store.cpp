// The registry store's built-ins: named texts kept in memory for the run.
#include "Files/Function/Function_RegistryStore.h"
#include "Files/IO/IO_RegistryStore.h"

#include "BuiltinTestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

// The store outlives a single test, so it is cleared on both sides of each one: entries left
// behind would otherwise answer the reads of the next test.
class RegistryStore : public testing::Test
{
protected:
    void SetUp() override { RegistryStore_Clear(); }
    void TearDown() override { RegistryStore_Clear(); }
};

TEST_F(RegistryStore, NamesIgnoreLetterCase)
{
    CallRoutine(F_RegistryWriteString, {S("Player"), S("Ada")});
    EXPECT_EQ(CallRoutine(F_RegistryReadString, {S("PLAYER")}).Text(), "Ada");
    EXPECT_EQ(CallRoutine(F_RegistryExists, {S("player")}).Real(), 1);
    // A third casing overwrites the same entry, so the read below gives "Bo" and not "Ada".
    CallRoutine(F_RegistryWriteString, {S("pLaYeR"), S("Bo")});
    EXPECT_EQ(CallRoutine(F_RegistryReadString, {S("Player")}).Text(), "Bo") << "one entry per name";
}

TEST_F(RegistryStore, ValuesAsTextAndAsNumbers)
{
    CallRoutine(F_RegistryWriteString, {S("a"), S("one")});
    CallRoutine(F_RegistryWriteReal, {S("b"), R(1.5)});
    CallRoutine(F_RegistryWriteString, {S("c"), S("3 apples")});
    EXPECT_EQ(CallRoutine(F_RegistryReadString, {S("a")}).Text(), "one");
    EXPECT_EQ(CallRoutine(F_RegistryReadString, {S("b")}).Text(), "1.500000");
    EXPECT_EQ(CallRoutine(F_RegistryReadReal, {S("b")}).Real(), 1.5);
    EXPECT_EQ(CallRoutine(F_RegistryReadReal, {S("a")}).Real(), 0) << "not a number";
    // Reading text as a number takes the leading number: "3 apples" gives 3. "one" has none and
    // gives 0, the same answer as a missing name, so F_RegistryExists is what tells those two
    // apart.
    EXPECT_EQ(CallRoutine(F_RegistryReadReal, {S("c")}).Real(), 3);

    EXPECT_EQ(CallRoutine(F_RegistryReadString, {S("missing")}).Text(), "");
    EXPECT_EQ(CallRoutine(F_RegistryReadReal, {S("missing")}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_RegistryExists, {S("missing")}).Real(), 0);

    // Arguments that are not Strings name nothing and store nothing.
    CallRoutine(F_RegistryWriteString, {R(1), S("x")});
    // The name is a String here, so the entry is made, but the Real 7 is not turned into text the
    // way F_RegistryWriteReal's 1.5 was.
    CallRoutine(F_RegistryWriteString, {S("d"), R(7)});
    EXPECT_EQ(CallRoutine(F_RegistryExists, {S("d")}).Real(), 1);
    EXPECT_EQ(CallRoutine(F_RegistryReadString, {S("d")}).Text(), "") << "an entry without a value";
    EXPECT_EQ(CallRoutine(F_RegistryReadString, {R(1)}).Text(), "");
}

TEST_F(RegistryStore, TheFormsWithARegistryKeyDoNothing)
{
    // This plain entry gives the keyed forms something to change or find: "other" must not replace
    // "v", and the Ext reads must answer empty and 0 although "k" exists.
    CallRoutine(F_RegistryWriteString, {S("k"), S("v")});
    CallRoutine(F_RegistryIgnored, {S("HKEY"), S("k"), S("other")});
    CallRoutine(F_RegistryIgnored, {S("root")});
    EXPECT_EQ(CallRoutine(F_RegistryReadString, {S("k")}).Text(), "v");
    EXPECT_EQ(CallRoutine(F_RegistryReadStringExt, {S("HKEY"), S("k")}).Text(), "");
    EXPECT_EQ(CallRoutine(F_RegistryZeroExt, {S("HKEY"), S("k")}).Real(), 0);
}

} // namespace
