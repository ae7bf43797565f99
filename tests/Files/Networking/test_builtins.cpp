// The network_* built-ins called by name as compiled code calls them: their
// argument checks and initial results, the server limits, the socket
// table running full, the settings of network_set_config, name
// resolution, and datagrams to test peers on 127.0.0.1.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Socket.h"

#include "NetworkTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using test::Bytes;
using test::CallReal;
using test::CallText;
using test::R;
using test::TextBytes;

ScriptValue S(const char* text)
{
    return MakeString(text);
}

// Gives each test its own game and captured logs. TearDown resets the networking state because the
// settings outlive a test: one test here sets connectTimeout to 200 while another expects 50000.
class NetworkBuiltinTest : public ::testing::Test
{
protected:
    void TearDown() override { Networking_Reset(); }

    // Searches everything captured since the last clear, so a test that looks for the same message
    // again has to empty log.output.text first.
    bool Reported(const std::string& text) const { return log.output.text.find(text) != std::string::npos; }
    bool Logged(const std::string& text) const { return log.debug.text.find(text) != std::string::npos; }

    // A buffer holding `bytes`.
    static int32_t Buffer(const Bytes& bytes)
    {
        const int32_t id =
            static_cast<int32_t>(CallReal("buffer_create", {R(static_cast<double>(bytes.size())), R(0), R(1)}));
        // Bytes are copied straight into the storage, not written through the buffer's built-ins,
        // so the position stays at 0, which ReceivePacketChangesNothing relies on.
        IBuffer* buffer = Buffer_Get(id);
        if (buffer != nullptr)
            std::copy(bytes.begin(), bytes.end(), buffer->GetData());
        return id;
    }

    // Members are built in this order and destroyed in reverse, so the captures are in place
    // before the registration and the game start, and still there when the game closes its
    // sockets.
    test::RunErrorCapture errors;
    test::ConsoleCapture log;
    test::BuiltinsRegistered builtins;
    test::NetworkTestGame game;
};

TEST_F(NetworkBuiltinTest, AWrongArgumentCountIsReportedAndKeepsTheInitialResult)
{
    struct Case
    {
        const char* name;
        // The answer expected when the arguments are refused: 0 for connecting, receiving and the
        // two setters, -1 for the rest.
        double initial;
    };
    const Case cases[] = {
        {"network_create_socket", -1},  {"network_create_socket_ext", -1},
        {"network_create_server", -1},  {"network_create_server_raw", -1},
        {"network_connect", 0},         {"network_connect_raw", 0},
        {"network_send_packet", -1},    {"network_send_raw", -1},
        {"network_send_broadcast", -1}, {"network_send_udp", -1},
        {"network_send_udp_raw", -1},   {"network_receive_packet", 0},
        {"network_destroy", -1},        {"network_set_timeout", 0},
        {"network_set_config", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Without this, the report of an earlier case would satisfy the check of the present one.
        log.output.text.clear();
        errors.Clear();
        // Six arguments is one too many for every one of them.
        EXPECT_EQ(CallReal(test.name, {R(0), R(0), R(0), R(0), R(0), R(0)}), test.initial);
        EXPECT_TRUE(Reported("Illegal argument count"));
    }
    log.output.text.clear();
    // Tested apart from the table because it answers a String, which CallReal would count as a
    // failure. Here the argument is missing instead of surplus.
    EXPECT_EQ(CallText("network_resolve"), "");
    EXPECT_TRUE(Reported("Illegal argument count"));
    // Walks the whole table to show that a refused creation call does not keep a slot.
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++)
        ASSERT_FALSE(SocketTable_Slot(id)->inUse) << "nothing was made";
}

