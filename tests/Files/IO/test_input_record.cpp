// The input record and playback file: the frame's layout, a recorded run
// played back step by step, and files that are short, malformed or absent.
#include "Files/IO/IO_Record.h"
#include "Files/Run/Run_Frame.h"

#include "InputTestSupport.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using iotest::InputTest;
using iotest::KEY_A;
using iotest::KEY_B;

// Checks the byte layout of a recorded frame, then records runs to a temporary file and plays them
// back. Frame encodes a state into bytes, which lets whole states be compared by exactly what the
// file keeps. StartRun ends the previous run and begins one that records or plays back;
// DeliverStep supplies the window events before each step. The remaining tests write files by hand
// to reach the end of the file, a frame cut short and bytes no recorder would write.
std::vector<uint8_t> Frame(const InputState& state)
{
    std::vector<uint8_t> bytes(RECORD_FRAME_SIZE);
    IO_EncodeRecordFrame(state, bytes.data());
    return bytes;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Reads a little-endian word: FB FF FF FF gives 0xFFFFFFFB. The top byte is cast before the
    // shift because a promoted int shifted by 24 could run into the sign bit.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

TEST(RecordFrame, FieldsLieWhereTheFileFormatPutsThem)
{
    InputState state;
    state.lastChar = 0x1234;
    state.typedText[0] = 'H';
    state.typedText[1] = 0x263A;
    // The text array has KEYBOARD_STRING_MAX + 1 units. This is the last one, at 2 + 2 * 1024 =
    // 2050, directly before the last key at 2052.
    state.typedText[KEYBOARD_STRING_MAX] = 0xBEEF;
    state.lastKey = 0x11223344;
    state.currentKey = -2;
    state.keyHeld[65] = 1;
    state.keyReleased[66] = 1;
    state.keyPressed[67] = 1;
    state.lastButton[9] = 3;
    state.button[2] = 2;
    // Button flags are stored device by device with three bytes each, so device 1, index 2 lies at
    // 1 * 3 + 2 = 5 within its block.
    state.buttonHeld[1][2] = 1;
    state.buttonReleased[9][0] = 1;
    state.buttonPressed[0][1] = 1;
    state.wheelUp[3] = 1;
    state.wheelDown[9] = 1;
    state.screenCursorX = -5;
    state.screenCursorY = 1079;
    state.mouseX[0] = 640;
    state.mouseY[0] = -1;
    state.mouseX[1] = 77; // other devices' positions are not in the frame

    const std::vector<uint8_t> frame = Frame(state);
    // The sum of the fields: 2 + 2050 for the characters, 8 for the two keys, 768 for the key
    // flags, 80 for the buttons, 90 for their flags, 20 for the wheel and 16 for the positions.
    ASSERT_EQ(frame.size(), 3034u);

    struct Case
    {
        const char* field;
        size_t offset;
        uint32_t value;
        size_t size;
    };
    const Case cases[] = {
        {"last character", 0, 0x1234, 2},
        {"typed text, first unit", 2, 'H', 2},
        {"typed text, second unit", 4, 0x263A, 2},
        {"typed text, unit 1024", 2050, 0xBEEF, 2},
        {"last key", 2052, 0x11223344, 4},
        {"current key", 2056, 0xFFFFFFFE, 4},
        {"held key 65", 2060 + 65, 1, 1},
        {"released key 66 (before pressed)", 2316 + 66, 1, 1},
        {"pressed key 67", 2572 + 67, 1, 1},
        {"last button of device 9", 2828 + 36, 3, 4},
        {"button of device 2", 2868 + 8, 2, 4},
        {"held: device 1, button 3", 2908 + 5, 1, 1},
        {"released: device 9, button 1", 2938 + 27, 1, 1},
        {"pressed: device 0, button 2", 2968 + 1, 1, 1},
        {"wheel up of device 3", 2998 + 3, 1, 1},
        {"wheel down of device 9", 3008 + 9, 1, 1},
        {"screen cursor x", 3018, 0xFFFFFFFB, 4},
        {"screen cursor y", 3022, 1079, 4},
        {"mouse x of device 0", 3026, 640, 4},
        {"mouse y of device 0", 3030, 0xFFFFFFFF, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const uint32_t got = c.size == 4   ? WordAt(frame, c.offset)
                             : c.size == 2 ? frame[c.offset] | frame[c.offset + 1] << 8
                                           : frame[c.offset];
        EXPECT_EQ(got, c.value);
    }
    // Nothing else was set: the values above account for every byte that
    // is not 0.
    size_t set = 0;
    // The expected 37 counts nonzero bytes, not fields: 0x1234 adds two, -2, -5 and -1 add four
    // each, 640 (0x0280) adds two and each flag adds one.
    for (uint8_t byte : frame)
        set += byte != 0;
    EXPECT_EQ(set, 37u);

    // The decoded state is encoded again and compared as bytes. Device 1's position was 77 in the
    // original but stays 0 here, since the frame does not carry it.
    InputState back;
    IO_DecodeRecordFrame(frame.data(), frame.size(), back);
    EXPECT_EQ(Frame(back), frame);
    EXPECT_EQ(back.mouseX[1], 0);
}

// A run of the input module with the record and playback file installed.
class RecordTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // Kept so that TearDown can put the frame services back and changes made by a run do not
        // reach other tests.
        m_frameServices = FrameServices;
        path = dir.File("input.rec");
    }

    void TearDown() override
    {
        InputTest::TearDown();
        FrameServices = m_frameServices;
    }

    // Starts a run that records into (or plays back from) `path`.
    void StartRun(bool record, bool playback)
    {
        // The order matters: shutting down closes a file that is still being recorded, so the next
        // run can read it, and the settings must be in place before IO_Init, which opens the file
        // according to them.
        IO_Shutdown();
        IO_InstallInputServices();
        Input_Reset();
        RunSettings.RecordInput = record;
        RunSettings.PlaybackInput = playback;
        RunSettings.InputFileName = path;
        IO_Init();
    }

    // Throws if the file does not exist, which ends the test with a failure.
    uintmax_t FileSize() const { return std::filesystem::file_size(path); }

    test::TempDir dir;
    std::string path;

private:
    FrameServicesRecord m_frameServices;
};

