// Framing and receiving against an independent peer on 127.0.0.1: framed
// packets however TCP cuts or joins them, raw chunks, datagrams, the
// header's wire bytes, the "-networkdebug" dump, and lengths a peer
// announces that the data do not back.
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Packet.h"
#include "Files/Networking/Networking_Socket.h"
#include "Platform/RunState.h"

#include "NetworkTestGame.h"
#include "TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using test::Bytes;
using test::FramedHeader;
using test::FramedPacket;
using test::TextBytes;

// The tests send bytes from a peer to one engine socket, poll, and compare the recorded events
// with what was sent. A framed message is a 12-byte header and its payload, and only the payload
// reaches the event, while other data arrive raw. On TCP a packet may need several polls and stays
// in the socket's buffer between them, whereas a datagram is complete by itself. The fixtures'
// Arrive keeps the order fixed: send, wait until the bytes are readable, then poll once.
Bytes Concat(const Bytes& a, const Bytes& b)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Takes the half-open range from `from` up to but not including `to`, so neighbouring slices join
// without overlap. It needs from <= to <= size. The casts are there because iterator offsets are
// signed.
Bytes Slice(const Bytes& bytes, size_t from, size_t to)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

class TcpReceiving : public testing::Test
{
protected:
    // Starts from reset networking and connects to the peer before accepting. The ASSERTs stop a
    // test from running on a socket that was never connected.
    void SetUp() override
    {
        Networking_Reset();
        id = game.ConnectTcp(peer.Port());
        ASSERT_GE(id, 0);
        ASSERT_TRUE(peer.Accept());
    }
    // Tests below change the packet limit and leave sockets open, so the reset runs after each one
    // as well.
    void TearDown() override { Networking_Reset(); }

    // The peer sends `bytes` in one call; the poll runs once they are all
    // waiting on the engine's socket.
    void Arrive(const Bytes& bytes)
    {
        ASSERT_TRUE(peer.Send(bytes));
        // Without this wait the poll could find only part of the bytes, and the tests that count
        // chunks would give varying results.
        ASSERT_TRUE(game.WaitAvailable(id, static_cast<int32_t>(bytes.size())));
        game.Poll();
    }

    test::NetworkTestGame game;
    test::TcpTestPeer peer;
    int32_t id = -1;
};

TEST_F(TcpReceiving, AFramedPacketCutAnywhereArrivesWholeInTheStepOfItsLastByte)
{
    const Bytes payload = TextBytes("payload!");
    const Bytes packet = FramedPacket(payload);
    const size_t total = packet.size();
    // Two cuts: every split point, alone (second cut at the end) and with
    // every later one, header cuts included.
    for (size_t first = 1; first < total; first++) {
        // The packet has 12 + 8 = 20 bytes, which makes 190 pairs of cuts. A second cut at 20 is
        // the end itself, so those rounds have one cut only.
        for (size_t second = first + 1; second <= total; second++) {
            game.seen.clear();
            Arrive(Slice(packet, 0, first));
            EXPECT_TRUE(game.seen.empty()) << "cut at " << first;
            if (second < total) {
                Arrive(Slice(packet, first, second));
                EXPECT_TRUE(game.seen.empty()) << "cuts at " << first << ", " << second;
            }
            // The last piece starts at the later real cut: with cuts 5 and 9 it is bytes 9 to 19,
            // with 5 and 20 it is bytes 5 to 19.
            Arrive(Slice(packet, second < total ? second : first, total));
            ASSERT_EQ(game.seen.size(), 1u) << "cuts at " << first << ", " << second;
            EXPECT_EQ(game.seen[0].Real("type"), NETWORK_EVENT_DATA);
            // The size is that of the payload; the header is not counted.
            EXPECT_EQ(game.seen[0].Real("size"), 8);
            EXPECT_EQ(game.seen[0].payload, payload);
        }
    }
}

