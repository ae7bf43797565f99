/*
 * Runs the room, view, background, lives and health variables against a small loaded game with
 * three rooms. The fixture loads the game and starts room 0, and the tests write by name and then
 * check the CRoom fields, the pending room or the log of routines that events ran. No instance is
 * passed, since these variables belong to the room or the whole game. A last test removes the
 * current room and checks what reads and writes do then.
 */
#include "Files/Code/Code_Error.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Room.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "RoomTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using test::ReadReal;
using test::ReadText;
using test::WriteReal;

// The first constant is an index into the game's objects. The other two are routine numbers, by
// which Ran tells the logged calls apart.
constexpr int32_t WATCHER = 0;
constexpr int32_t NO_MORE_LIVES_ROUTINE = 1;
constexpr int32_t NO_MORE_HEALTH_ROUTINE = 2;

// Three rooms; the first holds two watchers that answer no-more-lives and
// no-more-health.
class RoomVariables : public testing::Test
{
protected:
    void SetUp() override
    {
        game.objects.resize(1);
        game.objects[WATCHER].name = "watcher";
        // Each entry ties an event type and number to a routine: 6 runs when lives run out and 9
        // when health does.
        game.objects[WATCHER].events = {{EVENT_OTHER, 6, NO_MORE_LIVES_ROUTINE, ""},
                                        {EVENT_OTHER, 9, NO_MORE_HEALTH_ROUTINE, ""}};
        game.rooms.resize(3);
        game.rooms[0].caption = "first";
        game.rooms[0].instances = {{.object = WATCHER, .id = 100001}, {.object = WATCHER, .id = 100002}};
        game.rooms[1].name = "room1";
        game.rooms[2].name = "room2";
        // The order matters: the game must be loaded before a room can start, and CurrentRoom is
        // read only after the start. The log is cleared in between, so that Ran counts just the
        // calls a test itself causes.
        ASSERT_TRUE(game.Load());
        StartRoom(0, true);
        test::RoomTestGame::log.clear();
        room = CurrentRoom;
        ASSERT_NE(room, nullptr);
    }

    // Counts calls over all instances, so one event answered by both watchers adds 2.
    int Ran(int routine) const
    {
        int count = 0;
        for (const test::LoggedCall& call : test::RoomTestGame::log)
            count += call.routine == routine ? 1 : 0;
        return count;
    }

    test::BuiltinTable table;
    test::RoomTestGame game;
    CRoom* room = nullptr;
};

TEST_F(RoomVariables, RoomReadsTheCurrentIndexAndAssignmentAsksForAChange)
{
    EXPECT_EQ(ReadReal(nullptr, "room"), 0.0);
    EXPECT_EQ(ReadReal(nullptr, "room_first"), 0.0);
    EXPECT_EQ(ReadReal(nullptr, "room_last"), 2.0);

    // Starts from a non-zero kind so that the reset to 0 caused by assigning the room can be seen.
    BuiltinRunState.transitionKind = 3;
    ASSERT_TRUE(WriteReal(nullptr, "room", 1.5));
    EXPECT_EQ(MainLoop.PendingRoom, 2) << "rounded, halves to even";
    EXPECT_EQ(BuiltinRunState.transitionKind, 0);
    EXPECT_EQ(ReadReal(nullptr, "room"), 0.0) << "the switch waits for the end of the frame";
}

TEST_F(RoomVariables, AnUnexistingRoomEndsTheGame)
{
    test::RunErrorCapture errors;
    // The game has rooms 0 to 2. The pending room becomes the abort value and not 99, so the bad
    // number is not taken as a room to switch to.
    WriteReal(nullptr, "room", 99);
    EXPECT_TRUE(errors.Saw("FATAL ")) << errors.Reported();
    EXPECT_TRUE(errors.Saw("Unexisting room number: 99")) << errors.Reported();
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT);
}

