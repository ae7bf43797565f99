// The byte-code machine's operators: every row pushes a left and a right
// operand, applies one instruction and converts the declared result to a
// variable (which the verifier accepts only when the result has the
// declared type and size), or reports the row's error text.
#include "VmFixture.h"

#include "Files/Exec/Exec_VM.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using test::VmCase;
using test::VmFixture;

// In an instruction the first type suffix names the top entry, the right operand, and the second
// names the one below it. So push.d 2.5, push.e 3, add.i.d adds an integer 3 on top to the double
// 2.5 beneath it and gives 5.5.
TEST_F(VmFixture, OperatorsOverTypedPairs)
{
    using namespace test::cases;

    // The null text has no quoted spelling in these rows, so it is added to the string table
    // directly and pushed by its index as push.s #n.
    int32_t nullText = VmStrings_Add(nullptr);
    std::string nullPush = "push.s #" + std::to_string(nullText) + "\n";
    std::string emptyAndNull = "push.s \"\"\n" + nullPush + "add.s.s\n";
    // A null text and an empty one must compare equal, so the row built from this expects 1.
    std::string nullSeqEmpty = nullPush + "push.s \"\"\nseq.s.s\nconv.b.v\n";

    // Integer results wrap at their width: 2147483647 + 1 gives -2147483648, and the 64-bit 2^62 *
    // 4 is 2^64, which leaves 0. rem and mod cut their operands to whole numbers first, so 7 rem
    // 2.5 is 7 / 2 = 3, and a divisor of 0.5 becomes 0 and is reported. A 32-bit left operand
    // takes its shift count modulo 32, so 1 shl 33 is 1 shl 1 = 2, while the double rows show
    // counts of 64 and more shifting everything out: 0 for shl, -1 for shr of -1.
    const VmCase cases[] = {
        // add: results by the declared pair, texts joined.
        Real("push.d 2.5\npush.e 3\nadd.i.d\nconv.d.v", 5.5),
        Real("push.i 2147483647\npush.e 1\nadd.i.i\nconv.i.v", -2147483648.0),
        Real("push.e 3\nconv.i.v\ncall vm_int32, 1\npush.d 0.5\nconv.d.v\nadd.v.v", 3.5),
        Int32("push.e 3\nconv.i.v\ncall vm_int32, 1\npush.e 4\nadd.i.v", 7),
        Text(emptyAndNull.c_str(), ""),
        Text("push.s \"ab\"\npush.s \"cd\"\nadd.s.s", "abcd"),
        Error("push.d 1\npush.s \"a\"\nadd.s.d\nconv.v.v", "DoAdd :: Execution Error"),
        Error("push.s \"a\"\nconv.s.v\npush.d 1\nconv.d.v\nadd.v.v", "DoAdd :: Execution Error"),
        Error("call vm_new_array, 0\npush.d 1\nadd.d.v", "illegal array use"),
        Error("call vm_undefined, 0\npush.d 1\nadd.d.v", "undefined value"),
        Error("push.f 1\npush.f 2\nadd.f.f", "DoAdd :: Execution Error"),
        // sub, mul, div, rem, mod.
        Error("push.s \"a\"\nconv.s.v\npush.d 1\nsub.d.v", "DoSub :: Execution Engine - Cannot operate on string type"),
        Real("push.d 5\npush.e 7\nsub.i.d\nconv.d.v", -2),
        Text("push.d 3\npush.s \"ab\"\nmul.s.d", "ababab"),
        Text("push.d -1\npush.s \"ab\"\nmul.s.d", ""),
        Real("push.l 4611686018427387904\npush.e 4\nmul.i.l\nconv.l.v", 0),
        Error("call vm_new_array, 0\npush.d 2\nmul.d.v", "Variable is malformed"),
        Real("push.e 7\npush.e 2\ndiv.i.i\nconv.i.v", 3),
        Error("push.d 1\npush.d 1e-11\ndiv.d.d", "DoDiv :: Divide by zero"),
        Real("push.d 1\npush.d 2e-10\ndiv.d.d\nconv.d.v", 5e9),
        Error("push.d 1\npush.e 0\ndiv.i.d", "DoDiv :: Divide by zero"),
        Real("push.i -2147483648\npush.e -1\ndiv.i.i\nconv.i.v", -2147483648.0),
        Error("push.d 7.9\npush.d 0.5\nrem.d.d", "DoRem :: Divide by zero"),
        Real("push.d 7.9\npush.d 2.5\nrem.d.d\nconv.d.v", 3),
        Real("push.e 7\npush.d 2.5\nrem.d.i\nconv.d.v", 3),
        Real("push.d -7\npush.d 3\nmod.d.d\nconv.d.v", -1),
        Error("push.e 7\npush.e 0\nmod.i.i", "DoMod :: Divide by zero"),
        Real("push.i -2147483648\npush.e -1\nmod.i.i\nconv.i.v", 0),
        Error("push.s \"a\"\npush.s \"b\"\nmod.s.s", "DoMod :: Execution Engine - Cannot operate on string type"),
        // Bitwise and shifts.
        Real("push.b 1\npush.b 2\nand.b.b\nconv.b.v", 0),
        Real("push.b 2\npush.b 2\nor.b.b\nconv.b.v", 0),
        Real("push.b 0\npush.b 5\nxor.b.b\nconv.b.v", 1),
        Real("push.d 6.9\npush.e 3\nand.i.d\nconv.d.v", 2),
        Real("push.e 1\npush.e 33\nshl.i.i\nconv.i.v", 2),
        Real("push.d 1\npush.d 64\nshl.d.d\nconv.d.v", 0),
        Real("push.e -8\npush.e 1\nshr.i.i\nconv.i.v", -4),
        Real("push.d -1\npush.d 100\nshr.d.d\nconv.d.v", -1),
        Real("push.e 1\npush.d 33\nshl.d.i\nconv.d.v", 2),
        // Comparisons.
        Real("push.d 0.1\npush.d 0.2\nadd.d.d\npush.d 0.3\nseq.d.d\nconv.b.v", 1),
        Real("push.d 1\npush.d 1.00000000001\nsgt.d.d\nconv.b.v", 0),
        Real("push.i 2147483647\npush.e -1\nsgt.i.i\nconv.b.v", 1),
        Real("call vm_undefined, 0\npush.d 0\nconv.d.v\nseq.v.v\nconv.b.v", 0),
        Real("call vm_undefined, 0\npush.d 0\nconv.d.v\nsne.v.v\nconv.b.v", 1),
        Real("call vm_undefined, 0\npush.d 0\nconv.d.v\nslt.v.v\nconv.b.v", 0),
        Real(nullSeqEmpty.c_str(), 1),
        Real("push.s \"a\"\npush.s \"b\"\nslt.s.s\nconv.b.v", 1),
        Real("push.s \"a\"\nconv.s.v\npush.s \"a\"\nconv.s.v\nseq.v.v\nconv.b.v", 1),
        Real("push.b 1\npush.s \"x\"\nseq.s.b\nconv.b.v", 1),
        Real("push.d 2.5\npush.b 2\nseq.b.d\nconv.b.v", 1),
        Error("push.s \"a\"\npush.d 1\nseq.d.s", "DoSet :: Invalid comparison type"),
        // neg and not.
        Real("push.d 5.7\nnot.d\nconv.d.v", -6),
        Real("push.b 7\nnot.b\nconv.b.v", 0),
        Real("push.e 5\nconv.i.v\nneg.v", -5),
        Error("push.s \"a\"\nneg.s", "DoNeg :: Execution Engine - Cannot operate on string type"),
        Error("call vm_undefined, 0\nnot.v", "Malformed variable"),
    };
    Run("exit\n"); // the first run's stack block is kept for the next
    // The baseline is taken after the warm-up run and after the null text was added, so blocks
    // those two keep do not count as growth.
    int64_t blocks = MemoryManager::BlocksInUse();
    for (const VmCase& c : cases)
        Check(c);
    // The rows that end in an error count too: an operator must free its text operands even when
    // it reports instead of pushing a result. The total is compared once, so a failure here does
    // not name the row.
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks) << "every operand text was freed once";
}

