// The demon's looks: the animation that each state shows, the animations
// that must not loop (the leap, the hit, the alert), and the two skins.
#include "tests/game/DemonRunSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

namespace asset = game::asset;
using test::SetSlot;
using test::SetSlots;
using test::SetVar;
using test::Slot;
using test::Var;

class DemonLooks : public test::PlayerRun
{
};

struct LookCase
{
    const char* name;
    double attacked, hitLeft, hitRight, alerted, stopped, jumping, left, right, up, down;
    int32_t sprite;
    double imageSpeed;
};

void PrintTo(const LookCase& c, std::ostream* os)
{
    *os << c.name;
}

class DemonAnimation : public DemonLooks, public testing::WithParamInterface<LookCase>
{
};

// User event 0 picks the first case that applies; a case whose flags name
// no side leaves the sprite as it was (here the climbing sprite).
TEST_P(DemonAnimation, ChoosesTheFirstCaseThatApplies)
{
    const LookCase& k = GetParam();
    PlayStage(test::DemonStage(), [&](CInstance*, int) {
        CInstance* d = test::Create(asset::obj_demon, 1000, 300);
        SetVar(d, game::VAR_sprite_index, asset::spr_demon_climb);
        SetVar(d, game::VAR_image_index, 2);
        SetSlots(d,
                 {game::SLOT_isAttacked, game::SLOT_isHitLeft, game::SLOT_isHitRight, game::SLOT_isAlerted,
                  game::SLOT_isStopped, game::SLOT_isJumping, game::SLOT_isWalkingLeft, game::SLOT_isWalkingRight,
                  game::SLOT_isClimbingUp, game::SLOT_isClimbingDown},
                 {k.attacked, k.hitLeft, k.hitRight, k.alerted, k.stopped, k.jumping, k.left, k.right, k.up, k.down});
        test::RunUserEvent(d, 0);
        EXPECT_EQ(Var(d, game::VAR_sprite_index), k.sprite);
        EXPECT_NEAR(Var(d, game::VAR_image_speed), k.imageSpeed, 1e-6);
        if (k.imageSpeed == 0) {
            EXPECT_EQ(Var(d, game::VAR_image_index), 0);
        }
        return false;
    });
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(States, DemonAnimation, testing::Values(
    //        name              att hL hR al st ju  L  R up dn
    LookCase{"HitFromRight",     1, 1, 0, 1, 1, 1, 1, 0, 0, 0, asset::spr_demon_hit_right, 0.4},
    LookCase{"HitFromLeft",      1, 0, 1, 0, 0, 0, 0, 1, 0, 0, asset::spr_demon_hit_left, 0.4},
    LookCase{"HitNoSide",        1, 0, 0, 0, 0, 0, 1, 0, 0, 0, asset::spr_demon_climb, 0.4},
    LookCase{"AlertLeft",        0, 0, 0, 1, 1, 1, 1, 0, 0, 0, asset::spr_demon_alert_left, 0.4},
    LookCase{"AlertRight",       0, 0, 0, 1, 1, 0, 0, 1, 0, 0, asset::spr_demon_alert_right, 0.4},
    LookCase{"StoppedLeft",      0, 0, 0, 0, 1, 1, 1, 0, 0, 0, asset::spr_demon_leap_left, 0},
    LookCase{"StoppedNoSide",    0, 0, 0, 0, 1, 0, 0, 0, 1, 0, asset::spr_demon_climb, 0},
    LookCase{"LeapRight",        0, 0, 0, 1, 0, 1, 0, 1, 0, 0, asset::spr_demon_leap_right, 0.4},
    LookCase{"RunLeft",          0, 0, 0, 1, 0, 0, 1, 0, 0, 0, asset::spr_demon_run_left, 0.4},
    LookCase{"WalkRight",        0, 0, 0, 0, 0, 0, 0, 1, 1, 0, asset::spr_demon_walk_right, 0.4},
    LookCase{"ClimbDown",        0, 0, 0, 0, 0, 0, 0, 0, 1, 1, asset::spr_demon_climb, 0.4}));
// clang-format on

// A falling demon shows its leap at 0.4 frames a step, holds frame 3 once
// the fourth frame has played (10 steps), and walks from its landing on.
TEST_F(DemonLooks, LeapHoldsItsLastFrameUntilTheLanding)
{
    CInstance* demon = nullptr;
    bool held = false;
    bool landed = false;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            demon = test::Create(asset::obj_demon, 2300, test::DEMON_Y - 600);
            SetSlots(demon, {game::SLOT_isWalkingLeft, game::SLOT_isWalkingRight}, {1, 0});
            SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume}, {0, 0, 100});
            test::RunUserEvent(demon, 0);
            return true;
        }
        if (Slot(demon, game::SLOT_isJumping) == 1) {
            EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_leap_left);
            if (n < 10) {
                EXPECT_NEAR(Var(demon, game::VAR_image_index), 0.4 * n, 1e-5) << n;
            } else {
                held = true;
                EXPECT_EQ(Var(demon, game::VAR_image_index), 3) << n;
                EXPECT_EQ(Var(demon, game::VAR_image_speed), 0);
            }
            return n < 100;
        }
        landed = true;
        EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_walk_left);
        EXPECT_NEAR(Var(demon, game::VAR_image_speed), 0.4, 1e-6);
        return false;
    });
    EXPECT_TRUE(held);
    EXPECT_TRUE(landed);
}

