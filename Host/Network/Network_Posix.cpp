/*
 * Carries out the engine's socket operations as thin calls to POSIX and Linux, with a NetHandle
 * being the file descriptor itself. Addresses pass through ToSockaddr on the way in and
 * FromSockaddr on the way out. A failing call leaves its cause in errno, which NetHost_LastError
 * translates, so it must be asked on the same thread before another call overwrites errno.
 * NetHost_PendingError and NetHost_ResolveName instead return their codes directly.
 */
#include "Host/Network/Network_Host.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

namespace {

// The four bytes are copied unswapped, since s_addr is in network order and so has the first
// number of the dotted text first in memory. Only the port is converted.
sockaddr_in ToSockaddr(const NetAddress& address)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(address.port);
    std::memcpy(&out.sin_addr.s_addr, address.bytes, 4);
    return out;
}

NetAddress FromSockaddr(const sockaddr_in& in)
{
    NetAddress out;
    std::memcpy(out.bytes, &in.sin_addr.s_addr, 4);
    out.port = ntohs(in.sin_port);
    return out;
}

// Passes descriptors and counts through and turns any negative answer into -1. It leaves errno
// alone, so the cause can still be asked for afterwards.
int32_t Result(int value)
{
    return value < 0 ? -1 : value;
}

int32_t SetIntOption(NetHandle handle, int level, int name, int value)
{
    return Result(setsockopt(handle, level, name, &value, sizeof value));
}

// A zeroed timeval means no time-out to the system, and negative values end up there too.
// Otherwise the time is split: 2500 ms becomes 2 s and 500000 microseconds.
int32_t SetTimeout(NetHandle handle, int name, int32_t milliseconds)
{
    timeval time{};
    if (milliseconds > 0) {
        time.tv_sec = milliseconds / 1000;
        time.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    }
    return Result(setsockopt(handle, SOL_SOCKET, name, &time, sizeof time));
}

// Keeps a negative size from turning into a huge one when it is cast to size_t: -1 becomes 0.
int32_t ClampSize(int32_t size)
{
    return size < 0 ? 0 : size;
}

} // namespace

int32_t NetHost_ErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case EINTR:
        return NET_EINTR;
    case EBADF:
        return NET_EBADF;
    case EACCES:
        return NET_EACCES;
    case EFAULT:
        return NET_EFAULT;
    case EINVAL:
        return NET_EINVAL;
    case EMFILE:
        return NET_EMFILE;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so this case serves both; a second label
    // would not compile.
    case EAGAIN:
        return NET_EWOULDBLOCK;
    case EINPROGRESS:
        return NET_EINPROGRESS;
    case EALREADY:
        return NET_EALREADY;
    case ENOTSOCK:
        return NET_ENOTSOCK;
    case EDESTADDRREQ:
        return NET_EDESTADDRREQ;
    case EMSGSIZE:
        return NET_EMSGSIZE;
    case EPROTOTYPE:
        return NET_EPROTOTYPE;
    case ENOPROTOOPT:
        return NET_ENOPROTOOPT;
    case EPROTONOSUPPORT:
        return NET_EPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return NET_ESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return NET_EOPNOTSUPP;
    case EAFNOSUPPORT:
        return NET_EAFNOSUPPORT;
    case EADDRINUSE:
        return NET_EADDRINUSE;
    case EADDRNOTAVAIL:
        return NET_EADDRNOTAVAIL;
    case ENETDOWN:
        return NET_ENETDOWN;
    case ENETUNREACH:
        return NET_ENETUNREACH;
    case ECONNABORTED:
        return NET_ECONNABORTED;
    case ECONNRESET:
        return NET_ECONNRESET;
    case ENOBUFS:
        return NET_ENOBUFS;
    case EISCONN:
        return NET_EISCONN;
    case ENOTCONN:
        return NET_ENOTCONN;
    case EHOSTUNREACH:
        return NET_EHOSTUNREACH;
    case ETIMEDOUT:
        return NET_ETIMEDOUT;
    case ECONNREFUSED:
        return NET_ECONNREFUSED;
    default:
        return errnoValue;
    }
}

int32_t NetHost_LastError()
{
    return NetHost_ErrorFromErrno(errno);
}

