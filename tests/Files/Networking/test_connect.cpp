// The connection handshake between a client and a server of this engine:
// the bytes on the wire, the blocking and the non-blocking client, and the
// client's failures against a test peer that plays the server, on
// 127.0.0.1.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Networking/Networking_Handshake.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Socket.h"

#include "NetworkTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using test::Bytes;
using test::CallReal;
using test::R;
using test::TextBytes;
using test::Words;

// The tests drive the handshake over real loopback sockets and check it from both ends. Server,
// Socket and Connect call the script functions, the game's polls turn arriving bytes into events,
// and each test filters the recorded events with OfType. A blocking connect answers with its
// return value, while a non-blocking one returns 0 at once and reports its outcome in a later
// event. Where the server has to misbehave, a test peer sends chosen bytes in its place. Settings
// changed by a test last until the fixture's reset.
Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class NetworkConnectTest : public ::testing::Test
{
protected:
    // Tests here change NetworkSettings and leave sockets open, so the reset runs after each of
    // them. It runs before the fixture's members are destroyed, so the game and the captures still
    // exist while it works.
    void TearDown() override { Networking_Reset(); }

    // A server of the game on a free port.
    int32_t Server()
    {
        // The port is kept in the fixture, because Connect and the event checks need it after this
        // returns. A second call replaces it.
        port = test::FreeLoopbackPort();
        const int32_t id = static_cast<int32_t>(CallReal("network_create_server", {R(0), R(port), R(4)}));
        // An EXPECT, since an ASSERT cannot be used in a function that returns a value.
        EXPECT_GE(id, 0);
        return id;
    }

    int32_t Socket() { return static_cast<int32_t>(CallReal("network_create_socket", {R(0)})); }

    // Hands the script function's result back untouched: 0 for success and -1 for failure when
    // blocking, but only "started" for 0 when non-blocking.
    double Connect(int32_t socket, int32_t toPort)
    {
        return CallReal("network_connect", {R(socket), MakeString("127.0.0.1"), R(toPort)});
    }

    // Sends `payload` framed from socket `id` through a script buffer.
    static double SendPacket(int32_t id, const Bytes& payload)
    {
        const int32_t buffer =
            static_cast<int32_t>(CallReal("buffer_create", {R(static_cast<double>(payload.size())), R(0), R(1)}));
        IBuffer* data = Buffer_Get(buffer);
        EXPECT_NE(data, nullptr);
        // The EXPECT above records the failure without stopping, so this return is what keeps the
        // copy away from a null buffer.
        if (data == nullptr)
            return -1;
        // The bytes go straight into the buffer's memory, so the send is told the length
        // explicitly.
        std::copy(payload.begin(), payload.end(), data->GetData());
        // The result counts the 12 header bytes as well as the payload: "up" gives 2 + 12 = 14.
        const double sent = CallReal("network_send_packet", {R(id), R(buffer), R(static_cast<double>(payload.size()))});
        CallReal("buffer_delete", {R(buffer)});
        return sent;
    }

    // Members are built in this order and destroyed in reverse, so the game goes first, while the
    // builtins and both captures are still there.
    test::RunErrorCapture errors;
    test::ConsoleCapture log;
    test::BuiltinsRegistered builtins;
    test::NetworkTestGame game;
    int32_t port = 0;
};

TEST_F(NetworkConnectTest, TheHandshakeMessagesHaveTheirExactBytes)
{
    // The engine's constants are compared with the test support's own copy, so a change to the
    // bytes or to the size constant fails here.
    EXPECT_EQ(Bytes(HANDSHAKE_GREETING, HANDSHAKE_GREETING + HANDSHAKE_GREETING_SIZE), test::HandshakeGreeting());
    EXPECT_EQ(test::HandshakeGreeting().size(), 18u);
    EXPECT_EQ(Bytes(HANDSHAKE_REFUSAL, HANDSHAKE_REFUSAL + HANDSHAKE_REFUSAL_SIZE), TextBytes("KV:BYE"));
    Bytes answer(16);
    Handshake_WriteAnswer(answer.data());
    EXPECT_EQ(answer, test::HandshakeAnswer());
    // The third word, low byte first, is 16, the length of the whole answer, and the fourth is
    // zero. The reply below carries 12 in the same place, again its own length.
    EXPECT_EQ(Bytes(answer.begin() + 8, answer.end()), (Bytes{16, 0, 0, 0, 0, 0, 0, 0}));
    Bytes reply(12);
    Handshake_WriteReply(reply.data());
    EXPECT_EQ(reply, test::HandshakeReply());
    EXPECT_EQ(Bytes(reply.begin() + 8, reply.end()), (Bytes{12, 0, 0, 0}));
    // The proof words are settings: a client and a server that share them
    // agree, whatever they are.
    Networking.NetworkSettings.clientProofA = 0x01020304;
    // The answer is written again because the first one was built with the old proof word. The new
    // word, 0x01020304, goes out low byte first as 4, 3, 2, 1.
    Handshake_WriteAnswer(answer.data());
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 4), (Bytes{4, 3, 2, 1}));
    // The reader has to compare with the current setting, not with a fixed word, or this changed
    // answer would be refused.
    EXPECT_TRUE(Handshake_IsAnswer(answer.data(), 16));
}

