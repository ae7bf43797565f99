// The player's movement on stages of the test's own: walking with its
// acceleration and braking, the keys, the double tap of Down, jumping and
// falling, ladders (climbing, climbing down to the foot, sliding), the
// animation choice, the aim flip of touch devices and the camera.
#include "Files/Function/Function_Math.h"
#include "tests/game/PlayerRunSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Slot;
using test::Var;

// A floor with its top at 2000 from x 1600 to 4000, the player standing on
// it at x 2000.
using test::OnTheFloor;
using test::PLAYER_FLOOR_TOP, test::PLAYER_REST_Y;

class PlayerMove : public test::PlayerRun
{
};

// Right held for five steps: 5, 10, 15, 16, 16; released on the ground:
// 16 -> 11 -> 6 -> 1 -> 0, the run animation on while walking and the
// standing frame after.
TEST_F(PlayerMove, WalkingAcceleratesToSixteenAndBrakesByFive)
{
    std::vector<double> speeds;
    double walkingSpeed = 0;
    PlayStage(OnTheFloor(), [&](CInstance* player, int n) {
        if (n == 0) {
            test::KeyDown(VK_RIGHT);
            // The mouse in the window's corner: he aims up and to the left.
            IO_SetPendingMousePosition(5, 5);
        }
        if (n >= 2)
            speeds.push_back(Var(player, game::VAR_hspeed));
        if (n == 3) {
            EXPECT_EQ(Slot(player, game::SLOT_isWalkingRight), 1);
            walkingSpeed = Var(player, game::VAR_image_speed);
        }
        if (n == 6)
            test::KeyUp(VK_RIGHT);
        if (n < 12)
            return true;
        EXPECT_EQ(Slot(player, game::SLOT_isWalkingRight), 0);
        EXPECT_EQ(Var(player, game::VAR_image_speed), 0);
        EXPECT_EQ(Var(player, game::VAR_image_index), 0);
        EXPECT_NEAR(Var(player, game::VAR_x), 2000 + 5 + 10 + 15 + 16 * 3 + 11 + 6 + 1, 0.01);
        EXPECT_EQ(Var(player, game::VAR_y), PLAYER_REST_Y);
        return false;
    });
    const double want[] = {5, 10, 15, 16, 16, 16, 11, 6, 1, 0, 0};
    ASSERT_EQ(speeds.size(), std::size(want));
    for (size_t i = 0; i < speeds.size(); i++)
        EXPECT_NEAR(speeds[i], want[i], test::MOTION_TOLERANCE) << "after step " << i + 1;
    // Facing left and walking right: the run cycle plays backwards.
    EXPECT_NEAR(walkingSpeed, -0.4, test::MOTION_TOLERANCE);
}

// Each movement key sets its flags for as long as it is held; Up, W and
// Space set both up and space.
TEST_F(PlayerMove, EachKeySetsItsFlags)
{
    struct KeyCase
    {
        int32_t key;
        int32_t flag, alsoFlag;
    };
    const KeyCase keys[] = {
        {VK_LEFT, game::SLOT_left, game::SLOT_left},    {'A', game::SLOT_left, game::SLOT_left},
        {VK_RIGHT, game::SLOT_right, game::SLOT_right}, {'D', game::SLOT_right, game::SLOT_right},
        {VK_UP, game::SLOT_up, game::SLOT_space},       {'W', game::SLOT_up, game::SLOT_space},
        {VK_SPACE, game::SLOT_up, game::SLOT_space},    {VK_DOWN, game::SLOT_down, game::SLOT_down},
        {'S', game::SLOT_down, game::SLOT_down},
    };
    const int32_t flags[] = {game::SLOT_left, game::SLOT_right, game::SLOT_up, game::SLOT_space, game::SLOT_down};
    size_t index = 0;
    // Three steps a key: pressed, seen held, released; the stage's player
    // is put back at rest before each so that walking and jumping do not
    // carry him away.
    PlayStage(OnTheFloor(), [&](CInstance* player, int n) {
        const KeyCase& k = keys[index];
        switch (n % 3) {
        case 0:
            test::KeyDown(k.key);
            break;
        case 2:
            for (int32_t flag : flags) {
                const bool want = flag == k.flag || flag == k.alsoFlag;
                EXPECT_EQ(Slot(player, flag), want ? 1 : 0) << "key " << k.key << " flag slot " << flag;
            }
            test::KeyUp(k.key);
            index++;
            break;
        default:
            break;
        }
        return index < std::size(keys);
    });
    EXPECT_EQ(index, std::size(keys));
}

