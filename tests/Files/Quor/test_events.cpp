/*
 * Runs event calls through an object's parent chain, then reads and writes script variables by
 * name, and ends with debug messages and the overlay switch. The event tests load a small game
 * whose handlers write to one shared log, so the log is cleared wherever a check must see only its
 * own calls. The variable tests need no game: they register the built-in variables and create the
 * global store before the first access, and free both afterwards. Calls that depend on an instance
 * go through CallAs, which hands the routine its self.
 */
#include "Files/Code/Code_Console.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Quor/Quor_Events.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Run/Run_Room.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Platform/RunState.h"

#include "RoomTestGame.h"
#include "TestSupport.h"
#include "TestWorld.h"
#include "tests/Files/Function/BuiltinTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::LoggedCall;
using test::R;
using test::S;

// Calls a built-in for `self` as the event code of self would.
test::Result CallAs(BuiltinRoutine routine, CInstance* self, std::vector<ScriptValue> args)
{
    ScriptValue result;
    // The same instance is passed as self and as other, as in an event that involves no second
    // instance.
    routine(&result, self, self, static_cast<int>(args.size()), args.data());
    // The arguments still belong to the caller after the routine returns, so they are released
    // here and callers can pass freshly made strings.
    for (ScriptValue& arg : args)
        ReleaseValue(&arg);
    return test::Result(result);
}

// GRAND <- MIDDLE <- CHILD, and LONE without a parent. The routine numbers
// name the handlers: 1 GRAND's create, 2 CHILD's create, 3 MIDDLE's step,
// 4 GRAND's user event 3, 5 CHILD's step, 6 LONE's create.
constexpr int32_t GRAND = 0, MIDDLE = 1, CHILD = 2, LONE = 3;
constexpr int32_t CHILD_ID = 100001, LONE_ID = 100002;

// Loads four objects and one room with an instance each of CHILD and LONE. GRAND and MIDDLE have
// no instance, so their handlers can run only for an instance of another object.
class Events : public testing::Test
{
protected:
    void SetUp() override
    {
        game.objects.resize(4);
        game.objects[GRAND].name = "grand";
        // An event entry gives type, number and routine. {7, 13, 4} is user event 3, because user
        // events start at number 10 of type 7.
        game.objects[GRAND].events = {{0, 0, 1, ""}, {7, 13, 4, ""}};
        game.objects[MIDDLE].name = "middle";
        game.objects[MIDDLE].parent = GRAND;
        game.objects[MIDDLE].events = {{3, 0, 3, ""}};
        game.objects[CHILD].name = "child";
        game.objects[CHILD].parent = MIDDLE;
        game.objects[CHILD].events = {{0, 0, 2, ""}, {3, 0, 5, ""}};
        game.objects[LONE].name = "lone";
        game.objects[LONE].events = {{0, 0, 6, ""}};
        game.rooms.resize(1);
        game.rooms[0].instances = {{.object = CHILD, .id = CHILD_ID}, {.object = LONE, .id = LONE_ID}};
        ASSERT_TRUE(game.Load());
        // Starting the room makes the instances the tests look up by id. The log is cleared right
        // after, so calls made during the start do not count.
        StartRoom(0, true);
        test::RoomTestGame::log.clear();
    }

    // Every handler calls event_inherited once it has logged itself.
    void InheritEverywhere()
    {
        // The handler passes no event of its own: event_inherited works from the event being run.
        // Each inherited handler logs and inherits in turn, until the chain has no further
        // version.
        game.onCall = [](int, CInstance* self) { CallAs(F_EventInherited, self, {}); };
    }

    test::RoomTestGame game;
};

TEST_F(Events, InheritedRunsTheParentsVersionUpTheChain)
{
    InheritEverywhere();
    CInstance* child = Instance_Find(CHILD_ID);
    // CHILD's create inherits from MIDDLE, which has none: GRAND's runs.
    PerformEventInstance(child, child, 0, 0);
    // The instance stays CHILD_ID while the object changes to GRAND. The next event_inherited
    // searches from that object upwards; if it stayed CHILD, GRAND's handler would find itself
    // again without end.
    EXPECT_EQ(test::RoomTestGame::log,
              (std::vector<LoggedCall>{{2, CHILD_ID, CHILD, 0, 0}, {1, CHILD_ID, GRAND, 0, 0}}));

    // CHILD's step inherits MIDDLE's, which inherits nothing more.
    test::RoomTestGame::log.clear();
    PerformEventInstance(child, child, 3, 0);
    EXPECT_EQ(test::RoomTestGame::log,
              (std::vector<LoggedCall>{{5, CHILD_ID, CHILD, 3, 0}, {3, CHILD_ID, MIDDLE, 3, 0}}));
    // An object of -1 means that no event is running, which is also the state event_inherited
    // finds when it is called outside an event.
    EXPECT_EQ(EventDispatch.CurrentEvent.object, -1) << "the current event comes back";
}

