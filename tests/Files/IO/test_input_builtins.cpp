// The keyboard, mouse and io built-ins, called by name through the built-in
// table as scripts and compiled code call them.
#include "InputTestSupport.h"

#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include <cstring>
#include <vector>

namespace {

using iotest::KEY_A;
using iotest::KEY_B;

// Finds each interaction built-in by name in the table, calls its routine with real arguments and
// compares the real it returns. Events delivered by Down, Type or the IO_On handlers become
// visible to the checks only after IO_StartStep, so most tests deliver, step and then ask. The
// clear built-ins act at once, without a step. SetUp refills the table and takes the first step of
// the run, because that step does not take over what the window delivered.
class InputBuiltinsTest : public iotest::InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        FreeBuiltins();
        RegisterInteractionBuiltins();
        FirstStep();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order: the table goes first, then the base fixture.
        FreeBuiltins();
        InputTest::TearDown();
    }

    /// Calls the built-in `name` with real arguments; its result must be a
    /// real.
    static double Call(const char* name, std::vector<double> args = {})
    {
        // A linear search that stops at the first match. A name that is not in the table fails the
        // test and gives -12345.0, a value no test expects, so the null entry is never used.
        const BuiltinFunction* entry = nullptr;
        for (int32_t id = 0; id < Builtin_Count() && entry == nullptr; id++) {
            if (std::strcmp(Builtin_Get(id)->name, name) == 0)
                entry = Builtin_Get(id);
        }
        if (entry == nullptr) {
            ADD_FAILURE() << name << " is not registered";
            return -12345.0;
        }
        std::vector<ScriptValue> values;
        for (double arg : args)
            values.push_back(MakeReal(arg));
        // The routine is called directly through its pointer, so the name that ScriptError carries
        // has to be set by hand.
        ScriptError.CurrentBuiltinName = name;
        ScriptValue result;
        entry->routine(&result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
        // This has to be an EXPECT: the fatal ASSERT macros work only in functions that return
        // void. The kind is therefore tested again before the real is read.
        EXPECT_EQ(result.kind, VALUE_REAL) << name;
        return result.kind == VALUE_REAL ? result.real : -12345.0;
    }
};

TEST_F(InputBuiltinsTest, KeyboardChecksRoundTheirKeyToEven)
{
    // Code 0 asks whether no key is held and code 1 whether some key is, so the two give opposite
    // answers.
    EXPECT_EQ(Call("keyboard_check", {0}), 1.0);
    EXPECT_EQ(Call("keyboard_check", {1}), 0.0);
    Down(KEY_A);
    IO_StartStep();
    struct Case
    {
        const char* name;
        double key;
        double result;
    };
    // The halves tell the rounding modes apart. Rounding halves up would turn 64.5 into 65 and
    // answer 1; cutting off the fraction would do the same to 65.5. Released with code 0 gives 1
    // because no key went up in this step.
    const Case cases[] = {
        {"keyboard_check", 0, 0},           {"keyboard_check", 1, 1},          {"keyboard_check", 65, 1},
        {"keyboard_check", 65.4, 1},        {"keyboard_check", 64.5, 0},       {"keyboard_check", 65.5, 0}, // 64 and 66
        {"keyboard_check", 66, 0},          {"keyboard_check_pressed", 65, 1}, {"keyboard_check_pressed", 1, 1},
        {"keyboard_check_released", 65, 0}, {"keyboard_check_released", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.name, {c.key}), c.result) << c.name << "(" << c.key << ")";
    // Nothing new arrives before this step, so the pressed flag goes while the held flag stays.
    IO_StartStep();
    EXPECT_EQ(Call("keyboard_check_pressed", {65}), 0.0);
    EXPECT_EQ(Call("keyboard_check", {65}), 1.0);
}

TEST_F(InputBuiltinsTest, MouseChecksAndWheel)
{
    // For buttons 0 means none and -1 means any, unlike the keyboard, where any is 1.
    EXPECT_EQ(Call("mouse_check_button", {0}), 1.0);
    EXPECT_EQ(Call("mouse_check_button", {-1}), 0.0);
    IO_OnMouseDown(MB_MIDDLE, 0, 0);
    IO_OnWheelDown();
    IO_StartStep();
    EXPECT_EQ(Call("mouse_check_button", {-1}), 1.0);
    EXPECT_EQ(Call("mouse_check_button", {3}), 1.0);
    EXPECT_EQ(Call("mouse_check_button", {4}), 0.0);
    EXPECT_EQ(Call("mouse_check_button_pressed", {3}), 1.0);
    EXPECT_EQ(Call("mouse_check_button_released", {3}), 0.0);
    EXPECT_EQ(Call("mouse_wheel_down"), 1.0);
    EXPECT_EQ(Call("mouse_wheel_up"), 0.0);
    IO_OnMouseUp(MB_MIDDLE, 0, 0);
    // The wheel is not turned again, so its flag is gone after this one step.
    IO_StartStep();
    EXPECT_EQ(Call("mouse_check_button", {-1}), 0.0);
    EXPECT_EQ(Call("mouse_check_button_released", {3}), 1.0);
    EXPECT_EQ(Call("mouse_wheel_down"), 0.0);
}

