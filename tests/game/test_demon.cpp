// Demons wandering stages of the test's own, with their decision weights
// set so that each chance answers one way: the walking decision on a new
// block, the edge and the wall ahead, ladders, noticing the player, the
// alert and its end, the attack hop, and the start values.
#include "game/Game_Routines.h"
#include "tests/game/DemonRunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

namespace asset = game::asset;
using test::DEMON_Y;
using test::FacesLeft;
using test::FLOOR_TOP;
using test::PlacedDemon;
using test::SetSlot;
using test::SetSlots;
using test::SetVar;
using test::Slot;
using test::Var;

class Demon : public test::PlayerRun
{
};

// Create: the fixed values, the per-demon speeds within their ranges, one
// side picked, and falling from the start; over many demons both sides
// come up.
TEST_F(Demon, CreateSetsItsValues)
{
    int lefts = 0;
    PlayStage(test::DemonStage(), [&](CInstance*, int) {
        for (int i = 0; i < 40; i++) {
            CInstance* d = test::Create(asset::obj_demon, 1000, 500);
            EXPECT_EQ(Slot(d, game::SLOT_life), 100);
            EXPECT_EQ(Slot(d, game::SLOT_canAttack), 1);
            EXPECT_EQ(Slot(d, game::SLOT_isJumping), 1);
            EXPECT_EQ(Slot(d, game::SLOT_reloadAttacked), 8);
            EXPECT_EQ(Slot(d, game::SLOT_alertCooldown), 15);
            EXPECT_NEAR(Slot(d, game::SLOT_sprSpeed), 0.4, 1e-9);
            for (auto [slot, low, high] : {std::tuple{game::SLOT_reloadAttack, 20.0, 40.0},
                                           {game::SLOT_speed_walk, 4.0, 7.0},
                                           {game::SLOT_speed_run, 12.0, 16.0},
                                           {game::SLOT_speed_jump, 26.0, 30.0},
                                           {game::SLOT_speed_attack, 8.0, 12.0}}) {
                EXPECT_GE(Slot(d, slot), low);
                EXPECT_LT(Slot(d, slot), high);
            }
            EXPECT_EQ(Slot(d, game::SLOT_isWalkingLeft) + Slot(d, game::SLOT_isWalkingRight), 1);
            lefts += static_cast<int>(Slot(d, game::SLOT_isWalkingLeft));
            EXPECT_EQ(Slot(d, game::SLOT_stop_max), 20);
            EXPECT_EQ(Slot(d, game::SLOT_stop_min), 60);
            EXPECT_EQ(Slot(d, game::SLOT_walk_resume), 80);
            EXPECT_EQ(Slot(d, game::SLOT_edge_reverse), 30);
            EXPECT_EQ(Slot(d, game::SLOT_ladder_up), 60);
            InstanceDestroy(d);
        }
        return false;
    });
    EXPECT_GT(lefts, 5);
    EXPECT_LT(lefts, 35);
}

struct WeightCase
{
    const char* name;
    double reverse, stop, resume;
    bool left, stopped;
};

void PrintTo(const WeightCase& c, std::ostream* os)
{
    *os << c.name;
}

class DemonWalkDecision : public Demon, public testing::WithParamInterface<WeightCase>
{
};

// On a block it has not stood on before, the demon turns, stops for 20 to
// 60 steps or walks on, as the weights force; it remembers the block.
TEST_P(DemonWalkDecision, OnANewBlock)
{
    const WeightCase& k = GetParam();
    CInstance* demon = nullptr;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            demon = PlacedDemon(1680, DEMON_Y, false);
            SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume},
                     {k.reverse, k.stop, k.resume});
            return true;
        }
        EXPECT_EQ(FacesLeft(demon), k.left);
        EXPECT_EQ(Slot(demon, game::SLOT_isStopped), k.stopped ? 1 : 0);
        EXPECT_EQ(Slot(demon, game::SLOT_blockId), test::BlockIdAt(1680, FLOOR_TOP + 2));
        if (k.stopped) {
            EXPECT_GE(Var(demon, game::VAR_alarm, 0), 18);
            EXPECT_LE(Var(demon, game::VAR_alarm, 0), 60);
            EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_leap_right);
            EXPECT_EQ(Var(demon, game::VAR_image_speed), 0);
        } else {
            EXPECT_EQ(Var(demon, game::VAR_sprite_index),
                      k.left ? asset::spr_demon_walk_left : asset::spr_demon_walk_right);
        }
        return false;
    });
}

