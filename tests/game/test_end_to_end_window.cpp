// The same kept input script played twice: headless, then in the game's
// real window on a private X server (Xvfb). Both games go the same way,
// room for room, to the same result and the same stored high scores. The
// windowed game saves a frame of the menu, of the level in play, of the
// score screen and of the high-score table; with BRIMBOLT_DOCS_SHOTS set to
// a folder the four are copied there (the pictures in docs/ are made so).
#include "Host/Window/Window_Host.h"
#include "TestSupport.h"
#include "VirtualDisplay.h"
#include "tests/game/EndToEndTestSupport.h"
#include "tests/game/ShotTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// The session-bus library that SDL's video start-up loads keeps a buffer
// for the life of the process; it is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

// The frames saved, by the mark of the script they are taken at.
const std::map<std::string, std::string> SHOTS = {
    {"menu", "menu.png"}, {"play", "level.png"}, {"buttons", "score.png"}, {"table", "highscores.png"}};

class EndToEndWindow : public test::GameRun
{
protected:
    void TearDown() override
    {
        test::FrameShot::Remove();
        GameRun::TearDown();
    }

    test::ScriptGame PlayHere(const std::string& record, const std::function<void(const std::string&)>& atMark = {})
    {
        return test::PlayInputScript([&](std::function<void()> onStep,
                                         const std::vector<std::string>& arguments) { return Play(onStep, arguments); },
                                     dir.File(record), atMark);
    }
};

TEST_F(EndToEndWindow, TheScriptPlaysTheSameGameInAWindow)
{
    if (!test::OnPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    const test::ScriptGame quiet = PlayHere("headless.rec");
    ASSERT_EQ(quiet.code, 0);

    ASSERT_TRUE(test::SharedXServer::Start()) << "Xvfb did not start";
    HostDisplay_UseSystem();
    headless = false;
    const test::ScriptGame shown = PlayHere("window.rec", [](const std::string& mark) {
        test::FrameShot::Install();
        if (auto shot = SHOTS.find(mark); shot != SHOTS.end())
            test::FrameShot::Request(shot->second);
    });
    EXPECT_EQ(shown.code, 0);

    EXPECT_EQ(shown.rooms, quiet.rooms);
    EXPECT_GT(shown.kills, 0);
    EXPECT_EQ(shown.time, quiet.time);
    EXPECT_EQ(shown.kills, quiet.kills);
    EXPECT_EQ(shown.final, quiet.final);
    ASSERT_EQ(shown.points.size(), quiet.points.size());
    for (const auto& [mark, point] : quiet.points) {
        SCOPED_TRACE(mark);
        const test::ScriptPoint& other = shown.points.at(mark);
        EXPECT_EQ(other.room, point.room);
        EXPECT_EQ(other.stack, point.stack);
        EXPECT_EQ(other.stored, point.stored);
        EXPECT_EQ(other.lines, point.lines);
    }

    // Each frame is a picture of the window's size, not one flat colour.
    const char* docs = std::getenv("BRIMBOLT_DOCS_SHOTS");
    for (const auto& [mark, name] : SHOTS) {
        SCOPED_TRACE(name);
        const std::string shot = test::FindFile(dir.File("data"), name);
        ASSERT_FALSE(shot.empty()) << "screen_save wrote no " << name;
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = test::DecodeImageFile(shot, &width, &height);
        ASSERT_FALSE(pixels.empty());
        EXPECT_GE(width, 640);
        EXPECT_GE(height, 360);
        const std::set<uint32_t> colours(pixels.begin(), pixels.end());
        EXPECT_GT(colours.size(), 8u);
        if (docs != nullptr)
            std::filesystem::copy_file(shot, std::filesystem::path(docs) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
