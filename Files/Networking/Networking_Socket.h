// The engine's one socket object, qrSocket, and the thin layer under it:
// handles and their options, binding, listening, accepting, connecting
// without a handshake, reading, writing, datagrams, broadcast, name
// resolution and the texts of socket errors. Script sockets, the listening
// and accepted sockets of servers and the debugger's connection are all
// qrSockets. The operating system's sockets are reached through
// Host/Network/Network_Host.h.
//
// Everything here runs on the main thread. Handles are kept non-blocking,
// except that a blocking-mode connect switches its handle to blocking once
// connected. Nothing here raises script events. Messages are single lines
// on the DebugConsole.
#pragma once

#include "Files/Networking/Networking_State.h"
#include "Host/Network/Network_Host.h"

#include <cstdint>
#include <optional>
#include <vector>

class IBuffer;
class INetworkServer;

/// Socket types.
constexpr int32_t SOCKET_TYPE_TCP = 0;
constexpr int32_t SOCKET_TYPE_UDP = 1;
constexpr int32_t SOCKET_TYPE_BLUETOOTH = 2; // never opened as such

/// Login states.
constexpr int32_t SOCKET_LOGIN_NONE = 0;
constexpr int32_t SOCKET_LOGIN_GREETED = 1;
constexpr int32_t SOCKET_LOGIN_LOGGED_IN = 2;
constexpr int32_t SOCKET_LOGIN_CLOSED = 3;

/// Receive buffer sizes: sockets made by the network_* built-ins, and
/// sockets accepted by a server.
constexpr int32_t SOCKET_RECEIVE_CAPACITY = 65536;
constexpr int32_t SOCKET_ACCEPTED_RECEIVE_CAPACITY = 4096;
/// Receive and send time-outs of a new socket, in milliseconds.
constexpr int32_t SOCKET_DEFAULT_TIMEOUT = 120;

/// What a receive call answers about the start of a packet.
enum SocketHeaderRead : int32_t
{
    SOCKET_HEADER_NOTHING = 0, // nothing waiting, or the read failed
    SOCKET_HEADER_READ = 1,    // a header (expected > 0) or the start of a raw chunk (expected -1)
    SOCKET_HEADER_PARTIAL = 2, // the first bytes of a header: kept until the rest arrives
    SOCKET_HEADER_REFUSED = 3, // a header announcing more than the limit: the connection was closed
};

/// Starts the socket layer; the callers run it while Networking.NetworkStarted is
/// clear and then set the flag. On failure logs "Error: Cant init winsock"
/// and work goes on.
void Network_StartWinsock();

/// Logs the text of the last socket error when it is one of the nineteen
/// codes of the table; any other code logs nothing.
void Network_LogSocketError();
/// The same for a given code.
void Network_LogSocketErrorCode(int32_t code);

/// Resolves a host: "localhost" is 127.0.0.1, dotted text is taken as
/// written, anything else is looked up (IPv4 answers only). None on
/// failure, with the resolver's code in Networking.NetworkLastError.
std::optional<NetAddress> Network_ResolveAddress(const char* host);
/// The dotted text of the resolved address as a new 16-byte engine block
/// (the caller frees it), or null.
char* Network_ResolveText(const char* host);
/// Writes "%d.%d.%d.%d" of the address into `text` (16 bytes).
void Network_FormatAddress(const NetAddress& address, char text[16]);

class qrSocket
{
public:
    /// A socket of `type` without handles or buffers: flags 0, both
    /// time-outs 120 ms; sets Networking.NetworkLastError to 0.
    explicit qrSocket(int32_t type);
    /// Closes what is still open.
    ~qrSocket();
    qrSocket(const qrSocket&) = delete;
    qrSocket& operator=(const qrSocket&) = delete;

    // -- Handles and options -----------------------------------------------

    /// A TCP handle unless the type is UDP; no options. Answers the handle.
    NetHandle CreateHandle();
    /// Prepares a listening socket: a handle by type when there is none
    /// (TCP: no delay, linger off), non-blocking, the stored time-outs.
    /// -1 for a type other than TCP or UDP or when the handle cannot be
    /// made; else 0 or the failing option's code.
    int32_t Open();
    /// Stores both time-outs and sets them on the handle; 0 or the failing
    /// result.
    int32_t SetTimeouts(int32_t receiveMilliseconds, int32_t sendMilliseconds);
    /// Binds the handle to any address (or 127.0.0.1 only, with
    /// `loopbackOnly`) and `port`; a failure logs "Can't bind port". 0 or -1.
    int32_t Bind(int32_t port, bool loopbackOnly = false);
    /// Listens; a failure logs "Can't listen to socket". 0 or -1.
    int32_t Listen(int32_t backlog);
    /// Accepts a waiting connection into the peer address; a failure logs
    /// the error's text. Answers the new handle or NET_NO_HANDLE.
    NetHandle Accept();

    // -- Transfer ------------------------------------------------------------

