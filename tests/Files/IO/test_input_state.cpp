// The input state through the steps: what the window procedure delivers
// between two steps and what the step then sees.
#include "InputTestSupport.h"

#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using iotest::InputTest;
using iotest::KEY_A;
using iotest::KEY_B;
using iotest::KEY_C;

// Runs a script of key events and steps: "d65" down, "r65" a repeat, "u65"
// up, "|" a step. Calls `probe` after every step and collects its answers.
template <typename Probe>
std::vector<decltype(std::declval<Probe>()())> RunScript(const std::string& script, Probe probe)
{
    // Tokens are split at white space and handled in order. The result holds one answer for each
    // "|", so the expected lists in the tests need exactly as many entries as their script has
    // steps.
    std::vector<decltype(probe())> seen;
    std::istringstream tokens(script);
    std::string token;
    while (tokens >> token) {
        if (token == "|") {
            IO_StartStep();
            seen.push_back(probe());
            continue;
        }
        // The number follows the one-letter code, so "d65" gives key 65. The step token has been
        // handled above and never gets here, where std::stoi would throw on it.
        const int32_t key = std::stoi(token.substr(1));
        switch (token[0]) {
        case 'd':
            IO_OnKeyDown(key, 0, false);
            break;
        case 'r':
            IO_OnKeyDown(key, 0, true);
            break;
        case 'u':
            IO_OnKeyUp(key, 0);
            break;
        default:
            // A bad token fails the test but does not stop the script, so the later tokens still
            // run.
            ADD_FAILURE() << "bad token " << token;
        }
    }
    return seen;
}

class InputStateTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // Before the first step live values flow into the pending copy instead of the other way
        // round. Taking that step here lets these tests see ordinary steps only.
        FirstStep();
    }
};

