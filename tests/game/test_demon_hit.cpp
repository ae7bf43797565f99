// What blows do to a demon: the death sprite the last blow chooses, kills
// by punches, pellets and slugs with the kill counted for the level and
// the player's streak, the stagger and the throw off a ladder after a
// surviving punch, the side and height a pellet records, the player's line
// for the demon that last hurt him, and the corpse that slides, holds its
// last frame and vanishes.
#include "tests/game/BuiltinSwapSupport.h"
#include "tests/game/DemonRunSupport.h"
#include "tests/game/EffectRunSupport.h"

#include <gtest/gtest.h>

#include <optional>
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

int g_linesStarted = 0;
BuiltinRoutine g_playSound = nullptr;

// audio_play_sound, counting the player's "you'll pay" line.
void CountLines(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    if (argc >= 1 && game::Context::RealOf(args[0]) == asset::snd_bm_youllpay)
        g_linesStarted++;
    g_playSound(result, self, other, argc, args);
}

// The player's punch: the demon's user event 1 with the player as other.
void Punch(CInstance* player, CInstance* demon)
{
    game::Context c(player, player);
    c.With(demon->id, [&] { c.Call(game::BI_event_user, 1); });
}

// A pellet's hit as a tracer reports it: the demon's user event 2 with
// the tracer as other.
void PelletHit(CInstance* tracer, CInstance* demon)
{
    game::Context c(tracer, tracer);
    c.With(demon->id, [&] { c.Call(game::BI_event_user, 2); });
}

class DemonHit : public test::PlayerRun
{
};

// ---------------------------------------------------------------------------
// The death sprite
// ---------------------------------------------------------------------------

enum Facing
{
    FACING_LEFT,
    FACING_RIGHT,
    FACING_NEITHER
};

struct DeathCase
{
    const char* name;
    bool hitLeft, hitRight;
    Facing facing;
    double hit;
    int32_t sprite; // -1: the sprite it had
};