INSTANTIATE_TEST_SUITE_P(Weights, DemonWalkDecision,
                         testing::Values(WeightCase{"Reverse", 100, 0, 0, true, false},
                                         WeightCase{"Stop", 0, 100, 0, false, true},
                                         WeightCase{"Resume", 0, 0, 100, false, false}));

// A new demon falls in its leap and decides nothing until it lands; the
// block it lands on is remembered, so its first walking decision (forced
// to turn) comes on the next block, not on that one.
TEST_F(Demon, LandsThenDecidesOnTheNextBlock)
{
    CInstance* demon = nullptr;
    double landedOn = 0;
    double landedBlockEnd = 0;
    double turnedAt = 0;
    double before = 0;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            demon = test::Create(asset::obj_demon, 1680, DEMON_Y - 300);
            SetSlots(demon, {game::SLOT_isWalkingLeft, game::SLOT_isWalkingRight, game::SLOT_speed_walk},
                     {0, 1, test::WALK});
            SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume}, {100, 0, 0});
            test::RunUserEvent(demon, 0);
            return true;
        }
        if (landedOn == 0 && Slot(demon, game::SLOT_isJumping) == 0) {
            landedOn = Slot(demon, game::SLOT_blockId);
            EXPECT_EQ(landedOn, test::BlockIdAt(Var(demon, game::VAR_x), FLOOR_TOP + 2));
            landedBlockEnd = Var(Instance_Find(static_cast<int32_t>(landedOn)), game::VAR_x) + 160;
        }
        if (landedOn != 0 && turnedAt == 0 && FacesLeft(demon))
            turnedAt = before;
        before = Var(demon, game::VAR_x);
        return n < 80 && turnedAt == 0;
    });
    ASSERT_NE(landedOn, 0);
    // It turned only once its centre stood over the next block.
    EXPECT_GE(turnedAt, landedBlockEnd);
    EXPECT_LT(turnedAt, landedBlockEnd + test::WALK);
}

struct EdgeCase
{
    const char* name;
    double leap, stop, reverse;
    bool jumping, stopped, left;
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DemonAtEdge : public Demon, public testing::WithParamInterface<EdgeCase>
{
};

// At the floor's end the demon leaps the gap (vspeed -speed_jump), stops or
// turns back, as the weights force.
TEST_P(DemonAtEdge, LeapsStopsOrTurns)
{
    const EdgeCase& k = GetParam();
    CInstance* demon = nullptr;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            demon = PlacedDemon(test::FLOOR_RIGHT - 80, DEMON_Y, false, test::WALK);
            SetSlot(demon, game::SLOT_blockId, test::BlockIdAt(test::FLOOR_RIGHT - 80, FLOOR_TOP + 2));
            SetSlots(demon, {game::SLOT_edge_leap, game::SLOT_edge_stop, game::SLOT_edge_reverse},
                     {k.leap, k.stop, k.reverse});
            return true;
        }
        EXPECT_EQ(Slot(demon, game::SLOT_isJumping), k.jumping ? 1 : 0);
        EXPECT_EQ(Slot(demon, game::SLOT_isStopped), k.stopped ? 1 : 0);
        EXPECT_EQ(FacesLeft(demon), k.left);
        if (k.jumping) {
            EXPECT_NEAR(Var(demon, game::VAR_vspeed), -test::JUMP + 2, test::MOTION_TOLERANCE);
        }
        return false;
    });
}

INSTANTIATE_TEST_SUITE_P(Weights, DemonAtEdge,
                         testing::Values(EdgeCase{"Leap", 100, 0, 0, true, false, false},
                                         EdgeCase{"Stop", 0, 100, 0, false, true, false},
                                         EdgeCase{"Reverse", 0, 0, 100, false, false, true}));