TEST_F(NetworkBuiltinTest, AWrongArgumentKindIsReported)
{
    // A real socket, so that the connect and send cases can fail on the kind of an argument and
    // not on a bad id.
    const int32_t socket = static_cast<int32_t>(CallReal("network_create_socket", {R(0)}));
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        double initial;
    };
    // Each case has one argument of the wrong kind: a number as the host, a text as the port, as
    // the setting's value or as its number. Texts that look like numbers, such as "6510", must not
    // be converted.
    std::vector<Case> cases;
    cases.push_back({"network_connect", {R(socket), R(127), R(80)}, 0});
    cases.push_back({"network_create_server", {R(0), S("6510"), R(4)}, -1});
    cases.push_back({"network_set_config", {R(0), S("100")}, 0});
    cases.push_back({"network_set_config", {S("0"), R(100)}, 0});
    cases.push_back({"network_send_udp", {R(socket), R(0), R(80), R(0), R(1)}, -1});
    for (Case& test : cases) {
        SCOPED_TRACE(test.name);
        log.output.text.clear();
        errors.Clear();
        // Moves the arguments out of the case, which is why the loop takes it by non-const
        // reference and a case can be run just once.
        EXPECT_EQ(CallReal(test.name, std::move(test.args)), test.initial);
        EXPECT_TRUE(Reported("Illegal argument type"));
    }
    log.output.text.clear();
    EXPECT_EQ(CallText("network_resolve", {R(1)}), "");
    EXPECT_TRUE(Reported("Illegal argument type"));
    // Parameter 0 is the connect timeout, so had "100" been converted, this would read 100.
    EXPECT_EQ(Networking.NetworkSettings.connectTimeout, 50000) << "unchanged";
}

TEST_F(NetworkBuiltinTest, AServersMaximumOfClientsIsChecked)
{
    struct Case
    {
        double maxClients;
        bool made;
        const char* report;
    };
    // The cases sit on both sides of the two limits: 1 and 1014 are accepted, 0 and 1015 refused.
    // `report` is null where a server is made, as it is not read there.
    const Case cases[] = {
        {1014, true, nullptr},
        {1015, false, "Maximum number of clients for server must be less than 1014 on this platform"},
        {0, false, "Maximum number of clients for server cannot be less than 1"},
        {1, true, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.maxClients);
        log.output.text.clear();
        errors.Clear();
        // Asks for a free port in each round, so that a refusal comes from the client count and
        // not from a port still in use.
        const double id = CallReal("network_create_server", {R(0), R(test::FreeLoopbackPort()), R(test.maxClients)});
        if (test.made) {
            EXPECT_GE(id, 0.0);
            CallReal("network_destroy", {R(id)});
        } else {
            EXPECT_EQ(id, -1.0);
            EXPECT_TRUE(Reported(test.report));
        }
    }
}

TEST_F(NetworkBuiltinTest, APortAlreadyBoundFailsAndLeavesTheIdFree)
{
    const int32_t port = test::FreeLoopbackPort();
    const double first = CallReal("network_create_server", {R(0), R(port), R(4)});
    // The rest of the test counts on this id: with slot 0 taken, the failing server must have
    // tried slot 1.
    ASSERT_EQ(first, 0.0);
    EXPECT_EQ(CallReal("network_create_server", {R(0), R(port), R(4)}), -1.0);
    EXPECT_TRUE(Logged("): Can't bind port\n"));
    EXPECT_TRUE(Logged("cannot bind port "));
    EXPECT_FALSE(SocketTable_Slot(1)->inUse);
    EXPECT_EQ(CallReal("network_create_socket", {R(0)}), 1.0) << "the id that was tried is free";
}

TEST_F(NetworkBuiltinTest, AFullTableIsReported)
{
    // The loop index doubles as the expected id, so this also checks that an empty table hands out
    // ids in rising order from 0.
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; i++)
        ASSERT_EQ(CallReal("network_create_socket", {R(0)}), i);
    EXPECT_EQ(CallReal("network_create_socket", {R(0)}), -1.0);
    EXPECT_TRUE(Reported("Cannot allocate any more sockets"));
    EXPECT_EQ(CallReal("network_create_server", {R(0), R(test::FreeLoopbackPort()), R(4)}), -1.0);
    // The log is not cleared in between, but the two built-ins word the message differently ("any
    // more" and "anymore"), so the first report cannot pass for the second.
    EXPECT_TRUE(Reported("Cannot allocate anymore sockets"));
    // Destroying answers -1 on success too; the proof that slot 5 was freed is the next call
    // getting id 5.
    EXPECT_EQ(CallReal("network_destroy", {R(5)}), -1.0);
    EXPECT_EQ(CallReal("network_create_socket", {R(1)}), 5.0) << "ids are reused lowest first";
}