void PrintTo(const DeathCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeathSprite : public DemonHit, public testing::WithParamInterface<DeathCase>
{
};

// A demon without life dies in its End Step into a corpse with the death
// sprite of the last blow's side, its facing and the last pellet's height
// (up below -10, low above 30), with a splash and a large stain; the kill
// is counted.
TEST_P(DeathSprite, TheLastBlowChoosesTheCorpsesSprite)
{
    const DeathCase& k = GetParam();
    double before = -1;
    bool checked = false;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            CInstance* demon = test::PlacedDemon(2000, test::DEMON_Y, k.facing == FACING_LEFT);
            before = Var(demon, game::VAR_sprite_index);
            // Staggered: its Begin Step takes no decision that turns it.
            test::SetSlots(demon,
                           {game::SLOT_isAttacked, game::SLOT_isWalkingLeft, game::SLOT_isWalkingRight,
                            game::SLOT_isHitLeft, game::SLOT_isHitRight, game::SLOT_hit, game::SLOT_life},
                           {1, k.facing == FACING_LEFT ? 1.0 : 0.0, k.facing == FACING_RIGHT ? 1.0 : 0.0,
                            k.hitLeft ? 1.0 : 0.0, k.hitRight ? 1.0 : 0.0, k.hit, 0});
            return true;
        }
        EXPECT_EQ(Count(asset::obj_demon), 0u);
        std::vector<CInstance*> bodies = test::InstancesOf(asset::obj_enemy_body);
        if (bodies.size() != 1) {
            ADD_FAILURE() << bodies.size() << " corpses";
            return false;
        }
        EXPECT_EQ(Var(bodies[0], game::VAR_sprite_index), k.sprite < 0 ? before : k.sprite);
        EXPECT_EQ(Count(asset::obj_gore_smack), 1u);
        EXPECT_EQ(Count(asset::obj_gore_stain_big), 1u);
        EXPECT_EQ(Global(game::GLOBAL_kills), 1);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeathSprite,
    testing::Values(
        DeathCase{"left_blow_facing_left_up", true, false, FACING_LEFT, -20, asset::spr_demon_die_head_left},
        DeathCase{"left_blow_facing_left_minus_10", true, false, FACING_LEFT, -10, asset::spr_demon_die_back_left},
        DeathCase{"left_blow_facing_left_30", true, false, FACING_LEFT, 30, asset::spr_demon_die_back_left},
        DeathCase{"left_blow_facing_left_low", true, false, FACING_LEFT, 31, asset::spr_demon_die_calves_left},
        DeathCase{"left_blow_facing_right_up", true, false, FACING_RIGHT, -11, asset::spr_demon_die_face_right},
        DeathCase{"left_blow_facing_right_middle", true, false, FACING_RIGHT, 0, asset::spr_demon_die_chest_right},
        DeathCase{"left_blow_facing_right_low", true, false, FACING_RIGHT, 40, asset::spr_demon_die_shins_right},
        DeathCase{"left_blow_facing_neither_up", true, false, FACING_NEITHER, -20, asset::spr_demon_die_chest_right},
        DeathCase{"left_blow_facing_neither_low", true, false, FACING_NEITHER, 40, asset::spr_demon_die_chest_right},
        DeathCase{"right_blow_facing_left_up", false, true, FACING_LEFT, -20, asset::spr_demon_die_face_left},
        DeathCase{"right_blow_facing_left_middle", false, true, FACING_LEFT, 0, asset::spr_demon_die_chest_left},
        DeathCase{"right_blow_facing_left_low", false, true, FACING_LEFT, 40, asset::spr_demon_die_shins_left},
        DeathCase{"right_blow_facing_right_up", false, true, FACING_RIGHT, -20, asset::spr_demon_die_head_right},
        DeathCase{"right_blow_facing_right_minus_10", false, true, FACING_RIGHT, -10, asset::spr_demon_die_back_right},
        DeathCase{"right_blow_facing_right_low", false, true, FACING_RIGHT, 40, asset::spr_demon_die_calves_right},
        DeathCase{"right_blow_facing_neither", false, true, FACING_NEITHER, 40, asset::spr_demon_die_back_right},
        DeathCase{"both_sides_left_first", true, true, FACING_RIGHT, 0, asset::spr_demon_die_chest_right},
        DeathCase{"no_blow_keeps_the_sprite", false, false, FACING_LEFT, -20, -1}),
    [](const testing::TestParamInfo<DeathCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Kills
// ---------------------------------------------------------------------------

struct KillCase
{
    const char* name;
    int punches;
    int32_t tracer;
    int tracers;
    double lifeLeft; // after the blows; 0 or less: killed
};

void PrintTo(const KillCase& c, std::ostream* os)
{
    *os << c.name;
}

class Kill : public DemonHit, public testing::WithParamInterface<KillCase>
{
};

// Blows in one step on a demon at 100: a punch takes 50, a pellet of 00 or
// bird shot 25, a slug all; a demon left without life is gone by the next
// step, a corpse in its place, counted once for the level and for the
// player's two streak counters.
TEST_P(Kill, BlowsTakeTheDemonsLife)
{
    const KillCase& k = GetParam();
    bool checked = false;
    PlayStage(test::OpenStage(), [&](CInstance* player, int n) {
        if (n == 0) {
            CInstance* demon = test::Demon(test::OPEN_X + 120, test::OPEN_Y, 100);
            test::SetSlot(player, game::SLOT_isFacingLeft, 1);
            for (int i = 0; i < k.punches; i++)
                Punch(player, demon);
            for (int i = 0; i < k.tracers; i++)
                test::Tracer(k.tracer, test::OPEN_X, test::OPEN_Y + 4 * i, 0, 8);
            return true;
        }
        const bool killed = k.lifeLeft <= 0;
        std::vector<CInstance*> demons = test::InstancesOf(asset::obj_demon);
        EXPECT_EQ(demons.size(), killed ? 0u : 1u);
        EXPECT_EQ(Count(asset::obj_enemy_body), killed ? 1u : 0u);
        EXPECT_EQ(Global(game::GLOBAL_kills), killed ? 1 : 0);
        EXPECT_EQ(Slot(player, game::SLOT_regionKills), killed ? 1 : 0);
        EXPECT_EQ(Slot(player, game::SLOT_regionKillsMore), killed ? 1 : 0);
        if (!demons.empty()) {
            EXPECT_EQ(Slot(demons[0], game::SLOT_life), k.lifeLeft);
        }
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Blows, Kill,
                         testing::Values(KillCase{"one_punch", 1, asset::obj_gun_tracer, 0, 50},
                                         KillCase{"two_punches", 2, asset::obj_gun_tracer, 0, 0},
                                         KillCase{"three_00_pellets", 0, asset::obj_gun_tracer, 3, 25},
                                         KillCase{"four_00_pellets", 0, asset::obj_gun_tracer, 4, 0},
                                         KillCase{"four_bird_pellets", 0, asset::obj_bird_tracer, 4, 0},
                                         KillCase{"one_slug", 0, asset::obj_slug_tracer, 1, 0},
                                         KillCase{"a_punch_and_two_pellets", 1, asset::obj_gun_tracer, 2, 0},
                                         KillCase{"a_punch_and_one_pellet", 1, asset::obj_gun_tracer, 1, 25}),
                         [](const testing::TestParamInfo<KillCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Punches and pellets that do not kill
// ---------------------------------------------------------------------------

// A surviving punch on the ground turns the demon to the puncher, shows the
// hit, plays its cry and staggers it: it stands until its hit animation
// has ended and Alarm 2 (8 steps later) lets it go on to either side.
TEST_F(DemonHit, ASurvivingPunchStaggersTheDemon)
{
    CInstance* demon = nullptr;
    int freedAt = -1;
    PlayStage(test::DemonStage(), [&](CInstance* player, int n) {
        if (n == 0) {
            game::Context::SetGlobal(game::GLOBAL_settings_audio_effects, 1);
            demon = test::PlacedDemon(2000, test::DEMON_Y, true, 6);
            test::SetSlot(player, game::SLOT_isFacingLeft, 1);
            Punch(player, demon);
            EXPECT_EQ(Slot(demon, game::SLOT_life), 50);
            EXPECT_EQ(Slot(demon, game::SLOT_isAttacked), 1);
            EXPECT_FALSE(test::FacesLeft(demon));
            EXPECT_EQ(Slot(demon, game::SLOT_isHitLeft), 1);
            EXPECT_EQ(Slot(demon, game::SLOT_isHitRight), 0);
            // Recoiling, facing the puncher.
            EXPECT_EQ(Var(demon, game::VAR_sprite_index), asset::spr_demon_hit_right);
            EXPECT_EQ(Var(demon, game::VAR_vspeed), 0);
            EXPECT_TRUE(Playing(demon, asset::snd_dz_2));
            return true;
        }
        if (Slot(demon, game::SLOT_isAttacked) == 1) {
            EXPECT_NEAR(Var(demon, game::VAR_hspeed), 0, test::MOTION_TOLERANCE) << n;
            return n < 60;
        }
        freedAt = n;
        return false;
    });
    // The hit animation holds its last frame in the 12th step after the
    // punch's and sets alarm 2 to 8.
    EXPECT_EQ(freedAt, 20);
}

// A surviving punch on a ladder throws the demon off upwards at 10, and
// staggers it; a pellet on a climbing demon pushes it down at its climbing
// speed and neither staggers nor turns it.
TEST_F(DemonHit, ABlowOnALadder)
{
    bool checked = false;
    PlayStage(test::DemonStage(), [&](CInstance* player, int n) {
        CInstance* punched = test::PlacedDemon(1800, test::DEMON_Y - 400, true);
        test::SetSlots(punched, {game::SLOT_isClimbingUp}, {1});
        test::SetSlot(player, game::SLOT_isFacingLeft, 0);
        test::SetSlot(player, game::SLOT_isFacingRight, 1);
        Punch(player, punched);
        EXPECT_EQ(Var(punched, game::VAR_vspeed), -10);
        EXPECT_EQ(Slot(punched, game::SLOT_isJumping), 1);
        EXPECT_EQ(Slot(punched, game::SLOT_isClimbingUp), 0);
        EXPECT_EQ(Slot(punched, game::SLOT_isAttacked), 1);
        EXPECT_TRUE(test::FacesLeft(punched));
        EXPECT_EQ(Slot(punched, game::SLOT_isHitRight), 1);

        CInstance* shot = test::PlacedDemon(2200, test::DEMON_Y - 400, false);
        test::SetSlots(shot, {game::SLOT_isClimbingDown}, {1});
        const double sprite = Var(shot, game::VAR_sprite_index);
        CInstance* tracer = test::Tracer(asset::obj_gun_tracer, 2300, test::DEMON_Y - 420, 180, 8);
        PelletHit(tracer, shot);
        EXPECT_EQ(Var(shot, game::VAR_vspeed), 5);
        EXPECT_EQ(Slot(shot, game::SLOT_isClimbingDown), 1);
        EXPECT_EQ(Slot(shot, game::SLOT_isAttacked), 0);
        EXPECT_FALSE(test::FacesLeft(shot));
        EXPECT_EQ(Var(shot, game::VAR_sprite_index), sprite);
        checked = true;
        return n < 0;
    });
    EXPECT_TRUE(checked);
}

// A pellet records the side it flew to (left strictly between 90 and 270
// degrees) and its height relative to the demon's centre; a punch keeps
// the height.
TEST_F(DemonHit, APelletRecordsItsSideAndHeight)
{
    struct PelletCase
    {
        double direction, dy;
        bool left;
    };
    bool checked = false;
    PlayStage(test::DemonStage(), [&](CInstance* player, int n) {
        CInstance* demon = test::PlacedDemon(2000, test::DEMON_Y, true);
        for (PelletCase p : {PelletCase{0, -20, false}, PelletCase{90, 5, false}, PelletCase{90.5, 5, true},
                             PelletCase{180, 35, true}, PelletCase{269.5, -5, true}, PelletCase{270, 0, false}}) {
            CInstance* tracer = test::Tracer(asset::obj_gun_tracer, 1900, test::DEMON_Y + p.dy, p.direction, 8);
            PelletHit(tracer, demon);
            EXPECT_EQ(Slot(demon, game::SLOT_hit), p.dy) << p.direction;
            EXPECT_EQ(Slot(demon, game::SLOT_isHitLeft), p.left ? 1 : 0) << p.direction;
            EXPECT_EQ(Slot(demon, game::SLOT_isHitRight), p.left ? 0 : 1) << p.direction;
            InstanceDestroy(tracer);
        }
        test::SetSlot(player, game::SLOT_isFacingLeft, 1);
        Punch(player, demon);
        EXPECT_EQ(Slot(demon, game::SLOT_hit), 0);
        EXPECT_EQ(Slot(demon, game::SLOT_isHitLeft), 1);
        checked = true;
        return n < 0;
    });
    EXPECT_TRUE(checked);
}

// ---------------------------------------------------------------------------
// The player's line for his attacker
// ---------------------------------------------------------------------------

struct RevengeCase
{
    const char* name;
    bool lastAttacker, effects, voicePlaying;
    bool cleared;
};

void PrintTo(const RevengeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Revenge : public DemonHit, public testing::WithParamInterface<RevengeCase>
{
};

// The death of the demon that last hurt the player settles the score (and
// half the time plays his line) only when sound effects are on and none of
// his lines plays; another demon's death leaves it.
TEST_P(Revenge, TheAttackersDeathSettlesTheScore)
{
    const RevengeCase& k = GetParam();
    bool checked = false;
    PlayStage(test::DemonStage(), [&](CInstance* player, int n) {
        if (n == 0) {
            game::Context::SetGlobal(game::GLOBAL_settings_audio_effects, k.effects ? 1 : 0);
            CInstance* demon = test::PlacedDemon(2000, test::DEMON_Y, true);
            test::SetSlots(demon, {game::SLOT_isAttacked, game::SLOT_life}, {1, 0});
            test::SetSlot(player, game::SLOT_lastAttacked, k.lastAttacker ? demon->id : 99999);
            if (k.voicePlaying)
                game::Context(player, player).Call(game::BI_audio_play_sound, asset::snd_bm_ugh, 10, 0);
            return true;
        }
        EXPECT_EQ(Count(asset::obj_enemy_body), 1u);
        EXPECT_EQ(Slot(player, game::SLOT_lastAttacked) == 0, k.cleared);
        if (!k.cleared) {
            EXPECT_FALSE(Playing(player, asset::snd_bm_youllpay));
        }
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Cases, Revenge,
                         testing::Values(RevengeCase{"the_attacker", true, true, false, true},
                                         RevengeCase{"another_demon", false, true, false, false},
                                         RevengeCase{"effects_off", true, false, false, false},
                                         RevengeCase{"a_line_playing", true, true, true, false}),
                         [](const testing::TestParamInfo<RevengeCase>& info) { return info.param.name; });

// Over many deaths of his attacker the line comes about half the time.
TEST_F(DemonHit, TheAttackersDeathPlaysTheLineHalfTheTime)
{
    // The lines started are counted as the game asks for them, not by what
    // still sounds a step later, which depends on how fast the machine is.
    g_linesStarted = 0;
    std::optional<test::BuiltinSwap> watch; // the run's start fills the built-in table
    int deaths = 0;
    PlayStage(test::DemonStage(), [&](CInstance* player, int n) {
        if (n == 0) {
            watch.emplace("audio_play_sound", CountLines);
            g_playSound = watch->Original();
        }
        if (n == 80)
            return false;
        game::Context::SetGlobal(game::GLOBAL_settings_audio_effects, 1);
        // A step that stops his lines and a step in which a demon dies, so
        // that at each death none of them is still sounding.
        if (n % 2 == 0) {
            for (int32_t sound = asset::snd_bm_ugh; sound <= asset::snd_bm_youllpay; sound++)
                game::Context(player, player).Call(game::BI_audio_stop_sound, sound);
            return true;
        }
        deaths++;
        CInstance* demon = test::PlacedDemon(2000, test::DEMON_Y, true);
        test::SetSlots(demon, {game::SLOT_isAttacked, game::SLOT_life}, {1, 0});
        test::SetSlot(player, game::SLOT_lastAttacked, demon->id);
        return true;
    });
    EXPECT_EQ(deaths, 40);
    EXPECT_GT(g_linesStarted, 5);
    EXPECT_LT(g_linesStarted, 35);
}

// ---------------------------------------------------------------------------
// The corpse
// ---------------------------------------------------------------------------

// A corpse takes the dead demon's sideways speed; in its Step one thrown
// right loses 4 a step (it moves 10, 6, 2, then 0) and one thrown left
// stops at once.
TEST_F(DemonHit, TheCorpseSlidesToAStop)
{
    struct SlideCase
    {
        double hspeed;
        std::vector<double> moves; // in steps 0, 1, ...
    };
    for (const SlideCase& k : {SlideCase{14, {10, 6, 2, 0, 0}}, SlideCase{-14, {0, 0}}}) {
        SCOPED_TRACE(k.hspeed);
        CInstance* body = nullptr;
        double lastX = 0;
        PlayStage(test::DemonStage(), [&](CInstance*, int n) {
            if (n == 0) {
                body = test::Create(asset::obj_enemy_body, 2000, test::DEMON_Y);
                SetVar(body, game::VAR_sprite_index, asset::spr_demon_die_back_left);
                SetVar(body, game::VAR_hspeed, k.hspeed);
                lastX = Var(body, game::VAR_x);
                return true;
            }
            const double x = Var(body, game::VAR_x);
            EXPECT_NEAR(x - lastX, k.moves[static_cast<size_t>(n - 1)], test::MOTION_TOLERANCE) << n;
            lastX = x;
            return static_cast<size_t>(n) < k.moves.size();
        });
    }
}

// The demon's End Step gives the corpse the demon's sprite and sideways
// speed.
TEST_F(DemonHit, TheCorpseTakesTheDemonsSpriteAndSpeed)
{
    bool checked = false;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            CInstance* demon = test::PlacedDemon(2000, test::DEMON_Y, false);
            test::SetSlots(demon, {game::SLOT_isAttacked, game::SLOT_life}, {1, 0});
            return true;
        }
        std::vector<CInstance*> bodies = test::InstancesOf(asset::obj_enemy_body);
        if (bodies.size() != 1) {
            ADD_FAILURE() << bodies.size() << " corpses";
            return false;
        }
        // Staggered, the demon stood still; no blow had a side.
        EXPECT_EQ(Var(bodies[0], game::VAR_sprite_index), asset::spr_demon_walk_right);
        EXPECT_NEAR(Var(bodies[0], game::VAR_hspeed), 0, test::MOTION_TOLERANCE);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// The corpse plays its death animation once at 1.5 times the level's
// speed, holds the last frame, and vanishes when its alarm runs out:
// 100..200 steps on a phone, 200..500 on a tablet, 300..1000 elsewhere.
TEST_F(DemonHit, TheCorpseHoldsItsLastFrameAndVanishes)
{
    struct DeviceCase
    {
        bool phone, tablet;
        double from, to;
    };
    bool checked = false;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        for (DeviceCase d : {DeviceCase{true, false, 100, 200}, DeviceCase{false, true, 200, 500},
                             DeviceCase{false, false, 300, 1000}}) {
            game::Context::SetGlobal(game::GLOBAL_dev_phone, d.phone ? 1 : 0);
            game::Context::SetGlobal(game::GLOBAL_dev_tablet, d.tablet ? 1 : 0);
            for (int i = 0; i < 20; i++) {
                CInstance* body = test::Create(asset::obj_enemy_body, 2000, 600);
                const int alarm = body->GetAlarm(0);
                EXPECT_GE(alarm, d.from);
                EXPECT_LE(alarm, d.to);
                EXPECT_NEAR(Var(body, game::VAR_image_speed), 0.6, 1e-6);
                EXPECT_EQ(Var(body, game::VAR_gravity), 2.5);
                InstanceDestroy(body);
            }
        }
        game::Context::SetGlobal(game::GLOBAL_dev_phone, 1);
        game::Context::SetGlobal(game::GLOBAL_dev_tablet, 0);
        checked = true;
        return n < 0;
    });
    EXPECT_TRUE(checked);

    CInstance* body = nullptr;
    int gone = -1;
    double frames = 0;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        if (n == 0) {
            body = test::Create(asset::obj_enemy_body, 2000, test::DEMON_Y);
            SetVar(body, game::VAR_sprite_index, asset::spr_demon_die_back_left);
            frames = Var(body, game::VAR_image_number);
            body->SetAlarm(0, 40);
            return true;
        }
        if (Count(asset::obj_enemy_body) == 0) {
            gone = n;
            return false;
        }
        if (n >= 30) {
            EXPECT_EQ(Var(body, game::VAR_image_speed), 0) << n;
            EXPECT_EQ(Var(body, game::VAR_image_index), frames - 1) << n;
        }
        return n < 60;
    });
    EXPECT_GT(frames, 1);
    EXPECT_EQ(gone, 40);
}

} // namespace