TEST_F(TcpReceiving, TwoFramedPacketsInOneSegmentRaiseTwoEventsInOrder)
{
    // Both packets are waiting when the single poll runs, so it has to go on after the first one.
    Arrive(Concat(FramedPacket(TextBytes("first")), FramedPacket(TextBytes("second packet"))));
    ASSERT_EQ(game.Payloads(), (std::vector<Bytes>{TextBytes("first"), TextBytes("second packet")}));
    EXPECT_EQ(game.seen[1].Real("size"), 13);
    EXPECT_EQ(game.seen[1].Real("id"), id);
}

TEST_F(TcpReceiving, RawMessagesArriveAsTheChunksWaitingAtThePoll)
{
    const Bytes five = {'h', 'e', 'l', 'l', 'o'};
    Bytes forty(40);
    for (size_t i = 0; i < forty.size(); i++)
        forty[i] = static_cast<uint8_t>('a' + i % 26);
    Arrive(five);
    Arrive(forty);
    // Raw data have no length of their own, so each poll's bytes become one event: 5 and then 40,
    // because Arrive polls after every send.
    ASSERT_EQ(game.Payloads(), (std::vector<Bytes>{five, forty}));
    EXPECT_EQ(game.seen[1].Real("size"), 40);
    EXPECT_EQ(game.seen[0].texts.at("ip"), "127.0.0.1");
    EXPECT_EQ(game.seen[0].Real("port"), peer.Port());
}

TEST_F(TcpReceiving, RawDataThatBeginsWithTheFramedHeaderIsTakenAsFramed)
{
    // The header announces 4 bytes but 6 follow. "data" completes the packet, and "xy" does not
    // begin like a header, so it is delivered raw at once.
    Arrive(Concat(FramedHeader(4), {'d', 'a', 't', 'a', 'x', 'y'}));
    ASSERT_EQ(game.Payloads().size(), 2u);
    EXPECT_EQ(game.Payloads()[0], TextBytes("data"));
    EXPECT_EQ(game.Payloads()[1], TextBytes("xy")) << "what follows the packet is a raw chunk";
}

TEST_F(TcpReceiving, AFramedPacketLargerThanTheBufferGrowsItToThePacket)
{
    game.seen.clear();
    Network_Destroy(id);
    peer.CloseConnection();
    // The fixture's socket is replaced by one with the smaller buffer of an accepted connection,
    // so that the packet has to make it grow.
    id = game.ConnectTcp(peer.Port(), SOCKET_ACCEPTED_RECEIVE_CAPACITY);
    ASSERT_TRUE(peer.Accept());
    Bytes big(100000);
    // The values change from byte to byte and repeat only every 256, so a piece stored at a wrong
    // offset would be likely to show.
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<uint8_t>(i * 7);
    Arrive(FramedPacket(big));
    ASSERT_EQ(game.Payloads(), std::vector<Bytes>{big});
    // The header gives the length in advance, so the buffer grows to exactly 100000 + 12 bytes.
    EXPECT_EQ(game.Socket(id)->ReceiveCapacity(), 100012);
}

TEST_F(TcpReceiving, ARawChunkLargerThanTheBufferIsReadWholeAsTheBufferDoubles)
{
    Network_Destroy(id);
    peer.CloseConnection();
    id = game.ConnectTcp(peer.Port(), SOCKET_ACCEPTED_RECEIVE_CAPACITY);
    ASSERT_TRUE(peer.Accept());
    Bytes raw(10000, 'r');
    Arrive(raw);
    ASSERT_EQ(game.Payloads(), std::vector<Bytes>{raw});
    // Raw data announce no length, so the buffer grows by doubling until the chunk fits: 8192 is
    // too small for 10000 bytes and 16384 is enough.
    EXPECT_EQ(game.Socket(id)->ReceiveCapacity(), 16384);
}

TEST_F(TcpReceiving, AnEmptyFramedPayloadRaisesAnEventOfSizeZeroWithoutBuffer)
{
    Arrive(FramedPacket({}));
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(game.seen[0].Real("size"), 0);
    // With no payload no buffer is made, so a handler gets -1 as the id and has to look at the
    // size first.
    EXPECT_EQ(game.seen[0].Real("buffer"), -1);
}

