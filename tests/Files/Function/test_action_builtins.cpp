// The action built-ins called by name as compiled code calls them, on an
// instance of a small room: the relative flag, the moves, the value
// questions, lives and health with their events, the action particle
// slots, the health bar's colour tables and the web page action.
#include "Files/Code/Code_Random.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Sound/Sound_Cd.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/System/System_Launcher.h"
#include "Platform/RunState.h"
#include "tests/Files/Sound/CdTestSupport.h"

#include "RoomTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Indexes into game.objects, so they must agree with the order in which SetUp fills it.
constexpr int32_t BLOCK = 0, MOVER = 1, CHILD = 2;
constexpr int32_t SPR_16 = 0;
constexpr int32_t ROOM_WIDTH = 320, ROOM_HEIGHT = 240;
// Routines of the mover's events.
constexpr int NO_MORE_LIVES_ROUTINE = 1, NO_MORE_HEALTH_ROUTINE = 2, CHILD_LIVES_ROUTINE = 3;

// Stands in for the sprite resources in collision tests: sprite 0 has a mask with corners at 0 and
// 15, and other sprites are unknown. No real sprite is loaded, which the wrap test below depends
// on.
class Squares final : public ISpriteTable
{
public:
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override
    {
        if (sprite != SPR_16)
            return false;
        *info = {0, 0, 15, 15, 0, 0, 1, false, SPRITE_KIND_BITMAP};
        return true;
    }
};

// Fixture with one room and one mover in it. A test calls an action by name through Act, then
// looks at the mover, at the global run state, or at the log of event routines that the game
// writes.
class Action : public testing::Test
{
protected:
    void SetUp() override
    {
        // The table is emptied first, so only the action group can be found by name.
        FreeBuiltins();
        RegisterActionBuiltins();
        // Set before the room starts, so that the instances made there already have masks to
        // collide with.
        Sprite_SetTable(&m_sprites);
        game.objects.resize(3);
        game.objects[BLOCK].name = "block";
        game.objects[BLOCK].sprite = SPR_16;
        game.objects[BLOCK].solid = true;
        game.objects[MOVER].name = "mover";
        game.objects[MOVER].sprite = SPR_16;
        // An event is given by type, number and routine: type 7 with number 6 is No More Lives,
        // and with number 9 No More Health.
        game.objects[MOVER].events = {{7, 6, NO_MORE_LIVES_ROUTINE, ""}, {7, 9, NO_MORE_HEALTH_ROUTINE, ""}};
        // The child has the mover as parent and its own No More Lives event.
        game.objects[CHILD].name = "child";
        game.objects[CHILD].parent = MOVER;
        game.objects[CHILD].events = {{7, 6, CHILD_LIVES_ROUTINE, ""}};
        game.rooms.resize(1);
        game.rooms[0].name = "room";
        game.rooms[0].width = ROOM_WIDTH;
        game.rooms[0].height = ROOM_HEIGHT;
        // A failed ASSERT in SetUp makes the test framework skip the test body, so the tests can
        // use `mover` without checking it.
        ASSERT_TRUE(game.Load());
        StartRoom(0, true);
        // Position (100, 100) is the base of the expected numbers in the relative tests.
        mover = Command_Create(MOVER, 100, 100);
        ASSERT_NE(mover, nullptr);
        // Starting the room and creating the mover may have logged events, which Raised must not
        // count.
        test::RoomTestGame::log.clear();
        // The flag is global and would otherwise carry over from one test to the next, so TearDown
        // lowers it too.
        EventDispatch.ActionRelative = false;
    }

    void TearDown() override
    {
        EventDispatch.ActionRelative = false;
        // The table points at a member of this fixture and must be taken away before the fixture
        // is destroyed.
        Sprite_SetTable(nullptr);
        FreeBuiltins();
    }

    // Calls the built-in `name` through the call table with `self` as self;
    // answers the result (Real) or NaN for any other kind.
    static double Act(const char* name, CInstance* self, std::vector<ScriptValue> args)
    {
        // The values in `args` are released here after the call, so the caller gives them up. The
        // pointers are collected once the vector is complete, because growing it would move the
        // values.
        int32_t id = FUNCTION_ID_NONE;
        EXPECT_TRUE(FindFunctionId(name, &id)) << name;
        std::vector<ScriptValue*> pointers;
        for (ScriptValue& arg : args)
            pointers.push_back(&arg);
        ScriptValue result = MakeUndefined();
        // The instance is passed both as self and as other.
        CallBuiltin(self, self, &result, static_cast<int>(args.size()), id, pointers.data());
        for (ScriptValue& arg : args)
            ReleaseValue(&arg);
        // NaN equals nothing, itself included, so an EXPECT_EQ on the answer fails whenever the
        // action did not return a real. The number is read out before the result is released.
        double answer = result.Kind() == VALUE_REAL ? result.real : std::nan("");
        ReleaseValue(&result);
        return answer;
    }