// A second press of Down within 10 steps of the first sets downtap; eleven
// steps later is a new first press.
TEST_F(PlayerMove, DownTwiceWithinTenStepsIsADoubleTap)
{
    for (int gap : {10, 11}) {
        SCOPED_TRACE(gap);
        double downtap = -1;
        PlayStage(OnTheFloor(), [&](CInstance* player, int n) {
            if (n == 0 || n == gap)
                test::KeyDown(VK_DOWN);
            if (n == 1 || n == gap + 1)
                test::KeyUp(VK_DOWN);
            if (n < gap + 2)
                return true;
            downtap = Slot(player, game::SLOT_downtap);
            return false;
        });
        EXPECT_EQ(downtap, gap <= 10 ? 1 : 0);
    }
}

// A jump: -45 in the Begin Step, the gravity of 2.5 used up after 18
// steps, the air pose, and back on the floor.
TEST_F(PlayerMove, AJumpRisesForEighteenStepsAndLands)
{
    std::vector<double> rising;
    PlayStage(OnTheFloor(), [&](CInstance* player, int n) {
        if (n == 0)
            test::KeyDown(VK_SPACE);
        if (n == 1)
            test::KeyUp(VK_SPACE);
        if (n >= 2 && n <= 20) {
            rising.push_back(Var(player, game::VAR_vspeed));
            EXPECT_EQ(Slot(player, game::SLOT_isJumping), 1);
            EXPECT_EQ(Var(player, game::VAR_image_index), 2);
            EXPECT_EQ(Var(player, game::VAR_image_speed), 0);
        }
        if (n == 20) {
            double rise = 0;
            for (int step = 1; step <= 19; step++)
                rise += -45 + 2.5 * step;
            EXPECT_NEAR(Var(player, game::VAR_y), PLAYER_REST_Y + rise, 0.01);
        }
        if (n < 60)
            return true;
        EXPECT_EQ(Slot(player, game::SLOT_isJumping), 0);
        EXPECT_NEAR(Var(player, game::VAR_y), PLAYER_REST_Y, 1);
        EXPECT_EQ(Var(player, game::VAR_image_index), 0);
        return false;
    });
    ASSERT_EQ(rising.size(), 19u);
    for (size_t i = 0; i < rising.size(); i++)
        EXPECT_NEAR(rising[i], -45 + 2.5 * static_cast<double>(i + 1), test::MOTION_TOLERANCE)
            << "after step " << i + 1;
}

// Keys released in the air: the sideways speed is kept until the landing,
// and braking starts on the floor.
TEST_F(PlayerMove, ReleasingInTheAirKeepsTheSpeedUntilLanding)
{
    std::vector<double> inTheAir;
    double landedAt = -1;
    PlayStage(OnTheFloor(), [&](CInstance* player, int n) {
        if (n == 0)
            test::KeyDown(VK_RIGHT);
        if (n == 5)
            test::KeyDown(VK_SPACE);
        if (n == 7) {
            test::KeyUp(VK_RIGHT);
            test::KeyUp(VK_SPACE);
        }
        if (n >= 9 && Slot(player, game::SLOT_isJumping) == 1)
            inTheAir.push_back(Var(player, game::VAR_hspeed));
        if (n >= 9 && landedAt < 0 && Slot(player, game::SLOT_isJumping) == 0)
            landedAt = Var(player, game::VAR_hspeed);
        return n < 60;
    });
    ASSERT_GT(inTheAir.size(), 30u);
    for (double speed : inTheAir)
        EXPECT_EQ(speed, 16);
    // The landing step brakes once.
    EXPECT_EQ(landedAt, 11);
}

// Walking off the end of the floor puts the player in the air.
TEST_F(PlayerMove, WalkingOffAnEdgeFalls)
{
    test::Stage stage = OnTheFloor();
    stage.blocks = test::Floor(1600, 2080, PLAYER_FLOOR_TOP);
    bool fell = false;
    PlayStage(stage, [&](CInstance* player, int n) {
        if (n == 0)
            test::KeyDown(VK_RIGHT);
        if (Var(player, game::VAR_x) < 2080 && !fell) {
            EXPECT_EQ(Slot(player, game::SLOT_isJumping), 0) << n;
            return n < 40;
        }
        if (Var(player, game::VAR_y) > PLAYER_REST_Y + 10) {
            fell = true;
            EXPECT_EQ(Slot(player, game::SLOT_isJumping), 1);
            EXPECT_EQ(Var(player, game::VAR_image_index), 2);
            return false;
        }
        return n < 40;
    });
    EXPECT_TRUE(fell);
}