TEST_F(InputStateTest, KeyFlagsPerStep)
{
    struct Case
    {
        const char* name;
        const char* script;
        std::vector<std::string> flags; // held, pressed, released of key 65 after each step
    };
    // Pressed and released collect everything since the last step, while held follows the latest
    // event. So "d65 u65 d65" ends held with both other flags set, 111, and "d65 u65" gives 011.
    const Case cases[] = {
        {"a tap between two steps is pressed and released, not held", "d65 u65 | |", {"011", "000"}},
        {"a key kept down is pressed once, then held", "d65 | | |", {"110", "100", "100"}},
        {"a release after a step", "d65 | u65 |", {"110", "001"}},
        {"auto-repeat does not press again", "d65 | r65 r65 |", {"110", "100"}},
        {"a repeat of a key not held holds it without pressing", "r65 |", {"100"}},
        {"down, up and down again between steps", "d65 u65 d65 |", {"111"}},
        {"another key leaves it alone", "d66 u66 |", {"000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases leave key 65 held, and without this it would carry over into the next case.
        IO_Clear();
        EXPECT_EQ(RunScript(c.script, [] { return KeyFlags(KEY_A); }), c.flags);
    }
}

TEST_F(InputStateTest, CurrentKeyFollowsTheKeysStillHeld)
{
    struct Case
    {
        const char* name;
        const char* script;
        std::vector<int32_t> current; // keyboard_key after each step
    };
    // When the current key goes up, a key that is still held takes its place: after A, B and B up
    // it is 65 again, and 0 once A is up too. For Shift the second message wins, so 160 is current
    // while both are held.
    const Case cases[] = {
        {"A, then B, then B up gives A back; then A up gives 0", "d65 | d66 | u66 | u65 |", {65, 66, 65, 0}},
        {"releasing the older key keeps the newer", "d65 d66 u65 |", {66}},
        {"both released, older first", "d65 d66 u65 u66 |", {0}},
        {"a tap leaves no current key", "d65 u65 |", {0}},
        {"left Shift arrives as 16 and 160 and leaves nothing", "d16 d160 | u16 u160 |", {160, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IO_Clear();
        EXPECT_EQ(RunScript(c.script, [] { return IO_GetCurrentKey(); }), c.current);
    }
}

TEST_F(InputStateTest, HoldingShiftHoldsTheGenericAndTheSidedKey)
{
    // Run only for its events; the probe's answers are not used.
    RunScript("d16 d160 |", [] { return 0; });
    EXPECT_EQ(KeyFlags(16), "110");
    EXPECT_EQ(KeyFlags(160), "110");
    // Both Shift codes are held, but the sided one arrived last.
    EXPECT_EQ(IO_GetLastKey(), 160);
}

TEST_F(InputStateTest, AssigningTheLastKeyClearsTheCurrentKeyFromTheNextStep)
{
    Down(KEY_A);
    IO_StartStep();
    ASSERT_EQ(IO_GetCurrentKey(), KEY_A);

    IO_SetLastKey(0);
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(IO_GetCurrentKey(), KEY_A); // this step keeps what it saw
    // The assignment also cleared the current key in the pending copy, which this step takes over.
    IO_StartStep();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_TRUE(IO_KeyHeld(KEY_A)); // the key itself is still down
    // A is still held but does not become current again by itself, however many steps pass.
    IO_StartStep();
    EXPECT_EQ(IO_GetCurrentKey(), 0);

    // A fresh press ends this state and sets both the current and the last key.
    Down(KEY_B);
    IO_StartStep();
    EXPECT_EQ(IO_GetCurrentKey(), KEY_B);
    EXPECT_EQ(IO_GetLastKey(), KEY_B);
}

TEST_F(InputStateTest, SettersOfTheLiveCopyLastOneStep)
{
    // keyboard_key and mouse_button are live only: the next step takes the
    // device's state again.
    IO_SetCurrentKey(KEY_B);
    IO_SetButton(MB_RIGHT, 0);
    EXPECT_EQ(IO_GetCurrentKey(), KEY_B);
    EXPECT_EQ(IO_GetButton(0), MB_RIGHT);
    IO_StartStep();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_EQ(IO_GetButton(0), 0);

    // Values outside their range change nothing.
    IO_SetCurrentKey(256);
    IO_SetCurrentKey(-1);
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    // The first three pairs have a button outside 1..3, the last two a device outside 0..9. One
    // bad value is enough for both setters to ignore the call.
    for (auto [button, device] : {std::pair{0, 0}, {4, 0}, {-1, 0}, {1, 10}, {1, -1}}) {
        IO_SetButton(button, device);
        IO_SetLastButton(button, device);
    }
    EXPECT_EQ(IO_GetButton(0), 0);
    EXPECT_EQ(IO_GetLastButton(0), 0);
    // Reading a device that does not exist gives 0 rather than reaching past the array.
    EXPECT_EQ(IO_GetButton(10), 0);

    // Other devices are kept until something changes them.
    IO_SetButton(MB_MIDDLE, 3);
    IO_SetLastButton(MB_LEFT, 3);
    IO_StartStep();
    EXPECT_EQ(IO_GetButton(3), MB_MIDDLE);
    EXPECT_EQ(IO_GetLastButton(3), MB_LEFT);
}

TEST_F(InputStateTest, LastCharacterIsSetInBothCopies)
{
    IO_SetLastChar('q');
    EXPECT_EQ(IO_GetLastChar(), 'q');
    // The value survives the step because the setter also wrote the pending copy, unlike the
    // setters of the current key and button.
    IO_StartStep();
    EXPECT_EQ(IO_GetLastChar(), 'q');
    // Enter never enters the typed text, yet it is recorded as the last character.
    IO_OnChar(13);
    IO_StartStep();
    EXPECT_EQ(IO_GetLastChar(), 13); // control characters count
}

using InputFirstStepTest = InputTest;

TEST_F(InputFirstStepTest, TheFirstStepKeepsWhatWasSetBeforeIt)
{
    // Before the first step of a run, live values set by the game are
    // taken into the pending copy, so the step does not undo them.
    IO_SetCurrentKey(KEY_B);
    IO_StartStep();
    EXPECT_EQ(IO_GetCurrentKey(), KEY_B);
    // From the second step on a live value is no longer carried over: A is lost, and B comes back
    // from the pending copy, where the first step put it.
    IO_SetCurrentKey(KEY_A);
    IO_StartStep();
    EXPECT_EQ(IO_GetCurrentKey(), KEY_B);

    // A new run starts with the flag set again.
    IO_Init();
    IO_SetCurrentKey(KEY_A);
    IO_StartStep();
    EXPECT_EQ(IO_GetCurrentKey(), KEY_A);
}

TEST_F(InputStateTest, TypedText)
{
    struct Case
    {
        const char* name;
        std::u16string typed;
        std::string text;
        int32_t length;
    };
    // 1,023 is the length at which typing starts over, so the cases approach it from 1,022 and
    // from 1,023.
    const std::u16string full(1023, u'x');
    const std::u16string almost(1022, u'x');
    // The length counts UTF-16 units while the text is UTF-8: the three characters of the accented
    // case have length 3 but take 1 + 2 + 3 = 6 bytes. At 1,023 units only the last 'x' is kept
    // before the new character is handled, which gives "xy", or nothing after a backspace.
    const Case cases[] = {
        {"plain characters", u"abc", "abc", 3},
        {"backspace removes the last character", u"ab\bc", "ac", 2},
        {"backspace on an empty text leaves it empty", u"\b\ba", "a", 1},
        {"Tab, Enter and Escape never enter the text", u"a\tb\rc\x1b", "abc", 3},
        {"characters beyond ASCII", u"h\u00e9\u20ac", "h\xc3\xa9\xe2\x82\xac", 3},
        {"1,022 characters and one more make 1,023", almost + u"y", std::string(1022, 'x') + "y", 1023},
        {"1,023 characters restart from the last one", full + u"y", "xy", 2},
        {"a backspace at 1,023 restarts, then removes", full + u"\b", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IO_Clear();
        Type(c.typed);
        IO_StartStep();
        // Because c.text is a std::string this compares the characters; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(IO_GetKeyboardString(), c.text);
        EXPECT_EQ(KeyboardStringLength, c.length);
    }
}

TEST_F(InputStateTest, TypedTextReachesTheStepOnlyAtTheStep)
{
    Type(u"ab");
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "ab");
    // Typed text is not a per-step flag: a step without typing keeps it.
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "ab");
}

TEST_F(InputStateTest, SettingTheTypedText)
{
    // A long text keeps its first 1,024 characters (two-byte ones here).
    std::string longText;
    // The limit counts characters, not bytes. 1,023 two-byte characters and the first 'z' make
    // 1,024, which is 2,047 bytes; the other 976 are dropped.
    for (int i = 0; i < 2000; i++)
        longText += (i < 1023) ? "\xc3\xa9" : "z";
    IO_SetKeyboardString(longText.c_str());
    EXPECT_EQ(KeyboardStringLength, 1024);
    std::string expected;
    for (int i = 0; i < 1023; i++)
        expected += "\xc3\xa9";
    expected += "z";
    EXPECT_EQ(IO_GetKeyboardString(), expected);

    // The pending copy has it too: the next step keeps it, and typing at
    // the full length restarts from the last character.
    IO_StartStep();
    EXPECT_EQ(IO_GetKeyboardString(), expected);
    // The last character kept is the 'z', so typing now gives "z!".
    Type(u"!");
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "z!");

    IO_SetKeyboardString("hello");
    // The backspace edits the pending text, so "hell" shows that the setter stored "hello" there
    // as well.
    Type(u"\b");
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "hell");

    // A null pointer counts as an empty text, in both copies.
    IO_SetKeyboardString(nullptr);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(KeyboardStringLength, 0);
}

TEST_F(InputStateTest, ResetStartsTheTypedTextAfresh)
{
    // The length goes with the text: what is typed after a reset starts at
    // the first unit.
    Type(u"abc");
    IO_StartStep();
    ASSERT_STREQ(IO_GetKeyboardString(), "abc");
    Input_Reset();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(KeyboardStringLength, 0);
    // The text is typed after this step because the first step of a run does not take over what
    // the window delivered.
    FirstStep();
    Type(u"x");
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "x");
}

