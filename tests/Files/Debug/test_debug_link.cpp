// The remote-debugger link, driven by a real client on 127.0.0.1.
#include "DebugClient.h"
#include "DebugTestClock.h"
#include "TestSupport.h"
#include "TestWorld.h"
#include "VmAssembler.h"
#include "VmTestGame.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Debug/Debug_Breakpoints.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Debug/Debug_State.h"
#include "Files/Debug/Debug_Wire.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Exec/Exec_VMBuffer.h"
#include "Files/Exec/Script_Main.h"
#include "Files/IO/IO_Dialog.h"
#include "Files/IO/IO_Input.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Host/Dialogs/Dialogs.h"
#include "Platform/RunState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using test::AnswerReader;
using test::DebugBytes;
using test::DebugClient;

constexpr uint32_t MAGIC = 0xBE11C0DEu;

class DebugLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainLoop.RunFlag = true;
        Debug.DebuggerSettings.enabled = true;
        Debug.DebuggerSettings.port = 0;
        ASSERT_TRUE(Debug_InitRemoteInterface());
        ASSERT_GT(Debug_ServerPort(), 0);
        ASSERT_TRUE(client.ConnectAndLogIn(Debug_ServerPort()));
        ASSERT_TRUE(Debug_IsConnected());
    }
    void TearDown() override
    {
        EXPECT_TRUE(test::EndDebugSession(client)) << "the server noticed the client leave";
        MainLoop_Reset();
    }

    // The answer to one packet; fails the test when none comes.
    std::vector<uint8_t> Ask(uint32_t command, const std::vector<uint8_t>& data = {})
    {
        client.SendPacket(command, data);
        std::optional<std::vector<uint8_t>> answer = client.Answer();
        EXPECT_TRUE(answer.has_value()) << "no answer to command " << command;
        return answer.value_or(std::vector<uint8_t>{});
    }

    DebugClient client{Debug_Tick};
};

// --- the link ------------------------------------------------------------

TEST(DebugLinkSettings, NoServerUnlessTheSettingEnablesIt)
{
    ASSERT_FALSE(Debug.DebuggerSettings.enabled);
    EXPECT_TRUE(Debug_InitRemoteInterface());
    EXPECT_EQ(Debug_ServerPort(), -1);
    Debug_Tick(); // returns at once
    EXPECT_EQ(Debug_PauseLoop(nullptr), 0);
}

TEST(DebugLinkSettings, TheServerIsReachedOnLoopbackOnly)
{
    Debug.DebuggerSettings.enabled = true;
    Debug.DebuggerSettings.port = 0;
    ASSERT_TRUE(Debug_InitRemoteInterface());
    const int32_t port = Debug_ServerPort();
    ASSERT_GT(port, 0);
    // 127.0.0.2 is this machine too: a server bound to any address would
    // accept it.
    DebugClient other(Debug_Tick);
    const uint8_t otherAddress[4] = {127, 0, 0, 2};
    EXPECT_FALSE(other.Connect(otherAddress, port));
    DebugClient local(Debug_Tick);
    EXPECT_TRUE(local.ConnectAndLogIn(port));
    test::EndDebugSession(local);
}

// A UDP port on 127.0.0.1 that collects the pings.
class PingReceiver
{
public:
    PingReceiver()
    {
        handle = NetHost_OpenUdp();
        NetAddress local;
        local.bytes[0] = 127;
        local.bytes[3] = 1;
        EXPECT_EQ(NetHost_Bind(handle, local), 0);
        NetHost_SetReceiveTimeout(handle, 20);
        port = NetHost_LocalPort(handle);
    }
    ~PingReceiver() { NetHost_Close(handle); }
    // The next datagram, or nothing within the time-out.
    std::optional<std::vector<uint8_t>> Next(NetAddress* from)
    {
        std::vector<uint8_t> bytes(256);
        const int32_t count = NetHost_ReceiveFrom(handle, bytes.data(), static_cast<int32_t>(bytes.size()), 0, from);
        if (count <= 0)
            return std::nullopt;
        bytes.resize(static_cast<size_t>(count));
        return bytes;
    }

    NetHandle handle = NET_NO_HANDLE;
    int32_t port = 0;
};

TEST(DebugLinkPing, ThePingGoesToLoopbackEveryHalfSecondUntilADebuggerConnects)
{
    test::ConsoleCapture consoles;
    debugtest::Clock clock;
    PingReceiver receiver;
    ASSERT_GT(receiver.port, 0);
    MainLoop.RunFlag = true;
    Debug.DebuggerSettings.enabled = true;
    Debug.DebuggerSettings.port = 0;
    Debug.DebuggerSettings.pingPort = receiver.port;
    ASSERT_TRUE(Debug_InitRemoteInterface());
    const int32_t pingSocket = Debug_PingSocket();
    ASSERT_GE(pingSocket, 0);
    EXPECT_TRUE(Debug_PingActive());

    Debug_Tick();
    NetAddress from;
    std::optional<std::vector<uint8_t>> ping = receiver.Next(&from);
    ASSERT_TRUE(ping.has_value());
    const std::string text = DEBUG_PING_TEXT;
    AnswerReader in(*ping);
    EXPECT_EQ(in.U32(), 0xDEADC0DEu) << "a framed datagram";
    EXPECT_EQ(in.U32(), 12u);
    EXPECT_EQ(in.U32(), text.size());
    EXPECT_EQ(std::string(ping->begin() + 12, ping->end()), text);
    EXPECT_EQ(from.bytes[0], 127);
    EXPECT_EQ(from.bytes[3], 1);
    const std::string logged = "PingIP 127.0.0.1 Port:" + std::to_string(receiver.port) + "\n";
    EXPECT_NE(consoles.output.text.find(logged), std::string::npos);
    EXPECT_NE(consoles.debug.text.find("---sent= " + std::to_string(12 + text.size()) + "\n"), std::string::npos);

    // Within the half second: no second ping.
    clock.Advance(499999);
    Debug_Tick();
    EXPECT_FALSE(receiver.Next(&from).has_value());
    clock.Advance(1);
    Debug_Tick();
    EXPECT_TRUE(receiver.Next(&from).has_value());

    // A debugger connecting ends the ping and frees its socket.
    DebugClient client(Debug_Tick);
    ASSERT_TRUE(client.ConnectAndLogIn(Debug_ServerPort()));
    EXPECT_NE(consoles.output.text.find("DebuggerDestroyIPSocket " + std::to_string(pingSocket) + "\n"),
              std::string::npos);
    EXPECT_EQ(Debug_PingSocket(), -1);
    EXPECT_FALSE(Debug_PingActive());
    EXPECT_EQ(SocketTable_GetSocket(pingSocket), nullptr);
    clock.Advance(1000000);
    Debug_Tick();
    EXPECT_FALSE(receiver.Next(&from).has_value());

    test::EndDebugSession(client);
    MainLoop.RunFlag = false;
}

