// On-screen virtual keys: the hit test through the steps, the options
// file's buttons, drawing and the saved-game block.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/IO/IO_Ini.h"
#include "Files/IO/IO_OptionsIni.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/Run/Run_Frame.h"

#include "InputTestSupport.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using iotest::InputTest;
using iotest::KEY_A;

// Tests the virtual key table through whole frames. Add fills an entry, Run plays pointer events
// and steps, and the tests read the resulting key and button flags. The mouse's left button serves
// as the touch.
class VirtualKeyTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // Copied before the calls below can change the record; TearDown puts it back.
        m_frameServices = FrameServices;
        Frame_Reset();
        Code_Constant_Init();
        IO_InstallInputServices();
        IO_Init();
        FirstStep();
    }

    void TearDown() override
    {
        InputTest::TearDown();
        FrameServices = m_frameServices;
        Frame_Reset();
        Code_Constant_Free();
    }

    // A key in use at GUI (x, y), w by h, pressing `key` (or `button`).
    static int32_t Add(int32_t x, int32_t y, int32_t w, int32_t h, int32_t key, int32_t button = 0)
    {
        // Free entries are handed out from the lowest index, so in an empty table the first Add
        // returns 0. The check is an EXPECT because a fatal assertion cannot be used in a function
        // that returns a value.
        VirtualKey* entry = IO_FindFreeVirtualKey();
        EXPECT_NE(entry, nullptr);
        entry->x1 = x;
        entry->y1 = y;
        entry->w = w;
        entry->h = h;
        entry->x2 = x + w;
        entry->y2 = y + h;
        entry->key = key;
        entry->button = button;
        // In use but not shown: such a key can be touched but is not drawn until a test adds
        // VIRTUAL_KEY_SHOWN.
        entry->flags = VIRTUAL_KEY_IN_USE;
        return entry->index;
    }

    // Runs a script of pointer events and frames: "d100,50" left button
    // down at window (100, 50), "u100,50" up, "|" a frame (the touch copy,
    // then the step). After each frame `probe` is asked.
    template <typename Probe> std::vector<std::string> Run(const std::string& script, Probe probe)
    {
        // Gets one entry for each "|". Events after the last "|" stay pending and add nothing to
        // the result.
        std::vector<std::string> seen;
        std::istringstream tokens(script);
        std::string token;
        while (tokens >> token) {
            if (token == "|") {
                // The step works on the copied touches, so the copy has to come first. It takes
                // only the state at that moment, which is why a press and release between two
                // frames go unseen.
                IO_CopyTouchSlots();
                IO_StartStep();
                seen.push_back(probe());
                continue;
            }
            // In "d120,110" the comma is at index 4, so the x text starts at 1 and is 3 characters
            // long.
            const size_t comma = token.find(',');
            const int32_t x = std::stoi(token.substr(1, comma - 1));
            const int32_t y = std::stoi(token.substr(comma + 1));
            IO_SetPendingMousePosition(x, y); // the pointer moved there first
            if (token[0] == 'd')
                IO_OnMouseDown(MB_LEFT, x, y);
            else
                IO_OnMouseUp(MB_LEFT, x, y);
        }
        return seen;
    }

private:
    FrameServicesRecord m_frameServices;
};

