// Entering rooms as the game does, headless: a level's creation code sets
// up the level by device class and makes the level the menu root, a return
// from the pause menu leaves that set-up alone, of the menu rooms only the
// score room resets the menu stack, and a player spawner makes one player
// where it stands.
#include "Files/Exec/Exec_Game.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Run/Run_Room.h"
#include "Files/Support/Support_DsStack.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/GameRunSupport.h"
#include "tests/game/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using game::Context;
namespace asset = game::asset;
using test::InstancesOf;

/// What start-up leaves for the level (its own code stands in here): the
/// menu stack holding the start-up room, and the device flags.
void StartUpAs(double desktop, double tablet, double phone)
{
    int32_t stack = DS_Stack_New();
    Context::SetGlobal(game::GLOBAL_stack, stack);
    DsStackTable().Get(stack)->Push(MakeReal(asset::rm_setup));
    Context::SetGlobal(game::GLOBAL_dev_desktop, desktop);
    Context::SetGlobal(game::GLOBAL_dev_tablet, tablet);
    Context::SetGlobal(game::GLOBAL_dev_phone, phone);
    // Left over from an earlier game.
    Context::SetGlobal(game::GLOBAL_demon_spawned, 7);
}

/// The menu stack, bottom first.
std::vector<double> MenuStack()
{
    const CDS_Stack* stack = DsStackTable().Get(static_cast<int32_t>(Context::GlobalReal(game::GLOBAL_stack)));
    std::vector<double> entries;
    for (int32_t i = 0; stack != nullptr && i < stack->Size(); i++)
        entries.push_back(Context::RealOf(stack->Items()[i]));
    return entries;
}

/// The level globals the creation code sets.
struct LevelSetUp
{
    double playerSpawner = 0, demonSpawner = 0, demonSpawned = 0, demonsMax = 0, timeMin = 0, timeMax = 0;
    std::vector<double> menuStack;
    std::vector<int32_t> controllerAlarms; // alarm 1 of each controller

    static LevelSetUp Read()
    {
        LevelSetUp s;
        s.playerSpawner = Context::GlobalReal(game::GLOBAL_player_spawner);
        s.demonSpawner = Context::GlobalReal(game::GLOBAL_demon_spawner);
        s.demonSpawned = Context::GlobalReal(game::GLOBAL_demon_spawned);
        s.demonsMax = Context::GlobalReal(game::GLOBAL_demons_max);
        s.timeMin = Context::GlobalReal(game::GLOBAL_demon_time_min);
        s.timeMax = Context::GlobalReal(game::GLOBAL_demon_time_max);
        s.menuStack = MenuStack();
        for (CInstance* controller : InstancesOf(asset::obj_controller))
            s.controllerAlarms.push_back(controller->GetAlarm(1));
        return s;
    }
};

struct DeviceCase
{
    const char* device;
    double desktop, tablet, phone;
    double demonsMax, timeMin, timeMax;
};

void PrintTo(const DeviceCase& c, std::ostream* os)
{
    *os << c.device;
}

class LevelStart : public test::GameRun, public testing::WithParamInterface<DeviceCase>
{
};