    /// Bytes waiting (0 when the question fails).
    int32_t Available();
    /// recv into `bytes` (at most `size`), with the socket's flags or-ed in.
    int32_t Read(void* bytes, int32_t size, int32_t flags);
    /// recvfrom: the count, and the sender's address text and port.
    int32_t ReadFrom(void* bytes, int32_t size, int32_t flags, char senderText[16], int32_t* senderPort);
    /// send: the count sent or -1.
    int32_t Write(const void* bytes, int32_t size);
    /// One datagram to host:port. The resolver's code when the host does not
    /// resolve (nothing sent); else 0 when all went, -2 on error, -3 when
    /// fewer bytes went.
    int32_t SendToAddress(const char* host, int32_t port, const void* bytes, int32_t size);
    /// One datagram to 255.255.255.255:port through the broadcast handle,
    /// made on first use (-1 when it cannot be); 0, -2 or -3 as above.
    int32_t Broadcast(int32_t port, const void* bytes, int32_t size);
    /// Shuts down and closes the main handle; -1 when there is none.
    int32_t Shutdown();
    /// Frees the buffers, then shuts down and closes both handles.
    void Close();

    /// Connects without a handshake (steps in the source): 0 connected or
    /// under way, -1 failed, or a resolver code.
    int32_t ConnectRaw(const char* host, int32_t port);

    // -- Connect and handshake (Networking_Handshake.cpp) --------------------

    /// Connects to a server of this engine: ConnectRaw, then the handshake,
    /// at once (blocking mode) or in the following polls (non-blocking
    /// mode, answering 0 at once). 0 connected or under way; -1 when the
    /// handshake failed (the handle is shut); else ConnectRaw's result.
    int32_t Connect(const char* host, int32_t port);
    /// A poll's progress of a non-blocking connect and its handshake; raises
    /// the connect-result event when it ends.
    void ConnectStep();
    /// ReadAvailable until it reads something or more than `milliseconds`
    /// passed, serving the socket table's servers between the attempts (so
    /// that a server of the same game can answer). Answers the last count.
    int32_t ReadWithTimeout(int32_t milliseconds, int32_t wanted);
    /// Reads what is waiting, at most `wanted` bytes, into the start of the
    /// receive buffer (grown when needed); answers the count read.
    int32_t ReadAvailable(int32_t wanted);

    // -- Framing and receiving (Networking_Packet.cpp) -----------------------

    /// Sends a framed packet: the header and the payload in one write from
    /// a staging area of their own. Answers what the write answered.
    int32_t SendPacket(const void* payload, int32_t size);
    /// The payload unchanged.
    int32_t SendRaw(const void* payload, int32_t size);
    /// One datagram, framed or raw: a negative code as it came, else the
    /// datagram's length.
    int32_t SendTo(const char* host, int32_t port, const void* payload, int32_t size, bool framed);
    /// Reads everything waiting on a TCP socket and hands every complete
    /// packet to the server's HandlePacket or, without one, to DeliverData.
    /// True when anything was read (a header included); false when nothing
    /// was, or when the connection was closed for announcing a packet above
    /// Networking.NetworkSettings.maxPacketBytes.
    bool ReceiveTcp(INetworkServer* server);
    /// Reads every waiting datagram of a UDP socket and delivers each.
    void ReceiveUdp();
    /// Raises the data event for `size` bytes (a framed packet whole, or a
    /// raw chunk or datagram).
    void DeliverData(int32_t size, const uint8_t* bytes);
    /// Reads the start of a packet into the receive buffer.
    SocketHeaderRead ReadHeader();

    /// Makes the receive buffer `capacity` bytes (at least 12).
    void AllocateReceiveBuffer(int32_t capacity);
    bool HasReceiveBuffer() const { return !receiveBuffer.empty(); }
    int32_t ReceiveCapacity() const { return static_cast<int32_t>(receiveBuffer.size()); }

    // -- The record ----------------------------------------------------------

    NetHandle handle = NET_NO_HANDLE;
    NetHandle broadcastHandle = NET_NO_HANDLE;
    int32_t type = SOCKET_TYPE_TCP;
    int32_t flags = 0;
    int32_t peerAddressLength = 0;
    NetAddress peerAddress;
    int32_t loginState = SOCKET_LOGIN_NONE;
    bool debugger = false;
    bool connectPending = false;
    bool handshakeWanted = false;
    bool handshaking = false;
    bool reliable = false;
    int32_t handshakeState = 0;
    uint64_t handshakeStart = 0;
    uint64_t connectStart = 0;
    IBuffer* debuggerReplyBuffer = nullptr; // owned
    std::vector<uint8_t> receiveBuffer;
    std::vector<uint8_t> eventCopy;
    int32_t id = -1;
    char addressText[16] = {};
    int32_t port = 0;
    int32_t receiveTimeout = SOCKET_DEFAULT_TIMEOUT;
    int32_t sendTimeout = SOCKET_DEFAULT_TIMEOUT;
    int32_t expected = 0; // 0 none, -1 a raw chunk, above 0 the packet's total size
    int32_t received = 0;
    /// Set when the socket is to be destroyed while its own work is on the
    /// stack: receiving stops delivering at once.
    bool closing = false;

private:
    // Hands a finished packet or chunk over and resets the counters.
    void HandOver(INetworkServer* server);

    bool m_receiving = false;
};