TEST_F(VirtualKeyTest, ATouchPressesThenHoldsThenReleasesTheKey)
{
    Add(100, 100, 50, 40, KEY_A);
    struct Case
    {
        const char* name;
        const char* script;
        std::vector<std::string> flags; // held, pressed, released of A after each frame
    };
    // The key covers x 100 to 149 and y 100 to 139, since x2 = 150 and y2 = 140 are the first
    // positions outside. In the third row the touch is never lifted, and the key is pressed only
    // in the frame that finds the point inside.
    const Case cases[] = {
        {"inside: pressed, then held, then released", "d120,110 | | u120,110 | |", {"010", "100", "001", "000"}},
        {"outside nothing happens", "d99,110 | | u99,110 |", {"000", "000", "000"}},
        {"the right and bottom edges are outside", "d150,139 | d149,140 | d149,139 |", {"000", "000", "010"}},
        {"the top-left corner is inside", "d100,100 | u100,100 |", {"010", "001"}},
        {"a tap between two frames never reaches the key", "d120,110 u120,110 | |", {"000", "000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The third case ends with the key pressed. The first frame here reports its release and
        // the second clears that flag, so each case starts from "000".
        Run("u0,0 | |", [] { return std::string(); }); // every touch ended
        EXPECT_EQ(Run(c.script, [] { return KeyFlags(KEY_A); }), c.flags);
    }
}

TEST_F(VirtualKeyTest, TheTouchIsMappedFromWindowToGuiCoordinates)
{
    // The GUI layer at half the window's size, shifted by 10 to the left.
    Matrix inverse;
    Matrix_Identity(inverse);
    // GUI x is window x * 0.5 - 10 and GUI y is window y * 0.5. Window (100, 80) becomes (40, 40),
    // the key's first corner, while window x 120 becomes 50, just past its right edge.
    inverse.At(1, 1) = 0.5f;
    inverse.At(2, 2) = 0.5f;
    inverse.At(4, 1) = -10.0f;
    Frame.GUIInverse = inverse;
    Add(40, 40, 10, 10, KEY_A); // window x 100..119, y 80..99
    EXPECT_EQ(Run("d100,80 |", [] { return KeyFlags(KEY_A); }), std::vector<std::string>{"010"});
    // The first frame shows the release of the earlier touch, the second that the new one misses.
    EXPECT_EQ(Run("u0,0 | d120,80 |", [] { return KeyFlags(KEY_A); }), (std::vector<std::string>{"001", "000"}));
}

TEST_F(VirtualKeyTest, OnlyTheFirstThirtyTwoEntriesCanBeHit)
{
    // All 40 keys lie on the same spot, but only the last, at index 39, has a key code. The others
    // have neither key nor button, so any flag on KEY_A would mean that the hit test went past
    // index 31.
    for (int32_t i = 0; i < 40; i++)
        Add(0, 0, 10, 10, i == 40 - 1 ? KEY_A : 0, 0);
    EXPECT_EQ(Run("d5,5 |", [] { return KeyFlags(KEY_A); }), std::vector<std::string>{"000"});
}

TEST_F(VirtualKeyTest, KeysAddToTheStateAndNeverTakeFromIt)
{
    // A hidden right-button key; a key held on the keyboard stays held.
    Add(0, 0, 10, 10, 0, MB_RIGHT);
    Add(20, 0, 10, 10, KEY_A);
    Add(40, 0, 10, 10, 300); // a key code outside the arrays does nothing
    // Held by the keyboard for the rest of the test; no key up follows.
    IO_OnKeyDown(KEY_A, 0, false);
    Run("d5,5 |", [] { return std::string(); });
    EXPECT_EQ(ButtonFlags(MB_RIGHT), "010");
    EXPECT_EQ(KeyFlags(KEY_A), "110");
    // The touch moves from the first key to the second within one frame. The right button is
    // released, and KEY_A counts as pressed again although the keyboard already holds it.
    Run("u5,5 d25,5 |", [] { return std::string(); });
    EXPECT_EQ(ButtonFlags(MB_RIGHT), "001");
    EXPECT_EQ(KeyFlags(KEY_A), "110");
    Run("u25,5 d45,5 |", [] { return std::string(); });
    // Leaving the virtual key sets the released flag, but the keyboard's hold remains: held and
    // released in the same step.
    EXPECT_EQ(KeyFlags(KEY_A), "101");
}

// Clearing must both stop the hits and give the entries back, so the next free one is index 0
// again.
TEST_F(VirtualKeyTest, AfterARoomEndNoVirtualKeyRemains)
{
    Add(0, 0, 10, 10, KEY_A);
    Hook_ClearVirtualKeys();
    EXPECT_EQ(Run("d5,5 |", [] { return KeyFlags(KEY_A); }), std::vector<std::string>{"000"});
    EXPECT_NE(IO_FindFreeVirtualKey(), nullptr);
    EXPECT_EQ(IO_FindFreeVirtualKey()->index, 0);
}

TEST_F(VirtualKeyTest, KeyAndButtonTextsOfTheOptionsFile)
{
    struct Case
    {
        const char* text;
        int32_t key;
    };
    // A known VK_ name gives its code. Other text gives the code of its first character with the
    // case kept, so "Zebra" is 90 and "a" is 97, not 65. An unknown VK_ name, an MB_ name, a
    // leading space, empty text and null give 0.
    const Case keys[] = {
        {"VK_LEFT", 37}, {"VK_SPACE", 32}, {"VK_NOSUCHKEY", 0}, {"A", 65}, {"a", 97},
        {"Zebra", 90},   {" A", 0},        {"MB_LEFT", 0},      {"", 0},   {nullptr, 0},
    };
    for (const Case& c : keys)
        EXPECT_EQ(IO_VirtualKeyCodeOf(c.text), c.key) << (c.text != nullptr ? c.text : "(none)");
    // The key field of Case holds the button here. The name needs its MB_ prefix, so "LEFT" gives
    // 0, while MB_ANY is the one negative result.
    const Case buttons[] = {{"MB_LEFT", 1}, {"MB_RIGHT", 2}, {"MB_MIDDLE", 3},
                            {"MB_ANY", -1}, {"LEFT", 0},     {nullptr, 0}};
    for (const Case& c : buttons)
        EXPECT_EQ(IO_VirtualButtonOf(c.text), c.key) << (c.text != nullptr ? c.text : "(none)");
}

TEST_F(VirtualKeyTest, TheOptionsFileFillsTheTableInUseAndHidden)
{
    // The second button leaves out Y, which then counts as 0. The third has a quoted key text, so
    // its leading space is kept and it gets no key code, yet it still takes an entry.
    const char* text = "[IO_VIRTUAL_BUTTONS]\r\nNUM_BUTTONS=3\r\nTEXTURE=pad.png\r\n"
                       "[IO_BUTTON_0]\r\nX=10\r\nY=20\r\nW=30\r\nH=40\r\nU=1\r\nV=2\r\nKEY=VK_LEFT\r\n"
                       "[IO_BUTTON_1]\r\nX=5\r\nW=10\r\nH=10\r\nKEY=MB_\r\nBUTTON=MB_RIGHT\r\n"
                       "[IO_BUTTON_2]\r\nKEY=\" x\"\r\n";
    // The options file read at load; the table made at "IO Init" takes its
    // buttons.
    OptionsIni = OptionsIni_FromText(text);
    // Must be set before IO_Init, which builds the table anew from this record.
    OptionsIni.present = true;
    IO_Init();
    // Emptied before the checks, so what they read is what the table and the texture name kept for
    // themselves.
    OptionsIni = OptionsIniRecord{};
    EXPECT_STREQ(IO_VirtualKeysTexture(), "pad.png");

    const VirtualKey* first = IO_GetVirtualKey(0);
    EXPECT_EQ(first->flags, VIRTUAL_KEY_IN_USE);
    // The far corner is worked out from the file's values: x2 = 10 + 30 = 40 and y2 = 20 + 40 =
    // 60.
    EXPECT_EQ((std::vector<int32_t>{first->x1, first->y1, first->x2, first->y2, first->w, first->h, first->u, first->v,
                                    first->key, first->button}),
              (std::vector<int32_t>{10, 20, 40, 60, 30, 40, 1, 2, 37, 0}));
    EXPECT_EQ(IO_GetVirtualKey(1)->key, 0);
    EXPECT_EQ(IO_GetVirtualKey(1)->button, MB_RIGHT);
    EXPECT_EQ(IO_GetVirtualKey(2)->key, 0);
    EXPECT_EQ(IO_GetVirtualKey(2)->flags, VIRTUAL_KEY_IN_USE);
    EXPECT_EQ(IO_GetVirtualKey(3)->flags, 0);

    // A touch inside the second key presses the right button.
    Run("d6,0 |", [] { return std::string(); });
    // The key covers x 5 to 14 and y 0 to 9, so (6, 0) lies inside.
    EXPECT_EQ(ButtonFlags(MB_RIGHT), "010");
}

TEST_F(VirtualKeyTest, HugeRectanglesInTheOptionsFileStopAtTheIntegerLimits)
{
    std::unique_ptr<IniFile> ini(IniFile::OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=2\n"
                                                         "[IO_BUTTON_0]\nX=2147483647\nY=2147483000\nW=10\nH=2000\n"
                                                         "[IO_BUTTON_1]\nX=-2147483648\nY=0\nW=-1\nH=5\n"));
    IO_ReadVirtualKeysIni(*ini);
    // 2147483647 + 10 and 2147483000 + 2000 both pass the upper limit and stop at it. The second
    // key's -2147483648 - 1 stops at the lower limit instead of wrapping to a large positive edge.
    EXPECT_EQ(IO_GetVirtualKey(0)->x2, INT32_MAX);
    EXPECT_EQ(IO_GetVirtualKey(0)->y2, INT32_MAX);
    EXPECT_EQ(IO_GetVirtualKey(1)->x2, INT32_MIN);
    EXPECT_EQ(IO_GetVirtualKey(1)->y2, 5);
}

TEST_F(VirtualKeyTest, MoreButtonsThanTheTableHoldsAreSkipped)
{
    std::unique_ptr<IniFile> ini(IniFile::OpenFromString("[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=200\n"));
    // Takes entry 0 first. The 200 buttons then fill the 127 entries left and the other 73 are
    // dropped, without overwriting this key.
    Add(0, 0, 1, 1, KEY_A);
    IO_ReadVirtualKeysIni(*ini);
    EXPECT_EQ(IO_FindFreeVirtualKey(), nullptr);
    EXPECT_EQ(IO_GetVirtualKey(0)->key, KEY_A);
    // The table's size is one past the last index, and the lookup answers null there.
    EXPECT_EQ(IO_GetVirtualKey(VIRTUAL_KEY_TABLE_SIZE), nullptr);
}

TEST_F(VirtualKeyTest, ShownKeysAreDrawnScaledIntoTheLetterbox)
{
    // These settings are global, so they are kept here and put back at the end of the test.
    const int32_t width = DeviceSettings.backBufferWidth, height = DeviceSettings.backBufferHeight;
    const bool keepAspect = DeviceSettings.keepAspect;
    // A 640 by 480 surface shown in a 640 by 600 back buffer: bars of 60
    // above and below; the GUI layer is 320 by 240.
    DeviceSettings.backBufferWidth = 640;
    DeviceSettings.backBufferHeight = 600;
    DeviceSettings.keepAspect = true;
    Frame.ApplicationSurface.width = 640;
    Frame.ApplicationSurface.height = 480;
    Frame.ApplicationSurface.enabledLastFrame = true;
    Frame.GUISettings.width = 320;
    Frame.GUISettings.height = 240;

    std::vector<BatchReservation> captured;
    // From here on batches are recorded in the vector instead of being checked on a screen; the
    // null call below ends that.
    GR_Batch_Capture(&captured);
    IO_DrawVirtualKeys();
    EXPECT_TRUE(captured.empty()) << "nothing shown, nothing drawn";

    const int32_t hidden = Add(0, 0, 5, 5, KEY_A);
    const int32_t shown = Add(10, 20, 30, 40, KEY_A);
    IO_GetVirtualKey(shown)->flags |= VIRTUAL_KEY_SHOWN;
    IO_GetVirtualKey(hidden + 5)->flags = VIRTUAL_KEY_SHOWN; // shown but not in use: drawn all the same
    IO_DrawVirtualKeys();
    // Capture ends before the assertions, because a fatal one leaves the test and the vector would
    // be gone while still in use.
    GR_Batch_Capture(nullptr);

    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].type, GFX_PT_TRIANGLELIST);
    EXPECT_EQ(captured[0].texture, nullptr);
    EXPECT_EQ(captured[0].format, VERTEX_POS_COLOUR_UV);
    // Two shown keys of six vertices each; the hidden one adds none. The shown key has the lower
    // index and so comes first.
    ASSERT_EQ(captured[0].count, 12);
    const auto* v = reinterpret_cast<const VertexPosColourUV*>(captured[0].bytes.data());
    // x: g / 320 * 640; y: g / 240 * 480 + 60.
    const float x1 = 20, y1 = 100, x2 = 80, y2 = 180;
    // GUI x 10 and 40 become 20 and 80; GUI y 20 and 60 become 40 + 60 = 100 and 120 + 60 = 180.
    // The two triangles share the diagonal from top left to bottom right.
    const float corners[6][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, corners[i][1]);
        EXPECT_FLOAT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu);
        EXPECT_EQ(v[i].u, 0.0f);
        EXPECT_EQ(v[i].v, 0.0f);
    }

    DeviceSettings.backBufferWidth = width;
    DeviceSettings.backBufferHeight = height;
    DeviceSettings.keepAspect = keepAspect;
}

