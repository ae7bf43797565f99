// The player's attacks and drawing state: one shot per 15 steps, the
// tracers and smoke of each kind of ammunition at the muzzle with their
// spread, the kickback, the change of ammunition, the punch with its hop,
// lunge and landing on a demon, the reload with its shell, the aim from the
// mouse, the facing and the arm and head limits, and the screen shake.
#include "Files/Function/Function_Math.h"
#include "Files/Object/Event_Dispatch.h"
#include "tests/game/FrameTestSupport.h"
#include "tests/game/PlayerRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Count;
using test::Playing;
using test::Slot;
using test::Var;

using test::OnTheFloor;
using test::PLAYER_REST_Y;

// High above the ground, nothing near.
test::Stage InTheAir()
{
    test::Stage stage;
    stage.playerX = 2000;
    stage.playerY = 1000;
    stage.desktop = false;
    return stage;
}

// How far a direction lies from the aim, -180 to 180 degrees.
double OffTheAim(double direction, double aim)
{
    double off = std::fmod(direction - aim + 540, 360) - 180;
    return off;
}

class PlayerAttack : public test::FigureRun
{
protected:
    /// Sound effects on or off for this run (start-up reads the setting
    /// again in the next).
    static void SetEffects(bool on) { game::Context::SetGlobal(game::GLOBAL_settings_audio_effects, on ? 1 : 0); }
};

// The left button held: a shot in the first step it is seen and then one
// every 15 steps, each with four 00 tracers and seven smoke puffs.
TEST_F(PlayerAttack, HoldingTheButtonShootsOncePerFifteenSteps)
{
    std::vector<int> shots;
    PlayStage(OnTheFloor(true), [&](CInstance*, int n) {
        if (n == 0)
            IO_OnMouseDown(1, 10, 10);
        // The tracers of a shot have not flown yet; the older ones have
        // (or are gone). Every puff lives longer than this run.
        size_t fresh = 0;
        for (CInstance* tracer : test::InstancesOf(asset::obj_gun_tracer))
            fresh += Slot(tracer, game::SLOT_steps) == 0 ? 1 : 0;
        if (fresh != 0) {
            EXPECT_EQ(fresh, 4u) << n;
            EXPECT_EQ(Count(asset::obj_gun_smoke), 7 * (shots.size() + 1)) << n;
            shots.push_back(n - 1);
        }
        if (n < 50)
            return true;
        IO_OnMouseUp(1, 10, 10);
        return false;
    });
    EXPECT_EQ(shots, (std::vector<int>{1, 16, 31, 46}));
}

struct AmmunitionCase
{
    const char* name;
    double weapon;
    int32_t tracer;
    size_t count;
    double spread;
    double aim, drawnAt, headAt;
};

