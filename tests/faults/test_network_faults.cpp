// Fault injection for the networking layer, meant to run under the
// sanitizers: peers on 127.0.0.1 that lose, double, reorder and damage
// datagrams, announce packets of 2^31 bytes and more, send datagrams too
// short for any header, headers that claim more than they carry and login
// answers cut short; scripts that send more than their buffer holds and
// destroy a socket or server inside its own event; more clients than a
// server takes; and a flood from many senders to a reliable socket.
//
// Each case must end without a crash or a sanitizer report, with the heap
// and the engine allocator back near where they started, and with the
// events of the well-formed traffic mixed into the faults all there.
// Every loop is bounded in count and in time.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Reliable.h"
#include "Files/Networking/Networking_Server.h"
#include "Files/Networking/Networking_Socket.h"
#include "Platform/MemoryManager.h"

#include "NetworkTestGame.h"
#include "TestSupport.h"
#include "UdpTestRelay.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define NETWORK_FAULTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NETWORK_FAULTS_ASAN 1
#endif
#endif
#ifdef NETWORK_FAULTS_ASAN
// The sanitizer runtime's count of live heap bytes (its header is not
// installed with the compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using test::Bytes;
using test::CallReal;
using test::R;

// Bytes the process heap holds for live allocations (the sanitizer's own
// count when it replaces the allocator).
int64_t HeapBytes()
{
#ifdef NETWORK_FAULTS_ASAN
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#endif
}

// The allocators' totals at the start of a case, and the check that they
// came back near them.
class MemoryWatch
{
public:
    MemoryWatch() : m_heap(HeapBytes()), m_engine(MemoryManager::BytesInUse()) {}

    // Heap growth so far, in bytes.
    int64_t HeapGrowth() const { return HeapBytes() - m_heap; }

    void ExpectBounded(const char* what, int64_t heapSlack = 2 << 20) const
    {
        EXPECT_LT(HeapGrowth(), heapSlack) << what << ": the heap kept growing";
        EXPECT_LT(MemoryManager::BytesInUse() - m_engine, 256 << 10) << what << ": engine blocks were kept";
    }

private:
    int64_t m_heap;
    int64_t m_engine;
};

std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class NetworkFaultTest : public ::testing::Test
{
protected:
    void TearDown() override { Networking_Reset(); }

    // A buffer of the pool holding `bytes`.
    static int32_t BufferOf(const Bytes& bytes)
    {
        const int32_t id = Buffer_Create(static_cast<int32_t>(std::max<size_t>(bytes.size(), 1)), 0, 1);
        std::copy(bytes.begin(), bytes.end(), Buffer_Get(id)->GetData());
        return id;
    }

    std::vector<std::string> DataTexts() const
    {
        std::vector<std::string> out;
        for (const Bytes& payload : game.Payloads())
            out.push_back(Text(payload));
        return out;
    }

    bool Logged(const std::string& text) const { return log.debug.text.find(text) != std::string::npos; }

    // Ends a case: every socket closed, the events seen forgotten (they
    // are the test's memory, not the engine's).
    void CloseAll()
    {
        NetworkManager_CloseAll();
        game.seen.clear();
        game.seen.shrink_to_fit();
        std::string().swap(log.debug.text);
        std::string().swap(log.output.text);
    }

    test::RunErrorCapture errors;
    test::ConsoleCapture log;
    test::BuiltinsRegistered builtins;
    test::NetworkTestGame game;
};