    // Shorthand for calls on the mover whose arguments are all numbers; a braced list of plain
    // numbers selects this overload.
    double Act(const char* name, std::vector<double> reals) const
    {
        std::vector<ScriptValue> args;
        for (double real : reals)
            args.push_back(MakeReal(real));
        return Act(name, mover, std::move(args));
    }

    // Counts the log entries since it was last cleared, one entry for each instance the routine
    // ran on.
    int Raised(int routine) const
    {
        int count = 0;
        for (const test::LoggedCall& call : test::RoomTestGame::log)
            count += call.routine == routine ? 1 : 0;
        return count;
    }

    test::RoomTestGame game;
    // Created in SetUp through Command_Create; the fixture only refers to it and does not delete
    // it.
    CInstance* mover = nullptr;

private:
    Squares m_sprites;
};

TEST_F(Action, RelativeMoveAddsToThePositionAndTheNextEventStartsCleared)
{
    Act("action_set_relative", {1});
    EXPECT_TRUE(EventDispatch.ActionRelative);
    // With the flag up, 5 is added to 100; without it, as at the end of this test, the mover goes
    // to x = 5 itself.
    Act("action_move_to", {5, 0});
    EXPECT_EQ(mover->x, 105.0f);
    EXPECT_EQ(mover->y, 100.0f);

    // The next event's code runs with the flag cleared.
    bool seenInEvent = true;
    // `seenInEvent` starts as true, so finding it false also proves that the event ran.
    game.onCall = [&](int, CInstance*) { seenInEvent = EventDispatch.ActionRelative; };
    CaptionSettings.lives = 1;
    Act("action_set_life", {-1}); // relative: 1 + -1 = 0 raises the event
    EXPECT_EQ(CaptionSettings.lives, 0);
    EXPECT_FALSE(seenInEvent) << "the event started with the flag cleared";
    EXPECT_TRUE(EventDispatch.ActionRelative) << "and the caller's flag came back";

    // 0.49 is below 0.5 and counts as false.
    Act("action_set_relative", {0.49});
    Act("action_move_to", {5, 0});
    EXPECT_EQ(mover->x, 5.0f);
}

// The same call gives 10 the first time and 10 + 10 = 20 the second: a stopped alarm has no
// remaining time to add to.
TEST_F(Action, RelativeAlarmAddsOnlyToARunningAlarm)
{
    Act("action_set_relative", {1});
    Act("action_set_alarm", {10, 0});
    EXPECT_EQ(mover->GetAlarm(0), 10) << "a stopped alarm is set";
    Act("action_set_alarm", {10, 0});
    EXPECT_EQ(mover->GetAlarm(0), 20);
}

TEST_F(Action, MovePatternPicksOnlyMarkedDirectionsAndChecksItsLength)
{
    test::RunErrorCapture errors;
    // Starting values other than 0, so that the stop can be seen in both speed and direction.
    mover->SetSpeed(3);
    mover->SetDirection(90);
    // The pattern has nine places. The fifth is the middle and stops the instance whatever speed
    // is given, here 4; the ninth stands for 45 degrees.
    Act("action_move", mover, {MakeString("000010000"), MakeReal(4)});
    EXPECT_EQ(mover->GetSpeed(), 0.0f) << "the middle stops";
    EXPECT_EQ(mover->GetDirection(), 0.0f);
    // The direction is picked at random among the marked places, so the call is repeated to catch
    // a pick of an unmarked one.
    for (int i = 0; i < 20; i++) {
        Act("action_move", mover, {MakeString("000000001"), MakeReal(2)});
        EXPECT_FLOAT_EQ(mover->GetDirection(), 45.0f);
        EXPECT_FLOAT_EQ(mover->GetSpeed(), 2.0f);
    }
    EXPECT_FALSE(errors.Saw("Wrong argument"));
    Act("action_move", mover, {MakeString("010"), MakeReal(2)});
    EXPECT_TRUE(errors.Saw("Wrong argument to action_move()."));
}

TEST_F(Action, MoveRandomWithNoFreePlaceTries99TimesAndStays)
{
    // Solid blocks of 16 by 16 fill the room, 20 across and 15 down, which leaves no free place
    // for the mover.
    for (int32_t x = 0; x < ROOM_WIDTH; x += 16)
        for (int32_t y = 0; y < ROOM_HEIGHT; y += 16)
            Command_Create(BLOCK, static_cast<float>(x), static_cast<float>(y));
    // The number of attempts cannot be seen from outside, so it is measured by how far the random
    // generator has moved. The next number drawn after the action must equal the one after 198
    // draws from the same seed.
    Random_SetSeed(1234);
    Act("action_move_random", {0, 0});
    EXPECT_EQ(mover->x, 100.0f);
    EXPECT_EQ(mover->y, 100.0f);
    uint32_t after = Random_Next();

    // Two draws (x and y) per attempt.
    Random_SetSeed(1234);
    for (int draw = 0; draw < 2 * 99; draw++)
        Random_Next();
    EXPECT_EQ(after, Random_Next());
}

