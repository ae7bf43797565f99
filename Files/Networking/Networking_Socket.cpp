/*
 * Wraps the host's socket calls in qrSocket and turns host names into addresses. A socket starts
 * without a handle: Open or ConnectRaw creates one, the read, write and send methods use it, and
 * Shutdown or Close gives it back. Failures are reported through return values, console lines and
 * the process-wide Networking.NetworkLastError, which name resolution and ConnectRaw write. Return
 * conventions differ: stream calls answer byte counts, datagram sends answer 0 for success.
 */
#include "Files/Networking/Networking_Socket.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Console.h"
#include "Platform/FrameClock.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace {

struct SocketErrorText
{
    int32_t code;
    const char* text;
};

// The socket errors whose texts are logged; other codes log nothing.
constexpr SocketErrorText SOCKET_ERROR_TEXTS[] = {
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

// The outcome of a datagram send of `size` bytes that answered `sent`.
int32_t DatagramResult(int32_t sent, int32_t size)
{
    // For a datagram of 100 bytes, a send answering -1 gives -2, one answering 60 gives -3 and one
    // answering 100 gives 0. Success is therefore 0 here, not the byte count that Write answers.
    if (sent < 0)
        return -2;
    return sent < size ? -3 : 0;
}

void CloseHandle(NetHandle* handle)
{
    // Resetting the handle makes a second call harmless and keeps a number the system may have
    // given to another socket from being closed.
    if (*handle != NET_NO_HANDLE) {
        NetHost_Close(*handle);
        *handle = NET_NO_HANDLE;
    }
}

} // namespace

void Network_StartWinsock()
{
    // POSIX sockets need no start-up: sends pass MSG_NOSIGNAL, so a peer
    // that went away never raises SIGPIPE.
}

void Network_LogSocketErrorCode(int32_t code)
{
    for (const SocketErrorText& entry : SOCKET_ERROR_TEXTS) {
        if (entry.code == code) {
            DebugConsole->Output("%s", entry.text);
            return;
        }
    }
}

// Call it directly after the failing call, before another socket call can replace the last error.
void Network_LogSocketError()
{
    Network_LogSocketErrorCode(NetHost_LastError());
}

void Network_FormatAddress(const NetAddress& address, char text[16])
{
    std::snprintf(text, 16, "%d.%d.%d.%d", address.bytes[0], address.bytes[1], address.bytes[2], address.bytes[3]);
}

std::optional<NetAddress> Network_ResolveAddress(const char* host)
{
    if (host == nullptr) {
        Networking.NetworkLastError = NET_HOST_NOT_FOUND;
        return std::nullopt;
    }
    NetAddress address;
    if (std::strcmp(host, "localhost") == 0)
        host = "127.0.0.1";
    if (NetHost_ParseDotted(host, &address))
        return address;
    int32_t code = NetHost_ResolveName(host, &address);
    if (code != 0) {
        Networking.NetworkLastError = code;
        return std::nullopt;
    }
    return address;
}

// The text is a fresh 16-byte block that belongs to the caller; null means the host did not
// resolve.
char* Network_ResolveText(const char* host)
{
    std::optional<NetAddress> address = Network_ResolveAddress(host);
    if (!address)
        return nullptr;
    auto* text = static_cast<char*>(MEM_ALLOC(16));
    Network_FormatAddress(*address, text);
    return text;
}

// Creating a socket clears the last error of the whole process, so read that error before making
// another socket.
qrSocket::qrSocket(int32_t socketType) : type(socketType)
{
    Networking.NetworkLastError = 0;
}

qrSocket::~qrSocket()
{
    Close();
}

NetHandle qrSocket::CreateHandle()
{
    handle = type == SOCKET_TYPE_UDP ? NetHost_OpenUdp() : NetHost_OpenTcp();
    return handle;
}