TEST_F(NetworkFaultTest, AReliableRunThroughAHostileRelayDeliversEveryPacketOnce)
{
    test::TestClock clock(10000000, 0);
    MemoryWatch memory;
    int32_t portA = 0, portB = 0;
    const int32_t a = game.OpenUdp(&portA);
    const int32_t b = game.OpenUdp(&portB);
    game.Socket(a)->reliable = true;
    game.Socket(b)->reliable = true;
    using test::RelayFate;
    // Three of every eight datagrams lost or damaged, one doubled, one
    // held back.
    test::UdpTestRelay relay(portA, portB,
                             {RelayFate::Drop, RelayFate::Pass, RelayFate::Corrupt, RelayFate::Duplicate,
                              RelayFate::Delay, RelayFate::Drop, RelayFate::Pass, RelayFate::Pass});
    constexpr int COUNT = 60;
    int steps = 0;
    for (; steps < 30 * 300; steps++) {
        if (steps < COUNT) {
            const int32_t buffer = BufferOf(test::TextBytes("m" + std::to_string(steps)));
            EXPECT_GT(ReliableUdp_Send(a, "127.0.0.1", relay.Port(), buffer, 8), 0);
            Buffer_Free(buffer);
        }
        relay.Pump(1);
        game.Poll();
        test::TestClock::Advance(33333);
        const std::vector<ReliableQueuedPacket> queue = ReliableUdp_QueuedPackets();
        const bool dataQueued = std::any_of(queue.begin(), queue.end(),
                                            [](const ReliableQueuedPacket& packet) { return packet.kind == 1; });
        if (steps >= COUNT && !dataQueued)
            break;
    }
    EXPECT_LT(steps, 30 * 300) << "every packet acknowledged within the bound";
    std::map<std::string, int> times;
    for (const std::string& text : DataTexts())
        times[text.substr(0, text.find('\0'))]++;
    EXPECT_EQ(times.size(), static_cast<size_t>(COUNT));
    for (const auto& [text, count] : times)
        EXPECT_EQ(count, 1) << text;
    EXPECT_GT(relay.corrupted, 0);
    EXPECT_TRUE(Logged("RELY: crc on incoming packet from 127.0.0.1:"));
    CloseAll();
    memory.ExpectBounded("hostile relay");
}

TEST_F(NetworkFaultTest, HugeTcpAnnouncementsCloseTheConnectionWithoutTheMemory)
{
    const uint32_t announced[] = {0x80000000u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFF4u};
    for (uint32_t length : announced) {
        SCOPED_TRACE(length);
        MemoryWatch memory;
        // A socket of the engine connected to a peer, and a client of an
        // engine server: both read through the same reassembly.
        test::TcpTestPeer peer;
        const int32_t id = game.ConnectTcp(peer.Port());
        ASSERT_GE(id, 0);
        ASSERT_TRUE(peer.Accept());
        const int32_t serverPort = test::FreeLoopbackPort();
        const int32_t server = static_cast<int32_t>(CallReal("network_create_server_raw", {R(0), R(serverPort), R(4)}));
        ASSERT_GE(server, 0);
        test::TcpTestClient client;
        ASSERT_TRUE(client.Connect(serverPort));

        Bytes bytes = test::FramedPacket(test::TextBytes("before"));
        const Bytes header = test::FramedHeader(length);
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.resize(bytes.size() + 64, 0xAB); // a little of the "packet"
        ASSERT_TRUE(peer.Send(bytes));
        ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() >= 1; }));
        ASSERT_TRUE(client.Send(bytes));
        ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() >= 2; }));
        for (int i = 0; i < 20; i++)
            game.Poll();

        EXPECT_EQ(DataTexts(), (std::vector<std::string>{"before", "before"}));
        EXPECT_TRUE(Logged("announced a packet of")) << log.debug.text;
        EXPECT_TRUE(peer.PeerClosed());
        EXPECT_TRUE(client.PeerClosed());
        EXPECT_LT(memory.HeapGrowth(), 32 << 20) << "nothing the size of the announcement was made";
        CloseAll();
        memory.ExpectBounded("huge announcement");
    }
}

TEST_F(NetworkFaultTest, DatagramsTooShortForAnyHeaderReachNoScript)
{
    MemoryWatch memory;
    int32_t port = 0;
    const int32_t id = game.OpenUdp(&port);
    game.Socket(id)->reliable = true;
    test::UdpTestPeer peer;
    uint32_t sequence = 1;
    for (size_t size = 0; size < 12; size++) {
        SCOPED_TRACE(size);
        // Every byte count below 12, as zeros and as ones, then one sound
        // packet.
        peer.SendTo(port, Bytes(size, 0));
        peer.SendTo(port, Bytes(size, 0xFF));
        peer.SendTo(port, test::ReliablePacket(1, sequence++, test::TextBytes("ok" + std::to_string(size))));
        ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() >= size + 1; }));
    }
    for (int i = 0; i < 10; i++)
        game.Poll();
    std::vector<std::string> expected;
    for (size_t size = 0; size < 12; size++)
        expected.push_back("ok" + std::to_string(size));
    EXPECT_EQ(DataTexts(), expected);
    EXPECT_TRUE(Logged("RELY: short packet (7 bytes) from 127.0.0.1:"));
    CloseAll();
    memory.ExpectBounded("short datagrams");
}