void PrintTo(const AmmunitionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerAmmunition : public PlayerAttack, public testing::WithParamInterface<AmmunitionCase>
{
};

// One shot of each kind: its tracers, and only those, leave the muzzle 52
// pixels along the aim with their spread about it, with seven smoke puffs
// drifting from there; the gun and head are drawn within their limits.
TEST_P(PlayerAmmunition, AShotFiresItsTracersFromTheMuzzle)
{
    const AmmunitionCase& want = GetParam();
    bool checked = false;
    PlayStage(OnTheFloor(false), [&](CInstance* player, int n) {
        if (n == 0) {
            test::SetSlot(player, game::SLOT_weapon, want.weapon);
            test::SetSlot(player, game::SLOT_actual_angle, want.aim);
            test::SetSlot(player, game::SLOT_lclick, 1);
            return true;
        }
        test::SetSlot(player, game::SLOT_lclick, 0);
        const int32_t kinds[] = {asset::obj_gun_tracer, asset::obj_bird_tracer, asset::obj_slug_tracer};
        for (int32_t kind : kinds)
            EXPECT_EQ(Count(kind), kind == want.tracer ? want.count : 0) << kind;
        EXPECT_EQ(Count(asset::obj_gun_smoke), 7u);

        const double a = want.aim * std::numbers::pi / 180;
        const double muzzleX = 2000 + std::cos(a) * 52;
        const double muzzleY = PLAYER_REST_Y - std::sin(a) * 52;
        for (CInstance* tracer : test::InstancesOf(want.tracer)) {
            EXPECT_NEAR(Var(tracer, game::VAR_x), muzzleX, 0.01);
            EXPECT_NEAR(Var(tracer, game::VAR_y), muzzleY, 0.01);
            const double off = OffTheAim(Var(tracer, game::VAR_direction), want.aim);
            EXPECT_GE(off, -want.spread / 2 - 1e-4);
            EXPECT_LT(off, want.spread / 2 + 1e-4);
        }
        for (CInstance* smoke : test::InstancesOf(asset::obj_gun_smoke)) {
            // A puff has drifted once from the muzzle, at its speed after
            // friction.
            const double d = Var(smoke, game::VAR_direction) * std::numbers::pi / 180;
            const double drift = Var(smoke, game::VAR_speed);
            EXPECT_NEAR(Var(smoke, game::VAR_x), muzzleX + std::cos(d) * drift, 0.01);
            EXPECT_NEAR(Var(smoke, game::VAR_y), muzzleY - std::sin(d) * drift, 0.01);
            const double off = OffTheAim(Var(smoke, game::VAR_direction), want.aim);
            EXPECT_GE(off, -30 - 1e-4);
            EXPECT_LT(off, 30 + 1e-4);
        }
        EXPECT_EQ(Slot(player, game::SLOT_actual_angle), want.aim);
        EXPECT_EQ(Slot(player, game::SLOT_angle), want.drawnAt);
        EXPECT_EQ(Slot(player, game::SLOT_head_angle), want.headAt);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlayerAmmunition,
    testing::Values(AmmunitionCase{"double_o_aimed_down_left", 0, asset::obj_gun_tracer, 4, 12, 250, 230, 200},
                    AmmunitionCase{"bird_aimed_down_right", 1, asset::obj_bird_tracer, 6, 40, 280, 310, 340},
                    AmmunitionCase{"slug_aimed_up", 2, asset::obj_slug_tracer, 2, 4, 100, 100, 100},
                    AmmunitionCase{"no_such_kind", 3, asset::obj_gun_tracer, 0, 0, 10, 10, 10}),
    [](const testing::TestParamInfo<AmmunitionCase>& info) { return info.param.name; });

// A shot pushes the player back by 2 against his facing, never past the
// walking speed.
TEST_F(PlayerAttack, AShotKicksBackByTwoUpToTheWalkingSpeed)
{
    struct KickCase
    {
        double aim, before, after;
    };
    for (const KickCase& k : {KickCase{0, 0, -2}, KickCase{0, -15, -16}, KickCase{180, 0, 2}, KickCase{180, 15, 16},
                              KickCase{180, -10, -8}}) {
        SCOPED_TRACE(testing::Message() << k.aim << " " << k.before);
        double after = -100;
        PlayStage(InTheAir(), [&](CInstance* player, int n) {
            if (n == 0) {
                test::SetSlot(player, game::SLOT_actual_angle, k.aim);
                return true;
            }
            if (n == 1) {
                test::SetVar(player, game::VAR_hspeed, k.before);
                test::SetSlot(player, game::SLOT_lclick, 1);
                return true;
            }
            after = Var(player, game::VAR_hspeed);
            return false;
        });
        EXPECT_NEAR(after, k.after, test::MOTION_TOLERANCE);
    }
}

// The wheel cycles through the three kinds both ways; E, R and T choose
// one; Q turns the wheel down.
TEST_F(PlayerAttack, TheWheelAndKeysChangeTheAmmunition)
{
    enum Input
    {
        WHEEL_UP,
        WHEEL_DOWN,
        KEY
    };
    struct Change
    {
        Input input;
        int32_t key;
        double want;
    };
    const Change changes[] = {
        {WHEEL_UP, 0, 2}, {WHEEL_DOWN, 0, 0}, {WHEEL_DOWN, 0, 1}, {WHEEL_DOWN, 0, 2}, {WHEEL_DOWN, 0, 0},
        {WHEEL_UP, 0, 2}, {WHEEL_UP, 0, 1},   {KEY, 'T', 2},      {KEY, 'E', 0},      {KEY, 'Q', 1},
        {KEY, 'R', 1},    {KEY, 'Q', 2},      {KEY, 'Q', 0},
    };
    size_t index = 0;
    PlayStage(OnTheFloor(true), [&](CInstance* player, int n) {
        const Change& change = changes[index];
        switch (n % 3) {
        case 0:
            if (change.input == WHEEL_UP)
                IO_OnWheelUp();
            else if (change.input == WHEEL_DOWN)
                IO_OnWheelDown();
            else
                test::KeyDown(change.key);
            break;
        case 1:
            if (change.input == KEY)
                test::KeyUp(change.key);
            break;
        default:
            EXPECT_EQ(Slot(player, game::SLOT_weapon), change.want) << "change " << index;
            index++;
            break;
        }
        return index < std::size(changes);
    });
    EXPECT_EQ(index, std::size(changes));
}

// A punch standing on a block hops at -11.25 and, unless aimed upwards,
// lunges 12 forward up to the walking speed; in the air it does neither.
TEST_F(PlayerAttack, APunchOnTheGroundHopsAndLunges)
{
    struct PunchCase
    {
        const char* name;
        bool ground;
        double aim, before;
        double hspeed, vspeed;
    };
    const double hop = -11.25 + 2.5;
    for (const PunchCase& k :
         {PunchCase{"facing right", true, 0, 0, 12, hop}, PunchCase{"facing left", true, 180, 0, -12, hop},
          PunchCase{"braked, then capped at 16", true, 0, 10, 16, hop}, PunchCase{"aimed upwards", true, 90, 0, 0, hop},
          PunchCase{"in the air", false, 0, 0, 0, 2.5}}) {
        SCOPED_TRACE(k.name);
        bool checked = false;
        PlayStage(k.ground ? OnTheFloor(false) : InTheAir(), [&](CInstance* player, int n) {
            if (n == 0) {
                test::SetSlot(player, game::SLOT_actual_angle, k.aim);
                return true;
            }
            if (n == 1) {
                test::SetVar(player, game::VAR_hspeed, k.before);
                test::SetVar(player, game::VAR_vspeed, 0);
                test::SetSlot(player, game::SLOT_rclick, 1);
                return true;
            }
            EXPECT_NEAR(Var(player, game::VAR_hspeed), k.hspeed, test::MOTION_TOLERANCE);
            EXPECT_NEAR(Var(player, game::VAR_vspeed), k.vspeed, test::MOTION_TOLERANCE);
            EXPECT_EQ(Slot(player, game::SLOT_isPunching), 1);
            EXPECT_EQ(Slot(player, game::SLOT_canPunch), 0);
            checked = true;
            return false;
        });
        EXPECT_TRUE(checked);
    }
}

// The right button held: a punch every 12 steps, its swing over after
// eight drawn frames.
TEST_F(PlayerAttack, HoldingTheRightButtonPunchesEveryTwelveSteps)
{
    std::vector<int> starts;
    std::vector<int> lengths;
    double previous = 0;
    PlayStage(OnTheFloor(true), [&](CInstance* player, int n) {
        if (n == 0)
            IO_OnMouseDown(2, 10, 10);
        const double punching = Slot(player, game::SLOT_isPunching);
        if (punching == 1 && previous == 0) {
            starts.push_back(n - 1);
            lengths.push_back(0);
        }
        if (punching == 1)
            lengths.back()++;
        previous = punching;
        if (n < 40)
            return true;
        IO_OnMouseUp(2, 10, 10);
        return false;
    });
    EXPECT_EQ(starts, (std::vector<int>{1, 13, 25, 37}));
    ASSERT_GE(lengths.size(), 3u);
    for (size_t i = 0; i + 1 < lengths.size(); i++)
        EXPECT_EQ(lengths[i], 7) << i;
}

// A punch that reaches a demon lands: the player bounces back at 5, the
// swing's sound gives way to the hit's. A demon already reacting to a hit
// is not hit again.
TEST_F(PlayerAttack, APunchLandsOnADemonOnce)
{
    for (bool reacting : {false, true}) {
        SCOPED_TRACE(reacting);
        bool checked = false;
        PlayStage(OnTheFloor(false), [&](CInstance* player, int n) {
            if (n == 0) {
                SetEffects(true);
                CInstance* demon = test::Create(asset::obj_demon, 2060, PLAYER_REST_Y);
                test::SetVar(demon, game::VAR_sprite_index, asset::spr_demon_walk_left);
                test::SetSlot(demon, game::SLOT_isAttacked, reacting ? 1 : 0);
                return true;
            }
            if (n == 1) {
                test::SetSlot(player, game::SLOT_rclick, 1);
                return true;
            }
            EXPECT_NEAR(Var(player, game::VAR_hspeed), reacting ? 12 : -5, test::MOTION_TOLERANCE);
            EXPECT_EQ(Playing(player, asset::snd_bm_punch), !reacting);
            EXPECT_EQ(Playing(player, asset::snd_bm_punch_miss), reacting);
            checked = true;
            return false;
        });
        EXPECT_TRUE(checked);
    }
}

// With sound effects off a punch still lands but nothing plays.
TEST_F(PlayerAttack, WithEffectsOffNothingPlays)
{
    bool checked = false;
    PlayStage(OnTheFloor(false), [&](CInstance* player, int n) {
        if (n == 0) {
            SetEffects(false);
            CInstance* demon = test::Create(asset::obj_demon, 2060, PLAYER_REST_Y);
            test::SetVar(demon, game::VAR_sprite_index, asset::spr_demon_walk_left);
            return true;
        }
        if (n == 1) {
            test::SetSlot(player, game::SLOT_rclick, 1);
            test::SetSlot(player, game::SLOT_lclick, 1);
            return true;
        }
        // The kickback comes before the punch lands.
        EXPECT_NEAR(Var(player, game::VAR_hspeed), -5, test::MOTION_TOLERANCE);
        for (int32_t sound : {asset::snd_bm_punch, asset::snd_bm_punch_miss, asset::snd_gun_shoot})
            EXPECT_FALSE(Playing(player, sound)) << sound;
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// After a shot the reload runs in the drawn frames: half-way the cock
// sound and one shell thrown back over the shoulder; at its end the shot
// is over and the touch aim-flip timer starts.
TEST_F(PlayerAttack, TheReloadEjectsOneShell)
{
    std::vector<size_t> shells;
    int over = -1;
    CInstance* shell = nullptr;
    bool cocked = false;
    PlayStage(OnTheFloor(false), [&](CInstance* player, int n) {
        if (n == 0) {
            SetEffects(true);
            test::SetSlot(player, game::SLOT_actual_angle, 30);
            test::SetSlot(player, game::SLOT_lclick, 1);
            return true;
        }
        test::SetSlot(player, game::SLOT_lclick, 0);
        shells.push_back(Count(asset::obj_gun_shell));
        if (shell == nullptr && shells.back() == 1) {
            shell = test::InstancesOf(asset::obj_gun_shell)[0];
            cocked = Playing(player, asset::snd_gun_cock);
            EXPECT_EQ(Slot(shell, game::SLOT_angle), 30);
            EXPECT_GE(Var(shell, game::VAR_speed), 8 - 1e-4);
            EXPECT_LT(Var(shell, game::VAR_speed), 24 + 1e-4);
            EXPECT_NEAR(Var(shell, game::VAR_direction), 120, 1e-3);
        }
        if (over < 0 && Slot(player, game::SLOT_isShooting) == 0) {
            over = n;
            EXPECT_EQ(player->GetAlarm(3), 15);
        }
        return n < 20;
    });
    // The first drawn frame is the shot's own (step 0); the sixth passes
    // frame 4, the seventeenth frame 14.
    ASSERT_EQ(shells.size(), 20u);
    EXPECT_EQ(shells[3], 0u);
    EXPECT_EQ(shells[4], 1u);
    // No second shell (the first may have landed on the floor since).
    EXPECT_LE(*std::max_element(shells.begin(), shells.end()), 1u);
    EXPECT_TRUE(cocked);
    EXPECT_EQ(over, 16);
}

// On a desktop the mouse aims: the aim is the direction from the player to
// the mouse in the room.
TEST_F(PlayerAttack, OnADesktopTheMouseAims)
{
    bool checked = false;
    PlayStage(OnTheFloor(true), [&](CInstance* player, int n) {
        if (n == 0) {
            IO_SetPendingMousePosition(5, 5);
            return true;
        }
        if (n < 3)
            return true;
        const float want = PointDirection(
            static_cast<float>(Var(player, game::VAR_x)), static_cast<float>(Var(player, game::VAR_y)),
            static_cast<float>(Var(player, game::VAR_mouse_x)), static_cast<float>(Var(player, game::VAR_mouse_y)));
        EXPECT_EQ(Slot(player, game::SLOT_actual_angle), want);
        // The window's corner lies up and to the left of the player.
        EXPECT_GT(want, 90);
        EXPECT_LT(want, 180);
        EXPECT_EQ(Slot(player, game::SLOT_isFacingLeft), 1);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// The Draw event's state: facing by the aim (a climbing player who does
// not attack faces right, and only his body is drawn: the head keeps its
// angle), the 40-pixel shift facing left, the arm limits and the head's.
TEST_F(PlayerAttack, TheFacingAndTheLimitsFollowTheAim)
{
    struct DrawCase
    {
        double aim;
        bool climbing, shooting;
        double xscale, offset, angle, head;
    };
    const DrawCase cases[] = {
        {0, false, false, 1, 0, 0, 0},         {90, false, false, 1, 0, 90, 90},
        {91, false, false, -1, 40, 91, 91},    {180, false, false, -1, 40, 180, 180},
        {230, false, false, -1, 40, 230, 200}, {250, false, false, -1, 40, 230, 200},
        {270, false, false, 1, 0, 310, 340},   {300, false, false, 1, 0, 310, 340},
        {310, false, false, 1, 0, 310, 340},   {339, false, false, 1, 0, 339, 340},
        {345, false, false, 1, 0, 345, 345},   {180, true, false, 1, 0, 180, -1},
        {180, true, true, -1, 40, 180, 180},
    };
    PlayStage(OnTheFloor(false), [&](CInstance* player, int) {
        game::Context c(player, player);
        for (const DrawCase& k : cases) {
            SCOPED_TRACE(testing::Message()
                         << k.aim << (k.climbing ? " climbing" : "") << (k.shooting ? " shooting" : ""));
            test::SetSlot(player, game::SLOT_actual_angle, k.aim);
            test::SetSlot(player, game::SLOT_isClimbing, k.climbing ? 1 : 0);
            test::SetSlot(player, game::SLOT_isShooting, k.shooting ? 1 : 0);
            test::SetSlot(player, game::SLOT_head_angle, -1);
            c.Call(game::BI_event_perform, EVENT_DRAW, 0);
            EXPECT_EQ(Slot(player, game::SLOT_xscale), k.xscale);
            EXPECT_EQ(Slot(player, game::SLOT_offset), k.offset);
            EXPECT_EQ(Slot(player, game::SLOT_isFacingLeft), k.xscale < 0 ? 1 : 0);
            EXPECT_EQ(Slot(player, game::SLOT_isFacingRight), k.xscale > 0 ? 1 : 0);
            EXPECT_EQ(Slot(player, game::SLOT_angle), k.angle);
            EXPECT_EQ(Slot(player, game::SLOT_head_angle), k.head);
        }
        return false;
    });
}

// A shot kicks the camera 10 pixels against the aim on a desktop, swinging
// back and losing a tenth each step; a touch device does not shake.
TEST_F(PlayerAttack, AShotShakesTheScreenOnlyOnADesktop)
{
    for (bool desktop : {true, false}) {
        SCOPED_TRACE(desktop);
        std::vector<double> shakes;
        PlayStage(OnTheFloor(desktop), [&](CInstance* player, int n) {
            if (n == 0) {
                test::SetSlot(player, game::SLOT_lclick, 1);
                if (desktop)
                    IO_OnMouseDown(1, 10, 10);
                return true;
            }
            if (n == 1) {
                test::SetSlot(player, game::SLOT_lclick, 0);
                if (desktop)
                    IO_OnMouseUp(1, 10, 10);
            }
            shakes.push_back(Slot(player, game::SLOT_shake));
            return n < 4;
        });
        ASSERT_EQ(shakes.size(), 4u);
        if (desktop) {
            // The button is seen from step 1 on: the shake starts there.
            EXPECT_EQ(shakes[0], 0);
            EXPECT_DOUBLE_EQ(shakes[1], 9);
            EXPECT_DOUBLE_EQ(shakes[2], -8.1);
            EXPECT_DOUBLE_EQ(shakes[3], 7.29);
        } else {
            for (double shake : shakes)
                EXPECT_EQ(shake, 0);
        }
    }
}

// The figure drawn with the camera at rest on the player: the frames with
// and without him differ where he is drawn. Aiming left mirrors the whole
// figure about his origin, which only holds when the arm, head and gun move
// 40 pixels with the facing.
TEST_F(PlayerAttack, FacingLeftMirrorsTheFigureAboutTheOrigin)
{
    test::ExpectMirrored(FigureExtent(OnTheFloor(false), 0), FigureExtent(OnTheFloor(false), 180), 2000);
}

} // namespace
