// Servers (network_create_server, network_create_server_raw): a TCP or UDP
// server on a port, given one pass by every poll of the socket table. A TCP
// server accepts clients, greets them, checks their answers (Networking_
// Handshake.h), receives their packets and notices when they leave; a UDP
// server receives datagrams. Accepted clients are sockets of the table
// with ids of their own, read only by their server. A raw server neither
// greets nor checks: its clients count as logged in when accepted. A
// server opened with the debugger flag carries the remote debugger's
// connection instead (NetworkDebuggerHooks).
#pragma once

#include "Files/Networking/Networking_Manager.h"
#include "Host/Network/Network_Host.h"

#include <cstdint>
#include <vector>

class qrSocket;

/// Sockets a client set holds at most.
constexpr int32_t CLIENT_SET_CAPACITY = 1024;
/// Most clients a script may ask a server for, and the default.
constexpr int32_t SERVER_MAX_CLIENTS = 1014;
/// A server's receive buffer (UDP datagrams land there).
constexpr int32_t SERVER_RECEIVE_CAPACITY = 65536;
/// The reply buffer of a debugger client and of a UDP listening socket.
constexpr int32_t SERVER_DEBUGGER_BUFFER_SIZE = 131072;
/// The longest a server's pass waits for readiness, in microseconds.
constexpr int64_t SERVER_POLL_WAIT_MICROSECONDS = 100;
/// Connections one pass of a TCP server takes from its queue at most,
/// refused ones included: a burst of peers is served within a step, and a
/// flood cannot hold the step.
constexpr int32_t SERVER_ACCEPTS_PER_PASS = 128;

// Without the debugger link a debugger client's comings, goings and
// packets are ignored.
void NullNetworkDebugger_Client(qrSocket* socket);
void NullNetworkDebugger_Packet(qrSocket* socket, const uint8_t* bytes, int32_t size);

/// What the remote-debugger link does with a debugger server's client; a
/// record starts with the null routines above.
struct NetworkDebuggerHooksRecord
{
    /// The client logged in: the debugger connection starts.
    void (*connected)(qrSocket* socket) = NullNetworkDebugger_Client;
    /// The client left: breakpoints cleared, the game resumed, the
    /// connection over.
    void (*disconnected)(qrSocket* socket) = NullNetworkDebugger_Client;
    /// A debugger packet (its header first); the socket's reply buffer was
    /// rewound to its start.
    void (*packet)(qrSocket* socket, const uint8_t* bytes, int32_t size) = NullNetworkDebugger_Packet;
};
extern NetworkDebuggerHooksRecord NetworkDebuggerHooks;

/// A server's sockets: 1,024 places, the first empty one taken by each new
/// socket.
class ClientSet
{
public:
    /// Puts `socket` into the first empty place; false when none is empty
    /// or it is there already.
    bool Add(qrSocket* socket);
    /// Empties the place of `socket`; true when it was there.
    bool Remove(qrSocket* socket);
    bool Contains(const qrSocket* socket) const;
    /// The socket in place `index` (null when empty).
    qrSocket* At(int32_t index) const { return m_sockets[index]; }

private:
    qrSocket* m_sockets[CLIENT_SET_CAPACITY] = {};
};

class ServerRecord final : public INetworkServer
{
public:
    /// A server that is not started yet; `raw` for network_create_server_raw.
    explicit ServerRecord(bool raw);
    ~ServerRecord() override;
    ServerRecord(const ServerRecord&) = delete;
    ServerRecord& operator=(const ServerRecord&) = delete;

    /// Opens the listening socket of `type` (0 TCP, 1 UDP) on any address
    /// (127.0.0.1 only for a debugger server) and `port`, for at most `maxClients` clients. 0, or a negative
    /// result after logging (the caller then deletes the record).
    int32_t Start(int32_t type, int32_t port, int32_t maxClients, bool debugger);
    /// The server's id, written into its listening socket too.
    void SetId(int32_t id);

    qrSocket* ListeningSocket() override { return m_listening; }
    void Poll() override;
    void HandlePacket(qrSocket* client, const uint8_t* bytes, int32_t size) override;
    bool RemoveClient(qrSocket* socket) override;
    void Close() override;

    int32_t Id() const { return m_id; }
    int32_t Type() const { return m_type; }
    bool Raw() const { return m_raw; }
    int32_t MaxClients() const { return m_maxClients; }
    /// Clients accepted and not gone.
    int32_t Clients() const { return m_clients; }

private:
    void ProcessTcp();
    void ProcessUdp();
    // Takes the waiting connections, up to SERVER_ACCEPTS_PER_PASS.
    void AcceptClients();
    // Takes one waiting connection: a client, or a refusal past the
    // limit. False when none could be taken.
    bool AcceptClient();
    void ServeClient(qrSocket* client);
    // Logs "Client Refused", sends "KV:BYE", shuts and deletes `socket`.
    void Refuse(qrSocket* socket);
    // Deletes the debugger sockets that left during the pass.
    void DeleteGone();

    qrSocket* m_listening = nullptr;
    ClientSet m_master;
    std::vector<uint8_t> m_receive;
    std::vector<NetPollEntry> m_ready;     // the pass's readiness question
    std::vector<qrSocket*> m_readySockets; // and the socket of each entry
    std::vector<int32_t> m_readyPlaces;    // and its place in the set
    std::vector<qrSocket*> m_gone;         // debugger sockets to delete
    int32_t m_id = -1;
    bool m_raw = false;
    int32_t m_type = 0;
    int32_t m_maxClients = SERVER_MAX_CLIENTS;
    int32_t m_clients = 0;
};