// The side points lie 120 pixels out plus h+: a demon moving right at 6
// sees a block whose left edge is at x + 126 but not one at x + 127; one
// moving left at 6 looks only 1 pixel beyond: it sees a block that reaches
// x - 121 but not one that ends a pixel short of it.
TEST_F(Demon, SidePointsReachOnlyAsFarAsTheSpeed)
{
    struct Case
    {
        double hspeed, blockLeft;
        int32_t slot;
        double seen;
    };
    const Case cases[] = {
        {6, 126, game::SLOT_block_right, 1}, {6, 127, game::SLOT_block_right, 0},  {1, 121, game::SLOT_block_right, 1},
        {1, 122, game::SLOT_block_right, 0}, {-6, -280, game::SLOT_block_left, 1}, {-6, -281, game::SLOT_block_left, 0},
    };
    for (const Case& k : cases) {
        CInstance* demon = nullptr;
        PlayStage(test::DemonStage(), [&](CInstance*, int n) {
            const double x = 1000;
            const double y = 300;
            if (n == 0) {
                test::Create(asset::obj_block_cement, x + k.blockLeft, y - 40);
                demon = PlacedDemon(x, y, k.hspeed < 0, k.hspeed);
                SetSlot(demon, game::SLOT_isJumping, 1);
                return true;
            }
            EXPECT_EQ(Slot(demon, k.slot), k.seen) << k.hspeed << " " << k.blockLeft;
            return false;
        });
    }
}

// A wall one block high with a free cell above: the demon leaps onto it
// (vspeed -1.1 × speed_jump) when it comes within 120 + h+; a wall two
// blocks high turns it back within 80 + h+; an alerted demon presses on
// against it.
TEST_F(Demon, WallsAhead)
{
    const double wall = 2080;
    {
        CInstance* demon = nullptr;
        double leapAt = 0;
        double before = 0;
        PlayStage(test::DemonStage({{wall, FLOOR_TOP - 80}}), [&](CInstance*, int n) {
            if (n == 0) {
                demon = PlacedDemon(1900, DEMON_Y, false, test::WALK);
                SetSlots(demon, {game::SLOT_edge_leap, game::SLOT_edge_stop, game::SLOT_edge_reverse}, {100, 0, 0});
                SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume}, {0, 0, 100});
                return true;
            }
            if (Slot(demon, game::SLOT_isJumping) == 1) {
                leapAt = before;
                EXPECT_NEAR(Var(demon, game::VAR_vspeed), -1.1 * test::JUMP + 2, 1e-4);
                return false;
            }
            before = Var(demon, game::VAR_x);
            return n < 60;
        });
        EXPECT_GE(leapAt + 120 + test::WALK, wall);
        EXPECT_LT(leapAt + 120, wall);
    }
    for (bool alerted : {false, true}) {
        CInstance* demon = nullptr;
        double turnedAt = 0;
        double before = 0;
        double last = 0;
        PlayStage(
            test::DemonStage({{wall, FLOOR_TOP - 80}, {wall, FLOOR_TOP - 160}, {wall, FLOOR_TOP - 240}}),
            [&](CInstance*, int n) {
                if (n == 0) {
                    demon = PlacedDemon(1900, DEMON_Y, false, test::WALK);
                    SetSlots(demon, {game::SLOT_edge_leap, game::SLOT_edge_stop, game::SLOT_edge_reverse}, {100, 0, 0});
                    SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume},
                             {0, 0, 100});
                    // Alerted with the player lost for a long while:
                    // the cooldown is far off.
                    SetSlots(demon, {game::SLOT_isAlerted, game::SLOT_alertCooldown, game::SLOT_speed_run},
                             {alerted ? 1.0 : 0.0, 1000, test::WALK});
                    return true;
                }
                EXPECT_EQ(Slot(demon, game::SLOT_isJumping), 0);
                if (FacesLeft(demon)) {
                    turnedAt = before;
                    return false;
                }
                before = Var(demon, game::VAR_x);
                last = before;
                return n < 60;
            });
        if (alerted) {
            EXPECT_EQ(turnedAt, 0);
            // Pressed against the wall: its box (to x + 40) touches it.
            EXPECT_NEAR(last + 40, wall, test::WALK + 1);
        } else {
            EXPECT_GE(turnedAt + 80 + test::WALK, wall);
            EXPECT_LT(turnedAt + 80, wall);
        }
    }
}