TEST(DebugLinkPing, NoPingWithoutAPortAndShutdownFreesTheSocket)
{
    MainLoop.RunFlag = true;
    Debug.DebuggerSettings.enabled = true;
    Debug.DebuggerSettings.port = 0;
    ASSERT_TRUE(Debug_InitRemoteInterface());
    EXPECT_EQ(Debug_PingSocket(), -1);
    EXPECT_FALSE(Debug_PingActive());
    Debug_ShutdownRemoteInterface();

    PingReceiver receiver;
    Debug.DebuggerSettings.pingPort = receiver.port;
    ASSERT_TRUE(Debug_InitRemoteInterface());
    const int32_t pingSocket = Debug_PingSocket();
    ASSERT_GE(pingSocket, 0);
    Debug_ShutdownRemoteInterface();
    EXPECT_EQ(Debug_PingSocket(), -1);
    EXPECT_EQ(SocketTable_GetSocket(pingSocket), nullptr);
    Debug_Reset();
    MainLoop.RunFlag = false;
}

TEST_F(DebugLinkTest, ABatchOfThreeWithAnUnknownAnswersOncePerCommand)
{
    test::ConsoleCapture consoles;
    DebugBytes batch;
    batch.S32(3).S32(12).U32(0).S32(99).S32(15).S32(0);
    std::vector<uint8_t> answer = Ask(18, batch.bytes);
    AnswerReader in(answer);
    EXPECT_EQ(in.U32(), MAGIC);
    EXPECT_EQ(in.U32(), answer.size());
    EXPECT_EQ(in.U32(), 18u);
    EXPECT_EQ(in.U32(), 3u);
    EXPECT_EQ(in.U32(), 12u);
    EXPECT_EQ(in.U32(), 0u) << "no structures asked for";
    EXPECT_EQ(in.U32(), 99u);
    EXPECT_EQ(in.U32(), 15u);
    EXPECT_EQ(in.U32(), 0u) << "no buffers asked for";
    EXPECT_TRUE(in.AtEnd());
    EXPECT_NE(consoles.debug.text.find("Debug_ReadCommand: unknown command 99\n"), std::string::npos);
}

TEST_F(DebugLinkTest, RestartAsksForTheRestartAtTheFrameEnd)
{
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
    client.SendPacket(13);
    for (int32_t pass = 0; pass < 200 && MainLoop.PendingRoom == PENDING_ROOM_NONE; pass++)
        Debug_Tick();
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_RESTART);
}

TEST_F(DebugLinkTest, PickBeforeAnythingWasPickedAnswersMinusOne)
{
    std::vector<uint8_t> answer = Ask(14);
    AnswerReader in(answer, 8);
    EXPECT_EQ(in.U32(), 14u);
    EXPECT_EQ(in.S32(), -1);
    EXPECT_TRUE(in.AtEnd());
}

// Square masks of 32 pixels with their origin at the centre; sprite 1's
// mask is precise and its pixels never hold a point.
class PickSprites final : public ISpriteTable
{
public:
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override
    {
        if (sprite != 0 && sprite != 1)
            return false;
        *info = {0, 0, 31, 31, 16, 16, 1, sprite == 1, SPRITE_KIND_BITMAP};
        return true;
    }
    bool PreciseCollisionPoint(int32_t, const SpritePose&, int32_t, int32_t) override { return false; }
};

class PickTest : public DebugLinkTest
{
protected:
    void SetUp() override
    {
        Sprite_SetTable(&sprites);
        world.AddObject(3);
        Place(world.AddInstance(100001, 3), 0, 100, 50);
        Place(world.AddInstance(100002, 3), 0, 300, 50);
        Place(world.AddInstance(100003, 3), 1, 500, 50); // precise: never hit
        Place(world.AddInstance(100004, 3), 0, 500, 50);
        DebugLinkTest::SetUp();
    }
    void TearDown() override
    {
        Mouse(false, 0, 0);
        DebugLinkTest::TearDown();
        Sprite_SetTable(nullptr);
    }
    static void Place(CInstance* instance, int32_t sprite, float x, float y)
    {
        instance->spriteIndex = sprite;
        instance->x = x;
        instance->y = y;
        instance->bboxDirty = true;
    }
    // The window's view of the left button and the pointer, then a tick.
    static void Mouse(bool down, int32_t x, int32_t y)
    {
        PendingInput.buttonHeld[0][0] = down ? 1 : 0;
        PendingInput.mouseX[0] = x;
        PendingInput.mouseY[0] = y;
        Debug_Tick();
    }
    int32_t Picked() { return AnswerReader(Ask(14), 12).S32(); }

    PickSprites sprites;
    test::TestWorld world;
};

