// The socket record and its layer on 127.0.0.1: name resolution, connects
// without handshake, listening and accepting, datagrams and broadcast, and
// the texts of socket errors.
#include "Files/Networking/Networking_Socket.h"

#include "Platform/MemoryManager.h"

#include "NetworkTestPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using test::Bytes;
using test::ConsoleCapture;

// Settings and the last error live in the global Networking record, so it is reset on both sides
// of a test. Without that, a value such as nonBlockingConnect would carry over into the next one.
class SocketLayer : public testing::Test
{
protected:
    void SetUp() override { Networking_Reset(); }
    void TearDown() override { Networking_Reset(); }
};

TEST_F(SocketLayer, ResolutionTakesLocalhostAndDottedTextDirectlyAndLooksUpTheRest)
{
    struct Case
    {
        const char* host;
        const char* text; // null: no address
    };
    const Case cases[] = {
        {"localhost", "127.0.0.1"},
        {"10.1.2.3", "10.1.2.3"},
        {"0.0.0.0", "0.0.0.0"},
        {"255.255.255.255", "255.255.255.255"},
        {"127.1", "127.0.0.1"}, // not strict dotted text: the resolver reads it
        {"no-such-host.invalid", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared for each row: a code left by an earlier failure would break the zero expected on
        // success, and a failing row has to bring its own positive code.
        Networking.NetworkLastError = 0;
        char* text = Network_ResolveText(c.host);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.host;
            EXPECT_GT(Networking.NetworkLastError, 0) << "the resolver's code is kept: " << c.host;
        } else {
            ASSERT_NE(text, nullptr) << c.host;
            EXPECT_STREQ(text, c.text);
            EXPECT_EQ(Networking.NetworkLastError, 0);
        }
        // The returned text belongs to the caller. The unknown-host row passes null here.
        FreeMemory(text);
    }
}

