// Servers of the engine against test clients written on the system's
// sockets: accepting, greeting and the login check, refusal of clients
// beyond the maximum, disconnections, raw and UDP servers, and clients
// that outlive their server, on 127.0.0.1.
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Server.h"
#include "Files/Networking/Networking_Socket.h"

#include "NetworkTestGame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using test::Bytes;
using test::CallReal;
using test::R;
using test::TcpTestClient;
using test::TextBytes;
using test::Words;

// Fixture for servers driven through the script builtins. Server() has to run first, because it
// stores the listening port that Join() and LogIn() connect to. The helpers then poll the game
// until the server's own state shows the step has happened, so a test doesn't depend on how many
// polls a step takes.
class NetworkServerTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the reset happens while the game and the
    // captures still exist.
    void TearDown() override { Networking_Reset(); }

    // In these tests type 0 makes a TCP server and type 1 a UDP one. Each call overwrites `port`,
    // so later connections go to the newest server.
    int32_t Server(const char* builtin, int32_t type, int32_t maxClients)
    {
        port = test::FreeLoopbackPort();
        const int32_t id = static_cast<int32_t>(CallReal(builtin, {R(type), R(port), R(maxClients)}));
        EXPECT_GE(id, 0);
        return id;
    }

    // The cast is unchecked: pass only the id of a server that is still in the table.
    ServerRecord* Record(int32_t id) { return static_cast<ServerRecord*>(SocketTable_GetServer(id)); }

    // Connects `client` and polls until the server has accepted it.
    void Join(TcpTestClient& client, int32_t server)
    {
        // Counted before connecting, so the wait ends on this client's arrival even when others
        // are already in. A failed ASSERT leaves only Join(); the calling test goes on.
        const int32_t before = Record(server)->Clients();
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(game.PollUntil([&] { return Record(server)->Clients() > before; }));
    }

    // Joins, reads the greeting, answers, polls until the connect event and
    // reads the reply; answers the client's socket id.
    int32_t LogIn(TcpTestClient& client, int32_t server)
    {
        // Uses EXPECT from here on, since gtest's ASSERT macros cannot return from a function that
        // answers a value.
        Join(client, server);
        EXPECT_EQ(client.Receive(18), test::HandshakeGreeting());
        // A second login starts with one connect event already seen and must wait for two; waiting
        // for "any" would end at once and answer the first client's socket.
        const size_t before = game.OfType(NETWORK_EVENT_CONNECT).size();
        EXPECT_TRUE(client.Send(test::HandshakeAnswer()));
        EXPECT_TRUE(game.PollUntil([&] { return game.OfType(NETWORK_EVENT_CONNECT).size() > before; }));
        EXPECT_EQ(client.Receive(12), test::HandshakeReply());
        return static_cast<int32_t>(game.OfType(NETWORK_EVENT_CONNECT).back().Real("socket"));
    }

    test::RunErrorCapture errors;
    test::ConsoleCapture log;
    test::BuiltinsRegistered builtins;
    test::NetworkTestGame game;
    int32_t port = 0;
};

TEST_F(NetworkServerTest, ALoggedInClientRaisesConnectAndDisconnectWithTheListeningPort)
{
    const int32_t server = Server("network_create_server", 0, 4);
    TcpTestClient client;
    const int32_t socket = LogIn(client, server);
    const test::SeenNetworkEvent connect = game.OfType(NETWORK_EVENT_CONNECT)[0];
    EXPECT_EQ(connect.Real("id"), server);
    EXPECT_EQ(connect.texts.at("ip"), "127.0.0.1");
    EXPECT_EQ(connect.Real("port"), port) << "the listening port, not the client's own";
    // Guards the check above, which would prove little if both ports happened to be equal.
    EXPECT_NE(connect.Real("port"), client.LocalPort());
    EXPECT_EQ(game.Socket(socket)->port, port);
    EXPECT_NE(log.debug.text.find("Client(" + std::to_string(socket) + ") Connected: 127.0.0.1\n"), std::string::npos);

    client.CloseConnection();
    ASSERT_TRUE(game.PollUntil([&] { return !game.OfType(NETWORK_EVENT_DISCONNECT).empty(); }));
    // In both events "id" is the server and "socket" the client's slot, so a script can pair them
    // by the socket number.
    const test::SeenNetworkEvent gone = game.OfType(NETWORK_EVENT_DISCONNECT)[0];
    EXPECT_EQ(gone.Real("id"), server);
    EXPECT_EQ(gone.Real("socket"), socket);
    EXPECT_EQ(gone.Real("port"), port);
    EXPECT_EQ(gone.texts.at("ip"), "127.0.0.1");
    EXPECT_FALSE(SocketTable_Slot(socket)->inUse) << "the slot is released";
    EXPECT_EQ(Record(server)->Clients(), 0);
}

