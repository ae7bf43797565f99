// The dispatch loop: the forms it does in place (pushes, locals and
// argument registers, elements of local arrays, whole variables of self and
// the globals, number arithmetic and comparisons, branches, script calls
// and returns) give what the handlers give. Every program runs twice,
// from its decoded form and, with a debugger poll installed, through the
// handlers one word at a time; both runs must meet the row's expectation
// and report the same.
#include "VmFixture.h"

#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>

namespace {

// A script answering 1 when argument0, read through `target`, is below 2,
// else 0: the argument is compared and branched on.
std::string LessThanTwo(const std::string& target)
{
    return "push.v " + target +
           ".argument0\npush.e 2\nslt.i.v\nbf big\npush.e 1\nconv.i.v\nret.v\n"
           "big:\npush.e 0\nconv.i.v\nret.v\n";
}

using test::VmFixture;

using test::VmCase;

// A poll that does nothing: while it is installed every instruction goes
// through its handler.
void NoPoll(VmContext*) {}

class DispatchFixture : public VmFixture
{
protected:
    // Checks a case run from the decoded form or through the handlers;
    // answers what it reported.
    std::string CheckWay(const VmCase& c, bool handlers)
    {
        VmDebugHooks.poll = handlers ? NoPoll : NullVmDebug_Poll;
        std::string reported = Check(c, handlers ? " (handlers)" : " (decoded)");
        VmDebugHooks.poll = NullVmDebug_Poll;
        return reported;
    }

    // Checks every case both ways; every list of locals went back.
    template <size_t N> void CheckEveryWay(const VmCase (&cases)[N])
    {
        for (const VmCase& c : cases)
            test::Assemble(c.source);
        for (const VmCase& c : cases)
            EXPECT_EQ(CheckWay(c, false), CheckWay(c, true)) << c.source;
        EXPECT_EQ(VmLocalListsInUse(), 0);
    }

