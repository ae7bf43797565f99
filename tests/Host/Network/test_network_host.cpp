// The socket host layer on 127.0.0.1: error codes, names, readiness of
// handles of any value, and the datagram queue's empty datagrams.
#include "Host/Network/Network_Host.h"

#include "NetworkTestPeer.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using test::Bytes;

TEST(NetworkHost, ErrnoValuesBecomeTheSocketErrorCodesOfTheLogTable)
{
    // The codes are the Winsock numbers, which cannot be reached by adding 10000 to errno: on
    // Linux EINTR is 4 and becomes 10004, but EAGAIN is 11 and becomes 10035. EAGAIN and
    // EWOULDBLOCK are one value there, so their two rows must agree.
    const std::pair<int, int32_t> table[] = {
        {EINTR, 10004},       {EBADF, 10009},      {EACCES, 10013},       {EFAULT, 10014},
        {EINVAL, 10022},      {EMFILE, 10024},     {EAGAIN, 10035},       {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036}, {EALREADY, 10037},   {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},
        {EMSGSIZE, 10040},    {EPROTOTYPE, 10041}, {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
        {EOPNOTSUPP, 10045},  {ETIMEDOUT, 10060},  {ECONNREFUSED, 10061}, {EADDRINUSE, 10048},
        {ECONNRESET, 10054},
    };
    for (const auto& [value, code] : table)
        EXPECT_EQ(NetHost_ErrorFromErrno(value), code) << "errno " << value;
    EXPECT_EQ(NetHost_ErrorFromErrno(ENOENT), ENOENT) << "an errno without a code stays as it is";
}

TEST(NetworkHost, DottedTextIsReadStrictly)
{
    NetAddress address;
    ASSERT_TRUE(NetHost_ParseDotted("192.168.10.254", &address));
    EXPECT_EQ(address.bytes[0], 192);
    EXPECT_EQ(address.bytes[1], 168);
    EXPECT_EQ(address.bytes[2], 10);
    EXPECT_EQ(address.bytes[3], 254);
    for (const char* text : {"127.1", "256.0.0.1", "1.2.3.4.5", "a.b.c.d", "", " 1.2.3.4"})
        EXPECT_FALSE(NetHost_ParseDotted(text, &address)) << text;
}

TEST(NetworkHost, NamesResolveToTheirFirstIpv4Address)
{
    NetAddress address;
    ASSERT_EQ(NetHost_ResolveName("localhost", &address), 0);
    EXPECT_EQ(address.bytes[0], 127);
    // The top-level name "invalid" is reserved and never exists. Which of the three codes comes
    // back depends on the machine's resolver, for instance on whether it can reach a name server.
    int32_t code = NetHost_ResolveName("no-such-host.invalid", &address);
    EXPECT_TRUE(code == NET_HOST_NOT_FOUND || code == NET_TRY_AGAIN || code == NET_NO_DATA) << code;
}

TEST(NetworkHost, ARefusedConnectAnswersTheRefusedCode)
{
    // The port was bound and closed again, so nothing should be listening on it and the system
    // refuses the connection at once.
    int32_t port = test::FreeLoopbackPort();
    ASSERT_GT(port, 0);
    NetHandle handle = NetHost_OpenTcp();
    ASSERT_NE(handle, NET_NO_HANDLE);
    NetAddress address;
    ASSERT_TRUE(NetHost_ParseDotted("127.0.0.1", &address));
    address.port = static_cast<uint16_t>(port);
    EXPECT_EQ(NetHost_Connect(handle, address), -1);
    // Read before the handle is closed, so that the code is the one the connect left.
    EXPECT_EQ(NetHost_LastError(), NET_ECONNREFUSED);
    NetHost_Close(handle);
}

TEST(NetworkHost, ReadinessWorksForHandlesAbove1023)
{
    // A handle number that a select bitmap could not hold.
    test::UdpTestPeer peer;
    NetHandle low = NetHost_OpenUdp();
    ASSERT_NE(low, NET_NO_HANDLE);
    // F_DUPFD_CLOEXEC gives the lowest free number from 1500 up. Both numbers name the same
    // socket, so closing the low one leaves it open through the high one.
    NetHandle high = fcntl(low, F_DUPFD_CLOEXEC, 1500);
    NetHost_Close(low);
    // The duplication fails when the process's limit on open files is 1500 or less.
    if (high < 0)
        GTEST_SKIP() << "the process may not hold handle 1500";
    NetAddress any;
    ASSERT_EQ(NetHost_Bind(high, any), 0);
    int32_t port = NetHost_LocalPort(high);

    NetPollEntry entry;
    entry.handle = high;
    entry.wantRead = true;
    // A timeout of 0 asks without waiting: nothing was sent yet, so no entry is ready. The same
    // entry is polled again below, so its answer has to be renewed by each poll.
    EXPECT_EQ(NetHost_Poll(&entry, 1, 0), 0);
    EXPECT_FALSE(entry.readable);
    ASSERT_TRUE(peer.SendTo(port, {1, 2, 3}));
    EXPECT_EQ(NetHost_Poll(&entry, 1, 2000000), 1);
    EXPECT_TRUE(entry.readable);
    NetHost_Close(high);
}

TEST(NetworkHost, AnEmptyDatagramIsTakenOffTheQueueAndTheNextOneShows)
{
    test::UdpTestPeer peer;
    NetHandle handle = NetHost_OpenUdp();
    NetAddress any;
    ASSERT_EQ(NetHost_Bind(handle, any), 0);
    int32_t port = NetHost_LocalPort(handle);
    // With an empty queue this has to answer at once; a call that waited for a datagram would hang
    // the test.
    EXPECT_FALSE(NetHost_DiscardEmptyDatagram(handle)) << "nothing queued";

    // The empty datagram goes first, so that it stands at the head of the queue and hides the
    // three bytes behind it.
    ASSERT_TRUE(peer.SendTo(port, {}));
    ASSERT_TRUE(peer.SendTo(port, {7, 8, 9}));
    NetPollEntry entry;
    entry.handle = handle;
    entry.wantRead = true;
    // The poll reports the handle readable although no byte waits. A reader that goes by the byte
    // count alone would never take the empty datagram off, and the poll would keep reporting it.
    ASSERT_EQ(NetHost_Poll(&entry, 1, 2000000), 1);
    EXPECT_EQ(NetHost_Available(handle), 0) << "an empty datagram reads as nothing waiting";
    EXPECT_TRUE(NetHost_DiscardEmptyDatagram(handle));
    EXPECT_FALSE(NetHost_DiscardEmptyDatagram(handle)) << "a datagram with bytes is never taken";
    // All three bytes are still there, so the second discard looked at the datagram without taking
    // it.
    EXPECT_EQ(NetHost_Available(handle), 3);
    uint8_t bytes[8] = {};
    NetAddress from;
    EXPECT_EQ(NetHost_ReceiveFrom(handle, bytes, sizeof bytes, 0, &from), 3);
    EXPECT_EQ(bytes[2], 9);
    EXPECT_EQ(from.port, peer.Port());
    NetHost_Close(handle);
}

TEST(NetworkHost, ASendToAClosedPeerFailsWithoutASignal)
{
    test::TcpTestPeer peer;
    NetHandle handle = NetHost_OpenTcp();
    NetAddress address;
    ASSERT_TRUE(NetHost_ParseDotted("127.0.0.1", &address));
    address.port = static_cast<uint16_t>(peer.Port());
    ASSERT_EQ(NetHost_Connect(handle, address), 0);
    ASSERT_TRUE(peer.Accept());
    peer.CloseConnection();
    // The first send meets the reset; a later one would raise SIGPIPE
    // unless it is kept from doing so.
    Bytes bytes(64, 1);
    int32_t result = 0;
    // A send succeeds as long as the system has not yet seen the peer's reset, so it is repeated,
    // a millisecond apart and at most 50 times, until one fails. SIGPIPE's default action would
    // end the whole test program here.
    for (int i = 0; i < 50 && result >= 0; i++) {
        result = NetHost_Send(handle, bytes.data(), static_cast<int32_t>(bytes.size()), 0);
        usleep(1000);
    }
    EXPECT_EQ(result, -1);
    NetHost_Close(handle);
}

} // namespace