TEST_F(Action, WrapBothWaysComesBackPastTheOtherEdge)
{
    // Leaving on the left at -4 brings the mover back at 320 - 4 = 316. Mode 2 wraps both ways, 0
    // horizontally and 1 vertically.
    mover->SetPosition(-4, 50);
    mover->SetHSpeed(-2);
    Act("action_wrap", {2});
    // No sprite resource is loaded here, so the width added is 0.
    EXPECT_EQ(mover->x, ROOM_WIDTH - 4.0f);
    EXPECT_EQ(mover->y, 50.0f) << "not moving vertically: left alone";

    // The mover is 3 past the right edge but heading left, so it is already on its way back. Only
    // with a speed to the right does mode 0 take it to 323 - 320 = 3.
    mover->SetPosition(ROOM_WIDTH + 3.0f, 50);
    mover->SetHSpeed(-2);
    Act("action_wrap", {0});
    EXPECT_EQ(mover->x, ROOM_WIDTH + 3.0f) << "moving away from that edge";
    mover->SetHSpeed(2);
    Act("action_wrap", {1});
    EXPECT_EQ(mover->x, ROOM_WIDTH + 3.0f) << "vertical only";
    Act("action_wrap", {0});
    EXPECT_EQ(mover->x, 3.0f);
}

TEST_F(Action, IfVariableComparesValuesOfOneKind)
{
    test::RunErrorCapture errors;
    // A text against a number is not converted: the error is reported and the answer is 0.
    EXPECT_EQ(Act("action_if_variable", mover, {MakeString("abc"), MakeReal(1), MakeReal(0)}), 0.0);
    EXPECT_TRUE(errors.Saw("Cannot compare arguments."));

    // Operation 0 is equal, 1 less, 2 greater, 3 less or equal and 4 greater or equal; 7 is none
    // of them and answers 0. The byte 0xC3 is compared as 195, above the 97 of "a"; as a signed
    // char it would be -61 and come out smaller.
    struct Case
    {
        const char* a;
        const char* b;
        int operation;
        double answer;
    };
    const Case cases[] = {
        {"abc", "abd", 1, 1}, {"abc", "abd", 2, 0}, {"abc", "abc", 0, 1}, {"abc", "abc", 3, 1},
        {"abd", "abc", 4, 1}, {"ab", "abc", 1, 1},  {"\xC3", "a", 2, 1},  {"abc", "abd", 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Act("action_if_variable", mover, {MakeString(c.a), MakeString(c.b), MakeReal(c.operation)}), c.answer)
            << c.a << " " << c.operation << " " << c.b;
    EXPECT_EQ(Act("action_if_variable", {2, 3, 1}), 1.0);
    EXPECT_EQ(Act("action_if_variable", {2, 3, 2}), 0.0);
}

TEST_F(Action, DiceOfOneSideOrLessAlwaysAnswersYes)
{
    // Repeated because one yes could also be luck if the side count were handled wrongly.
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(Act("action_if_dice", {1}), 1.0);
        EXPECT_EQ(Act("action_if_dice", {0.5}), 1.0);
    }
    int yes = 0;
    // 400 rolls of 1000 sides give 0.4 yes answers on average, so the limit of 20 leaves wide room
    // for chance.
    for (int i = 0; i < 400; i++)
        yes += Act("action_if_dice", {1000}) == 1.0 ? 1 : 0;
    EXPECT_LT(yes, 20) << "about one in a thousand";
}

