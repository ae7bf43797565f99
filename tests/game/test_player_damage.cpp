// What takes the level's life: a demon's hit (the push, the pain line, 15
// of the life, seven hits kill), the camping rule (900 steps within 320
// pixels, re-anchored by a longer move, started where a new player stands),
// the kill-streak lines, the death into the corpse, and the corpse's end of
// the level 60 steps later with the score screen pushed.
#include "tests/game/DemonRunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Count;
using test::Global;
using test::Playing;
using test::SetVar;
using test::Slot;
using test::Var;

using test::PLAYER_FLOOR_TOP, test::PLAYER_REST_Y;
constexpr double CAMP_STEPS = 900;

// A long floor with the player on it at x 2000; no demon ever comes.
test::Stage OnTheLongFloor(int32_t player = asset::obj_player, int32_t level = asset::lvl_cement)
{
    test::Stage stage;
    stage.blocks = test::Floor(800, 4000, PLAYER_FLOOR_TOP);
    stage.playerX = 2000;
    stage.playerY = PLAYER_REST_Y;
    stage.desktop = false;
    stage.player = player;
    stage.level = level;
    return stage;
}

// None of the player's voice lines plays any more.
void HushVoices(CInstance* any)
{
    for (int32_t sound = asset::snd_bm_ugh; sound <= asset::snd_bm_youllpay; sound++)
        game::Context(any, any).Call(game::BI_audio_stop_sound, sound);
}

// The level as a test wants it: sound effects on, no demons spawned, and
// a camping count just restarted far from anything.
void Quiet(CInstance* player)
{
    game::Context::SetGlobal(game::GLOBAL_settings_audio_effects, 1);
    game::Context::SetGlobal(game::GLOBAL_demons_max, 0);
    test::SetSlot(player, game::SLOT_campTimer, CAMP_STEPS);
    test::SetSlot(player, game::SLOT_campRegionX, Var(player, game::VAR_x));
    test::SetSlot(player, game::SLOT_campRegionY, Var(player, game::VAR_y));
}

// A demon far off that only stands there, walking left or right.
CInstance* Bystander(bool walkingLeft)
{
    CInstance* demon = test::Create(asset::obj_demon, 600, 600);
    test::SetSlot(demon, game::SLOT_isStopped, 1);
    test::SetSlot(demon, game::SLOT_isWalkingLeft, walkingLeft ? 1 : 0);
    test::SetSlot(demon, game::SLOT_isWalkingRight, walkingLeft ? 0 : 1);
    test::RunUserEvent(demon, 0);
    return demon;
}

// The demon's hit: the player's user event 1 with the demon as other.
void Hit(CInstance* demon, CInstance* player)
{
    game::Context c(demon, demon);
    c.With(player->id, [&] { c.Call(game::BI_event_user, 1); });
}

class PlayerDamage : public test::PlayerRun
{
};