TEST_F(InputStateTest, MouseButtonFlagsPerStep)
{
    // A click between two steps reaches the step as released only.
    IO_OnMouseDown(MB_LEFT, 5, 6);
    IO_OnMouseUp(MB_LEFT, 5, 6);
    IO_StartStep();
    // This differs from a key tap, which gives 011: releasing a button also takes back its pressed
    // flag.
    EXPECT_EQ(ButtonFlags(MB_LEFT), "001");
    EXPECT_EQ(IO_GetButton(0), 0);
    // The last button outlasts the release, while the current one is 0 again.
    EXPECT_EQ(IO_GetLastButton(0), MB_LEFT);

    IO_OnMouseDown(MB_RIGHT, 0, 0);
    IO_StartStep();
    EXPECT_EQ(ButtonFlags(MB_RIGHT), "110");
    EXPECT_EQ(ButtonFlags(MB_LEFT), "000");
    EXPECT_EQ(IO_GetButton(0), MB_RIGHT);
    // Nothing arrives before this step, so only the held flag is left.
    IO_StartStep();
    EXPECT_EQ(ButtonFlags(MB_RIGHT), "100");
    IO_OnMouseUp(MB_RIGHT, 0, 0);
    IO_StartStep();
    EXPECT_EQ(ButtonFlags(MB_RIGHT), "001");
    EXPECT_EQ(IO_GetButton(0), 0);
    EXPECT_EQ(IO_GetLastButton(0), MB_RIGHT);

    // Buttons outside 1..3 are ignored.
    IO_OnMouseDown(4, 0, 0);
    IO_OnMouseDown(0, 0, 0);
    IO_StartStep();
    // An ignored button leaves no trace: the last button is still the right one, and none counts
    // as held.
    EXPECT_EQ(IO_GetLastButton(0), MB_RIGHT);
    EXPECT_TRUE(MouseCheckButton(MB_NONE, 0));
}

