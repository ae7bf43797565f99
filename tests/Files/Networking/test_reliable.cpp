// Reliable UDP on 127.0.0.1: the wire layout read by an independent peer,
// delivery, duplicates, damage, acknowledgement batches and their timing,
// resending, the bounds on peers and queue, a lossy relay between two
// reliable sockets, and one run on the real clock. The 1 s and 3 s timers
// run on a test clock: a step advances it as far as the test says.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Reliable.h"
#include "Files/Networking/Networking_Socket.h"

#include "NetworkTestGame.h"
#include "TestSupport.h"
#include "UdpTestRelay.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace {

using test::Bytes;
using test::R;
using test::UdpTestPeer;

constexpr uint64_t STEP = 33333; // one step at 30 steps a second

uint32_t WordAt(const Bytes& bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The sequence numbers an acknowledgement packet carries (empty for any
// other packet).
std::vector<uint32_t> AckedNumbers(const Bytes& packet)
{
    std::vector<uint32_t> numbers;
    if (packet.size() < 12 || packet[4] != 2)
        return numbers;
    for (size_t offset = 12; offset + 4 <= packet.size(); offset += 4)
        numbers.push_back(WordAt(packet, offset));
    return numbers;
}

// Every datagram waiting at the peer (none waited for).
std::vector<Bytes> Drain(UdpTestPeer& peer, int32_t firstWait = 20)
{
    std::vector<Bytes> out;
    for (int i = 0; i < 10000; i++) {
        std::optional<Bytes> datagram = peer.Receive(i == 0 ? firstWait : 0);
        if (!datagram)
            break;
        out.push_back(*datagram);
    }
    return out;
}

int CountOfKind(const std::vector<ReliableQueuedPacket>& queue, uint8_t kind, int32_t socketId = -1)
{
    return static_cast<int>(std::count_if(queue.begin(), queue.end(), [&](const ReliableQueuedPacket& packet) {
        return packet.kind == kind && (socketId < 0 || packet.socketId == socketId);
    }));
}

bool Queued(uint32_t sequence)
{
    for (const ReliableQueuedPacket& packet : ReliableUdp_QueuedPackets())
        if (packet.sequence == sequence)
            return true;
    return false;
}

class ReliableUdpTest : public ::testing::Test
{
protected:
    void TearDown() override { Networking_Reset(); }

    // A UDP socket of the table with reliable UDP on; its port in `port`.
    int32_t OpenReliable(int32_t* port)
    {
        const int32_t id = game.OpenUdp(port);
        EXPECT_GE(id, 0);
        if (id >= 0)
            game.Socket(id)->reliable = true;
        return id;
    }

    // Sends `payload` reliably from socket `id` to 127.0.0.1:`port`;
    // answers the sequence number it went with.
    uint32_t Send(int32_t id, int32_t port, const Bytes& payload)
    {
        const uint32_t sequence = ReliableUdp_NextSequence();
        const int32_t buffer = Buffer_Create(static_cast<int32_t>(payload.size()), 0, 1);
        std::copy(payload.begin(), payload.end(), Buffer_Get(buffer)->GetData());
        EXPECT_EQ(ReliableUdp_Send(id, "127.0.0.1", port, buffer, static_cast<int32_t>(payload.size())),
                  static_cast<int32_t>(payload.size()));
        Buffer_Free(buffer);
        return sequence;
    }

    // One step `microseconds` after the last one.
    void Step(uint64_t microseconds = STEP)
    {
        test::TestClock::Advance(microseconds);
        game.Poll();
    }

    // Polls until socket `id` has read what was sent to it (loopback
    // datagrams are there at once; the wait only guards a slow machine).
    void PollWhenArrived(int32_t id)
    {
        game.WaitAvailable(id, 1);
        game.Poll();
    }

    bool Logged(const std::string& text) const { return log.debug.text.find(text) != std::string::npos; }

    test::TestClock clock{10000000, 0};
    test::ConsoleCapture log;
    test::NetworkTestGame game;
};

TEST_F(ReliableUdpTest, NetworkSendUdpOnAReliableSocketSendsTheHeaderAndAnswersThePayloadSize)
{
    test::RunErrorCapture errors;
    test::BuiltinsRegistered builtins;
    UdpTestPeer peer;
    int32_t port = 0;
    const int32_t id = game.OpenUdp(&port);
    const Bytes payload = test::TextBytes("hello");
    const int32_t buffer = Buffer_Create(16, 0, 1);
    std::copy(payload.begin(), payload.end(), Buffer_Get(buffer)->GetData());
    // The call releases its arguments: each call gets its own.
    auto send = [&] {
        return std::vector<ScriptValue>{R(id), MakeString("127.0.0.1"), R(peer.Port()), R(buffer), R(5)};
    };

    EXPECT_EQ(test::CallReal("network_set_config", {R(2), R(id)}), 0);
    const uint32_t sequence = ReliableUdp_NextSequence();
    EXPECT_EQ(test::CallReal("network_send_udp", send()), 5) << "the payload size, not size + 12";
    std::optional<Bytes> datagram = peer.Receive();
    ASSERT_TRUE(datagram);
    ASSERT_EQ(datagram->size(), 17u);
    EXPECT_EQ(WordAt(*datagram, 0), test::ReliableCrc(datagram->data() + 4, 13));
    EXPECT_EQ((*datagram)[4], 1) << "kind 1, data";
    EXPECT_EQ((*datagram)[5] | (*datagram)[6] | (*datagram)[7], 0);
    EXPECT_EQ(WordAt(*datagram, 8), sequence);
    EXPECT_EQ(Bytes(datagram->begin() + 12, datagram->end()), payload);
    EXPECT_EQ(ReliableUdp_NextSequence(), sequence + 1);
    EXPECT_TRUE(Queued(sequence));

    // Switched off again, the same call sends a framed datagram.
    EXPECT_EQ(test::CallReal("network_set_config", {R(3), R(id)}), 0);
    EXPECT_EQ(test::CallReal("network_send_udp", send()), 17);
    datagram = peer.Receive();
    ASSERT_TRUE(datagram);
    EXPECT_EQ(WordAt(*datagram, 0), 0xDEADC0DEu);
    Buffer_Free(buffer);
}

TEST_F(ReliableUdpTest, APacketIsDeliveredOnceAndItsAcknowledgementIsAcknowledgedInTheNextFlush)
{
    int32_t portA = 0, portB = 0;
    const int32_t a = OpenReliable(&portA);
    const int32_t b = OpenReliable(&portB);
    const uint32_t data = Send(a, portB, test::TextBytes("once"));

    PollWhenArrived(b);
    ASSERT_EQ(game.Payloads(), std::vector<Bytes>{test::TextBytes("once")});
    EXPECT_EQ(game.seen[0].Real("id"), b);
    EXPECT_EQ(game.seen[0].texts.at("ip"), "127.0.0.1");
    EXPECT_EQ(game.seen[0].Real("port"), portA);

    // Within the second nothing is acknowledged yet.
    for (int i = 0; i < 29; i++)
        Step();
    EXPECT_TRUE(Queued(data));
    EXPECT_EQ(CountOfKind(ReliableUdp_QueuedPackets(), 2), 0);

    // Past it, B's flush sends the acknowledgement; A takes the packet off
    // its queue when it arrives.
    const uint32_t ack = ReliableUdp_NextSequence();
    Step(2 * STEP);
    EXPECT_TRUE(Queued(ack)) << "the acknowledgement is queued like data";
    PollWhenArrived(a);
    EXPECT_FALSE(Queued(data));
    EXPECT_TRUE(Queued(ack));

    // A second later A acknowledges the acknowledgement, which empties B's
    // queue of it.
    for (int i = 0; i < 29 && Queued(ack); i++)
        Step();
    EXPECT_TRUE(Queued(ack)) << "not before A's next flush";
    Step(2 * STEP);
    PollWhenArrived(b);
    EXPECT_FALSE(Queued(ack));
    EXPECT_EQ(game.Payloads().size(), 1u) << "acknowledgements raise no events";
}

TEST_F(ReliableUdpTest, ADuplicateIsDeliveredOnceLoggedAndAcknowledgedOnce)
{
    UdpTestPeer peer;
    int32_t port = 0;
    const int32_t id = OpenReliable(&port);
    const Bytes packet = test::ReliablePacket(1, 77, test::TextBytes("dup"));
    peer.SendTo(port, packet);
    peer.SendTo(port, packet);
    PollWhenArrived(id);
    game.Poll();

    EXPECT_EQ(game.Payloads(), std::vector<Bytes>{test::TextBytes("dup")});
    EXPECT_TRUE(Logged("Already received packet 77 from 127.0.0.1:" + std::to_string(peer.Port()) + "\n"));
    Step(1000001);
    std::vector<Bytes> back = Drain(peer);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(AckedNumbers(back[0]), std::vector<uint32_t>{77});
    EXPECT_EQ(WordAt(back[0], 0), test::ReliableCrc(back[0].data() + 4, back[0].size() - 4));
}

TEST_F(ReliableUdpTest, DamagedShortAndUnknownPacketsAreLoggedAndDropped)
{
    UdpTestPeer peer;
    int32_t port = 0;
    const int32_t id = OpenReliable(&port);
    const std::string from = " from 127.0.0.1:" + std::to_string(peer.Port());
    Bytes changedCrc = test::ReliablePacket(1, 5, test::TextBytes("abc"));
    changedCrc[0] ^= 1;
    Bytes kind0 = test::ReliablePacket(0, 0, {}); // 12 bytes: the payload starts at byte 8
    // A data packet cut after its kind, with a CRC that matches what is
    // there: too short for its sequence number.
    Bytes cut = test::ReliablePacket(1, 7, {});
    cut.resize(8);
    const uint32_t cutCrc = test::ReliableCrc(cut.data() + 4, 4);
    for (int i = 0; i < 4; i++)
        cut[static_cast<size_t>(i)] = static_cast<uint8_t>(cutCrc >> (8 * i));
    struct Case
    {
        const char* what;
        Bytes datagram;
        std::string logged; // "" when nothing is
        std::optional<Bytes> delivered;
    };
    const Case cases[] = {
        {"changed CRC word", changedCrc, "RELY: crc on incoming packet" + from + " does not match, discarding!\n", {}},
        {"unknown kind",
         test::ReliablePacket(3, 6, test::TextBytes("x")),
         "RELY: malformed packet" + from + " (unknown type).  discarding!\n",
         {}},
        {"1 byte", Bytes{1}, "RELY: short packet (1 bytes)" + from, {}},
        {"7 bytes", Bytes(7, 0xFF), "RELY: short packet (7 bytes)" + from, {}},
        {"8-byte data packet", cut, "RELY: short packet (8 bytes)" + from, {}},
        {"kind 0, 12 bytes", kind0, "", Bytes{0, 0, 0, 0}},
        {"kind 0 with a payload", test::ReliablePacket(0, 0x64636261, test::TextBytes("!")), "",
         test::TextBytes("abcd!")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        log.debug.text.clear();
        game.seen.clear();
        peer.SendTo(port, item.datagram);
        PollWhenArrived(id);
        if (item.delivered) {
            EXPECT_EQ(game.Payloads(), std::vector<Bytes>{*item.delivered});
        } else {
            EXPECT_TRUE(game.seen.empty());
        }
        if (!item.logged.empty()) {
            EXPECT_TRUE(Logged(item.logged)) << log.debug.text;
        }
    }
    EXPECT_TRUE(ReliableUdp_Peers().empty()) << "no packet made a peer";
}

TEST_F(ReliableUdpTest, TwoHundredFiftyFourPendingNumbersAreFlushedAtOnce)
{
    UdpTestPeer peer;
    int32_t port = 0;
    const int32_t id = OpenReliable(&port);
    std::vector<uint32_t> sent;
    for (uint32_t sequence = 1000; sequence < 1254; sequence++) {
        sent.push_back(sequence);
        peer.SendTo(port, test::ReliablePacket(1, sequence, test::Words({sequence})));
        // Read as they come, so that the socket's receive queue never runs
        // full.
        if (sequence % 32 == 0 || sequence == 1252)
            for (int i = 0; i < 100 && game.Payloads().size() < sent.size(); i++)
                PollWhenArrived(id);
        if (sequence == 1252) {
            EXPECT_TRUE(Drain(peer, 0).empty()) << "253 pending: nothing goes out before the second passes";
        }
    }
    for (int i = 0; i < 100 && game.Payloads().size() < 254; i++)
        PollWhenArrived(id);
    ASSERT_EQ(game.Payloads().size(), 254u);
    std::vector<Bytes> back = Drain(peer);
    ASSERT_EQ(back.size(), 1u) << "one batch, with no time passed";
    EXPECT_EQ(AckedNumbers(back[0]), sent);
    ASSERT_EQ(ReliableUdp_Peers().size(), 1u);
    EXPECT_EQ(ReliableUdp_Peers()[0].pending, 0);
    Step(1000001);
    EXPECT_TRUE(Drain(peer, 0).empty()) << "a peer with nothing pending sends nothing";
}

TEST_F(ReliableUdpTest, OverduePacketsAreResentOnePerStepOldestFirst)
{
    UdpTestPeer peer;
    int32_t port = 0;
    const int32_t id = OpenReliable(&port);
    const uint32_t first = Send(id, peer.Port(), test::TextBytes("first"));
    const uint32_t second = Send(id, peer.Port(), test::TextBytes("second"));
    ASSERT_EQ(Drain(peer).size(), 2u);

    Step(3000000);
    EXPECT_TRUE(Drain(peer, 0).empty()) << "three seconds exactly is not overdue";
    std::vector<uint32_t> resent;
    for (int step = 0; step < 3; step++) {
        Step(step == 0 ? 1 : STEP / 100);
        std::vector<Bytes> out = Drain(peer, 5);
        ASSERT_LE(out.size(), 1u) << "at most one a step";
        if (!out.empty())
            resent.push_back(WordAt(out[0], 8));
        else
            resent.push_back(0);
    }
    EXPECT_EQ(resent, (std::vector<uint32_t>{first, second, 0}));
    std::vector<ReliableQueuedPacket> queue = ReliableUdp_QueuedPackets();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].sequence, first);
    EXPECT_EQ(queue[0].resends, 1);
}

TEST_F(ReliableUdpTest, ADestinationThatNeverAcknowledgesIsDroppedAfterItsResends)
{
    Networking.ReliableSettings.maxResends = 2;
    UdpTestPeer silent;
    UdpTestPeer other;
    int32_t port = 0;
    const int32_t id = OpenReliable(&port);
    Send(id, silent.Port(), test::TextBytes("a"));
    Send(id, silent.Port(), test::TextBytes("b"));
    const uint32_t kept = Send(id, other.Port(), test::TextBytes("c"));
    // A socket destroyed meanwhile: its packets keep their place, and their
    // resends send nothing.
    int32_t gonePort = 0;
    const int32_t gone = OpenReliable(&gonePort);
    const uint32_t orphan = Send(gone, silent.Port(), test::TextBytes("d"));
    Network_Destroy(gone);

    for (int step = 0; step < 600 && !Logged("after 2 resends"); step++)
        Step(100000);
    EXPECT_TRUE(Logged("RELY: no acknowledgement from 127.0.0.1:" + std::to_string(silent.Port()) +
                       " after 2 resends, dropping 2 queued packets\n"))
        << log.debug.text;
    EXPECT_TRUE(Queued(kept)) << "another destination keeps its packets";
    EXPECT_TRUE(Queued(orphan)) << "a different socket is a different destination";
    EXPECT_EQ(Drain(silent).size(), 7u) << "two packets sent three times each, one once before its socket closed";
    for (int step = 0; step < 600 && Queued(orphan); step++)
        Step(100000);
    EXPECT_FALSE(Queued(orphan));
}

TEST_F(ReliableUdpTest, ThePeerListAndTheQueueKeepTheirBounds)
{
    Networking.ReliableSettings.maxPeers = 3;
    Networking.ReliableSettings.maxQueuedPackets = 3;
    int32_t port = 0;
    const int32_t id = OpenReliable(&port);
    std::vector<std::unique_ptr<UdpTestPeer>> senders;
    for (int i = 0; i < 5; i++) {
        senders.push_back(std::make_unique<UdpTestPeer>());
        senders.back()->SendTo(port, test::ReliablePacket(1, 500 + static_cast<uint32_t>(i), test::TextBytes("p")));
        PollWhenArrived(id);
        Step(1000);
    }
    EXPECT_EQ(game.Payloads().size(), 5u);
    std::vector<ReliablePeerView> peers = ReliableUdp_Peers();
    ASSERT_EQ(peers.size(), 3u);
    EXPECT_EQ(peers[0].port, senders[2]->Port()) << "the quietest went first";
    EXPECT_TRUE(Logged("RELY: peer list full, forgetting 127.0.0.1:" + std::to_string(senders[0]->Port())));
    // A forgotten peer's pending number is acknowledged as it goes.
    std::vector<Bytes> back = Drain(*senders[0]);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(AckedNumbers(back[0]), std::vector<uint32_t>{500});

    // Two acknowledgements are queued; three more data packets push the
    // oldest out.
    UdpTestPeer silent;
    std::vector<uint32_t> sequences;
    for (int i = 0; i < 3; i++)
        sequences.push_back(Send(id, silent.Port(), test::TextBytes("q")));
    std::vector<ReliableQueuedPacket> queue = ReliableUdp_QueuedPackets();
    ASSERT_EQ(queue.size(), 3u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(queue[i].sequence, sequences[i]);
    EXPECT_TRUE(Logged("RELY: resend queue full, dropping packet "));
}

// Runs two reliable sockets through a relay with the given pattern: A and
// B send `count` packets each, one a step at first; the steps go on until
// every packet arrived and neither queue holds data, at most `maxSteps`.
// `advance` moves the clock (or waits) between steps. Answers the steps
// taken.
int RunThroughRelay(test::NetworkTestGame& game, std::vector<test::RelayFate> pattern, int count, int maxSteps,
                    const std::function<void()>& advance, const std::function<uint32_t(int32_t, int32_t, Bytes)>& send)
{
    int32_t portA = 0, portB = 0;
    const int32_t a = game.OpenUdp(&portA);
    const int32_t b = game.OpenUdp(&portB);
    game.Socket(a)->reliable = true;
    game.Socket(b)->reliable = true;
    test::UdpTestRelay relay(portA, portB, std::move(pattern));
    int steps = 0;
    auto done = [&] {
        std::vector<ReliableQueuedPacket> queue = ReliableUdp_QueuedPackets();
        return static_cast<int>(game.Payloads().size()) >= 2 * count && CountOfKind(queue, 1) == 0;
    };
    for (; steps < maxSteps && !done(); steps++) {
        if (steps < count) {
            send(a, relay.Port(), test::TextBytes("A" + std::to_string(steps)));
            send(b, relay.Port(), test::TextBytes("B" + std::to_string(steps)));
        }
        relay.Pump(1);
        game.Poll();
        advance();
    }
    EXPECT_GT(relay.dropped, 0);
    EXPECT_GT(relay.duplicated, 0);
    EXPECT_GT(relay.delayed, 0);
    EXPECT_GT(relay.corrupted, 0);

    std::map<std::string, int> times;
    std::map<std::string, int32_t> receivers;
    for (const test::SeenNetworkEvent& event : game.OfType(NETWORK_EVENT_DATA)) {
        const std::string text(event.payload.begin(), event.payload.end());
        times[text]++;
        receivers[text] = static_cast<int32_t>(event.Real("id"));
    }
    EXPECT_EQ(static_cast<int>(times.size()), 2 * count);
    for (int i = 0; i < count; i++) {
        for (const char* from : {"A", "B"}) {
            const std::string text = from + std::to_string(i);
            EXPECT_EQ(times[text], 1) << text << " delivered exactly once";
            EXPECT_EQ(receivers[text], from[0] == 'A' ? b : a) << text;
        }
    }
    return steps;
}

// The relay's pattern: over every ten datagrams (acknowledgements among
// them) one is lost, one damaged, one doubled and one held back.
const std::vector<test::RelayFate> LOSSY = {
    test::RelayFate::Pass, test::RelayFate::Drop,  test::RelayFate::Pass, test::RelayFate::Duplicate,
    test::RelayFate::Pass, test::RelayFate::Delay, test::RelayFate::Pass, test::RelayFate::Corrupt,
    test::RelayFate::Pass, test::RelayFate::Pass,
};

TEST_F(ReliableUdpTest, EveryPacketOfALossyRunIsDeliveredExactlyOnceInABoundedTime)
{
    auto send = [this](int32_t id, int32_t port, Bytes payload) { return Send(id, port, payload); };
    const int steps = RunThroughRelay(
        game, LOSSY, 40, 30 * 120, [] { test::TestClock::Advance(STEP); }, send);
    EXPECT_LT(steps, 30 * 60) << "within a minute of steps";
    EXPECT_TRUE(Logged("RELY: crc on incoming packet from 127.0.0.1:"));
    EXPECT_TRUE(Logged("Already received packet "));
}

class ReliableUdpRealClockTest : public ::testing::Test
{
protected:
    void TearDown() override { Networking_Reset(); }
    test::ConsoleCapture log;
    test::NetworkTestGame game;
};

TEST_F(ReliableUdpRealClockTest, ALossyRunOnTheRealClockEndsInAFewSeconds)
{
    auto send = [](int32_t id, int32_t port, Bytes payload) {
        const int32_t buffer = Buffer_Create(static_cast<int32_t>(payload.size()), 0, 1);
        std::copy(payload.begin(), payload.end(), Buffer_Get(buffer)->GetData());
        const int32_t sent = ReliableUdp_Send(id, "127.0.0.1", port, buffer, static_cast<int32_t>(payload.size()));
        Buffer_Free(buffer);
        return static_cast<uint32_t>(sent);
    };
    const auto start = std::chrono::steady_clock::now();
    // One datagram in 64 lost, one damaged, one doubled and one held back
    // (about one of each in the run); steps of about 10 ms (the relay's
    // wait and the sleep), bounded at 12 s.
    using test::RelayFate;
    std::vector<RelayFate> pattern(64, RelayFate::Pass);
    pattern[5] = RelayFate::Drop;
    pattern[12] = RelayFate::Duplicate;
    pattern[20] = RelayFate::Delay;
    pattern[33] = RelayFate::Corrupt;
    RunThroughRelay(
        game, pattern, 20, 1200, [] { std::this_thread::sleep_for(std::chrono::milliseconds(9)); }, send);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Lost packets come again after 3 s and their acknowledgements a second
    // later: the run cannot end much before 4 s, and should well before 12.
    EXPECT_GT(seconds, 3.0);
    EXPECT_LT(seconds, 12.0);
}

} // namespace