TEST_F(Action, SettingLivesToZeroRaisesNoMoreLivesOnce)
{
    // With two movers in the room the event has to run twice, and the ids in the log show that the
    // second one received it too.
    CInstance* second = Command_Create(MOVER, 10, 10);
    CaptionSettings.lives = 3;
    Act("action_set_life", {0});
    EXPECT_EQ(CaptionSettings.lives, 0);
    EXPECT_EQ(Raised(NO_MORE_LIVES_ROUTINE), 2) << "once for every instance";
    std::vector<int32_t> selves;
    for (const test::LoggedCall& call : test::RoomTestGame::log)
        selves.push_back(call.selfId);
    EXPECT_NE(std::find(selves.begin(), selves.end(), second->id), selves.end());
    // The event belongs to the step from above 0 to 0 or less. The lives are 0 already, so setting
    // them to 0 again is not such a step.
    Act("action_set_life", {0});
    EXPECT_EQ(Raised(NO_MORE_LIVES_ROUTINE), 2) << "a change from 0 raises nothing";

    CaptionSettings.health = 10;
    // Health keeps its fraction: 0.5 is still above 0 and raises nothing. The next call goes to
    // -1, which raises the event and is stored without being limited to 0.
    Act("action_set_health", {0.5});
    EXPECT_EQ(Raised(NO_MORE_HEALTH_ROUTINE), 0);
    Act("action_set_health", {-1});
    EXPECT_EQ(Raised(NO_MORE_HEALTH_ROUTINE), 2);
    EXPECT_EQ(CaptionSettings.health, -1.0);

    // The second argument is the comparison: 0 asks for equal lives, 1 whether health -1 is less
    // than 0, and the 2 further down whether score 10 is greater than 9.
    EXPECT_EQ(Act("action_if_life", {0, 0}), 1.0);
    EXPECT_EQ(Act("action_if_health", {0, 1}), 1.0);
    CaptionSettings.score = 7;
    Act("action_set_relative", {1});
    // 7 + 2.5 is 9.5, and the score is a whole number, so it becomes 10.
    Act("action_set_score", {2.5});
    EXPECT_EQ(CaptionSettings.score, 10) << "9.5 rounds half to even";
    EXPECT_EQ(Act("action_if_score", {9, 2}), 1.0);
}

TEST_F(Action, HealthBarColourTables)
{
    uint32_t bar[3];
    // Fills three colours, from the low end of the bar to the high end, in script order with red
    // in the low byte.
    Action_HealthBarColours(0, bar);
    EXPECT_EQ(bar[0], 0x0000FFu) << "red";
    EXPECT_EQ(bar[1], 0x00FFFFu) << "yellow";
    EXPECT_EQ(bar[2], 0x00FF00u) << "green";
    Action_HealthBarColours(1, bar);
    EXPECT_EQ(bar[2], 0xFFFFFFu);
    // 17 is a table of one colour at both ends, and 18 falls outside and gives 0.
    Action_HealthBarColours(17, bar);
    EXPECT_EQ(bar[0], 0xFFFF00u);
    EXPECT_EQ(bar[2], 0xFFFF00u);
    Action_HealthBarColours(18, bar);
    EXPECT_EQ(bar[1], 0u);
    EXPECT_EQ(Action_HealthBackColour(2), 0x808080u);
    // Back colours are numbered one lower than the bar tables: 16 here is the colour that the bar
    // has as 17.
    EXPECT_EQ(Action_HealthBackColour(16), 0xFFFF00u);
    EXPECT_EQ(Action_HealthBackColour(99), 0u);
}

// Adds the slots that map the action's own type and emitter numbers to real particle ids. They are
// global, with -1 for a slot not yet filled, so they are reset on both sides of a test.
class ActionParticles : public Action
{
protected:
    void SetUp() override
    {
        Action::SetUp();
        ParticleActions_Reset();
    }
    void TearDown() override
    {
        // The slots are reset before the types are freed, so that none is left holding the id of a
        // freed type.
        ParticleActions_Reset();
        ParticleType_FreeAll();
        Action::TearDown();
    }
};

TEST_F(ActionParticles, BurstBeforeTheEmitterExistsIsReported)
{
    test::RunErrorCapture errors;
    Act("action_partemit_burst", {3, 0, 10});
    EXPECT_TRUE(errors.Saw("The particle emitter must first be created."));
    errors.Clear();

    // A burst needs both a type in slot 0 and an emitter in slot 3, and each is made by its own
    // action.
    Act("action_parttype_life", {0, 5, 5});
    Act("action_partemit_create", {3, 0, 10, 20, 10, 20});
    ASSERT_GE(ParticleActions.ActionParticleEmitters[3], 0);
    Act("action_partemit_burst", {3, 0, 10});
    EXPECT_EQ(errors.Reported(), "");
    // No step has run since the burst, so the ten particles are still there to count.
    EXPECT_EQ(ParticleSystem_ParticleCount(ParticleActions.ActionParticleSystem), 10);
}