// Keeps a handle that exists already and applies the options to it. When a TCP option fails, the
// answer is the system's error code and the handle stays open, so callers that need to know
// whether there is a socket look at the handle. Failing to become non-blocking is only logged.
int32_t qrSocket::Open()
{
    if (type != SOCKET_TYPE_TCP && type != SOCKET_TYPE_UDP)
        return -1;
    if (handle == NET_NO_HANDLE && CreateHandle() == NET_NO_HANDLE) {
        DebugConsole->Output("Error: Can't create socket\n");
        return -1;
    }
    if (type == SOCKET_TYPE_TCP) {
        if (NetHost_SetNoDelay(handle, true) < 0) {
            int32_t code = NetHost_LastError();
            DebugConsole->Output("Error (0x%8x): Could not set socket option\n", static_cast<unsigned>(code));
            return code;
        }
        if (NetHost_SetLingerOff(handle) < 0) {
            int32_t code = NetHost_LastError();
            DebugConsole->Output("Error (0x%08x): Could not set socket option\n", static_cast<unsigned>(code));
            return code;
        }
    }
    if (NetHost_SetNonBlocking(handle, true) < 0)
        DebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
    return SetTimeouts(receiveTimeout, sendTimeout);
}

// Both values are remembered even if the system refuses them. The send timeout is applied only
// after the receive timeout succeeded, so the result is that of the first failure.
int32_t qrSocket::SetTimeouts(int32_t receiveMilliseconds, int32_t sendMilliseconds)
{
    receiveTimeout = receiveMilliseconds;
    sendTimeout = sendMilliseconds;
    int32_t result = NetHost_SetReceiveTimeout(handle, receiveMilliseconds);
    if (result == 0)
        result = NetHost_SetSendTimeout(handle, sendMilliseconds);
    return result;
}

int32_t qrSocket::Bind(int32_t bindPort, bool loopbackOnly)
{
    NetAddress any;
    // Only the low 16 bits are kept: 65537 would bind port 1.
    any.port = static_cast<uint16_t>(bindPort);
    if (loopbackOnly) {
        any.bytes[0] = 127;
        any.bytes[3] = 1;
    }
    int32_t result = NetHost_Bind(handle, any);
    if (result < 0)
        DebugConsole->Output("Error (0x%8x): Can't bind port\n", static_cast<unsigned>(NetHost_LastError()));
    return result;
}

int32_t qrSocket::Listen(int32_t backlog)
{
    int32_t result = NetHost_Listen(handle, backlog);
    if (result < 0)
        DebugConsole->Output("Error: Can't listen to socket\n");
    return result;
}

// Each call overwrites peerAddress, so the caller has to take the new peer's address from it
// before accepting again.
NetHandle qrSocket::Accept()
{
    peerAddressLength = 16;
    NetHandle accepted = NetHost_Accept(handle, &peerAddress);
    if (accepted == NET_NO_HANDLE)
        Network_LogSocketError();
    return accepted;
}

// An error reads as 0, so callers cannot tell a broken socket from one with nothing waiting.
int32_t qrSocket::Available()
{
    int32_t count = NetHost_Available(handle);
    return count < 0 ? 0 : count;
}

int32_t qrSocket::Read(void* bytes, int32_t size, int32_t readFlags)
{
    return NetHost_Receive(handle, bytes, size, flags | readFlags);
}

// Sender text and port are written only when the receive succeeded, an empty datagram included; on
// an error they keep what the caller put there.
int32_t qrSocket::ReadFrom(void* bytes, int32_t size, int32_t readFlags, char senderText[16], int32_t* senderPort)
{
    NetAddress sender;
    int32_t count = NetHost_ReceiveFrom(handle, bytes, size, flags | readFlags, &sender);
    if (count >= 0) {
        Network_FormatAddress(sender, senderText);
        *senderPort = sender.port;
    }
    return count;
}

int32_t qrSocket::Write(const void* bytes, int32_t size)
{
    return NetHost_Send(handle, bytes, size, flags);
}

// A host that does not resolve answers NetworkLastError, while -2 and -3 come from the send
// itself.
int32_t qrSocket::SendToAddress(const char* host, int32_t toPort, const void* bytes, int32_t size)
{
    std::optional<NetAddress> address = Network_ResolveAddress(host);
    if (!address)
        return Networking.NetworkLastError;
    address->port = static_cast<uint16_t>(toPort);
    return DatagramResult(NetHost_SendTo(handle, bytes, size, flags, *address), size);
}

int32_t qrSocket::Broadcast(int32_t toPort, const void* bytes, int32_t size)
{
    // Broadcasts use a UDP handle of their own, opened at the first broadcast and kept for later
    // ones. Shutdown leaves it open; Close ends it.
    if (broadcastHandle == NET_NO_HANDLE) {
        broadcastHandle = NetHost_OpenUdp();
        if (broadcastHandle == NET_NO_HANDLE)
            return -1;
        NetHost_SetBroadcast(broadcastHandle, true);
    }
    NetAddress everyone;
    std::memset(everyone.bytes, 255, sizeof everyone.bytes);
    everyone.port = static_cast<uint16_t>(toPort);
    return DatagramResult(NetHost_SendTo(broadcastHandle, bytes, size, flags, everyone), size);
}