TEST_F(NetworkConnectTest, TheReadersTakeOnlyWholeMessages)
{
    const Bytes answer = test::HandshakeAnswer();
    // Twelve bytes are the three words that are checked, so an answer cut before its fourth word
    // still passes.
    EXPECT_TRUE(Handshake_IsAnswer(answer.data(), 12)) << "the fourth word is not read";
    EXPECT_FALSE(Handshake_IsAnswer(answer.data(), 11)) << "fewer than 12 bytes never pass";
    const Bytes reply = test::HandshakeReply();
    EXPECT_TRUE(Handshake_IsReply(reply.data(), 12));
    EXPECT_FALSE(Handshake_IsReply(reply.data(), 8));
    // The length is right for a reply, so only the words themselves can make this fail.
    EXPECT_FALSE(Handshake_IsReply(answer.data(), 12));
    EXPECT_TRUE(Handshake_IsGreeting(test::HandshakeGreeting().data(), 18));
    EXPECT_FALSE(Handshake_IsGreeting(test::HandshakeGreeting().data(), 17));
    // A greeting has to be exactly 18 bytes: 17 fail above, and a correct greeting with one byte
    // after it fails too.
    const Bytes longer = Join(test::HandshakeGreeting(), Bytes{1});
    EXPECT_FALSE(Handshake_IsGreeting(longer.data(), 19));
}

TEST_F(NetworkConnectTest, ABlockingConnectSucceedsWhileTheServerOfTheSameGameIsServedInTheWait)
{
    const int32_t server = Server();
    const int32_t client = Socket();
    // Client and server share this one thread, so nobody else can serve the server. If the waiting
    // call did not do it, no reply would come and the result could not be 0.
    EXPECT_EQ(Connect(client, port), 0.0);
    EXPECT_NE(log.debug.text.find("Socket Connected.\n"), std::string::npos);
    // The server logged the client in during the client's wait.
    const auto connects = game.OfType(NETWORK_EVENT_CONNECT);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].Real("id"), server);
    // The server's end of the connection has its own id in the socket table, different from the
    // client's.
    const int32_t accepted = static_cast<int32_t>(connects[0].Real("socket"));
    EXPECT_NE(accepted, client);
    // The event carries the port the server listens on, not the one the client connected from.
    EXPECT_EQ(connects[0].Real("port"), port);
    EXPECT_EQ(connects[0].texts.at("ip"), "127.0.0.1");

    // Packets pass both ways once connected.
    EXPECT_EQ(SendPacket(client, TextBytes("up")), 14.0);
    EXPECT_EQ(SendPacket(accepted, TextBytes("down")), 16.0);
    ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() == 2; }));
    const auto data = game.OfType(NETWORK_EVENT_DATA);
    // The payloads are keyed by the receiving socket, so the test does not depend on which end the
    // poll reads first. What the client sent therefore stands under the accepted id.
    std::map<int32_t, Bytes> byId;
    for (const auto& event : data)
        byId[static_cast<int32_t>(event.Real("id"))] = event.payload;
    EXPECT_EQ(byId[accepted], TextBytes("up"));
    EXPECT_EQ(byId[client], TextBytes("down"));
}