TEST_F(ActionParticles, TypeActionMakesTheSystemAndTheTypeOnFirstUse)
{
    // -1 means that no particle system has been made yet; the first type action has to make it.
    ASSERT_EQ(ParticleActions.ActionParticleSystem, -1);
    Act("action_parttype_life", {2, 10, 20});
    EXPECT_TRUE(ParticleSystem_Exists(ParticleActions.ActionParticleSystem));
    ASSERT_GE(ParticleActions.ActionParticleTypes[2], 0);
    ParticleType* type = ParticleType_Get(ParticleActions.ActionParticleTypes[2]);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->lifeMin, 10);
    EXPECT_EQ(type->lifeMax, 20);
    int32_t id = ParticleActions.ActionParticleTypes[2];
    // The second call changes the lifetime of the type already in the slot. A new type here would
    // leave the first one behind without a slot.
    Act("action_parttype_life", {2, 1, 2});
    EXPECT_EQ(ParticleActions.ActionParticleTypes[2], id) << "the slot keeps its type";
}

// 16 is the first number above the range and -1 the first below. The errors are cleared between
// calls because two of the texts are the same.
TEST_F(ActionParticles, SlotNumbersOutsideTheTablesAreIgnored)
{
    test::RunErrorCapture errors;
    Act("action_parttype_life", {16, 10, 20});
    EXPECT_TRUE(errors.Saw("Particle type numbers run from 0 to 15."));
    errors.Clear();
    Act("action_partemit_create", {-1, 0, 0, 1, 0, 1});
    EXPECT_TRUE(errors.Saw("Particle emitter numbers run from 0 to 15."));
    errors.Clear();
    Act("action_partemit_burst", {16, 0, 1});
    EXPECT_TRUE(errors.Saw("Particle emitter numbers run from 0 to 15."));
    // The refused calls must not have written into a slot, either inside the range or by wrapping
    // round.
    for (int32_t i = 0; i < ACTION_PARTICLE_SLOTS; i++) {
        EXPECT_EQ(ParticleActions.ActionParticleTypes[i], -1);
        EXPECT_EQ(ParticleActions.ActionParticleEmitters[i], -1);
    }
}

// Global because the launcher is installed as a plain function, which cannot carry a test's own
// state. Each test that installs it clears the list first.
std::vector<std::vector<std::string>> g_launched;

// Records the command and reports success without starting a program.
bool SpyLauncher(const std::vector<std::string>& arguments)
{
    g_launched.push_back(arguments);
    return true;
}

TEST_F(Action, WebpageOpensOnlyWebAndMailAddresses)
{
    test::RunErrorCapture errors;
    g_launched.clear();
    System_SetLauncher(SpyLauncher);
    // The scheme decides: a file address is refused before the launcher is reached, and the
    // refusal is reported.
    Act("action_webpage", mover, {MakeString("file:///etc/passwd")});
    EXPECT_TRUE(errors.Saw("Failed to open the webpage."));
    EXPECT_TRUE(g_launched.empty());
    errors.Clear();
    Act("action_webpage", mover, {MakeString("https://example.org/a b")});
    Act("action_webpage", mover, {MakeString("mailto:someone@example.org")});
    // The launcher is put back before the ASSERT below, which could leave the test early.
    System_SetLauncher(nullptr);
    EXPECT_EQ(errors.Reported(), "");
    ASSERT_EQ(g_launched.size(), 2u);
    // back() is the last argument of the command. The space in the address must not split it in
    // two.
    EXPECT_EQ(g_launched[0].back(), "https://example.org/a b") << "one argument, whatever it holds";
}

// The number is not turned into text: the call ends in an error and the launcher is not reached.
TEST_F(Action, TextArgumentGivenANumberIsAnArgumentError)
{
    test::RunErrorCapture errors;
    g_launched.clear();
    System_SetLauncher(SpyLauncher);
    Act("action_webpage", {12345});
    System_SetLauncher(nullptr);
    EXPECT_TRUE(g_launched.empty());
    EXPECT_NE(errors.Reported(), "");
}

TEST_F(Action, MessageAnswersOneAndAnEmptyTextShowsNothing)
{
    // A null text, a number and an undefined value are accepted as well as an ordinary text, and
    // the answer is 1 for each.
    EXPECT_EQ(Act("action_message", mover, {MakeString(nullptr)}), 1.0);
    EXPECT_EQ(Act("action_message", mover, {MakeString("a#b")}), 1.0);
    EXPECT_EQ(Act("action_message", {2.5}), 1.0);
    EXPECT_EQ(Act("action_message", mover, {MakeUndefined()}), 1.0);
}

// These names must stay callable. Act gives NaN when the result is not a real, which here means
// that the call left the undefined value alone.
TEST_F(Action, KeptNoOpsLeaveTheResultAlone)
{
    for (const char* name : {"action_path_old", "action_fill_color", "action_highscore"})
        EXPECT_TRUE(std::isnan(Act(name, {1, 2, 3}))) << name;
}

} // namespace