    // Checks every case both ways; every text and array the cases made
    // and left to no variable was freed once.
    template <size_t N> void CheckEveryWayFreeingAll(const VmCase (&cases)[N])
    {
        // The names and texts of the programs enter their tables once.
        for (const VmCase& c : cases)
            test::Assemble(c.source);
        Run("exit\n"); // the first run's stack block is kept for the next
        int64_t blocks = MemoryManager::BlocksInUse();
        for (const VmCase& c : cases)
            EXPECT_EQ(CheckWay(c, false), CheckWay(c, true)) << c.source;
        EXPECT_EQ(MemoryManager::BlocksInUse(), blocks) << "every text and array was freed once";
        EXPECT_EQ(VmLocalListsInUse(), 0);
    }
};

TEST_F(DispatchFixture, TheDecodedLoopGivesWhatTheHandlersGive)
{
    using namespace test::cases;

    test::VmTestGame game;
    // 100000: fib(argument0).
    game.AddScript("fib", game.AddCode("script_fib", test::VM_FIB_SCRIPT));
    // 100001: answers its argument.
    game.AddScript("echo", game.AddCode("script_echo", "push.v self.argument0\nret.v\n"));
    // 100002: stores a text into its own argument1 and answers it.
    game.AddScript(
        "store",
        game.AddCode("script_store", "push.s \"z\"\nconv.s.v\npop.v.v self.argument1\npush.v self.argument1\nret.v\n"));
    // 100003: calls the two above (echo with three arguments), then answers
    // its own argument1 and argument2 (never passed to it) added.
    game.AddScript("keep", game.AddCode("script_keep", R"(
        push.e 9
        conv.i.v
        call 100002, 1
        popz.v
        push.e 9
        conv.i.v
        push.e 8
        conv.i.v
        push.e 7
        conv.i.v
        call 100001, 3
        popz.v
        push.v self.argument1
        push.v self.argument2
        add.v.v
        ret.v
    )"));
    // 100004: exit inside a script.
    game.AddScript("leave", game.AddCode("script_leave", "push.e 4\nconv.i.v\nexit\n"));
    // 100005: 1 when argument0 is below 2, else 0 (an argument compared and
    // branched on, done as one).
    game.AddScript("less", game.AddCode("script_less", LessThanTwo("self")));
    // 100006: argument0 less 1 (done as one).
    game.AddScript("minus", game.AddCode("script_minus", "push.v self.argument0\npush.e 1\nsub.i.v\nret.v\n"));
    // 100007: its own local array, named only through the stack: 7 stored
    // and read back.
    game.AddScript("stacklocal", game.AddCode("script_stacklocal", "push.e 7\nconv.i.v\npush.e -7\npush.e 0\n"
                                                                   "pop.v.v stack.a[]\npush.e -7\npush.e 0\n"
                                                                   "push.v stack.a[]\nret.v\n"));
    // 100008: called with one argument, calls the one storing a text into
    // its argument1, then answers its own argument0 and argument1 (never
    // passed to it, so Real 0 again after the call) added.
    game.AddScript("keepone", game.AddCode("script_keepone", "push.e 9\nconv.i.v\ncall 100002, 1\npopz.v\n"
                                                             "push.v self.argument0\npush.v self.argument1\n"
                                                             "add.v.v\nret.v\n"));
    ASSERT_TRUE(game.Load());

    const VmCase cases[] = {
        // Pushes and number arithmetic.
        Real("push.e -5\npush.i 40000\nadd.i.i\nconv.i.v", 39995),
        Real("push.i 2147483647\npush.e 1\nadd.i.i\nconv.i.v", -2147483648.0),
        Real("push.e 6\npush.e -7\nmul.i.i\nconv.i.v", -42),
        Real("push.d 2.5\npush.e 3\nsub.i.d\nconv.d.v", -0.5),
        Real("push.l 5000000000\nconv.l.v", 5000000000.0),
        Real("push.b true\nconv.b.v", 1),
        Real("push.d 1.5\nconv.d.v\npush.d 4\nconv.d.v\nmul.v.v", 6),
        Real("push.d 1.5\nconv.d.v\npush.e 4\nsub.i.v", -2.5),
        Real("push.d 1.5\npush.e 4\nconv.i.v\nadd.v.d", 5.5),
        // Variables of other kinds take the handlers' way.
        Int32("push.e 3\nconv.i.v\ncall vm_int32, 1\npush.e 4\nadd.i.v", 7),
        Real("push.e 3\nconv.i.v\ncall vm_int32, 1\npush.d 0.5\nconv.d.v\nadd.v.v", 3.5),
        Error("push.s \"a\"\nconv.s.v\npush.e 1\nsub.i.v", "DoSub :: Execution Engine - Cannot operate on string type"),
        Error("call vm_undefined, 0\npush.e 1\nadd.i.v", "undefined value"),
        // Comparisons.
        Real("push.d 0.1\npush.d 0.2\nadd.d.d\nconv.d.v\npush.d 0.3\nconv.d.v\nseq.v.v\nconv.b.v", 1),
        Real("push.e 2\nconv.i.v\npush.e 3\nslt.i.v\nconv.b.v", 1),
        Real("push.e 3\npush.e 3\nsge.i.i\nconv.b.v", 1),
        Real("push.d 1\npush.d 1.00000000001\nsgt.d.d\nconv.b.v", 0),
        Real("call vm_undefined, 0\npush.e 0\nseq.i.v\nconv.b.v", 0),
        Real("push.s \"a\"\nconv.s.v\npush.s \"a\"\nconv.s.v\nseq.v.v\nconv.b.v", 1),
        // Locals: numbers, texts moved in and released, missing ones.
        Real("push.e 7\npop.v.i local.x\npush.d 1.5\npop.v.d local.y\npush.v local.x\npush.v local.y\nmul.v.v", 10.5),
        Text("push.s \"ab\"\npop.v.s local.t\npush.v local.t\npush.s \"c\"\nadd.s.v", "abc"),
        Text("push.s \"ab\"\nconv.s.v\npop.v.v local.t\npush.v local.t", "ab"),
        Real("push.s \"ab\"\nconv.s.v\npop.v.v local.t\npush.e 3\nconv.i.v\npop.v.v local.t\npush.v local.t", 3),
        Real("push.v local.never", 0),
        // Branches.
        Real("push.e 0\npop.v.i local.i\nloop:\npush.v local.i\npush.e 10\nslt.i.v\nbf done\npush.v local.i\npush.e 1\n"
             "add.i.v\npop.v.v local.i\nb loop\ndone:\npush.v local.i",
             10),
        // Loop steps followed by the jump back: storing into another local
        // than the one read, the head comparing that local (i = k + 1,
        // five passes); the head comparing a local the step did not store
        // (j counted in the body, i stepped by 2: three passes); counting
        // down with sub and sgt (10, 7, 4, 1).
        Real("push.e 0\npop.v.i local.i\nloop:\npush.v local.i\npush.e 5\nslt.i.v\nbf done\npush.v local.i\n"
             "pop.v.v local.k\npush.v local.k\npush.e 1\nadd.i.v\npop.v.v local.i\nb loop\ndone:\npush.v local.k\n"
             "push.e 10\nmul.i.v\npush.v local.i\nadd.v.v",
             45),
        Real("push.e 0\npop.v.i local.i\npush.e 0\npop.v.i local.j\nloop:\npush.v local.j\npush.e 3\nslt.i.v\n"
             "bf done\npush.v local.j\npush.e 1\nadd.i.v\npop.v.v local.j\npush.v local.i\npush.e 2\nadd.i.v\n"
             "pop.v.v local.i\nb loop\ndone:\npush.v local.i",
             6),
        Real("push.e 10\npop.v.i local.i\npush.e 0\npop.v.i local.s\nloop:\npush.v local.i\npush.e 0\nsgt.i.v\n"
             "bf done\npush.v local.s\npush.e 1\nadd.i.v\npop.v.v local.s\npush.v local.i\npush.e 3\nsub.i.v\n"
             "pop.v.v local.i\nb loop\ndone:\npush.v local.s\npush.e 100\nmul.i.v\npush.v local.i\nadd.v.v",
             398),
        Real("push.e 1\nconv.i.b\nbt yes\npush.e 5\nconv.i.v\nexit\nyes:\npush.e 6\nconv.i.v", 6),
        Real("push.e 0\nconv.i.b\nbt yes\npush.e 5\nconv.i.v\nexit\nyes:\npush.e 6\nconv.i.v", 5),
        // Conversions and discards.
        Real("push.d 2.9\nconv.d.v\nconv.v.i\nconv.i.v", 2),
        Real("push.d -2.9\nconv.d.v\nconv.v.i\nconv.i.v", -2),
        Real("push.d 1e10\nconv.d.v\nconv.v.i\nconv.i.v", -2147483648.0),
        Real("push.s \"12\"\nconv.s.v\nconv.v.i\nconv.i.v", 12),
        Real("push.e 1\nconv.i.v\npush.s \"x\"\nconv.s.v\npopz.v", 1),
        Real("push.e 1\nconv.i.v\npush.d 1\npopz.d\npush.e 2\npopz.i", 1),
        // The stack-swap pop has no operand, even as the block's last word.
        Real("push.e 1\npush.e 2\npop.e.i 1", 1),
        // Elements of local arrays.
        Real("push.e 10\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 20\nconv.i.v\npush.e 1\npop.v.v local.a[]\n"
             "push.e 1\npush.v local.a[]",
             20),
        Real("push.e 10\nconv.i.v\npush.i 32001\npop.v.v local.a[]\npush.i 32001\npush.v local.a[]", 10),
        Text("push.s \"q\"\nconv.s.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npush.v local.a[]", "q"),
        Error("push.e 10\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 5\npush.v local.a[]",
              "Push :: Execution Error - Variable Index [0,5] out of range [1,1]"),
        Error("push.e 10\nconv.i.v\npush.e -1\npop.v.v local.a[]", "Pop :: Execution Error - Variable Index"),
        Error("push.e 1\npop.v.i local.n\npush.e 0\npush.v local.n[]", "not an array"),
        // Stores into a row's spare room (a[0..7], then a[10]): the elements
        // between read as Real 0.
        Real("push.e 0\npop.v.i local.i\nfill:\npush.v local.i\npush.e 8\nslt.i.v\nbf filled\npush.v local.i\n"
             "push.v local.i\nconv.v.i\npop.v.v local.a[]\npush.v local.i\npush.e 1\nadd.i.v\npop.v.v local.i\n"
             "b fill\nfilled:\npush.e 5\nconv.i.v\npush.e 10\npop.v.v local.a[]\npush.e 9\npush.v local.a[]\n"
             "push.e 10\npush.v local.a[]\nadd.v.v\npush.e 7\npush.v local.a[]\nadd.v.v",
             12),
        // An element at a local's index, done as one where the local is a
        // Real: a fraction cut, a negative index, one past the end, and an
        // index local that is a text or missing.
        Real("push.d 1.7\npop.v.d local.i\npush.e 5\nconv.i.v\npush.v local.i\nconv.v.i\npop.v.v local.a[]\n"
             "push.v local.i\nconv.v.i\npush.v local.a[]",
             5),
        Error("push.e -1\npop.v.i local.i\npush.e 5\nconv.i.v\npush.v local.i\nconv.v.i\npop.v.v local.a[]",
              "Pop :: Execution Error - Variable Index"),
        Error("push.e 1\npop.v.i local.i\npush.e 5\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.v local.i\n"
              "conv.v.i\npush.v local.a[]",
              "Push :: Execution Error - Variable Index [0,1] out of range [1,1]"),
        Real("push.s \"1\"\npop.v.s local.i\npush.e 5\nconv.i.v\npush.v local.i\nconv.v.i\npop.v.v local.a[]\n"
             "push.e 1\npush.v local.a[]\npush.v local.i\nconv.v.i\npush.v local.a[]\nadd.v.v",
             10),
        Real("push.e 3\nconv.i.v\npush.v local.i\nconv.v.i\npop.v.v local.a[]\npush.v local.i\nconv.v.i\n"
             "push.v local.a[]",
             3),
        Real("push.e 2\npop.v.i local.i\npush.s \"t\"\nconv.s.v\npush.v local.i\nconv.v.i\npop.v.v local.a[]\n"
             "push.e 4\nconv.i.v\npush.v local.i\nconv.v.i\npop.v.v local.a[]\npush.v local.i\nconv.v.i\n"
             "push.v local.a[]",
             4),
        // `a[i] = x`, done as one where x copies as bytes and i is a Real:
        // a fraction cut, x a text, a negative index, and x missing.
        Real("push.d 1.7\npop.v.d local.i\npush.e 6\npop.v.i local.x\npush.v local.x\npush.v local.i\nconv.v.i\n"
             "pop.v.v local.a[]\npush.e 1\npush.v local.a[]",
             6),
        Text("push.s \"t\"\npop.v.s local.x\npush.e 0\npop.v.i local.i\npush.v local.x\npush.v local.i\nconv.v.i\n"
             "pop.v.v local.a[]\npush.e 0\npush.v local.a[]",
             "t"),
        Error("push.e -1\npop.v.i local.i\npush.e 6\npop.v.i local.x\npush.v local.x\npush.v local.i\nconv.v.i\n"
              "pop.v.v local.a[]",
              "Pop :: Execution Error - Variable Index"),
        Real("push.e 2\npop.v.i local.i\npush.v local.none\npush.v local.i\nconv.v.i\npop.v.v local.a[]\npush.e 2\n"
             "push.v local.a[]",
             0),
        // `y = x op a[i]`, done as one where x, i and the element are Reals.
        Real("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.e 5\npop.v.i "
             "local.s\npush.v local.s\npush.v local.i\nconv.v.i\npush.v local.a[]\n"
             "sub.v.v\npop.v.v local.s\npush.v local.s",
             3),
        Real("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.e 5\npop.v.i "
             "local.s\npush.v local.s\npush.v local.i\nconv.v.i\npush.v local.a[]\n"
             "mul.v.v\npop.v.v local.y\npush.v local.y\npush.v local.s\nadd.v.v",
             15),
        Text("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.s \"x\"\npop.v.s "
             "local.s\npush.s \"y\"\nconv.s.v\npush.e 0\npop.v.v local.a[]\n"
             "push.v local.s\npush.v local.i\nconv.v.i\npush.v local.a[]\nadd.v.v\npop.v.v local.s\npush.v local.s",
             "xy"),
        Error("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.e 5\npop.v.i "
              "local.s\npush.s \"y\"\nconv.s.v\npush.e 0\npop.v.v local.a[]\n"
              "push.v local.s\npush.v local.i\nconv.v.i\npush.v local.a[]\nadd.v.v\npop.v.v local.s",
              "DoAdd"),
        Real("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.e 5\npop.v.i "
             "local.s\npush.s \"0\"\npop.v.s local.i\npush.v local.s\npush.v local.i\n"
             "conv.v.i\npush.v local.a[]\nadd.v.v\npop.v.v local.s\npush.v local.s",
             7),
        Error("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.e 5\npop.v.i "
              "local.s\npush.e 3\npop.v.i local.i\npush.v local.s\npush.v local.i\n"
              "conv.v.i\npush.v local.a[]\nadd.v.v\npop.v.v local.s",
              "out of range"),
        // A number over a text element frees the text.
        Real("push.s \"q\"\nconv.s.v\npush.e 0\npop.v.v local.a[]\npush.e 3\nconv.i.v\npush.e 0\npop.v.v local.a[]\n"
             "push.e 0\npush.v local.a[]",
             3),
        // Script calls, returns and the argument registers.
        Real("push.e 10\nconv.i.v\ncall 100000, 1", 55),
        Text("push.s \"hi\"\nconv.s.v\ncall 100001, 1", "hi"),
        Real("push.e 2\nconv.i.v\npush.e 1\nconv.i.v\ncall 100003, 2", 2),
        Real("call 100004, 0", 0),
        Real("push.e 5\nconv.i.v\ncall 100008, 1", 5),
        Real("call 100008, 0", 0),
        Real("push.e 4\nconv.i.v\nret.v", 4),
        // Each script has locals of its own, whether it names them or not.
        Real("push.e 5\nconv.i.v\npush.e 0\npop.v.v local.a[]\ncall 100007, 0\npush.e 0\npush.v local.a[]\nadd.v.v",
             12),
        Real("push.e 5\nconv.i.v\npop.v.v local.x\npush.e 2\nconv.i.v\ncall 100001, 1\npush.v local.x\nadd.v.v", 7),
        // An argument against an integer, done as one where it is a Real.
        Real("push.e 1\nconv.i.v\ncall 100005, 1", 1),
        Real("push.e 5\nconv.i.v\ncall 100005, 1", 0),
        Real("push.e 1\nconv.i.v\ncall vm_int32, 1\ncall 100005, 1", 1),
        Error("push.s \"a\"\nconv.s.v\ncall 100005, 1", "DoSet :: Invalid comparison type"),
        Real("push.e 5\nconv.i.v\ncall 100006, 1", 4),
        Int32("push.e 5\nconv.i.v\ncall vm_int32, 1\ncall 100006, 1", 4),
        Error("push.s \"a\"\nconv.s.v\ncall 100006, 1", "DoSub :: Execution Engine - Cannot operate on string type"),
        // A local against an integer, and local = local op integer, done as
        // one where the local is a Real.
        Error("push.s \"a\"\npop.v.s local.t\npush.v local.t\npush.e 1\nslt.i.v\nbf no\nno:\npush.e 1\nconv.i.v",
              "DoSet :: Invalid comparison type"),
        Int32("push.e 3\nconv.i.v\ncall vm_int32, 1\npop.v.v local.n\npush.v local.n\npush.e 1\nadd.i.v\n"
              "pop.v.v local.m\npush.v local.m",
              4),
        Real("push.v local.none\npush.e 1\nsub.i.v\npop.v.v local.z\npush.v local.z", -1),
        Real("push.s \"a\"\npop.v.s local.w\npush.e 2\npop.v.i local.k\npush.v local.k\npush.e 3\nmul.i.v\n"
             "pop.v.v local.w\npush.v local.w",
             6),
        // A branch into the middle of such a run.
        Real("push.e 7\nconv.i.v\npush.e 1\nconv.i.b\nbt mid\npopz.v\npush.v self.argument0\nmid:\npush.e 2\n"
             "slt.i.v\nbf no\npush.e 1\nconv.i.v\nexit\nno:\npush.e 2\nconv.i.v",
             2),
    };
    CheckEveryWayFreeingAll(cases);
}

// A script's argument with an integer added or taken away gives what the
// handlers give, down to the sign of a zero: x - 0 keeps x = -0 as it is,
// x + 0 makes it +0; and the least integer taken away is added exactly.
TEST_F(DispatchFixture, AnArgumentPlusOrMinusAnIntegerGivesWhatTheHandlersGive)
{
    test::VmTestGame game;
    auto addScript = [&game](const char* name, const char* number, const char* operation) {
        std::string source = std::string("push.v self.argument0\n") + number + "\n" + operation + "\nret.v\n";
        game.AddScript(name, game.AddCode(std::string("script_") + name, source));
    };
    addScript("plus3", "push.e 3", "add.i.v");                // 100000
    addScript("minus0", "push.e 0", "sub.i.v");               // 100001
    addScript("plus0", "push.e 0", "add.i.v");                // 100002
    addScript("minusleast", "push.i -2147483648", "sub.i.v"); // 100003
    addScript("minusnegative", "push.i -7", "sub.i.v");       // 100004
    addScript("times0", "push.e 0", "mul.i.v");               // 100005
    ASSERT_TRUE(game.Load());

    struct Row
    {
        const char* source;
        double expected;
    };
    const Row rows[] = {
        {"push.d 1.5\nconv.d.v\ncall 100000, 1", 4.5},        {"push.d -0.0\nconv.d.v\ncall 100001, 1", -0.0},
        {"push.d 0\nconv.d.v\ncall 100001, 1", 0.0},          {"push.d -0.0\nconv.d.v\ncall 100002, 1", 0.0},
        {"push.e 1\nconv.i.v\ncall 100003, 1", 2147483649.0}, {"push.e 1\nconv.i.v\ncall 100004, 1", 8.0},
        {"push.e -5\nconv.i.v\ncall 100005, 1", -0.0},
    };
    for (bool handlers : {false, true}) {
        VmDebugHooks.poll = handlers ? NoPoll : NullVmDebug_Poll;
        for (const Row& row : rows) {
            double value = RunReal(row.source, self);
            EXPECT_EQ(value, row.expected) << row.source << (handlers ? " (handlers)" : " (decoded)");
            EXPECT_EQ(std::signbit(value), std::signbit(row.expected))
                << row.source << (handlers ? " (handlers)" : " (decoded)");
        }
        VmDebugHooks.poll = NullVmDebug_Poll;
    }
}

// The forms the compiler writes: a script's arguments read with the
// default target (-6), and elements whose instance is on the stack (the
// instance code, then the index).
TEST_F(DispatchFixture, TheCompilersFormsGiveWhatTheHandlersGive)
{
    using namespace test::cases;

    test::VmTestGame game;
    // 100000: answers its argument.
    game.AddScript("echo", game.AddCode("script_echo", "push.v -6.argument0\nret.v\n"));
    // 100001: 1 when argument0 is below 2, else 0 (compared and branched on).
    game.AddScript("less", game.AddCode("script_less", LessThanTwo("-6")));
    // 100002: argument0 less 1.
    game.AddScript("minus", game.AddCode("script_minus", "push.v -6.argument0\npush.e 1\nsub.i.v\nret.v\n"));
    ASSERT_TRUE(game.Load());

    const VmCase cases[] = {
        // Arguments read with the default target.
        Real("push.e 6\nconv.i.v\ncall 100000, 1", 6),
        Text("push.s \"hi\"\nconv.s.v\ncall 100000, 1", "hi"),
        Real("push.e 1\nconv.i.v\ncall 100001, 1", 1),
        Real("push.e 5\nconv.i.v\ncall 100001, 1", 0),
        Error("push.s \"a\"\nconv.s.v\ncall 100001, 1", "DoSet :: Invalid comparison type"),
        Real("push.e 5\nconv.i.v\ncall 100002, 1", 4),
        Int32("push.e 5\nconv.i.v\ncall vm_int32, 1\ncall 100002, 1", 4),
        Error("push.s \"a\"\nconv.s.v\ncall 100002, 1", "DoSub :: Execution Engine - Cannot operate on string type"),
        // A variable of self that is no argument, with the default target.
        Real("push.e 3\npop.v.i -6.n\npush.v -6.n", 3),
        // Elements of locals with the instance on the stack, read back in
        // either form.
        Real("push.e 10\nconv.i.v\npush.e -7\npush.e 0\npop.v.v stack.a[]\npush.e 20\nconv.i.v\npush.e -7\n"
             "push.e 1\npop.v.v stack.a[]\npush.e -7\npush.e 1\npush.v stack.a[]\npush.e 0\npush.v local.a[]\n"
             "add.v.v",
             30),
        Real("push.e 10\nconv.i.v\npush.e -7\npush.i 32001\npop.v.v stack.a[]\npush.e -7\npush.i 32001\n"
             "push.v stack.a[]",
             10),
        Text("push.s \"q\"\nconv.s.v\npush.e -7\npush.e 0\npop.v.v stack.a[]\npush.e -7\npush.e 0\npush.v stack.a[]",
             "q"),
        Real("push.s \"q\"\nconv.s.v\npush.e -7\npush.e 0\npop.v.v stack.a[]\npush.e 3\nconv.i.v\npush.e -7\n"
             "push.e 0\npop.v.v stack.a[]\npush.e -7\npush.e 0\npush.v stack.a[]",
             3),
        Error("push.e 10\nconv.i.v\npush.e -7\npush.e 0\npop.v.v stack.a[]\npush.e -7\npush.e 5\npush.v stack.a[]",
              "Push :: Execution Error - Variable Index [0,5] out of range [1,1]"),
        Error("push.e 10\nconv.i.v\npush.e -7\npush.e -1\npop.v.v stack.a[]",
              "Pop :: Execution Error - Variable Index"),
        Error("push.e 1\npop.v.i local.n\npush.e -7\npush.e 0\npush.v stack.n[]", "not an array"),
        // An element at a local's index, the instance on the stack: done as
        // one where the local is a Real.
        Real("push.d 1.7\npop.v.d local.i\npush.e 5\nconv.i.v\npush.e -7\npush.v local.i\nconv.v.i\n"
             "pop.v.v stack.a[]\npush.e -7\npush.v local.i\nconv.v.i\npush.v stack.a[]",
             5),
        Error("push.e -1\npop.v.i local.i\npush.e 5\nconv.i.v\npush.e -7\npush.v local.i\nconv.v.i\n"
              "pop.v.v stack.a[]",
              "Pop :: Execution Error - Variable Index"),
        Error("push.e 1\npop.v.i local.i\npush.e 5\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e -7\n"
              "push.v local.i\nconv.v.i\npush.v stack.a[]",
              "Push :: Execution Error - Variable Index [0,1] out of range [1,1]"),
        Real("push.s \"1\"\npop.v.s local.i\npush.e 5\nconv.i.v\npush.e -7\npush.v local.i\nconv.v.i\n"
             "pop.v.v stack.a[]\npush.e -7\npush.v local.i\nconv.v.i\npush.v stack.a[]",
             5),
        Real("push.e 3\nconv.i.v\npush.e -7\npush.v local.i\nconv.v.i\npop.v.v stack.a[]\npush.e -7\n"
             "push.v local.i\nconv.v.i\npush.v stack.a[]",
             3),
        // `a[i] = x` with the instance on the stack.
        Real("push.d 1.7\npop.v.d local.i\npush.e 6\npop.v.i local.x\npush.v local.x\npush.e -7\npush.v local.i\n"
             "conv.v.i\npop.v.v stack.a[]\npush.e -7\npush.e 1\npush.v stack.a[]",
             6),
        Text("push.s \"t\"\npop.v.s local.x\npush.e 0\npop.v.i local.i\npush.v local.x\npush.e -7\npush.v local.i\n"
             "conv.v.i\npop.v.v stack.a[]\npush.e 0\npush.v local.a[]",
             "t"),
        Error("push.e -1\npop.v.i local.i\npush.e 6\npop.v.i local.x\npush.v local.x\npush.e -7\npush.v local.i\n"
              "conv.v.i\npop.v.v stack.a[]",
              "Pop :: Execution Error - Variable Index"),
        // `y = x op a[i]` with the instance on the stack.
        Real("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.e 5\npop.v.i "
             "local.s\npush.v local.s\npush.e -7\npush.v local.i\nconv.v.i\n"
             "push.v stack.a[]\nadd.v.v\npop.v.v local.s\npush.v local.s",
             7),
        Real("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.s \"0\"\npop.v.s "
             "local.i\npush.e 5\npop.v.i local.s\npush.v local.s\npush.e -7\n"
             "push.v local.i\nconv.v.i\npush.v stack.a[]\nsub.v.v\npop.v.v local.s\npush.v local.s",
             3),
        Error("push.e 2\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.e 0\npop.v.i local.i\npush.e 5\npop.v.i "
              "local.s\npush.s \"y\"\nconv.s.v\npush.e 0\npop.v.v local.a[]\n"
              "push.v local.s\npush.e -7\npush.v local.i\nconv.v.i\npush.v stack.a[]\nadd.v.v\npop.v.v local.s",
              "DoAdd"),
        // Elements of other instances with the instance on the stack take
        // the handlers' way, and are not the local of the same name.
        Real("push.e 3\nconv.i.v\npush.e -1\npush.e 0\npop.v.v stack.a[]\npush.e 4\nconv.i.v\npush.e -7\n"
             "push.e 0\npop.v.v stack.a[]\npush.e -6\npush.e 0\npush.v stack.a[]\npush.e -7\npush.e 0\n"
             "push.v stack.a[]\nmul.v.v",
             12),
        // The array program as compiled, over 8 elements: a[i] = i, then
        // the sum of a[i].
        Real("push.e 0\npop.v.i local.i\nfill:\npush.v local.i\npush.e 8\nslt.i.v\nbf filled\npush.v local.i\n"
             "push.e -7\npush.v local.i\nconv.v.i\npop.v.v stack.a[]\npush.v local.i\npush.e 1\nadd.i.v\n"
             "pop.v.v local.i\nb fill\nfilled:\npush.e 0\npop.v.i local.s\npush.e 0\npop.v.i local.i\nsum:\n"
             "push.v local.i\npush.e 8\nslt.i.v\nbf done\npush.v local.s\npush.e -7\npush.v local.i\nconv.v.i\n"
             "push.v stack.a[]\nadd.v.v\npop.v.v local.s\npush.v local.i\npush.e 1\nadd.i.v\npop.v.v local.i\n"
             "b sum\ndone:\npush.v local.s",
             28),
    };
    CheckEveryWay(cases);
}

// A run on an element at a local's index keeps the nodes it found its
// locals at, for as long as the locals are the list it found them in, not
// cleared since. The same records run here under lists of other shapes: a
// recursive call's, a later call's list taken from the pool again with its
// locals made in another order (the nodes of the first call's locals then
// hold others of the same kinds), a list with a local made after the
// first pass, inside a with block, and after a run stopped by an error.
TEST_F(DispatchFixture, AnElementRunFindsItsLocalsAgainWhenTheLocalsChange)
{
    using namespace test::cases;

    test::VmTestGame game;
    // 100000, shape(k): makes t first when k > 0, then i = k, x = 10 k,
    // a[i] = x and s = 1 + a[i]; answers s.
    game.AddScript("shape", game.AddCode("script_shape",
                                         "push.v -6.argument0\npush.e 0\nsgt.i.v\nbf plain\npush.e 7\n"
                                         "pop.v.i local.t\nplain:\npush.v -6.argument0\npop.v.v local.i\n"
                                         "push.v -6.argument0\npush.e 10\nmul.i.v\npop.v.v local.x\n"
                                         "push.v local.x\npush.e -7\npush.v local.i\nconv.v.i\npop.v.v stack.a[]\n"
                                         "push.e 1\npop.v.i local.s\npush.v local.s\npush.e -7\npush.v local.i\n"
                                         "conv.v.i\npush.v stack.a[]\nadd.v.v\npop.v.v local.s\npush.v local.s\n"
                                         "ret.v\n"));
    // 100001, deep(d): a[d] = 10 d, then s = deep(d - 1) (0 at d = 0)
    // and s + a[d] after the call; answers 10 d + ... + 10.
    game.AddScript("deep",
                   game.AddCode("script_deep", "push.v -6.argument0\npop.v.v local.i\npush.v -6.argument0\npush.e 10\n"
                                               "mul.i.v\npop.v.v local.x\npush.v local.x\npush.e -7\npush.v local.i\n"
                                               "conv.v.i\npop.v.v stack.a[]\npush.e 0\npop.v.i local.s\n"
                                               "push.v -6.argument0\npush.e 0\nsgt.i.v\nbf leaf\npush.v -6.argument0\n"
                                               "push.e 1\nsub.i.v\ncall 100001, 1\npop.v.v local.s\nleaf:\n"
                                               "push.v local.s\npush.e -7\npush.v local.i\nconv.v.i\npush.v stack.a[]\n"
                                               "add.v.v\npop.v.v local.s\npush.v local.s\nret.v\n"));
    // 100002, store(k): a[0] = 9, a[k] = 4; answers a[0] (an error when
    // k < 0).
    game.AddScript("store", game.AddCode("script_store",
                                         "push.e 9\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.v -6.argument0\n"
                                         "pop.v.v local.i\npush.e 4\npop.v.i local.x\npush.v local.x\npush.e -7\n"
                                         "push.v local.i\nconv.v.i\npop.v.v stack.a[]\npush.e -7\npush.e 0\n"
                                         "push.v stack.a[]\nret.v\n"));
    // 100003, twin(k): b[0] = 100 and a[0] = 1, made in this order when
    // k > 0, else the other; then i = 0, s = 5, a[i] = s, s = s + a[i];
    // answers s - b[0], -90. A call after a call of the other order gets
    // the same list and nodes, each holding the other array.
    game.AddScript("twin", game.AddCode("script_twin",
                                        "push.v -6.argument0\npush.e 0\nsgt.i.v\nbf afirst\npush.e 100\nconv.i.v\n"
                                        "push.e 0\npop.v.v local.b[]\npush.e 1\nconv.i.v\npush.e 0\n"
                                        "pop.v.v local.a[]\nb sum\nafirst:\npush.e 1\nconv.i.v\npush.e 0\n"
                                        "pop.v.v local.a[]\npush.e 100\nconv.i.v\npush.e 0\npop.v.v local.b[]\n"
                                        "sum:\npush.e 0\npop.v.i local.i\npush.e 5\npop.v.i local.s\n"
                                        "push.v local.s\npush.e -7\npush.v local.i\nconv.v.i\npop.v.v stack.a[]\n"
                                        "push.v local.s\npush.e -7\npush.v local.i\nconv.v.i\npush.v stack.a[]\n"
                                        "add.v.v\npop.v.v local.s\npush.v local.s\npush.e -7\npush.e 0\n"
                                        "push.v stack.b[]\nsub.v.v\nret.v\n"));
    ASSERT_TRUE(game.Load());

    const VmCase cases[] = {
        // The second call takes the first one's list again, its nodes made
        // in another order.
        Real("push.e 0\nconv.i.v\ncall 100000, 1\npush.e 2\nconv.i.v\ncall 100000, 1\nadd.v.v", 22),
        Real("push.e 2\nconv.i.v\ncall 100000, 1\npush.e 0\nconv.i.v\ncall 100000, 1\nadd.v.v", 22),
        Real("push.e 3\nconv.i.v\ncall 100001, 1", 60),
        Real("push.e 1\nconv.i.v\ncall 100000, 1\npush.e 2\nconv.i.v\ncall 100001, 1\nadd.v.v", 41),
        Real("push.e 0\nconv.i.v\ncall 100003, 1\npush.e 1\nconv.i.v\ncall 100003, 1\nadd.v.v", -180),
        Real("push.e 1\nconv.i.v\ncall 100003, 1\npush.e 0\nconv.i.v\ncall 100003, 1\nadd.v.v", -180),
        Real("push.e 2\nconv.i.v\ncall 100002, 1", 9),
        Error("push.e -1\nconv.i.v\ncall 100002, 1", "Pop :: Execution Error - Variable Index"),
        // After the run the error stopped.
        Real("push.e 0\nconv.i.v\ncall 100002, 1\npush.e 2\nconv.i.v\ncall 100000, 1\nadd.v.v", 25),
        Real("push.e 3\nconv.i.v\ncall 100001, 1\npush.e 0\nconv.i.v\ncall 100002, 1\nadd.v.v", 64),
        // s missing on the first pass, u made on it, the sum done again in
        // a with block: 0 + 0 + 1 + 1 + 2 + 2.
        Real("push.e 0\npop.v.i local.i\nloop:\npush.v local.i\npush.e 3\nslt.i.v\nbf done\npush.v local.i\n"
             "push.e -7\npush.v local.i\nconv.v.i\npop.v.v stack.a[]\npush.v local.s\npush.e -7\n"
             "push.v local.i\nconv.v.i\npush.v stack.a[]\nadd.v.v\npop.v.v local.s\npush.e -1\npushenv next\n"
             "start:\npush.v local.s\npush.e -7\npush.v local.i\nconv.v.i\npush.v stack.a[]\nadd.v.v\n"
             "pop.v.v local.s\npush.v local.i\npush.e 1\nadd.i.v\npop.v.v local.u\nnext:\npopenv start\n"
             "push.v local.i\npush.e 1\nadd.i.v\npop.v.v local.i\nb loop\ndone:\npush.v local.s",
             6),
    };
    CheckEveryWay(cases);
}

// Whole user variables of self and the globals, named through self, global
// or the default target (the global when declared, else self's).
TEST_F(DispatchFixture, VariablesOfSelfAndTheGlobalsGiveWhatTheHandlersGive)
{
    using namespace test::cases;

    Global_FindOrAdd(Code_Variable_GetId("vd_declared"));
    const VmCase cases[] = {
        // Numbers stored in each form and read back.
        Real("push.e 3\npop.v.i self.vd_n\npush.d 1.5\npop.v.d self.vd_m\npush.v self.vd_n\npush.v self.vd_m\n"
             "mul.v.v",
             4.5),
        Real("push.e 5\nconv.i.v\npop.v.v global.vd_g\npush.v global.vd_g\npush.e 2\nadd.i.v", 7),
        Int32("push.e 3\nconv.i.v\ncall vm_int32, 1\npop.v.v self.vd_i\npush.v self.vd_i", 3),
        // The default target: self's variable, or the declared global, which
        // self's variable of the same name does not hide.
        Real("push.e 4\npop.v.i -6.vd_d\npush.v self.vd_d", 4),
        Real("push.e 9\npop.v.i -6.vd_declared\npush.e 8\npop.v.i self.vd_declared\npush.v -6.vd_declared\n"
             "push.v self.vd_declared\nsub.v.v\npush.v global.vd_declared\nmul.v.v",
             9),
        // A variable's own loop: n = n + 1 ten times.
        Real("push.e 0\npop.v.i -6.vd_k\nloop:\npush.v -6.vd_k\npush.e 10\nslt.i.v\nbf done\npush.v -6.vd_k\n"
             "push.e 1\nadd.i.v\npop.v.v -6.vd_k\nb loop\ndone:\npush.v self.vd_k",
             10),
        // Texts take the handlers' way; a number over a text or an array
        // frees it.
        Text("push.s \"ab\"\nconv.s.v\npop.v.v self.vd_t\npush.v self.vd_t\npush.e 0\npop.v.i self.vd_t", "ab"),
        Real("push.s \"ab\"\nconv.s.v\npop.v.v global.vd_u\npush.e 3\nconv.i.v\npop.v.v global.vd_u\n"
             "push.v global.vd_u",
             3),
        Real("push.e 1\nconv.i.v\npush.e 0\npop.v.v self.vd_a[]\npush.e 2\npop.v.i self.vd_a\npush.v self.vd_a", 2),
        // Variables never set read as 0.
        Real("push.v self.vd_never\npush.v global.vd_never\nadd.v.v\npush.v -6.vd_never\nadd.v.v", 0),
    };
    CheckEveryWayFreeingAll(cases);
}

TEST_F(DispatchFixture, AStoreThroughAValueSharingAnArrayItDoesNotOwnWritesACopy)
{
    using namespace test::cases;

    // b = a; b[0] = 7 leaves a[0] as it was.
    const VmCase c =
        Real("push.e 1\nconv.i.v\npush.e 0\npop.v.v local.a[]\npush.v local.a\npop.v.v local.b\npush.e 7\nconv.i.v\n"
             "push.e 0\npop.v.v local.b[]\npush.e 0\npush.v local.a[]\npush.e 0\npush.v local.b[]\nmul.v.v",
             7);
    EXPECT_EQ(CheckWay(c, false), CheckWay(c, true));
}

TEST_F(DispatchFixture, ArgumentRegistersWithoutSelfTakeTheHandlersWay)
{
    using namespace test::cases;

    test::VmTestGame game;
    // 100000: answers its argument.
    game.AddScript("echo", game.AddCode("script_echo", "push.v self.argument0\nret.v\n"));
    ASSERT_TRUE(game.Load());

    // Without an instance the register is not read: the read reports, in
    // a run and in a script that answers it.
    self = nullptr;
    const VmCase cases[] = {
        Error("push.v self.argument0", "Push :: Execution Error - Variable Get"),
        Error("push.v self.argument0\nret.v", "Push :: Execution Error - Variable Get"),
        Error("push.e 1\nconv.i.v\ncall 100000, 1", "Push :: Execution Error - Variable Get"),
    };
    for (const VmCase& c : cases)
        EXPECT_EQ(CheckWay(c, false), CheckWay(c, true)) << c.source;
}

TEST_F(DispatchFixture, VariablesOfSelfWithoutSelfTakeTheHandlersWay)
{
    using namespace test::cases;

    self = nullptr;
    const VmCase cases[] = {
        Error("push.v self.vd_x", "Push :: Execution Error - Variable Get"),
        Error("push.v -6.vd_x", "Push :: Execution Error - Variable Get"),
        Error("push.e 1\npop.v.i self.vd_x", "Pop :: Execution Error - Variable set failed"),
        Error("push.e 1\nconv.i.v\npop.v.v -6.vd_x", "Pop :: Execution Error - Variable set failed"),
    };
    for (const VmCase& c : cases)
        EXPECT_EQ(CheckWay(c, false), CheckWay(c, true)) << c.source;
}

// A call site remembers the code of the script it called; a game loaded
// after that, whose script of the same id is another, is called instead,
// in either dispatch.
TEST_F(DispatchFixture, ACallSiteCallsTheScriptOfTheGameLoadedNow)
{
    const std::unique_ptr<VMWriteBuffer> caller = test::Assemble("push.e 5\nconv.i.v\ncall 100000, 1\n");
    ASSERT_NE(caller, nullptr);
    const char* const scripts[] = {
        "push.v self.argument0\npush.e 1\nadd.i.v\nret.v\n",
        "push.v self.argument0\npush.e 2\nmul.i.v\nret.v\n",
        "push.v self.argument0\npush.e 3\nsub.i.v\nret.v\n",
    };
    const double expected[] = {6, 10, 2};
    for (bool handlers : {false, true}) {
        for (size_t i = 0; i < std::size(scripts); i++) {
            test::VmTestGame game;
            game.AddScript("s", game.AddCode("script_s", scripts[i]));
            ASSERT_TRUE(game.Load());
            VmDebugHooks.poll = handlers ? NoPoll : NullVmDebug_Poll;
            ScriptValue result = MakeReal(test::NOTHING_LEFT);
            VmExecute("test", self, nullptr, caller.get(), &result, nullptr, nullptr);
            VmDebugHooks.poll = NullVmDebug_Poll;
            EXPECT_EQ(result.Kind(), VALUE_REAL);
            EXPECT_EQ(result.real, expected[i]) << "game " << i << (handlers ? " (handlers)" : " (decoded)");
            ReleaseValue(&result);
        }
    }
}

TEST_F(DispatchFixture, APollInstalledByAHandlerTakesEffectAtOnce)
{
    // A built-in installs the poll: the instructions after it are polled.
    static int polls;
    polls = 0;
    int32_t install = RegisterBuiltin(
                          "vm_install_poll",
                          [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*) {
                              VmDebugHooks.poll = [](VmContext*) { polls++; };
                              *result = MakeReal(0.0);
                          },
                          0, 0) -
                      1;
    double value = RunReal("push.e 1\npush.e 2\nadd.i.i\npopz.i\ncall " + std::to_string(install) +
                           ", 0\npopz.v\npush.e 3\nconv.i.v\n");
    VmDebugHooks.poll = NullVmDebug_Poll;
    EXPECT_EQ(value, 3);
    EXPECT_EQ(polls, 3) << "popz, push and conv were polled";
}

} // namespace