// Seven hits kill: 15 each, with the pain line chosen by the life before
// the hit (above 60, above 30, below), and the death in the End Step: the
// corpse with the death sprite 60 pixels forward, the splash and the large
// stain where he stood.
TEST_F(PlayerDamage, SevenHitsKillThePlayer)
{
    const int32_t lines[] = {asset::snd_bm_ugh,  asset::snd_bm_ugh,       asset::snd_bm_ugh,      asset::snd_bm_ouch,
                             asset::snd_bm_ouch, asset::snd_bm_thathurts, asset::snd_bm_thathurts};
    CInstance* demon = nullptr;
    double deathX = 0;
    int hits = 0;
    bool checked = false;
    PlayStage(OnTheLongFloor(), [&](CInstance* player, int n) {
        if (n == 0) {
            Quiet(player);
            demon = Bystander(false);
            return true;
        }
        // The lines stopped a step before each hit are over by then.
        if (n % 25 == 24)
            HushVoices(player);
        if (hits < 7 && n % 25 == 0) {
            test::SetSlot(player, game::SLOT_campTimer, CAMP_STEPS);
            const double before = Global(game::GLOBAL_life);
            Hit(demon, player);
            EXPECT_EQ(Global(game::GLOBAL_life), before - 15) << hits;
            EXPECT_EQ(Slot(player, game::SLOT_lastAttacked), demon->id);
            for (int32_t sound = asset::snd_bm_ugh; sound <= asset::snd_bm_youllpay; sound++)
                EXPECT_EQ(Playing(player, sound), sound == lines[hits]) << "hit " << hits << " sound " << sound;
            hits++;
            if (hits == 7) {
                EXPECT_EQ(Global(game::GLOBAL_life), -5);
                deathX = Var(player, game::VAR_x);
            }
            return true;
        }
        if (hits < 7) {
            EXPECT_EQ(Count(asset::obj_player), 1u) << n;
            return true;
        }
        // The step after the seventh hit.
        EXPECT_EQ(Count(asset::obj_player), 0u);
        std::vector<CInstance*> bodies = test::InstancesOf(asset::obj_player_body);
        if (bodies.size() != 1) {
            ADD_FAILURE() << bodies.size() << " corpses";
            return false;
        }
        EXPECT_EQ(Var(bodies[0], game::VAR_sprite_index), asset::spr_player_die);
        const double xscale = Var(bodies[0], game::VAR_image_xscale);
        EXPECT_EQ(std::fabs(xscale), 1);
        // Made 60 pixels forward; it has moved once by its speed since.
        EXPECT_NEAR(Var(bodies[0], game::VAR_x) - Var(bodies[0], game::VAR_hspeed), deathX + 60 * xscale, 1e-3);
        EXPECT_EQ(Count(asset::obj_gore_smack), 1u);
        EXPECT_EQ(Count(asset::obj_gore_stain_big), 1u);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

struct PushCase
{
    const char* name;
    bool demonWalksLeft;
    double hspeedBefore, hspeedAfter;
};

void PrintTo(const PushCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerPush : public PlayerDamage, public testing::WithParamInterface<PushCase>
{
};

// A hit on the ground pushes the player the way the demon walks, by 10 up
// to the walking speed, and knocks him into the air at 10; he cannot be
// hit again for 20 steps.
TEST_P(PlayerPush, TheHitPushesTheWayTheDemonWalks)
{
    const PushCase& k = GetParam();
    bool checked = false;
    int hitAt = -1;
    PlayStage(OnTheLongFloor(), [&](CInstance* player, int n) {
        if (n == 0) {
            Quiet(player);
            return true;
        }
        if (n == 1) {
            CInstance* demon = Bystander(k.demonWalksLeft);
            SetVar(player, game::VAR_hspeed, k.hspeedBefore);
            Hit(demon, player);
            hitAt = n;
            EXPECT_EQ(Var(player, game::VAR_hspeed), k.hspeedAfter);
            EXPECT_EQ(Var(player, game::VAR_vspeed), -10);
            EXPECT_EQ(Slot(player, game::SLOT_isJumping), 1);
            EXPECT_EQ(Slot(player, game::SLOT_isAttacked), 1);
            return true;
        }
        // Alarm 0 set to 20 in step 1 fires in step 20.
        EXPECT_EQ(Slot(player, game::SLOT_isAttacked), n <= hitAt + 19 ? 1 : 0) << n;
        if (n < hitAt + 21)
            return true;
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Pushes, PlayerPush,
                         testing::Values(PushCase{"left_from_rest", true, 0, -10},
                                         PushCase{"left_capped", true, -10, -16},
                                         PushCase{"left_against_the_run", true, 12, 2},
                                         PushCase{"right_from_rest", false, 0, 10},
                                         PushCase{"right_capped", false, 12, 16}),
                         [](const testing::TestParamInfo<PushCase>& info) { return info.param.name; });

// A hit while climbing pushes down the ladder at 10, and in about half the
// hits throws the player off upwards at 10.
TEST_F(PlayerDamage, AHitOnALadderPushesDownOrThrowsOff)
{
    int thrownOff = 0;
    int held = 0;
    PlayStage(OnTheLongFloor(), [&](CInstance* player, int n) {
        Quiet(player);
        CInstance* demon = Bystander(true);
        for (int i = 0; i < 60; i++) {
            test::SetSlot(player, game::SLOT_isClimbing, 1);
            test::SetSlot(player, game::SLOT_isJumping, 0);
            SetVar(player, game::VAR_hspeed, 0);
            SetVar(player, game::VAR_vspeed, 0);
            game::Context::SetGlobal(game::GLOBAL_life, 100);
            Hit(demon, player);
            EXPECT_EQ(Var(player, game::VAR_hspeed), 0);
            if (Slot(player, game::SLOT_isClimbing) == 1) {
                held++;
                EXPECT_EQ(Var(player, game::VAR_vspeed), 10);
                EXPECT_EQ(Slot(player, game::SLOT_isJumping), 0);
            } else {
                thrownOff++;
                EXPECT_EQ(Var(player, game::VAR_vspeed), -10);
                EXPECT_EQ(Slot(player, game::SLOT_isJumping), 1);
            }
        }
        test::SetSlot(player, game::SLOT_isClimbing, 0);
        return n < 0;
    });
    EXPECT_EQ(thrownOff + held, 60);
    EXPECT_GT(thrownOff, 10);
    EXPECT_GT(held, 10);
}

// Standing still the player dies of camping in the 900th step after his
// count started: a burst at his place, the explosion sound, life 0 and his
// corpse in the same step.
TEST_F(PlayerDamage, CampingFor900StepsKills)
{
    double x = 0, y = 0;
    bool checked = false;
    PlayStage(OnTheLongFloor(), [&](CInstance* player, int n) {
        if (n == 0) {
            Quiet(player);
            // Far from the region: the count starts afresh in this step.
            test::SetSlot(player, game::SLOT_campRegionX, -10000);
            return true;
        }
        if (n <= CAMP_STEPS) {
            EXPECT_EQ(Count(asset::obj_player), 1u) << n;
            EXPECT_EQ(Slot(player, game::SLOT_campTimer), CAMP_STEPS + 1 - n) << n;
            EXPECT_EQ(Global(game::GLOBAL_life), 100) << n;
            x = Var(player, game::VAR_x);
            y = Var(player, game::VAR_y);
            return true;
        }
        EXPECT_EQ(Count(asset::obj_player), 0u);
        EXPECT_EQ(Global(game::GLOBAL_life), 0);
        EXPECT_EQ(Count(asset::obj_player_body), 1u);
        std::vector<CInstance*> bursts = test::InstancesOf(asset::obj_gore_explosion);
        if (bursts.size() == 1) {
            EXPECT_NEAR(Var(bursts[0], game::VAR_x), x, 1e-3);
            EXPECT_NEAR(Var(bursts[0], game::VAR_y), y, 1e-3);
        } else {
            ADD_FAILURE() << bursts.size() << " bursts";
        }
        EXPECT_TRUE(Playing(test::InstancesOf(asset::obj_controller).at(0), asset::snd_bm_explosion));
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

struct MoveCase
{
    const char* name;
    // How far the player's box lands from the region's point.
    double gap;
    bool resets;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

class CampingMove : public PlayerDamage, public testing::WithParamInterface<MoveCase>
{
};

// The player goes right until his box is `gap` pixels from the region's
// point (his box reaches 40 pixels left of his origin) and back 10 steps
// later: within 320 the count runs on, beyond it the region moves with him
// and the count starts again.
TEST_P(CampingMove, OnlyAMoveBeyond320PixelsRestartsTheCount)
{
    const MoveCase& k = GetParam();
    const double home = 2000;
    bool checked = false;
    PlayStage(OnTheLongFloor(), [&](CInstance* player, int n) {
        if (n == 0) {
            Quiet(player);
            return true;
        }
        if (n == 10)
            SetVar(player, game::VAR_x, home + 40 + k.gap);
        if (n == 11) {
            EXPECT_EQ(Slot(player, game::SLOT_campTimer), k.resets ? CAMP_STEPS : CAMP_STEPS - 11);
        }
        if (n == 20)
            SetVar(player, game::VAR_x, home);
        if (n < 21)
            return true;
        EXPECT_EQ(Slot(player, game::SLOT_campTimer), k.resets ? CAMP_STEPS : CAMP_STEPS - 21);
        EXPECT_EQ(Slot(player, game::SLOT_campRegionX), k.resets ? home : 2000);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Moves, CampingMove,
                         testing::Values(MoveCase{"gap_300", 300, false}, MoveCase{"gap_320", 320, false},
                                         MoveCase{"gap_330", 330, true}),
                         [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// A new player's camping count starts where he stands in his first Begin
// Step, near the room's corner (where the region first lies) as anywhere:
// the full 30 seconds, and no death.
TEST_F(PlayerDamage, ANewPlayerStartsHisCampingCountWhereHeStands)
{
    struct Place
    {
        double x, y;
    };
    for (Place place : {Place{150, 150}, Place{2000, PLAYER_REST_Y}}) {
        SCOPED_TRACE(place.x);
        int32_t fresh = -1;
        bool checked = false;
        PlayStage(OnTheLongFloor(), [&](CInstance* player, int n) {
            if (n == 0) {
                Quiet(player);
                InstanceDestroy(player);
                CInstance* made = test::Create(asset::obj_player, place.x, place.y);
                EXPECT_EQ(Slot(made, game::SLOT_campTimer), 0);
                EXPECT_EQ(Slot(made, game::SLOT_campRegionX), 0);
                fresh = made->id;
                return true;
            }
            checked = true;
            EXPECT_EQ(Global(game::GLOBAL_life), 100);
            CInstance* made = Instance_Find(fresh);
            if (made == nullptr) {
                ADD_FAILURE() << "the new player died";
                return false;
            }
            EXPECT_EQ(Slot(made, game::SLOT_campTimer), CAMP_STEPS);
            EXPECT_EQ(Slot(made, game::SLOT_campRegionX), place.x);
            EXPECT_EQ(Slot(made, game::SLOT_campRegionY), place.y);
            return false;
        });
        EXPECT_TRUE(checked);
    }
}

// Kills by demons near the player count for his streak: the sixth within
// 10 seconds brings "oh yeah" in his next Begin Step and starts the first
// counter again; the second counter goes on to its eleventh kill.
TEST_F(PlayerDamage, SixKillsInAStreakBringAVoiceLine)
{
    std::vector<CInstance*> demons;
    bool checked = false;
    PlayStage(OnTheLongFloor(), [&](CInstance* player, int n) {
        if (n == 0) {
            Quiet(player);
            for (int i = 0; i < 11; i++) {
                CInstance* demon = Bystander(true);
                test::SetVar(demon, game::VAR_x, 2200 + 20 * i);
                demons.push_back(demon);
            }
            return true;
        }
        // One kill every 10 steps, from step 1 on.
        const int kill = (n - 1) / 10;
        if ((n - 1) % 10 == 0 && kill < 11) {
            HushVoices(player);
            test::SetSlot(demons[static_cast<size_t>(kill)], game::SLOT_life, 0);
        }
        if ((n - 2) % 10 == 0) {
            const int killed = (n - 2) / 10 + 1;
            // Counted in the kill's End Step; the line, if any, comes in
            // the next Begin Step.
            EXPECT_EQ(Global(game::GLOBAL_kills), killed) << n;
            EXPECT_EQ(Slot(player, game::SLOT_regionKills), killed <= 6 ? killed : killed - 6) << n;
            EXPECT_EQ(Slot(player, game::SLOT_regionKillsMore), killed) << n;
        }
        if (n == 53) {
            EXPECT_TRUE(Playing(player, asset::snd_bm_ohyeah));
            EXPECT_EQ(Slot(player, game::SLOT_regionKills), 0);
            EXPECT_EQ(Slot(player, game::SLOT_regionKillsMore), 6);
        }
        if (n == 103) {
            EXPECT_TRUE(Playing(player, asset::snd_bm_violence));
            EXPECT_EQ(Slot(player, game::SLOT_regionKillsMore), 0);
            EXPECT_EQ(Slot(player, game::SLOT_regionKills), 5);
            checked = true;
            return false;
        }
        return true;
    });
    EXPECT_TRUE(checked);
}

// The corpse ends the level 60 steps after the death: the level is no
// longer persistent, the last frame is kept as the score screen's backdrop
// and the score screen is pushed; the level then goes to it.
TEST_F(PlayerDamage, TheScoreScreenIsPushed60StepsAfterTheDeath)
{
    int pushedAt = -1;
    int leftAt = -1;
    PlayStage(OnTheLongFloor(), [&](CInstance* player, int n) {
        if (n == 0) {
            Quiet(player);
            game::Context::SetGlobal(game::GLOBAL_life, 0);
            return true;
        }
        if (CurrentRoomIndex != asset::lvl_cement) {
            EXPECT_EQ(CurrentRoomIndex, asset::rm_score);
            leftAt = n;
            return false;
        }
        std::vector<double> stack = test::MenuStack();
        if (pushedAt < 0 && !stack.empty() && stack.back() == asset::rm_score) {
            pushedAt = n;
            CInstance* controller = test::InstancesOf(asset::obj_controller).at(0);
            EXPECT_EQ(Var(controller, game::VAR_room_persistent), 0);
            EXPECT_TRUE(Truthy(game::Context(controller, controller)
                                   .Call(game::BI_background_exists, Global(game::GLOBAL_screen_background))));
        }
        if (pushedAt < 0) {
            EXPECT_EQ(Count(asset::obj_player_body), n >= 1 ? 1u : 0u) << n;
        }
        return n < 80;
    });
    // Dead in the End Step of step 0; the corpse's alarm of 60 fires in
    // step 60.
    EXPECT_EQ(pushedAt, 61);
    EXPECT_GT(leftAt, pushedAt);
    EXPECT_LE(leftAt, pushedAt + 2);
}

// The legacy player dies as the player does, into the same corpse with his
// own death sprite.
TEST_F(PlayerDamage, TheLegacyPlayerDiesIntoHisOwnDeathSprite)
{
    bool checked = false;
    PlayStage(OnTheLongFloor(asset::obj_legacy_player, asset::lvl_legacy), [&](CInstance* player, int n) {
        if (n == 0) {
            Quiet(player);
            game::Context::SetGlobal(game::GLOBAL_life, 0);
            return true;
        }
        EXPECT_EQ(Count(asset::obj_legacy_player), 0u);
        std::vector<CInstance*> bodies = test::InstancesOf(asset::obj_player_body);
        if (bodies.size() == 1)
            EXPECT_EQ(Var(bodies[0], game::VAR_sprite_index), asset::spr_legacy_player_die);
        else
            ADD_FAILURE() << bodies.size() << " corpses";
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

} // namespace
