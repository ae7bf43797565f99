// Spent shells: spin and gravity, the end on a block, and the end of a
// shell that has left the room for good (one that would otherwise fall for
// ever); a shell thrown over the top falls back in.
#include "tests/game/EffectRunSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

namespace asset = game::asset;
using test::Count;
using test::Slot;
using test::Var;

class Shell : public test::PlayerRun
{
};

// A shell turns by its spin (under 20 degrees either way) every step and
// falls at 2 pixels a step more each step, until it lands on a block and
// is gone.
TEST_F(Shell, SpinsAndFallsUntilItTouchesABlock)
{
    CInstance* shell = nullptr;
    double angle = 0;
    int gone = -1;
    // The floor's top is 235.5 pixels below the shell's box: the box
    // reaches it in the 15th step (2 + 4 + ... + 30 = 240).
    PlayStage(test::OpenStage({{1920, 1248}}), [&](CInstance*, int n) {
        if (n == 0) {
            shell = test::Create(asset::obj_gun_shell, test::OPEN_X, test::OPEN_Y);
            test::SetSlot(shell, game::SLOT_angle, 30);
            EXPECT_GE(Slot(shell, game::SLOT_spin), -20);
            EXPECT_LT(Slot(shell, game::SLOT_spin), 20);
            EXPECT_EQ(Var(shell, game::VAR_gravity), 2);
            angle = 30;
            return true;
        }
        if (Count(asset::obj_gun_shell) == 0) {
            gone = n;
            return false;
        }
        angle += Slot(shell, game::SLOT_spin);
        EXPECT_NEAR(Slot(shell, game::SLOT_angle), angle, 1e-9) << n;
        EXPECT_NEAR(Var(shell, game::VAR_vspeed), 2 * n, 1e-4) << n;
        return n < 40;
    });
    EXPECT_EQ(gone, 15);
}

struct ExitCase
{
    const char* name;
    double x, y, hspeed, vspeed;
    bool removed;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShellExit : public Shell, public testing::WithParamInterface<ExitCase>
{
};

// A shell that falls out through the bottom, or leaves by a side moving
// away, is removed once it is out (it would fall for ever); one thrown over
// the top comes back down into the room.
TEST_P(ShellExit, IsRemovedOnceItHasLeftTheRoomForGood)
{
    const ExitCase& k = GetParam();
    CInstance* shell = nullptr;
    bool seenOutside = false;
    bool removed = false;
    bool backInside = false;
    PlayStage(test::OpenStage(), [&](CInstance*, int n) {
        if (n == 0) {
            shell = test::Create(asset::obj_gun_shell, k.x, k.y);
            test::SetVar(shell, game::VAR_hspeed, k.hspeed);
            test::SetVar(shell, game::VAR_vspeed, k.vspeed);
            return true;
        }
        if (Count(asset::obj_gun_shell) == 0) {
            removed = true;
            return false;
        }
        const double x = Var(shell, game::VAR_x);
        const double y = Var(shell, game::VAR_y);
        const bool outside = x < 0 || x > 5120 || y < 0 || y > 3200;
        seenOutside = seenOutside || outside;
        if (seenOutside && !outside)
            backInside = true;
        return n < 40 && !backInside;
    });
    EXPECT_TRUE(seenOutside);
    EXPECT_EQ(removed, k.removed);
    EXPECT_EQ(backInside, !k.removed);
}

INSTANTIATE_TEST_SUITE_P(Ways, ShellExit,
                         testing::Values(ExitCase{"through_the_bottom", 1000, 3150, 0, 10, true},
                                         ExitCase{"past_the_left_side", 30, 1000, -20, 0, true},
                                         ExitCase{"past_the_right_side", 5090, 1000, 20, 0, true},
                                         ExitCase{"over_the_top", 1000, 30, 0, -30, false}),
                         [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

} // namespace