TEST_F(InputStateTest, TheWheelCountsForOneStep)
{
    // The handler reports that it took the message.
    EXPECT_TRUE(IO_OnWheelUp());
    IO_StartStep();
    EXPECT_TRUE(IO_WheelUp(0));
    EXPECT_FALSE(IO_WheelDown(0));
    IO_StartStep();
    EXPECT_FALSE(IO_WheelUp(0));
    EXPECT_TRUE(IO_OnWheelDown());
    IO_StartStep();
    EXPECT_TRUE(IO_WheelDown(0));
    // Devices outside 0..9 answer false instead of being read.
    EXPECT_FALSE(IO_WheelUp(10));
    EXPECT_FALSE(IO_WheelDown(-1));
}

TEST_F(InputStateTest, MousePositionAndTouchSlotZero)
{
    // The position is cut to a signed 16-bit value: 70000 - 65536 = 4464. It waits in the pending
    // copy, so the live position is still 0 until the step.
    IO_SetPendingMousePosition(100, 70000); // a 16-bit value from the message
    EXPECT_EQ(LiveInput.mouseX[0], 0);
    IO_StartStep();
    EXPECT_EQ(LiveInput.mouseX[0], 100);
    EXPECT_EQ(LiveInput.mouseY[0], static_cast<int16_t>(70000));
    // The step moves slot 0 along with the pointer even while no button is down.
    EXPECT_EQ(TouchSlots[0].x, 100);

    // The left button writes slot 0 with its own position; the step then
    // moves it to the pointer's and clears its fifth word.
    TouchSlots[0].spare[0] = 7;
    TouchSlots[0].spare[1] = 9;
    IO_OnMouseDown(MB_LEFT, 30, 40);
    EXPECT_EQ(TouchSlots[0].state, TOUCH_STATE_DOWN);
    EXPECT_EQ(TouchSlots[0].x, 30);
    EXPECT_EQ(TouchSlots[0].y, 40);
    EXPECT_EQ(TouchSlots[0].spare[0], 7u);
    EXPECT_EQ(TouchSlots[0].spare[1], 0u);
    IO_OnMouseDown(MB_RIGHT, 50, 60); // only the left button touches
    EXPECT_EQ(TouchSlots[0].x, 30);
    // Negative coordinates must survive the cut to 16 bits, as the slot's -3 shows.
    IO_SetPendingMousePosition(-3, 4);
    // Set again because the press cleared it, so that the step has something of its own to clear.
    TouchSlots[0].spare[1] = 9;
    IO_StartStep();
    EXPECT_EQ(TouchSlots[0].state, TOUCH_STATE_DOWN);
    EXPECT_EQ(TouchSlots[0].x, -3);
    EXPECT_EQ(TouchSlots[0].y, 4);
    EXPECT_EQ(TouchSlots[0].spare[1], 0u);
    // The release acts on the slot at once, without a step: it clears the state and writes its own
    // position.
    IO_OnMouseUp(MB_LEFT, 8, 9);
    EXPECT_EQ(TouchSlots[0].state, 0u);
    EXPECT_EQ(TouchSlots[0].x, 8);

    // The frame's copy is what the virtual keys read.
    IO_CopyTouchSlots();
    EXPECT_EQ(LiveInput.previousTouchSlots[0].x, 8);
    // Starting a run empties the copy, so old touches do not reach the virtual keys of the new
    // run.
    IO_Init();
    EXPECT_EQ(LiveInput.previousTouchSlots[0].x, 0);
}