TEST_F(RoomVariables, RoomSpeedRefusesSpeedsBelowOne)
{
    test::RunErrorCapture errors;
    // The value is rounded before it is checked: 0.4 becomes 0 and is refused, while 0.6 further
    // down becomes 1 and is accepted.
    for (double low : {0.0, 0.4, -5.0}) {
        errors.Clear();
        EXPECT_FALSE(WriteReal(nullptr, "room_speed", low)) << low;
        EXPECT_TRUE(errors.Saw("Trying to set the room speed to a value <= 0.")) << low;
        EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_NONE) << "not fatal";
        EXPECT_EQ(room->speed, 30) << "the speed stays";
    }
    EXPECT_TRUE(WriteReal(nullptr, "room_speed", 0.6));
    EXPECT_EQ(ReadReal(nullptr, "room_speed"), 1.0);
    EXPECT_TRUE(WriteReal(nullptr, "room_speed", 60));
    EXPECT_EQ(room->GetSpeed(), 60);
}

TEST_F(RoomVariables, RoomSettings)
{
    EXPECT_EQ(ReadText(nullptr, "room_caption"), "first");
    test::WriteText(nullptr, "room_caption", "");
    EXPECT_EQ(ReadText(nullptr, "room_caption"), "");

    // The room keeps its own copy of a temporary text.
    ScriptValue temporary = MakeString("level two");
    ASSERT_TRUE(SetVariable(nullptr, test::BuiltinId("room_caption"), ARRAY_NO_INDEX, &temporary));
    // The text is released before the comparison, so a room that had kept the caller's pointer
    // would be caught here.
    ReleaseValue(&temporary);
    EXPECT_STREQ(room->caption, "level two");

    WriteReal(nullptr, "room_width", 1023.5);
    EXPECT_EQ(room->width, 1024);
    EXPECT_EQ(ReadReal(nullptr, "room_height"), 480.0);

    WriteReal(nullptr, "room_persistent", 0.5);
    EXPECT_FALSE(room->persistent) << "0.5 rounds to 0";
    WriteReal(nullptr, "room_persistent", 0.6);
    EXPECT_TRUE(room->persistent);

    // Each pair writes through one spelling and reads through the other, which shows that both
    // reach the same field.
    WriteReal(nullptr, "background_colour", 0xFF8040);
    EXPECT_EQ(ReadReal(nullptr, "background_color"), static_cast<double>(0xFF8040));
    WriteReal(nullptr, "background_showcolor", 0);
    EXPECT_EQ(ReadReal(nullptr, "background_showcolour"), 0.0);
}

TEST_F(RoomVariables, ViewsAndBackgroundsOutsideZeroToSevenAreEntryZero)
{
    struct Case
    {
        const char* name;
        double written;
        double read; // what the field then holds
    };
    // Fields differ in what they keep. View positions and background offsets keep fractions, as
    // single precision, while ports, borders and indices round halves to even: 10.5 to 10, 11.5 to
    // 12, 4.5 to 4. Flags read back as 0 or 1, so 0.6 gives 1 and 0.4 gives 0.
    const Case cases[] = {
        {"view_xview", 12.25, 12.25},
        {"view_yview", 0.1, static_cast<double>(0.1f)},
        {"view_wview", 320, 320},
        {"view_hview", 240, 240},
        {"view_xport", 10.5, 10},
        {"view_yport", 11.5, 12},
        {"view_wport", 800, 800},
        {"view_hport", 600, 600},
        {"view_angle", 45, 45},
        {"view_hborder", 64, 64},
        {"view_vborder", 2.5, 2},
        {"view_hspeed", -1, -1},
        {"view_vspeed", 3, 3},
        {"view_object", 100001, 100001},
        {"view_surface_id", 7, 7},
        {"view_visible", 0.6, 1},
        {"background_visible", 1, 1},
        {"background_foreground", 1, 1},
        {"background_index", 4.5, 4},
        {"background_x", -3.5, -3.5},
        {"background_y", 2, 2},
        {"background_htiled", 0, 0},
        {"background_vtiled", 0.4, 0},
        {"background_xscale", 2, 2},
        {"background_yscale", 0.5, 0.5},
        {"background_hspeed", -1.5, -1.5},
        {"background_vspeed", 1, 1},
        {"background_blend", 255, 255},
        {"background_alpha", 0.25, 0.25},
    };
    for (const Case& k : cases) {
        // Index 3 is in range and keeps its own entry. 9, -1 and no index fall back to entry 0,
        // for writes and reads alike, so the value must also be found there by its plain index.
        for (int32_t index : {3, 9, -1, ARRAY_NO_INDEX}) {
            int32_t entry = index == 3 ? 3 : 0;
            ASSERT_TRUE(WriteReal(nullptr, k.name, k.written, index)) << k.name;
            EXPECT_EQ(ReadReal(nullptr, k.name, index), k.read) << k.name << "[" << index << "]";
            EXPECT_EQ(ReadReal(nullptr, k.name, entry), k.read) << k.name << " lands in entry " << entry;
        }
    }
    // Looks at the fields directly, since a getter and setter that shared the same wrong field
    // would still agree with each other.
    EXPECT_EQ(room->views[0].xView, 12.25f);
    EXPECT_EQ(room->views[3].yPort, 12);
    EXPECT_EQ(room->views[5].xView, 0.0f) << "other views untouched";
    EXPECT_EQ(room->backgrounds[0].backgroundIndex, 4);
    EXPECT_EQ(room->backgrounds[3].alpha, 0.25f);

    WriteReal(nullptr, "view_enabled", 1);
    EXPECT_TRUE(room->viewsEnabled);
    EXPECT_EQ(ReadReal(nullptr, "view_current"), 0.0) << "outside the drawing of views";
    // The loop left index 4 in entry 0, and this game defines no backgrounds, so there is no width
    // to report.
    EXPECT_EQ(ReadReal(nullptr, "background_width", 0), 0.0) << "background 4 is no background";
}