TEST_F(PickTest, AClickWhilePausedPicksTheInstanceUnderThePointer)
{
    Mouse(true, 300, 50);
    EXPECT_EQ(Picked(), -1) << "nothing is picked while the game runs";
    Mouse(false, 300, 50);

    client.SendPacket(3);
    for (int32_t pass = 0; pass < 200 && !Debug_IsPaused(); pass++)
        Debug_Tick();
    ASSERT_TRUE(Debug_IsPaused());
    Mouse(true, 300, 50);
    EXPECT_EQ(Picked(), 100002);
    Mouse(true, 100, 50);
    EXPECT_EQ(Picked(), 100002) << "a held button picks once";
    Mouse(false, 100, 50);
    Mouse(true, 100, 50);
    EXPECT_EQ(Picked(), 100001);
    Mouse(false, 500, 50);
    Mouse(true, 500, 50);
    EXPECT_EQ(Picked(), 100004) << "the first instance's precise mask does not hold the point";
    Mouse(false, 5, 5);
    Mouse(true, 5, 5);
    EXPECT_EQ(Picked(), -1) << "a click on nothing picks nothing";

    // Marked for deletion: skipped.
    world.room.active.first->markedForDeletion = true;
    Mouse(false, 100, 50);
    Mouse(true, 100, 50);
    EXPECT_EQ(Picked(), -1);
    world.room.active.first->markedForDeletion = false;

    client.SendPacket(4);
    for (int32_t pass = 0; pass < 200 && Debug_IsPaused(); pass++)
        Debug_Tick();
}

TEST_F(DebugLinkTest, PauseResumeAndTheStatusAnswer)
{
    client.SendPacket(3);
    for (int32_t pass = 0; pass < 200 && !Debug_IsPaused(); pass++)
        Debug_Tick();
    ASSERT_TRUE(Debug_IsPaused());
    std::vector<uint8_t> answer = Ask(1, DebugBytes().U32(77).S32(0).bytes);
    AnswerReader in(answer, 8);
    EXPECT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 1u) << "paused";
    EXPECT_EQ(in.U32(), 77u) << "the token comes back";
    in.S32();
    in.U32();
    EXPECT_EQ(in.U64(), 0u);
    in.Str();
    EXPECT_FALSE(in.Overrun());
    client.SendPacket(4);
    for (int32_t pass = 0; pass < 200 && Debug_IsPaused(); pass++)
        Debug_Tick();
    EXPECT_FALSE(Debug_IsPaused());
}

TEST_F(DebugLinkTest, ConsoleLinesPastTheCapAreDroppedUntilAStatusEmptiesThem)
{
    // Console lines reach the collection while a debugger is connected.
    OutputConsole->Output("%s", "hello debugger\n");
    const std::string line(999, 'x'); // 1,000 characters with its NUL
    for (int32_t count = 0; count < 40; count++)
        Debug_AppendOutput(line.c_str());
    const int32_t held = Debug_OutputLength();
    EXPECT_LE(held, DEBUG_OUTPUT_MAX_TEXT);
    EXPECT_EQ(held, 16 + 32 * 1000) << "32 lines fit after the first";
    Debug_AppendOutput("short");
    EXPECT_EQ(Debug_OutputLength(), held + 6) << "a line that still fits is kept";

    std::vector<uint8_t> answer = Ask(1, DebugBytes().U32(1).S32(0).bytes);
    AnswerReader in(answer, 12);
    in.U32();
    in.U32();
    in.S32();
    in.U32();
    in.U64();
    const uint32_t length = in.U32();
    EXPECT_EQ(length, static_cast<uint32_t>(held + 6 + 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[in.Position()])), "hello debugger\n");
    EXPECT_EQ(Debug_OutputLength(), 0);
    Debug_AppendOutput(line.c_str());
    EXPECT_EQ(Debug_OutputLength(), 1000);
}

// --- encodings -----------------------------------------------------------

class EncodingTest : public ::testing::Test
{
protected:
    std::vector<uint8_t> Bytes()
    {
        return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetPosition());
    }
    Buffer_Standard buffer{64, BUFFER_GROW, 1};
    DebugWriter out{&buffer};
};

TEST_F(EncodingTest, StringsAndAMissingText)
{
    Debug_WriteString(out, "abc");
    Debug_WriteString(out, nullptr);
    std::vector<uint8_t> expected = {4, 0, 0, 0, 'a', 'b', 'c', 0, 7, 0, 0, 0, '<', 'n', 'u', 'l', 'l', '>', 0};
    EXPECT_EQ(Bytes(), expected);
}

TEST_F(EncodingTest, AValueOfEachKind)
{
    ScriptValue real = MakeReal(1.5);
    ScriptValue text = MakeString("hi");
    ScriptValue int64;
    int64.kind = VALUE_INT64;
    int64.i64 = -2;
    ScriptValue int32 = MakeInt32(-3);
    ScriptValue undefined;
    ScriptValue array;
    array.kind = VALUE_ARRAY;
    array.arr = nullptr;
    for (const ScriptValue* value : {&real, &text, &int64, &int32, &undefined, &array})
        Debug_WriteValue(out, *value);
    DebugBytes expected;
    expected.U32(0).F64(1.5);
    expected.U32(1).U32(3);
    expected.bytes.insert(expected.bytes.end(), {'h', 'i', 0});
    expected.U32(3).U64(0xFFFFFFFFFFFFFFFEull);
    expected.U32(4).S32(-3);
    expected.U32(5);
    expected.U32(2).U64(0) /* arrays are never lent out */;
    EXPECT_EQ(Bytes(), expected.bytes);
    ReleaseValue(&text);
}