//----------------------------------------------------------------------------
// The saved-game block

std::unique_ptr<IBuffer> NewBuffer()
{
    // Starts at 16 bytes and grows, since a saved table needs 5640.
    return std::make_unique<Buffer_Standard>(16, BUFFER_GROW, 1);
}

TEST_F(VirtualKeyTest, TheSavedBlockHoldsTheMarkTheCountAndEveryEntry)
{
    const int32_t index = Add(-3, 4, 70, 80, KEY_A);
    IO_GetVirtualKey(index)->u = 9;
    IO_GetVirtualKey(index)->flags |= VIRTUAL_KEY_SHOWN;
    std::unique_ptr<IBuffer> buffer = NewBuffer();
    IO_SaveVirtualKeys(buffer.get());
    // The mark and the count take 8 bytes. Each of the 128 entries takes 44: two 16-bit values,
    // flags and index, then ten 32-bit ones.
    ASSERT_EQ(buffer->GetPosition(), 8 + 128 * 44);

    const uint8_t* data = buffer->GetData();
    // Copies the bytes out, so the offset needs no alignment.
    auto word = [data](int32_t at) {
        int32_t value = 0;
        std::memcpy(&value, data + at, 4);
        return value;
    };
    EXPECT_EQ(word(0), 851);
    EXPECT_EQ(word(4), 128);
    EXPECT_EQ(data[8] | data[9] << 8, 3);   // flags: in use and shown
    EXPECT_EQ(data[10] | data[11] << 8, 0); // index
    // The order is x1, y1, x2, y2, w, h, u, v, key, button. With x -3 and width 70, x2 is 67; with
    // y 4 and height 80, y2 is 84.
    EXPECT_EQ((std::vector<int32_t>{word(12), word(16), word(20), word(24), word(28), word(32), word(36), word(40),
                                    word(44), word(48)}),
              (std::vector<int32_t>{-3, 4, 67, 84, 70, 80, 9, 0, KEY_A, 0}));
    // The second entry starts at 8 + 44 = 52, and its index follows the 2 bytes of flags.
    EXPECT_EQ(data[52 + 2] | data[53 + 2] << 8, 1); // the second entry's index

    // The table is emptied so that the values checked below can only come from the buffer, which
    // is wound back because saving left it at its end.
    IO_ClearVirtualKeys();
    buffer->Seek(BUFFER_SEEK_START, 0);
    ASSERT_TRUE(IO_LoadVirtualKeys(buffer.get()));
    EXPECT_EQ(IO_GetVirtualKey(0)->flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    EXPECT_EQ(IO_GetVirtualKey(0)->x2, 67);
    EXPECT_EQ(IO_GetVirtualKey(0)->u, 9);
    EXPECT_EQ(IO_GetVirtualKey(1)->flags, 0);
}

TEST_F(VirtualKeyTest, ABlockThatIsWrongOrCutShortLeavesTheTableAlone)
{
    std::unique_ptr<IBuffer> good = NewBuffer();
    IO_SaveVirtualKeys(good.get());
    // Takes only the bytes written, up to the position; the buffer itself may have grown larger.
    const std::vector<uint8_t> bytes(good->GetData(), good->GetData() + good->GetPosition());

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each call changes one word of a fresh copy, so a row is wrong in a single place: offset 0 is
    // the mark, offset 4 the count.
    auto with = [&bytes](size_t at, int32_t value) {
        std::vector<uint8_t> changed = bytes;
        std::memcpy(changed.data() + at, &value, 4);
        return changed;
    };
    // The block cut by 3 bytes still has 127 whole entries. The table must stay unchanged even
    // then, so nothing may be stored before the whole block has been read.
    const Case cases[] = {
        {"no mark", with(0, 850)},
        {"a count above the table", with(4, 129)},
        {"a negative count", with(4, -1)},
        {"cut inside the last entry", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)},
        {"only the mark", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IO_ClearVirtualKeys();
        Add(1, 2, 3, 4, KEY_A);
        // Fixed at exactly the size of the data, so a short block really ends there. The bytes are
        // copied in directly, which leaves the position at the start for the load.
        Buffer_Standard buffer(static_cast<int32_t>(c.bytes.size()), BUFFER_FIXED, 1);
        if (!c.bytes.empty())
            std::memcpy(buffer.GetData(), c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(IO_LoadVirtualKeys(&buffer));
        EXPECT_EQ(IO_GetVirtualKey(0)->flags, VIRTUAL_KEY_IN_USE);
        // The entry added above is still there: x2 = 1 + 3.
        EXPECT_EQ(IO_GetVirtualKey(0)->x2, 4);
        // A refused count, such as 129 or -1, must not reach the live count either.
        EXPECT_EQ(LiveInput.virtualKeyCount, VIRTUAL_KEY_TABLE_SIZE);
    }
}

} // namespace