TEST_F(NetworkServerTest, AClientBeyondTheMaximumReceivesByeAndANewOneIsAcceptedAfterADisconnect)
{
    const int32_t server = Server("network_create_server", 0, 2);
    TcpTestClient first, second, third, fourth;
    LogIn(first, server);
    // This client never answers the greeting, yet it takes a place: one logged in plus one waiting
    // makes the maximum of 2.
    Join(second, server);
    EXPECT_EQ(second.Receive(18), test::HandshakeGreeting());
    // Join() would not do here, as the client count never rises. The connect itself succeeds
    // because the system completes it in the listening queue, before the server decides to refuse.
    ASSERT_TRUE(third.Connect(port));
    ASSERT_TRUE(game.PollUntil([&] { return log.debug.text.find("Client Refused") != std::string::npos; }));
    EXPECT_EQ(third.Receive(6), TextBytes("KV:BYE"));
    EXPECT_TRUE(third.PeerClosed());
    EXPECT_NE(log.debug.text.find("Client Refused: 127.0.0.1\n"), std::string::npos);
    EXPECT_EQ(Record(server)->Clients(), 2);

    first.CloseConnection();
    // The freed place must be noticed first; a client accepted while the count is still 2 would be
    // refused.
    ASSERT_TRUE(game.PollUntil([&] { return Record(server)->Clients() == 1; }));
    Join(fourth, server);
    EXPECT_EQ(fourth.Receive(18), test::HandshakeGreeting());
}

// Peers that connect together all wait in the listening queue, and one
// pass takes every waiting connection (refusing those past the limit) up
// to its bound; the rest wait for the next pass.
TEST_F(NetworkServerTest, OnePassTakesEveryWaitingConnectionUpToItsBound)
{
    struct Case
    {
        const char* name;
        int32_t maxClients;
        int32_t peers;
        int32_t clientsAfterOnePass;
        int32_t refusedAfterOnePass;
    };
    // With 8 peers and a limit of 3, one pass accepts 3 and refuses 5. In the last case 20 peers
    // are left over for the second pass.
    const Case cases[] = {
        {"a burst within the limit", SERVER_MAX_CLIENTS, 100, 100, 0},
        {"a burst past the limit", 3, 8, 3, 5},
        {"more than one pass takes", SERVER_MAX_CLIENTS, SERVER_ACCEPTS_PER_PASS + 20, SERVER_ACCEPTS_PER_PASS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // refused() counts over the whole log, so lines from the case before must go.
        log.debug.text.clear();
        const int32_t server = Server("network_create_server", 0, c.maxClients);
        std::vector<std::unique_ptr<TcpTestClient>> peers;
        for (int32_t i = 0; i < c.peers; i++) {
            peers.push_back(std::make_unique<TcpTestClient>());
            // A full listening queue drops the connection, and the peer's
            // system tries again only a second later.
            ASSERT_TRUE(peers.back()->Connect(port, 250)) << "peer " << i << " found the queue full";
        }
        // Exactly one poll, after all peers have connected: PollUntil would hide how much a single
        // pass takes.
        game.Poll();
        auto refused = [&] {
            int32_t count = 0;
            for (size_t at = log.debug.text.find("Client Refused"); at != std::string::npos;
                 at = log.debug.text.find("Client Refused", at + 1))
                count++;
            return count;
        };
        EXPECT_EQ(Record(server)->Clients(), c.clientsAfterOnePass);
        EXPECT_EQ(refused(), c.refusedAfterOnePass);
        game.Poll();
        EXPECT_EQ(Record(server)->Clients(), std::min(c.peers, c.maxClients)) << "the rest in the next pass";
        // The log is not cleared between the passes, so this is the total: still 5 in the second
        // case, not 0.
        EXPECT_EQ(refused(), std::max(c.peers - c.maxClients, 0));
        // An accepted peer has the start of its greeting in these six bytes, so only refused peers
        // are counted.
        int32_t byes = 0;
        for (const auto& peer : peers)
            byes += peer->Receive(6, 0) == TextBytes("KV:BYE") ? 1 : 0;
        EXPECT_EQ(byes, std::max(c.peers - c.maxClients, 0));
        // Destroying a server leaves its clients in the table, 100 of them after the first case.
        // The sweep frees their slots for the next round.
        CallReal("network_destroy", {R(server)});
        for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++)
            if (SocketTable_Slot(id)->inUse)
                CallReal("network_destroy", {R(id)});
    }
}

TEST_F(NetworkServerTest, AClientThatNeverAnswersRaisesNothing)
{
    const int32_t server = Server("network_create_server", 0, 4);
    TcpTestClient client;
    Join(client, server);
    EXPECT_EQ(client.Receive(18), test::HandshakeGreeting());
    for (int i = 0; i < 20; i++)
        game.Poll();
    client.CloseConnection();
    // The departure of a client that never logged in shows only in the count; there is no event to
    // wait for.
    ASSERT_TRUE(game.PollUntil([&] { return Record(server)->Clients() == 0; }));
    EXPECT_TRUE(game.seen.empty());
}

