// Tracers ending a step on demons: 00 shot stops on any demon and takes 25
// off it, bird shot only on a living one, a slug kills one living demon a
// step until its allowance runs out; a block wins over a demon; a tracer
// that leaves the room is gone without effects.
#include "tests/game/EffectRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Count;
using test::Slot;
using test::Var;

class TracerHit : public test::PlayerRun
{
};

// One step's flight of a tracer to the right: 120 pixels.
constexpr double FLIGHT = 120;

struct HitCase
{
    const char* name;
    int32_t tracer;
    double lifeBefore, lifeAfter;
    bool hit, ends;
};

void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << c.name;
}

class TracerHitKind : public TracerHit, public testing::WithParamInterface<HitCase>
{
};

// A tracer ending its first step on one demon: the hit lowers the demon's
// life and leaves a puff of smoke and four droplets thrown along the flight
// (within 30 degrees); it ends a pellet, while a slug flies on to its next
// kill. A miss leaves everything as it was and the tracer flies on. The
// demons' End Step comes after the tracers': one left without life is a
// corpse by the next step.
TEST_P(TracerHitKind, EndsOnTheDemonItHits)
{
    const HitCase& k = GetParam();
    bool checked = false;
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            test::Demon(test::OPEN_X + FLIGHT, test::OPEN_Y, k.lifeBefore);
            test::Tracer(k.tracer, test::OPEN_X, test::OPEN_Y, 10, 8);
            return true;
        }
        std::vector<CInstance*> demons = test::InstancesOf(asset::obj_demon);
        const bool dies = k.lifeAfter <= 0;
        if (demons.size() != (dies ? 0u : 1u)) {
            ADD_FAILURE() << demons.size() << " demons";
            return false;
        }
        EXPECT_EQ(Count(asset::obj_enemy_body), dies ? 1u : 0u);
        if (!dies) {
            EXPECT_EQ(Slot(demons[0], game::SLOT_life), k.lifeAfter);
        }
        EXPECT_EQ(Count(k.tracer), k.ends ? 0u : 1u);
        EXPECT_EQ(Count(asset::obj_gun_richochet_smoke), k.hit ? 1u : 0u);
        std::vector<CInstance*> droplets = test::InstancesOf(asset::obj_gore_particle);
        EXPECT_EQ(droplets.size(), k.hit ? 4u : 0u);
        for (CInstance* droplet : droplets) {
            // Gravity has not bent the throw yet: the first move comes in
            // the next step.
            const double off = test::AngleOff(Var(droplet, game::VAR_direction), 10);
            EXPECT_GE(off, -30 - 1e-3);
            EXPECT_LT(off, 30 + 1e-3);
        }
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TracerHitKind,
                         testing::Values(HitCase{"double_o_living", asset::obj_gun_tracer, 100, 75, true, true},
                                         HitCase{"double_o_dead", asset::obj_gun_tracer, 0, -25, true, true},
                                         HitCase{"bird_living", asset::obj_bird_tracer, 60, 35, true, true},
                                         HitCase{"bird_dead", asset::obj_bird_tracer, 0, 0, false, false},
                                         HitCase{"bird_barely_living", asset::obj_bird_tracer, 0.5, -24.5, true, true},
                                         HitCase{"slug_living", asset::obj_slug_tracer, 100, 0, true, false},
                                         HitCase{"slug_dead", asset::obj_slug_tracer, -10, -10, false, false}),
                         [](const testing::TestParamInfo<HitCase>& info) { return info.param.name; });

// Tracers of one shot ending the same step on the same demon each take
// their 25 in turn.
TEST_F(TracerHit, TracersOfOneShotEachTakeTheirShare)
{
    bool checked = false;
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            test::Demon(test::OPEN_X + FLIGHT, test::OPEN_Y, 100);
            for (int i = 0; i < 3; i++)
                test::Tracer(asset::obj_gun_tracer, test::OPEN_X, test::OPEN_Y + i * 10, 0, 8);
            return true;
        }
        EXPECT_EQ(Slot(test::InstancesOf(asset::obj_demon).at(0), game::SLOT_life), 25);
        EXPECT_EQ(Count(asset::obj_gun_tracer), 0u);
        EXPECT_EQ(Count(asset::obj_gore_particle), 12u);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// A slug kills at most one demon a step, the next in line each step, and