// Ends only the main handle; the buffers and the broadcast handle stay. Without a handle it
// answers -1 and does nothing, so Close may follow it.
int32_t qrSocket::Shutdown()
{
    if (handle == NET_NO_HANDLE)
        return -1;
    NetHost_Shutdown(handle);
    int32_t result = NetHost_Close(handle);
    handle = NET_NO_HANDLE;
    return result;
}

void qrSocket::Close()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(receiveBuffer);
    std::vector<uint8_t>().swap(eventCopy);
    delete debuggerReplyBuffer;
    debuggerReplyBuffer = nullptr;
    expected = 0;
    received = 0;
    Shutdown();
    CloseHandle(&broadcastHandle);
}

// Answers 0 when connected or, with nonBlockingConnect set, when the attempt has merely begun. A
// handle that exists already is used again.
int32_t qrSocket::ConnectRaw(const char* host, int32_t toPort)
{
    std::optional<NetAddress> address = Network_ResolveAddress(host);
    if (!address)
        return Networking.NetworkLastError;
    address->port = static_cast<uint16_t>(toPort);
    Network_FormatAddress(*address, addressText);
    port = toPort;

    if (handle == NET_NO_HANDLE)
        handle = NetHost_OpenTcp();
    // A packet half received on an earlier connection is not continued by
    // this one.
    expected = 0;
    received = 0;
    NetHost_SetNoDelay(handle, true);
    int32_t nonBlocking = NetHost_SetNonBlocking(handle, true);
    if (nonBlocking < 0)
        DebugConsole->Output("ioctlsocket failed with error: %ld\n", static_cast<long>(nonBlocking));

    Networking.NetworkLastError = NetHost_Connect(handle, *address);
    if (Networking.NetworkLastError < 0) {
        int32_t code = NetHost_LastError();
        // A non-blocking connect that is under way answers "would block"
        // (in progress, on this system).
        if (code != NET_EWOULDBLOCK && code != NET_EINPROGRESS) {
            // The text is the one this failure has always logged.
            DebugConsole->Output("Error (0x%8x): Could not set socket option\n", static_cast<unsigned>(code));
            CloseHandle(&handle);
            Networking.NetworkLastError = -1;
            return -1;
        }
        Networking.NetworkLastError = 0;
    }

    // Here 0 does not mean connected: the outcome is still open, and connectPending with the start
    // time records that. The socket stays non-blocking on this path.
    if (Networking.NetworkSettings.nonBlockingConnect) {
        connectPending = true;
        connectStart = static_cast<uint64_t>(TimerMicroseconds());
        return 0;
    }

    NetPollEntry entry;
    entry.handle = handle;
    entry.wantRead = true;
    entry.wantWrite = true;
    // The timeout turns from milliseconds into microseconds, 3000 into 3000000. Widening before
    // the multiplication matters, as a 32-bit product would overflow above 2147483 ms.
    int32_t ready = NetHost_Poll(&entry, 1, static_cast<int64_t>(Networking.NetworkSettings.connectTimeout) * 1000);
    if (ready <= 0) {
        DebugConsole->Output("Socket timeout connecting\n");
        CloseHandle(&handle);
        Networking.NetworkLastError = -1;
        return -1;
    }
    // A refused connection also makes the socket ready, so readiness alone proves nothing; the
    // pending error tells success from failure.
    if (NetHost_PendingError(handle) != 0) {
        CloseHandle(&handle);
        Networking.NetworkLastError = -1;
        return -1;
    }
    // The waiting path hands back a blocking socket, unlike the pending one above.
    NetHost_SetNonBlocking(handle, false);
    return 0;
}

void qrSocket::AllocateReceiveBuffer(int32_t capacity)
{
    // Capacities below 12 are raised to 12 before the cast, so a negative one cannot turn into a
    // huge size. Earlier contents are replaced by zeros.
    receiveBuffer.assign(static_cast<size_t>(capacity < 12 ? 12 : capacity), 0);
}