TEST_F(Events, InheritedDoesNothingWithoutAParentOrOutsideAnEvent)
{
    InheritEverywhere();
    CInstance* lone = Instance_Find(LONE_ID);
    PerformEventInstance(lone, lone, 0, 0);
    EXPECT_EQ(test::RoomTestGame::log, (std::vector<LoggedCall>{{6, LONE_ID, LONE, 0, 0}}));

    test::RoomTestGame::log.clear();
    // Called directly and not from a handler, so there is no current event whose parent version
    // could be looked up.
    CallAs(F_EventInherited, lone, {});
    EXPECT_TRUE(test::RoomTestGame::log.empty());
}

TEST_F(Events, UserEventsAreOtherEventsFromTen)
{
    CInstance* child = Instance_Find(CHILD_ID);
    // 3 becomes number 13. CHILD and MIDDLE have no such event, so GRAND's routine 4 runs for the
    // child.
    CallAs(F_EventUser, child, {R(3)});
    EXPECT_EQ(test::RoomTestGame::log, (std::vector<LoggedCall>{{4, CHILD_ID, GRAND, 7, 13}}));
    test::RoomTestGame::log.clear();
    CallAs(F_EventUser, child, {R(2)});
    EXPECT_TRUE(test::RoomTestGame::log.empty()) << "no object in the chain has user event 2";
    // A number past the integer range names no event (the sum never wraps).
    CallAs(F_EventUser, child, {R(2147483647.0)});
    EXPECT_TRUE(test::RoomTestGame::log.empty());
}

TEST_F(Events, PerformRoundsItsNumbersAndFollowsTheChain)
{
    CInstance* child = Instance_Find(CHILD_ID);
    // 2.5 rounds to 2 (ties to even), 0.4 to 0: the step of CHILD itself.
    CallAs(F_EventPerform, child, {R(3.4), R(0.4)});
    CallAs(F_EventPerform, child, {R(7), R(12.5)}); // other 12: user event 2, which nobody has
    CallAs(F_EventPerform, child, {R(7), R(13.4)});
    // Three calls leave two entries. 12.5 goes to the even 12, which has no handler; rounding it
    // up to 13 would have logged routine 4 twice.
    EXPECT_EQ(test::RoomTestGame::log,
              (std::vector<LoggedCall>{{5, CHILD_ID, CHILD, 3, 0}, {4, CHILD_ID, GRAND, 7, 13}}));
}

TEST_F(Events, PerformObjectRunsAnotherObjectsVersionForSelf)
{
    CInstance* lone = Instance_Find(LONE_ID);
    // The search starts at MIDDLE, finds no create event there and goes on to GRAND. LONE is not
    // related to either, and its own routine 6 does not run.
    CallAs(F_EventPerformObject, lone, {R(MIDDLE), R(0), R(0)});
    // There is no object 99, so the call adds nothing to the log.
    CallAs(F_EventPerformObject, lone, {R(99), R(0), R(0)});
    EXPECT_EQ(test::RoomTestGame::log, (std::vector<LoggedCall>{{1, LONE_ID, GRAND, 0, 0}}));
}

// The variable stores are shared by the whole program, so every test builds them in SetUp and
// frees them in TearDown; a name set in one test must not be found by the next.
class Variables : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterBuiltinVariables();
        CreateGlobalVariables();
    }
    void TearDown() override { FreeVariables(); }

    test::TestWorld world;
    test::RunErrorCapture errors;
};