TEST_F(EncodingTest, ByteBlocksArePaddedToFour)
{
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    Debug_WriteBytes(out, five, 5);
    EXPECT_EQ(Bytes(), (std::vector<uint8_t>{5, 0, 0, 0, 1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(DebugWindow, CountsOfElementWindows)
{
    struct Case
    {
        int32_t total, start, count;
    };
    for (const Case& c : {Case{120, -1, 0}, Case{120, 100, 20}, Case{120, 0, 50}, Case{50, -1, 50}, Case{51, -1, 0},
                          Case{10, 10, 0}, Case{10, 500, 0}, Case{0, -1, 0}})
        EXPECT_EQ(Debug_WindowCount(c.total, c.start), c.count) << c.total << " from " << c.start;
}

TEST(DebugReaderBounds, ReadsStopAtThePacketsEnd)
{
    const uint8_t bytes[] = {5, 0, 0, 0, 'a', 'b'};
    DebugReader in(bytes, sizeof bytes);
    const char* text = nullptr;
    int32_t length = 0;
    EXPECT_FALSE(in.String(&text, &length)) << "a string longer than what arrived";
    EXPECT_TRUE(in.Failed());
    uint32_t word = 1;
    EXPECT_FALSE(in.U32(&word));
    EXPECT_EQ(word, 0u);
    DebugReader huge(bytes, sizeof bytes);
    const uint8_t hugeBytes[] = {0xFF, 0xFF, 0xFF, 0xFF};
    DebugReader hugeIn(hugeBytes, sizeof hugeBytes);
    EXPECT_FALSE(hugeIn.String(&text, &length));
}

// --- data structures -------------------------------------------------------

TEST_F(DebugLinkTest, ListWindows)
{
    const int32_t id = DS_List_New();
    CDS_List* list = DsListTable().Get(id);
    for (int32_t index = 0; index < 120; index++)
        list->Add(MakeReal(index));
    std::vector<uint8_t> answer =
        Ask(12, DebugBytes().U32(2).U32(0).U32(static_cast<uint32_t>(id)).S32(-1).U32(0).U32(id).S32(100).bytes);
    AnswerReader in(answer, 12);
    EXPECT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(id));
    EXPECT_EQ(in.U32(), 0u) << "a negative start is echoed as 0";
    EXPECT_EQ(in.U32(), 120u);
    EXPECT_EQ(in.U32(), 0u) << "more than 50 elements with start -1";
    in.U32();
    in.U32();
    EXPECT_EQ(in.U32(), 100u);
    EXPECT_EQ(in.U32(), 120u);
    ASSERT_EQ(in.U32(), 20u);
    for (int32_t index = 100; index < 120; index++) {
        EXPECT_EQ(in.U32(), 0u);
        EXPECT_EQ(in.F64(), index);
    }
    EXPECT_TRUE(in.AtEnd());
    DS_List_Destroy(id);
}

TEST_F(DebugLinkTest, GridWindows)
{
    const int32_t small = DsGridTable().Add(std::make_unique<CDS_Grid>(20, 20));
    const int32_t large = DsGridTable().Add(std::make_unique<CDS_Grid>(21, 20));
    DsGridTable().Get(small)->SetCell(3, 5, MakeReal(35));
    struct Case
    {
        int32_t id, start;
        uint32_t columns;
    };
    for (const Case& c : {Case{small, -1, 20}, Case{large, -1, 0}, Case{small, 3, 1}, Case{small, 20, 0}}) {
        std::vector<uint8_t> answer = Ask(12, DebugBytes().U32(1).U32(5).U32(c.id).S32(c.start).bytes);
        AnswerReader in(answer, 16);
        in.U32();
        in.U32();
        in.U32();
        in.U32(); // width
        in.U32(); // height
        ASSERT_EQ(in.U32(), c.columns) << "grid " << c.id << " from " << c.start;
        for (uint32_t cell = 0; cell < c.columns * 20; cell++) {
            EXPECT_EQ(in.U32(), 0u);
            const double value = in.F64();
            if (c.start == 3 && cell == 5) {
                EXPECT_EQ(value, 35);
            }
        }
        EXPECT_TRUE(in.AtEnd());
    }
    DsGridTable().Detach(small);
    DsGridTable().Detach(large);
}

TEST_F(DebugLinkTest, ReplacingAnElementChecksTheStructureAndIndex)
{
    const int32_t id = DS_List_New();
    DsListTable().Get(id)->Add(MakeReal(1));
    struct Case
    {
        uint32_t kind, id, index;
        uint32_t answer;
    };
    for (const Case& c :
         {Case{0, static_cast<uint32_t>(id), 0, 1}, Case{0, static_cast<uint32_t>(id), 1, 0}, Case{0, 9999, 0, 0},
          Case{7, static_cast<uint32_t>(id), 0, 0}, Case{0, static_cast<uint32_t>(id), 0xFFFFFFFFu, 0}}) {
        std::vector<uint8_t> answer =
            Ask(16, DebugBytes().U32(c.kind).U32(c.id).U32(c.index).U32(0).U32(1).Str("new").bytes);
        AnswerReader in(answer, 12);
        EXPECT_EQ(in.U32(), c.answer) << c.kind << "/" << c.id << "/" << c.index;
    }
    const ScriptValue* item = DsListTable().Get(id)->GetItem(0);
    ASSERT_EQ(item->Kind(), VALUE_STRING);
    EXPECT_STREQ(item->str, "new");
    DS_List_Destroy(id);
}

TEST_F(DebugLinkTest, BufferPagesAndAnEmptyBufferWithoutUnderflow)
{
    const int32_t empty = Buffer_CreateEmpty();
    const int32_t full = Buffer_Create(2500, BUFFER_GROW, 1);
    Buffer_Get(full)->GetData()[2049] = 0x5A;
    std::vector<uint8_t> answer =
        Ask(15, DebugBytes().S32(4).S32(empty).U32(3).S32(full).U32(2).S32(full).U32(99).S32(9999).U32(0).bytes);
    AnswerReader in(answer, 12);
    EXPECT_EQ(in.U32(), 4u);
    struct Case
    {
        int32_t id;
        uint32_t size, offset, length;
    };
    for (const Case& c : {Case{empty, 0, 0, 0}, Case{full, 2500, 2048, 452}, Case{full, 2500, 2048, 452}}) {
        EXPECT_EQ(in.U32(), static_cast<uint32_t>(c.id));
        EXPECT_EQ(in.U32(), c.size);
        in.U32(); // type
        in.U32(); // alignment
        in.U32(); // position
        EXPECT_EQ(in.U32(), c.offset) << "buffer " << c.id;
        ASSERT_EQ(in.U32(), c.length) << "buffer " << c.id;
        if (c.length > 0) {
            EXPECT_EQ(answer[in.Position() + 1], 0x5A);
        }
        for (uint32_t skip = 0; skip < c.length; skip += 4)
            in.U32();
    }
    EXPECT_EQ(in.U32(), 9999u);
    EXPECT_EQ(in.U32(), 0xFFFFFFFFu) << "no such buffer";
    EXPECT_TRUE(in.AtEnd());
    Buffer_Free(empty);
    Buffer_Free(full);
}

// --- hostile packets -------------------------------------------------------

TEST_F(DebugLinkTest, HostilePacketsAreRefusedAndTheLinkGoesOn)
{
    test::ConsoleCapture consoles;
    // Wrong magic: not a debugger packet at all; the framing hands it over
    // as data, and nothing answers.
    std::vector<uint8_t> wrong = test::DebugPacketBytes(14);
    wrong[0] ^= 1;
    client.Send(wrong);
    // A total length below the header's.
    client.Send(DebugBytes().U32(MAGIC).U32(44).U32(12).bytes);
    EXPECT_TRUE(client.Silent());
    // A batch announcing more commands than arrived: what arrived answers.
    std::vector<uint8_t> answer = Ask(18, DebugBytes().S32(1000000).S32(14).bytes);
    AnswerReader in(answer, 12);
    EXPECT_EQ(in.U32(), 1u);
    // Requests cut short: no read past the packet, and an answer anyway.
    for (uint32_t command : {1u, 7u, 9u, 11u, 12u, 15u, 16u}) {
        std::vector<uint8_t> cut = Ask(command, DebugBytes().U32(5).bytes);
        EXPECT_GE(cut.size(), 12u) << command;
    }
    // Breakpoint records past the packet's end are not read.
    client.SendPacket(8, DebugBytes().U32(1000).U64(DEBUG_HANDLE_CODE_TAG).bytes);
    // Unknown commands.
    for (uint32_t command : {0u, 5u, 19u, 0xFFFFFFFFu})
        client.SendPacket(command);
    EXPECT_TRUE(client.Silent());
    EXPECT_NE(consoles.output.text.find("ProcessDebugPacket called with unknown command 19\n"), std::string::npos);
    EXPECT_NE(consoles.output.text.find("ProcessDebugPacket called with unknown command -1\n"), std::string::npos);
    EXPECT_EQ(VM_BreakpointCount(), 0);
    // The link still answers.
    Ask(14);
}

TEST(DebugDispatch, PacketsWhoseLengthWordDiffersFromWhatArrivedAreRefused)
{
    test::ConsoleCapture consoles;
    Buffer_Standard reply(64, BUFFER_GROW, 1);
    static int g_answers;
    g_answers = 0;
    DebugLink link;
    link.reply = &reply;
    link.sink = [](const uint8_t*, int32_t) { g_answers++; };
    std::vector<uint8_t> packet = test::DebugPacketBytes(14);
    ProcessDebugPacket(link, packet.data(), static_cast<int32_t>(packet.size()));
    EXPECT_EQ(g_answers, 1);
    packet[8] = 17; // says 17 bytes, 16 arrived
    ProcessDebugPacket(link, packet.data(), static_cast<int32_t>(packet.size()));
    packet[8] = 16;
    ProcessDebugPacket(link, packet.data(), 15);
    ProcessDebugPacket(link, packet.data(), 0);
    EXPECT_EQ(g_answers, 1);
}

// --- breakpoints -----------------------------------------------------------

class BreakpointTest : public DebugLinkTest
{
protected:
    void SetUp() override
    {
        int32_t code = game.AddCode("script_steps", "push.e 1\npopz.i\npush.d 1.5\npopz.d\npush.e 3\npopz.i\n");
        game.SetDebug(code, "a = 1;\nb = 1.5;\nc = 3;\n", {{0, 0}, {8, 7}, {24, 16}});
        game.AddScript("steps", code);
        std::string many;
        for (int32_t index = 0; index < 150; index++)
            many += "push.e 1\npopz.i\n";
        game.AddScript("many", game.AddCode("script_many", many));
        ASSERT_TRUE(game.Load());
        address = Debug_HandleOfCode(Script_Get(0)->GetCode());
        manyAddress = Debug_HandleOfCode(Script_Get(1)->GetCode());
        ASSERT_NE(address, 0u);
        ASSERT_NE(manyAddress, 0u);
        DebugLinkTest::SetUp();
    }
    void TearDown() override
    {
        DebugLinkTest::TearDown();
        EXPECT_EQ(VM_BreakpointCount(), 0) << "the debugger leaving clears them";
    }
    void SetBreakpoint(uint64_t at, uint32_t flag)
    {
        client.SendPacket(8, DebugBytes().U32(1).U64(at).U32(flag).bytes);
        Ask(14); // answered after the breakpoint command was handled
    }

    test::VmTestGame game;
    uint64_t address = 0;
    uint64_t manyAddress = 0;
};

TEST_F(BreakpointTest, OnlyInstructionStartsOfKnownCodeTakeABreakpoint)
{
    struct Case
    {
        uint64_t address;
        bool taken;
    };
    const Case cases[] = {
        {address, true},                               // the first instruction
        {address + 8, true},                           // push.d
        {address + 12, false},                         // inside push.d's operand
        {address + 16, false},                         // and its second half
        {address + 28, true},                          // the last instruction
        {address + 2, false},                          // not a word
        {address + 32, false},                         // the code's end
        {address + 0x100000, false},                   // far past it
        {address + (100ull << 32), false},             // a code position that does not exist
        {0x00007FFF12345678ull, false},                // a made-up address
        {DEBUG_HANDLE_CODE_TAG ^ (1ull << 63), false}, // another tag
    };
    for (const Case& c : cases) {
        SetBreakpoint(c.address, 1);
        EXPECT_EQ(VM_HasBreakpoint(c.address), c.taken) << std::hex << c.address;
        SetBreakpoint(c.address, 0);
    }
    EXPECT_EQ(VM_BreakpointCount(), 0);
}

TEST_F(BreakpointTest, ASecondSetTakesNoSlotAndThe256thIsIgnored)
{
    SetBreakpoint(address, 1);
    SetBreakpoint(address, 1);
    EXPECT_EQ(VM_BreakpointCount(), 1);
    SetBreakpoint(address, 0);
    DebugBytes records;
    records.U32(256);
    for (uint64_t index = 0; index < 256; index++)
        records.U64(manyAddress + 4 * index).U32(1);
    client.SendPacket(8, records.bytes);
    Ask(14);
    EXPECT_EQ(VM_BreakpointCount(), VM_BREAKPOINT_SLOTS);
    EXPECT_TRUE(VM_HasBreakpoint(manyAddress + 4 * 254));
    EXPECT_FALSE(VM_HasBreakpoint(manyAddress + 4 * 255));
    VM_ClearAllBreakpoints();
}

TEST_F(BreakpointTest, PatchingWritesTheBreakWordAndRestoresTheCode)
{
    const VMBuffer* block = Script_Get(0)->GetCode()->byteCode;
    uint32_t before = 0;
    std::memcpy(&before, block->words + 8, 4);
    SetBreakpoint(address + 8, 1);
    VM_PatchBreakpoints();
    uint32_t patched = 0;
    std::memcpy(&patched, block->words + 8, 4);
    EXPECT_EQ(patched, VM_BREAKPOINT_WORD);
    VM_UnpatchBreakpoints();
    uint32_t after = 0;
    std::memcpy(&after, block->words + 8, 4);
    EXPECT_EQ(after, before);
    SetBreakpoint(address + 8, 0);
}

TEST_F(BreakpointTest, ABreakpointHitHoldsTheMachineOnItsLine)
{
    SetBreakpoint(address + 8, 1);
    ASSERT_TRUE(VM_HasBreakpoint(address + 8));
    VM_PatchBreakpoints();
    // The main thread runs the script and stops in the pause loop, which
    // serves the link; the client, on its own thread, sees the pause and
    // resumes.
    // The client may not pump: the main thread serves the server meanwhile.
    client.SetPump(nullptr);
    DebugClient* link = &client;
    std::atomic<bool> sawPause{false};
    std::thread debugger([&] {
        test::DebugClient* c = link;
        for (int32_t tries = 0; tries < 500; tries++) {
            c->SendPacket(1, DebugBytes().U32(5).S32(0).bytes);
            std::optional<std::vector<uint8_t>> answer = c->Answer();
            if (answer && AnswerReader(*answer, 12).U32() == 1) {
                sawPause = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        c->SendPacket(4);
    });
    ScriptValue result;
    Script_Run(0, nullptr, nullptr, 0, &result, nullptr);
    debugger.join();
    client.SetPump(Debug_Tick);
    EXPECT_TRUE(sawPause);
    EXPECT_EQ(Debug_LastStopLine(), 2) << "b = 1.5; is line 2";
    EXPECT_FALSE(Debug_IsPaused());
    VM_UnpatchBreakpoints();
    SetBreakpoint(address + 8, 0);
}

} // namespace

// --- the keep-alive thread ---------------------------------------------------

// A modal message box that blocks its caller for a while.
class BlockingDialogHost final : public IDialogHost
{
public:
    int ShowCodeErrorDialog(const CodeErrorDialogRecord&) override { return 0; }
    void ShowMessageBox(const char*, const char*) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
};

TEST_F(DebugLinkTest, TheKeepAliveThreadAnswersWhileAModalDialogBlocks)
{
    BlockingDialogHost host;
    IDialogHost* previous = Dialogs_SetHost(&host);
    const DialogServicesRecord wiring = DialogServices;
    DialogServices.debuggerConnected = Debug_IsConnected;
    DialogServices.startKeepAlive = Debug_StartKeepAlive;
    DialogServices.stopKeepAlive = Debug_StopKeepAlive;
    const bool headless = RunSettings.HeadlessNoDialogs;
    RunSettings.HeadlessNoDialogs = false;
    client.SetPump(nullptr);
    std::atomic<bool> done{false};
    std::atomic<int32_t> answers{0};
    std::thread debugger([&] {
        while (!done) {
            client.SendPacket(14);
            if (client.Answer(200))
                answers++;
        }
    });
    ShowMessageDialog("held");
    done = true;
    debugger.join();
    client.SetPump(Debug_Tick);
    RunSettings.HeadlessNoDialogs = headless;
    DialogServices = wiring;
    Dialogs_SetHost(previous);
    // 400 ms at one pass about every 16 ms.
    EXPECT_GE(answers.load(), 5) << "passes: " << Debug_KeepAlivePasses();
    EXPECT_GE(Debug_KeepAlivePasses(), 10);
    EXPECT_LE(Debug_KeepAlivePasses(), 40);
}

// --- the game-structure answer -------------------------------------------------

TEST_F(BreakpointTest, TheStructureAnswerTagsCountsAndNulls)
{
    Object_Init();
    const int32_t object = Object_Add();
    Room_Init();
    Room_Add();
    std::vector<uint8_t> answer = Ask(2);
    AnswerReader in(answer, 4);
    EXPECT_EQ(in.U32(), answer.size());
    EXPECT_EQ(in.U32(), 2u);
    // The tags are numbers: their bytes read backwards on the wire.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[12]), 4), "_REV");
    in.U32();
    EXPECT_EQ(in.U32(), 4u);
    in.U32();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[in.Position()]), 4), "EDOC");
    in.U32();
    const uint32_t codes = in.U32();
    EXPECT_EQ(codes, static_cast<uint32_t>(Code_ChainCount()));
    for (uint32_t index = 0; index < codes; index++) {
        in.U32();
        in.Str();
        const uint32_t bytes = in.U32();
        for (uint32_t skip = 0; skip < (bytes + 3) / 4; skip++)
            in.U32();
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[in.Position()]), 4), "_JBO");
    in.U32();
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), static_cast<uint32_t>(object));
    for (int32_t field = 0; field < 5; field++)
        in.U32();
    EXPECT_EQ(in.Str().rfind("__newobject", 0), 0u);
    for (int32_t type = 0; type < 11; type++)
        EXPECT_EQ(in.U32(), 0u) << "event type " << type;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[in.Position()]), 4), "TRCS");
    in.U32();
    ASSERT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 0u) << "code index";
    EXPECT_EQ(in.U64(), address);
    EXPECT_EQ(in.Str(), "steps");
    in.U32();
    EXPECT_EQ(in.U64(), manyAddress);
    EXPECT_EQ(in.Str(), "many");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[in.Position()]), 4), "CNUF");
    in.U32();
    for (int32_t list = 0; list < 2; list++) {
        const uint32_t count = in.U32();
        for (uint32_t index = 0; index < count; index++)
            in.Str();
    }
    const uint32_t users = in.U32();
    for (uint32_t index = 0; index < users; index++) {
        in.U32();
        in.Str();
    }
    EXPECT_EQ(in.U64(), 0u) << "no address of the string table";
    const uint32_t strings = in.U32();
    for (uint32_t index = 0; index < strings; index++)
        in.Str();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[in.Position()]), 4), "DOCC");
    in.U32();
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.Str().rfind("__newroom", 0), 0u);
    EXPECT_EQ(in.U32(), 0xFFFFFFFFu) << "a room without creation code";
    EXPECT_EQ(in.U32(), 0u) << "no instances";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&answer[in.Position()]), 4), "NLMT");
    in.U32();
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_FALSE(in.Overrun());
    Room_Free();
    Object_Free();
}

