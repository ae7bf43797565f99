// The level controller played headless in the cement level: a new game's
// counters, the survival clock, demon requests only to spawners out of
// sight (and none, without a hang, when every spawner is in sight), the
// debug keys, the pause keys and lost focus, and the view fitted to the
// window. A long run checks that the level plays on without an error.
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Random.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Support/Support_DsStack.h"
#include "tests/game/LevelRunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

namespace asset = game::asset;
using game::NOONE;
using test::Global;
using test::Slot;
using test::Var;

CInstance* Controller()
{
    return test::FirstInstanceOf(asset::obj_controller);
}

bool SpawnerInView(CInstance* view, CInstance* spawner)
{
    double left = Var(view, game::VAR_view_xview, 0);
    double top = Var(view, game::VAR_view_yview, 0);
    double right = left + Var(view, game::VAR_view_wview, 0);
    double bottom = top + Var(view, game::VAR_view_hview, 0);
    return spawner->x + 160 >= left && spawner->x <= right && spawner->y + 160 >= top && spawner->y <= bottom;
}

/// Puts the whole room in view 0.
void ViewWholeRoom(CInstance* controller)
{
    test::SetVar(controller, game::VAR_view_xview, 0, 0);
    test::SetVar(controller, game::VAR_view_yview, 0, 0);
    test::SetVar(controller, game::VAR_view_wview, 5120, 0);
    test::SetVar(controller, game::VAR_view_hview, 3200, 0);
}

class LevelController : public test::LevelRun
{
};

TEST_F(LevelController, CreateStartsANewGameAndTheFirstStepSpawnsThePlayer)
{
    bool checked = false;
    int code = PlayLevel(
        [&](int step) {
            CInstance* controller = Controller();
            if (step == 0) {
                EXPECT_EQ(Global(game::GLOBAL_kills), 0);
                EXPECT_EQ(Global(game::GLOBAL_time), 0);
                EXPECT_EQ(Global(game::GLOBAL_life), 100);
                EXPECT_DOUBLE_EQ(Global(game::GLOBAL_anim_speed), 0.4);
                EXPECT_EQ(Global(game::GLOBAL_debug), 0);
                for (int32_t i = 0; i < 6; i++)
                    EXPECT_EQ(test::GlobalElement(game::GLOBAL_version, i), NOONE) << i;
                EXPECT_TRUE(CurrentRoom->persistent);
                EXPECT_EQ(controller->depth, -1000);
                EXPECT_EQ(controller->GetAlarm(0), 30);
                EXPECT_EQ(controller->GetAlarm(2), 1);
                EXPECT_EQ(Slot(controller, game::SLOT_startTextTimer), 75);
                EXPECT_EQ(test::InstancesOf(asset::obj_ambient).size(), 1u);
                // A desktop game has no touch controls.
                EXPECT_TRUE(test::InstancesOf(asset::obj_joystick_move).empty());
                EXPECT_TRUE(test::InstancesOf(asset::obj_player).empty());
                return true;
            }
            std::vector<CInstance*> players = test::InstancesOf(asset::obj_player);
            CInstance* spawner = test::FirstInstanceOf(asset::obj_player_spawn);
            EXPECT_EQ(players.size(), 1u);
            if (players.size() == 1 && spawner != nullptr) {
                EXPECT_EQ(players[0]->x, spawner->x);
                EXPECT_EQ(players[0]->y, spawner->y);
            }
            checked = true;
            return false;
        },
        [] {
            // Left over from an earlier game.
            game::Context::SetGlobal(game::GLOBAL_kills, 12);
            game::Context::SetGlobal(game::GLOBAL_time, 40);
            game::Context::SetGlobal(game::GLOBAL_life, 3);
            game::Context::SetGlobal(game::GLOBAL_debug, 1);
        });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
}

TEST_F(LevelController, HandheldGamesGetTheTouchControls)
{
    bool checked = false;
    int code = PlayLevel(
        [&](int) {
            for (int32_t control : {asset::obj_joystick_move, asset::obj_joystick_shoot, asset::obj_joybutton_gesture,
                                    asset::obj_joybutton_pause, asset::obj_joybutton_weapon})
                EXPECT_EQ(test::InstancesOf(control).size(), 1u) << control;
            checked = true;
            return false;
        },
        [] {
            game::Context::SetGlobal(game::GLOBAL_dev_desktop, 0);
            game::Context::SetGlobal(game::GLOBAL_dev_phone, 1);
        });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
}

