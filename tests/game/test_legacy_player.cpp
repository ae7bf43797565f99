// The legacy player in the legacy level: the player's Create with the
// older sprites, the standing pose of his own, and the differences of his
// Draw: the 12-pixel shift facing left, the punch turn of the gun layers,
// the head turning with the aim without limits, and the faster punch that
// ends with the fist's frames. Everything else he inherits.
#include "Files/Object/Event_Dispatch.h"
#include "tests/game/FrameTestSupport.h"
#include "tests/game/PlayerRunSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Slot;
using test::Var;

using test::PLAYER_FLOOR_TOP, test::PLAYER_REST_Y;

test::Stage Legacy(bool desktop)
{
    test::Stage stage;
    stage.blocks = test::Floor(1600, 4000, PLAYER_FLOOR_TOP);
    stage.playerX = 2000;
    stage.playerY = PLAYER_REST_Y;
    stage.desktop = desktop;
    stage.level = asset::lvl_legacy;
    stage.player = asset::obj_legacy_player;
    return stage;
}

class LegacyPlayer : public test::FigureRun
{
};

// Create: the player's variables and the older sprites; standing, he shows
// the standing pose.
TEST_F(LegacyPlayer, CreateSetsTheOlderSprites)
{
    PlayStage(Legacy(true), [&](CInstance* player, int n) {
        if (n < 3)
            return true;
        struct Sprite
        {
            int32_t slot;
            double sprite;
        };
        const Sprite sprites[] = {
            {game::SLOT_sprRunningBody, asset::spr_legacy_player_body},
            {game::SLOT_sprRunningHead, asset::spr_legacy_player_head},
            {game::SLOT_sprShotgun, asset::spr_legacy_player_shotgun},
            {game::SLOT_sprShootArm, asset::spr_legacy_player_shoot_arm},
            {game::SLOT_sprClimb, asset::spr_legacy_player_climb},
            {game::SLOT_sprPunchShotgun, asset::spr_legacy_player_shotgun},
            {game::SLOT_sprPunchArm, asset::spr_legacy_player_punch_arm},
            {game::SLOT_sprDie, asset::spr_legacy_player_die},
        };
        for (const Sprite& s : sprites)
            EXPECT_EQ(Slot(player, s.slot), s.sprite) << s.slot;
        // The player's own Create ran first.
        EXPECT_EQ(Slot(player, game::SLOT_speed_walk), 16);
        EXPECT_EQ(Slot(player, game::SLOT_canShoot), 1);
        EXPECT_EQ(Var(player, game::VAR_sprite_index), asset::spr_legacy_player_stand);
        EXPECT_EQ(Var(player, game::VAR_image_speed), 0);
        return false;
    });
}

// The poses: standing shows the standing sprite; walking and jumping the
// older body, climbing the older climbing sprite.
TEST_F(LegacyPlayer, OnlyStandingStillShowsTheStandingPose)
{
    std::vector<double> poses;
    PlayStage(Legacy(true), [&](CInstance* player, int n) {
        poses.push_back(Var(player, game::VAR_sprite_index));
        if (n == 3)
            test::KeyDown(VK_RIGHT);
        if (n == 6)
            test::KeyUp(VK_RIGHT);
        if (n == 12)
            test::KeyDown(VK_SPACE);
        if (n == 14) {
            test::KeyUp(VK_SPACE);
            EXPECT_EQ(Slot(player, game::SLOT_isJumping), 1);
            EXPECT_EQ(Var(player, game::VAR_image_index), 2);
        }
        return n < 14;
    });
    const double stand = asset::spr_legacy_player_stand, body = asset::spr_legacy_player_body;
    // At the starts of steps 0 to 14: at rest; walking in steps 4 to 6 (a
    // key is seen from the step after it goes down or up); at rest again
    // from the step that brakes; in the air from step 13.
    const std::vector<double> want = {stand, stand, stand, stand, stand, body,  body, body,
                                      stand, stand, stand, stand, stand, stand, body};
    EXPECT_EQ(poses, want);

    // On a ladder: the older climbing sprite.
    test::Stage ladder = Legacy(false);
    ladder.ladders = test::Ladder(1920, 1200, 2000);
    PlayStage(ladder, [&](CInstance* player, int n) {
        if (n == 0)
            test::SetSlot(player, game::SLOT_up, 1);
        if (n < 3)
            return true;
        EXPECT_EQ(Slot(player, game::SLOT_isClimbing), 1);
        EXPECT_EQ(Var(player, game::VAR_sprite_index), asset::spr_legacy_player_climb);
        return false;
    });
}

// The Draw state: facing left shifts the arm and gun by 12, the punch turn
// is the aim plus 35 facing left and minus 35 facing right, taken before
// the arm limits; the head follows the aim and its angle is not kept.
TEST_F(LegacyPlayer, TheFacingAndThePunchTurnFollowTheAim)
{
    struct DrawCase
    {
        double aim;
        double xscale, offset, angle, punchAngle;
    };
    const DrawCase cases[] = {
        {0, 1, 0, 0, -35},       {90, 1, 0, 90, 55},    {91, -1, 12, 91, 126}, {180, -1, 12, 180, 215},
        {250, -1, 12, 230, 285}, {300, 1, 0, 310, 265}, {345, 1, 0, 345, 310},
    };
    PlayStage(Legacy(false), [&](CInstance* player, int) {
        game::Context c(player, player);
        for (const DrawCase& k : cases) {
            SCOPED_TRACE(k.aim);
            test::SetSlot(player, game::SLOT_actual_angle, k.aim);
            test::SetSlot(player, game::SLOT_head_angle, -1);
            c.Call(game::BI_event_perform, EVENT_DRAW, 0);
            EXPECT_EQ(Slot(player, game::SLOT_xscale), k.xscale);
            EXPECT_EQ(Slot(player, game::SLOT_offset), k.offset);
            EXPECT_EQ(Slot(player, game::SLOT_angle), k.angle);
            EXPECT_EQ(Slot(player, game::SLOT_punch_angle), k.punchAngle);
            EXPECT_EQ(Slot(player, game::SLOT_head_angle), -1);
        }
        return false;
    });
}

// The punch's frames advance 2.2 times the animation speed (0.88 a step)
// and the punch ends once they pass the fist's 11 frames: 13 drawn steps.
TEST_F(LegacyPlayer, ThePunchIsFasterAndEndsWithTheFist)
{
    std::vector<double> indexes;
    int punchingSteps = 0;
    PlayStage(Legacy(false), [&](CInstance* player, int n) {
        if (n == 0)
            test::SetSlot(player, game::SLOT_rclick, 1);
        if (n == 1)
            test::SetSlot(player, game::SLOT_rclick, 0);
        if (n >= 1 && Slot(player, game::SLOT_isPunching) == 1) {
            punchingSteps++;
            indexes.push_back(Slot(player, game::SLOT_punchIndex));
        }
        return n < 20;
    });
    EXPECT_EQ(punchingSteps, 13);
    for (size_t i = 0; i < indexes.size(); i++)
        EXPECT_NEAR(indexes[i], 0.88 * static_cast<double>(i + 1), 1e-9) << i;
}

// Drawn, the older figure facing left is the mirror image of the figure
// facing right about his origin, which only holds when the arm and gun
// layers move 12 pixels with the facing (from x - 6 to x + 6).
TEST_F(LegacyPlayer, FacingLeftMirrorsTheFigureAboutTheOrigin)
{
    test::ExpectMirrored(FigureExtent(Legacy(false), 0), FigureExtent(Legacy(false), 180), 2000);
}

} // namespace