// --- stepping and watches ----------------------------------------------------

namespace {

// Waits on the client's thread for a status answer that says paused.
bool AwaitPause(DebugClient* c)
{
    for (int32_t tries = 0; tries < 500; tries++) {
        c->SendPacket(1, DebugBytes().U32(5).S32(0).bytes);
        std::optional<std::vector<uint8_t>> answer = c->Answer();
        if (answer && AnswerReader(*answer, 12).U32() == 1)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

TEST_F(BreakpointTest, AStepIntoStopsOnTheNextLine)
{
    SetBreakpoint(address, 1);
    VM_PatchBreakpoints();
    client.SetPump(nullptr);
    std::atomic<int32_t> firstLine{-2};
    std::atomic<int32_t> steppedLine{-2};
    std::thread debugger([&] {
        if (AwaitPause(&client))
            firstLine = Debug_LastStopLine();
        client.SendPacket(6, DebugBytes().U32(0).bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (AwaitPause(&client))
            steppedLine = Debug_LastStopLine();
        client.SendPacket(4);
    });
    ScriptValue result;
    Script_Run(0, nullptr, nullptr, 0, &result, nullptr);
    debugger.join();
    client.SetPump(Debug_Tick);
    EXPECT_EQ(firstLine.load(), 1);
    EXPECT_EQ(steppedLine.load(), 2);
    EXPECT_EQ(Debug_StepKind(), -1);
    VM_UnpatchBreakpoints();
    SetBreakpoint(address, 0);
}

// A script called with two arguments, stopped by a breakpoint: the paused
// state names where it stopped and the call stack lists the caller.
class CallStackTest : public DebugLinkTest
{
protected:
    void SetUp() override
    {
        const int32_t inner = game.AddCode("script_inner", "push.e 1\npopz.i\npush.d 1.5\npopz.d\n");
        game.SetDebug(inner, "a = 1;\nb = 1.5;\n", {{0, 0}, {8, 7}});
        const int32_t innerScript = game.AddScript("inner", inner);
        const std::string outer =
            "push.e 20\nconv.i.v\npush.e 10\nconv.i.v\ncall " + std::to_string(innerScript) + ", 2\npopz.v\n";
        game.AddScript("outer", game.AddCode("script_outer", outer));
        ASSERT_TRUE(game.Load());
        // Scripts 0 and 1.
        innerAddress = Debug_HandleOfCode(Script_Get(0)->GetCode());
        outerAddress = Debug_HandleOfCode(Script_Get(1)->GetCode());
        ASSERT_NE(innerAddress, 0u);
        ASSERT_NE(outerAddress, 0u);
        DebugLinkTest::SetUp();
    }

    test::VmTestGame game;
    uint64_t innerAddress = 0;
    uint64_t outerAddress = 0;
};

// A value's number whatever kind carries it (real, 32- or 64-bit integer).
double ValueNumber(AnswerReader& in)
{
    switch (in.U32() & 0x0FFFFFFFu) {
    case 0:
        return in.F64();
    case 3:
        return static_cast<double>(static_cast<int64_t>(in.U64()));
    case 4:
        return in.S32();
    default:
        ADD_FAILURE() << "not a number";
        return 0;
    }
}

TEST_F(CallStackTest, ThePausedStateListsTheCallersFrame)
{
    client.SendPacket(8, DebugBytes().U32(1).U64(innerAddress + 8).U32(1).bytes);
    Ask(14);
    ASSERT_TRUE(VM_HasBreakpoint(innerAddress + 8));
    VM_PatchBreakpoints();
    client.SetPump(nullptr);
    std::vector<uint8_t> state;
    std::thread debugger([&] {
        if (AwaitPause(&client)) {
            // Locals (bit 4) and the call stack (bit 6).
            client.SendPacket(10, DebugBytes().S32((1 << 4) | (1 << 6)).bytes);
            state = client.Answer().value_or(std::vector<uint8_t>{});
        }
        client.SendPacket(4);
    });
    ScriptValue result;
    Script_Run(1, nullptr, nullptr, 0, &result, nullptr);
    debugger.join();
    client.SetPump(Debug_Tick);
    VM_UnpatchBreakpoints();
    client.SendPacket(8, DebugBytes().U32(1).U64(innerAddress + 8).U32(0).bytes);
    Ask(14);

    ASSERT_FALSE(state.empty()) << "the state was read while the machine was held";
    AnswerReader in(state, 12);
    EXPECT_EQ(in.U32(), 1u) << "paused";
    in.U32();
    EXPECT_EQ(in.U64(), 0u);
    EXPECT_EQ(in.U64(), innerAddress) << "stopped in the called script";
    EXPECT_EQ(in.U32(), 8u) << "at the breakpoint";
    EXPECT_EQ(in.S32(), -1) << "no self";
    EXPECT_EQ(in.S32(), -1) << "no other";
    EXPECT_EQ(in.U32(), 0u) << "no locals";
    EXPECT_EQ(in.U32(), 0u) << "self's record not asked for";
    // The machine's arguments: the two passed.
    ASSERT_EQ(in.U32(), 2u);
    EXPECT_EQ(ValueNumber(in), 10);
    EXPECT_EQ(ValueNumber(in), 20);
    // One frame: the caller, where the call returns to.
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U64(), outerAddress);
    EXPECT_EQ(in.U32(), 24u) << "the word after the call";
    EXPECT_EQ(in.S32(), -1);
    EXPECT_EQ(in.S32(), -1);
    EXPECT_EQ(in.U32(), 0u) << "the caller had no arguments";
    EXPECT_EQ(in.U32(), 0u) << "nor locals";
    EXPECT_FALSE(in.Overrun());
}

TEST_F(DebugLinkTest, WatchesAnswerTheirValueOrUnableToEvaluate)
{
    struct Case
    {
        const char* source;
        const char* text; // the String answer, or null for the Real 2.5
        uint32_t markOffset = 8;
    };
    const Case cases[] = {
        {"push.d 2.5\n", nullptr},
        {"push.e 1\npush.e 0\ndiv.i.i\n", "Unable to evaluate"}, // a run-time error
        {"", "Unable to evaluate"},                              // no code
        {"top:\nb top\n", "Unable to evaluate"},                 // never ends
        {"push.d 2.5\n", "Unable to evaluate", 0},               // a mark before the code
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words = test::AssembleWords(c.source);
        DebugBytes request;
        request.U32(1).U32(42).Str("expression");
        request.U32(static_cast<uint32_t>(words.size() * 4));
        for (uint32_t word : words)
            request.U32(word);
        request.U32(0).U32(0).U32(0); // no variables, functions or strings
        if (c.markOffset == 0)
            request.U32(1).U32(0);
        else
            request.U32(0);
        std::vector<uint8_t> answer = Ask(9, request.bytes);
        AnswerReader in(answer, 12);
        EXPECT_EQ(in.U32(), 42u) << c.source;
        const uint32_t kind = in.U32();
        if (c.text == nullptr) {
            EXPECT_EQ(kind, 0u) << c.source;
            EXPECT_EQ(in.F64(), 2.5);
        } else {
            EXPECT_EQ(kind, 1u) << c.source;
            EXPECT_EQ(in.Str(), c.text) << c.source;
        }
        EXPECT_TRUE(in.AtEnd()) << c.source;
    }
    EXPECT_FALSE(ScriptError.ErrorWatchEvaluating);
}

// --- instances ---------------------------------------------------------------

TEST_F(DebugLinkTest, TheInstanceRecordAndAMissingInstance)
{
    test::TestWorld world;
    world.AddObject(0);
    CInstance* instance = world.AddInstance(100007, 0);
    instance->SetPosition(12.5f, -3.0f);
    instance->SetAlarm(11, 40);
    instance->timelineIndex = 2;
    ASSERT_NE(instance->variables, nullptr);
    ScriptValue seven = MakeReal(7);
    instance->variables->SetValue(100000, ARRAY_NO_INDEX, &seven);
    std::vector<uint8_t> answer = Ask(7, DebugBytes().U32(2).U32(100007).U32(5).bytes);
    AnswerReader in(answer, 12);
    EXPECT_EQ(in.U32(), 2u);
    EXPECT_EQ(in.U32(), 100007u);
    ASSERT_EQ(in.U32(), 1u);
    EXPECT_EQ(in.U32(), 100007u);
    EXPECT_EQ(in.U32(), 0u) << "object_index";
    uint32_t bits = in.U32();
    float x = 0;
    std::memcpy(&x, &bits, 4);
    EXPECT_EQ(x, 12.5f);
    // The rest of rows 2 and 3 (10 + 9 fields), then the alarms.
    for (int32_t field = 0; field < 19; field++)
        in.U32();
    for (int32_t alarm = 0; alarm < 11; alarm++)
        EXPECT_EQ(in.S32(), -1);
    EXPECT_EQ(in.S32(), 40);
    // Rows 5 to 9: 7 + 7 + 4 + 4 + 18 fields; then the timeline row.
    for (int32_t field = 0; field < 40; field++)
        in.U32();
    EXPECT_EQ(in.S32(), 2) << "timeline_index";
    for (int32_t field = 0; field < 4; field++)
        in.U32();
    ASSERT_EQ(in.U32(), 1u) << "one variable";
    EXPECT_EQ(in.U32(), 100000u);
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_EQ(in.F64(), 7.0);
    EXPECT_EQ(in.U32(), 5u);
    EXPECT_EQ(in.U32(), 0u) << "no instance 5";
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(DebugLinkTest, TheStateRunningAndPausedWithoutAContext)
{
    test::TestWorld world;
    world.AddObject(3);
    world.AddInstance(100001, 3);
    world.AddInstance(100002, 3);
    const int32_t lists = DsListTable().Count();
    // Running, instances asked for.
    std::vector<uint8_t> answer = Ask(10, DebugBytes().S32(1).bytes);
    AnswerReader running(answer, 12);
    EXPECT_EQ(running.U32(), 0u) << "running";
    EXPECT_EQ(running.U32(), 0u) << "no globals asked for";
    EXPECT_EQ(running.S32(), lists);
    for (int32_t table = 0; table < 5; table++)
        running.U32();
    ASSERT_EQ(running.U32(), 2u);
    EXPECT_EQ(running.U32(), 100001u);
    EXPECT_EQ(running.U32(), 3u);
    EXPECT_EQ(running.U32(), 100002u);
    EXPECT_EQ(running.U32(), 3u);
    EXPECT_TRUE(running.AtEnd());

    client.SendPacket(3);
    for (int32_t pass = 0; pass < 200 && !Debug_IsPaused(); pass++)
        Debug_Tick();
    answer = Ask(10, DebugBytes().S32(0).bytes);
    AnswerReader paused(answer, 12);
    EXPECT_EQ(paused.U32(), 1u) << "paused";
    paused.U32();
    EXPECT_EQ(paused.U64(), 0u);
    EXPECT_EQ(paused.U64(), ~0ull) << "the machine is not stopped anywhere";
    EXPECT_EQ(paused.U32(), 0u) << "no globals asked for";
    paused.Str(); // the console output
    for (int32_t table = 0; table < 6; table++)
        paused.U32();
    EXPECT_EQ(paused.U32(), 0u) << "no instances asked for";
    EXPECT_EQ(paused.U32(), 0u);
    EXPECT_EQ(paused.U32(), 0u);
    EXPECT_EQ(paused.Str(), "") << "no error holds the game";
    EXPECT_TRUE(paused.AtEnd());
    client.SendPacket(4);
    for (int32_t pass = 0; pass < 200 && Debug_IsPaused(); pass++)
        Debug_Tick();
}