TEST_F(InputStateTest, KeyboardChecks)
{
    struct Case
    {
        int32_t key;
        bool whenNothingHeld;
        bool whenAHeld;
    };
    // 255 is a real key that is simply not held, while 256 and -1 lie outside the arrays and
    // answer false in either state.
    const Case cases[] = {
        {VK_NOKEY, true, false}, {VK_ANYKEY, false, true}, {KEY_A, false, true}, {KEY_B, false, false},
        {255, false, false},     {256, false, false},      {-1, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyboardCheck(c.key), c.whenNothingHeld) << c.key;
    Down(KEY_A);
    IO_StartStep();
    for (const Case& c : cases) {
        EXPECT_EQ(KeyboardCheck(c.key), c.whenAHeld) << c.key;
        // In the step of the press the pressed flags match the held ones. Nothing has been
        // released, so the released checks answer as they would with no key at all.
        EXPECT_EQ(KeyboardCheckPressed(c.key), c.whenAHeld) << c.key;
        EXPECT_EQ(KeyboardCheckReleased(c.key), c.whenNothingHeld) << c.key;
    }
    Up(KEY_A);
    IO_StartStep();
    EXPECT_TRUE(KeyboardCheck(VK_NOKEY));
    EXPECT_TRUE(KeyboardCheckReleased(VK_ANYKEY));
    EXPECT_TRUE(KeyboardCheckReleased(KEY_A));
    // No key went down in this step, so the check for no key is true for pressed while the check
    // for any key is true for released.
    EXPECT_TRUE(KeyboardCheckPressed(VK_NOKEY));
}

TEST_F(InputStateTest, MouseChecks)
{
    struct Case
    {
        int32_t code;
        bool whenNoneHeld;
        bool whenLeftHeld;
    };
    // Only -1 stands for any button; -2 and 4 are no codes at all and answer false in either
    // state.
    const Case cases[] = {
        {MB_NONE, true, false},    {MB_ANY, false, true}, {MB_LEFT, false, true}, {MB_RIGHT, false, false},
        {MB_MIDDLE, false, false}, {4, false, false},     {-2, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MouseCheckButton(c.code, 0), c.whenNoneHeld) << c.code;
    IO_OnMouseDown(MB_LEFT, 0, 0);
    IO_StartStep();
    for (const Case& c : cases) {
        EXPECT_EQ(MouseCheckButton(c.code, 0), c.whenLeftHeld) << c.code;
        EXPECT_EQ(MouseCheckButtonPressed(c.code, 0), c.whenLeftHeld) << c.code;
        EXPECT_EQ(MouseCheckButtonReleased(c.code, 0), c.whenNoneHeld) << c.code;
        // Other devices have nothing held; devices outside 0..9 answer false.
        EXPECT_EQ(MouseCheckButton(c.code, 9), c.whenNoneHeld) << c.code;
        // Even MB_NONE answers false here: a device that does not exist is not treated as one with
        // nothing held.
        EXPECT_FALSE(MouseCheckButton(c.code, 10)) << c.code;
        EXPECT_FALSE(MouseCheckButton(c.code, -1)) << c.code;
    }
    EXPECT_FALSE(IO_ButtonDown(MB_LEFT, 10));
    EXPECT_FALSE(IO_ButtonDown(4, 0));
}

TEST_F(InputStateTest, KeyMap)
{
    IO_SetKeyMap(KEY_A, KEY_B);
    EXPECT_EQ(IO_GetKeyMap(KEY_A), KEY_B);
    Down(KEY_A);
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_B), "110");
    EXPECT_EQ(KeyFlags(KEY_A), "000");
    EXPECT_EQ(IO_GetCurrentKey(), KEY_B);
    // The release is mapped like the press, so B comes up. Changing the map between the two would
    // send the release to another key.
    Up(KEY_A);
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_B), "001");

    // Codes outside 0..255 come back as they are, and setting them does
    // nothing.
    EXPECT_EQ(IO_GetKeyMap(300), 300);
    EXPECT_EQ(IO_GetKeyMap(-5), -5);
    IO_SetKeyMap(300, KEY_A);
    EXPECT_EQ(IO_GetKeyMap(300), 300);

    // A key mapped outside the arrays is ignored when it arrives.
    for (int32_t code : {256, -1, 100000}) {
        // This replaces the mapping of the round before, so C points outside the arrays in each
        // round.
        IO_SetKeyMap(KEY_C, code);
        Down(KEY_C);
        Up(KEY_C);
        IO_StartStep();
        // A true answer for no key means that the event set no flag at all, not just none for C.
        EXPECT_TRUE(KeyboardCheckPressed(VK_NOKEY)) << code;
        EXPECT_TRUE(KeyboardCheckReleased(VK_NOKEY)) << code;
    }

    IO_ResetKeyMap();
    // A was mapped to B and C to 100000 above, so 65 and 67 show that the reset restores changed
    // entries; 0 and 255 are the ends of the range.
    for (int32_t key : {0, 65, 67, 255})
        EXPECT_EQ(IO_GetKeyMap(key), key);
}

