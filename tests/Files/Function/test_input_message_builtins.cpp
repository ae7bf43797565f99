// The splash, menu and message-style built-ins: what each logs, answers and
// does to the input state; show_error's report.
#include "Files/Function/Function_InputMessage.h"
#include "Files/IO/IO_Input.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

// Fixture for the built-ins that would open windows. They work on globals (RunSettings,
// SplashSettings, LiveInput, PendingInput), so each test starts from headless settings, a default
// splash record and empty input, and the run settings are put back afterwards.
class MessageBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        // RunSettings is shared by the whole test program, so the copy is taken before the
        // headless flags are set. TearDown writes the whole record back.
        m_settings = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
        SplashSettings = SplashSettingsRecord{};
        Input_Reset();
    }

    void TearDown() override
    {
        Input_Reset();
        RunSettings = m_settings;
    }

    // Input the missing windows would have swallowed.
    static void SomeInput()
    {
        // Key 65 is set in both the live and the pending state, together with a last key and a
        // mouse button, so a routine that clears must empty what InputCleared reads: held keys,
        // last key and button. One of them left over is enough to make InputCleared answer false.
        LiveInput.keyHeld[65] = 1;
        PendingInput.keyHeld[65] = 1;
        LiveInput.lastKey = 65;
        LiveInput.buttonHeld[0][0] = 1;
    }
    static bool InputCleared() { return !KeyboardCheck(VK_ANYKEY) && IO_GetLastKey() == 0 && !IO_ButtonDown(1, 0); }

private:
    RunSettingsRecord m_settings;
};

enum class Result
{
    // The routine leaves its result alone, which the test sees as VALUE_UNDEFINED.
    UNTOUCHED,
    ZERO,
    ONE,
    EMPTY_TEXT,
};

struct MessageCase
{
    const char* name;
    BuiltinRoutine routine;
    int argc;
    const char* logged; // null: nothing
    Result result;
    // Whether InputCleared must hold after the call. False is checked as strictly as true: the
    // input set beforehand must then still be there.
    bool clears;
};

TEST_F(MessageBuiltins, EachAnswersLogsAndClearsAsItsTableSays)
{
    // The logged texts are compared whole, so spelling, spacing and the final newline are all part
    // of what is expected. Changing a message in a routine means changing its row here.
    const MessageCase cases[] = {
        {"splash_show_video", F_SplashShowVideo, 2, nullptr, Result::UNTOUCHED, true},
        {"splash_show_image", F_SplashShowImage, 2, nullptr, Result::UNTOUCHED, true},
        {"splash_show_text", F_SplashShowText, 2, nullptr, Result::UNTOUCHED, true},
        {"show_image", F_ShowImage, 3, nullptr, Result::UNTOUCHED, true},
        {"show_video", F_ShowVideo, 3, nullptr, Result::UNTOUCHED, true},
        {"show_text", F_ShowText, 4, nullptr, Result::UNTOUCHED, true},
        {"show_info", F_ShowInfo, 0, "show_info(str) not supported\n", Result::UNTOUCHED, true},
        {"load_info", F_LoadInfo, 1, "load_info(str) not supported\n", Result::ZERO, false},
        {"show_message_ext", F_ShowMessageExt, 4, "show_message_ext(str,but1,but2,but3) not impleneted\n", Result::ONE,
         true},
        {"message_background", F_MessageBackground, 1, "message_background(back) not impleneted\n", Result::UNTOUCHED,
         false},
        {"message_button", F_MessageButton, 1, "message_button(spr) not impleneted\n", Result::UNTOUCHED, false},
        {"message_text_font", F_MessageTextFont, 4, "message_text_font(name,size,color,style) not impleneted\n",
         Result::UNTOUCHED, false},
        {"message_button_font", F_MessageButtonFont, 4, "message_button_font(name,size,color,style) not impleneted\n",
         Result::UNTOUCHED, false},
        {"message_input_font", F_MessageInputFont, 4, "message_input_font(name,size,color,style) not impleneted\n",
         Result::UNTOUCHED, false},
        {"message_alpha", F_MessageAlpha, 1, "message_alpha(alpha) not impleneted\n", Result::UNTOUCHED, false},
        {"message_mouse_color", F_MessageMouseColor, 1, "message_mouse_color(col) not impleneted\n", Result::UNTOUCHED,
         false},
        {"message_input_color", F_MessageInputColor, 1, "message_input_color(col) not impleneted\n", Result::UNTOUCHED,
         false},
        {"message_position", F_MessagePosition, 2, "message_position(x,y) not impleneted\n", Result::UNTOUCHED, false},
        {"message_size", F_MessageSize, 2, "message_size(w,h)not impleneted\n", Result::UNTOUCHED, false},
        {"message_caption", F_MessageCaption, 2, "message_caption(show,str) not impleneted\n", Result::UNTOUCHED,
         false},
        {"show_menu", F_ShowMenu, 2, "show_menu(str,default) not implemented.\n", Result::ZERO, true},
        {"show_menu_pos", F_ShowMenuPos, 4, "show_menu_pos(X,Y,str,default) not implemented.\n", Result::ZERO, true},
        {"get_color", F_GetColor, 1, "get_color(def) is not implemented\n", Result::ZERO, true},
        {"get_directory", F_GetDirectory, 1, "get_directory(dname) not implemented.\n", Result::EMPTY_TEXT, true},
        {"get_directory_alt", F_GetDirectoryAlt, 2, "get_directory_alt(capt,root) not implemented.\n",
         Result::EMPTY_TEXT, true},
        {"browser_input_capture", F_BrowserInputCapture, 1, nullptr, Result::UNTOUCHED, false},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every row, because an earlier row may have emptied the input. Without
        // this, a row that must not clear would find nothing held and fail.
        SomeInput();
        // Made inside the loop so that each row is compared with its own output and not with the
        // text of the rows before it.
        test::ConsoleCapture consoles;
        std::vector<ScriptValue> args;
        // The first argument is a text and the rest are Real 1, whatever the routine expects. With
        // argc 4 the call gets the file name, 1, 1, 1; with argc 0 it gets no arguments.
        for (int i = 0; i < c.argc; i++)
            args.push_back(i == 0 ? S("no_such_file.png") : R(1));
        test::Result result = CallRoutine(c.routine, std::move(args), c.name);
        EXPECT_EQ(consoles.debug.text, c.logged != nullptr ? c.logged : "");
        EXPECT_EQ(consoles.output.text, "") << "no error is reported";
        switch (c.result) {
        case Result::UNTOUCHED:
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
            break;
        case Result::ZERO:
            EXPECT_EQ(result.Real(), 0);
            break;
        case Result::ONE:
            EXPECT_EQ(result.Real(), 1);
            break;
        case Result::EMPTY_TEXT:
            // Compared as an optional, so a result without text does not pass for an empty text.
            EXPECT_EQ(result.Text(), std::optional<std::string>(""));
            break;
        }
        EXPECT_EQ(InputCleared(), c.clears);
    }
}