TEST_F(TcpReceiving, TheEventsBufferLivesOnlyWhileTheEventRuns)
{
    int32_t buffer = -1;
    // The id is noted inside the event so that it can be looked up once the poll is over.
    game.during = [&](const test::SeenNetworkEvent& event) { buffer = static_cast<int32_t>(event.Real("buffer")); };
    Arrive(FramedPacket(TextBytes("abc")));
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_TRUE(game.seen[0].bufferLive);
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

TEST_F(TcpReceiving, ABufferTheScriptDeletedAndWhoseIdWasTakenAgainIsLeftAlone)
{
    int32_t mine = -1;
    game.during = [&](const test::SeenNetworkEvent& event) {
        // Freeing the event's buffer and creating another at once makes the id name a different
        // buffer. A clean-up after the event that went by the id alone would delete the script's
        // new one.
        Buffer_Free(static_cast<int32_t>(event.Real("buffer")));
        mine = Buffer_Create(16, 0, 1);
    };
    Arrive(FramedPacket(TextBytes("abc")));
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_EQ(mine, static_cast<int32_t>(game.seen[0].Real("buffer"))) << "the id was taken again";
    EXPECT_NE(Buffer_Get(mine), nullptr);
    Buffer_Free(mine);
}

TEST_F(TcpReceiving, AHeaderAnnouncingMoreThanTheLimitClosesTheConnectionWithoutAllocating)
{
    // Lengths that break 32-bit arithmetic: the first two are negative when read as signed, and
    // 0xFFFFFFF4 + 12 wraps round to 0, which would slip under a limit checked after the addition.
    for (uint32_t announced : {0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF4u}) {
        SCOPED_TRACE(announced);
        game.seen.clear();
        // A new capture in each round, so the message found below belongs to this length.
        test::ConsoleCapture capture;
        Arrive(Concat(FramedHeader(announced), {1, 2, 3}));
        EXPECT_TRUE(game.seen.empty());
        EXPECT_NE(capture.debug.text.find("announced a packet of"), std::string::npos) << capture.debug.text;
        EXPECT_EQ(game.Socket(id)->handle, NET_NO_HANDLE);
        // The capacity has not changed, so the announced length was refused before the buffer was
        // grown for it.
        EXPECT_EQ(game.Socket(id)->ReceiveCapacity(), SOCKET_RECEIVE_CAPACITY);
        EXPECT_TRUE(peer.PeerClosed());
        // Connect again for the next length.
        peer.CloseConnection();
        // The same socket object connects again, so the id stays valid for the next round.
        ASSERT_EQ(game.Socket(id)->ConnectRaw("127.0.0.1", peer.Port()), 0);
        ASSERT_TRUE(peer.Accept());
    }
}

TEST_F(TcpReceiving, TheLimitIsASettingAndAPacketAtItIsReceived)
{
    // The limit includes the header: 100 + 12 = 112 just passes, and 101 + 12 = 113 closes the
    // connection.
    Networking.NetworkSettings.maxPacketBytes = 112;
    test::ConsoleCapture capture;
    Arrive(FramedPacket(Bytes(100, 'x')));
    ASSERT_EQ(game.Payloads().size(), 1u);
    Arrive(FramedPacket(Bytes(101, 'x')));
    EXPECT_EQ(game.Payloads().size(), 1u);
    EXPECT_EQ(game.Socket(id)->handle, NET_NO_HANDLE);
}

TEST_F(TcpReceiving, ASendWhileAPacketIsHalfReceivedLeavesThatPacketWhole)
{
    const Bytes packet = FramedPacket(TextBytes("incoming data"));
    // Sixteen bytes are the header and the first four of the payload, "inco", so the socket holds
    // an unfinished packet during the send.
    Arrive(Slice(packet, 0, 16));
    const Bytes outgoing = TextBytes("outgoing");
    // Eight bytes of payload and 12 of header. The frame has to be built apart from the received
    // bytes, or the rest of the incoming packet would be joined to a damaged beginning.
    EXPECT_EQ(game.Socket(id)->SendPacket(outgoing.data(), 8), 20);
    EXPECT_EQ(peer.Receive(20), FramedPacket(outgoing));
    Arrive(Slice(packet, 16, packet.size()));
    EXPECT_EQ(game.Payloads(), std::vector<Bytes>{TextBytes("incoming data")});
}

TEST_F(TcpReceiving, APeerThatClosesRaisesNoEvent)
{
    peer.CloseConnection();
    // Several polls, so that neither the one that notices the close nor those after it raise an
    // event. An empty framed packet, by contrast, does raise one.
    for (int i = 0; i < 5; i++)
        game.Poll();
    EXPECT_TRUE(game.seen.empty());
}

TEST_F(TcpReceiving, RawSendsGoUnchanged)
{
    // The bytes begin like a framed header, yet a raw send neither adds to them nor interprets
    // them.
    const Bytes bytes = {0xDE, 0xC0, 0xAD, 0xDE, 0x00};
    EXPECT_EQ(game.Socket(id)->SendRaw(bytes.data(), 5), 5);
    EXPECT_EQ(peer.Receive(5), bytes);
}

TEST(Framing, TheHeaderIsTheMagicTwelveAndTheLengthLittleEndian)
{
    uint8_t header[12];
    // Four different bytes in the length make their order visible.
    Network_WriteHeader(header, 0x01020304);
    const Bytes expected = {0xDE, 0xC0, 0xAD, 0xDE, 0x0C, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(Bytes(header, header + 12), expected);
    // The other tests build their packets with the support's framing, so they depend on this
    // agreement.
    EXPECT_EQ(Bytes(header, header + 12), FramedHeader(0x01020304)) << "the peer's own framing agrees";
}

TEST(Framing, SendSizesAreClampedToTheScriptsBuffer)
{
    int32_t id = Buffer_Create(10, 0, 1);
    IBuffer* buffer = Buffer_Get(id);
    EXPECT_EQ(Network_ClampSendSize(buffer, 4), 4);
    EXPECT_EQ(Network_ClampSendSize(buffer, 10), 10);
    EXPECT_EQ(Network_ClampSendSize(buffer, 1000000), 10);
    // A negative size becomes 0, as does any size when there is no buffer, so a send never reads
    // outside the script's data.
    EXPECT_EQ(Network_ClampSendSize(buffer, -5), 0);
    EXPECT_EQ(Network_ClampSendSize(nullptr, 5), 0);
    Buffer_Free(id);
}

TEST(Framing, TheNetworkDebugDumpShowsSixteenBytesALine)
{
    test::NetworkTestGame game;
    test::TcpTestPeer peer;
    int32_t id = game.ConnectTcp(peer.Port());
    ASSERT_TRUE(peer.Accept());
    Bytes payload = TextBytes("ABCDEFGHIJKLMNOP");
    // Four more bytes make 20 and force a second, shorter line. In the text column 0x00, 0x7F and
    // even '-' appear as dots, while 'z' appears as itself.
    payload.insert(payload.end(), {0x00, 0x7F, '-', 'z'});

    RunSettings.NetworkDebug = true;
    test::ConsoleCapture capture;
    game.Socket(id)->SendPacket(payload.data(), 20);
    const std::string lines = "00000000 ::  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50\t"
                              " A B C D E F G H I J K L M N O P\n"
                              "00000010 ::  00 7f 2d 7a\t . . . z\n";
    // The dump of a send shows the payload alone, without the header that goes out before it.
    EXPECT_EQ(capture.debug.text, "WRI : " + lines);

    capture.debug.text.clear();
    ASSERT_TRUE(peer.Send(FramedPacket(payload)));
    // 12 bytes of header and 20 of payload, which fill exactly two lines of the dump.
    ASSERT_TRUE(game.WaitAvailable(id, 32));
    game.Poll();
    // The flag is global and is switched off before the checks.
    RunSettings.NetworkDebug = false;
    // The delivery dumps what arrived, its header included.
    EXPECT_EQ(capture.debug.text, "RCV : 00000000 ::  de c0 ad de 0c 00 00 00 14 00 00 00 41 42 43 44\t"
                                  " . . . . . . . . . . . . A B C D\n"
                                  "00000010 ::  45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 00 7f 2d 7a\t"
                                  " E F G H I J K L M N O P . . . z\n");
    EXPECT_EQ(game.Payloads(), std::vector<Bytes>{payload});
}

// Datagrams need no connection: the peer sends to the port that OpenUdp reports, and each Arrive
// delivers one message.
class UdpReceiving : public testing::Test
{
protected:
    void SetUp() override
    {
        id = game.OpenUdp(&port);
        ASSERT_GE(id, 0);
    }

    void Arrive(const Bytes& bytes)
    {
        ASSERT_TRUE(peer.SendTo(port, bytes));
        ASSERT_TRUE(game.WaitAvailable(id, static_cast<int32_t>(bytes.size())));
        game.Poll();
    }

    test::NetworkTestGame game;
    test::UdpTestPeer peer;
    int32_t id = -1;
    int32_t port = 0;
};

TEST_F(UdpReceiving, FramedDatagramsArriveWithoutTheirHeaderAndRawOnesWholeNamingTheSender)
{
    Arrive(FramedPacket(TextBytes("framed")));
    Arrive(TextBytes("raw datagram"));
    ASSERT_EQ(game.Payloads(), (std::vector<Bytes>{TextBytes("framed"), TextBytes("raw datagram")}));
    for (const test::SeenNetworkEvent& event : game.seen) {
        EXPECT_EQ(event.texts.at("ip"), "127.0.0.1");
        EXPECT_EQ(event.Real("port"), peer.Port());
        EXPECT_EQ(event.Real("id"), id);
    }
}

TEST_F(UdpReceiving, ADatagramsHeaderNeverReachesPastWhatArrived)
{
    Arrive(Concat(FramedHeader(1000), {'s', 'h', 'o', 'r', 't'}));
    ASSERT_EQ(game.seen.size(), 1u);
    // The header claims 1000 bytes but only 5 came with it, so the size is cut to those. On TCP
    // the same header would mean waiting for the rest; a datagram has no rest.
    EXPECT_EQ(game.seen[0].Real("size"), 5);
    EXPECT_EQ(game.seen[0].payload, TextBytes("short"));
}

TEST_F(UdpReceiving, AnEmptyDatagramDoesNotHideTheOnesBehindIt)
{
    // Arrive cannot be used, since an empty datagram has no bytes to wait for. The loop polls
    // until something shows up, with a pause of a millisecond, and gives up after 2000 tries.
    ASSERT_TRUE(peer.SendTo(port, {}));
    ASSERT_TRUE(peer.SendTo(port, TextBytes("after")));
    for (int i = 0; i < 2000 && game.seen.empty(); i++) {
        game.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(game.Payloads(), std::vector<Bytes>{TextBytes("after")});
}

TEST_F(UdpReceiving, DatagramsSentFramedOrRawCarryTheirLengths)
{
    qrSocket* socket = game.Socket(id);
    const Bytes payload = TextBytes("hello");
    // The framed send counts its header, 5 + 12 = 17, while the raw one below reports just the 5.
    // That one also goes through a host name, which has to be resolved first.
    EXPECT_EQ(socket->SendTo("127.0.0.1", peer.Port(), payload.data(), 5, true), 17);
    EXPECT_EQ(peer.Receive(), FramedPacket(payload));
    EXPECT_EQ(socket->SendTo("localhost", peer.Port(), payload.data(), 5, false), 5);
    EXPECT_EQ(peer.Receive(), payload);
    EXPECT_GT(socket->SendTo("no-such-host.invalid", peer.Port(), payload.data(), 5, true), 0)
        << "an unknown host answers the resolver's code, not a length";
}

TEST_F(UdpReceiving, ADatagramLargerThanTheBufferGrowsIt)
{
    Network_Destroy(id);
    // The new socket gets its own port, written into the fixture's field, so Arrive sends to the
    // right place.
    id = game.OpenUdp(&port);
    game.Socket(id)->AllocateReceiveBuffer(SOCKET_ACCEPTED_RECEIVE_CAPACITY);
    // Close to the largest datagram UDP can carry. A datagram read into too small a buffer loses
    // its end for good, so the buffer has to be large enough before the read.
    Bytes big(60000, 'u');
    Arrive(big);
    EXPECT_EQ(game.Payloads(), std::vector<Bytes>{big});
}

} // namespace