TEST_F(RoomVariables, InstanceIdWalksTheActiveChain)
{
    EXPECT_EQ(ReadReal(nullptr, "instance_count"), 2.0);
    EXPECT_EQ(ReadReal(nullptr, "instance_id", 0), 100001.0);
    EXPECT_EQ(ReadReal(nullptr, "instance_id", 1), 100002.0);
    // Valid indices are 0 and 1 here. Unlike views and alarms, an index out of range does not fall
    // back to entry 0 but gives -4, so a script cannot mistake it for the first instance.
    EXPECT_EQ(ReadReal(nullptr, "instance_id", 2), -4.0) << "at the count";
    EXPECT_EQ(ReadReal(nullptr, "instance_id", -1), -4.0);
    EXPECT_EQ(ReadReal(nullptr, "instance_id"), -4.0) << "no index";
}

// The event depends on the change and not on the new value: it runs when lives go from above zero
// to zero. Going from -1 to 0 or from 0 to 0 runs nothing, and going from 3 to 0 runs the routine
// once in each of the two watchers.
TEST_F(RoomVariables, LivesRunNoMoreLivesOnceWhenTheyRunOut)
{
    EXPECT_EQ(ReadReal(nullptr, "lives"), -1.0);
    WriteReal(nullptr, "lives", 0);
    EXPECT_EQ(Ran(NO_MORE_LIVES_ROUTINE), 0) << "from the initial -1";

    WriteReal(nullptr, "lives", 3);
    WriteReal(nullptr, "lives", 0);
    EXPECT_EQ(Ran(NO_MORE_LIVES_ROUTINE), 2) << "once for each watcher";
    WriteReal(nullptr, "lives", 0);
    EXPECT_EQ(Ran(NO_MORE_LIVES_ROUTINE), 2) << "not again";

    WriteReal(nullptr, "lives", 2.5);
    EXPECT_EQ(ReadReal(nullptr, "lives"), 2.0);
    EXPECT_EQ(Ran(NO_MORE_HEALTH_ROUTINE), 0);
}