TEST_F(NetworkFaultTest, AFramedDatagramDeliversNoMoreThanItCarries)
{
    MemoryWatch memory;
    int32_t port = 0;
    game.OpenUdp(&port);
    test::UdpTestPeer peer;
    struct Case
    {
        uint32_t announced;
        std::string carried;
    };
    const Case cases[] = {{1000, "abc"}, {0xFFFFFFFFu, "xy"}, {0x7FFFFFFFu, "z"}, {4, "four"}, {2, "twice"}};
    for (const Case& item : cases) {
        Bytes datagram = test::FramedHeader(item.announced);
        datagram.insert(datagram.end(), item.carried.begin(), item.carried.end());
        peer.SendTo(port, datagram);
    }
    peer.SendTo(port, test::FramedPacket(test::TextBytes("sound")));
    ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() >= 6; }));
    EXPECT_EQ(DataTexts(), (std::vector<std::string>{"abc", "xy", "z", "four", "tw", "sound"}));
    CloseAll();
    memory.ExpectBounded("framed datagrams");
}

TEST_F(NetworkFaultTest, LoginAnswersCutShortAreRefusedAndASoundOneIsNot)
{
    MemoryWatch memory;
    const int32_t port = test::FreeLoopbackPort();
    const int32_t server = static_cast<int32_t>(CallReal("network_create_server", {R(0), R(port), R(16)}));
    ASSERT_GE(server, 0);
    const Bytes answer = test::HandshakeAnswer();
    // Every length too short to hold the three words the server checks,
    // then the whole answer.
    std::vector<size_t> sizes;
    for (size_t size = 1; size < 12; size++)
        sizes.push_back(size);
    sizes.push_back(answer.size());
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        test::TcpTestClient client;
        ASSERT_TRUE(client.Connect(port));
        Bytes greeting;
        for (int i = 0; i < 2000 && greeting.size() < 18; i++) {
            game.Poll();
            Bytes more = client.Receive(18 - greeting.size(), 1);
            greeting.insert(greeting.end(), more.begin(), more.end());
        }
        ASSERT_EQ(greeting, test::HandshakeGreeting());
        const bool whole = size == answer.size();
        ASSERT_TRUE(client.Send(Bytes(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(size))));
        if (whole) {
            ASSERT_TRUE(game.PollUntil([&] { return !game.OfType(NETWORK_EVENT_CONNECT).empty(); }));
            EXPECT_EQ(client.Receive(12), test::HandshakeReply());
        } else {
            ASSERT_TRUE(game.PollUntil([&] { return Logged("ERROR: login failed"); }));
            EXPECT_TRUE(client.PeerClosed());
            log.debug.text.clear();
        }
    }
    EXPECT_EQ(game.OfType(NETWORK_EVENT_CONNECT).size(), 1u) << "only the whole answer logs in";
    CloseAll();
    memory.ExpectBounded("short login answers");
}

TEST_F(NetworkFaultTest, SendsLargerThanTheirBufferSendTheBufferOnly)
{
    MemoryWatch memory;
    test::TcpTestPeer peer;
    const int32_t tcp = game.ConnectTcp(peer.Port());
    ASSERT_GE(tcp, 0);
    ASSERT_TRUE(peer.Accept());
    test::UdpTestPeer udpPeer;
    int32_t udpPort = 0;
    const int32_t udp = game.OpenUdp(&udpPort);
    const int32_t buffer = BufferOf(test::TextBytes("eightbyt"));
    const double sizes[] = {9, 65536, 2147483647.0};
    for (double size : sizes) {
        SCOPED_TRACE(size);
        EXPECT_EQ(CallReal("network_send_packet", {R(tcp), R(buffer), R(size)}), 20);
        EXPECT_EQ(peer.Receive(20), test::FramedPacket(test::TextBytes("eightbyt")));
        EXPECT_EQ(CallReal("network_send_raw", {R(tcp), R(buffer), R(size)}), 8);
        EXPECT_EQ(peer.Receive(8), test::TextBytes("eightbyt"));
        // The call releases its arguments: each call gets its own.
        auto udpArgs = [&] {
            return std::vector<ScriptValue>{R(udp), MakeString("127.0.0.1"), R(udpPeer.Port()), R(buffer), R(size)};
        };
        EXPECT_EQ(CallReal("network_send_udp", udpArgs()), 20);
        EXPECT_EQ(udpPeer.Receive(), test::FramedPacket(test::TextBytes("eightbyt")));
        EXPECT_EQ(CallReal("network_send_udp_raw", udpArgs()), 8);
        EXPECT_EQ(udpPeer.Receive(), test::TextBytes("eightbyt"));
    }
    Buffer_Free(buffer);
    CloseAll();
    memory.ExpectBounded("oversized sends");
}