// The hit animation, once played, holds frame 4 and starts the stagger's
// end: alarm 2 at reloadAttacked (8).
TEST_F(DemonLooks, HitHoldsFrameFourAndStartsTheStaggerEnd)
{
    CInstance* demon = nullptr;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            demon = test::PlacedDemon(1800, test::DEMON_Y, false);
            SetSlots(demon, {game::SLOT_isAttacked, game::SLOT_isHitLeft}, {1, 1});
            test::RunUserEvent(demon, 0);
            EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_hit_right);
            return true;
        }
        if (Var(demon, game::VAR_image_speed) == 0) {
            // 5 frames at 0.4: the wrap comes in the 13th step.
            EXPECT_EQ(n, 13);
            EXPECT_EQ(Var(demon, game::VAR_image_index), 4);
            EXPECT_EQ(Var(demon, game::VAR_alarm, 2), 7);
            return false;
        }
        return n < 40;
    });
}

// The skins differ only in their 26 sprites.
TEST_F(DemonLooks, SkinsSetTheirSprites)
{
    PlayStage(test::DemonStage(), [&](CInstance*, int) {
        CInstance* demon = test::Create(asset::obj_demon, 1000, 300);
        CInstance* legacy = test::Create(asset::obj_legacy_demon, 1000, 300);
        EXPECT_EQ(Slot(demon, game::SLOT_sprStandingLeft), asset::spr_demon_leap_left);
        EXPECT_EQ(Slot(legacy, game::SLOT_sprStandingLeft), asset::spr_legacy_demon_walk_left);
        EXPECT_EQ(Slot(demon, game::SLOT_sprClimbingDown), asset::spr_demon_climb);
        EXPECT_EQ(Slot(legacy, game::SLOT_sprClimbingUp), asset::spr_legacy_demon_climb);
        EXPECT_EQ(Slot(demon, game::SLOT_sprDieCalvesRight), asset::spr_demon_die_calves_right);
        EXPECT_EQ(Slot(legacy, game::SLOT_sprDieHeadLeft), asset::spr_legacy_demon_die_head_left);
        EXPECT_EQ(Slot(legacy, game::SLOT_sprHitRight), asset::spr_legacy_demon_hit_right);
        // The whole demon Create ran under the skin's.
        EXPECT_EQ(Slot(legacy, game::SLOT_life), 100);
        EXPECT_EQ(Slot(legacy, game::SLOT_ladder_down), 40);
        return false;
    });
}

} // namespace
