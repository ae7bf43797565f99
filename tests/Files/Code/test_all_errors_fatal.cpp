// The AllErrorsFatal game option: read from the game data, it turns every
// error that would let the game go on into one that ends it.
#include "Files/Code/Code_Error.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Platform/RunState.h"

#include "TestSupport.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

writer::GameBuilder GameWithOption(bool allErrorsFatal)
{
    writer::GameBuilder game;
    if (allErrorsFatal)
        game.options.flags |= OPTION_ALL_ERRORS_FATAL;
    else
        game.options.flags &= ~static_cast<uint32_t>(OPTION_ALL_ERRORS_FATAL);
    return game;
}

// Loaded through the real loader, the option reaches the error path.
TEST(AllErrorsFatal, TheOptionOfTheGameDataDecidesWhetherAnErrorEndsTheGame)
{
    for (bool option : {false, true}) {
        SCOPED_TRACE(option ? "with the option" : "without it");
        test::LoadedGame game(GameWithOption(option).Build());
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
        QuitPosted = false;

        ReportError("Cannot apply sqrt to negative number.", false);

        ASSERT_EQ(game.dialogs.codeErrors.size(), 1u);
        EXPECT_EQ(game.dialogs.codeErrors[0].ignoreAllowed, !option) << "no ignore choice when fatal";
        EXPECT_EQ(ScriptError.FatalErrorSeen, option);
        EXPECT_EQ(MainLoop.PendingRoom == PENDING_ROOM_ABORT, option);
        EXPECT_EQ(QuitPosted, option);
        QuitPosted = false;
    }
}

// As a process: the game's step reports a non-fatal error every step and
// ends the game at the fifth. Without the option all five steps run and the
// run ends well; with it the first error ends the game, and the process
// exits with the fatal-error code.
TEST(AllErrorsFatal, AsAProcessTheFirstErrorEndsTheGame)
{
    for (bool option : {false, true}) {
        SCOPED_TRACE(option ? "with the option" : "without it");
        writer::GameBuilder game = GameWithOption(option);
        writer::ObjectRecord stepper;
        stepper.name = "obj_stepper";
        writer::ObjectEventRecord step;
        step.type = 3; // the step event (number 0), running compiled routine 0
        stepper.events = {step};
        game.objects = {stepper};
        game.rooms[0].instances = {writer::RoomInstanceEntry{}}; // of object 0
        test::TempDir dir;
        test::WriteBytes(dir.File("game.win"), game.Build());

        int status = test::RunProgram(ERROR_FIXTURE_PROGRAM,
                                      {"-headless", "-game", dir.File("game.win"), "-output", dir.File("out.txt")},
                                      {"ERROR_FIXTURE_LOG=" + dir.File("steps.txt")}, dir.File("stderr.txt"));

        EXPECT_EQ(status, option ? FATAL_ERROR_EXIT_CODE : 0);
        EXPECT_EQ(test::ReadFile(dir.File("steps.txt")), option ? "1\n" : "5\n");
        std::string output = test::ReadFile(dir.File("out.txt"));
        size_t shown = 0;
        for (size_t at = output.find("ERROR!!! :: "); at != std::string::npos; at = output.find("ERROR!!! :: ", at + 1))
            shown++;
        EXPECT_EQ(shown, option ? 1u : 5u) << output;
        // Headless, the error that ends the game is also said on standard
        // error; errors the game ignores are not.
        std::string errors = test::ReadFile(dir.File("stderr.txt"));
        EXPECT_EQ(errors.find("Code Error:") != std::string::npos, option) << errors;
    }
}

} // namespace