struct NoticeCase
{
    const char* name;
    double playerOffset; // player x - demon x
    bool facesPlayer, shooting, punching, notices;
};

void PrintTo(const NoticeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DemonNotice : public Demon, public testing::WithParamInterface<NoticeCase>
{
};

// Within 280 pixels the demon sees the player ahead of it; behind it, it
// hears the shot, or a punch within 128. Noticing stops it in its alert.
TEST_P(DemonNotice, SightShotAndPunch)
{
    const NoticeCase& k = GetParam();
    CInstance* demon = nullptr;
    const double demonX = 2000;
    PlayStage(test::DemonStage({}, demonX + k.playerOffset), [&](CInstance* player, int n) {
        if (n == 0) {
            demon = PlacedDemon(demonX, DEMON_Y, (k.playerOffset < 0) == k.facesPlayer);
            SetSlot(demon, game::SLOT_blockId, test::BlockIdAt(demonX, FLOOR_TOP + 2));
            SetSlot(player, game::SLOT_isShooting, k.shooting ? 1 : 0);
            SetSlot(player, game::SLOT_isPunching, k.punching ? 1 : 0);
            return true;
        }
        const double gap = Slot(demon, game::SLOT_player_distance);
        EXPECT_LT(gap, 280);
        if (k.punching) {
            EXPECT_EQ(gap <= 128, k.notices) << gap;
        }
        EXPECT_EQ(Slot(demon, game::SLOT_isAlerted), k.notices ? 1 : 0);
        EXPECT_EQ(Slot(demon, game::SLOT_isStopped), k.notices ? 1 : 0);
        if (k.notices) {
            EXPECT_EQ(Var(demon, game::VAR_sprite_index),
                      FacesLeft(demon) ? asset::spr_demon_alert_left : asset::spr_demon_alert_right);
        }
        return false;
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, DemonNotice,
                         testing::Values(NoticeCase{"Ahead", 280, true, false, false, true},
                                         NoticeCase{"BehindQuiet", 280, false, false, false, false},
                                         NoticeCase{"BehindShooting", 280, false, true, false, true},
                                         NoticeCase{"BehindPunchingFar", 280, false, false, true, false},
                                         NoticeCase{"BehindPunchingNear", 180, false, false, true, true},
                                         NoticeCase{"AheadLeft", -280, true, false, false, true}));

// The alert animation plays on from the walking frame it inherits: from
// frame 2 the alert's stop ends after 3 frames (8 steps at 0.4); from
// frame 6 (past the alert's 5 frames) it starts at frame 0 (the engine
// brings the frame back in the step's animation) and ends after all five;
// then the demon runs at the player.
TEST_F(Demon, AlertLastsUntilItsAnimationEnds)
{
    for (const auto& [startFrame, steps] : {std::pair{2.0, 8}, std::pair{6.0, 14}}) {
        const double frame = startFrame; // a plain local, so the callback can take it
        CInstance* demon = nullptr;
        int ended = 0;
        PlayStage(test::DemonStage({}, 2100), [&](CInstance*, int n) {
            if (n == 0) {
                demon = PlacedDemon(1800, DEMON_Y, false);
                SetSlot(demon, game::SLOT_blockId, test::BlockIdAt(1800, FLOOR_TOP + 2));
                SetVar(demon, game::VAR_image_index, frame);
                return true;
            }
            if (n == 1) {
                EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_alert_right);
                EXPECT_NEAR(Var(demon, game::VAR_image_index), frame < 5 ? frame + 0.4 : 0, 1e-5);
            }
            if (Slot(demon, game::SLOT_isStopped) == 0) {
                ended = n;
                EXPECT_EQ(Slot(demon, game::SLOT_isAlerted), 1);
                EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_run_right);
                return false;
            }
            return n < 40;
        });
        EXPECT_EQ(ended, steps) << frame;
    }
}

// A chasing demon within 32 pixels hops at the player (vspeed
// -speed_attack) and cannot hop again until its attack has reloaded.
TEST_F(Demon, AttackHopAndReload)
{
    CInstance* demon = nullptr;
    int hopped = 0;
    int reloaded = 0;
    double reload = 0;
    PlayStage(test::DemonStage({}, 1900), [&](CInstance*, int n) {
        if (n == 0) {
            demon = PlacedDemon(1800, DEMON_Y, false);
            SetSlots(demon, {game::SLOT_isAlerted, game::SLOT_blockId}, {1, test::BlockIdAt(1800, FLOOR_TOP + 2)});
            reload = Slot(demon, game::SLOT_reloadAttack);
            return true;
        }
        if (hopped == 0 && Slot(demon, game::SLOT_canAttack) == 0) {
            hopped = n;
            EXPECT_LE(Slot(demon, game::SLOT_player_distance), 32);
            EXPECT_EQ(Slot(demon, game::SLOT_isJumping), 1);
            EXPECT_NEAR(Var(demon, game::VAR_vspeed), -test::ATTACK + 2, test::MOTION_TOLERANCE);
        }
        if (hopped != 0 && Slot(demon, game::SLOT_canAttack) == 1) {
            reloaded = n;
            return false;
        }
        return n < 80;
    });
    ASSERT_NE(hopped, 0);
    ASSERT_NE(reloaded, 0);
    EXPECT_NEAR(reloaded - hopped, reload, 1.5);
}

// With the player beyond 280 pixels an alerted demon starts its cooldown
// of 15 steps once, and then wanders again.
TEST_F(Demon, AlertCoolsDownWhenThePlayerIsFar)
{
    CInstance* demon = nullptr;
    int over = 0;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            demon = PlacedDemon(1800, DEMON_Y, false);
            SetSlots(demon, {game::SLOT_isAlerted, game::SLOT_blockId}, {1, test::BlockIdAt(1800, FLOOR_TOP + 2)});
            SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume}, {0, 0, 100});
            return true;
        }
        if (n == 1) {
            EXPECT_EQ(Var(demon, game::VAR_alarm, 3), 14);
        }
        if (Slot(demon, game::SLOT_isAlerted) == 0) {
            over = n;
            EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_walk_right);
            return false;
        }
        return n < 40;
    });
    EXPECT_EQ(over, 15);
}