TEST_F(NetworkBuiltinTest, ConnectNeedsTheIdOfASocket)
{
    const double server = CallReal("network_create_server", {R(0), R(test::FreeLoopbackPort()), R(4)});
    // Slot 7 is free, as just the server has been made, and `server` is in use but holds a server
    // instead of a socket. Both must get the same report as the numbers -1 and 1024.
    for (double id : {-1.0, 1024.0, 7.0, server}) {
        SCOPED_TRACE(id);
        log.output.text.clear();
        errors.Clear();
        EXPECT_EQ(CallReal("network_connect", {R(id), S("127.0.0.1"), R(80)}), 0.0);
        EXPECT_TRUE(Reported("Illegal socket index"));
    }
}

TEST_F(NetworkBuiltinTest, SetConfigChangesItsFourSettings)
{
    const int32_t udp = static_cast<int32_t>(CallReal("network_create_socket", {R(1)}));
    const double server = CallReal("network_create_server", {R(1), R(test::FreeLoopbackPort()), R(4)});
    EXPECT_EQ(CallReal("network_set_config", {R(0), R(200.75)}), 0.0);
    EXPECT_EQ(Networking.NetworkSettings.connectTimeout, 200) << "the integer part";
    // Turned on first, so that the later 0.5 has something to switch off.
    EXPECT_EQ(CallReal("network_set_config", {R(1), R(1)}), 0.0);
    EXPECT_TRUE(Networking.NetworkSettings.nonBlockingConnect);
    EXPECT_EQ(CallReal("network_set_config", {R(1), R(0.5)}), 0.0);
    EXPECT_FALSE(Networking.NetworkSettings.nonBlockingConnect) << "on only above 0.5";
    // Parameters 2 and 3 take a socket id as their value: 2 makes that socket reliable and 3
    // undoes it.
    EXPECT_EQ(CallReal("network_set_config", {R(2), R(udp)}), 0.0);
    EXPECT_TRUE(game.Socket(udp)->reliable);
    EXPECT_EQ(CallReal("network_set_config", {R(3), R(udp)}), 0.0);
    EXPECT_FALSE(game.Socket(udp)->reliable);
    EXPECT_EQ(CallReal("network_set_config", {R(2), R(600)}), 0.0) << "a free id does nothing";
    EXPECT_FALSE(Reported("unknown parameter"));
    for (double parameter : {5.0, 2.0}) {
        // Two ways to the same report: 5 is not a known parameter, while 2 is known but is handed
        // the id of a server, which differs from the free id above that was quietly accepted.
        const double value = parameter == 5.0 ? 0.0 : server;
        SCOPED_TRACE(parameter);
        log.output.text.clear();
        errors.Clear();
        EXPECT_EQ(CallReal("network_set_config", {R(parameter), R(value)}), -1.0);
        EXPECT_TRUE(Reported("network_set_config : unknown parameter"));
    }
}

TEST_F(NetworkBuiltinTest, ResolveAnswersDottedTextOrNothing)
{
    EXPECT_EQ(CallText("network_resolve", {S("localhost")}), "127.0.0.1");
    EXPECT_EQ(CallText("network_resolve", {S("10.20.30.40")}), "10.20.30.40");
    // The .invalid ending is reserved and does not resolve, so this needs no particular network.
    // Failure shows as an empty text.
    EXPECT_EQ(CallText("network_resolve", {S("no-such-host.invalid")}), "");
}

TEST_F(NetworkBuiltinTest, ReceivePacketChangesNothing)
{
    const int32_t socket = static_cast<int32_t>(CallReal("network_create_socket", {R(1)}));
    const int32_t buffer = Buffer(TextBytes("keep"));
    EXPECT_EQ(CallReal("network_receive_packet", {R(socket), R(buffer), R(4)}), 0.0);
    EXPECT_EQ(Bytes(Buffer_Get(buffer)->GetData(), Buffer_Get(buffer)->GetData() + 4), TextBytes("keep"));
    EXPECT_EQ(Buffer_Get(buffer)->GetPosition(), 0);
    EXPECT_TRUE(log.output.text.empty());
    // An id the test did not create. The answer is 0 just as for the good call, so the report is
    // what tells them apart.
    EXPECT_EQ(CallReal("network_receive_packet", {R(socket), R(buffer + 50), R(4)}), 0.0);
    EXPECT_TRUE(Reported("Illegal Buffer ID"));
}

