// Finding the game data, the files beside it, and the prepare chain.
#include "Files/Code/Code_Value.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/IO/IO_Ini.h"
#include "Files/IO/IO_OptionsIni.h"
#include "Files/Runner/Runner_Prepare.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Platform/RunState.h"
#include "RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using test::LoadedGame;

// Built from a GameBuilder with nothing set. Separate calls give files of the same length, which
// lets a test compare a logged size with that of a second build.
std::vector<uint8_t> MinimalGame()
{
    return writer::GameBuilder{}.Build();
}

TEST(RunnerLoadGame, EmbeddedDataNeedsNoFileAndLooksBesideTheProgram)
{
    // Bytes handed to the constructor serve as the embedded game data, so this test writes no file
    // to its folder. The other tests leave them out or write a game file themselves.
    LoadedGame game(MinimalGame());
    ASSERT_TRUE(game.Load());
    std::string program = game.folder.File("brimbolt");
    EXPECT_EQ(RunSettings.GameFilePath, program);
    EXPECT_TRUE(game.Logged("Checking if INIFile " + game.folder.File("options.ini") + " Exists\n"));
    EXPECT_TRUE(game.Logged("!!!!No INI File "));
    // The log names the program as the file being read even though the bytes come from memory. The
    // missing "Loaded File" line is what tells the two cases apart.
    EXPECT_TRUE(game.Logged("Reading File " + program + "\n"));
    EXPECT_FALSE(game.Logged("Loaded File")) << "no file is read for embedded data";
    EXPECT_EQ(GameData.Size(), game.File().size());
    EXPECT_NE(GameData.Base(), game.File().data()) << "the load works on a copy";
}

TEST(RunnerLoadGame, TheFirstLoadsGameFileIsKeptAcrossLaterLoads)
{
    LoadedGame game;
    // Asked before the first Load, because that load is what fills the path in.
    EXPECT_EQ(Storage_FirstGamePath(), "") << "no load yet";
    const std::string first = game.folder.File("first.win");
    const std::string other = game.folder.File("other.win");
    test::WriteBytes(first, MinimalGame());
    test::WriteBytes(other, MinimalGame());
    RunSettings.GameFilePath = first;
    ASSERT_TRUE(game.Load());
    EXPECT_EQ(Storage_FirstGamePath(), first);

    // Another game played afterwards does not replace it.
    RunSettings.GameFilePath = other;
    ASSERT_TRUE(game.Load());
    // Shows that the second load really read other.win. Without this check, an unchanged first
    // path could also mean that the second load did nothing.
    EXPECT_TRUE(game.Logged("Loaded File " + other));
    EXPECT_EQ(Storage_FirstGamePath(), first);
}

TEST(RunnerLoadGame, ReadsTheFileNamedOnTheCommandLine)
{
    LoadedGame game;
    std::string path = game.folder.File("other.win");
    test::WriteBytes(path, MinimalGame());
    RunSettings.GameFilePath = path;
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_TRUE(game.Logged("RunnerLoadGame() - " + path + "\n"));
    EXPECT_TRUE(game.Logged("Loaded File " + path + "(" + std::to_string(MinimalGame().size()) + ")\n"));
    EXPECT_TRUE(game.Logged("IFF wad found\n"));
    EXPECT_EQ(GameHeader.gameName, "Brimbolt");
}

TEST(RunnerLoadGame, ReadsDataWinBesideTheProgram)
{
    LoadedGame game;
    test::WriteBytes(game.folder.File("data.win"), MinimalGame());
    // Asked before the load, while no game file has been named. LoadAll then stores the same path
    // in GameFilePath, as the last check shows.
    EXPECT_EQ(Runner_DefaultGameFile(), game.folder.File("data.win"));
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_EQ(RunSettings.GameFilePath, game.folder.File("data.win"));
}

// ChooseTheFile takes no arguments, so a test passes it the path through this global and must set
// it before loading.
std::string g_chosen;
std::optional<std::string> ChooseTheFile()
{
    return g_chosen;
}
// An empty optional stands for a dialog closed without a choice.
std::optional<std::string> Cancel()
{
    return std::nullopt;
}