TEST_F(InputStateTest, ClearingOneKeyOrButton)
{
    Down(KEY_A);
    Down(KEY_B);
    IO_OnMouseDown(MB_LEFT, 0, 0);
    IO_StartStep();
    // The live copy changes at once, so the flags read 000 without a step.
    IO_ClearKey(KEY_A);
    IO_ClearButton(MB_LEFT, 0);
    EXPECT_EQ(KeyFlags(KEY_A), "000");
    EXPECT_EQ(ButtonFlags(MB_LEFT), "000");
    // The pending copy forgot them too: the keys do not come back until
    // they go down again.
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_A), "000");
    EXPECT_EQ(KeyFlags(KEY_B), "100");
    EXPECT_EQ(ButtonFlags(MB_LEFT), "000");

    // None of these three calls names a real key or button, so B must stay held.
    IO_ClearKey(256); // ignored
    IO_ClearButton(MB_LEFT, 10);
    IO_ClearButton(0, 0);
    EXPECT_EQ(KeyFlags(KEY_B), "100");
}

TEST_F(InputStateTest, ClearEmptiesTheStateOfBothCopies)
{
    Down(KEY_A);
    Type(u"abc");
    IO_OnMouseDown(MB_MIDDLE, 0, 0);
    IO_OnWheelUp();
    IO_StartStep();
    // These two events are only in the pending copy when IO_Clear runs, while the first group has
    // already reached the live one.
    Down(KEY_B);
    IO_OnMouseDown(MB_LEFT, 0, 0);

    IO_Clear();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_TRUE(KeyboardCheck(VK_NOKEY));
    EXPECT_EQ(IO_GetCurrentKey(), 0);
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_EQ(IO_GetLastChar(), 0);
    EXPECT_TRUE(MouseCheckButton(MB_NONE, 0));
    EXPECT_EQ(IO_GetLastButton(0), 0);
    EXPECT_FALSE(IO_WheelUp(0));

    // If the pending copy had kept B or the left button, this step would bring them back.
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_TRUE(KeyboardCheck(VK_NOKEY));
    EXPECT_TRUE(KeyboardCheckPressed(VK_NOKEY));
    EXPECT_TRUE(MouseCheckButton(MB_NONE, 0));
    EXPECT_TRUE(MouseCheckButtonPressed(MB_NONE, 0));
    EXPECT_EQ(IO_GetButton(0), 0);
    EXPECT_EQ(IO_GetLastButton(0), 0);

    // Typing starts a new text.
    Type(u"z");
    IO_StartStep();
    EXPECT_STREQ(IO_GetKeyboardString(), "z");
}

TEST_F(InputStateTest, TheRuntimeClearsInputThroughItsHook)
{
    Down(KEY_A);
    IO_StartStep();
    Hook_ClearInput();
    EXPECT_FALSE(IO_KeyHeld(KEY_A));
}

//----------------------------------------------------------------------------
// The step with the other input parts

std::vector<std::string> g_calls;

