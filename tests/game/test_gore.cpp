// Gore: droplets that fly, may settle as stains and die on blocks; stains
// that last by device; the splash, the large stain and the burst; and the
// gore option, which hides droplets, splashes and stains from the frame
// while they live exactly as they would shown (the burst always shows).
#include "tests/game/EffectRunSupport.h"
#include "tests/game/FrameReadSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Count;
using test::Slot;
using test::Var;

class Gore : public test::PlayerRun
{
protected:
    static void ShowGore(bool on) { game::Context::SetGlobal(game::GLOBAL_settings_gore_show, on ? 1 : 0); }
};

// A droplet is thrown at 24 to 48 pixels a step under gravity 3, at an
// opacity of 0.5 to 1 and a thickness of 0.3 to 0.6. In each step, before
// it moves, it settles with chance 1 in 30 as a stain where it is, turned
// 45 degrees from its direction.
TEST_F(Gore, ADropletSometimesSettlesAsAStainBeforeItMoves)
{
    constexpr int DROPLETS = 300;
    bool checked = false;
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            test::Seed(7);
            for (int i = 0; i < DROPLETS; i++) {
                CInstance* droplet = test::Create(asset::obj_gore_particle, test::OPEN_X, test::OPEN_Y);
                test::SetVar(droplet, game::VAR_direction, 100);
                EXPECT_EQ(Var(droplet, game::VAR_gravity), 3);
                EXPECT_GE(Var(droplet, game::VAR_speed), 24);
                EXPECT_LT(Var(droplet, game::VAR_speed), 48);
                EXPECT_GE(Slot(droplet, game::SLOT_alpha), 0.5);
                EXPECT_LT(Slot(droplet, game::SLOT_alpha), 1);
                EXPECT_GE(Slot(droplet, game::SLOT_scale), 0.3);
                EXPECT_LT(Slot(droplet, game::SLOT_scale), 0.6);
            }
            return true;
        }
        std::vector<CInstance*> stains = test::InstancesOf(asset::obj_gore_stain);
        EXPECT_EQ(stains.size() + Count(asset::obj_gore_particle), static_cast<size_t>(DROPLETS));
        // About one in 30.
        EXPECT_GE(stains.size(), 3u);
        EXPECT_LE(stains.size(), 25u);
        for (CInstance* stain : stains) {
            EXPECT_EQ(Var(stain, game::VAR_x), test::OPEN_X);
            EXPECT_EQ(Var(stain, game::VAR_y), test::OPEN_Y);
            EXPECT_EQ(Var(stain, game::VAR_image_angle), 145);
        }
        for (CInstance* droplet : test::InstancesOf(asset::obj_gore_particle))
            EXPECT_LT(Var(droplet, game::VAR_y), test::OPEN_Y);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// A droplet that meets a block is gone without a stain; only those that