TEST(RunnerLoadGame, AsksForTheFileWhenThereIsNone)
{
    LoadedGame game;
    // The name differs from data.win, so the search beside the program does not find the file and
    // the load has to ask for it.
    g_chosen = game.folder.File("picked.win");
    test::WriteBytes(g_chosen, MinimalGame());
    Dialogs_SetFileChooser(ChooseTheFile);
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    EXPECT_EQ(RunSettings.GameFilePath, g_chosen);
}

TEST(RunnerLoadGame, ACancelledChoiceEndsTheGameOfARunStartedByAnother)
{
    LoadedGame game;
    Dialogs_SetFileChooser(Cancel);
    // With ReturnOnExit set, a load without game data returns false and leaves the end of the game
    // as the pending room. Without it the process exits, as the death test below expects.
    RunChain.ReturnOnExit = true;
    EXPECT_FALSE(game.Load());
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_END_GAME);
}

TEST(RunnerLoadGameDeathTest, NoGameDataEndsTheProcessWithCodeOne)
{
    // The block runs in a child process. If Load came back, std::exit(0) would end the child with
    // code 0 and fail the check for code 1, so a load that returns cannot pass unnoticed.
    EXPECT_EXIT(
        {
            LoadedGame game;
            RunSettings.GameFilePath = game.folder.File("missing.win");
            game.Load();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "");
    // The second way to have no game data: no path is named and the chooser is cancelled. It must
    // end with the same exit code as a named file that is missing.
    EXPECT_EXIT(
        {
            LoadedGame game;
            Dialogs_SetFileChooser(Cancel);
            game.Load();
            std::exit(0);
        },
        testing::ExitedWithCode(1), "");
}

using test::EnvironmentValue;

// The dialog runs zenity from the PATH with an argument vector: what it
// prints is taken as the path, shell characters and all.
class FakeZenity
{
public:
    // Puts a folder holding an executable script named zenity at the front of PATH, so that it is
    // found before an installed one. The old PATH stays behind it, which keeps other commands
    // within the script's reach. The script body runs under sh and plays the part of the dialog.
    explicit FakeZenity(const std::string& script)
        : m_path("PATH", (m_folder.Path().string() + ":" + EnvironmentValue("PATH").value_or("")).c_str()),
          m_display("DISPLAY", ":0")
    {
        std::string path = m_folder.File("zenity");
        std::string text = "#!/bin/sh\n" + script;
        test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        // The file has to be executable, or the search along PATH could not start it.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string File(const char* name) const { return m_folder.File(name); }

private:
    // Must stay the first member. Members are initialised in the order of declaration and m_path
    // reads this folder's path. They are destroyed in reverse, so PATH is put back before the
    // folder goes.
    test::TempDir m_folder;
    test::ScopedEnvironment m_path;
    test::ScopedEnvironment m_display;
};

TEST(ChooseGameFile, RunsZenityWithAnArgumentVector)
{
    // Taken before any fake exists, for comparison after the inner block has destroyed them.
    const std::optional<std::string> display = EnvironmentValue("DISPLAY");
    const std::optional<std::string> path = EnvironmentValue("PATH");
    {
        test::TempDir folder;
        // The script writes each argument it receives on a line of its own to the args file, then
        // prints the chosen path. That path holds a space, a semicolon and a command substitution,
        // which a shell would split or run. It must come back unchanged, without the newline that
        // ends the output.
        FakeZenity zenity("printf '%s\\n' \"$@\" > '" + folder.File("args") +
                          "'\n"
                          "printf '%s\\n' '/games/my game;$(touch x).win'\n");
        bool shown = false;
        EXPECT_EQ(ChooseGameFile(&shown), std::optional<std::string>("/games/my game;$(touch x).win"));
        EXPECT_TRUE(shown);
        // Two lines mean two arguments. The filter holds spaces, a bar and a star, and a shell
        // given it unquoted would have split it, started a pipe and expanded the star.
        EXPECT_EQ(test::ReadFile(folder.File("args")), "--file-selection\n--file-filter=All Files (*.*) | *\n");

        // Built while the first fake is still alive, so its folder goes in front of the first one
        // on PATH and this script is the one that runs. It is also destroyed first, which unwinds
        // PATH in the right order.
        FakeZenity cancel("exit 1\n");
        EXPECT_EQ(ChooseGameFile(&shown), std::nullopt);
        EXPECT_TRUE(shown) << "a cancelled dialog was shown";
        // The result is nullopt here just as after a cancel, so the shown flag is what separates a
        // dialog that was refused from one that was closed. The setting is global and is put back
        // by hand below.
        RunSettings.HeadlessNoDialogs = true;
        EXPECT_EQ(ChooseGameFile(&shown), std::nullopt) << "a run without dialogs never asks";
        EXPECT_FALSE(shown);
        RunSettings.HeadlessNoDialogs = false;
    }
    // The fake's display and folder are gone again.
    EXPECT_EQ(EnvironmentValue("DISPLAY"), display);
    EXPECT_EQ(EnvironmentValue("PATH"), path);
}

TEST(RunnerLoadGame, NoGameDataIsShownByName)
{
    LoadedGame game;
    // Keeps the failing load inside this process, so that its log and message box can be examined
    // afterwards.
    RunChain.ReturnOnExit = true;
    std::string missing = game.folder.File("missing.win");
    RunSettings.GameFilePath = missing;
    EXPECT_FALSE(game.Load());
    EXPECT_TRUE(game.Logged("FAILED to load File " + missing + "\n"));
    ASSERT_EQ(game.dialogs.messageBoxes.size(), 1u);
    EXPECT_NE(game.dialogs.messageBoxes[0].find("Unable to find game!!: " + missing), std::string::npos);
}

TEST(RunnerLoadGame, TheOptionsFileTurnsDebuggingAndTracingOn)
{
    struct Case
    {
        const char* text;
        bool debug;
        uint32_t flags;
        bool trace;
    };
    // Debug=1 sets both DebugMode and the flags value 2. The second row has CRLF line ends, blanks
    // around the equals sign and a quoted 0. In the third, Debug stands before any section and in
    // another one, so neither counts. The fourth starts with a UTF-8 byte order mark, which must
    // be skipped for [DEFAULT] to be recognised, and has a comment after the value.
    const Case cases[] = {
        {"[DEFAULT]\nDebug=1\nTrace=1\n", true, 2, true},
        {"[DEFAULT]\r\nDebug = \"0\"\r\nTrace=0\r\n", false, 0, false},
        {"Debug=1\n[OTHER]\nDebug=1\n", false, 0, false},
        {"\xEF\xBB\xBF[DEFAULT]\nDebug=1 ; on\n", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new LoadedGame for each row gives it a folder of its own, with its own game and
        // options files.
        LoadedGame game;
        test::WriteBytes(game.folder.File("data.win"), MinimalGame());
        std::string text = c.text;
        test::WriteBytes(game.folder.File("options.ini"), std::vector<uint8_t>(text.begin(), text.end()));
        ASSERT_TRUE(game.Load());
        EXPECT_TRUE(OptionsIni.present);
        EXPECT_EQ(RunSettings.DebugMode, c.debug);
        EXPECT_EQ(RunSettings.DebugFlags, c.flags);
        EXPECT_EQ(RunSettings.TraceMode, c.trace);
    }
}

TEST(OptionsIni, ReadsSectionsKeysQuotesAndCommentsAsAnIniFile)
{
    // A key before the first header belongs to no later section. The header without a closing
    // bracket opens no section, and LOST after it is not filed under the section before it either,
    // so reading it there gives the default -1.
    OptionsIniRecord ini = OptionsIni_FromText("ignored=1\n"
                                               "[IO_VIRTUAL_BUTTONS]\n"
                                               "NUM_BUTTONS=2 # two\n"
                                               "TEXTURE = 'pad.png'   \n"
                                               "; comment=3\n"
                                               "EMPTY=\n"
                                               "X=\"  10  \" trailing\n"
                                               "X=11\n"
                                               "[unclosed\n"
                                               "LOST=1\n");
    ASSERT_NE(ini.file, nullptr);
    EXPECT_FALSE(ini.file->HasSection("unclosed"));
    EXPECT_EQ(OptionsIni_Find(ini, "IO_VIRTUAL_BUTTONS", "ignored"), nullptr);
    EXPECT_STREQ(OptionsIni_Find(ini, "IO_VIRTUAL_BUTTONS", "NUM_BUTTONS"), "2");
    EXPECT_STREQ(OptionsIni_Find(ini, "IO_VIRTUAL_BUTTONS", "TEXTURE"), "pad.png");
    EXPECT_EQ(OptionsIni_Find(ini, "IO_VIRTUAL_BUTTONS", "comment"), nullptr);
    EXPECT_EQ(OptionsIni_Find(ini, "IO_VIRTUAL_BUTTONS", "EMPTY"), nullptr) << "a key without a value is dropped";
    EXPECT_STREQ(OptionsIni_Find(ini, "IO_VIRTUAL_BUTTONS", "X"), "11") << "the last one counts";
    EXPECT_EQ(OptionsIni_ReadInt(ini, "IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", -1), 2);
    EXPECT_EQ(OptionsIni_ReadInt(ini, "IO_VIRTUAL_BUTTONS", "LOST", -1), -1);
    OptionsIniRecord quoted = OptionsIni_FromText("[A]\nK=\"  v  \"\n");
    // The quotes keep the two blanks in front of v, while the two behind it are trimmed.
    EXPECT_STREQ(OptionsIni_Find(quoted, "A", "K"), "  v") << "inside quotes too";
    EXPECT_EQ(OptionsIni_Find(OptionsIniRecord{}, "A", "K"), nullptr) << "no file, no keys";
}

TEST(RunnerLoadGame, ReadsTheDebugInformationFileBesideTheGameFile)
{
    LoadedGame game;
    std::string path = game.folder.File("game.win");
    test::WriteBytes(path, MinimalGame());
    // Asking for a chunk again returns the same body, so each chunk here holds two words. DBGI is
    // 8 bytes long and its first word is left out, which gives a length of 4 with the offset at
    // 0xAB. In INST the first word, 2, is the count and the offset points at 0xCD.
    writer::Container debug;
    debug.Chunk("DBGI").U32(1);
    debug.Chunk("DBGI").U32(0xAB);
    debug.Chunk("INST").U32(2);
    debug.Chunk("INST").U32(0xCD);
    // The name is that of the game file with its extension replaced: game.win leads to
    // game.qrdebug.
    test::WriteBytes(game.folder.File("game.qrdebug"), debug.Finish());
    RunSettings.GameFilePath = path;
    ASSERT_TRUE(game.Load());
    ASSERT_TRUE(DebugInfo.present);
    EXPECT_EQ(DebugInfo.dbgiLength, 4u);
    EXPECT_EQ(test::ReadU32(DebugInfo.data.data(), DebugInfo.dbgiOffset), 0xABu) << "kept from the second word";
    EXPECT_EQ(DebugInfo.instCount, 2u);
    EXPECT_EQ(test::ReadU32(DebugInfo.data.data(), DebugInfo.instOffset), 0xCDu);
    EXPECT_TRUE(game.Logged("Process Chunk: DBGI   8\n"));
}

TEST(PrepareResources, RunsTheChainInOrderAndDefinesTheOptionsConstants)
{
    writer::GameBuilder builder;
    builder.options.constants = {{"VersionMajor", "2"}, {"MY_CONSTANT", "12"}};
    LoadedGame game(builder.Build());
    RunSettings.NoAudio = true; // the sound step opens no device here
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    // Drops what loading wrote, so that the exact comparison below covers the prepare chain alone.
    game.consoles.debug.text.clear();
    ASSERT_TRUE(PrepareResources());
    // The whole text is compared, so a step that is missing, added or moved fails the test. The
    // builder was given no objects, hence the count of 0.
    EXPECT_EQ(game.consoles.debug.text,
              "Extension_Prepare() \nCode_Constant_Prepare() \nScript_Prepare() \n"
              "TimeLine_Prepare() \nObject_Prepare() \nPreparing 0 objects:\nRoom_Prepare() \n"
              "Sound_Prepare() \n"
              "InitGraphics() \nFinished PrepareGame() \n");
    ScriptValue* value = Code_Constant_Find("MY_CONSTANT");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->real, 12.0) << "the value text is read, not taken as 0";
}

TEST(PrepareResources, TheFirstFailureIsShownAndStopsTheChain)
{
    writer::GameBuilder builder;
    // The blanks keep this from being a constant's name, so the chain fails in its second step.
    builder.options.constants = {{"not a name", "1"}};
    LoadedGame game(builder.Build());
    // A hook that does nothing takes the constant code's own message. It is removed straight after
    // the call, so later tests do not inherit it.
    Code_Constant_SetMessageHook([](const char*) {});
    ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    game.consoles.debug.text.clear();
    EXPECT_FALSE(PrepareResources());
    Code_Constant_SetMessageHook(nullptr);
    // The log ends with the failing step: Script_Prepare was not reached.
    EXPECT_EQ(game.consoles.debug.text, "Extension_Prepare() \nCode_Constant_Prepare() \n");
    ASSERT_EQ(game.dialogs.messageBoxes.size(), 1u);
    EXPECT_NE(game.dialogs.messageBoxes[0].find("Failed to define the constants."), std::string::npos);
}

TEST(StartGraphics, TheDeviceOptionsComeFromTheGameOptionsNotTheHeader)
{
    // Both records are global. RunSettings is put back from this copy and GameOptions by
    // Option_Init, so later tests do not see the changes.
    const RunSettingsRecord saved = RunSettings;
    GameOptions.FullScreen = false;
    RunSettings.SoftwareDevice = false;
    // The result is a set of bits: 0 with neither setting, then the full screen bit, then both
    // bits combined.
    EXPECT_EQ(Runner_DeviceOptions(), 0u);
    GameOptions.FullScreen = true;
    EXPECT_EQ(Runner_DeviceOptions(), static_cast<uint32_t>(GR_OPTION_FULLSCREEN));
    RunSettings.SoftwareDevice = true;
    EXPECT_EQ(Runner_DeviceOptions(),
              static_cast<uint32_t>(GR_OPTION_FULLSCREEN | GR_OPTION_SOFTWARE_VERTEX_PROCESSING));
    RunSettings = saved;
    Option_Init();
}

TEST(StartGraphics, DisplayModeCodesMapToModes)
{
    struct Case
    {
        int32_t depth, resolution, frequency;
        DisplayModeRequest expected;
    };
    // Each code is looked up on its own, and 0 gives -1 for its part. Codes 2, 4 and 3 give 32
    // bits, 1024 by 768 and 85. The last row uses 3, 7 and 6, each one above a code that works in
    // the row before, and gets -1 throughout.
    const Case cases[] = {
        {0, 0, 0, {-1, -1, -1, -1}},      {1, 1, 1, {320, 240, 60, 16}}, {2, 4, 3, {1024, 768, 85, 32}},
        {2, 6, 5, {1600, 1200, 120, 32}}, {3, 7, 6, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        GameOptions.ColourDepth = c.depth;
        GameOptions.Resolution = c.resolution;
        GameOptions.Frequency = c.frequency;
        DisplayModeRequest mode = Runner_DisplayModeFromOptions();
        EXPECT_EQ(mode.width, c.expected.width);
        EXPECT_EQ(mode.height, c.expected.height);
        EXPECT_EQ(mode.frequency, c.expected.frequency);
        EXPECT_EQ(mode.bits, c.expected.bits);
    }
    Option_Init();
}

} // namespace