namespace {

TEST_F(Action, MissingResourcesAreReportedAndLeftAlone)
{
    test::RunErrorCapture errors;
    // The sound reports are checked with NewAudio off. The option is global, so its old value is
    // kept and put back.
    bool newAudio = GameOptions.NewAudio;
    GameOptions.NewAudio = false;
    Act("action_sound", {40, 0});
    EXPECT_TRUE(errors.Saw("Trying to play non-existing sound."));
    Act("action_end_sound", {40});
    EXPECT_TRUE(errors.Saw("Trying to stop non-existing sound."));
    EXPECT_EQ(Act("action_if_sound", {40}), 0.0);
    GameOptions.NewAudio = newAudio;
    errors.Clear();

    Act("action_replace_sprite", mover, {MakeReal(40), MakeString("x.png"), MakeReal(1)});
    EXPECT_TRUE(errors.Saw("Trying to replace non-existing resource."));
    errors.Clear();
    Act("action_draw_sprite", {40, 0, 0, 0});
    EXPECT_TRUE(errors.Saw("Trying to draw a non-existing sprite."));
    Act("action_draw_background", {40, 0, 0, 0});
    EXPECT_TRUE(errors.Saw("Trying to draw a non-existing background."));
    errors.Clear();
    Act("action_create_object", {9, 0, 0});
    EXPECT_TRUE(errors.Saw("Creating instance for non-existing object: 9"));
    errors.Clear();
    // The four candidates are 9, 10, -1 and 11, and the game has only objects 0 to 2. Unlike
    // action_create_object with the same 9, this one reports nothing.
    Act("action_create_object_random", {9, 10, -1, 11, 0, 0});
    EXPECT_EQ(errors.Reported(), "") << "none of the four exists: nothing, quietly";
}

TEST_F(Action, CreateWithMotionSetsTheMotionBeforeTheCreateEvent)
{
    Act("action_set_relative", {1});
    Act("action_create_object_motion", {MOVER, 10, 20, 3, 90});
    // Index 1 is the second mover; index 0 is the fixture's own.
    CInstance* made = Command_InstanceFind(MOVER, 1);
    ASSERT_NE(made, nullptr);
    // The relative flag adds the creator's position, 100 + 10 and 100 + 20. Speed 3 and direction
    // 90 arrive unchanged.
    EXPECT_EQ(made->x, 110.0f);
    EXPECT_EQ(made->y, 120.0f);
    EXPECT_FLOAT_EQ(made->GetSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(made->GetDirection(), 90.0f);
    EXPECT_TRUE(made->createDone);
}

TEST_F(Action, CursorAndCaptions)
{
    // 0.4 counts as false and hides the system cursor, while the sprite number is stored
    // separately.
    Act("action_set_cursor", {4, 0.4});
    EXPECT_EQ(BuiltinRunState.cursorSprite, 4);
    EXPECT_FALSE(GameOptions.ShowCursor);
    Act("action_set_cursor", {-1, 1});
    EXPECT_TRUE(GameOptions.ShowCursor);

    // The arguments come in pairs of show flag and caption, for score, lives and health. A flag
    // shows its value only when it rounds to 1, so 2 does not.
    Act("action_set_caption", mover,
        {MakeReal(1), MakeString("Score: "), MakeReal(0.6), MakeReal(0), MakeReal(2), MakeString("HP")});
    EXPECT_TRUE(CaptionSettings.showScore);
    EXPECT_TRUE(CaptionSettings.showLives) << "0.6 rounds to 1";
    EXPECT_FALSE(CaptionSettings.showHealth) << "only 1 shows";
    ASSERT_NE(CaptionSettings.captionScore, nullptr);
    EXPECT_STREQ(CaptionSettings.captionScore, "Score: ");
    EXPECT_EQ(CaptionSettings.captionLives, nullptr) << "a number is no text";
    EXPECT_STREQ(CaptionSettings.captionHealth, "HP");
    // A number in a caption's place removes the text set before; it does not keep the old one.
    Act("action_set_caption", {1, 0, 0, 0, 0, 0});
    EXPECT_EQ(CaptionSettings.captionScore, nullptr);
    EXPECT_EQ(CaptionSettings.captionHealth, nullptr);
}

} // namespace

namespace {

TEST_F(Action, SpriteTransformMirrorsAndTimelineSetReadsItsFlags)
{
    // Mirror 3 turns both signs and 2 only the vertical one. The signs are applied to the scales
    // passed in, not to the current ones, so x goes from -2 back to 2.
    Act("action_sprite_transform", {2, 3, 45, 3});
    EXPECT_EQ(mover->imageXScale, -2.0f);
    EXPECT_EQ(mover->imageYScale, -3.0f);
    EXPECT_EQ(mover->imageAngle, 45.0f);
    Act("action_sprite_transform", {2, 3, 0, 2});
    EXPECT_EQ(mover->imageXScale, 2.0f);
    EXPECT_EQ(mover->imageYScale, -3.0f);

    // The arguments are timeline, position, start and loop. The start value is reversed from a
    // flag: 0 runs the timeline and 1 leaves it stopped.
    Act("action_timeline_set", {0, 2.5, 0, 1});
    EXPECT_EQ(mover->timelineIndex, 0);
    EXPECT_EQ(mover->timelinePosition, 2.0f) << "rounded half to even";
    EXPECT_TRUE(mover->timelineRunning) << "start 0 runs";
    EXPECT_TRUE(mover->timelineLoop);
    Act("action_timeline_set", {0, 0, 1, 0.4});
    EXPECT_FALSE(mover->timelineRunning);
    EXPECT_FALSE(mover->timelineLoop);
    // The position is 0 after the call above, so adding 3 gives 3. Stopping then returns it to 0.
    Act("action_set_relative", {1});
    Act("action_set_timeline_position", {3});
    EXPECT_EQ(mover->timelinePosition, 3.0f);
    Act("action_timeline_stop", {});
    EXPECT_EQ(mover->timelinePosition, 0.0f);
}

} // namespace

namespace {

TEST_F(Action, InheritedRunsTheParentsHandlerOfTheRunningEvent)
{
    CInstance* child = Command_Create(CHILD, 50, 50);
    ASSERT_NE(child, nullptr);
    // Creating the child may have logged events, and only the calls made by the lives event are to
    // be counted.
    test::RoomTestGame::log.clear();
    // Runs inside each logged routine and passes on the instance in question. For the child, its
    // own handler calls the mover's handler with the child still as self; the second call from
    // there ends the chain.
    game.onCall = [](int routine, CInstance* self) {
        // Both handlers call it: the parent's has no parent to go on to.
        if (routine == CHILD_LIVES_ROUTINE || routine == NO_MORE_LIVES_ROUTINE)
            Act("action_inherited", self, {});
    };
    CaptionSettings.lives = 1;
    Act("action_set_life", {0});
    // Removed so that the call outside an event, further down, is not answered by the hook.
    game.onCall = nullptr;
    EXPECT_EQ(Raised(CHILD_LIVES_ROUTINE), 1);
    std::vector<int32_t> parentRanFor;
    for (const test::LoggedCall& call : test::RoomTestGame::log)
        if (call.routine == NO_MORE_LIVES_ROUTINE)
            parentRanFor.push_back(call.selfId);
    // Both lists are sorted because the order in which instances receive the event is not what is
    // tested.
    std::sort(parentRanFor.begin(), parentRanFor.end());
    std::vector<int32_t> expected = {mover->id, child->id};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(parentRanFor, expected) << "the mover's own event, and the parent's handler for the child";

    test::RoomTestGame::log.clear();
    Act("action_inherited", {});
    EXPECT_TRUE(test::RoomTestGame::log.empty()) << "outside an event: nothing";
}

using test::ScriptedDrive;

TEST_F(Action, CdActionsSendWhatTheCdCallsSend)
{
    EXPECT_EQ(Act("action_cd_present", {}), 0.0) << "the machine's drive has no disc";
    EXPECT_EQ(Act("action_cd_playing", {}), 0.0);

    ScriptedDrive drive;
    // The drive records each command sent and answers from `replies`, so the test can set the
    // state that the action reads.
    Cd_SetDrive(&drive);
    EXPECT_EQ(Act("action_cd_present", {}), 1.0);
    EXPECT_EQ(Act("action_cd_playing", {}), 1.0);
    // A paused disc is present but does not count as playing.
    drive.replies["status cdaudio mode"] = "paused";
    EXPECT_EQ(Act("action_cd_playing", {}), 0.0);

    using Step = std::function<void()>;
    // Each pair holds an action and the direct call that must send the same commands. Track 2.5
    // has to reach the drive as 2. The actions run with a null self, as they need no instance.
    const std::vector<std::pair<Step, Step>> pairs = {
        {[] {
             Act("action_cd_play", nullptr, {MakeReal(2.5), MakeReal(4)});
         },
         [] { Cd_Play(2, 4); }},
        {[] { Act("action_cd_stop", nullptr, {}); }, [] { Cd_Stop(); }},
        {[] { Act("action_cd_pause", nullptr, {}); }, [] { Cd_Pause(); }},
        {[] { Act("action_cd_resume", nullptr, {}); }, [] { Cd_Resume(); }},
    };
    for (const auto& [action, direct] : pairs) {
        drive.sent.clear();
        action();
        const std::vector<std::string> byAction = drive.sent;
        drive.sent.clear();
        direct();
        // Two empty lists would compare equal, so the action must be shown to have sent something.
        EXPECT_FALSE(byAction.empty());
        EXPECT_EQ(byAction, drive.sent);
    }
    // `drive` is a local, so it is taken out before it goes out of scope.
    Cd_SetDrive(nullptr);
}

// An empty input state past its first step, so that later steps see only
// what the window hands over.
void ClearInput()
{
    IO_Clear();
    IO_CopyPendingInput();
}

TEST_F(Action, IfMouseAsksOneButtonOrNoButtonAtAll)
{
    ClearInput();
    EXPECT_EQ(Act("action_if_mouse", {1}), 0.0);
    EXPECT_EQ(Act("action_if_mouse", {0}), 1.0) << "no button held";
    // A number above the three buttons also answers 1 while nothing is held.
    EXPECT_EQ(Act("action_if_mouse", {4}), 1.0);

    // A press reported by the window takes effect only when the pending input is copied, which
    // stands for the start of a step.
    IO_OnMouseDown(2, 0, 0);
    IO_CopyPendingInput();
    EXPECT_EQ(Act("action_if_mouse", {2}), 1.0) << "held";
    EXPECT_EQ(Act("action_if_mouse", {1}), 0.0);
    EXPECT_EQ(Act("action_if_mouse", {3}), 0.0);
    EXPECT_EQ(Act("action_if_mouse", {0}), 0.0) << "a button is held";

    IO_OnMouseUp(2, 0, 0);
    IO_CopyPendingInput();
    // In the step of the release both questions answer 1: button 2 still counts, and already no
    // button is held.
    EXPECT_EQ(Act("action_if_mouse", {2}), 1.0) << "released this step";
    EXPECT_EQ(Act("action_if_mouse", {0}), 1.0);
    // The input state is global, so it is left empty for the next test.
    IO_Clear();
}

// Dialog host that answers questions with `yes` and records them. It installs itself while it
// lives and puts the earlier host back when destroyed. Copying is ruled out because a copy's
// destructor would put the earlier host back too soon.
class QuestionHost final : public IDialogHost
{
public:
    QuestionHost() : m_previous(Dialogs_SetHost(this)) {}
    ~QuestionHost() override { Dialogs_SetHost(m_previous); }
    QuestionHost(const QuestionHost&) = delete;
    QuestionHost& operator=(const QuestionHost&) = delete;