TEST_F(NetworkConnectTest, ANonBlockingConnectAnswersAtOnceAndReportsInTheStepTheReplyIsRead)
{
    const int32_t server = Server();
    EXPECT_EQ(CallReal("network_set_config", {R(1), R(1)}), 0.0);
    const int32_t client = Socket();
    EXPECT_EQ(Connect(client, port), 0.0);
    EXPECT_TRUE(game.seen.empty()) << "nothing happens inside the call";
    // The same polls serve the server and advance the client, so no second thread is needed.
    ASSERT_TRUE(game.PollUntil([&] { return !game.OfType(NETWORK_EVENT_CONNECT_RESULT).empty(); }));
    const auto results = game.OfType(NETWORK_EVENT_CONNECT_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Real("socket"), client);
    EXPECT_EQ(results[0].Real("succeeded"), 1.0);
    EXPECT_EQ(results[0].texts.at("ip"), "127.0.0.1");
    EXPECT_EQ(results[0].Real("port"), port);
    const auto connects = game.OfType(NETWORK_EVENT_CONNECT);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].Real("id"), server);
    // Each recorded event carries the number of its poll. Equal numbers show that the server took
    // the answer and the client read the reply within one step.
    EXPECT_EQ(connects[0].poll, results[0].poll) << "the server's connect event comes in the same step";

    // The connected socket is read by the poll from then on.
    const int32_t accepted = static_cast<int32_t>(connects[0].Real("socket"));
    EXPECT_EQ(SendPacket(accepted, TextBytes("hello")), 17.0);
    ASSERT_TRUE(game.PollUntil([&] { return !game.Payloads().empty(); }));
    EXPECT_EQ(game.OfType(NETWORK_EVENT_DATA)[0].Real("id"), client);
}

TEST_F(NetworkConnectTest, AConnectToAClosedPortFails)
{
    // The port was free a moment ago and nothing here listens on it.
    const int32_t closedPort = test::FreeLoopbackPort();
    const int32_t blocking = Socket();
    EXPECT_EQ(Connect(blocking, closedPort), -1.0);

    CallReal("network_set_config", {R(0), R(200)});
    CallReal("network_set_config", {R(1), R(1)});
    const int32_t client = Socket();
    // Even with nobody listening, the call itself returns 0. The failure shows only in the event.
    EXPECT_EQ(Connect(client, closedPort), 0.0);
    ASSERT_TRUE(game.PollUntil([&] { return !game.OfType(NETWORK_EVENT_CONNECT_RESULT).empty(); }));
    const auto results = game.OfType(NETWORK_EVENT_CONNECT_RESULT);
    EXPECT_EQ(results[0].Real("socket"), client);
    EXPECT_EQ(results[0].Real("succeeded"), 0.0);
    // The handle is shut, but the socket object stays in the table under its id until it is
    // destroyed.
    EXPECT_EQ(game.Socket(client)->handle, NET_NO_HANDLE);
}

// A test peer playing the server: what it sends as the greeting and as the
// reply, and whether the client must end up connected.
struct FakeServerCase
{
    const char* name;
    Bytes greeting;
    Bytes reply;
    bool nonBlocking;
    bool connects;
};

