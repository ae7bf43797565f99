// The byte-code machine's variable access, duplication, conversions and
// with-loops.
#include "VmFixture.h"

#include "Files/Code/Code_Array.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using test::VmFixture;

// A value of another kind comes back as -999, a number no test here expects, so a wrong kind fails
// the comparison instead of passing as 0. The number is copied out before the value is released,
// since the value may hold a text.
double Real(CInstance* instance, const char* name)
{
    ScriptValue value;
    GetVariable(instance, Code_Variable_GetId(name), ARRAY_NO_INDEX, &value);
    double real = value.Kind() == VALUE_REAL ? value.real : -999;
    ReleaseValue(&value);
    return real;
}

// The name is turned into its variable id, and ARRAY_NO_INDEX addresses the plain variable and not
// an element.
void SetReal(CInstance* instance, const char* name, double real)
{
    ScriptValue value = MakeReal(real);
    SetVariable(instance, Code_Variable_GetId(name), ARRAY_NO_INDEX, &value);
}

// The ids come in the order of the vm_record calls. Records pile up over several runs, so a test
// that runs more than one loop clears them in between.
std::vector<int32_t> RecordedSelves()
{
    std::vector<int32_t> ids;
    for (const test::VmRecord& record : VmFixture::records)
        ids.push_back(record.self);
    return ids;
}

TEST_F(VmFixture, PushEAndPushFTakeTheirSizes)
{
    // The 16 bits 0xFFFF are read as a signed number, which makes them -1 and not 65535.
    EXPECT_EQ(RunReal("push.e 0xFFFF\n"), -1) << "the immediate is sign-extended";
    // popz.f has to remove exactly the float's 4 bytes; any other size would leave the 9 below it
    // misaligned and misread.
    EXPECT_EQ(RunReal("push.e 9\npush.f 2.5\npopz.f\n"), 9) << "a float takes 4 bytes";
    EXPECT_EQ(RunReal("push.f 2.5\n"), 2.5);
}

TEST_F(VmFixture, VariableReferencesNameTheirInstance)
{
    CInstance* fifth = world.AddInstance(100005, 0);
    SetReal(self, "x", 7);
    SetReal(fifth, "x", 11);

    // A variable reference takes two words: the instruction, with the instance in its low 16 bits,
    // and the operand, with flags in its top bits.
    std::vector<uint32_t> words = test::AssembleWords("push.v 100005.x\n");
    ASSERT_EQ(words.size(), 2u);
    // 100005 does not fit into a signed 16-bit immediate, which ends at 32767, so 100005 - 100000
    // = 5 is stored and bit 30 tells the machine to add the rest back.
    EXPECT_EQ(words[0] & 0xFFFF, 5u) << "bit 30 adds 100,000 to the immediate";
    EXPECT_EQ(words[1] & 0xE0000000, 0xE0000000) << "no index, instance id, instance in the immediate";

    EXPECT_EQ(RunReal("push.v self.x\n", self), 7) << "bit 29: the immediate -1 is self";
    EXPECT_EQ(RunReal("push.v 100005.x\n", self), 11);
    // Here the instance travels as a full 32-bit number on the stack, so it needs no offset.
    EXPECT_EQ(RunReal("push.i 100005\npush.v stack.x\n", self), 11) << "bit 29 clear: the instance is popped";
    EXPECT_EQ(RunReal("push.v other.x\n", self, fifth), 11);
    // Both instances can be reached through object 0; the result 7 is the x of self, not the 11 of
    // the instance added later.
    EXPECT_EQ(RunReal("push.v 0.x\n", self), 7) << "an object's first instance";
}