    int ShowCodeErrorDialog(const CodeErrorDialogRecord&) override { return CODE_ERROR_IGNORE; }
    void ShowMessageBox(const char*, const char*) override {}
    bool ShowQuestion(const char* caption, const char* question) override
    {
        // Caption and question are joined with a bar, so one comparison checks both.
        asked.push_back(std::string(caption) + "|" + question);
        return yes;
    }

    bool yes = false;
    std::vector<std::string> asked;

private:
    IDialogHost* m_previous;
};

TEST_F(Action, IfQuestionAsksWithBreaksAndClearsTheInput)
{
    const RunSettingsRecord settings = RunSettings;
    // With dialogs suppressed the question would not reach the host. The whole settings record is
    // copied first and put back at the end.
    RunSettings.HeadlessNoDialogs = false;
    {
        QuestionHost host;
        host.yes = true;
        ClearInput();
        // A held button gives the dialog something to clear; without it the check after the
        // question would pass for nothing.
        IO_OnMouseDown(1, 0, 0);
        IO_CopyPendingInput();
        ASSERT_EQ(IO_GetButton(0), 1);
        ScriptValue text = MakeString("Go on?#Sure");
        ScriptValue kept = MakeUndefined();
        // Act releases the value it is given, so `text` is not touched after the call. `kept` is a
        // copy of its own, used to check the text and released separately.
        CopyValue(&kept, text); // the caller's value stays as it was
        EXPECT_EQ(Act("action_if_question", mover, {text}), 1.0);
        ASSERT_EQ(kept.Kind(), VALUE_STRING);
        EXPECT_STREQ(kept.str, "Go on?#Sure");
        ReleaseValue(&kept);
        EXPECT_EQ(IO_GetButton(0), 0) << "the input is cleared after the dialog";
        host.yes = false;
        EXPECT_EQ(Act("action_if_question", mover, {MakeString("No?")}), 0.0);
        // The "#" reached the host as a carriage return, and the caption is empty. The copy
        // checked above shows that the replacement was not made in the caller's text.
        EXPECT_EQ(host.asked, (std::vector<std::string>{"|Go on?\rSure", "|No?"}));
    }
    // The headless run answers at once.
    RunSettings.HeadlessNoDialogs = true;
    // The host is gone by now, since its block has ended; the answer without a dialog is 0, the
    // same as No.
    EXPECT_EQ(Act("action_if_question", mover, {MakeString("Anyone?")}), 0.0);
    RunSettings = settings;
}

} // namespace