TEST_F(InputBuiltinsTest, KeyMapBuiltins)
{
    Call("keyboard_set_map", {KEY_A, KEY_B});
    EXPECT_EQ(Call("keyboard_get_map", {KEY_A}), KEY_B);
    // A code outside 0..255 has no map entry and comes back unchanged.
    EXPECT_EQ(Call("keyboard_get_map", {400}), 400);
    Down(KEY_A);
    IO_StartStep();
    // The map is applied when the key arrives, so a press of A is stored as B.
    EXPECT_EQ(Call("keyboard_check", {KEY_B}), 1.0);
    // The direct check asks the system, not the step: no key is down here.
    EXPECT_EQ(Call("keyboard_check_direct", {KEY_B}), 0.0);
    Call("keyboard_unset_map");
    EXPECT_EQ(Call("keyboard_get_map", {KEY_A}), KEY_A);
}

TEST_F(InputBuiltinsTest, ClearBuiltins)
{
    Down(KEY_A);
    Down(KEY_B);
    for (int32_t b = MB_LEFT; b <= MB_MIDDLE; b++)
        IO_OnMouseDown(b, 0, 0);
    Type(u"abc");
    IO_StartStep();

    Call("keyboard_clear", {KEY_A});
    EXPECT_EQ(KeyFlags(KEY_A), "000");
    // Clearing one key leaves the flags of the others as they were in this step.
    EXPECT_EQ(KeyFlags(KEY_B), "110");

    Call("mouse_clear", {2});
    EXPECT_EQ(ButtonFlags(MB_RIGHT), "000");
    EXPECT_EQ(ButtonFlags(MB_LEFT), "110");
    // Left and middle are still held here; -1 clears whatever buttons remain.
    Call("mouse_clear", {-1});
    EXPECT_EQ(Call("mouse_check_button", {0}), 1.0);

    Call("io_clear");
    EXPECT_EQ(Call("keyboard_check", {0}), 1.0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    // Key B was still down before io_clear. Without clearing the pending copy too, this step would
    // bring it back.
    IO_StartStep();
    EXPECT_EQ(Call("keyboard_check", {0}), 1.0);
    EXPECT_EQ(Call("mouse_check_button", {0}), 1.0);
}

TEST_F(InputBuiltinsTest, KeysSentByAScriptReachOnlyThisGame)
{
    // The key goes through the window procedure, so it is seen at the next
    // step like a key of the keyboard; Shift arrives with its side.
    Call("keyboard_key_press", {KEY_A});
    Call("keyboard_key_press", {16});
    EXPECT_EQ(Call("keyboard_check", {KEY_A}), 0.0);
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_A), "110");
    EXPECT_EQ(KeyFlags(16), "110");
    EXPECT_EQ(KeyFlags(160), "110");
    Call("keyboard_key_release", {KEY_A});
    Call("keyboard_key_release", {16});
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_A), "001");
    EXPECT_EQ(KeyFlags(160), "001");

    // Only the code's low byte is a key; 0 is none.
    Call("keyboard_key_press", {256 + KEY_B});
    // The low byte of 256 is 0, so this call and the next both name no key, while 256 + KEY_B
    // above arrives as B.
    Call("keyboard_key_press", {0});
    Call("keyboard_key_press", {256});
    IO_StartStep();
    EXPECT_EQ(KeyFlags(KEY_B), "110");
    EXPECT_EQ(KeyFlags(0), "000");
}

TEST_F(InputBuiltinsTest, WaitsEndAtOnceWithoutAWindow)
{
    // Nothing could ever arrive: the waits give up after one pump.
    IO_SetLastKey(KEY_A);
    EXPECT_EQ(Call("keyboard_wait"), 0.0);
    EXPECT_EQ(PendingInput.lastKey, 0);
    // The press and the step put the left button into both the live and the pending copy, so the
    // zeros below show that the wait cleared each of them.
    IO_OnMouseDown(MB_LEFT, 0, 0);
    IO_StartStep();
    EXPECT_EQ(Call("mouse_wait"), 0.0);
    EXPECT_EQ(IO_GetLastButton(0), 0);
    EXPECT_EQ(PendingInput.lastButton[0], 0);
}

} // namespace