TEST_F(NetworkConnectTest, TheClientChecksTheGreetingAndTheReply)
{
    Bytes wrongReply = test::HandshakeReply();
    // One flipped bit leaves the length at 12, so only the comparison of the proof word can refuse
    // this reply.
    wrongReply[0] ^= 0x40;
    const FakeServerCase cases[] = {
        {"a server of this engine, blocking", test::HandshakeGreeting(), test::HandshakeReply(), false, true},
        {"a server of this engine, non-blocking", test::HandshakeGreeting(), test::HandshakeReply(), true, true},
        {"a wrong proof word, blocking", test::HandshakeGreeting(), wrongReply, false, false},
        {"a wrong proof word, non-blocking", test::HandshakeGreeting(), wrongReply, true, false},
        {"extra greeting bytes, non-blocking", Join(test::HandshakeGreeting(), TextBytes("more")),
         test::HandshakeReply(), true, false},
        {"a full server, blocking", TextBytes("KV:BYE"), {}, false, false},
    };
    // The loop variable hides the namespace of the same name, yet test::TcpTestPeer still works
    // below, because a name before "::" is looked up only among namespaces and types.
    for (const FakeServerCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A result event left from the row before would make ended() true at once.
        game.seen.clear();
        Networking.NetworkSettings.nonBlockingConnect = test.nonBlocking;
        test::TcpTestPeer peer;
        const int32_t client = Socket();
        Bytes answer;
        if (test.nonBlocking) {
            EXPECT_EQ(Connect(client, peer.Port()), 0.0);
            ASSERT_TRUE(peer.Accept());
            ASSERT_TRUE(peer.Send(test.greeting));
            // The client answers during the polls.
            auto ended = [&] { return !game.OfType(NETWORK_EVENT_CONNECT_RESULT).empty(); };
            // The loop also stops on a result event, because a client that refuses the greeting
            // may end without a full answer. The count bounds the wait if neither happens.
            for (int i = 0; i < 2000 && answer.size() < 16 && !ended(); i++) {
                game.Poll();
                // Asks only for what is missing: with 10 bytes in hand it requests 6, so a split
                // answer is put together without reading past it.
                Bytes got = peer.Receive(16 - answer.size(), 1);
                answer.insert(answer.end(), got.begin(), got.end());
            }
            if (answer.size() == 16) {
                ASSERT_TRUE(peer.Send(test.reply));
            }
            ASSERT_TRUE(game.PollUntil(ended));
            EXPECT_EQ(game.OfType(NETWORK_EVENT_CONNECT_RESULT)[0].Real("succeeded"), test.connects ? 1.0 : 0.0);
        } else {
            // The blocking Connect holds this thread until the handshake ends, so the peer needs a
            // thread of its own.
            std::thread server([&] {
                if (!peer.Accept() || !peer.Send(test.greeting))
                    return;
                // An empty reply marks the full server, which sends its refusal and hangs up
                // without waiting for an answer.
                if (test.reply.empty())
                    return peer.CloseConnection();
                answer = peer.Receive(16, 2000);
                if (answer.size() == 16)
                    peer.Send(test.reply);
            });
            EXPECT_EQ(Connect(client, peer.Port()), test.connects ? 0.0 : -1.0);
            // The join comes before answer is read, so the two threads never touch it together.
            // The check above is an EXPECT because leaving early would destroy a thread that was
            // not joined.
            server.join();
        }
        if (test.greeting == test::HandshakeGreeting() && test.reply == test::HandshakeReply()) {
            EXPECT_EQ(answer, test::HandshakeAnswer());
        }
        EXPECT_EQ(game.Socket(client)->handle == NET_NO_HANDLE, !test.connects) << "a failure shuts the handle";
        CallReal("network_destroy", {R(client)});
    }
}

// The packet can reach the client joined to the 12-byte reply, so the handshake has to leave
// whatever follows the reply for the packet reader. Both connect modes are tried.
TEST_F(NetworkConnectTest, APacketTheServerSendsRightAfterItsReplyReachesTheClient)
{
    for (bool nonBlocking : {false, true}) {
        SCOPED_TRACE(nonBlocking ? "non-blocking" : "blocking");
        game.seen.clear();
        Networking.NetworkSettings.nonBlockingConnect = nonBlocking;
        const int32_t server = Server();
        // The server greets each client with a packet from its connect
        // event, which leaves in the same step as the reply.
        game.during = [&](const test::SeenNetworkEvent& event) {
            // The handler runs for the client's data event too, so the type is checked to send the
            // welcome only once.
            if (event.Real("type") == NETWORK_EVENT_CONNECT)
                SendPacket(static_cast<int32_t>(event.Real("socket")), TextBytes("welcome"));
        };
        const int32_t client = Socket();
        EXPECT_EQ(Connect(client, port), 0.0);
        ASSERT_TRUE(game.PollUntil([&] { return !game.Payloads().empty(); }));
        const auto data = game.OfType(NETWORK_EVENT_DATA);
        EXPECT_EQ(data[0].Real("id"), client);
        EXPECT_EQ(data[0].payload, TextBytes("welcome"));
        if (nonBlocking) {
            const auto results = game.OfType(NETWORK_EVENT_CONNECT_RESULT);
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].Real("succeeded"), 1.0);
        }
        // The handler is dropped before the sockets go, so an event raised by their removal would
        // not run it.
        game.during = nullptr;
        CallReal("network_destroy", {R(client)});
        CallReal("network_destroy", {R(server)});
    }
}

} // namespace
