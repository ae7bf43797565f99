// Smoke and sparks: a puff's 67-step life with its fade, growth and spin,
// its drift slowed by friction, the muzzle puff's move to the front after
// 3 steps, the ricochet smoke's size and depth, and the sparks' one run of
// their animation.
#include "tests/game/EffectRunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Count;
using test::Slot;
using test::Var;

class Smoke : public test::PlayerRun
{
};

// A puff lives exactly 67 steps: its opacity falls by 0.0075 a step to
// 0.005 after 66 and it is gone in the 67th, growing by 0.02 a step and
// reaching full spin after 20 steps.
TEST_F(Smoke, APuffLivesExactlySixtySevenSteps)
{
    for (int32_t object : {asset::obj_gun_smoke, asset::obj_gun_richochet_smoke}) {
        SCOPED_TRACE(object);
        CInstance* puff = nullptr;
        int gone = -1;
        double angle = 0;
        PlayStage(test::OpenStage(), [&](CInstance*, int n) {
            if (n == 0) {
                puff = test::Create(object, test::OPEN_X, test::OPEN_Y);
                const double start = object == asset::obj_gun_smoke ? 1.5 : 1;
                EXPECT_EQ(Slot(puff, game::SLOT_alpha), 0.5);
                EXPECT_EQ(Slot(puff, game::SLOT_scale), start);
                EXPECT_EQ(Slot(puff, game::SLOT_spin_scale), 0);
                EXPECT_GE(Slot(puff, game::SLOT_spin), -4);
                EXPECT_LT(Slot(puff, game::SLOT_spin), 4);
                EXPECT_EQ(std::fabs(Slot(puff, game::SLOT_flip)), 1);
                EXPECT_EQ(Var(puff, game::VAR_image_speed), 0);
                angle = Slot(puff, game::SLOT_angle);
                return true;
            }
            if (Count(object) == 0) {
                gone = n;
                return false;
            }
            const double spinScale = std::min(0.05 * n, 1.0);
            EXPECT_NEAR(Slot(puff, game::SLOT_spin_scale), spinScale, 1e-9) << n;
            angle += Slot(puff, game::SLOT_spin) * spinScale;
            EXPECT_NEAR(Slot(puff, game::SLOT_angle), angle, 1e-9) << n;
            EXPECT_NEAR(Slot(puff, game::SLOT_alpha), 0.5 - 0.0075 * n, 1e-9) << n;
            if (n == 66) {
                EXPECT_NEAR(Slot(puff, game::SLOT_alpha), 0.005, 1e-9);
                const double start = object == asset::obj_gun_smoke ? 1.5 : 1;
                EXPECT_NEAR(Slot(puff, game::SLOT_scale), start + 66 * 0.02, 1e-9);
            }
            return n < 80;
        });
        EXPECT_EQ(gone, 67);
    }
}

// Friction acts before the move: a puff at speed 10 moves 9, 8, ... 1
// pixels in its first 9 steps and then stands.
TEST_F(Smoke, APuffDriftsSlowerEveryStepAndStops)
{
    std::vector<double> moves;
    CInstance* puff = nullptr;
    double last = 0;
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            puff = test::Create(asset::obj_gun_smoke, test::OPEN_X, test::OPEN_Y);
            test::SetVar(puff, game::VAR_direction, 0);
            test::SetVar(puff, game::VAR_speed, 10);
            last = test::OPEN_X;
            return true;
        }
        const double x = Var(puff, game::VAR_x);
        moves.push_back(x - last);
        last = x;
        EXPECT_EQ(Var(puff, game::VAR_y), test::OPEN_Y);
        return n < 12;
    });
    const std::vector<double> want = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0};
    ASSERT_EQ(moves.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_NEAR(moves[i], want[i], 1e-4) << i;
}

// The muzzle puff starts behind the figures (depth 1) and moves in front
// (depth -20) 3 steps after it was made; the ricochet smoke is in front
// from the start. Both drift 4 to 20 pixels a step at first.
TEST_F(Smoke, TheMuzzlePuffMovesToTheFrontAfterThreeSteps)
{
    CInstance* muzzle = nullptr;
    CInstance* richochet = nullptr;
    std::vector<double> depths;
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            muzzle = test::Create(asset::obj_gun_smoke, test::OPEN_X, test::OPEN_Y);
            richochet = test::Create(asset::obj_gun_richochet_smoke, test::OPEN_X, test::OPEN_Y);
            for (CInstance* puff : {muzzle, richochet}) {
                EXPECT_GE(Var(puff, game::VAR_speed), 4);
                EXPECT_LT(Var(puff, game::VAR_speed), 20);
                EXPECT_EQ(Var(puff, game::VAR_friction), 1);
            }
        }
        depths.push_back(Var(muzzle, game::VAR_depth));
        EXPECT_EQ(Var(richochet, game::VAR_depth), -20);
        return n < 5;
    });
    EXPECT_EQ(depths, (std::vector<double>{1, 1, 1, -20, -20, -20}));
}

// A spark is randomly mirrored and shows for one run of its animation: 3
// steps for 00 shot, 4 for bird and slug shot.
TEST_F(Smoke, ASparkShowsForOneRunOfItsAnimation)
{
    struct SparkCase
    {
        int32_t object;
        int steps;
    };
    for (const SparkCase& k : {SparkCase{asset::obj_gun_richochet, 3}, SparkCase{asset::obj_bird_richochet, 4},
                               SparkCase{asset::obj_slug_richochet, 4}}) {
        SCOPED_TRACE(k.object);
        int gone = -1;
        PlayStage(test::OpenStage(), [&](CInstance*, int n) {
            if (n == 0) {
                int mirrored = 0;
                for (int i = 0; i < 40; i++) {
                    CInstance* spark = test::Create(k.object, test::OPEN_X, test::OPEN_Y);
                    const double yscale = Var(spark, game::VAR_image_yscale);
                    EXPECT_EQ(std::fabs(yscale), 1);
                    mirrored += yscale < 0 ? 1 : 0;
                }
                EXPECT_GT(mirrored, 0);
                EXPECT_LT(mirrored, 40);
                return true;
            }
            if (gone < 0 && Count(k.object) == 0)
                gone = n;
            return n < 6;
        });
        EXPECT_EQ(gone, k.steps);
    }
}

} // namespace