// What the window delivers before each step of the recorded run.
void DeliverStep(int step)
{
    // The first step of a run takes nothing from the window.
    switch (step) {
    case 1:
        IO_OnKeyDown(KEY_A, 0, false);
        IO_OnChar('h');
        IO_SetPendingMousePosition(10, 20);
        break;
    case 2:
        IO_OnChar('i');
        IO_OnMouseDown(MB_LEFT, 12, 22);
        IO_OnWheelUp();
        break;
    case 3:
        IO_OnKeyDown(KEY_B, 0, false);
        // B goes down and up between two steps, so the step shows it as pressed and released but
        // never held.
        IO_OnKeyUp(KEY_B, 0);
        IO_SetPendingMousePosition(300, 200);
        break;
    case 4:
        IO_OnMouseUp(MB_LEFT, 300, 200);
        // Character 8 is a backspace: it removes the 'i' of step 2 and leaves "h" for the rest of
        // the run.
        IO_OnChar(8);
        break;
    case 5:
        IO_OnKeyUp(KEY_A, 0);
        // The position of a button press does not move the pointer: mouseX stays at the 300 set in
        // step 3.
        IO_OnMouseDown(MB_RIGHT, 301, 201);
        IO_OnWheelDown();
        break;
    // Steps 0 and 6 deliver nothing, so the run begins and ends with a quiet step.
    default:
        break;
    }
}

TEST_F(RecordTest, PlayingBackARecordedRunGivesEveryStepItsRecordedInput)
{
    constexpr int STEPS = 7;
    StartRun(true, false);
    ASSERT_TRUE(LiveInput.recording);
    std::vector<std::vector<uint8_t>> recorded;
    for (int step = 0; step < STEPS; step++) {
        DeliverStep(step);
        IO_StartStep();
        recorded.push_back(Frame(LiveInput));
    }
    // The recorder is still running here, so each step's frame must already have reached the file:
    // 7 * 3034 = 21238 bytes.
    EXPECT_EQ(FileSize(), STEPS * RECORD_FRAME_SIZE);
    IO_Shutdown();
    ASSERT_FALSE(LiveInput.recording);

    StartRun(false, true);
    ASSERT_TRUE(LiveInput.playingBack);
    for (int step = 0; step < STEPS; step++) {
        SCOPED_TRACE(step);
        // What the window delivers now is not consulted.
        IO_OnKeyDown(90, 0, false);
        IO_SetPendingMousePosition(999, 999);
        IO_StartStep();
        EXPECT_EQ(Frame(LiveInput), recorded[step]);
    }
    EXPECT_STREQ(IO_GetKeyboardString(), "h");
    EXPECT_FALSE(IO_KeyHeld(90));
    // The right button went down in step 5 and was never released, so the last frame still holds
    // it.
    EXPECT_TRUE(IO_ButtonDown(MB_RIGHT, 0));

    // Past the end the held state of the last frame stays, and the per-step
    // flags are cleared.
    IO_StartStep();
    EXPECT_TRUE(IO_ButtonDown(MB_RIGHT, 0));
    EXPECT_FALSE(IO_ButtonPressed(MB_RIGHT, 0));
    EXPECT_FALSE(IO_WheelDown(0));
    EXPECT_EQ(LiveInput.mouseX[0], 300);
    EXPECT_STREQ(IO_GetKeyboardString(), "h");
    EXPECT_EQ(FileSize(), STEPS * RECORD_FRAME_SIZE) << "playback writes nothing";
}