// is spent after its 4th kill when its allowance was 4 or less, after its
// 5th otherwise; the demons beyond are untouched.
TEST_F(TracerHit, ASlugKillsOneDemonAStepUntilItsAllowanceRunsOut)
{
    struct SlugCase
    {
        double enemies;
        int kills;
    };
    for (const SlugCase& k : {SlugCase{3.2, 4}, SlugCase{4.0, 4}, SlugCase{4.5, 5}}) {
        SCOPED_TRACE(k.enemies);
        std::vector<int32_t> ids;
        int spent = -1;
        PlayStage(test::OpenStage(), [&](CInstance*, int n) {
            if (n == 0) {
                // One demon at the end of each step's flight, 120 apart.
                for (int i = 1; i <= 6; i++)
                    ids.push_back(test::Demon(test::OPEN_X - 800 + FLIGHT * i, test::OPEN_Y, 100)->id);
                CInstance* slug = test::Tracer(asset::obj_slug_tracer, test::OPEN_X - 800, test::OPEN_Y, 0, 8);
                test::SetSlot(slug, game::SLOT_enemies, k.enemies);
                return true;
            }
            // Step n - 1 ended on demon n - 1: it and those before it are
            // dead, each gone in the End Step of the step it was killed in
            // (the demons' End Step comes after the tracers').
            for (int i = 0; i < 6; i++) {
                const bool killed = i < n && i < k.kills;
                CInstance* demon = Instance_Find(ids[static_cast<size_t>(i)]);
                EXPECT_EQ(demon == nullptr, killed) << n << " " << i;
                if (demon != nullptr) {
                    EXPECT_EQ(Slot(demon, game::SLOT_life), 100) << n << " " << i;
                }
            }
            EXPECT_EQ(Count(asset::obj_enemy_body), static_cast<size_t>(std::min(n, k.kills))) << n;
            if (spent < 0 && Count(asset::obj_slug_tracer) == 0)
                spent = n;
            return n < 7;
        });
        EXPECT_EQ(spent, k.kills);
    }
}

// A slug ending a step on two overlapping living demons kills only the
// first in instance order, spends one of its allowance and flies on.
TEST_F(TracerHit, ASlugKillsOnlyTheFirstOfTwoOverlappingDemons)
{
    bool checked = false;
    int32_t firstId = -1;
    CInstance* second = nullptr;
    CInstance* slug = nullptr;
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            firstId = test::Demon(test::OPEN_X + FLIGHT, test::OPEN_Y, 100)->id;
            second = test::Demon(test::OPEN_X + FLIGHT + 10, test::OPEN_Y, 100);
            slug = test::Tracer(asset::obj_slug_tracer, test::OPEN_X, test::OPEN_Y, 0, 8);
            test::SetSlot(slug, game::SLOT_enemies, 3.5);
            return true;
        }
        EXPECT_EQ(Instance_Find(firstId), nullptr);
        EXPECT_EQ(Count(asset::obj_enemy_body), 1u);
        EXPECT_EQ(Slot(second, game::SLOT_life), 100);
        EXPECT_EQ(Count(asset::obj_slug_tracer), 1u);
        EXPECT_DOUBLE_EQ(Slot(slug, game::SLOT_enemies), 2.5);
        EXPECT_EQ(Count(asset::obj_gore_particle), 4u);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// A tracer ending a step in a block and on a demon ricochets and does no
// damage: the block is tested in the Step, before the End Step's demons.
TEST_F(TracerHit, ABlockWinsOverADemon)
{
    bool checked = false;
    PlayStage(test::OpenStage({{test::OPEN_X + 60, test::OPEN_Y - 40}}), [&](CInstance*, int n) {
        if (n == 0) {
            test::Demon(test::OPEN_X + FLIGHT, test::OPEN_Y, 100);
            test::Tracer(asset::obj_gun_tracer, test::OPEN_X, test::OPEN_Y, 0, 8);
            return true;
        }
        EXPECT_EQ(Slot(test::InstancesOf(asset::obj_demon).at(0), game::SLOT_life), 100);
        EXPECT_EQ(Count(asset::obj_gun_tracer), 0u);
        EXPECT_EQ(Count(asset::obj_gun_richochet), 1u);
        EXPECT_EQ(Count(asset::obj_gore_particle), 0u);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// A tracer that leaves the room, over the top or past a side, is gone in
// that step without a spark, smoke or blood.
TEST_F(TracerHit, LeavingTheRoomEndsTheTracer)
{
    struct Exit
    {
        double x, y, direction;
    };
    for (const Exit& k : {Exit{1000, 60, 90}, Exit{60, 1000, 180}, Exit{5060, 1000, 0}}) {
        SCOPED_TRACE(k.direction);
        bool checked = false;
        PlayStage(test::OpenStage(), [&](CInstance*, int n) {
            if (n == 0) {
                test::Tracer(asset::obj_gun_tracer, k.x, k.y, k.direction, 8);
                return true;
            }
            EXPECT_EQ(Count(asset::obj_gun_tracer), 0u);
            EXPECT_EQ(Count(asset::obj_gun_richochet), 0u);
            EXPECT_EQ(Count(asset::obj_gun_richochet_smoke), 0u);
            checked = true;
            return false;
        });
        EXPECT_TRUE(checked);
    }
}

} // namespace