TEST_P(LevelStart, CementLevelSetsUpItsSpawningByDevice)
{
    const DeviceCase& device = GetParam();
    LevelSetUp seen;
    bool entered = false;
    int code = Play([&] {
        if (CurrentRoomIndex == asset::rm_setup) {
            StartUpAs(device.desktop, device.tablet, device.phone);
            MainLoop.PendingRoom = asset::lvl_cement;
        } else if (CurrentRoomIndex == asset::lvl_cement && !entered) {
            // The level's first step, before its alarms count down.
            entered = true;
            seen = LevelSetUp::Read();
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        }
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(entered);
    EXPECT_EQ(seen.playerSpawner, asset::obj_player_spawn);
    EXPECT_EQ(seen.demonSpawner, asset::obj_demon_spawn);
    EXPECT_EQ(seen.demonSpawned, 0);
    EXPECT_EQ(seen.demonsMax, device.demonsMax);
    EXPECT_EQ(seen.timeMin, device.timeMin);
    EXPECT_EQ(seen.timeMax, device.timeMax);
    EXPECT_EQ(seen.menuStack, std::vector<double>{asset::lvl_cement});
    ASSERT_EQ(seen.controllerAlarms.size(), 1u);
    EXPECT_GE(seen.controllerAlarms[0], device.timeMin);
    EXPECT_LE(seen.controllerAlarms[0], device.timeMax);
}

INSTANTIATE_TEST_SUITE_P(Devices, LevelStart,
                         testing::Values(DeviceCase{"desktop", 1, 0, 0, 80, 10, 30},
                                         DeviceCase{"tablet", 0, 1, 0, 40, 10, 30},
                                         DeviceCase{"phone", 0, 0, 1, 10, 5, 10},
                                         // A phone flag wins over a tablet flag.
                                         DeviceCase{"phone_and_tablet", 0, 1, 1, 10, 5, 10}),
                         [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.device; });

class LevelReturn : public test::GameRun
{
};

TEST_F(LevelReturn, ComingBackFromThePauseMenuKeepsTheSetUp)
{
    enum Phase
    {
        SETUP,
        LEVEL,
        PAUSE,
        BACK,
        DONE
    };
    Phase phase = SETUP;
    LevelSetUp back;
    int code = Play([&] {
        switch (phase) {
        case SETUP:
            StartUpAs(1, 0, 0);
            MainLoop.PendingRoom = asset::lvl_cement;
            phase = LEVEL;
            break;
        case LEVEL:
            if (CurrentRoomIndex != asset::lvl_cement)
                break;
            // What the controller does on the pause key: the level stays as
            // it is while the pause menu shows.
            CurrentRoom->persistent = true;
            Context::SetGlobal(game::GLOBAL_demon_spawned, 5);
            DsStackTable()
                .Get(static_cast<int32_t>(Context::GlobalReal(game::GLOBAL_stack)))
                ->Push(MakeReal(asset::rm_pause));
            MainLoop.PendingRoom = asset::rm_pause;
            phase = PAUSE;
            break;
        case PAUSE:
            if (CurrentRoomIndex != asset::rm_pause)
                break;
            DsStackTable().Get(static_cast<int32_t>(Context::GlobalReal(game::GLOBAL_stack)))->Pop();
            MainLoop.PendingRoom = asset::lvl_cement;
            phase = BACK;
            break;
        case BACK:
            if (CurrentRoomIndex != asset::lvl_cement)
                break;
            back = LevelSetUp::Read();
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
            phase = DONE;
            break;
        case DONE:
            break;
        }
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(phase, DONE);
    EXPECT_EQ(back.demonSpawned, 5);
    EXPECT_EQ(back.demonsMax, 80);
    EXPECT_EQ(back.menuStack, std::vector<double>{asset::lvl_cement});
}

class MenuRooms : public test::GameRun
{
};

TEST_F(MenuRooms, OnlyTheScoreRoomResetsTheMenuStack)
{
    // Each room entered in turn on a stack that a level and its pause menu
    // left; only the score room makes itself the root.
    std::vector<std::pair<int32_t, std::vector<double>>> seen;
    int32_t next = asset::rm_splash;
    int code = Play([&] {
        if (CurrentRoomIndex == asset::rm_setup && next == asset::rm_splash)
            StartUpAs(1, 0, 0);
        if (CurrentRoomIndex == next) {
            seen.emplace_back(next, MenuStack());
            next++;
        }
        if (CurrentRoomIndex == asset::rm_setup || CurrentRoomIndex + 1 == next) {
            CDS_Stack* stack = DsStackTable().Get(static_cast<int32_t>(Context::GlobalReal(game::GLOBAL_stack)));
            stack->Clear();
            stack->Push(MakeReal(asset::lvl_cement));
            stack->Push(MakeReal(asset::rm_pause));
            MainLoop.PendingRoom = next <= asset::rm_touchscreen ? next : PENDING_ROOM_END_GAME;
        }
    });
    EXPECT_EQ(code, 0);
    const std::vector<double> untouched = {asset::lvl_cement, asset::rm_pause};
    ASSERT_EQ(seen.size(), 10u);
    for (const auto& [room, stack] : seen)
        EXPECT_EQ(stack, room == asset::rm_score ? std::vector<double>{asset::rm_score} : untouched) << "room " << room;
}

struct SpawnerCase
{
    const char* level;
    int32_t room, spawner, player;
};

void PrintTo(const SpawnerCase& c, std::ostream* os)
{
    *os << c.level;
}

class PlayerSpawner : public test::GameRun, public testing::WithParamInterface<SpawnerCase>
{
};

TEST_P(PlayerSpawner, UserEventZeroMakesOnePlayerWhereItStands)
{
    const SpawnerCase& c = GetParam();
    bool done = false;
    double namedSpawner = -1;
    std::vector<std::pair<float, float>> spawners; // positions of the spawners
    std::vector<std::pair<float, float>> players;  // positions of the players made
    int32_t playerObject = -1;
    int code = Play([&] {
        if (CurrentRoomIndex == asset::rm_setup) {
            StartUpAs(1, 0, 0);
            MainLoop.PendingRoom = c.room;
        } else if (CurrentRoomIndex == c.room && !done) {
            done = true;
            namedSpawner = Context::GlobalReal(game::GLOBAL_player_spawner);
            std::vector<CInstance*> spawnerInstances = InstancesOf(c.spawner);
            for (CInstance* spawner : spawnerInstances)
                spawners.emplace_back(spawner->x, spawner->y);
            // The controller's spawn runs user event 0 of each spawner of
            // the object the level names.
            EXPECT_TRUE(InstancesOf(asset::obj_player).empty() && InstancesOf(asset::obj_legacy_player).empty());
            for (CInstance* spawner : spawnerInstances)
                PerformEventInstance(spawner, spawner, EVENT_OTHER, 10);
            for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next)
                if (instance->objectIndex == asset::obj_player || instance->objectIndex == asset::obj_legacy_player) {
                    players.emplace_back(instance->x, instance->y);
                    playerObject = instance->objectIndex;
                    // Every slot of a new instance reads real 0; a text
                    // written into a slot is released when a number
                    // replaces it.
                    EXPECT_EQ(Context::Slot(instance, game::SLOT_sprClimbingUp).Kind(), VALUE_REAL);
                    EXPECT_EQ(Context::RealOf(Context::Slot(instance, game::SLOT_sprClimbingUp)), 0.0);
                    Context::SetSlot(instance, game::SLOT_text, "left behind?");
                    Context::SetSlot(instance, game::SLOT_text, 2.5);
                    EXPECT_EQ(Context::RealOf(Context::Slot(instance, game::SLOT_text)), 2.5);
                }
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        }
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(done);
    EXPECT_EQ(namedSpawner, c.spawner);
    ASSERT_EQ(spawners.size(), 1u);
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(playerObject, c.player);
    EXPECT_EQ(players[0], spawners[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PlayerSpawner,
    testing::Values(SpawnerCase{"cement", asset::lvl_cement, asset::obj_player_spawn, asset::obj_player},
                    SpawnerCase{"legacy", asset::lvl_legacy, asset::obj_legacy_player_spawn, asset::obj_legacy_player}),
    [](const testing::TestParamInfo<SpawnerCase>& info) { return info.param.level; });

} // namespace