TEST_F(VmFixture, NegationKeepsTheSignOfZero)
{
    double zero = RunReal("push.d 0\nneg.d\n");
    EXPECT_EQ(zero, 0.0);
    // 0.0 and -0.0 compare equal, so only the sign bit can tell them apart. A negation written as
    // 0 - x would give +0 here and fail.
    EXPECT_TRUE(std::signbit(zero));
    EXPECT_FALSE(std::signbit(RunReal("push.d -0.0\nneg.d\n")));
}

TEST_F(VmFixture, TheEpsilonIsTheComparisonsTolerance)
{
    // MathEpsilon is shared by the whole process, so the old value has to be put back for later
    // tests. The checks in between are EXPECTs, which go on after a failure; an ASSERT would
    // return before the restore.
    double saved = MathEpsilon;
    MathEpsilon = 0.5;
    // 1 and 1.4 are 0.4 apart, within the tolerance of 0.5, so they count as equal.
    EXPECT_EQ(RunReal("push.d 1\npush.d 1.4\nseq.d.d\n"), 1);
    // The distance of 1 is above 0.5, so 1 still counts as less than 2.
    EXPECT_EQ(RunReal("push.e 1\npush.e 2\nslt.i.i\n"), 1) << "integers go through the same rule";
    MathEpsilon = saved;
    // With the saved tolerance back, the same 0.4 is a difference again, which also shows that the
    // restore took effect.
    EXPECT_EQ(RunReal("push.d 1\npush.d 1.4\nseq.d.d\n"), 0);
}

} // namespace