TEST_F(VmFixture, ArrayIndexesComeFromTheStack)
{
    // The value goes on the stack first, then the instance -1, then the index on top. A
    // two-dimensional index is packed as row * 32000 + column, so 32001 is 1 * 32000 + 1.
    Run("push.e 5\npush.e -1\npush.e 3\npop.v.i stack.arr[]\n"      // arr[3] = 5
        "push.e 6\npush.e -1\npush.i 32001\npop.v.i stack.arr[]\n", // arr[1, 1] = 6
        self);
    EXPECT_EQ(RunReal("push.e -1\npush.e 3\npush.v stack.arr[]\n", self), 5);
    // With self in the reference only the index is popped, so no instance is pushed. Element 1 was
    // not written itself; it came into being when arr[3] made the row four elements long.
    EXPECT_EQ(RunReal("push.e 1\npush.v self.arr[]\n", self), 0) << "elements between read as 0";
    EXPECT_EQ(RunReal("push.i 32001\npush.v self.arr[]\n", self), 6);
    // This has to stand before the next run, which reports an error on purpose.
    EXPECT_FALSE(errors.Saw("ERROR"));
    Run("push.e 9\npush.v self.arr[]\n", self);
    // The bounds in the report are 2 rows, because arr[1, 1] created row 1, and 4 columns, because
    // arr[3] is the last element of row 0. Column 9 lies outside them.
    EXPECT_TRUE(errors.Saw("Push :: Execution Error - Variable Index [0,9] out of range [2,4] - -1.arr("));
}

TEST_F(VmFixture, PopTakesTheValueAfterOrBeforeTheReference)
{
    // pop.v.d: the instance is popped before the value.
    Run("push.d 2.5\npush.e -1\npop.v.d stack.x\n", self);
    EXPECT_EQ(Real(self, "x"), 2.5);
    // pop.i.d: the value is popped first.
    Run("push.e -1\npush.d 3.5\npop.i.d stack.y\n", self);
    EXPECT_EQ(Real(self, "y"), 3.5);
    // Integers, 64-bit integers and booleans are stored as reals.
    Run("push.l 5000000000\npop.v.l self.z\npush.b true\npop.v.b self.w\n", self);
    // 5000000000 is beyond 32 bits but exact in a double, so a detour through a 32-bit integer
    // would show here.
    EXPECT_EQ(Real(self, "z"), 5000000000.0);
    EXPECT_EQ(Real(self, "w"), 1);
    // The text left on the stack is handed to the caller of Run, which has to release it.
    ScriptValue text = Run("push.s \"abc\"\npop.v.s self.t\npush.v self.t\n", self);
    EXPECT_STREQ(text.str, "abc");
    ReleaseValue(&text);
    EXPECT_FALSE(errors.Saw("ERROR"));
}

TEST_F(VmFixture, PopsThatCannotStoreReport)
{
    struct Case
    {
        const char* source;
        const char* report;
    };
    // The first two rows fail on the instruction's types, before any variable matters. The third
    // is refused by a read-only variable, and the next two by targets that are no single instance:
    // all is -3 and noone is -4. The last two are reads, which report in their own words.
    const Case cases[] = {
        {"push.e 1\npop.s.i self.x\n", "Pop :: Execution Error - Instruction malformed"},
        {"push.f 1\npop.v.f self.x\n", "Pop :: Execution Engine"},
        {"push.e 3\npop.v.i self.id\n", "Pop :: Execution Error - Variable set failed id - read only variable?"},
        {"push.e 3\npop.v.i all.x\n", "Pop :: Execution Error - Variable references invalid object (-3).x"},
        {"push.e 3\npop.v.i noone.x\n", "Pop :: Execution Error - Variable references invalid object (-4).x"},
        {"push.v noone.x\n", "Unable to find any instance for object index '-4' name '<undefined>'"},
        {"push.v 7.x\n", "Unable to find any instance for object index '7' name '<undefined>'"},
    };
    for (const Case& c : cases) {
        // Without this a report left by an earlier row could satisfy the check of this one.
        errors.Clear();
        Run(c.source, self);
        EXPECT_TRUE(errors.Saw(c.report)) << c.source << "\n" << errors.Reported();
    }
}

