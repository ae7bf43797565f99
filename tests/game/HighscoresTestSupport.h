// Helpers of the name-entry, high-score table and clear-screen tests: the
// two high-score lists set from a table of places, and the places read
// back from the lists and from "settings.ini".
#pragma once

#include "Files/Exec/Exec_Game.h"
#include "game/Game_Names.h"
#include "game/Game_Slots.h"
#include "tests/game/MenuTestSupport.h"
#include "tests/game/ShellTestSupport.h"

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

/// One place of the high scores: the name and the score.
using Place = std::pair<std::string, double>;

/// Replaces both lists with `places` (best first), as start-up would have
/// read them.
inline void SetHighscores(const std::vector<Place>& places)
{
    game::Context c(nullptr, nullptr);
    game::Value names = game::Value::CopyOf(game::Context::Global(game::GLOBAL_highscores_names));
    game::Value scores = game::Value::CopyOf(game::Context::Global(game::GLOBAL_highscores_scores));
    c.Call(game::BI_ds_list_clear, names);
    c.Call(game::BI_ds_list_clear, scores);
    for (const Place& place : places) {
        c.Call(game::BI_ds_list_add, names, place.first.c_str());
        c.Call(game::BI_ds_list_add, scores, place.second);
    }
}

/// Ten places: `best` first, the rest empty (score 0, name "").
inline std::vector<Place> TenPlaces(const std::vector<Place>& best)
{
    std::vector<Place> places = best;
    while (places.size() < 10)
        places.emplace_back("", 0);
    return places;
}

/// The places the two lists hold now.
inline std::vector<Place> Highscores()
{
    std::vector<std::string> names = ListOfGlobal(game::GLOBAL_highscores_names);
    std::vector<std::string> scores = ListOfGlobal(game::GLOBAL_highscores_scores);
    std::vector<Place> places;
    for (size_t i = 0; i < names.size() && i < scores.size(); i++)
        places.emplace_back(names[i], std::stod(scores[i]));
    return places;
}

/// The ten places of "settings.ini" [highscores]; a missing key reads as
/// the name "<missing>" or the score -1.
inline std::vector<Place> StoredHighscores()
{
    std::vector<Place> places;
    for (int i = 0; i < 10; i++) {
        std::string place = std::to_string(i);
        std::string score = SettingsKey("highscores", ("score_" + place).c_str());
        places.emplace_back(SettingsKey("highscores", ("name_" + place).c_str()),
                            score == "<missing>" ? -1 : std::stod(score));
    }
    return places;
}

/// A game run whose high scores are `table` from start-up on, walked
/// across rooms: the walk's body sees every step, whatever the room.
class HighscoreRun : public ScreenRun
{
protected:
    std::vector<Place> table = TenPlaces({{"BBB", 120}, {"AAA", 74}});

    void SetUp() override
    {
        ScreenRun::SetUp();
        onStartUp = [this] { SetHighscores(table); };
    }

    /// Plays with the menu stack replaced by `stack` at start-up; calls
    /// `body(n)` at the start of every step n = 0, 1, ... after that until
    /// it answers true (or 20 seconds have passed: a failure).
    void Walk(const std::vector<double>& stack, const std::function<bool(int)>& body)
    {
        bool stackSet = false, finished = false;
        int n = 0;
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int code = Play([&] {
            if (!stackSet && CurrentRoomIndex == game::asset::rm_setup) {
                stackSet = true;
                SetMenuStack(stack);
                onStartUp();
                return;
            }
            if (stackSet && !finished && body(n++))
                finished = true;
            if (finished || std::chrono::steady_clock::now() > limit)
                MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(finished) << "the walk did not finish";
    }
};

} // namespace test