// A ladder of four pieces (x 2400 to 2560, y 1360 to 2000) standing on the
// floor.
constexpr double LADDER_LEFT = 2400;
constexpr double LADDER_CENTRE = LADDER_LEFT + 80;
constexpr double LADDER_TOP = 1360;

test::Stage ByTheLadder(double x, double y)
{
    test::Stage stage = OnTheFloor();
    stage.ladders = test::Ladder(LADDER_LEFT, LADDER_TOP, PLAYER_FLOOR_TOP);
    stage.playerX = x;
    stage.playerY = y;
    return stage;
}

// Up held at the ladder's foot: on the ladder at up to 10 pixels a step,
// x halving its distance to the centre column each step, the climbing
// animation running; off the top, the ladder flags are cleared.
TEST_F(PlayerMove, HoldingUpClimbsAtTenTowardsTheCentre)
{
    const double startX = LADDER_CENTRE + 40;
    std::vector<double> distances;
    bool climbedOff = false;
    PlayStage(ByTheLadder(startX, PLAYER_REST_Y), [&](CInstance* player, int n) {
        if (n == 0)
            test::KeyDown(VK_UP);
        const double y = Var(player, game::VAR_y);
        if (n >= 3 && y >= LADDER_TOP) {
            EXPECT_EQ(Slot(player, game::SLOT_isClimbing), 1) << n;
            EXPECT_EQ(Slot(player, game::SLOT_isClimbingUp), 1) << n;
            EXPECT_EQ(Var(player, game::VAR_vspeed), -10) << n;
            EXPECT_EQ(Var(player, game::VAR_sprite_index), asset::spr_player_climb);
            EXPECT_NEAR(Var(player, game::VAR_image_speed), 0.4, test::MOTION_TOLERANCE);
            distances.push_back(Var(player, game::VAR_x) - LADDER_CENTRE);
        }
        if (n >= 3 && y < LADDER_TOP - 20) {
            EXPECT_EQ(Slot(player, game::SLOT_isClimbing), 0);
            EXPECT_EQ(Slot(player, game::SLOT_isClimbingUp), 0);
            EXPECT_EQ(Var(player, game::VAR_gravity), 2.5);
            climbedOff = true;
            test::KeyUp(VK_UP);
            return false;
        }
        return n < 120;
    });
    EXPECT_TRUE(climbedOff);
    ASSERT_GT(distances.size(), 5u);
    // The first step on the ladder does not centre yet; each later one
    // halves the distance.
    EXPECT_EQ(distances[0], 20);
    for (size_t i = 1; i < 5; i++)
        EXPECT_NEAR(distances[i], distances[i - 1] / 2, 0.01) << i;
}

// Down held on a ladder standing on the floor: no climbing down.
TEST_F(PlayerMove, DownOnALadderStandingOnABlockDoesNotClimb)
{
    PlayStage(ByTheLadder(LADDER_CENTRE, PLAYER_REST_Y), [&](CInstance* player, int n) {
        if (n == 0)
            test::KeyDown(VK_DOWN);
        if (n < 6)
            return true;
        EXPECT_EQ(Slot(player, game::SLOT_down), 1);
        EXPECT_EQ(Slot(player, game::SLOT_isClimbing), 0);
        EXPECT_EQ(Slot(player, game::SLOT_isClimbingDown), 0);
        EXPECT_EQ(Var(player, game::VAR_y), PLAYER_REST_Y);
        return false;
    });
}