TEST_F(VmFixture, GlobalAndLocalInstanceCodes)
{
    // Declaring g is what sends code -6 to the global; h is left undeclared, so the same code
    // falls back to self. Code -8 looks among the call's locals first: k is found there and gives
    // 6, while h is not and gives the 5 stored on self.
    Global_FindOrAdd(Code_Variable_GetId("g"));
    Run("push.e 4\npop.v.i -6.g\n"    // declared global: the global
        "push.e 5\npop.v.i -6.h\n"    // not declared: self
        "push.e 6\npop.v.i local.k\n" // the call's locals
        "push.v -8.k\npop.v.v global.fromLocal\n"
        "push.v -8.h\npop.v.v global.fromSelf\n",
        self);
    EXPECT_EQ(Real(self, "h"), 5);
    EXPECT_EQ(Real(self, "k"), 0) << "the local did not reach self";
    // The kind is not checked, so this suits only globals known to hold numbers.
    auto global = [](const char* name) {
        ScriptValue value;
        GetGlobalVariable(Code_Variable_GetId(name), ARRAY_NO_INDEX, &value);
        return value.real;
    };
    EXPECT_EQ(global("g"), 4);
    EXPECT_EQ(global("fromLocal"), 6);
    EXPECT_EQ(global("fromSelf"), 5);
    EXPECT_EQ(RunReal("push.v local.k\n", self), 0) << "locals live for one run";
}

TEST_F(VmFixture, DupRepeatsABlockOfNumbersOrCopiesOfTheTop)
{
    // dup.i 1 on [a, b] gives [a, b, a, b].
    Run("push.e 1\npush.e 2\ndup.i 1\n"
        "pop.v.i global.d4\npop.v.i global.d3\npop.v.i global.d2\npop.v.i global.d1\n");
    // The pops took the top entry into d4 and the lowest into d1, so reading d1 to d4 lists the
    // stack from bottom to top.
    std::vector<double> got;
    for (const char* name : {"d1", "d2", "d3", "d4"}) {
        ScriptValue value;
        GetGlobalVariable(Code_Variable_GetId(name), ARRAY_NO_INDEX, &value);
        got.push_back(value.real);
    }
    EXPECT_EQ(got, (std::vector<double>{1, 2, 1, 2}));
    // dup.s 1 on one text gives three entries, each its own copy.
    ScriptValue text = Run("push.s \"ab\"\ndup.s 1\npopz.s\npopz.s\n");
    // Two of the three entries were popped and freed before this one is read, so a text shared
    // between them would be gone by now.
    EXPECT_STREQ(text.str, "ab");
    ReleaseValue(&text);
    int64_t blocks = MemoryManager::BlocksInUse();
    // An operand of n adds n + 1 copies: dup.s 1 makes 1 + 2 = 3 entries and dup.v 2 makes 1 + 3 =
    // 4, and each run pops exactly that many.
    Run("push.s \"ab\"\ndup.s 1\npopz.s\npopz.s\npopz.s\n");
    Run("call vm_new_array, 0\ndup.v 2\npopz.v\npopz.v\npopz.v\npopz.v\n");
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks) << "every copy was freed once";
}

TEST_F(VmFixture, ThePopStackSwapExchangesTheTopTwoEntries)
{
    // The swap turns [1, 2] into [2, 1], so the pop stores 1; without it the global would be 2.
    Run("push.e 1\npush.e 2\npop.e.i 1\npop.v.i global.top\n");
    ScriptValue value;
    GetGlobalVariable(Code_Variable_GetId("top"), ARRAY_NO_INDEX, &value);
    EXPECT_EQ(value.real, 1);
}

// The kind decides which expectation counts: real for numbers and text for strings, the other
// being a filler. Integers and booleans also come out of Run as VALUE_REAL.
struct ConvCase
{
    const char* source; // pushes the source entry and converts it
    ValueKind kind;
    double real;
    const char* text;
};