void InstallRecordingServices()
{
    // The lambdas capture nothing and write to the global log, which is emptied here so that it
    // starts fresh for each test.
    g_calls.clear();
    InputServices.openRecordFile = [] { g_calls.push_back("open"); };
    InputServices.closeRecordFile = [] { g_calls.push_back("close"); };
    // Writes C straight into the live copy, so that input from the file can be told from the A the
    // window delivers.
    InputServices.readRecordFrame = [] {
        g_calls.push_back("read");
        LiveInput.keyHeld[KEY_C] = 1;
        LiveInput.keyPressed[KEY_C] = 1;
    };
    InputServices.writeRecordFrame = [] {
        // The frame holds the finished live copy of the step.
        g_calls.push_back(std::string("write ") + (IO_KeyPressed(90) ? "with virtual key" : "without"));
    };
    InputServices.allocateVirtualKeys = [] { g_calls.push_back("allocate"); };
    InputServices.freeVirtualKeys = [] { g_calls.push_back("free"); };
    // Sees A as pressed only if the step has already taken over the pending copy. It then presses
    // key 90 itself, which the write hook looks for, so the log proves the order of all three.
    InputServices.updateVirtualKeys = [] {
        g_calls.push_back(std::string("virtual keys ") + (IO_KeyPressed(KEY_A) ? "after copy" : "before copy"));
        LiveInput.keyPressed[90] = 1;
    };
    InputServices.pollGamepads = [] { g_calls.push_back("gamepads"); };
    InputServices.shutdownGamepads = [] { g_calls.push_back("gamepads off"); };
}

using InputStepTest = InputTest;

TEST_F(InputStepTest, LiveInputTakesThePendingCopyThenGamepadsThenVirtualKeys)
{
    InstallRecordingServices();
    FirstStep();
    // The first step also calls the hooks, and its entries must not count.
    g_calls.clear();
    // The flag is set directly, so the step writes a frame without a file having been opened.
    LiveInput.recording = true;
    Down(KEY_A);
    IO_StartStep();
    const std::vector<std::string> expected = {"gamepads", "virtual keys after copy", "write with virtual key"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(KeyFlags(KEY_A), "110");
    EXPECT_TRUE(IO_KeyPressed(90)); // added flags survive the copy
    // A does not go down again, so its pressed flag must be gone although the hooks ran in
    // between.
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_A), "100");
}

TEST_F(InputStepTest, PlaybackReplacesTheWindowGamepadsAndVirtualKeys)
{
    InstallRecordingServices();
    FirstStep();
    g_calls.clear();
    LiveInput.playingBack = true;
    LiveInput.keyReleased[KEY_B] = 1; // cleared before the frame is read
    Down(KEY_A);
    IO_StartStep();
    // A single entry: gamepads and virtual keys are not called, and nothing is written.
    EXPECT_EQ(g_calls, std::vector<std::string>{"read"});
    EXPECT_EQ(KeyFlags(KEY_A), "000");
    EXPECT_EQ(KeyFlags(KEY_B), "000");
    EXPECT_EQ(KeyFlags(KEY_C), "110");
}

TEST_F(InputStepTest, StartAndEndOfARunUseTheOtherParts)
{
    InstallRecordingServices();
    IO_Init();
    // Neither option is set yet, so the run only allocates the virtual keys.
    EXPECT_EQ(g_calls, std::vector<std::string>{"allocate"});

    // The file is opened only when asked for with a name.
    for (auto [record, playback, name, opens] : {std::tuple{true, false, "", false},
                                                 {false, false, "in.rec", false},
                                                 {true, false, "in.rec", true},
                                                 {false, true, "in.rec", true}}) {
        g_calls.clear();
        RunSettings.RecordInput = record;
        RunSettings.PlaybackInput = playback;
        RunSettings.InputFileName = name;
        IO_Init();
        // The file is opened before the virtual keys are allocated, so "open" comes first if it is
        // there. Otherwise "allocate" is, which means front() has an entry to read in every case.
        EXPECT_EQ(g_calls.front() == "open", opens) << record << playback << name;
    }

    g_calls.clear();
    IO_Shutdown();
    // Shutting down logs the close although no recording is under way here: the order is gamepads,
    // file, virtual keys.
    const std::vector<std::string> expected = {"gamepads off", "close", "free"};
    EXPECT_EQ(g_calls, expected);
}

TEST_F(InputStepTest, WithoutTheOtherPartsTheStepRunsOnLiveInput)
{
    // Recording is asked for with a file name, but this test installs no hook to open it. The run
    // must then leave both flags off and take its input from the window.
    RunSettings.RecordInput = true;
    RunSettings.InputFileName = "in.rec";
    IO_Init();
    EXPECT_FALSE(LiveInput.recording);
    EXPECT_FALSE(LiveInput.playingBack);
    FirstStep();
    Down(KEY_A);
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_A), "110");
}

} // namespace
