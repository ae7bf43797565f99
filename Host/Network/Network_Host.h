// IPv4 sockets for the engine's networking (Files/Networking): each call is
// one socket operation of the shape the socket layer makes, over POSIX
// sockets. Nothing outside this folder sees a socket header.
//
// Failures answer -1 (or NET_NO_HANDLE) and leave their cause for
// NetHost_LastError, which gives the socket error codes the engine's log
// table is keyed by (10035 for a call that would block, 10061 for a refused
// connection, ...). Sends never raise SIGPIPE. Readiness is asked with
// poll, so handles of any value work.
#pragma once

#include <cstdint>

/// A socket handle; NET_NO_HANDLE when none.
using NetHandle = int32_t;
constexpr NetHandle NET_NO_HANDLE = -1;

/// An IPv4 address and port. `bytes` are the four numbers of the dotted
/// text in order (127, 0, 0, 1); the port is in host order.
struct NetAddress
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint16_t port = 0;
};

/// The socket error codes the host layer answers for the errno values it
/// knows; any other errno is answered as it is (below 10000).
enum NetErrorCode : int32_t
{
    NET_EINTR = 10004,
    NET_EBADF = 10009,
    NET_EACCES = 10013,
    NET_EFAULT = 10014,
    NET_EINVAL = 10022,
    NET_EMFILE = 10024,
    NET_EWOULDBLOCK = 10035,
    NET_EINPROGRESS = 10036,
    NET_EALREADY = 10037,
    NET_ENOTSOCK = 10038,
    NET_EDESTADDRREQ = 10039,
    NET_EMSGSIZE = 10040,
    NET_EPROTOTYPE = 10041,
    NET_ENOPROTOOPT = 10042,
    NET_EPROTONOSUPPORT = 10043,
    NET_ESOCKTNOSUPPORT = 10044,
    NET_EOPNOTSUPP = 10045,
    NET_EAFNOSUPPORT = 10047,
    NET_EADDRINUSE = 10048,
    NET_EADDRNOTAVAIL = 10049,
    NET_ENETDOWN = 10050,
    NET_ENETUNREACH = 10051,
    NET_ECONNABORTED = 10053,
    NET_ECONNRESET = 10054,
    NET_ENOBUFS = 10055,
    NET_EISCONN = 10056,
    NET_ENOTCONN = 10057,
    NET_ETIMEDOUT = 10060,
    NET_ECONNREFUSED = 10061,
    NET_EHOSTUNREACH = 10065,
    NET_TYPE_NOT_FOUND = 10109,
    /// Resolver failures: the name is unknown, try again later, failed for
    /// good, has no address.
    NET_HOST_NOT_FOUND = 11001,
    NET_TRY_AGAIN = 11002,
    NET_NO_RECOVERY = 11003,
    NET_NO_DATA = 11004,
    NET_NOT_ENOUGH_MEMORY = 8,
};

/// The code of `errnoValue` (as NetHost_LastError answers it).
int32_t NetHost_ErrorFromErrno(int errnoValue);
/// The code of the calling thread's last failed call.
int32_t NetHost_LastError();

/// A new TCP (stream) or UDP (datagram) handle, blocking, no options.
NetHandle NetHost_OpenTcp();
NetHandle NetHost_OpenUdp();

/// Options; each answers 0 or -1.
int32_t NetHost_SetNoDelay(NetHandle handle, bool on);
/// Linger off: a close returns at once and the system sends what is left.
int32_t NetHost_SetLingerOff(NetHandle handle);
int32_t NetHost_SetNonBlocking(NetHandle handle, bool on);
/// Time-outs of blocking receives and sends, in milliseconds (0: none).
int32_t NetHost_SetReceiveTimeout(NetHandle handle, int32_t milliseconds);
int32_t NetHost_SetSendTimeout(NetHandle handle, int32_t milliseconds);
int32_t NetHost_SetBroadcast(NetHandle handle, bool on);
/// A listening port whose last connections are still winding down may be
/// bound again (a port another socket listens on stays refused).
int32_t NetHost_SetReuseAddress(NetHandle handle, bool on);
/// The error a non-blocking connect ended with (0 when it succeeded, as a
/// code of NetHost_ErrorFromErrno), or -1 when it cannot be read.
int32_t NetHost_PendingError(NetHandle handle);

/// Binds to the address (0.0.0.0 for any) and port; 0 or -1.
int32_t NetHost_Bind(NetHandle handle, const NetAddress& address);
int32_t NetHost_Listen(NetHandle handle, int32_t backlog);
/// The longest queue of waiting connections the system lets a listening
/// handle ask for (SOMAXCONN).
int32_t NetHost_SystemBacklog();
/// A connection waiting on a listening handle, its peer in `peer`; the new
/// handle is blocking. NET_NO_HANDLE when none (or on failure).
NetHandle NetHost_Accept(NetHandle handle, NetAddress* peer);
/// 0 when connected; -1 otherwise (NET_EWOULDBLOCK or NET_EINPROGRESS in
/// NetHost_LastError when a non-blocking connect is under way).
int32_t NetHost_Connect(NetHandle handle, const NetAddress& address);
/// The port the handle is bound to (host order), -1 when unknown.
int32_t NetHost_LocalPort(NetHandle handle);

/// Bytes waiting to be read (for UDP: the size of the next datagram); -1
/// when it cannot be asked.
int32_t NetHost_Available(NetHandle handle);
/// recv and recvfrom: the count read, 0 at the peer's orderly close, -1 on
/// failure. `flags` are the socket layer's flags word (0 in practice).
int32_t NetHost_Receive(NetHandle handle, void* bytes, int32_t size, int32_t flags);
int32_t NetHost_ReceiveFrom(NetHandle handle, void* bytes, int32_t size, int32_t flags, NetAddress* from);
/// Takes an empty datagram off the front of a UDP handle's queue (one that
/// the waiting-bytes count cannot tell from none, and that would otherwise
/// hide every datagram behind it); true when there was one.
bool NetHost_DiscardEmptyDatagram(NetHandle handle);
/// send and sendto without SIGPIPE: the count sent or -1.
int32_t NetHost_Send(NetHandle handle, const void* bytes, int32_t size, int32_t flags);
int32_t NetHost_SendTo(NetHandle handle, const void* bytes, int32_t size, int32_t flags, const NetAddress& to);
/// Shuts both directions down; 0 or -1.
int32_t NetHost_Shutdown(NetHandle handle);
/// Closes the handle; 0 or -1.
int32_t NetHost_Close(NetHandle handle);

/// One handle of a readiness query: what is asked, and what came back.
struct NetPollEntry
{
    NetHandle handle = NET_NO_HANDLE;
    bool wantRead = false;
    bool wantWrite = false;
    bool readable = false; // data, a connection to accept, or the peer closed
    bool writable = false;
    bool failed = false; // an error or hang-up is pending
};
/// Waits at most `microseconds` (0: just asks) until one of the entries is
/// ready; answers how many are, 0 at the time-out, -1 on failure.
int32_t NetHost_Poll(NetPollEntry* entries, int32_t count, int64_t microseconds);

/// Resolves a host name to its first IPv4 address (the port stays 0):
/// 0, or one of the resolver codes above (NET_HOST_NOT_FOUND, ...).
int32_t NetHost_ResolveName(const char* host, NetAddress* address);
/// Reads strict dotted text ("a.b.c.d", each 0 to 255); false for any
/// other text.
bool NetHost_ParseDotted(const char* text, NetAddress* address);