NetHandle NetHost_OpenTcp()
{
    // SOCK_CLOEXEC keeps the handle from being inherited by a program this process starts with
    // exec.
    return Result(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
}

NetHandle NetHost_OpenUdp()
{
    return Result(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
}

int32_t NetHost_SetNoDelay(NetHandle handle, bool on)
{
    return SetIntOption(handle, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0);
}

int32_t NetHost_SetLingerOff(NetHandle handle)
{
    // Zeroed, so l_onoff is 0, which is what turns lingering off.
    linger value{};
    return Result(setsockopt(handle, SOL_SOCKET, SO_LINGER, &value, sizeof value));
}

int32_t NetHost_SetNonBlocking(NetHandle handle, bool on)
{
    // Reads the current flags first so that only O_NONBLOCK changes and the others survive.
    int flags = fcntl(handle, F_GETFL);
    if (flags < 0)
        return -1;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return Result(fcntl(handle, F_SETFL, flags));
}

int32_t NetHost_SetReceiveTimeout(NetHandle handle, int32_t milliseconds)
{
    return SetTimeout(handle, SO_RCVTIMEO, milliseconds);
}

int32_t NetHost_SetSendTimeout(NetHandle handle, int32_t milliseconds)
{
    return SetTimeout(handle, SO_SNDTIMEO, milliseconds);
}

int32_t NetHost_SetBroadcast(NetHandle handle, bool on)
{
    return SetIntOption(handle, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0);
}

int32_t NetHost_SetReuseAddress(NetHandle handle, bool on)
{
    return SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0);
}

int32_t NetHost_PendingError(NetHandle handle)
{
    int value = 0;
    socklen_t length = sizeof value;
    // Reading SO_ERROR also clears it, so a second call answers 0 unless a new error has come up.
    // Only the -1 case leaves its cause in errno.
    if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &value, &length) < 0)
        return -1;
    return value == 0 ? 0 : NetHost_ErrorFromErrno(value);
}

int32_t NetHost_Bind(NetHandle handle, const NetAddress& address)
{
    sockaddr_in where = ToSockaddr(address);
    return Result(bind(handle, reinterpret_cast<const sockaddr*>(&where), sizeof where));
}

int32_t NetHost_Listen(NetHandle handle, int32_t backlog)
{
    return Result(listen(handle, backlog));
}

int32_t NetHost_SystemBacklog()
{
    return SOMAXCONN;
}

NetHandle NetHost_Accept(NetHandle handle, NetAddress* peer)
{
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // On Linux an accepted socket does not inherit O_NONBLOCK from the listening one, so without
    // SOCK_NONBLOCK here the new handle is blocking.
    int accepted = accept4(handle, reinterpret_cast<sockaddr*>(&from), &length, SOCK_CLOEXEC);
    if (accepted < 0)
        return NET_NO_HANDLE;
    if (peer != nullptr)
        *peer = FromSockaddr(from);
    return accepted;
}

int32_t NetHost_Connect(NetHandle handle, const NetAddress& address)
{
    sockaddr_in where = ToSockaddr(address);
    return Result(connect(handle, reinterpret_cast<const sockaddr*>(&where), sizeof where));
}

int32_t NetHost_LocalPort(NetHandle handle)
{
    sockaddr_in where{};
    socklen_t length = sizeof where;
    // After a bind to port 0 this gives the port the system picked.
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&where), &length) < 0)
        return -1;
    return ntohs(where.sin_port);
}

// On UDP a 0 may mean an empty queue or an empty datagram at its front;
// NetHost_DiscardEmptyDatagram tells the two apart.
int32_t NetHost_Available(NetHandle handle)
{
    int count = 0;
    if (ioctl(handle, FIONREAD, &count) < 0)
        return -1;
    return count;
}

// A count of 0 also comes back for a size of 0 or less on a stream, and for an empty datagram, so
// it means a close only for a stream asked for at least one byte.
int32_t NetHost_Receive(NetHandle handle, void* bytes, int32_t size, int32_t flags)
{
    return static_cast<int32_t>(recv(handle, bytes, static_cast<size_t>(ClampSize(size)), flags));
}

int32_t NetHost_ReceiveFrom(NetHandle handle, void* bytes, int32_t size, int32_t flags, NetAddress* from)
{
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    ssize_t count = recvfrom(handle, bytes, static_cast<size_t>(ClampSize(size)), flags,
                             reinterpret_cast<sockaddr*>(&sender), &length);
    // The sender is written only after a successful receive; on failure the caller's address keeps
    // its old value.
    if (count >= 0 && from != nullptr)
        *from = FromSockaddr(sender);
    return static_cast<int32_t>(count);
}

bool NetHost_DiscardEmptyDatagram(NetHandle handle)
{
    uint8_t first = 0;
    // Peeks, so a datagram that holds data stays queued for the real receive. MSG_DONTWAIT makes
    // an empty queue answer -1 at once, even on a blocking handle.
    if (recv(handle, &first, 1, MSG_DONTWAIT | MSG_PEEK) != 0)
        return false;
    // Reading without MSG_PEEK takes the datagram off the queue, even with a size of 0.
    return recv(handle, &first, 0, MSG_DONTWAIT) == 0;
}