TEST_F(NetworkFaultTest, DestroyingASocketOrServerInsideItsOwnEventIsSafe)
{
    MemoryWatch memory;
    // A socket destroyed in the event of the first of three packets that
    // arrived together.
    test::TcpTestPeer peer;
    const int32_t tcp = game.ConnectTcp(peer.Port());
    ASSERT_GE(tcp, 0);
    ASSERT_TRUE(peer.Accept());
    // A server destroyed in the event of its client's first packet.
    const int32_t port = test::FreeLoopbackPort();
    const int32_t server = static_cast<int32_t>(CallReal("network_create_server_raw", {R(0), R(port), R(4)}));
    ASSERT_GE(server, 0);
    test::TcpTestClient client;
    ASSERT_TRUE(client.Connect(port));
    // A reliable UDP socket destroyed in its first data event.
    int32_t udpPort = 0;
    const int32_t udp = game.OpenUdp(&udpPort);
    game.Socket(udp)->reliable = true;
    test::UdpTestPeer udpPeer;
    // And a socket that stays, whose traffic goes on.
    int32_t stayPort = 0;
    const int32_t stay = game.OpenUdp(&stayPort);

    // The socket of the event, or for a server's client the server, is
    // destroyed by the first data event.
    game.during = [&](const test::SeenNetworkEvent& event) {
        if (event.Real("type") != NETWORK_EVENT_DATA)
            return;
        const int32_t id = static_cast<int32_t>(event.Real("id"));
        if (id == tcp || id == udp)
            CallReal("network_destroy", {R(id)});
        else if (id != stay && SocketTable_GetServer(server) != nullptr)
            CallReal("network_destroy", {R(server)});
    };
    Bytes three;
    for (const char* text : {"one", "two", "three"}) {
        const Bytes packet = test::FramedPacket(test::TextBytes(text));
        three.insert(three.end(), packet.begin(), packet.end());
    }
    ASSERT_TRUE(game.PollUntil([&] { return !game.OfType(NETWORK_EVENT_CONNECT).empty(); }));
    ASSERT_TRUE(peer.Send(three));
    ASSERT_TRUE(client.Send(three));
    udpPeer.SendTo(udpPort, test::ReliablePacket(1, 1, test::TextBytes("u1")));
    udpPeer.SendTo(udpPort, test::ReliablePacket(1, 2, test::TextBytes("u2")));
    udpPeer.SendTo(stayPort, test::TextBytes("stay1"));
    ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() >= 6; }));
    // The server's former client is read as a socket of its own now.
    ASSERT_TRUE(client.Send(test::FramedPacket(test::TextBytes("after"))));
    udpPeer.SendTo(stayPort, test::TextBytes("stay2"));
    ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() >= 8; }));
    for (int i = 0; i < 20; i++)
        game.Poll();

    std::vector<std::string> texts = DataTexts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"after", "one", "one", "stay1", "stay2", "three", "two", "u1"}))
        << "a destroyed socket raised only the event it was destroyed in; a destroyed server's client goes on";
    EXPECT_EQ(SocketTable_GetSocket(tcp), nullptr);
    EXPECT_EQ(SocketTable_GetServer(server), nullptr);
    EXPECT_EQ(SocketTable_GetSocket(udp), nullptr);
    EXPECT_TRUE(peer.PeerClosed());
    game.during = nullptr;
    CloseAll();
    memory.ExpectBounded("destroy inside an event");
}

