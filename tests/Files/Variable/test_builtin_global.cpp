/*
 * Checks the built-in variables that belong to the run and not to an instance, which is why each
 * read and write passes a null instance. A test either sets the runner's global state and reads it
 * back by variable name, or writes by name and looks at the state or a second read. That state
 * outlives a test, so the fixture clears part of it and some tests save and restore the rest by
 * hand.
 */
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Script_Main.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Storage/Storage_Folders.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using test::ReadReal;
using test::ReadText;
using test::WriteReal;
using test::WriteText;

class GlobalBuiltins : public testing::Test
{
protected:
    // Runs before the table member is destroyed, so the arguments, input and header are cleared
    // while the variables are still registered.
    void TearDown() override
    {
        ScriptArguments_Reset();
        IO_Clear();
        Header_Clear();
    }

    // Built anew for each test, so each one starts from the default run state; its destructor also
    // drops the service callbacks a test installed.
    test::BuiltinTable table;
};

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

TEST_F(GlobalBuiltins, ArgumentRegistersReadAndWriteWholeValuesAndElements)
{
    // The count is set by hand because no script call is running to provide it; reading an
    // argument beyond it raises an error.
    ScriptArguments.ArgumentCount = 2;
    ASSERT_TRUE(WriteText(nullptr, "argument0", "first"));
    EXPECT_EQ(ReadText(nullptr, "argument0"), "first");
    EXPECT_EQ(ReadText(nullptr, "argument", 0), "first") << "argument[0] is argument0";

    // The index means different things for the two names: with argument1 it selects an element
    // inside the register, with argument it selects the register itself.
    ASSERT_TRUE(WriteReal(nullptr, "argument1", 7, 2)) << "an index turns the register into an array";
    ASSERT_EQ(ScriptArguments.ArgumentRegisters[1].Kind(), VALUE_ARRAY);
    EXPECT_EQ(ReadReal(nullptr, "argument1", 2), 7.0);

    ASSERT_TRUE(WriteReal(nullptr, "argument", 9, 1));
    EXPECT_EQ(ReadReal(nullptr, "argument1"), 9.0) << "argument[i] replaces the whole register";
    EXPECT_EQ(ReadReal(nullptr, "argument_count"), 2.0);

    // Index 16 is the first one past the last register, 15, and the write lands in register 0.
    ASSERT_TRUE(WriteReal(nullptr, "argument", 4, 16));
    EXPECT_EQ(ScriptArguments.ArgumentRegisters[0].real, 4.0) << "a register beyond 15 is register 0";
    ASSERT_TRUE(WriteText(nullptr, "argument15", "last"));
    EXPECT_STREQ(ScriptArguments.ArgumentRegisters[15].str, "last");
}

TEST_F(GlobalBuiltins, ArgumentBeyondTheCountIsAFatalError)
{
    test::RunErrorCapture errors;
    ScriptArguments.ArgumentCount = 1;
    // Filled directly, so the read has something to find in a register that the count of 1 does
    // not cover.
    ScriptArguments.ArgumentRegisters[3] = MakeReal(33.0);
    EXPECT_EQ(ReadReal(nullptr, "argument", 3), 33.0) << "the register still reads as it stands";
    EXPECT_TRUE(errors.Saw("illegal access of argument, argument is not provided to script")) << errors.Reported();
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT) << "the game ends with the frame";

    // Emptied so that the next check can only be met by the error of the second read.
    errors.Clear();
    // A read has no fallback to register 0, unlike the write to index 16 in the test above.
    ScriptValue out = test::ReadVariable(nullptr, "argument", 40);
    EXPECT_EQ(out.Kind(), VALUE_UNDEFINED) << "there is no register 40";
    EXPECT_TRUE(errors.Saw("illegal access of argument"));
}