TEST_F(SocketLayer, EachSocketErrorCodeLogsItsTextAndOtherCodesNothing)
{
    // Texts are compared whole, so the label, the punctuation and the closing newline are all
    // fixed by this table.
    const std::pair<int32_t, const char*> table[] = {
        {10004, "Error (WSAEINTR): interrupted system call\n"},
        {10009, "Error (WSAEBADF): bad file number\n"},
        {10013, "Error (WSAEACCES): permission denied\n"},
        {10014, "Error (WSAEFAULT): bad address\n"},
        {10022, "Error (WSAEINVAL): invalid argument\n"},
        {10024, "Error (WSAEMFILE): too many open files\n"},
        {10035, "Error (WSAEWOULDBLOCK): operation would block\n"},
        {10036, "Error (WSAEINPROGRESS): operation now in progress\n"},
        {10037, "Error (WSAEALREADY): operation already in progress\n"},
        {10038, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
        {10039, "Error (WSAEDESTADDRREQ): destination address required\n"},
        {10040, "Error (WSAEDESTADDRREQ): message too long\n"},
        {10041, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
        {10042, "Error (WSAEPROTOTYPE): bad protocol option / protocol not available\n"},
        {10043, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
        {10045, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
        {10060, "Error (WSAETIMEDOUT): Connection timed out.\n"},
        {10061, "Error (WSAECONNREFUSED): Connection refused.\n"},
        {10108, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
    };
    for (const auto& [code, text] : table) {
        // A fresh capture per row holds the output of this one code and nothing from the rows
        // before.
        ConsoleCapture capture;
        Network_LogSocketErrorCode(code);
        EXPECT_EQ(capture.debug.text, text) << code;
    }
    // 10050 lies between listed codes, so a plain range check would not pass; 11001 lies above
    // them all, 0 and 2 below.
    for (int32_t code : {0, 10050, 11001, 2}) {
        ConsoleCapture capture;
        Network_LogSocketErrorCode(code);
        EXPECT_EQ(capture.debug.text, "") << code;
    }
}

TEST_F(SocketLayer, AnAcceptWithNothingWaitingLogsWouldBlockFromTheSystemsError)
{
    qrSocket listener(SOCKET_TYPE_TCP);
    ASSERT_EQ(listener.Open(), 0);
    ASSERT_EQ(listener.Bind(0), 0);
    ASSERT_EQ(listener.Listen(4), 0);
    // The capture starts after the set-up, so the text compared below comes from the accept alone.
    ConsoleCapture capture;
    // Nobody connects, so this also shows that a listener's accept returns at once instead of
    // waiting for a peer.
    EXPECT_EQ(listener.Accept(), NET_NO_HANDLE);
    // The length is 16 even though no peer arrived.
    EXPECT_EQ(listener.peerAddressLength, 16);
    EXPECT_EQ(capture.debug.text, "Error (WSAEWOULDBLOCK): operation would block\n");
}

TEST_F(SocketLayer, AListeningSocketAcceptsAConnectionAndKnowsThePeer)
{
    qrSocket listener(SOCKET_TYPE_TCP);
    ASSERT_EQ(listener.Open(), 0);
    ASSERT_EQ(listener.Bind(0), 0);
    ASSERT_EQ(listener.Listen(4), 0);
    qrSocket client(SOCKET_TYPE_TCP);
    // The client needs no Open first. Binding to port 0 let the system choose the port, so it has
    // to be read back from the listener's handle.
    ASSERT_EQ(client.ConnectRaw("localhost", NetHost_LocalPort(listener.handle)), 0);
    EXPECT_STREQ(client.addressText, "127.0.0.1");
    NetHandle accepted = NET_NO_HANDLE;
    // The accept does not block and the connection may not be queued yet, so it is tried up to
    // 2000 times. Each empty try logs "operation would block", which the inner capture swallows.
    for (int i = 0; i < 2000 && accepted == NET_NO_HANDLE; i++) {
        ConsoleCapture quiet;
        accepted = listener.Accept();
    }
    ASSERT_NE(accepted, NET_NO_HANDLE);
    EXPECT_EQ(listener.peerAddress.bytes[0], 127);
    // The peer's port is the client's own local port, not the one listened on.
    EXPECT_EQ(listener.peerAddress.port, NetHost_LocalPort(client.handle));
    // Accept hands back a bare handle that no socket record here owns, so the test closes it.
    NetHost_Close(accepted);
}

TEST_F(SocketLayer, ARefusedConnectLogsItsCodeInTheOptionTextAndFails)
{
    qrSocket socket(SOCKET_TYPE_TCP);
    ConsoleCapture capture;
    EXPECT_EQ(socket.ConnectRaw("127.0.0.1", test::FreeLoopbackPort()), -1);
    // The stored error is the plain -1; the system's own code shows up in the log text.
    EXPECT_EQ(Networking.NetworkLastError, -1);
    EXPECT_EQ(socket.handle, NET_NO_HANDLE) << "the handle is closed";
    // This system refuses a loopback connect at once (with the code
    // 10061) where another would wait the time-out out.
    const bool refused = capture.debug.text == "Error (0x    274d): Could not set socket option\n";
    const bool waited = capture.debug.text == "Socket timeout connecting\n";
    // The code is printed in hexadecimal, padded to eight places: 10061 is 274d after four spaces.
    // Silence is accepted too, but any other text fails.
    EXPECT_TRUE(refused || waited || capture.debug.text.empty()) << capture.debug.text;
}

TEST_F(SocketLayer, AConnectToAnUnknownHostAnswersTheResolversCodeAndChangesNothing)
{
    qrSocket socket(SOCKET_TYPE_TCP);
    int32_t result = socket.ConnectRaw("no-such-host.invalid", 80);
    // A positive result means the name lookup failed, which callers can tell from the -1 of a
    // refused connect.
    EXPECT_GT(result, 0);
    EXPECT_EQ(result, Networking.NetworkLastError);
    EXPECT_EQ(socket.handle, NET_NO_HANDLE);
    // Port 80 was passed in, yet the record still holds 0: a failed lookup leaves the port,
    // address text and handle untouched.
    EXPECT_EQ(socket.port, 0);
    EXPECT_STREQ(socket.addressText, "");
}

TEST_F(SocketLayer, ANonBlockingConnectIsLeftPendingWithItsStartTime)
{
    test::TcpTestPeer peer;
    Networking.NetworkSettings.nonBlockingConnect = true;
    qrSocket socket(SOCKET_TYPE_TCP);
    // Zero here means started, not connected; connectPending tells the two apart.
    EXPECT_EQ(socket.ConnectRaw("127.0.0.1", peer.Port()), 0);
    EXPECT_TRUE(socket.connectPending);
    EXPECT_EQ(Networking.NetworkLastError, 0) << "under way is not a failure";
    EXPECT_NE(socket.handle, NET_NO_HANDLE);
    EXPECT_EQ(socket.port, peer.Port());
    // The peer's accept proves that the pending attempt really reaches the other side.
    EXPECT_TRUE(peer.Accept());
}

TEST_F(SocketLayer, DatagramsGoToTheResolvedAddressAndAnUnknownHostSendsNothing)
{
    test::UdpTestPeer peer;
    qrSocket socket(SOCKET_TYPE_UDP);
    ASSERT_EQ(socket.Open(), 0);
    const Bytes bytes = {'p', 'i', 'n', 'g'};
    // Success is 0, not the number of bytes sent.
    EXPECT_EQ(socket.SendToAddress("localhost", peer.Port(), bytes.data(), 4), 0);
    int32_t from = 0;
    auto got = peer.Receive(2000, &from);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, bytes);
    // The socket was never bound, so its local port is the one the system gave it for the first
    // send.
    EXPECT_EQ(from, NetHost_LocalPort(socket.handle));

    int32_t result = socket.SendToAddress("no-such-host.invalid", peer.Port(), bytes.data(), 4);
    EXPECT_GT(result, 0) << "the resolver's code";
    // The first datagram is already taken, so anything arriving now would come from the failed
    // send. The wait is short because silence is expected.
    EXPECT_FALSE(peer.Receive(50).has_value());
}

TEST_F(SocketLayer, TheBroadcastHandleIsMadeOnceAndKept)
{
    qrSocket socket(SOCKET_TYPE_UDP);
    EXPECT_EQ(socket.broadcastHandle, NET_NO_HANDLE);
    const uint8_t bytes[3] = {1, 2, 3};
    const int32_t port = test::FreeLoopbackPort();
    // No Open comes before this: the first broadcast makes its own handle, apart from the main
    // one. Results are kept and judged later, since the handle must exist even when the send is
    // refused.
    int32_t first = socket.Broadcast(port, bytes, 3);
    NetHandle made = socket.broadcastHandle;
    ASSERT_NE(made, NET_NO_HANDLE);
    int32_t second = socket.Broadcast(port, bytes, 3);
    EXPECT_EQ(socket.broadcastHandle, made);
    // A machine without a broadcast route refuses the send itself (-2).
    EXPECT_TRUE(first == 0 || first == -2) << first;
    EXPECT_TRUE(second == 0 || second == -2) << second;
    socket.Close();
    EXPECT_EQ(socket.broadcastHandle, NET_NO_HANDLE);
}

TEST_F(SocketLayer, OnlyTcpAndUdpSocketsOpenAndAShutdownWithoutHandleFails)
{
    qrSocket bluetooth(SOCKET_TYPE_BLUETOOTH);
    EXPECT_EQ(bluetooth.Open(), -1);
    EXPECT_EQ(bluetooth.handle, NET_NO_HANDLE);
    EXPECT_EQ(bluetooth.Shutdown(), -1);

    qrSocket udp(SOCKET_TYPE_UDP);
    EXPECT_EQ(udp.Open(), 0);
    EXPECT_EQ(udp.receiveTimeout, SOCKET_DEFAULT_TIMEOUT);
    EXPECT_EQ(udp.SetTimeouts(250, 500), 0);
    // The second argument is the send time-out.
    EXPECT_EQ(udp.sendTimeout, 500);
    // With a handle, shutting down succeeds and also gives the handle up.
    EXPECT_EQ(udp.Shutdown(), 0);
    EXPECT_EQ(udp.handle, NET_NO_HANDLE);
}

TEST_F(SocketLayer, ABindToAPortInUseLogsTheFailure)
{
    qrSocket first(SOCKET_TYPE_UDP);
    // This socket stays open for the whole test, so its port is still taken when the second one
    // asks for it.
    ASSERT_EQ(first.Open(), 0);
    ASSERT_EQ(first.Bind(0), 0);
    qrSocket second(SOCKET_TYPE_UDP);
    ASSERT_EQ(second.Open(), 0);
    ConsoleCapture capture;
    EXPECT_EQ(second.Bind(NetHost_LocalPort(first.handle)), -1);
    // 10048 is 2740 in hexadecimal, padded with spaces to eight places.
    EXPECT_EQ(capture.debug.text, "Error (0x    2740): Can't bind port\n") << "10048 (address in use) logs no text";
}

} // namespace
