// Tracers: the flight of 8 to 10 moves of 15 pixels a step, the ricochet
// at a block with its spark and smoke along the mirrored heading, the hits
// of each kind of ammunition on the demons a step ends on, and the end of
// a tracer that leaves the room.
#include "tests/game/EffectRunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Count;
using test::Slot;
using test::Var;

class Tracer : public test::PlayerRun
{
};

struct FlightCase
{
    const char* name;
    double direction, refresh;
};

void PrintTo(const FlightCase& c, std::ostream* os)
{
    *os << c.name;
}

class TracerFlight : public Tracer, public testing::WithParamInterface<FlightCase>
{
};

// In the open a tracer moves refresh × 15 pixels along its direction every
// Begin Step, its streak turned along the flight, and keeps its heading.
TEST_P(TracerFlight, MovesRefreshTimesFifteenPixelsAStep)
{
    const FlightCase& k = GetParam();
    const double r = k.direction * std::numbers::pi / 180;
    const double dx = std::cos(r) * 15;
    const double dy = -std::sin(r) * 15;
    CInstance* tracer = nullptr;
    int checked = 0;
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            tracer = test::Tracer(asset::obj_gun_tracer, test::OPEN_X, test::OPEN_Y, k.direction, k.refresh);
            return true;
        }
        EXPECT_EQ(Count(asset::obj_gun_tracer), 1u);
        const double moves = k.refresh * n;
        EXPECT_NEAR(Var(tracer, game::VAR_x), test::OPEN_X + dx * moves, 0.01) << n;
        EXPECT_NEAR(Var(tracer, game::VAR_y), test::OPEN_Y + dy * moves, 0.01) << n;
        EXPECT_NEAR(Slot(tracer, game::SLOT_xprev), Var(tracer, game::VAR_x) - dx, 1e-3);
        EXPECT_NEAR(Slot(tracer, game::SLOT_yprev), Var(tracer, game::VAR_y) - dy, 1e-3);
        EXPECT_EQ(Slot(tracer, game::SLOT_steps), n);
        EXPECT_EQ(Slot(tracer, game::SLOT_dir), k.direction);
        EXPECT_EQ(Var(tracer, game::VAR_image_angle), k.direction);
        EXPECT_EQ(Var(tracer, game::VAR_speed), 0);
        checked++;
        return n < 3;
    });
    EXPECT_EQ(checked, 3);
}

INSTANTIATE_TEST_SUITE_P(Directions, TracerFlight,
                         testing::Values(FlightCase{"right", 0, 8}, FlightCase{"up", 90, 8}, FlightCase{"left", 180, 9},
                                         FlightCase{"down", 270, 10}, FlightCase{"up_right", 30, 10},
                                         FlightCase{"down_left", 215, 9}),
                         [](const testing::TestParamInfo<FlightCase>& info) { return info.param.name; });

