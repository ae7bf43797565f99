// Demons and ladders on stages of the test's own, with the weights set so
// that each chance answers one way: a ladder piece beyond the floor's
// edge taken up or down or left alone, the climb down to the ladder's
// foot and the jump off there, and the choice at a middle piece with a
// landing beside it.
#include "tests/game/DemonRunSupport.h"

#include <gtest/gtest.h>

#include <ostream>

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

class DemonLadder : public test::PlayerRun
{
};

// The ladder column right of the demons' floor: its pieces stand at x 2400
// and collide from 2440 to 2520; the piece at 1040 lies level with a
// standing demon.
constexpr double COLUMN = 2400;
constexpr double LEVEL_PIECE = 1040;
constexpr double COLUMN_CENTRE = COLUMN + 80;

struct BeyondCase
{
    const char* name;
    double ladderTop; // 880: the level piece goes on up and down; 1040: only down
    double climb, ignore, up, down;
    bool known; // the level piece was the demon's ladderId before this step
    bool climbsUp, climbsDown, left;
};

void PrintTo(const BeyondCase& c, std::ostream* os)
{
    *os << c.name;
}

class DemonLadderBeyondEdge : public DemonLadder, public testing::WithParamInterface<BeyondCase>
{
};

// At the floor's end, with a ladder piece beyond the edge, a wandering
// demon takes it up or down (the direction weighed only where the ladder
// goes both ways) and keeps walking onto it; left alone, the edge decision
// follows (forced to turn back). A piece it had as its ladder is weighed
// again: off a ladder the demon forgets it before it looks beyond the edge.
TEST_P(DemonLadderBeyondEdge, TakesItOrNot)
{
    const BeyondCase& k = GetParam();
    test::Stage stage = test::DemonStage();
    stage.ladders = test::Ladder(COLUMN, k.ladderTop, 1520);
    CInstance* demon = nullptr;
    double piece = 0;
    PlayStage(stage, [&](CInstance*, int n) {
        if (n == 0) {
            test::MarkLadders();
            piece = test::LadderPieceAt(COLUMN, LEVEL_PIECE);
            demon = PlacedDemon(2320, DEMON_Y, false, test::WALK);
            SetSlot(demon, game::SLOT_blockId, test::BlockIdAt(2320, FLOOR_TOP + 2));
            SetSlots(demon, {game::SLOT_ladder_climb, game::SLOT_ladder_ignore}, {k.climb, k.ignore});
            SetSlots(demon, {game::SLOT_ladder_up, game::SLOT_ladder_down}, {k.up, k.down});
            SetSlots(demon, {game::SLOT_edge_leap, game::SLOT_edge_stop, game::SLOT_edge_reverse}, {0, 0, 100});
            if (k.known)
                SetSlot(demon, game::SLOT_ladderId, piece);
            return true;
        }
        EXPECT_EQ(Slot(demon, game::SLOT_ladder_right), piece);
        EXPECT_EQ(Slot(demon, game::SLOT_ladderId), piece);
        EXPECT_EQ(Slot(demon, game::SLOT_isClimbingUp), k.climbsUp ? 1 : 0);
        EXPECT_EQ(Slot(demon, game::SLOT_isClimbingDown), k.climbsDown ? 1 : 0);
        EXPECT_EQ(FacesLeft(demon), k.left);
        EXPECT_EQ(Slot(demon, game::SLOT_isJumping), 0);
        EXPECT_EQ(Slot(demon, game::SLOT_isStopped), 0);
        return false;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Weights, DemonLadderBeyondEdge,
    testing::Values(BeyondCase{"Up", 880, 100, 0, 100, 0, false, true, false, false},
                    BeyondCase{"Down", 880, 100, 0, 0, 100, false, false, true, false},
                    BeyondCase{"OnlyDownFromTheTopPiece", LEVEL_PIECE, 100, 0, 100, 0, false, false, true, false},
                    BeyondCase{"LeftAlone", 880, 0, 100, 100, 0, false, false, false, true},
                    BeyondCase{"ForgottenOffTheLadder", 880, 100, 0, 100, 0, true, true, false, false}));

// Taken downwards from the floor's edge, the ladder is climbed to its foot:
// the demon walks onto the piece, lets go of its walking flags, climbs
// down the column at most 5 a step, passes the middle piece (no floor
// beside it) and at the foot's exit line jumps off (vspeed -0.25 ×
// speed_jump) to the side with a floor, where it lands.
TEST_F(DemonLadder, ClimbsDownToTheFootAndGetsOff)
{
    test::Stage stage = test::DemonStage(test::Floor(2560, 2880, 1520));
    stage.ladders = test::Ladder(COLUMN, LEVEL_PIECE, 1520);
    CInstance* demon = nullptr;
    double foot = 0;
    double letGoAt = 0;
    double beforeX = 0;
    double before = 0;
    double jumpedFrom = 0;
    double landedOn = 0;
    PlayStage(stage, [&](CInstance*, int n) {
        if (n == 0) {
            test::MarkLadders();
            foot = test::LadderPieceAt(COLUMN, 1360);
            demon = PlacedDemon(2320, DEMON_Y, false, test::WALK);
            SetSlot(demon, game::SLOT_blockId, test::BlockIdAt(2320, FLOOR_TOP + 2));
            SetSlots(demon, {game::SLOT_ladder_climb, game::SLOT_ladder_ignore}, {100, 0});
            SetSlots(demon, {game::SLOT_walk_reverse, game::SLOT_walk_stop, game::SLOT_walk_resume}, {0, 0, 100});
            return true;
        }
        const bool walking = Slot(demon, game::SLOT_isWalkingLeft) + Slot(demon, game::SLOT_isWalkingRight) > 0;
        if (jumpedFrom == 0 && Slot(demon, game::SLOT_isClimbingDown) == 1) {
            if (!walking && letGoAt == 0)
                letGoAt = beforeX;
            EXPECT_LE(Var(demon, game::VAR_vspeed), 5 + 1e-5);
        }
        if (jumpedFrom == 0 && Slot(demon, game::SLOT_isJumping) == 1) {
            jumpedFrom = before;
            EXPECT_EQ(Slot(demon, game::SLOT_ladderId), foot);
            EXPECT_FALSE(FacesLeft(demon));
            EXPECT_EQ(Slot(demon, game::SLOT_isClimbingDown), 0);
            // No gravity in the step it let go of the ladder.
            EXPECT_NEAR(Var(demon, game::VAR_vspeed), -0.25 * test::JUMP, test::MOTION_TOLERANCE);
            EXPECT_NEAR(Var(demon, game::VAR_x), COLUMN_CENTRE, 6);
        }
        if (jumpedFrom != 0 && Slot(demon, game::SLOT_isJumping) == 0) {
            landedOn = Slot(demon, game::SLOT_blockId);
            EXPECT_EQ(landedOn, test::BlockIdAt(Var(demon, game::VAR_x), 1522));
            return false;
        }
        before = Var(demon, game::VAR_y);
        beforeX = Var(demon, game::VAR_x);
        return n < 200;
    });
    // It let go of its walking once the piece was within h+ + 15 ahead.
    EXPECT_GE(letGoAt + test::WALK + 15, COLUMN + 40);
    EXPECT_LT(letGoAt + 15, COLUMN + 40);
    EXPECT_GT(jumpedFrom, 1360);
    EXPECT_LT(jumpedFrom, 1380);
    EXPECT_NE(landedOn, 0);
    EXPECT_NE(landedOn, -4);
}

struct MiddleCase
{
    const char* name;
    double climb, ignore;
    double exitPiece; // the piece at whose exit line it jumps off
    bool left;        // only the middle piece has a landing, to the left
};

void PrintTo(const MiddleCase& c, std::ostream* os)
{
    *os << c.name;
}

class DemonLadderMiddlePiece : public DemonLadder, public testing::WithParamInterface<MiddleCase>
{
};

// Climbing up a column of three pieces, the middle one with a landing to
// its left: there the demon jumps off to the left or climbs on, as the
// weights force (even at 50 each: 1 in 2); at the top piece, with no
// floor on either side, it always gets off.
TEST_P(DemonLadderMiddlePiece, GetsOffOrClimbsOn)
{
    const MiddleCase& k = GetParam();
    const double column = 2080;
    test::Stage stage = test::DemonStage({{1920, 1040}});
    stage.ladders = test::Ladder(column, 720, FLOOR_TOP);
    CInstance* demon = nullptr;
    double before = 0;
    double jumpedFrom = 0;
    PlayStage(stage, [&](CInstance*, int n) {
        if (n == 0) {
            test::MarkLadders();
            demon = PlacedDemon(column + 80, DEMON_Y, false);
            SetSlots(demon, {game::SLOT_isWalkingRight, game::SLOT_isClimbingUp}, {0, 1});
            SetSlot(demon, game::SLOT_ladderId, test::LadderPieceAt(column, 1040));
            SetSlots(demon, {game::SLOT_ladder_climb, game::SLOT_ladder_ignore}, {k.climb, k.ignore});
            return true;
        }
        if (Slot(demon, game::SLOT_isJumping) == 1) {
            jumpedFrom = before;
            EXPECT_EQ(Slot(demon, game::SLOT_ladderId), test::LadderPieceAt(column, k.exitPiece));
            EXPECT_EQ(Slot(demon, game::SLOT_isClimbingUp), 0);
            EXPECT_NEAR(Var(demon, game::VAR_vspeed), -0.5 * test::JUMP, test::MOTION_TOLERANCE);
            if (k.left) {
                EXPECT_TRUE(FacesLeft(demon));
            }
            EXPECT_EQ(Slot(demon, game::SLOT_isWalkingLeft) + Slot(demon, game::SLOT_isWalkingRight), 1);
            return false;
        }
        before = Var(demon, game::VAR_y);
        return n < 200;
    });
    EXPECT_GT(jumpedFrom, k.exitPiece + 60);
    EXPECT_LT(jumpedFrom, k.exitPiece + 80);
}

INSTANTIATE_TEST_SUITE_P(Weights, DemonLadderMiddlePiece,
                         testing::Values(MiddleCase{"GetsOff", 0, 100, 880, true},
                                         MiddleCase{"ClimbsOnToTheTop", 100, 0, 720, false}));

} // namespace
