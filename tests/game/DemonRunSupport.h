// Demons on stages of the test's own: the player stands far off on a floor
// of his own (or where the test puts him), and the test places demons with
// their decision weights set so that each chance answers what it wants.
#pragma once

#include "game/Game_Routines.h"
#include "tests/game/PlayerRunSupport.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace test {

/// The demons' floor: blocks with their top at FLOOR_TOP from x 1600 to
/// 2400; a demon stands on it at DEMON_Y.
constexpr double FLOOR_TOP = 1200;
constexpr double FLOOR_LEFT = 1600;
constexpr double FLOOR_RIGHT = 2400;
constexpr double DEMON_Y = StandingY(FLOOR_TOP);

/// Known speeds for a placed demon, in place of its random ones.
constexpr double WALK = 6;
constexpr double JUMP = 28;
constexpr double ATTACK = 10;

/// A stage with the demons' floor and `more` blocks; the player stands far
/// to the right on a floor of his own, out of every demon's notice, unless
/// `playerX` puts him on the demons' floor.
inline Stage DemonStage(std::vector<Piece> more = {}, double playerX = 0)
{
    Stage stage;
    stage.blocks = Floor(FLOOR_LEFT, FLOOR_RIGHT, FLOOR_TOP);
    stage.blocks.insert(stage.blocks.end(), more.begin(), more.end());
    if (playerX > 0) {
        stage.playerX = playerX;
        stage.playerY = DEMON_Y;
    } else {
        std::vector<Piece> far = Floor(4160, 4960, 2400);
        stage.blocks.insert(stage.blocks.end(), far.begin(), far.end());
        stage.playerX = 4500;
        stage.playerY = StandingY(2400);
    }
    stage.desktop = false;
    return stage;
}

/// Sets slots of `demon` to values, pairwise.
inline void SetSlots(CInstance* demon, std::initializer_list<int32_t> slots, std::initializer_list<double> values)
{
    const double* value = values.begin();
    for (int32_t slot : slots)
        SetSlot(demon, slot, *value++);
}

/// Runs a demon's user event `n` as its own event would.
inline void RunUserEvent(CInstance* demon, int n)
{
    game::Context c(demon, demon);
    c.Call(game::BI_event_user, n);
}

/// A level demon at (x, y) that has landed: walking left or right at
/// `hspeed`, with the known speeds, on no block remembered yet.
inline CInstance* PlacedDemon(double x, double y, bool left, double hspeed = 0)
{
    CInstance* demon = Create(game::asset::obj_demon, x, y);
    SetSlots(demon, {game::SLOT_isJumping, game::SLOT_isWalkingLeft, game::SLOT_isWalkingRight},
             {0, left ? 1.0 : 0.0, left ? 0.0 : 1.0});
    SetSlots(demon, {game::SLOT_speed_walk, game::SLOT_speed_jump, game::SLOT_speed_attack}, {WALK, JUMP, ATTACK});
    SetVar(demon, game::VAR_hspeed, hspeed);
    SetVar(demon, game::VAR_vspeed, 0);
    RunUserEvent(demon, 0);
    return demon;
}

/// The id of the block covering (x, y), or -4.
inline double BlockIdAt(double x, double y)
{
    for (CInstance* block : InstancesOf(game::asset::obj_block_cement))
        if (Var(block, game::VAR_x) <= x && x < Var(block, game::VAR_x) + 160 && Var(block, game::VAR_y) <= y &&
            y < Var(block, game::VAR_y) + 80)
            return Var(block, game::VAR_id);
    return -4;
}

/// The id of the ladder piece whose top-left corner is (x, y), or -4.
inline double LadderPieceAt(double x, double y)
{
    for (CInstance* piece : InstancesOf(game::asset::obj_ladder_cement))
        if (Var(piece, game::VAR_x) == x && Var(piece, game::VAR_y) == y)
            return Var(piece, game::VAR_id);
    return -4;
}

/// Marks which ladder pieces go on above and below, as the room start
/// does for the pieces it was built with.
inline void MarkLadders()
{
    for (CInstance* piece : InstancesOf(game::asset::obj_ladder_cement)) {
        ScriptValue result{};
        game::routines::kvl_Object_obj_ladder_Other_4(piece, piece, &result, 0, nullptr);
    }
}

/// True when the demon walks (or faces) left.
inline bool FacesLeft(CInstance* demon)
{
    return Slot(demon, game::SLOT_isWalkingLeft) == 1 && Slot(demon, game::SLOT_isWalkingRight) == 0;
}

} // namespace test
