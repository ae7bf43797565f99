// The whole game from its kept input script, headless: a first start, the
// splash screen, a level the player dies in, the score screen, a typed name,
// the high-score table and its clearing, with settings.ini [highscores]
// checked at each point. The generator is seeded as the splash screen
// opens, so every run of the script plays the same game.
#include "tests/game/EndToEndTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using game::Context;
namespace asset = game::asset;
using test::Place;

const char* const NAME = "Vex \"7\"";

class EndToEnd : public test::GameRun
{
};

TEST_F(EndToEnd, AGameFromStartToClearedScores)
{
    test::ScriptGame game =
        test::PlayInputScript([&](std::function<void()> onStep,
                                  const std::vector<std::string>& arguments) { return Play(onStep, arguments); },
                              dir.File("game.rec"));
    EXPECT_EQ(game.code, 0);
    const std::vector<double> rooms = {asset::rm_setup,      asset::rm_splash, asset::lvl_cement,    asset::rm_score,
                                       asset::rm_highscores, asset::rm_clear,  asset::rm_highscores, asset::rm_score};
    ASSERT_EQ(game.rooms, rooms);
    const std::vector<Place> empty = test::TenPlaces({});
    auto& points = game.points;
    using Point = test::ScriptPoint;

    // A first start: the file holds ten empty places.
    EXPECT_EQ(points["start"].stored, empty);
    EXPECT_EQ(points["level"].stored, empty);

    // The player died having killed, so his score earns the first place.
    EXPECT_GT(game.kills, 0);
    EXPECT_GT(game.final, 0);
    const Point& entry = points["entry"];
    EXPECT_EQ(entry.room, asset::rm_score);
    EXPECT_EQ(entry.stack, std::vector<double>{asset::rm_score});
    EXPECT_TRUE(entry.entry) << "the name entry waits";
    EXPECT_FALSE(entry.buttons);
    EXPECT_EQ(entry.stored, empty);

    // Enter stored the typed name, quotes and all, in the lists and the file.
    const std::vector<Place> first = test::TenPlaces({{NAME, game.final}});
    const Point& buttons = points["buttons"];
    EXPECT_FALSE(buttons.entry);
    EXPECT_TRUE(buttons.buttons);
    EXPECT_EQ(buttons.lists, first);
    EXPECT_EQ(buttons.stored, first);

    // The table over the kept score screen shows the one line.
    const Point& table = points["table"];
    EXPECT_EQ(table.room, asset::rm_highscores);
    EXPECT_EQ(table.stack, (std::vector<double>{asset::rm_score, asset::rm_highscores}));
    EXPECT_EQ(table.title, "Local Highscores");
    // The final score is a whole number (rounded).
    const std::string line = std::string(NAME) + " - " + std::to_string(static_cast<int>(game.final));
    EXPECT_EQ(table.lines, (std::vector<std::string>{"Back", line, "Reset"}));
    EXPECT_EQ(table.stored, first);

    // The question changes nothing yet.
    const Point& question = points["question"];
    EXPECT_EQ(question.room, asset::rm_clear);
    EXPECT_EQ(question.stored, first);

    // Reset: ten empty places in the lists and the file, the table again.
    const Point& cleared = points["cleared"];
    EXPECT_EQ(cleared.room, asset::rm_highscores);
    EXPECT_EQ(cleared.stack, (std::vector<double>{asset::rm_score, asset::rm_highscores}));
    EXPECT_EQ(cleared.lists, empty);
    EXPECT_EQ(cleared.stored, empty);
    EXPECT_EQ(cleared.title, "No Local Highscores");
    EXPECT_EQ(cleared.lines, std::vector<std::string>{"Back"});

    // Back on the same score screen, the game's result kept.
    const Point& back = points["back"];
    EXPECT_EQ(back.room, asset::rm_score);
    EXPECT_EQ(back.stack, std::vector<double>{asset::rm_score});
    EXPECT_EQ(back.scoreScreen, entry.scoreScreen);
    EXPECT_TRUE(back.buttons);
    EXPECT_EQ(back.stored, empty);
}

} // namespace