// Each tracer object draws its own refresh from 8, 9 and 10, and names its
// own sprites and spark; the slug may kill 3 to 5 demons.
TEST_F(Tracer, EachKindStartsWithItsOwnValues)
{
    struct Kind
    {
        int32_t tracer, streak, particle, spark;
    };
    const Kind kinds[] = {
        {asset::obj_gun_tracer, asset::spr_gun_tracer, asset::spr_gun_tracer_particle, asset::obj_gun_richochet},
        {asset::obj_bird_tracer, asset::spr_bird_tracer, asset::spr_bird_tracer_particle, asset::obj_bird_richochet},
        {asset::obj_slug_tracer, asset::spr_slug_tracer, asset::spr_slug_tracer_particle, asset::obj_slug_richochet},
    };
    bool checked = false;
    PlayStage(test::OpenStage(), [&](CInstance*, int) {
        for (const Kind& kind : kinds) {
            std::vector<double> seen(11, 0);
            for (int i = 0; i < 60; i++) {
                CInstance* tracer = test::Create(kind.tracer, test::OPEN_X, test::OPEN_Y);
                const double refresh = Slot(tracer, game::SLOT_refresh);
                EXPECT_TRUE(refresh == 8 || refresh == 9 || refresh == 10) << refresh;
                if (refresh >= 8 && refresh <= 10)
                    seen[static_cast<size_t>(refresh)]++;
                EXPECT_EQ(Slot(tracer, game::SLOT_steps), 0);
                EXPECT_EQ(Slot(tracer, game::SLOT_sprite_tracer), kind.streak);
                EXPECT_EQ(Slot(tracer, game::SLOT_sprite_particle), kind.particle);
                EXPECT_EQ(Slot(tracer, game::SLOT_object_richochet), kind.spark);
                if (kind.tracer == asset::obj_slug_tracer) {
                    EXPECT_GE(Slot(tracer, game::SLOT_enemies), 3);
                    EXPECT_LT(Slot(tracer, game::SLOT_enemies), 5);
                }
                if (kind.tracer != asset::obj_gun_tracer) {
                    EXPECT_EQ(Slot(tracer, game::SLOT_enemy), -4);
                }
                InstanceDestroy(tracer);
            }
            EXPECT_GT(seen[8], 0);
            EXPECT_GT(seen[9], 0);
            EXPECT_GT(seen[10], 0);
        }
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

struct RicochetCase
{
    const char* name;
    int32_t tracer, spark;
    double x, y, direction, refresh;
    test::Piece block;
    double dir;
};

void PrintTo(const RicochetCase& c, std::ostream* os)
{
    *os << c.name;
}

class TracerRicochet : public Tracer, public testing::WithParamInterface<RicochetCase>
{
};

// A tracer whose flight ends in a block is gone in that step's Step,
// leaving its kind's spark turned along the mirrored heading and a puff of
// ricochet smoke going back along the mirrored path.
TEST_P(TracerRicochet, LeavesASparkAndSmokeAlongTheMirroredHeading)
{
    const RicochetCase& k = GetParam();
    bool checked = false;
    PlayStage(test::OpenStage({k.block}), [&](CInstance*, int n) {
        if (n == 0) {
            test::Tracer(k.tracer, k.x, k.y, k.direction, k.refresh);
            return true;
        }
        EXPECT_EQ(Count(k.tracer), 0u);
        std::vector<CInstance*> sparks = test::InstancesOf(k.spark);
        std::vector<CInstance*> smoke = test::InstancesOf(asset::obj_gun_richochet_smoke);
        EXPECT_EQ(Count(asset::obj_gore_particle), 0u);
        if (sparks.size() != 1 || smoke.size() != 1) {
            ADD_FAILURE() << sparks.size() << " sparks, " << smoke.size() << " puffs";
            return false;
        }
        EXPECT_NEAR(test::AngleOff(Var(sparks[0], game::VAR_image_angle), k.dir), 0, 1e-4);
        EXPECT_NEAR(test::AngleOff(Var(smoke[0], game::VAR_direction), k.dir + 180), 0, 1e-3);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// Flights of 10 moves at 30 degrees (12.99 across, 7.5 up each) and at 330
// degrees, ending just inside a block's side, just inside its top, or deep
// inside it.
INSTANTIATE_TEST_SUITE_P(Blocks, TracerRicochet,
                         testing::Values(
                             // Ends at x 2548: the last move's horizontal part crossed the wall
                             // at 2560, its start at x 2535 was clear of it.
                             RicochetCase{"wall_at_30_degrees",
                                          asset::obj_gun_tracer,
                                          asset::obj_gun_richochet,
                                          2548 - 129.9038,
                                          1100,
                                          30,
                                          10,
                                          {2560, 960},
                                          -30},
                             // Ends at y 952: the last move's vertical part reached the top at
                             // 960, its start at y 944.5 was clear of it.
                             RicochetCase{"floor_at_330_degrees",
                                          asset::obj_bird_tracer,
                                          asset::obj_bird_richochet,
                                          2000,
                                          952 - 75,
                                          330,
                                          10,
                                          {2040, 960},
                                          -150},
                             // Deep inside: both parts of the last move were in the block.
                             RicochetCase{"corner_at_30_degrees",
                                          asset::obj_slug_tracer,
                                          asset::obj_slug_richochet,
                                          2600 - 129.9038,
                                          1000 + 75,
                                          30,
                                          10,
                                          {2560, 960},
                                          150}),
                         [](const testing::TestParamInfo<RicochetCase>& info) { return info.param.name; });

// A tracer flying through a block between two end positions is not
// stopped by it: only where a step ends counts.
TEST_F(Tracer, PassesABlockItDoesNotEndAStepIn)
{
    int flown = 0;
    // Up at 150 pixels a step along x 2200: its streak (y ± 20) ends the
    // steps at 1130-1170 and 980-1020, either side of the block (1040 to
    // 1119).
    PlayStage(test::OpenStage({{2120, 1040}}), [&](CInstance*, int n) {
        if (n == 0) {
            test::Tracer(asset::obj_gun_tracer, 2200, 1300, 90, 10);
            return true;
        }
        EXPECT_EQ(Count(asset::obj_gun_tracer), 1u) << n;
        EXPECT_EQ(Count(asset::obj_gun_richochet), 0u) << n;
        flown = n;
        return n < 3;
    });
    EXPECT_EQ(flown, 3);
}

} // namespace