TEST_F(Variables, GlobalsByName)
{
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalExists, {S("never_set_by_anyone")}).Real(), 0.0);
    // Even a question about an unknown name registers it. The id shows that the name is known, not
    // that a variable of that name has a value.
    EXPECT_NE(Code_Variable_Find("never_set_by_anyone"), -1) << "the name now has an id";

    test::CallRoutine(F_VariableGlobalSet, {S("score"), R(42)});
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalExists, {S("score")}).Real(), 1.0);
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalGet, {S("score")}).Real(), 42.0);

    // The arguments are name, first index, second index and value; the one-dimensional form below
    // leaves out the second index.
    test::CallRoutine(F_VariableGlobalArray2Set, {S("grid"), R(1), R(2), S("v")});
    test::CallRoutine(F_VariableGlobalArraySet, {S("list"), R(3), R(7)});
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalArray2Get, {S("grid"), R(1), R(2)}).Text(), std::string("v"));
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalArrayGet, {S("list"), R(3)}).Real(), 7.0);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(Variables, IndexesFrom32000AreRefused)
{
    // The limit holds for each index by itself, so it is tried first in one place and then in the
    // other.
    test::CallRoutine(F_VariableGlobalArray2Set, {S("grid"), R(32000), R(0), R(1)});
    EXPECT_TRUE(errors.Saw("Array index >= 32000"));
    errors.Clear();
    test::CallRoutine(F_VariableGlobalArray2Set, {S("grid"), R(0), R(32000), R(1)});
    EXPECT_TRUE(errors.Saw("Array index >= 32000"));
    errors.Clear();
    test::CallRoutine(F_VariableGlobalArraySet, {S("grid"), R(31999.6), R(1)});
    EXPECT_TRUE(errors.Saw("Array index >= 32000")) << "31999.6 rounds to 32000";
    // All three refused calls used this name. It still does not exist, so a refused index leaves
    // no empty variable behind.
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalExists, {S("grid")}).Real(), 0.0) << "nothing was stored";

    // A negative index stores nothing and reads nothing.
    errors.Clear();
    test::CallRoutine(F_VariableGlobalArray2Set, {S("grid"), R(-70000), R(5), R(1)});
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(Variables, LocalsAreSelfsVariables)
{
    CObject* object = world.AddObject(0);
    ASSERT_NE(object, nullptr);
    CInstance* self = world.AddInstance(100001, 0);
    // The extra 4 gives this instance the compiled slots that the end of the test needs; the one
    // above keeps its variables by name.
    CInstance* slotted = world.AddInstance(100002, 0, 4);

    EXPECT_EQ(CallAs(F_VariableLocalExists, self, {S("hp")}).Real(), 0.0);
    CallAs(F_VariableLocalSet, self, {S("hp"), R(3)});
    CallAs(F_VariableLocalArraySet, self, {S("ammo"), R(2), R(9)});
    EXPECT_EQ(CallAs(F_VariableLocalExists, self, {S("hp")}).Real(), 1.0);
    EXPECT_EQ(CallAs(F_VariableLocalGet, self, {S("hp")}).Real(), 3.0);
    EXPECT_EQ(CallAs(F_VariableLocalArrayGet, self, {S("ammo"), R(2)}).Real(), 9.0);
    // The same name is looked up in the global store, to show that the set above reached only
    // self.
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalExists, {S("hp")}).Real(), 0.0) << "not a global";

    // Built-in variables exist in every instance and are read by name.
    self->x = 12.0f;
    EXPECT_EQ(CallAs(F_VariableLocalExists, self, {S("x")}).Real(), 1.0);
    EXPECT_EQ(CallAs(F_VariableLocalGet, self, {S("x")}).Real(), 12.0);

    // The compiled game's slots have no names: nothing is seen or stored.
    CallAs(F_VariableLocalSet, slotted, {S("hp"), R(3)});
    EXPECT_EQ(CallAs(F_VariableLocalExists, slotted, {S("hp")}).Real(), 0.0);
}

TEST_F(Variables, NamesThatAreNotStringsDoNothing)
{
    test::CallRoutine(F_VariableGlobalSet, {R(5), R(1)});
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalExists, {R(5)}).Real(), 0.0);
    // The answer is undefined and not 0, so a script can tell a refused name from a variable that
    // holds zero.
    EXPECT_EQ(test::CallRoutine(F_VariableGlobalGet, {R(5)}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
}

TEST(DebugOutput, MessagesAreWrittenAsTextWithALineEnd)
{
    test::ConsoleCapture consoles;
    test::CallRoutine(F_ShowDebugMessage, {R(3)});
    test::CallRoutine(F_ShowDebugMessage, {R(2.5)});
    test::CallRoutine(F_ShowDebugMessage, {S("100% %s done")});
    // A whole number is written without decimals and 2.5 with two. The percent signs come out
    // unchanged, so the message is never used as a format string.
    EXPECT_EQ(consoles.output.text, "3\n2.50\n100% %s done\n");
}

TEST(DebugOutput, TheOverlaySwitchTakesOneReal)
{
    const uint32_t saved = RunSettings.DebugFlags;
    // Starts with another bit set, to show that the switch changes only 0x02: 0x10 becomes 0x12
    // and later 0x10 again.
    RunSettings.DebugFlags = 0x10;
    test::CallRoutine(F_ShowDebugOverlay, {R(0.6)});
    EXPECT_EQ(RunSettings.DebugFlags, 0x12u);
    // A string and a second argument both ask for "off" here, so a call that was wrongly accepted
    // would clear the bit.
    test::CallRoutine(F_ShowDebugOverlay, {S("0")});
    test::CallRoutine(F_ShowDebugOverlay, {R(0), R(0)});
    EXPECT_EQ(RunSettings.DebugFlags, 0x12u) << "other calls are ignored";
    // 0.5 counts as off while 0.6 counted as on, so the border lies just above one half.
    test::CallRoutine(F_ShowDebugOverlay, {R(0.5)});
    EXPECT_EQ(RunSettings.DebugFlags, 0x10u);
    RunSettings.DebugFlags = saved;
}

} // namespace