TEST_F(LevelController, TheClockGainsOneSecondEveryThirtySteps)
{
    int code = PlayLevel([&](int step) {
        EXPECT_EQ(Global(game::GLOBAL_time), step / 30) << "step " << step;
        return step < 200;
    });
    EXPECT_EQ(code, 0);
}

// Three thousand steps of play: every demon request goes to a spawner out
// of sight as the step began (the view follows the player later in the
// step, in the draw, and a pushed player takes it along), every spawner
// that was out of sight at many requests is asked now and then, the next
// request is 10 to 30 steps later, and nothing reports an error. Without
// input the player stands where he was spawned; he is kept alive (the
// life and his camping count renewed every step), so the level goes on.
// The pick is random among about a dozen spawners: the run starts from a
// fixed seed, so that it plays the same every time.
TEST_F(LevelController, ThreeThousandStepsAskOnlySpawnersOutOfSight)
{
    // A fair pick passes over a spawner that was out of sight at a few
    // requests only now and then; at this many it asks it at least once,
    // unless it is unfair.
    constexpr int FAIR_CHANCES = 50;
    std::map<int32_t, int> asked;
    std::map<int32_t, int> chances; // requests at which the spawner was out of sight
    std::set<int32_t> outOfSight;
    std::set<int32_t> inSightBefore; // as the step began: the alarm sees that view
    int requests = 0;
    int lastAlarm = -1;
    int code = PlayLevel(
        [&](int step) {
            CInstance* controller = Controller();
            if (controller == nullptr) {
                ADD_FAILURE() << "no controller at step " << step;
                return false;
            }
            std::vector<CInstance*> spawners = test::InstancesOf(asset::obj_demon_spawn);
            std::set<int32_t> inSightNow;
            for (CInstance* spawner : spawners) {
                if (SpawnerInView(controller, spawner))
                    inSightNow.insert(spawner->id);
                else
                    outOfSight.insert(spawner->id);
            }
            if (lastAlarm == 1) {
                for (CInstance* spawner : spawners)
                    if (inSightBefore.count(spawner->id) == 0)
                        chances[spawner->id]++;
                requests++;
                EXPECT_EQ(Slot(controller, game::SLOT_spawned), 1);
                auto id = static_cast<int32_t>(Slot(controller, game::SLOT_spawner));
                CInstance* spawner = Instance_Find(id);
                EXPECT_NE(spawner, nullptr);
                if (spawner != nullptr) {
                    EXPECT_EQ(spawner->objectIndex, asset::obj_demon_spawn);
                    EXPECT_EQ(inSightBefore.count(id), 0u) << "spawner " << id << " at step " << step;
                }
                asked[id]++;
                EXPECT_GE(controller->GetAlarm(1), 10);
                EXPECT_LE(controller->GetAlarm(1), 30);
            }
            lastAlarm = controller->GetAlarm(1);
            inSightBefore = std::move(inSightNow);
            if (step > 0) {
                EXPECT_EQ(test::InstancesOf(asset::obj_player).size(), 1u) << step;
                test::KeepPlayerAlive();
            }
            return step < 3000;
        },
        [] { Random_SetSeed(20261217); });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(ScriptError.ErrorOccurred);
    EXPECT_GT(requests, 3000 / 30);
    // The camera follows the player, and the level keeps every spawner out
    // of sight of his spawn.
    EXPECT_FALSE(outOfSight.empty());
    for (int32_t id : outOfSight) {
        if (chances[id] >= FAIR_CHANCES) {
            EXPECT_GT(asked[id], 0) << "spawner " << id << " never asked in " << chances[id] << " requests";
        }
    }
}