// Health starts at 100 and keeps its fraction, so 0.25 still counts as health left. The step from
// 0.25 to 0 runs the event; the later step from 0 to -5 does not run it again.
TEST_F(RoomVariables, HealthRunsNoMoreHealthWhenItReachesZero)
{
    EXPECT_EQ(ReadReal(nullptr, "health"), 100.0);
    WriteReal(nullptr, "health", 0.25);
    EXPECT_EQ(ReadReal(nullptr, "health"), 0.25) << "not rounded";
    EXPECT_EQ(Ran(NO_MORE_HEALTH_ROUTINE), 0);
    WriteReal(nullptr, "health", 0);
    EXPECT_EQ(Ran(NO_MORE_HEALTH_ROUTINE), 2);
    WriteReal(nullptr, "health", -5);
    EXPECT_EQ(Ran(NO_MORE_HEALTH_ROUTINE), 2);
}

TEST_F(RoomVariables, StringsAreRefusedByNumericRoomVariables)
{
    test::RunErrorCapture errors;
    EXPECT_FALSE(test::WriteText(nullptr, "room_speed", "60"));
    EXPECT_EQ(room->speed, 30);
    EXPECT_TRUE(errors.Saw("Variable room_speed incorrect type expecting a Number")) << errors.Reported();

    errors.Clear();
    EXPECT_FALSE(test::WriteText(nullptr, "view_xview", "5", 2));
    EXPECT_EQ(room->views[2].xView, 0.0f);
    EXPECT_TRUE(errors.Saw("Variable view_xview incorrect type")) << errors.Reported();

    errors.Clear();
    EXPECT_FALSE(test::WriteText(nullptr, "room", "1"));
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_NONE);

    errors.Clear();
    // The type check works in both directions: a number is not turned into text for the caption,
    // and the old caption stays.
    EXPECT_FALSE(WriteReal(nullptr, "room_caption", 5));
    EXPECT_STREQ(room->caption, "first");
    EXPECT_TRUE(errors.Saw("Variable room_caption incorrect type expecting a String")) << errors.Reported();
}

TEST_F(RoomVariables, TransitionsStayOff)
{
    test::ConsoleCapture consoles;
    // The write reports success although the value is replaced by 0, so a script that sets a
    // transition carries on without an error.
    EXPECT_TRUE(WriteReal(nullptr, "transition_kind", 5));
    EXPECT_EQ(ReadReal(nullptr, "transition_kind"), 0.0);
    EXPECT_NE(consoles.debug.text.find("BUG: Room transitions don't function well - setting to 0"), std::string::npos);
    EXPECT_TRUE(WriteReal(nullptr, "transition_steps", 10));
    EXPECT_EQ(ReadReal(nullptr, "transition_steps"), 0.0);
}

// Game code may run before the first room exists.
TEST(RoomVariablesWithoutARoom, ReadNeutralAndRefuseWrites)
{
    test::BuiltinTable table;
    // CurrentRoom is global, so its value is kept here and put back at the end for the tests that
    // follow.
    CRoom* saved = CurrentRoom;
    CurrentRoom = nullptr;

    const char* numeric[] = {"room_width",      "room_height",      "room_speed",
                             "room_persistent", "background_color", "background_showcolour",
                             "background_x",    "background_width", "view_enabled",
                             "view_xview",      "view_wport",       "view_object",
                             "instance_count"};
    for (const char* name : numeric) {
        // Index 2 is passed for plain variables as well as arrays; both kinds have to give 0
        // without a room.
        EXPECT_EQ(ReadReal(nullptr, name, 2), 0.0) << name;
        // These two refuse writes even with a room, so a refusal here would prove nothing about
        // the missing room.
        bool readOnly = std::strcmp(name, "background_width") == 0 || std::strcmp(name, "instance_count") == 0;
        if (!readOnly) {
            EXPECT_FALSE(WriteReal(nullptr, name, 5, 2)) << name;
        }
    }
    // The expected text differs from an empty string, so having no room can be told apart from a
    // room with an empty caption.
    EXPECT_EQ(ReadText(nullptr, "room_caption"), "<null>");
    EXPECT_FALSE(test::WriteText(nullptr, "room_caption", "x"));
    // The neutral value here is -4, the same as for an index past the last instance, and not 0 as
    // for the numeric variables above.
    EXPECT_EQ(ReadReal(nullptr, "instance_id", 0), -4.0);
    EXPECT_EQ(ReadReal(nullptr, "view_current"), 0.0);

    CurrentRoom = saved;
}

} // namespace