// Without a player an alerted demon drops its alert at once.
TEST_F(Demon, NoPlayerEndsTheAlert)
{
    CInstance* demon = nullptr;
    PlayStage(test::DemonStage(), [&](CInstance* player, int n) {
        if (n == 0) {
            demon = PlacedDemon(1800, DEMON_Y, false);
            SetSlots(demon, {game::SLOT_isAlerted, game::SLOT_blockId}, {1, test::BlockIdAt(1800, FLOOR_TOP + 2)});
            InstanceDestroy(player);
            return true;
        }
        EXPECT_EQ(Slot(demon, game::SLOT_isAlerted), 0);
        EXPECT_EQ(Slot(demon, game::SLOT_player_distance), 1000000);
        return false;
    });
}

// A ladder standing on the floor, its top piece beside a landing on the
// left: taken (forced) on the way from the right, the demon centres on it, climbs at 5 a step and at
// the top piece's exit line jumps off to the side with the floor.
TEST_F(Demon, ClimbsALadderAndGetsOffAtTheTop)
{
    // Ladder column at x 2080 from 880 down to the floor (two pieces), a
    // landing to its left at the top.
    test::Stage stage = test::DemonStage({{1920, 880 + 160}});
    stage.ladders = test::Ladder(2080, 880, FLOOR_TOP);
    CInstance* demon = nullptr;
    bool climbed = false;
    bool offLeft = false;
    PlayStage(stage, [&](CInstance*, int n) {
        if (n == 0) {
            test::MarkLadders();
            demon = PlacedDemon(2300, DEMON_Y, true, -test::WALK);
            SetSlot(demon, game::SLOT_blockId, test::BlockIdAt(2300, FLOOR_TOP + 2));
            SetSlots(demon, {game::SLOT_ladder_climb, game::SLOT_ladder_ignore}, {100, 0});
            SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume}, {0, 0, 100});
            return true;
        }
        if (Slot(demon, game::SLOT_isClimbingUp) == 1) {
            climbed = true;
            EXPECT_EQ(Slot(demon, game::SLOT_isWalkingLeft) + Slot(demon, game::SLOT_isWalkingRight), 0);
            EXPECT_GE(Var(demon, game::VAR_vspeed), -5 - 1e-5);
        }
        if (climbed && Slot(demon, game::SLOT_isJumping) == 1) {
            offLeft = FacesLeft(demon);
            // Half-way to the centre column each step: near it by now.
            EXPECT_NEAR(Var(demon, game::VAR_x), 2160, 2);
            return false;
        }
        return n < 200;
    });
    EXPECT_TRUE(climbed);
    EXPECT_TRUE(offLeft);
}