int32_t NetHost_Send(NetHandle handle, const void* bytes, int32_t size, int32_t flags)
{
    // With MSG_NOSIGNAL a send on a broken connection fails with EPIPE instead of raising a signal
    // that would by default end the process.
    return static_cast<int32_t>(send(handle, bytes, static_cast<size_t>(ClampSize(size)), flags | MSG_NOSIGNAL));
}

int32_t NetHost_SendTo(NetHandle handle, const void* bytes, int32_t size, int32_t flags, const NetAddress& to)
{
    sockaddr_in where = ToSockaddr(to);
    return static_cast<int32_t>(sendto(handle, bytes, static_cast<size_t>(ClampSize(size)), flags | MSG_NOSIGNAL,
                                       reinterpret_cast<const sockaddr*>(&where), sizeof where));
}

int32_t NetHost_Shutdown(NetHandle handle)
{
    return Result(shutdown(handle, SHUT_RDWR));
}

int32_t NetHost_Close(NetHandle handle)
{
    return Result(close(handle));
}

int32_t NetHost_Poll(NetPollEntry* entries, int32_t count, int64_t microseconds)
{
    if (count < 0)
        return -1;
    // Kept for each thread between calls, so repeated polls reuse the memory and threads do not
    // share it.
    static thread_local std::vector<pollfd> fds;
    fds.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++) {
        pollfd& fd = fds[static_cast<size_t>(i)];
        // The system skips negative descriptors, so an entry with NET_NO_HANDLE comes back with
        // all three answers false.
        fd.fd = entries[i].handle;
        fd.events = static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
        fd.revents = 0;
    }
    // A negative wait becomes a plain check, so no value makes the call wait without end.
    if (microseconds < 0)
        microseconds = 0;
    timespec wait{};
    // Splits the wait for ppoll: 1500000 microseconds become 1 s and 500000000 ns.
    wait.tv_sec = static_cast<time_t>(microseconds / 1000000);
    wait.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000;
    int ready = ppoll(fds.data(), static_cast<nfds_t>(count), &wait, nullptr);
    // On failure the entries keep their earlier answers. A signal during the wait also ends here,
    // with NET_EINTR as the cause.
    if (ready < 0)
        return -1;
    for (int32_t i = 0; i < count; i++) {
        short revents = fds[static_cast<size_t>(i)].revents;
        // A hang-up counts as readable so that the caller goes on to receive and learns of the
        // close there; it sets `failed` as well.
        entries[i].readable = (revents & (POLLIN | POLLHUP)) != 0;
        entries[i].writable = (revents & POLLOUT) != 0;
        // The system reports these conditions even when neither reading nor writing was asked for,
        // so an entry can count as ready with only `failed` set.
        entries[i].failed = (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return ready;
}

int32_t NetHost_ResolveName(const char* host, NetAddress* address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    int code = getaddrinfo(host, nullptr, &hints, &found);
    // getaddrinfo returns its own codes, outside the errno table, so they are mapped here. Codes
    // not listed count as a lasting failure.
    if (code != 0) {
        switch (code) {
        case EAI_NONAME:
            return NET_HOST_NOT_FOUND;
        case EAI_AGAIN:
            return NET_TRY_AGAIN;
        case EAI_NODATA:
            return NET_NO_DATA;
        case EAI_FAMILY:
            return NET_EAFNOSUPPORT;
        case EAI_MEMORY:
            return NET_NOT_ENOUGH_MEMORY;
        case EAI_SERVICE:
            return NET_TYPE_NOT_FOUND;
        case EAI_SOCKTYPE:
            return NET_ESOCKTNOSUPPORT;
        case EAI_BADFLAGS:
            return NET_EINVAL;
        default:
            return NET_NO_RECOVERY;
        }
    }
    // Stays the answer when the list holds no usable IPv4 entry.
    int32_t result = NET_NO_DATA;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr != nullptr &&
            entry->ai_addrlen >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
            sockaddr_in in{};
            // Copies the address out before the list that owns it is freed below.
            std::memcpy(&in, entry->ai_addr, sizeof in);
            *address = FromSockaddr(in);
            address->port = 0;
            result = 0;
            break;
        }
    }
    freeaddrinfo(found);
    return result;
}

bool NetHost_ParseDotted(const char* text, NetAddress* address)
{
    in_addr parsed{};
    // inet_pton accepts only the full four-number form, so "10.0.0" is refused; `address` is left
    // untouched then.
    if (text == nullptr || inet_pton(AF_INET, text, &parsed) != 1)
        return false;
    std::memcpy(address->bytes, &parsed.s_addr, 4);
    address->port = 0;
    return true;
}
