// Helpers of the score-screen tests: a headless run that starts at the
// score screen with the survival time and kills the test gives, and the
// screen's buttons.
#pragma once

#include "Files/Exec/Exec_Game.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/GameRunSupport.h"
#include "tests/game/ShellTestSupport.h"

#include <chrono>
#include <functional>
#include <vector>

namespace test {

/// The three buttons of the score screen (null while one is missing).
struct ScoreButtons
{
    CInstance* highscores;
    CInstance* play;
    CInstance* end;

    static ScoreButtons Find()
    {
        return {FirstInstanceOf(game::asset::obj_score_highscores), FirstInstanceOf(game::asset::obj_score_play),
                FirstInstanceOf(game::asset::obj_score_end)};
    }
    bool All() const { return highscores != nullptr && play != nullptr && end != nullptr; }
    bool None() const { return highscores == nullptr && play == nullptr && end == nullptr; }
};

/// A built-in variable of view 0.
inline double ViewOf(CInstance* instance, const BoundName& variable)
{
    return game::Context(instance, instance).GetReal(variable, 0);
}

/// A game that starts at the score screen, the end of a game that lasted
/// `time` seconds with `kills` demons killed.
class ScoreRun : public GameRun
{
protected:
    double time = 0;
    double kills = 0;
    /// Runs at start-up, after the time and the kills are set.
    std::function<void()> onStartUp;

    /// Plays from the score screen: from the step in which the score room
    /// is first current, calls `body(screen, n)` at the start of step
    /// n = 0, 1, ... (the screen null while the room is another), until it
    /// answers true, the game ends by itself, or 20 seconds pass (a
    /// failure). Answers the number of steps the body saw.
    int Walk(const std::function<bool(CInstance*, int)>& body)
    {
        bool started = false, finished = false, stackSet = false;
        int n = 0;
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int code = Play([&] {
            if (!stackSet && CurrentRoomIndex == game::asset::rm_setup) {
                stackSet = true;
                SetMenuStack({game::asset::rm_score});
                game::Context::SetGlobal(game::GLOBAL_time, time);
                game::Context::SetGlobal(game::GLOBAL_kills, kills);
                if (onStartUp)
                    onStartUp();
            }
            started = started || CurrentRoomIndex == game::asset::rm_score;
            CInstance* screen =
                CurrentRoomIndex == game::asset::rm_score ? FirstInstanceOf(game::asset::obj_score) : nullptr;
            if (started && !finished && body(screen, n++))
                finished = true;
            bool late = std::chrono::steady_clock::now() > limit;
            EXPECT_FALSE(late) << "the walk did not end";
            if (finished || late)
                MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(started) << "the score room was never entered";
        return n;
    }

    /// Plays until the buttons exist (the step after they were made), then
    /// hands over to `body(screen, n)` with n counted from that step.
    int WalkWithButtons(const std::function<bool(CInstance*, int)>& body)
    {
        int from = -1;
        return Walk([&](CInstance* screen, int n) {
            if (from < 0) {
                if (!ScoreButtons::Find().All())
                    return false;
                from = n;
            }
            return body(screen, n - from);
        });
    }
};

} // namespace test