// Down held high on the ladder: climbing down at up to 10, and at the foot
// of the ladder the climb ends standing on the floor.
TEST_F(PlayerMove, ClimbingDownEndsAtTheFootOfTheLadder)
{
    double fastest = 0;
    bool climbed = false;
    PlayStage(ByTheLadder(LADDER_CENTRE, 1600), [&](CInstance* player, int n) {
        if (n == 0)
            test::KeyDown(VK_DOWN);
        if (n >= 3 && Slot(player, game::SLOT_isClimbingDown) == 1) {
            climbed = true;
            fastest = std::max(fastest, Var(player, game::VAR_vspeed));
            EXPECT_EQ(Var(player, game::VAR_gravity), 0);
        }
        if (n < 60)
            return true;
        EXPECT_EQ(Slot(player, game::SLOT_isClimbing), 0);
        EXPECT_EQ(Slot(player, game::SLOT_isClimbingDown), 0);
        EXPECT_EQ(Slot(player, game::SLOT_isJumping), 0);
        EXPECT_NEAR(Var(player, game::VAR_y), PLAYER_REST_Y, 1);
        EXPECT_EQ(Var(player, game::VAR_sprite_index), asset::spr_player_body);
        test::KeyUp(VK_DOWN);
        return false;
    });
    EXPECT_TRUE(climbed);
    EXPECT_EQ(fastest, 10);
}

// A double tap of Down on the ladder: a slide gaining 5 a step up to 30,
// ended with every ladder flag cleared when the box nears the floor.
TEST_F(PlayerMove, ADoubleTapSlidesDownTheLadderAtUpToThirty)
{
    std::vector<double> sliding;
    bool ended = false;
    PlayStage(ByTheLadder(LADDER_CENTRE, LADDER_TOP + 60), [&](CInstance* player, int n) {
        if (n == 0 || n == 3)
            test::KeyDown(VK_DOWN);
        if (n == 1 || n == 4)
            test::KeyUp(VK_DOWN);
        if (Slot(player, game::SLOT_isClimbingSliding) == 1) {
            EXPECT_EQ(Slot(player, game::SLOT_isClimbing), 1);
            EXPECT_EQ(Slot(player, game::SLOT_downtap), 0);
            EXPECT_EQ(Var(player, game::VAR_image_speed), 0);
            sliding.push_back(Var(player, game::VAR_vspeed));
        } else if (!sliding.empty() && !ended) {
            ended = true;
            for (int32_t flag : {game::SLOT_isClimbing, game::SLOT_isClimbingUp, game::SLOT_isClimbingDown,
                                 game::SLOT_isClimbingSliding, game::SLOT_downtap})
                EXPECT_EQ(Slot(player, flag), 0) << flag;
        }
        if (n < 60)
            return true;
        EXPECT_NEAR(Var(player, game::VAR_y), PLAYER_REST_Y, 1);
        EXPECT_EQ(Slot(player, game::SLOT_isJumping), 0);
        return false;
    });
    EXPECT_TRUE(ended);
    ASSERT_GE(sliding.size(), 6u);
    // From the first sliding step on: 5 more each step until 30, then 30.
    for (size_t i = 1; i < sliding.size(); i++)
        EXPECT_EQ(sliding[i], std::min(30.0, sliding[i - 1] + 5)) << i;
    EXPECT_EQ(sliding.back(), 30);
}