TEST_F(VmFixture, ConversionsFollowTheirTable)
{
    // Numbers are cut toward zero, so -2.9 gives -2, and a double is true only above 0.5.
    // 4294967297 is 2^32 + 1, of which conv.l.i keeps the low 32 bits, 1. A text converted to a
    // 64-bit integer stops at the 32-bit maximum, 2147483647. The text compared for a boolean is
    // case-sensitive: "True" gives 0.
    const ConvCase cases[] = {
        {"push.s \"True\"\nconv.s.b", VALUE_REAL, 0, nullptr},
        {"push.s \"true\"\nconv.s.b", VALUE_REAL, 1, nullptr},
        {"push.d 2.9\nconv.d.i", VALUE_REAL, 2, nullptr},
        {"push.d -2.9\nconv.d.i", VALUE_REAL, -2, nullptr},
        {"push.d 0.5\nconv.d.b", VALUE_REAL, 0, nullptr},
        {"push.d 0.6\nconv.d.b", VALUE_REAL, 1, nullptr},
        {"push.f 2.5\nconv.f.d", VALUE_REAL, 2, nullptr},
        {"push.f 2.5\nconv.f.v", VALUE_REAL, 2.5, nullptr},
        {"push.s \"5000000000\"\nconv.s.l", VALUE_REAL, 2147483647, nullptr},
        {"push.s \"-12abc\"\nconv.s.i", VALUE_REAL, -12, nullptr},
        {"push.s \"2.25\"\nconv.s.d", VALUE_REAL, 2.25, nullptr},
        {"push.l 4294967297\nconv.l.i", VALUE_REAL, 1, nullptr},
        {"push.e -3\nconv.i.l", VALUE_REAL, -3, nullptr},
        {"push.e 0\nconv.i.b", VALUE_REAL, 0, nullptr},
        {"push.e 7\nconv.i.v", VALUE_REAL, 7, nullptr},
        {"push.b true\nconv.b.d", VALUE_REAL, 1, nullptr},
        {"push.d 1.5\nconv.d.s", VALUE_STRING, 0, "1.5"},
        {"push.e -4\nconv.i.s", VALUE_STRING, 0, "-4"},
        {"push.l 5000000000\nconv.l.s", VALUE_STRING, 0, "5000000000"},
        {"push.b false\nconv.b.s", VALUE_STRING, 0, "false"},
        {"push.s \"x\"\nconv.s.v", VALUE_STRING, 0, "x"},
        {"push.v self.undefinedThing\nconv.v.s", VALUE_STRING, 0, "0"},
        {"push.s \"6\"\nconv.s.v\nconv.v.i", VALUE_REAL, 6, nullptr},
    };
    Code_Variable_GetId("undefinedThing"); // names are kept for the process
    Run("exit\n");                         // and the first run's stack block
    int64_t blocks = MemoryManager::BlocksInUse();
    for (const ConvCase& c : cases) {
        // The rows carry no final newline, so it is added here. Passing self matters for the row
        // that reads self.undefinedThing.
        ScriptValue result = Run(std::string(c.source) + "\n", self);
        EXPECT_EQ(result.Kind(), c.kind) << c.source;
        if (c.kind == VALUE_REAL)
            EXPECT_EQ(result.real, c.real) << c.source;
        else
            EXPECT_STREQ(result.str, c.text) << c.source;
        // Text results belong to this loop; one left unreleased would make the block count below
        // differ.
        ReleaseValue(&result);
    }
    EXPECT_FALSE(errors.Saw("ERROR"));
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks) << "every text read was freed";

    const char* failing[] = {"call vm_new_array, 0\nconv.v.d\n", "push.e 1\nconv.i.e\n"};
    const char* reports[] = {"illegal array use", "DoConv :: Execution Error"};
    // The two arrays are matched by position and the bound is written out, so a new failing source
    // needs its report at the same index and a larger bound.
    for (int i = 0; i < 2; i++) {
        errors.Clear();
        Run(failing[i]);
        EXPECT_TRUE(errors.Saw(reports[i])) << failing[i];
    }
}

// with (target) { vm_record() } and what self and other are after it.
std::string WithLoopSource(const std::string& target)
{
    // pushenv jumps to popenv when there is nothing to iterate, so the body is skipped. popenv
    // goes back to start while instances remain; otherwise it restores self and other and falls
    // through to the last vm_record. That call adds one record after the loop, whatever the target
    // was.
    return "push.i " + target +
           "\npushenv next\nstart:\ncall vm_record, 0\npopz.v\nnext:\npopenv start\n"
           "call vm_record, 0\npopz.v\n";
}

