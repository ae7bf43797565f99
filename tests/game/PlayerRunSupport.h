// The player on a stage of the test's own: the cement level is played
// headless, and once the player has been spawned its blocks and ladders
// give way to the stage's pieces, with the player at rest where the test
// puts him. The level asks for no demons from then on: every demon on a
// stage is one its test placed. Input comes from the keyboard and mouse
// handlers (a desktop) or is written into the player's flags (a touch
// device).
#pragma once

#include "tests/game/LevelRunSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace test {

/// Speeds and positions are kept in single precision, and the gravity
/// leaves a trace of sideways speed: motion is compared within this.
constexpr double MOTION_TOLERANCE = 1e-5;

/// A block's top-left corner.
struct Piece
{
    double x, y;
};

struct Stage
{
    std::vector<Piece> blocks;
    /// Ladder pieces, 160 x 160 each, by top-left corner.
    std::vector<Piece> ladders;
    /// The player's origin.
    double playerX = 0, playerY = 0;
    /// A desktop (keyboard and mouse) or a phone (touch flags).
    bool desktop = true;
    /// The level played and the player it spawns.
    int32_t level = game::asset::lvl_cement;
    int32_t player = game::asset::obj_player;
};

/// A row of blocks from `left` to `right` (exclusive) with its top at `top`.
inline std::vector<Piece> Floor(double left, double right, double top)
{
    std::vector<Piece> row;
    for (double x = left; x < right; x += 160)
        row.push_back({x, top});
    return row;
}

/// A column of ladder pieces at `left` from `top` down to `bottom`
/// (exclusive).
inline std::vector<Piece> Ladder(double left, double top, double bottom)
{
    std::vector<Piece> column;
    for (double y = top; y < bottom; y += 160)
        column.push_back({left, y});
    return column;
}

/// The origin's height at which the player stands on a block whose top is
/// `top` (his box reaches 78 pixels below the origin).
constexpr double StandingY(double top)
{
    return top - 79;
}

/// The floor of the player's own tests: blocks with their top at
/// PLAYER_FLOOR_TOP, the player resting on them at PLAYER_REST_Y.
constexpr double PLAYER_FLOOR_TOP = 2000;
constexpr double PLAYER_REST_Y = StandingY(PLAYER_FLOOR_TOP);

/// That floor from x 1600 to 4000 with the player standing on it at x 2000,
/// on a desktop or a phone.
inline Stage OnTheFloor(bool desktop = true)
{
    Stage stage;
    stage.blocks = Floor(1600, 4000, PLAYER_FLOOR_TOP);
    stage.playerX = 2000;
    stage.playerY = PLAYER_REST_Y;
    stage.desktop = desktop;
    return stage;
}

class PlayerRun : public LevelRun
{
protected:
    /// Sets the stage at the level's step 2 and then calls `onStep(player,
    /// n)` at the start of every step, n = 0 being the step the stage is
    /// set in (before its Begin Step); the run ends when it answers false.
    void PlayStage(const Stage& stage, const std::function<bool(CInstance*, int)>& onStep)
    {
        CInstance* player = nullptr;
        bool finished = false;
        level = stage.level;
        int code = PlayLevel([&](int step) {
            if (step < 2)
                return true;
            if (step == 2) {
                player = Build(stage);
                if (player == nullptr) {
                    ADD_FAILURE() << "no player";
                    return false;
                }
            }
            if (onStep(player, step - 2))
                return true;
            finished = true;
            return false;
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(finished);
        EXPECT_FALSE(ScriptError.ErrorOccurred);
    }

private:
    static CInstance* Build(const Stage& stage)
    {
        for (int32_t object : {game::asset::obj_block_cement, game::asset::obj_block_legacy,
                               game::asset::obj_ladder_cement, game::asset::obj_ladder_legacy})
            for (CInstance* instance : InstancesOf(object))
                InstanceDestroy(instance);
        // The controller's alarm 1 asks a spawner for a demon every 10 to
        // 30 steps; it is put out.
        for (CInstance* controller : InstancesOf(game::asset::obj_controller))
            SetVar(controller, game::VAR_alarm, -1, 1);
        for (const Piece& block : stage.blocks)
            Create(game::asset::obj_block_cement, block.x, block.y);
        for (const Piece& piece : stage.ladders)
            Create(game::asset::obj_ladder_cement, piece.x, piece.y);
        std::vector<CInstance*> players = InstancesOf(stage.player);
        if (players.size() != 1)
            return nullptr;
        CInstance* player = players[0];
        game::Context::SetGlobal(game::GLOBAL_dev_desktop, stage.desktop ? 1 : 0);
        game::Context::SetGlobal(game::GLOBAL_dev_phone, stage.desktop ? 0 : 1);
        SetVar(player, game::VAR_x, stage.playerX);
        SetVar(player, game::VAR_y, stage.playerY);
        SetVar(player, game::VAR_hspeed, 0);
        SetVar(player, game::VAR_vspeed, 0);
        // A touch player aims where the test says, to the right until then
        // (the desktop's mouse aimed him so far).
        if (!stage.desktop)
            game::Context::SetSlot(player, game::SLOT_actual_angle, 0);
        return player;
    }
};

/// Sets a variable slot of `instance`.
inline void SetSlot(CInstance* instance, int32_t slot, double value)
{
    game::Context::SetSlot(instance, slot, value);
}

/// How many live instances of exactly `object` the room has.
inline size_t Count(int32_t object)
{
    return InstancesOf(object).size();
}

/// True while `sound` plays, as the game's audio_is_playing answers it
/// (called as `any`).
inline bool Playing(CInstance* any, int32_t sound)
{
    return Truthy(game::Context(any, any).Call(game::BI_audio_is_playing, sound));
}

} // namespace test
