// The networking manager: the socket table whose index is every socket and
// server id scripts see, the poll of all of them once per step, and the
// asynchronous event Networking (other event 68) with its async_load map.
// It also closes everything at shutdown.
//
// Events are raised during the poll, in the order the work happens. A
// script may destroy a socket or server from inside an event: while a poll
// is running the destruction is deferred until the poll has left that
// work (the id reads as free at once, and that socket raises no further
// event), so no loop keeps a socket that was deleted under it.
#pragma once

#include <cstdint>

class qrSocket;

/// The other-event number of the Networking event.
constexpr int32_t EVENT_OTHER_NETWORKING = 68;
/// Slots of the socket table (ids 0 .. 1023).
constexpr int32_t SOCKET_TABLE_SIZE = 1024;

/// Networking event types ("type" key).
constexpr int32_t NETWORK_EVENT_CONNECT = 1;
constexpr int32_t NETWORK_EVENT_DISCONNECT = 2;
constexpr int32_t NETWORK_EVENT_DATA = 3;
constexpr int32_t NETWORK_EVENT_CONNECT_RESULT = 4;

/// A server as the socket table and the poll see it: its listening socket,
/// its per-step work and its clients.
class INetworkServer
{
public:
    virtual ~INetworkServer() = default;
    /// The listening socket ("ip" and "port" of events raised for the
    /// server's slot come from it).
    virtual qrSocket* ListeningSocket() = 0;
    /// One pass: accepting, logging in, receiving from the clients.
    virtual void Poll() = 0;
    /// A complete packet or raw chunk read from one of its clients.
    virtual void HandlePacket(qrSocket* client, const uint8_t* bytes, int32_t size) = 0;
    /// Forgets `socket` when it is one of its clients (one client fewer);
    /// true when it was.
    virtual bool RemoveClient(qrSocket* socket) = 0;
    /// Closes the listening socket and what the server still owns; the
    /// table deletes the server afterwards.
    virtual void Close() = 0;
};

// Without the client connect and reliable UDP: no connect steps, no
// acknowledgements, every datagram delivered whole (payload at 0), and a
// datagram sent framed as on any socket.
void NullNetworkPoll_ConnectStep(qrSocket* socket);
void NullNetworkPoll_ReliableTick();
int32_t NullNetworkPoll_ReliableIncoming(qrSocket* socket, const uint8_t* bytes, int32_t size);
int32_t NullNetworkPoll_ReliableSend(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size);

/// Work that the client connect and reliable UDP add to the poll; a record
/// starts with the null routines above.
struct NetworkPollHooksRecord
{
    /// A socket's connect and handshake progress (for every socket slot).
    void (*connectStep)(qrSocket* socket) = NullNetworkPoll_ConnectStep;
    /// Reliable UDP's acknowledgements and resends, after the slots.
    void (*reliableTick)() = NullNetworkPoll_ReliableTick;
    /// A datagram that reached a socket with reliable UDP on: where its
    /// payload starts, or -1 to drop it. Without it the whole datagram is
    /// delivered.
    int32_t (*reliableIncoming)(qrSocket* socket, const uint8_t* bytes,
                                int32_t size) = NullNetworkPoll_ReliableIncoming;
    /// network_send_udp on a socket with reliable UDP on: sends the first
    /// `size` bytes of buffer `buffer` to host:port and answers the send's
    /// result. Without it the datagram goes framed, as on any socket.
    int32_t (*reliableSend)(int32_t socketId, const char* host, int32_t port, int32_t buffer,
                            int32_t size) = NullNetworkPoll_ReliableSend;
};
extern NetworkPollHooksRecord NetworkPollHooks;

/// One slot of the socket table.
struct SocketTableSlot
{
    bool inUse = false;
    bool clientOfServer = false;      // accepted by a server and still read by it
    qrSocket* socket = nullptr;       // owned; sockets and accepted clients
    INetworkServer* server = nullptr; // owned; servers
    bool destroyPending = false;      // destroyed by a script during the poll
};

/// Resets the subsystem (Networking_Reset) and installs the connect step
/// and reliable UDP (start-up). The step's poll (StepServices.pollNetwork)
/// is the wiring's (Linux_Wiring.cpp).
void NetworkManager_Init();

/// The first free slot, marked in use with nothing in it; -1 when all are
/// taken.
int32_t SocketTable_Allocate();
/// The slot of `id`, or null outside 0..1023.
SocketTableSlot* SocketTable_Slot(int32_t id);
/// The socket of an id in use (null for servers, free ids and ids whose
/// destruction is pending).
qrSocket* SocketTable_GetSocket(int32_t id);
/// The server of an id in use, as above.
INetworkServer* SocketTable_GetServer(int32_t id);
/// The socket a slot in use sends with: its own, or its server's listening
/// socket (null otherwise).
qrSocket* SocketTable_SlotSocket(int32_t id);
/// Finds the in-use slot holding `socket`, closes and deletes its socket
/// and server, empties it and answers its index (-1 when none).
int32_t SocketTable_ReleaseSocket(qrSocket* socket);

/// network_destroy: closes the socket or server of `id` and frees the id;
/// ids outside 0..1023 and free slots do nothing. Raises no event.
void Network_Destroy(int32_t id);

/// The step's poll of every slot, then reliable UDP's tick.
void NetworkManager_Poll();
/// One pass of every server in the table (for waits inside a connect).
void NetworkManager_PollServers();
/// Shutdown: Network_Destroy for every id; reliable UDP forgets its peers
/// and queued packets.
void NetworkManager_CloseAll();

/// Raise the Networking event for every instance that answers it.
/// Connect, disconnect and connect-result events run nothing while a room
/// change is pending; data events always run.
void NetworkEvent_Connection(int32_t serverId, int32_t socketId, int32_t port, const char* address, bool connected);
void NetworkEvent_ConnectResult(int32_t socketId, bool succeeded);
/// `buffer` is -1 for an empty payload.
void NetworkEvent_Data(int32_t id, int32_t buffer, int32_t size);

/// The Networking map's id (-1 until the first event).
int32_t NetworkManager_EventMap();