TEST_F(VmFixture, WithLoopsRunTheirInstancesInTheirOrder)
{
    world.AddObject(1);
    world.AddObject(2);
    world.AddInstance(200001, 1);
    world.AddInstance(200002, 1);
    world.AddInstance(200003, 2);
    world.AddInstance(200004, 2);
    world.AddInstance(200005, 2);
    // The caller belongs to neither looped object, so its id among the records can only come from
    // the call after the loop or from a target that names it.
    CInstance* caller = world.AddInstance(100009, 0);

    // The fixture's self, 100001, is passed as other here, which lets the checks tell the loop's
    // other from the caller's.
    Run(WithLoopSource("1"), caller, self);
    EXPECT_EQ(RecordedSelves(), (std::vector<int32_t>{200001, 200002, 100009})) << "two: first, then second";
    EXPECT_EQ(records[0].other, 100009) << "other is the caller";
    // Index 2 is the record after the two passes, where popenv has to have restored both
    // instances.
    EXPECT_EQ(records[2].other, 100001) << "other is back after the loop";

    records.clear();
    Run(WithLoopSource("2"), caller, self);
    // The order depends on the number of instances: two run in the order they were added, three
    // run in reverse.
    EXPECT_EQ(RecordedSelves(), (std::vector<int32_t>{200005, 200004, 200003, 100009})) << "three: last first";

    records.clear();
    Run(WithLoopSource("-4"), caller, self);
    EXPECT_EQ(RecordedSelves(), (std::vector<int32_t>{100009})) << "noone: the body never runs";
    EXPECT_EQ(records[0].other, 100001);

    records.clear();
    Run(WithLoopSource("-2"), caller, self);
    EXPECT_EQ(RecordedSelves(), (std::vector<int32_t>{100001, 100009})) << "with (other) swaps self and other";
    // Inside the body the caller, 100009, has become other; the next check sees the exchange
    // undone.
    EXPECT_EQ(records[0].other, 100009);
    EXPECT_EQ(records[1].other, 100001);

    records.clear();
    Run(WithLoopSource("200004"), caller, self);
    EXPECT_EQ(RecordedSelves(), (std::vector<int32_t>{200004, 100009}));
    records.clear();
    Run(WithLoopSource("-3"), caller, self);
    // The five instances of objects 1 and 2, the fixture's self and the caller make 7 passes, and
    // the call after the loop adds the eighth record.
    EXPECT_EQ(RecordedSelves().size(), 8u) << "all: every active instance, then the caller";
}

TEST_F(VmFixture, ABreakOutOfAWithLeavesAtOnce)
{
    world.AddObject(3);
    for (int32_t id = 300001; id <= 300005; id++)
        world.AddInstance(id, 3);
    Run("exit\n");
    // Counted after the instances exist and the stack block is allocated, so only what the loop
    // itself leaves behind can change it.
    int64_t blocks = MemoryManager::BlocksInUse();
    // The body jumps to end, where popenv break drops the with-record without moving to the next
    // instance. The normal way out has to branch over it to after, because by then popenv start
    // has already removed the record.
    Run("push.e 3\npushenv next\nstart:\ncall vm_record, 0\npopz.v\nb end\nnext:\npopenv start\nb after\n"
        "end:\npopenv break\nafter:\ncall vm_record, 0\npopz.v\n",
        self, nullptr);
    // Five instances run last first, so the single pass is 300005.
    EXPECT_EQ(RecordedSelves(), (std::vector<int32_t>{300005, 100001})) << "one pass, then self is back";
    // The run was given no other instance, which is recorded as -1.
    EXPECT_EQ(records[1].other, -1) << "and other";
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks) << "the instance array is freed";
}

TEST_F(VmFixture, WithTargetsThatCannotIterateReport)
{
    // -5 is global and -7 is local; neither stands for instances. The body is empty because the
    // report comes from pushenv itself.
    Run("push.e -5\npushenv n\ns:\nn:\npopenv s\n", self);
    EXPECT_TRUE(errors.Saw("Cannot use global in with statement"));
    errors.Clear();
    Run("push.e -7\npushenv n\ns:\nn:\npopenv s\n", self);
    EXPECT_TRUE(errors.Saw("Cannot use local in with statement"));
}

TEST_F(VmFixture, AnExitInsideAWithFreesItsRecord)
{
    world.AddObject(4);
    for (int32_t id = 400001; id <= 400004; id++)
        world.AddInstance(id, 4);
    Run("exit\n");
    int64_t blocks = MemoryManager::BlocksInUse();
    // The exit leaves in the first pass, so popenv is not reached and ending the run has to free
    // the loop's instance array.
    Run("push.e 4\npushenv next\nstart:\nexit\nnext:\npopenv start\n", self);
    EXPECT_EQ(MemoryManager::BlocksInUse(), blocks);
}

} // namespace