TEST_F(NetworkBuiltinTest, DatagramsGoFramedOrRawAndAnUnknownHostGetsNothing)
{
    const int32_t socket = static_cast<int32_t>(CallReal("network_create_socket", {R(1)}));
    const int32_t buffer = Buffer(TextBytes("datagram"));
    test::UdpTestPeer peer;
    // Framing adds 12 bytes and the answer counts them: 8 + 12 = 20. The raw send below adds
    // nothing, so its 4 bytes arrive as "data", the start of "datagram".
    EXPECT_EQ(CallReal("network_send_udp", {R(socket), S("127.0.0.1"), R(peer.Port()), R(buffer), R(8)}), 20.0);
    EXPECT_EQ(peer.Receive(), test::FramedPacket(TextBytes("datagram")));
    EXPECT_EQ(CallReal("network_send_udp_raw", {R(socket), S("localhost"), R(peer.Port()), R(buffer), R(4)}), 4.0);
    EXPECT_EQ(peer.Receive(), TextBytes("data"));
    for (const char* name : {"network_send_udp", "network_send_udp_raw"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CallReal(name, {R(socket), S("no-such-host.invalid"), R(peer.Port()), R(buffer), R(8)}), -1.0);
    }
    // Both earlier datagrams have been taken out already, so whatever arrived within these 100
    // milliseconds would come from the failed sends.
    EXPECT_FALSE(peer.Receive(100).has_value()) << "nothing was sent";
    EXPECT_EQ(CallReal("network_send_udp", {R(socket + 1), S("127.0.0.1"), R(peer.Port()), R(buffer), R(8)}), -1.0)
        << "a free id";

    // A socket bound to a port receives there; its answer names the sender.
    const int32_t port = test::FreeLoopbackPort();
    const int32_t bound = static_cast<int32_t>(CallReal("network_create_socket_ext", {R(1), R(port)}));
    ASSERT_TRUE(peer.SendTo(port, TextBytes("back")));
    ASSERT_TRUE(game.PollUntil([&] { return !game.Payloads().empty(); }));
    const auto data = game.OfType(NETWORK_EVENT_DATA);
    // The wait above ended on a data event, so data[0] exists. "id" is the receiving socket, and
    // "port" is the sender's port, not the one the socket is bound to.
    EXPECT_EQ(data[0].Real("id"), bound);
    EXPECT_EQ(data[0].Real("port"), peer.Port());
}

TEST_F(NetworkBuiltinTest, BroadcastTakesSocketPortBufferAndSize)
{
    const int32_t socket = static_cast<int32_t>(CallReal("network_create_socket", {R(1)}));
    const int32_t buffer = Buffer(TextBytes("all"));
    // Leaves out the port, so the call is one argument short and fails on the count before the
    // kinds or ids matter.
    EXPECT_EQ(CallReal("network_send_broadcast", {R(socket), R(buffer), R(3)}), -1.0);
    EXPECT_TRUE(Reported("Illegal argument count"));
    log.output.text.clear();
    errors.Clear();
    EXPECT_EQ(CallReal("network_send_broadcast", {R(socket), R(6510), R(buffer + 50), R(3)}), -1.0);
    EXPECT_TRUE(Reported("Illegal Buffer ID"));
    // Where the system lets a broadcast out, the answer is the size; where
    // it has no network to send it on, the send's error.
    const double sent = CallReal("network_send_broadcast", {R(socket), R(test::FreeLoopbackPort()), R(buffer), R(3)});
    EXPECT_TRUE(sent == 3.0 || sent == -2.0) << sent;
    // Holds for both outcomes: the broadcast handle is open even where the send itself failed.
    EXPECT_NE(game.Socket(socket)->broadcastHandle, NET_NO_HANDLE);
}

TEST_F(NetworkBuiltinTest, SetTimeoutAndDestroy)
{
    const int32_t socket = static_cast<int32_t>(CallReal("network_create_socket", {R(1)}));
    // Receive comes before send in the arguments; two different values would show them swapped.
    EXPECT_EQ(CallReal("network_set_timeout", {R(socket), R(250), R(400)}), 0.0);
    EXPECT_EQ(game.Socket(socket)->receiveTimeout, 250);
    EXPECT_EQ(game.Socket(socket)->sendTimeout, 400);
    EXPECT_EQ(CallReal("network_set_timeout", {R(socket + 1), R(250), R(400)}), 0.0) << "a free id";
    // The answer is -1 although the socket is destroyed, so the slot is checked as well.
    EXPECT_EQ(CallReal("network_destroy", {R(socket)}), -1.0);
    EXPECT_FALSE(SocketTable_Slot(socket)->inUse);
}

} // namespace