// A login answer that is not one: the client is dropped without an event.
TEST_F(NetworkServerTest, AWrongOrShortAnswerFailsTheLogin)
{
    const Bytes answer = test::HandshakeAnswer();
    Bytes wrongWord = answer;
    // Byte 4 begins the second 32-bit word: one flipped bit spoils that word while the length and
    // the other words stay right.
    wrongWord[4] ^= 1;
    const std::pair<const char*, Bytes> cases[] = {
        {"a wrong proof word", wrongWord},
        {"eight bytes", Bytes(answer.begin(), answer.begin() + 8)},
        {"a wrong size word",
         Words({Networking.NetworkSettings.clientProofA, Networking.NetworkSettings.clientProofB, 12, 0})},
    };
    const int32_t server = Server("network_create_server", 0, 4);
    // One server takes all the cases in turn; each ends with the count back at 0.
    for (const auto& [name, sent] : cases) {
        SCOPED_TRACE(name);
        log.debug.text.clear();
        TcpTestClient client;
        Join(client, server);
        EXPECT_EQ(client.Receive(18), test::HandshakeGreeting());
        ASSERT_TRUE(client.Send(sent));
        ASSERT_TRUE(game.PollUntil([&] { return Record(server)->Clients() == 0; }));
        EXPECT_NE(log.debug.text.find("ERROR: login failed\n"), std::string::npos);
        EXPECT_TRUE(client.PeerClosed());
    }
    EXPECT_TRUE(game.seen.empty());
    // Every slot but the server's own must be free, so a failed login leaks none.
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++)
        EXPECT_FALSE(id != server && SocketTable_Slot(id)->inUse) << id;
}

TEST_F(NetworkServerTest, ARawServerRaisesConnectAtAcceptAndPassesEveryByte)
{
    const int32_t server = Server("network_create_server_raw", 0, 4);
    TcpTestClient client;
    Join(client, server);
    // Read straight after the accept, with nothing sent by the client: a raw server has no login
    // to wait for.
    const auto connects = game.OfType(NETWORK_EVENT_CONNECT);
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].Real("id"), server);
    const int32_t socket = static_cast<int32_t>(connects[0].Real("socket"));
    EXPECT_TRUE(client.Receive(1, 50).empty()) << "no greeting";
    // A server still checking logins would consume these bytes instead of passing them on.
    ASSERT_TRUE(client.Send(test::HandshakeAnswer()));
    ASSERT_TRUE(game.PollUntil([&] { return !game.Payloads().empty(); }));
    const auto data = game.OfType(NETWORK_EVENT_DATA);
    // Data events carry the client's socket in "id", where the connect event carried the server's.
    EXPECT_EQ(data[0].Real("id"), socket);
    EXPECT_EQ(data[0].payload, test::HandshakeAnswer()) << "the answer is data on a raw server";
}

TEST_F(NetworkServerTest, AUdpServersEventsNameTheServerAndTheSender)
{
    const int32_t server = Server("network_create_server", 1, 4);
    test::UdpTestPeer peer;
    ASSERT_TRUE(peer.SendTo(port, TextBytes("plain")));
    // Both forms are accepted on one socket, and the framed one arrives without its header.
    ASSERT_TRUE(peer.SendTo(port, test::FramedPacket(TextBytes("framed"))));
    ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() == 2; }));
    EXPECT_EQ(game.Payloads(), (std::vector<Bytes>{TextBytes("plain"), TextBytes("framed")}));
    // A UDP sender gets no socket of its own, so "id" is the server and "port" the sender's,
    // unlike the listening port in TCP connect events.
    for (const auto& event : game.OfType(NETWORK_EVENT_DATA)) {
        EXPECT_EQ(event.Real("id"), server);
        EXPECT_EQ(event.texts.at("ip"), "127.0.0.1");
        EXPECT_EQ(event.Real("port"), peer.Port());
    }
}

TEST_F(NetworkServerTest, DestroyingAServerKeepsItsClientsIdsAlive)
{
    const int32_t server = Server("network_create_server", 0, 4);
    TcpTestClient first, second;
    const int32_t firstId = LogIn(first, server);
    const int32_t secondId = LogIn(second, server);
    CallReal("network_destroy", {R(server)});
    EXPECT_FALSE(SocketTable_Slot(server)->inUse);
    // With the flag cleared the client stands alone in the table, and the polls below still read
    // from it.
    EXPECT_FALSE(SocketTable_Slot(firstId)->clientOfServer);

    ASSERT_TRUE(first.Send(test::FramedPacket(TextBytes("one"))));
    ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() == 1; }));
    EXPECT_EQ(game.OfType(NETWORK_EVENT_DATA)[0].Real("id"), firstId);

    // Closing one survivor must not disturb the other, which is why the second client sends only
    // now.
    CallReal("network_destroy", {R(firstId)});
    EXPECT_TRUE(first.PeerClosed());
    ASSERT_TRUE(second.Send(test::FramedPacket(TextBytes("two"))));
    ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() == 2; }));
    EXPECT_EQ(game.OfType(NETWORK_EVENT_DATA)[1].Real("id"), secondId);
    EXPECT_EQ(game.Payloads()[1], TextBytes("two"));
}

} // namespace