// The animation choice: the first case that applies sets the body's sprite,
// frame and speed.
TEST_F(PlayerMove, TheAnimationFollowsTheStateInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> flags;
        int32_t sprite;
        double frame, speed;
    };
    const Case cases[] = {
        {"punch on a ladder", {game::SLOT_isPunching, game::SLOT_isClimbing}, asset::spr_player_body, 1, 0},
        {"punch", {game::SLOT_isPunching, game::SLOT_isJumping}, asset::spr_player_body, 2, 0},
        {"shot on a ladder", {game::SLOT_isShooting, game::SLOT_isClimbing}, asset::spr_player_body, 1, 0},
        {"slide",
         {game::SLOT_isClimbing, game::SLOT_isClimbingSliding, game::SLOT_isClimbingDown},
         asset::spr_player_climb,
         1,
         0},
        {"climbing up", {game::SLOT_isClimbing, game::SLOT_isClimbingUp}, asset::spr_player_climb, 1, 0.4},
        {"holding on keeps the frame", {game::SLOT_isClimbing}, asset::spr_player_climb, 3, 0},
        {"in the air", {game::SLOT_isJumping, game::SLOT_isWalkingLeft}, asset::spr_player_body, 2, 0},
        {"running back to the left",
         {game::SLOT_isWalkingLeft, game::SLOT_isFacingRight},
         asset::spr_player_body,
         1,
         -0.4},
        {"running left", {game::SLOT_isWalkingLeft, game::SLOT_isFacingLeft}, asset::spr_player_body, 1, 0.4},
        {"running back to the right",
         {game::SLOT_isWalkingRight, game::SLOT_isFacingLeft},
         asset::spr_player_body,
         1,
         -0.4},
        {"standing", {game::SLOT_isFacingLeft}, asset::spr_player_body, 0, 0},
    };
    const int32_t all[] = {game::SLOT_isPunching,   game::SLOT_isShooting,     game::SLOT_isClimbing,
                           game::SLOT_isClimbingUp, game::SLOT_isClimbingDown, game::SLOT_isClimbingSliding,
                           game::SLOT_isJumping,    game::SLOT_isWalkingLeft,  game::SLOT_isWalkingRight,
                           game::SLOT_isFacingLeft, game::SLOT_isFacingRight};
    PlayStage(OnTheFloor(), [&](CInstance* player, int) {
        game::Context c(player, player);
        for (const Case& want : cases) {
            for (int32_t flag : all)
                test::SetSlot(player, flag, 0);
            for (int32_t flag : want.flags)
                test::SetSlot(player, flag, 1);
            test::SetVar(player, game::VAR_sprite_index, asset::spr_player_climb);
            test::SetVar(player, game::VAR_image_index, 3);
            c.Call(game::BI_event_user, 0);
            EXPECT_EQ(Var(player, game::VAR_sprite_index), want.sprite) << want.name;
            EXPECT_EQ(Var(player, game::VAR_image_index), want.frame) << want.name;
            EXPECT_NEAR(Var(player, game::VAR_image_speed), want.speed, test::MOTION_TOLERANCE) << want.name;
        }
        return false;
    });
}

// On a phone a player walking away from his aim turns about after half a
// second (15 steps); elsewhere the aim stays.
TEST_F(PlayerMove, OnAPhoneWalkingAwayFromTheAimTurnsItAfterHalfASecond)
{
    for (bool phone : {true, false}) {
        SCOPED_TRACE(phone);
        test::Stage stage = OnTheFloor();
        stage.desktop = false;
        std::vector<double> aims;
        PlayStage(stage, [&](CInstance* player, int n) {
            if (n == 0) {
                game::Context::SetGlobal(game::GLOBAL_dev_phone, phone ? 1 : 0);
                test::SetSlot(player, game::SLOT_actual_angle, 20);
                test::SetSlot(player, game::SLOT_left, 1);
            }
            aims.push_back(Slot(player, game::SLOT_actual_angle));
            return n < 17;
        });
        ASSERT_EQ(aims.size(), 18u);
        EXPECT_EQ(aims[14], 20);
        EXPECT_EQ(aims[15], phone ? 160 : 20);
        EXPECT_EQ(aims[17], phone ? 160 : 20);
    }
}

// The camera moves a tenth of the way to centring the player each step and
// stays inside the room.
TEST_F(PlayerMove, TheCameraEasesTowardsThePlayerInsideTheRoom)
{
    struct CameraCase
    {
        double playerX, viewX, viewY;
    };
    for (const CameraCase& k : {CameraCase{2000, 1000, 1000}, CameraCase{3900, 4000, 3000}}) {
        SCOPED_TRACE(k.playerX);
        test::Stage stage = OnTheFloor();
        stage.playerX = k.playerX;
        double width = 0, height = 0;
        PlayStage(stage, [&](CInstance* player, int n) {
            if (n == 0) {
                test::SetVar(player, game::VAR_view_xview, k.viewX, 0);
                test::SetVar(player, game::VAR_view_yview, k.viewY, 0);
                return true;
            }
            width = Var(player, game::VAR_view_wview, 0);
            height = Var(player, game::VAR_view_hview, 0);
            const double wantX = std::max(0.0, std::min((k.viewX * 9 + k.playerX - width * 0.5) / 10, 5120 - width));
            const double wantY =
                std::max(0.0, std::min((k.viewY * 9 + PLAYER_REST_Y - height * 0.5) / 10, 3200 - height));
            EXPECT_NEAR(Var(player, game::VAR_view_xview, 0), wantX, 0.5);
            EXPECT_NEAR(Var(player, game::VAR_view_yview, 0), wantY, 0.5);
            return false;
        });
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
    }
}

} // namespace