// settled before moving leave one.
TEST_F(Gore, ADropletThatMeetsABlockLeavesNoStain)
{
    constexpr int DROPLETS = 60;
    bool checked = false;
    PlayStage(test::OpenStage({{test::OPEN_X - 80, test::OPEN_Y + 20}}), [&](CInstance*, int n) {
        if (n == 0) {
            test::Seed(11);
            for (int i = 0; i < DROPLETS; i++) {
                CInstance* droplet = test::Create(asset::obj_gore_particle, test::OPEN_X, test::OPEN_Y);
                test::SetVar(droplet, game::VAR_direction, 270);
            }
            return true;
        }
        EXPECT_EQ(Count(asset::obj_gore_particle), 0u);
        // Each settles first with chance 1 in 30: about 2 of 60.
        EXPECT_LE(Count(asset::obj_gore_stain), 8u);
        for (CInstance* stain : test::InstancesOf(asset::obj_gore_stain))
            EXPECT_EQ(Var(stain, game::VAR_y), test::OPEN_Y);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// Stains last a whole number of steps: 100-200 on a phone, 200-500 on a
// tablet, 300-1000 elsewhere; large stains 500-2000 on every device.
TEST_F(Gore, StainsLastShorterOnSmallerDevices)
{
    struct DeviceCase
    {
        const char* name;
        bool phone, tablet;
        int32_t object;
        double low, high;
    };
    const DeviceCase cases[] = {
        {"phone", true, false, asset::obj_gore_stain, 100, 200},
        {"tablet", false, true, asset::obj_gore_stain, 200, 500},
        {"desktop", false, false, asset::obj_gore_stain, 300, 1000},
        {"large_on_a_phone", true, false, asset::obj_gore_stain_big, 500, 2000},
        {"large_on_a_desktop", false, false, asset::obj_gore_stain_big, 500, 2000},
    };
    bool checked = false;
    PlayStage(test::OpenStage(), [&](CInstance*, int) {
        for (const DeviceCase& k : cases) {
            SCOPED_TRACE(k.name);
            game::Context::SetGlobal(game::GLOBAL_dev_phone, k.phone ? 1 : 0);
            game::Context::SetGlobal(game::GLOBAL_dev_tablet, k.tablet ? 1 : 0);
            double lowest = 1e9, highest = -1e9;
            for (int i = 0; i < 60; i++) {
                CInstance* stain = test::Create(k.object, test::OPEN_X, test::OPEN_Y);
                const double alarm = stain->GetAlarm(0);
                EXPECT_EQ(alarm, std::round(alarm));
                lowest = std::min(lowest, alarm);
                highest = std::max(highest, alarm);
                EXPECT_EQ(Var(stain, game::VAR_image_speed), 0);
                const double frame = Var(stain, game::VAR_image_index);
                EXPECT_EQ(frame, std::round(frame));
                EXPECT_LT(frame, k.object == asset::obj_gore_stain ? 4 : 2);
                if (k.object == asset::obj_gore_stain) {
                    EXPECT_GE(Var(stain, game::VAR_image_alpha), 0.6 - 1e-6);
                    EXPECT_GE(Slot(stain, game::SLOT_scale), 0.8);
                    EXPECT_LT(Slot(stain, game::SLOT_scale), 1.4);
                } else {
                    EXPECT_GE(Var(stain, game::VAR_image_alpha), 0.5 - 1e-6);
                    EXPECT_LT(Var(stain, game::VAR_image_alpha), 0.9 + 1e-6);
                }
                InstanceDestroy(stain);
            }
            EXPECT_GE(lowest, k.low);
            EXPECT_LE(highest, k.high);
            // The range is used, not a corner of it.
            EXPECT_LT(lowest, k.low + (k.high - k.low) / 4);
            EXPECT_GT(highest, k.high - (k.high - k.low) / 4);
        }
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// How long each piece of gore lives: a splash 12 steps (6 frames at half a
// frame a step), a burst 20 (16 frames at 0.8), a stain and a large stain
// until their alarm.
TEST_F(Gore, EachPieceLivesItsCourse)
{
    std::map<int32_t, int> gone;
    const int32_t objects[] = {asset::obj_gore_smack, asset::obj_gore_explosion, asset::obj_gore_stain,
                               asset::obj_gore_stain_big};
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            for (int32_t object : objects) {
                CInstance* piece = test::Create(object, test::OPEN_X, test::OPEN_Y);
                if (object == asset::obj_gore_smack) {
                    EXPECT_EQ(Var(piece, game::VAR_image_speed), 0.5);
                    EXPECT_EQ(std::fabs(Var(piece, game::VAR_image_yscale)), 1);
                }
                if (object == asset::obj_gore_explosion) {
                    EXPECT_NEAR(Var(piece, game::VAR_image_speed), 0.8, 1e-6);
                }
                if (object == asset::obj_gore_stain || object == asset::obj_gore_stain_big)
                    test::SetVar(piece, game::VAR_alarm, 25, 0);
            }
            return true;
        }
        for (int32_t object : objects)
            if (gone.count(object) == 0 && Count(object) == 0)
                gone[object] = n;
        return n < 30;
    });
    EXPECT_EQ(gone[asset::obj_gore_smack], 12);
    EXPECT_EQ(gone[asset::obj_gore_explosion], 20);
    EXPECT_EQ(gone[asset::obj_gore_stain], 25);
    EXPECT_EQ(gone[asset::obj_gore_stain_big], 25);
}

// What one run with gore shown or hidden saw: for each step the number of
// droplets, stains and splashes, and the frames before the gore, with it,
// and with a burst.
struct GoreRun
{
    std::vector<size_t> counts;
    test::Frame before, withGore, withBurst;
};

// The gore option only decides the drawing: with gore hidden, droplets,
// splashes and stains live, fall, settle and vanish exactly as when shown,
// but the frame stays as it was without them; the burst shows either way.
TEST_F(Gore, HiddenGoreLivesTheSameButIsNotDrawn)
{
    GoreRun runs[2];
    for (int shown = 0; shown < 2; shown++) {
        SCOPED_TRACE(shown);
        GoreRun& run = runs[shown];
        PlayStage(test::OpenStage(), [&](CInstance* player, int n) {
            ShowGore(shown == 1);
            // The camera held on the open air.
            const double width = Var(player, game::VAR_view_wview, 0);
            const double height = Var(player, game::VAR_view_hview, 0);
            test::SetVar(player, game::VAR_view_xview, test::OPEN_X - width * 0.5, 0);
            test::SetVar(player, game::VAR_view_yview, test::OPEN_Y - height * 0.5, 0);
            if (n == 3) {
                run.before = test::LastFrame(player);
                // Nothing else draws random numbers from here on: no demon
                // requests, no water drops.
                for (CInstance* controller : test::InstancesOf(asset::obj_controller))
                    test::SetVar(controller, game::VAR_alarm, 0, 1);
                for (CInstance* ambient : test::InstancesOf(asset::obj_ambient))
                    test::SetVar(ambient, game::VAR_alarm, 0, 0);
                test::Seed(5);
                test::Create(asset::obj_gore_smack, test::OPEN_X - 200, test::OPEN_Y);
                test::Create(asset::obj_gore_stain, test::OPEN_X, test::OPEN_Y);
                test::Create(asset::obj_gore_stain_big, test::OPEN_X + 200, test::OPEN_Y);
                for (int i = 0; i < 4; i++) {
                    CInstance* droplet = test::Create(asset::obj_gore_particle, test::OPEN_X, test::OPEN_Y + 200);
                    test::SetVar(droplet, game::VAR_direction, 60 + i * 20);
                }
            }
            if (n == 4)
                run.withGore = test::LastFrame(player);
            if (n >= 4)
                run.counts.push_back(Count(asset::obj_gore_particle) * 10000 + Count(asset::obj_gore_stain) * 100 +
                                     Count(asset::obj_gore_smack));
            if (n == 20) {
                // Only the large stain is left in sight by now; the burst
                // goes where nothing else is.
                for (int32_t object : {asset::obj_gore_stain, asset::obj_gore_stain_big, asset::obj_gore_particle})
                    for (CInstance* piece : test::InstancesOf(object))
                        InstanceDestroy(piece);
                test::Create(asset::obj_gore_explosion, test::OPEN_X, test::OPEN_Y);
            }
            if (n == 21) {
                run.withBurst = test::LastFrame(player);
                return false;
            }
            return true;
        });
        ASSERT_FALSE(run.before.pixels.empty());
        EXPECT_NE(run.withBurst.pixels, run.before.pixels);
    }
    // Hidden: nothing of the gore in the frame.
    EXPECT_EQ(runs[0].withGore.pixels, runs[0].before.pixels);
    // Shown: it is there (else the comparison above would prove nothing).
    EXPECT_NE(runs[1].withGore.pixels, runs[1].before.pixels);
    // The same frame without gore both ways, and the same lives.
    EXPECT_EQ(runs[0].before.pixels, runs[1].before.pixels);
    EXPECT_EQ(runs[0].counts, runs[1].counts);
    // Droplets were there, and some settled or fell away during the run.
    ASSERT_FALSE(runs[0].counts.empty());
    EXPECT_EQ(runs[0].counts.front() / 10000, 4u);
    EXPECT_NE(runs[0].counts.back() / 10000, 4u);
}

} // namespace