TEST_F(NetworkFaultTest, MoreClientsThanAServerTakesAreRefusedOneByOne)
{
    constexpr int CLIENTS = 1100;
    // Every client is two descriptors in this process (its end and the
    // server's): ask for room for them.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2 * CLIENTS + 200 && files.rlim_max >= 2 * CLIENTS + 200) {
        files.rlim_cur = 2 * CLIENTS + 200;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2 * CLIENTS + 200)
        GTEST_SKIP() << "the process may not open enough descriptors";

    MemoryWatch memory;
    const int32_t port = test::FreeLoopbackPort();
    const int32_t server =
        static_cast<int32_t>(CallReal("network_create_server_raw", {R(0), R(port), R(SERVER_MAX_CLIENTS)}));
    ASSERT_GE(server, 0);
    std::vector<std::unique_ptr<test::TcpTestClient>> clients;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < CLIENTS; i++) {
        clients.push_back(std::make_unique<test::TcpTestClient>());
        ASSERT_TRUE(clients.back()->Connect(port)) << i;
        game.Poll();
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
    }
    ASSERT_TRUE(game.PollUntil(
        [&] { return static_cast<int>(game.OfType(NETWORK_EVENT_CONNECT).size()) >= SERVER_MAX_CLIENTS; }));
    for (int i = 0; i < 20; i++)
        game.Poll();
    EXPECT_EQ(static_cast<int>(game.OfType(NETWORK_EVENT_CONNECT).size()), SERVER_MAX_CLIENTS);
    int refused = 0;
    for (int i = SERVER_MAX_CLIENTS; i < CLIENTS; i++) {
        if (Text(clients[static_cast<size_t>(i)]->Receive(6, 2000)) == "KV:BYE" &&
            clients[static_cast<size_t>(i)]->PeerClosed())
            refused++;
    }
    EXPECT_EQ(refused, CLIENTS - SERVER_MAX_CLIENTS);

    // The clients taken keep working: the first and the last send a packet.
    ASSERT_TRUE(clients.front()->Send(test::FramedPacket(test::TextBytes("first"))));
    ASSERT_TRUE(clients[SERVER_MAX_CLIENTS - 1]->Send(test::FramedPacket(test::TextBytes("last"))));
    ASSERT_TRUE(game.PollUntil([&] { return game.Payloads().size() >= 2; }));
    std::vector<std::string> texts = DataTexts();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "last"}));
    clients.clear();
    CloseAll();
    memory.ExpectBounded("a full server", 8 << 20);
}

TEST_F(NetworkFaultTest, AFloodFromManySendersLeavesTheReliableLayerBounded)
{
    test::TestClock clock(10000000, 0);
    Networking.ReliableSettings.maxPeers = 64;
    Networking.ReliableSettings.maxQueuedPackets = 256;
    Networking.ReliableSettings.maxResends = 3;
    MemoryWatch memory;
    int32_t port = 0;
    const int32_t id = game.OpenUdp(&port);
    game.Socket(id)->reliable = true;
    test::UdpTestPeer regular;
    std::vector<std::string> expected;
    size_t maxPeers = 0, maxQueue = 0;
    uint32_t regularSequence = 1;
    const Bytes noise(200, 0x33);
    // 1,500 senders, each its own port, each sending three sound packets
    // and a damaged one; a regular peer sends one packet every 50 senders.
    for (int sender = 0; sender < 1500; sender++) {
        {
            test::UdpTestPeer spoofed;
            for (uint32_t i = 0; i < 3; i++)
                spoofed.SendTo(port, test::ReliablePacket(1, static_cast<uint32_t>(sender) * 4 + i, noise));
            Bytes damaged = test::ReliablePacket(1, 99, noise);
            damaged[20] ^= 1;
            spoofed.SendTo(port, damaged);
        }
        if (sender % 50 == 0) {
            expected.push_back("regular" + std::to_string(regularSequence));
            regular.SendTo(port, test::ReliablePacket(1, regularSequence, test::TextBytes(expected.back())));
            regularSequence++;
        }
        if (sender % 8 == 7) {
            game.WaitAvailable(id, 1);
            game.Poll();
            test::TestClock::Advance(100000);
        }
        maxPeers = std::max(maxPeers, ReliableUdp_Peers().size());
        maxQueue = std::max(maxQueue, ReliableUdp_QueuedPackets().size());
    }
    // The queue drains as its destinations stay silent.
    for (int step = 0; step < 30 * 60 && !ReliableUdp_QueuedPackets().empty(); step++) {
        game.Poll();
        test::TestClock::Advance(33333);
        maxQueue = std::max(maxQueue, ReliableUdp_QueuedPackets().size());
    }
    EXPECT_LE(maxPeers, 64u);
    EXPECT_LE(maxQueue, 256u);
    EXPECT_TRUE(Logged("RELY: peer list full, forgetting "));
    EXPECT_TRUE(Logged("after 3 resends, dropping"));

    std::vector<std::string> regularSeen;
    for (const std::string& text : DataTexts())
        if (text.rfind("regular", 0) == 0)
            regularSeen.push_back(text);
    EXPECT_EQ(regularSeen, expected) << "the regular peer's packets all arrived, once each";
    EXPECT_EQ(game.Payloads().size(), expected.size() + 1500u * 3u) << "every sound packet, none of the damaged";
    CloseAll();
    memory.ExpectBounded("a flood of senders", 8 << 20);
}

} // namespace