TEST_F(LevelController, EverySpawnerInSightMeansNoDemonThisTime)
{
    bool checked = false;
    int code = PlayLevel([&](int step) {
        CInstance* controller = Controller();
        switch (step) {
        case 1:
            ViewWholeRoom(controller);
            controller->alarms[1] = 1;
            return true;
        case 2:
            EXPECT_EQ(Slot(controller, game::SLOT_spawned), 0);
            EXPECT_EQ(Slot(controller, game::SLOT_spawner), NOONE);
            EXPECT_GE(controller->GetAlarm(1), 10);
            EXPECT_LE(controller->GetAlarm(1), 30);
            // A level without any demon spawner gets no demons either.
            for (CInstance* spawner : test::InstancesOf(asset::obj_demon_spawn))
                InstanceDestroy(spawner);
            test::SetVar(controller, game::VAR_view_enabled, 0);
            controller->alarms[1] = 1;
            return true;
        case 3:
            EXPECT_EQ(Slot(controller, game::SLOT_spawned), 0);
            EXPECT_EQ(Slot(controller, game::SLOT_spawner), NOONE);
            EXPECT_GE(controller->GetAlarm(1), 10);
            checked = true;
            return false;
        default:
            return true;
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(ScriptError.ErrorOccurred);
}

// Key 9 switches the views off, and then any spawner may be asked, also
// one in sight; key 9 again switches them on. Key 0 switches the debug
// lines.
TEST_F(LevelController, KeyNineSwitchesTheViewsAndKeyZeroTheDebugLines)
{
    // A key pressed at the start of one step is seen in the next; its
    // release event runs in the step after that.
    int phase = 0;
    int code = PlayLevel([&](int step) {
        CInstance* controller = Controller();
        if (step < 2)
            return true;
        switch (phase++) {
        case 0:
            EXPECT_EQ(Var(controller, game::VAR_view_enabled), 1);
            test::KeyDown('9');
            test::KeyDown('0');
            return true;
        case 1:
            test::KeyUp('9');
            test::KeyUp('0');
            return true;
        case 2:
            return true;
        case 3:
            EXPECT_EQ(Var(controller, game::VAR_view_enabled), 0);
            EXPECT_EQ(Global(game::GLOBAL_debug), 1);
            ViewWholeRoom(controller);
            controller->alarms[1] = 1;
            return true;
        case 4:
            EXPECT_EQ(Slot(controller, game::SLOT_spawned), 1);
            EXPECT_NE(Slot(controller, game::SLOT_spawner), NOONE);
            test::KeyDown('9');
            test::KeyDown('0');
            return true;
        case 5:
            test::KeyUp('9');
            test::KeyUp('0');
            return true;
        case 6:
            return true;
        default:
            EXPECT_EQ(Var(controller, game::VAR_view_enabled), 1);
            EXPECT_EQ(Global(game::GLOBAL_debug), 0);
            return false;
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(phase, 8);
}

// Key M shows the pause menu over a picture of the game; the level waits
// with its clock standing, and back from the menu it goes on where it
// stood with held keys forgotten and a new delay to the next water drop.
TEST_F(LevelController, PauseKeyLeavesTheLevelWaitingAndItGoesOnAfterwards)
{
    enum
    {
        PLAYING,
        PAUSING,
        PAUSED,
        BACK,
        DONE
    } phase = PLAYING;
    double timeAtPause = -1;
    int32_t controllerId = -1;
    int pausedSteps = 0;
    int code = PlayLevel([&](int step) {
        switch (phase) {
        case PLAYING:
            if (step < 70)
                return true;
            controllerId = Controller()->id;
            game::Context::SetGlobal(game::GLOBAL_kills, 4);
            test::KeyDown('M');
            phase = PAUSING;
            return true;
        case PAUSING:
            if (CurrentRoomIndex != asset::rm_pause) {
                timeAtPause = Global(game::GLOBAL_time);
                return step < 80;
            }
            EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::lvl_cement, asset::rm_pause}));
            EXPECT_GE(Global(game::GLOBAL_screen_background), 0);
            phase = PAUSED;
            return true;
        case PAUSED:
            // The clock stands for two seconds of the pause menu.
            if (++pausedSteps < 60)
                return true;
            test::SetMenuStack({asset::lvl_cement});
            phase = BACK;
            return true;
        case BACK: {
            if (CurrentRoomIndex != asset::lvl_cement)
                return step < 200;
            CInstance* controller = Controller();
            EXPECT_EQ(controller->id, controllerId);
            EXPECT_EQ(Global(game::GLOBAL_time), timeAtPause);
            EXPECT_EQ(Global(game::GLOBAL_kills), 4);
            EXPECT_EQ(Global(game::GLOBAL_life), 100);
            // M is still held, but the level forgot it.
            EXPECT_FALSE(IO_KeyHeld('M'));
            CInstance* ambient = test::FirstInstanceOf(asset::obj_ambient);
            EXPECT_NE(ambient, nullptr);
            if (ambient != nullptr) {
                EXPECT_GE(ambient->GetAlarm(0), 30);
                EXPECT_LE(ambient->GetAlarm(0), 90);
            }
            phase = DONE;
            return false;
        }
        case DONE:
            return false;
        }
        return false;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(phase, DONE);
    EXPECT_EQ(timeAtPause, 2);
}

// M and Escape in the same step: one pause menu, one picture.
TEST_F(LevelController, BothPauseKeysAtOnceShowOnePauseMenu)
{
    bool checked = false;
    int code = PlayLevel([&](int step) {
        if (step == 3) {
            test::KeyDown('M');
            test::KeyDown(VK_ESCAPE);
            return true;
        }
        if (step == 5) {
            EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::lvl_cement, asset::rm_pause}));
            checked = true;
            return false;
        }
        return true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
}

struct FocusCase
{
    const char* device;
    double desktop, phone;
    bool pauses;
};

class LevelFocus : public test::LevelRun, public testing::WithParamInterface<FocusCase>
{
};

TEST_P(LevelFocus, LosingTheFocusPausesOnlyADesktopGame)
{
    const FocusCase& device = GetParam();
    std::vector<double> stackAfter;
    int code = PlayLevel(
        [&](int step) {
            if (step == 3)
                SharedWindowState.focus = 0;
            if (step == 4) {
                stackAfter = test::MenuStack();
                return false;
            }
            return true;
        },
        [&] {
            game::Context::SetGlobal(game::GLOBAL_dev_desktop, device.desktop);
            game::Context::SetGlobal(game::GLOBAL_dev_phone, device.phone);
        });
    EXPECT_EQ(code, 0);
    if (device.pauses)
        EXPECT_EQ(stackAfter, (std::vector<double>{asset::lvl_cement, asset::rm_pause}));
    else
        EXPECT_EQ(stackAfter, (std::vector<double>{asset::lvl_cement}));
}

INSTANTIATE_TEST_SUITE_P(Devices, LevelFocus,
                         testing::Values(FocusCase{"desktop", 1, 0, true}, FocusCase{"phone", 0, 1, false}),
                         [](const testing::TestParamInfo<FocusCase>& info) { return info.param.device; });

// A window of 1600 x 900 shows 2048 x 1152 room pixels and a GUI layer of
// 1251 x 704.
TEST_F(LevelController, TheViewFollowsTheWindowsShape)
{
    bool checked = false;
    int code = PlayLevel([&](int step) {
        CInstance* controller = Controller();
        if (step == 2) {
            if (!MainWindow.window) {
                ADD_FAILURE() << "no window";
                return false;
            }
            MainWindow.window->SetClientSize(1600, 900);
            return true;
        }
        if (step == 3) {
            game::Context c(controller, controller);
            EXPECT_NEAR(Slot(controller, game::SLOT_aspect), 1600.0 / 900.0, 1e-12);
            EXPECT_EQ(Var(controller, game::VAR_view_wview, 0), 2048);
            EXPECT_EQ(Var(controller, game::VAR_view_hview, 0), 1152);
            EXPECT_EQ(Var(controller, game::VAR_view_wport, 0), 1600);
            EXPECT_EQ(Var(controller, game::VAR_view_hport, 0), 900);
            EXPECT_EQ(c.Call(game::BI_display_get_gui_width).Real(), 1251);
            EXPECT_EQ(c.Call(game::BI_display_get_gui_height).Real(), 704);
            EXPECT_EQ(Slot(controller, game::SLOT_startScreenAjust), 1);
            checked = true;
            return false;
        }
        return true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
}

} // namespace