TEST_F(GlobalBuiltins, ArgumentRelativeFollowsTheActionFlag)
{
    EventDispatch.ActionRelative = true;
    EXPECT_EQ(ReadReal(nullptr, "argument_relative"), 1.0);
    EventDispatch.ActionRelative = false;
    EXPECT_EQ(ReadReal(nullptr, "argument_relative"), 0.0);
}

// ---------------------------------------------------------------------------
// Constants, the game and its folders
// ---------------------------------------------------------------------------

TEST_F(GlobalBuiltins, ConstantsExposedAsVariables)
{
    // Read as a raw value because ReadReal answers NaN for any kind but a Real, which would hide
    // the pointer's kind and handle.
    ScriptValue invalid = test::ReadVariable(nullptr, "pointer_invalid");
    EXPECT_EQ(invalid.Kind(), VALUE_PTR);
    EXPECT_EQ(invalid.handle, HANDLE_INVALID);
    ScriptValue null = test::ReadVariable(nullptr, "pointer_null");
    EXPECT_EQ(null.Kind(), VALUE_PTR);
    EXPECT_EQ(null.handle, HANDLE_NULL);
    EXPECT_EQ(test::ReadVariable(nullptr, "undefined").Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(ReadReal(nullptr, "secure_mode"), 0.0);
    EXPECT_EQ(ReadReal(nullptr, "webgl_enabled"), 1.0);
    EXPECT_EQ(ReadText(nullptr, "game_guid"), "<null>");
    EXPECT_EQ(ReadReal(nullptr, "os_type"), 6.0) << "os_linux";
    EXPECT_EQ(ReadReal(nullptr, "os_device"), -1.0);
    EXPECT_EQ(ReadReal(nullptr, "os_browser"), -1.0);
    EXPECT_EQ(ReadReal(nullptr, "os_version"), -1.0) << "no platform layer answers";
}

TEST_F(GlobalBuiltins, TheGameHeaderNamesTheGame)
{
    // The header stores the opposite of the variable: debuggerOff 0 reads as debug_mode 1.
    GameHeader.debuggerOff = 0;
    // Above 2147483647, the largest signed 32-bit value; read as signed it would come out as
    // -294967296.
    GameHeader.gameId = 4000000000u;
    GameHeader.gameName = "brimbolt";
    // Version 9 is the last that ignores displayName and gives a fixed text; from 10 on the
    // header's own name is used.
    GameHeader.formatVersion = 9;
    GameHeader.displayName = "Brimbolt";
    EXPECT_EQ(ReadReal(nullptr, "debug_mode"), 1.0);
    EXPECT_EQ(ReadReal(nullptr, "game_id"), 4000000000.0) << "read unsigned";
    EXPECT_EQ(ReadText(nullptr, "game_project_name"), "brimbolt");
    EXPECT_EQ(ReadText(nullptr, "game_display_name"), "Made with Kelvane: Torvik") << "before version 10";
    GameHeader.formatVersion = 10;
    EXPECT_EQ(ReadText(nullptr, "game_display_name"), "Brimbolt");
    GameHeader.debuggerOff = 1;
    EXPECT_EQ(ReadReal(nullptr, "debug_mode"), 0.0);
}

TEST_F(GlobalBuiltins, WorkingDirectoryIsTheGameFilesFolder)
{
    test::ConsoleCapture consoles;
    // The path is global, so it is put back at the end. The checks are EXPECTs, which let the test
    // run on to that line even when one fails.
    std::string savedPath = RunSettings.GameFilePath;
    EXPECT_EQ(ReadText(nullptr, "working_directory"), "<null>") << "before it is computed";

    // The folder is the path up to and including its last separator, so the trailing slash stays.
    RunSettings.GameFilePath = "/games/demo/data.win";
    InitWorkingDirectory();
    EXPECT_EQ(ReadText(nullptr, "working_directory"), "/games/demo/");
    EXPECT_NE(consoles.debug.text.find("####!!!!$$$$$$ pwd - /games/demo/\n"), std::string::npos);
    EXPECT_NE(consoles.debug.text.find(std::string(73, '#') + "\n"), std::string::npos);

    RunSettings.GameFilePath = "/elsewhere/data.win";
    InitWorkingDirectory();
    EXPECT_EQ(ReadText(nullptr, "working_directory"), "/games/demo/") << "computed once per run";

    // Forgets the computed folder; without this the next InitWorkingDirectory would keep
    // /games/demo/.
    BuiltinRunState_Reset();
    // Backslashes count as separators too, and are kept as they are.
    RunSettings.GameFilePath = "C:\\games\\demo\\data.win";
    InitWorkingDirectory();
    EXPECT_EQ(ReadText(nullptr, "working_directory"), "C:\\games\\demo\\");

    BuiltinRunState_Reset();
    RunSettings.GameFilePath = "data.win";
    InitWorkingDirectory();
    EXPECT_EQ(ReadText(nullptr, "working_directory"), "") << "a name without a folder";
    RunSettings.GameFilePath = savedPath;
}

TEST_F(GlobalBuiltins, ProgramDirectoryHasNoTrailingSeparator)
{
    // Storage_SetProgramPath changes state shared with other tests, so the old path is saved here
    // and set again at the end.
    std::string saved = GetProgramPath();
    Storage_SetProgramPath("/opt/brimbolt/bin/brimbolt");
    EXPECT_EQ(ReadText(nullptr, "program_directory"), "/opt/brimbolt/bin");
    // Both slashes before the file name go, not just one.
    Storage_SetProgramPath("/opt/brimbolt//brimbolt");
    EXPECT_EQ(ReadText(nullptr, "program_directory"), "/opt/brimbolt");
    Storage_SetProgramPath(saved);
}

TEST_F(GlobalBuiltins, TempDirectoryComesFromTheFileLayer)
{
    // With no tempFolder service installed the text is null, not empty.
    EXPECT_EQ(ReadText(nullptr, "temp_directory"), "<null>");
    BuiltinVariableServices.tempFolder = [] { return "/tmp/brimbolt-1/"; };
    EXPECT_EQ(ReadText(nullptr, "temp_directory"), "/tmp/brimbolt-1/");
}

// ---------------------------------------------------------------------------
// Score, captions, cursor
// ---------------------------------------------------------------------------

TEST_F(GlobalBuiltins, ScoreAndTheDisplayFlags)
{
    // A half rounds to the even neighbour: 10.5 gives 10 here, while 3.5 gives 4 for cursor_sprite
    // below.
    WriteReal(nullptr, "score", 10.5);
    EXPECT_EQ(ReadReal(nullptr, "score"), 10.0) << "halves to even";
    EXPECT_EQ(ReadReal(nullptr, "show_score"), 1.0);
    EXPECT_EQ(ReadReal(nullptr, "show_lives"), 0.0);

    EXPECT_FALSE(CaptionSettings.captionSet);
    WriteReal(nullptr, "show_lives", 1);
    EXPECT_FALSE(CaptionSettings.captionSet) << "only show_score marks the captions";
    // 0.5 rounds to 0, so this write turns the flag off and still marks the captions as set.
    WriteReal(nullptr, "show_score", 0.5);
    EXPECT_EQ(ReadReal(nullptr, "show_score"), 0.0);
    EXPECT_TRUE(CaptionSettings.captionSet);

    WriteReal(nullptr, "cursor_sprite", 3.5);
    EXPECT_EQ(ReadReal(nullptr, "cursor_sprite"), 4.0);
}

TEST_F(GlobalBuiltins, CaptionsKeepTheirOwnCopies)
{
    EXPECT_EQ(ReadText(nullptr, "caption_health"), "Health: ");
    EXPECT_EQ(ReadText(nullptr, "caption_score"), "<null>");

    // Written without the WriteText helper to make the lifetime plain: the value is released
    // before the read, so the caption must hold its own copy of the text.
    ScriptValue temporary = MakeString("Points: ");
    ASSERT_TRUE(SetVariable(nullptr, test::BuiltinId("caption_score"), ARRAY_NO_INDEX, &temporary));
    ReleaseValue(&temporary);
    EXPECT_EQ(ReadText(nullptr, "caption_score"), "Points: ");

    // A string value with a null text is accepted and replaces even the default caption with null.
    ScriptValue noText = MakeString(nullptr);
    ASSERT_TRUE(SetVariable(nullptr, test::BuiltinId("caption_health"), ARRAY_NO_INDEX, &noText));
    EXPECT_EQ(ReadText(nullptr, "caption_health"), "<null>");

    test::RunErrorCapture errors;
    // A number is not converted to text: the write answers false, the error names the variable and
    // the caption stays as it was.
    EXPECT_FALSE(WriteReal(nullptr, "caption_lives", 3));
    EXPECT_TRUE(errors.Saw("Variable caption_lives incorrect type expecting a String")) << errors.Reported();
    EXPECT_EQ(ReadText(nullptr, "caption_lives"), "<null>");
}

TEST_F(GlobalBuiltins, TheRunStateStartsFromItsDefaults)
{
    // These values all differ from the defaults, so the checks below can tell a reset from a write
    // that never happened.
    WriteReal(nullptr, "score", 50);
    WriteReal(nullptr, "lives", 2);
    WriteText(nullptr, "caption_lives", "Lives: ");
    ScriptArguments.ArgumentCount = 4;
    // The fixture has already registered the table once; registering again resets the run state as
    // well.
    RegisterBuiltinVariables();
    EXPECT_EQ(ReadReal(nullptr, "score"), 0.0);
    EXPECT_EQ(ReadReal(nullptr, "lives"), -1.0);
    EXPECT_EQ(ReadReal(nullptr, "health"), 100.0);
    EXPECT_EQ(ReadText(nullptr, "caption_lives"), "<null>");
    EXPECT_EQ(ReadReal(nullptr, "cursor_sprite"), -1.0);
    EXPECT_EQ(ReadReal(nullptr, "argument_count"), 0.0);
    EXPECT_EQ(ReadReal(nullptr, "async_load"), -1.0);
    // The cast to int32_t makes the constant negative, -17899859, before it is widened to double.
    // Without it the expected value would be 4277067437.
    EXPECT_EQ(ReadReal(nullptr, "application_surface"), static_cast<double>(static_cast<int32_t>(0xfeeedead)));
}

// ---------------------------------------------------------------------------
// Errors and the event being run
// ---------------------------------------------------------------------------

TEST_F(GlobalBuiltins, ErrorLastAndErrorOccurred)
{
    // Captures the reports, so the ShowError call below is recorded by the test.
    test::RunErrorCapture errors;
    EXPECT_EQ(ReadReal(nullptr, "error_occurred"), 0.0);
    EXPECT_EQ(ReadText(nullptr, "error_last"), "<null>") << "no error yet";

    // One call sets both variables: the flag and the last text.
    ShowError("something broke", false);
    EXPECT_EQ(ReadReal(nullptr, "error_occurred"), 1.0);
    EXPECT_EQ(ReadText(nullptr, "error_last"), "something broke");

    WriteReal(nullptr, "error_occurred", 0.4);
    EXPECT_EQ(ReadReal(nullptr, "error_occurred"), 0.0);
    // This flag is not rounded first as show_score is, where 0.5 becomes 0. Here 0.5 is already
    // enough, and 0.4 is not.
    WriteReal(nullptr, "error_occurred", 0.5);
    EXPECT_EQ(ReadReal(nullptr, "error_occurred"), 1.0) << "compared unrounded: 0.5 sets it";

    WriteText(nullptr, "error_last", "");
    EXPECT_EQ(ReadText(nullptr, "error_last"), "");
    // Null and empty stay distinct: the empty text above reads back as empty, while a null text
    // leaves no stored text at all.
    ScriptValue noText = MakeString(nullptr);
    ASSERT_TRUE(SetVariable(nullptr, test::BuiltinId("error_last"), ARRAY_NO_INDEX, &noText));
    EXPECT_EQ(ScriptError.ErrorLastText, nullptr);
}

TEST_F(GlobalBuiltins, EventContext)
{
    CurrentEventState saved = EventDispatch.CurrentEvent;
    // For a timeline event the object field holds the timeline's index and the number field the
    // step, as TimeLine_Prepare leaves them when a moment fails to compile.
    EventDispatch.CurrentEvent = {.object = 4, .type = EVENT_TIMELINE, .number = 30};
    EXPECT_EQ(ReadReal(nullptr, "event_type"), 100000.0);
    EXPECT_EQ(ReadReal(nullptr, "event_number"), 30.0);
    EXPECT_EQ(ReadReal(nullptr, "event_object"), 4.0);
    EXPECT_EQ(ReadReal(nullptr, "event_action"), 0.0);
    EventDispatch.CurrentEvent = saved;
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

TEST_F(GlobalBuiltins, MouseButtonsTakeOnlyOneToThree)
{
    IO_SetButton(MB_RIGHT, 0);
    EXPECT_EQ(ReadReal(nullptr, "mouse_button"), 2.0);
    // Button 2 is held from the line above, so a write that is ignored shows as an unchanged 2 and
    // not as an error.
    for (double ignored : {0.0, 4.0, -1.0, 0.4}) {
        WriteReal(nullptr, "mouse_button", ignored);
        EXPECT_EQ(ReadReal(nullptr, "mouse_button"), 2.0) << ignored;
    }
    // The value is rounded before it is stored, so 2.6 becomes button 3.
    WriteReal(nullptr, "mouse_button", 2.6);
    EXPECT_EQ(ReadReal(nullptr, "mouse_button"), 3.0);
    WriteReal(nullptr, "mouse_lastbutton", 1);
    EXPECT_EQ(ReadReal(nullptr, "mouse_lastbutton"), 1.0);

    float savedX = RoomMouse.MouseRoomX, savedY = RoomMouse.MouseRoomY;
    // Both numbers are exact in a float, so they compare equal after widening to double.
    RoomMouse.MouseRoomX = 12.5f;
    RoomMouse.MouseRoomY = -3.0f;
    EXPECT_EQ(ReadReal(nullptr, "mouse_x"), 12.5);
    EXPECT_EQ(ReadReal(nullptr, "mouse_y"), -3.0);
    EXPECT_FALSE(WriteReal(nullptr, "mouse_x", 1)) << "read-only";
    RoomMouse.MouseRoomX = savedX;
    RoomMouse.MouseRoomY = savedY;
}

TEST_F(GlobalBuiltins, KeyboardVariables)
{
    WriteReal(nullptr, "keyboard_key", 65);
    EXPECT_EQ(ReadReal(nullptr, "keyboard_key"), 65.0);
    // The old key stays; 300 is neither cut down to a byte nor clamped to 255.
    WriteReal(nullptr, "keyboard_key", 300);
    EXPECT_EQ(ReadReal(nullptr, "keyboard_key"), 65.0) << "taken only below 256";

    WriteReal(nullptr, "keyboard_lastkey", 37);
    EXPECT_EQ(ReadReal(nullptr, "keyboard_lastkey"), 37.0);

    // No character has been typed yet, and code 0 reads as an empty text, not as a text holding a
    // zero character.
    EXPECT_EQ(ReadText(nullptr, "keyboard_lastchar"), "") << "code 0";
    WriteText(nullptr, "keyboard_lastchar", "xyz");
    EXPECT_EQ(IO_GetLastChar(), 'x');
    EXPECT_EQ(ReadText(nullptr, "keyboard_lastchar"), "x");
    // The bytes C3 A9 are the UTF-8 form of character E9. The write decodes them to that code and
    // the read encodes it again, so the variable gives back two bytes for one character.
    WriteText(nullptr, "keyboard_lastchar", "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(IO_GetLastChar(), 0xE9) << "the first character, not its first byte";
    EXPECT_EQ(ReadText(nullptr, "keyboard_lastchar"), "\xC3\xA9");
    ScriptValue noText = MakeString(nullptr);
    ASSERT_TRUE(SetVariable(nullptr, test::BuiltinId("keyboard_lastchar"), ARRAY_NO_INDEX, &noText));
    EXPECT_EQ(IO_GetLastChar(), 0xE9) << "a value without text changes nothing";

    WriteText(nullptr, "keyboard_string", "hello \xC3\xA9");
    EXPECT_EQ(ReadText(nullptr, "keyboard_string"), "hello \xC3\xA9");
    // Longer than the limit, so the write succeeds but keeps only the first 1024 characters.
    std::string longText(2000, 'a');
    WriteText(nullptr, "keyboard_string", longText.c_str());
    EXPECT_EQ(ReadText(nullptr, "keyboard_string"), std::string(1024, 'a')) << "the first 1024 characters";

    test::RunErrorCapture errors;
    // A refused write leaves the stored text alone, so its length is still 1024.
    EXPECT_FALSE(WriteReal(nullptr, "keyboard_string", 5));
    EXPECT_EQ(ReadText(nullptr, "keyboard_string").size(), 1024u);
    EXPECT_TRUE(errors.Saw("Variable keyboard_string incorrect type expecting a String")) << errors.Reported();
    EXPECT_FALSE(WriteText(nullptr, "keyboard_key", "A"));
    EXPECT_EQ(ReadReal(nullptr, "keyboard_key"), 65.0);
}

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

TEST_F(GlobalBuiltins, CalendarFieldsCountAsScriptsDo)
{
    // Sunday 5 January 2025, 09:07:03.
    BuiltinVariableServices.currentTime = [](std::tm* out) {
        *out = std::tm{};
        // The tm fields count differently from the variables: years from 1900, so 125 reads as
        // 2025, and months from 0, so 0 reads as 1. The weekday keeps its zero base.
        out->tm_year = 125;
        out->tm_mon = 0;
        out->tm_mday = 5;
        out->tm_wday = 0;
        out->tm_hour = 9;
        out->tm_min = 7;
        out->tm_sec = 3;
    };
    EXPECT_EQ(ReadReal(nullptr, "current_year"), 2025.0);
    EXPECT_EQ(ReadReal(nullptr, "current_month"), 1.0) << "January";
    EXPECT_EQ(ReadReal(nullptr, "current_day"), 5.0);
    EXPECT_EQ(ReadReal(nullptr, "current_weekday"), 0.0) << "Sunday";
    EXPECT_EQ(ReadReal(nullptr, "current_hour"), 9.0);
    EXPECT_EQ(ReadReal(nullptr, "current_minute"), 7.0);
    EXPECT_EQ(ReadReal(nullptr, "current_second"), 3.0);
}

TEST_F(GlobalBuiltins, FrameTimes)
{
    // DeltaTime belongs to the global main loop, so it is restored right after the read.
    int64_t savedDelta = MainLoop.DeltaTime;
    MainLoop.DeltaTime = 16667;
    EXPECT_EQ(ReadReal(nullptr, "delta_time"), 16667.0);
    MainLoop.DeltaTime = savedDelta;
    // Needs no restoring, as the fixture's table resets the run state; 250.5 is exact in a float,
    // so the comparison can be exact.
    BuiltinRunState.lastFrameRate = 250.5f;
    EXPECT_EQ(ReadReal(nullptr, "fps_real"), 250.5);
    // The clock's value is not known in advance, so only its lack of a fraction is checked.
    double now = ReadReal(nullptr, "current_time");
    EXPECT_EQ(now, std::floor(now)) << "whole milliseconds";
}

} // namespace