TEST_F(RecordTest, RecordedKeysShowInTheStepTheyHappened)
{
    StartRun(true, false);
    for (int step = 0; step < 6; step++) {
        DeliverStep(step);
        IO_StartStep();
    }
    StartRun(false, true);
    struct Expect
    {
        std::string keyA, keyB, left; // held, pressed, released
        int32_t wheelUp;
    };
    // One row for each step of DeliverStep. Left goes down in step 2 together with the wheel, is
    // held through step 3 and comes up in step 4; A is held from step 1 until its release in step
    // 5.
    const Expect steps[] = {
        {"000", "000", "000", 0}, {"110", "000", "000", 0}, {"100", "000", "110", 1},
        {"100", "011", "100", 0}, {"100", "000", "001", 0}, {"001", "000", "000", 0},
    };
    for (const Expect& e : steps) {
        IO_StartStep();
        EXPECT_EQ(KeyFlags(KEY_A), e.keyA);
        EXPECT_EQ(KeyFlags(KEY_B), e.keyB);
        EXPECT_EQ(ButtonFlags(MB_LEFT), e.left);
        EXPECT_EQ(IO_WheelUp(0), e.wheelUp != 0);
    }
}

TEST_F(RecordTest, WithBothOptionsTheRunPlaysBackAndRecordsNothing)
{
    test::WriteBytes(path, std::vector<uint8_t>(RECORD_FRAME_SIZE, 0));
    StartRun(true, true);
    EXPECT_TRUE(LiveInput.playingBack);
    EXPECT_FALSE(LiveInput.recording);
    // The first step uses up the only frame and the second finds the end. A run that recorded as
    // well would have changed the file's size.
    IO_StartStep();
    IO_StartStep();
    EXPECT_EQ(FileSize(), RECORD_FRAME_SIZE);
}

TEST_F(RecordTest, AFileThatCannotBeOpenedLeavesLiveInput)
{
    for (bool playback : {false, true}) {
        SCOPED_TRACE(playback ? "playback" : "record");
        // Recording fails because the folder does not exist, playback because the file does not.
        path = dir.File(playback ? "missing.rec" : "no/such/folder/x.rec");
        StartRun(!playback, playback);
        EXPECT_FALSE(LiveInput.recording);
        EXPECT_FALSE(LiveInput.playingBack);
        IO_StartStep();
        IO_OnKeyDown(KEY_A, 0, false);
        IO_StartStep();
        EXPECT_EQ(KeyFlags(KEY_A), "110");
    }
}

TEST_F(RecordTest, AShortLastFrameFillsTheWholeFieldsItHolds)
{
    InputState first;
    first.keyHeld[KEY_A] = 1;
    first.lastKey = KEY_A;
    first.mouseX[0] = 5;
    InputState second = first;
    second.lastChar = 'z';
    second.typedText[0] = 'z';
    second.lastKey = KEY_B;
    second.keyHeld[KEY_B] = 1;
    second.mouseX[0] = 50;
    std::vector<uint8_t> bytes = Frame(first);
    // The held keys start at offset 2060 and take 256 bytes, of which the cut leaves 100. B's byte
    // is among those 100 and is still not taken: a field is read whole or not at all.
    const std::vector<uint8_t> next = Frame(second);
    // The second frame stops inside the held keys: the text and the last
    // key arrive, the held keys and what follows do not.
    bytes.insert(bytes.end(), next.begin(), next.begin() + 2060 + 100);
    test::WriteBytes(path, bytes);

    StartRun(false, true);
    IO_StartStep();
    EXPECT_EQ(IO_GetLastKey(), KEY_A);
    IO_StartStep();
    EXPECT_EQ(IO_GetLastChar(), 'z');
    EXPECT_STREQ(IO_GetKeyboardString(), "z");
    EXPECT_EQ(IO_GetLastKey(), KEY_B);
    EXPECT_FALSE(IO_KeyHeld(KEY_B)) << "a field cut short keeps its values";
    EXPECT_TRUE(IO_KeyHeld(KEY_A));
    EXPECT_EQ(LiveInput.mouseX[0], 5);
    IO_StartStep(); // at the end: nothing more is read
    EXPECT_EQ(IO_GetLastKey(), KEY_B);
}

TEST_F(RecordTest, MalformedFramesNeverLeadOutsideTheState)
{
    // Every byte 0xFF: no terminator in the text, flags of 255, key and
    // button numbers of -1.
    std::vector<uint8_t> bytes(RECORD_FRAME_SIZE * 2 + 7, 0xFF);
    test::WriteBytes(path, bytes);
    StartRun(false, true);
    for (int step = 0; step < 4; step++) {
        // Steps 1 and 2 read full frames, step 3 meets the 7 bytes left over and step 4 the end of
        // the file. The answers must be the same in all four.
        IO_StartStep();
        EXPECT_EQ(IO_GetCurrentKey(), -1);
        EXPECT_TRUE(KeyboardCheck(VK_ANYKEY));
        EXPECT_TRUE(MouseCheckButton(MB_ANY, 9));
        // With no terminator the text ends at the end of its array: 1025 units of 0xFFFF, each
        // three bytes long in UTF-8, make 3075 bytes.
        EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 3u * (KEYBOARD_STRING_MAX + 1));
        EXPECT_FALSE(IO_KeyHeld(-1));
        EXPECT_EQ(IO_GetButton(10), 0);
    }
}

} // namespace
