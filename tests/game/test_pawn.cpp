// The motion every pawn shares, one step of play in the cement level (5120
// x 3200): the fall capped at 50, the sides of the room, the wrap round top
// to bottom with the player's view following, and stopping against blocks.
#include "Files/Command/Command_Motion.h"
#include "tests/game/LevelRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>

namespace {

namespace asset = game::asset;
using test::Var;

// A demon that moves only as every pawn does: its own Begin Step gives it
// no gravity and no walking speed.
CInstance* PawnDemon(double x, double y)
{
    CInstance* demon = test::Create(asset::obj_demon, x, y);
    for (int32_t slot : {game::SLOT_speed_gravity, game::SLOT_isWalkingLeft, game::SLOT_isWalkingRight})
        game::Context::SetSlot(demon, slot, 0);
    return demon;
}

struct StepCase
{
    const char* name;
    bool player;
    double x, y, vspeed;
    double wantX, wantY, wantVspeed;
    double viewShift;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class PawnStep : public test::LevelRun, public testing::WithParamInterface<StepCase>
{
};

TEST_P(PawnStep, MovesAsTheTableSays)
{
    const StepCase& want = GetParam();
    CInstance* pawn = nullptr;
    bool checked = false;
    constexpr double VIEW_TOP = 1000;
    int code = PlayLevel([&](int step) {
        if (step == 2) {
            std::vector<CInstance*> players = test::InstancesOf(asset::obj_player);
            if (want.player) {
                EXPECT_EQ(players.size(), 1u);
                pawn = players.empty() ? nullptr : players[0];
            } else {
                pawn = PawnDemon(0, 0);
            }
            if (pawn == nullptr) {
                ADD_FAILURE() << "no pawn";
                return false;
            }
            test::SetVar(pawn, game::VAR_x, want.x);
            test::SetVar(pawn, game::VAR_y, want.y);
            test::SetVar(pawn, game::VAR_hspeed, 0);
            test::SetVar(pawn, game::VAR_vspeed, want.vspeed);
            test::SetVar(pawn, game::VAR_view_yview, VIEW_TOP, 0);
            return true;
        }
        if (step == 3) {
            EXPECT_EQ(Var(pawn, game::VAR_x), want.wantX);
            EXPECT_EQ(Var(pawn, game::VAR_y), want.wantY);
            EXPECT_EQ(Var(pawn, game::VAR_vspeed), want.wantVspeed);
            // After the wrap the player's End Step moves the camera a tenth
            // of the way to him, inside the room.
            CInstance* player = test::InstancesOf(asset::obj_player).at(0);
            const double height = Var(player, game::VAR_view_hview, 0);
            const double view =
                std::max(0.0, std::min(((VIEW_TOP + want.viewShift) * 9 + Var(player, game::VAR_y) - height * 0.5) / 10,
                                       Var(player, game::VAR_room_height) - height));
            EXPECT_NEAR(Var(pawn, game::VAR_view_yview, 0), view, 0.01);
            checked = true;
            return false;
        }
        return true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(checked);
}

// The player sets his own gravity of 2.5 in his Begin Step: he falls that
// much further in the step.
INSTANTIATE_TEST_SUITE_P(
    Table, PawnStep,
    testing::Values(StepCase{"falling_80_is_slowed_to_50", false, 1000, 1000, 80, 1000, 1050, 50, 0},
                    StepCase{"rising_80_keeps_its_speed", false, 1000, 1000, -80, 1000, 920, -80, 0},
                    StepCase{"left_of_the_room_goes_to_0", false, -3, 1000, 0, 0, 1000, 0, 0},
                    StepCase{"right_of_the_room_goes_to_its_width", false, 5125, 1000, 0, 5120, 1000, 0, 0},
                    StepCase{"player_below_the_room_wraps_with_his_view", true, 1000, 3281, 0, 1000, 83.5, 2.5, -3200},
                    StepCase{"demon_below_the_room_wraps_alone", false, 1000, 3281, 0, 1000, 81, 0, 0},
                    StepCase{"just_80_below_stays", false, 1000, 3280, 0, 1000, 3280, 0, 0},
                    StepCase{"above_the_room_wraps_to_the_bottom", false, 1000, -1, 0, 1000, 3199, 0, 0},
                    StepCase{"player_above_the_room_wraps_with_his_view", true, 1000, -1, 0, 1000, 3201.5, 2.5, 3200}),
    [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// A block of the level's grid, on its own: the level's blocks are cleared
// first so that only the test's pieces are there.
struct Collision
{
    double hspeed, vspeed;
};

class PawnCollision : public test::LevelRun
{
protected:
    /// Clears the level's blocks, puts one block at (bx, by) and a demon
    /// with a walking sprite (box x - 40 to x + 40, y - 80 to y + 78) at
    /// (x, y) with the speeds; `check` sees the demon one step later.
    void PlayOneStep(double bx, double by, double x, double y, Collision speeds,
                     const std::function<void(CInstance*)>& check)
    {
        CInstance* demon = nullptr;
        bool checked = false;
        int code = PlayLevel([&](int step) {
            if (step == 2) {
                for (int32_t block : {asset::obj_block_cement, asset::obj_block_legacy})
                    for (CInstance* instance : test::InstancesOf(block))
                        InstanceDestroy(instance);
                test::Create(asset::obj_block_cement, bx, by);
                demon = PawnDemon(x, y);
                test::SetVar(demon, game::VAR_sprite_index, asset::spr_demon_walk_left);
                test::SetVar(demon, game::VAR_hspeed, speeds.hspeed);
                test::SetVar(demon, game::VAR_vspeed, speeds.vspeed);
                return true;
            }
            if (step == 3) {
                check(demon);
                checked = true;
                return false;
            }
            return true;
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(checked);
        EXPECT_FALSE(ScriptError.ErrorOccurred);
    }
};

// Falling at 30 onto a block: the demon ends standing on it, its fall
// stopped, its sideways speed kept.
TEST_F(PawnCollision, LandingStopsTheFallOnTheBlocksTop)
{
    PlayOneStep(1600, 2000, 1680, 1900, {4, 30}, [](CInstance* demon) {
        EXPECT_EQ(Var(demon, game::VAR_vspeed), 0);
        EXPECT_EQ(Var(demon, game::VAR_hspeed), 4);
        EXPECT_EQ(Var(demon, game::VAR_x), 1684);
        EXPECT_TRUE(PlaceFree(demon, demon->x, demon->y));
        EXPECT_FALSE(PlaceFree(demon, demon->x, demon->y + 1));
        EXPECT_GT(Var(demon, game::VAR_y), 1900);
    });
}

// Walking left into a wall at 16: moved up to the wall, and stopped.
TEST_F(PawnCollision, AWallStopsTheWalkAtTheWall)
{
    PlayOneStep(1600, 2400, 1810, 2440, {-16, 0}, [](CInstance* demon) {
        EXPECT_EQ(Var(demon, game::VAR_hspeed), 0);
        EXPECT_EQ(Var(demon, game::VAR_y), 2440);
        EXPECT_LT(Var(demon, game::VAR_x), 1810);
        EXPECT_TRUE(PlaceFree(demon, demon->x, demon->y));
        EXPECT_FALSE(PlaceFree(demon, demon->x - 1, demon->y));
    });
}

// Falling past a block's corner while moving towards it: neither axis
// alone is blocked, the diagonal is, so the sideways speed stops and the
// fall goes on.
TEST_F(PawnCollision, ABlockedDiagonalStopsTheSidewaysSpeedToo)
{
    // The box's right edge stands 1 pixel left of the block's left edge.
    PlayOneStep(1600, 2000, 1559, 1900, {10, 30}, [](CInstance* demon) {
        EXPECT_EQ(Var(demon, game::VAR_hspeed), 0);
        EXPECT_EQ(Var(demon, game::VAR_vspeed), 30);
        EXPECT_EQ(Var(demon, game::VAR_x), 1559);
        EXPECT_EQ(Var(demon, game::VAR_y), 1930);
    });
}

} // namespace