struct CorneredCase
{
    const char* name;
    double x;
    bool walkingLeft;
    double wallX; // a block on the floor behind the demon
    bool alerted;
    bool leaps, left;
};

void PrintTo(const CorneredCase& c, std::ostream* os)
{
    *os << c.name;
}

class DemonCornered : public Demon, public testing::WithParamInterface<CorneredCase>
{
};

// At an edge, with a block beside it on the other side and no floor
// beyond the edge, a wandering demon leaps away over the edge (vspeed
// -speed_jump) whatever the edge weights say (forced to turn back); an
// alerted demon takes the edge decision instead.
TEST_P(DemonCornered, LeapsOverTheEdge)
{
    const CorneredCase& k = GetParam();
    CInstance* demon = nullptr;
    PlayStage(test::DemonStage({{k.wallX, FLOOR_TOP - 80}}), [&](CInstance*, int n) {
        if (n == 0) {
            demon = PlacedDemon(k.x, DEMON_Y, k.walkingLeft, k.walkingLeft ? -test::WALK : test::WALK);
            SetSlot(demon, game::SLOT_blockId, test::BlockIdAt(k.x, FLOOR_TOP + 2));
            SetSlots(demon, {game::SLOT_edge_leap, game::SLOT_edge_stop, game::SLOT_edge_reverse}, {0, 0, 100});
            if (k.alerted) {
                // Chasing a player it lost a while ago: the cooldown runs.
                SetSlots(demon, {game::SLOT_isAlerted, game::SLOT_speed_run}, {1, test::WALK});
                SetVar(demon, game::VAR_alarm, 1000, 3);
            }
            return true;
        }
        EXPECT_EQ(Slot(demon, game::SLOT_isJumping), k.leaps ? 1 : 0);
        EXPECT_EQ(FacesLeft(demon), k.left);
        if (k.leaps) {
            // The gravity of this step is already in.
            EXPECT_NEAR(Var(demon, game::VAR_vspeed), -test::JUMP + 2, test::MOTION_TOLERANCE);
        }
        return false;
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, DemonCornered,
                         testing::Values(CorneredCase{"BlockOnTheRight", 1660, true, 1760, false, true, true},
                                         CorneredCase{"BlockOnTheLeft", 2340, false, 2080, false, true, false},
                                         CorneredCase{"AlertedTurns", 2340, false, 2080, true, false, true}));

// With sound effects on, noticing the player growls snd_dz_1 to snd_dz_4
// (index round(random(3)): all four come up) and the attack hop snd_dz_3
// or snd_dz_4; with them off nothing plays and no sound is picked.
TEST_F(Demon, GrowlsWhenItNoticesAndWhenItHops)
{
    const int32_t growls[] = {asset::snd_dz_1, asset::snd_dz_2, asset::snd_dz_3, asset::snd_dz_4};
    for (bool effects : {true, false}) {
        for (bool hop : {false, true}) {
            CInstance* demon = nullptr;
            int counts[4] = {};
            PlayStage(test::DemonStage({}, hop ? 1900 : 2080), [&](CInstance*, int n) {
                if (n == 0) {
                    game::Context::SetGlobal(game::GLOBAL_settings_audio_effects, effects ? 1 : 0);
                } else {
                    const double sound = Slot(demon, game::SLOT_sound);
                    const double index = Slot(demon, game::SLOT_index);
                    if (!effects) {
                        EXPECT_EQ(sound, -1);
                        for (int32_t growl : growls)
                            EXPECT_FALSE(Truthy(game::Context(demon, demon).Call(game::BI_audio_is_playing, growl)));
                    } else if (hop) {
                        EXPECT_EQ(sound, index == 1 ? asset::snd_dz_4 : asset::snd_dz_3) << index;
                        EXPECT_TRUE(index == 0 || index == 1) << index;
                    } else {
                        EXPECT_EQ(sound, growls[0] + index) << index;
                    }
                    if (effects && index >= 0 && index <= 3) {
                        counts[static_cast<int>(index)]++;
                        EXPECT_TRUE(Truthy(game::Context(demon, demon).Call(game::BI_audio_is_playing, sound)));
                    }
                    InstanceDestroy(demon);
                }
                // A fresh demon each step, noticing (or hopping at) the
                // player at once.
                demon = PlacedDemon(1800, DEMON_Y, false);
                SetSlots(demon, {game::SLOT_blockId, game::SLOT_sound, game::SLOT_index},
                         {test::BlockIdAt(1800, FLOOR_TOP + 2), -1, -1});
                if (hop)
                    SetSlot(demon, game::SLOT_isAlerted, 1);
                return n < 60;
            });
            if (effects) {
                for (int i = 0; i < (hop ? 2 : 4); i++)
                    EXPECT_GT(counts[i], 0) << i << (hop ? " hop" : " notice");
            }
        }
    }
}

// A chasing demon that stops on a new block shows its alert again; the end
// of that animation ends the stop long before the stop's Alarm 0 is due,
// and it runs on.
TEST_F(Demon, AlertedStopShowsTheAlertAgain)
{
    CInstance* demon = nullptr;
    int stoppedAt = 0;
    int resumedAt = 0;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            demon = PlacedDemon(1680, DEMON_Y, false);
            SetSlots(demon, {game::SLOT_isAlerted, game::SLOT_speed_run}, {1, test::WALK});
            SetVar(demon, game::VAR_alarm, 1000, 3);
            SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume}, {0, 100, 0});
            SetSlots(demon, {game::SLOT_stop_max, game::SLOT_stop_min}, {40, 40.5});
            return true;
        }
        if (stoppedAt == 0 && Slot(demon, game::SLOT_isStopped) == 1) {
            stoppedAt = n;
            EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_alert_right);
            EXPECT_NEAR(Var(demon, game::VAR_image_speed), 0.4, 1e-6);
        }
        if (stoppedAt != 0 && Slot(demon, game::SLOT_isStopped) == 0) {
            resumedAt = n;
            EXPECT_EQ(Slot(demon, game::SLOT_isAlerted), 1);
            EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_run_right);
            EXPECT_GT(Var(demon, game::VAR_alarm, 0), 0);
            return false;
        }
        return n < 60;
    });
    ASSERT_NE(stoppedAt, 0);
    ASSERT_NE(resumedAt, 0);
    // At most the alert's five frames at 0.4 a step.
    EXPECT_LE(resumedAt - stoppedAt, 14);
}

} // namespace

namespace {

class DemonTouch : public test::PlayerRun
{
};

// The player's touch knocks a climbing demon off its ladder: alerted at
// once, without the alert's stop, free to hop, walking to one side.
TEST_F(DemonTouch, KnocksAClimbingDemonOff)
{
    CInstance* demon = nullptr;
    PlayStage(test::DemonStage({}, 2000), [&](CInstance*, int n) {
        if (n == 0) {
            demon = PlacedDemon(2000, DEMON_Y - 40, false);
            SetSlots(demon, {game::SLOT_isWalkingRight, game::SLOT_isClimbingUp, game::SLOT_canAttack}, {0, 1, 0});
            return true;
        }
        EXPECT_EQ(Slot(demon, game::SLOT_isClimbingUp), 0);
        EXPECT_EQ(Slot(demon, game::SLOT_isAlerted), 1);
        EXPECT_EQ(Slot(demon, game::SLOT_isStopped), 0);
        EXPECT_EQ(Slot(demon, game::SLOT_canAttack), 1);
        EXPECT_EQ(Slot(demon, game::SLOT_isWalkingLeft) + Slot(demon, game::SLOT_isWalkingRight), 1);
        return false;
    });
}

} // namespace