TEST_F(MessageBuiltins, SettingsAreStoredAsTheirTableSays)
{
    CallRoutine(F_SplashSetCaption, {S("Loading")});
    EXPECT_TRUE(SplashSettings.hasCaption);
    EXPECT_EQ(SplashSettings.caption, "Loading");
    // A Real in place of the text also undoes the caption set just before, so a caption does not
    // outlast a call without text.
    CallRoutine(F_SplashSetCaption, {R(3)});
    EXPECT_FALSE(SplashSettings.hasCaption) << "no text drops the copy";

    // Two halves that round in opposite directions: always rounding up would give 321 for the
    // width, and always cutting off would give 241 for the height.
    CallRoutine(F_SplashSetSize, {R(320.5), R(241.5)});
    EXPECT_EQ(SplashSettings.width, 320); // halves to even
    EXPECT_EQ(SplashSettings.height, 242);
    // Unlike the size, the scale is kept with its fraction. 0.75 is exact in binary, so plain
    // equality is enough.
    CallRoutine(F_SplashSetScale, {R(0.75)});
    EXPECT_EQ(SplashSettings.scale, 0.75);

    // A flag is "the rounded value is above 0".
    for (auto [value, on] : {std::pair{0.4, false}, {0.5, false}, {0.6, true}, {1.5, true}, {-3.0, false}}) {
        // 0.5 rounds to 0 and stays off, while 0.6 rounds to 1 and 1.5 to 2. The -3.0 case
        // separates "above 0" from "not 0".
        CallRoutine(F_SplashSetFullscreen, {R(value)});
        EXPECT_EQ(SplashSettings.fullscreen, on) << value;
    }

    // show_text leaves its display options in the same record as the splash setters. The last
    // argument, 10, is passed but not checked here.
    CallRoutine(F_ShowText, {S("readme.txt"), R(1), R(0xFF00), R(10)});
    EXPECT_TRUE(SplashSettings.showFullscreen);
    EXPECT_FALSE(SplashSettings.showInMain);
    EXPECT_EQ(SplashSettings.showBackColour, 0xFF00);

    // device_mouse_dbclick_enable takes one Real only.
    CallRoutine(F_DeviceMouseDbclickEnable, {R(0.6)});
    EXPECT_TRUE(SplashSettings.doubleClick);
    // Either of these two calls would switch the flag off if it were accepted, so a flag that is
    // still on shows that both the extra argument and the text were refused.
    CallRoutine(F_DeviceMouseDbclickEnable, {R(0.5), R(0)});
    CallRoutine(F_DeviceMouseDbclickEnable, {S("0")});
    EXPECT_TRUE(SplashSettings.doubleClick);
    CallRoutine(F_DeviceMouseDbclickEnable, {R(0.5)});
    EXPECT_FALSE(SplashSettings.doubleClick);
}

TEST_F(MessageBuiltins, ShowErrorReportsTheMessageAndEndsTheGameOnlyWhenAborting)
{
    test::RunErrorCapture errors;
    const int32_t pending = MainLoop.PendingRoom;
    // Starts from a known value, so PENDING_ROOM_ABORT further down can only come from the
    // aborting call.
    MainLoop.PendingRoom = PENDING_ROOM_NONE;

    CallRoutine(F_ShowError, {S("the level file is damaged"), R(0)});
    EXPECT_TRUE(errors.Saw("the level file is damaged"));
    EXPECT_FALSE(errors.Saw("FATAL"));
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_NONE) << "the script goes on";

    errors.Clear();
    // The abort flag is rounded as well: 0.4 becomes 0, so the error is reported and the game
    // continues.
    CallRoutine(F_ShowError, {R(42), R(0.4)});
    EXPECT_TRUE(errors.Saw("42")) << "a number is reported as its text";
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_NONE);

    // Drops the earlier report, so that the texts looked for next must come from the aborting
    // call.
    errors.Clear();
    CallRoutine(F_ShowError, {S("cannot go on"), R(1)});
    EXPECT_TRUE(errors.Saw("FATAL"));
    EXPECT_TRUE(errors.Saw("cannot go on"));
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT) << "the game ends";
    // The EXPECT checks above do not leave the test when they fail, so the old value is put back
    // in that case too. An ASSERT added above would skip this line on failure.
    MainLoop.PendingRoom = pending;
}

} // namespace
