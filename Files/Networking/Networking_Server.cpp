/*
 * Runs one pass of work per Poll for a TCP or UDP server. A TCP pass asks which sockets of the
 * client set are readable, takes new connections through the listening socket and lets readable
 * clients receive; HandlePacket then judges each packet by the client's login state. A UDP pass
 * reads datagrams on the listening socket and feeds them to the same HandlePacket. Start must
 * succeed before Poll does anything. Events may run scripts that close the server or drop clients,
 * so the loops look at the shared client set and listening socket again before each use.
 */
#include "Files/Networking/Networking_Server.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Console.h"
#include "Files/Networking/Networking_Handshake.h"
#include "Files/Networking/Networking_Packet.h"
#include "Files/Networking/Networking_Socket.h"

#include <cstring>

// Called through without a null test, so whoever replaces an entry must put a real function there.
NetworkDebuggerHooksRecord NetworkDebuggerHooks;

void NullNetworkDebugger_Client(qrSocket*) {}

void NullNetworkDebugger_Packet(qrSocket*, const uint8_t*, int32_t) {}

namespace {

// Datagrams one pass of a UDP server reads at most: a flood cannot hold
// the step.
constexpr int32_t UDP_DATAGRAMS_PER_PASS = 1024;
constexpr int32_t UDP_BUFFER_GROWTH = 32768;

// The caller hands the buffer to a socket's debuggerReplyBuffer, which the socket deletes in its
// Close.
IBuffer* NewReplyBuffer()
{
    return new Buffer_Standard(SERVER_DEBUGGER_BUFFER_SIZE, BUFFER_GROW, 1);
}

// Makes a single write and does not repeat it: a short count and a negative error code both fall
// below `size` and are logged alike.
void SendAll(qrSocket* socket, const uint8_t* bytes, int32_t size)
{
    if (socket->Write(bytes, size) < size)
        DebugConsole->Output("send error\n");
}

// The length is tested first, so that both four-byte words lie inside the packet before they are
// read.
bool IsDebugPacket(const uint8_t* bytes, int32_t size)
{
    return size >= 8 && Network_ReadWord(bytes) == DEBUG_PACKET_MAGIC &&
           Network_ReadWord(bytes + 4) == DEBUG_PACKET_HEADER_WORD;
}

} // namespace

// Refusing a socket that is already present keeps it to one place, which matters because Remove
// empties only the first match. Places never shift when another socket leaves, and ProcessTcp
// relies on that when it compares a place with the socket it saw there earlier.
bool ClientSet::Add(qrSocket* socket)
{
    if (Contains(socket))
        return false;
    for (qrSocket*& place : m_sockets) {
        if (place == nullptr) {
            place = socket;
            return true;
        }
    }
    return false;
}

bool ClientSet::Remove(qrSocket* socket)
{
    for (qrSocket*& place : m_sockets) {
        if (place == socket) {
            place = nullptr;
            return true;
        }
    }
    return false;
}

bool ClientSet::Contains(const qrSocket* socket) const
{
    for (const qrSocket* place : m_sockets)
        if (place == socket)
            return true;
    return false;
}

ServerRecord::ServerRecord(bool raw) : m_receive(SERVER_RECEIVE_CAPACITY), m_raw(raw)
{
    if (!Networking.NetworkStarted) {
        Network_StartWinsock();
        Networking.NetworkStarted = true;
    }
}

ServerRecord::~ServerRecord()
{
    Close();
}

// m_listening is set only after every step has succeeded. A failure deletes the local socket,
// whose destructor closes its handle, and leaves the record without a listening socket, so Poll
// returns at once. The result of Open is not looked at; the handle tells whether there is a socket
// to go on with.
int32_t ServerRecord::Start(int32_t type, int32_t port, int32_t maxClients, bool debugger)
{
    m_type = type;
    m_maxClients = maxClients;
    if (type != SOCKET_TYPE_TCP && type != SOCKET_TYPE_UDP)
        return -1;
    auto* listening = new qrSocket(type);
    listening->debugger = debugger;
    listening->Open();
    if (listening->handle == NET_NO_HANDLE) {
        DebugConsole->Output("Error: Can't open main server socket\n");
        delete listening;
        return -1;
    }
    // A port whose last connections are still winding down can be listened
    // on again at once (as it can where this engine began).
    if (type == SOCKET_TYPE_TCP)
        NetHost_SetReuseAddress(listening->handle, true);
    // The debugger's server is reached from this machine only.
    int32_t result = listening->Bind(port, debugger);
    if (result < 0) {
        DebugConsole->Output("cannot bind port \n");
        delete listening;
        return result;
    }
    if (type == SOCKET_TYPE_TCP) {
        // The system's longest queue: peers that connect together wait
        // in it for the next pass instead of having their connections
        // dropped and sent again a second later.
        result = listening->Listen(NetHost_SystemBacklog());
        if (result < 0) {
            DebugConsole->Output("cannot listen on selected port\n");
            delete listening;
            return result;
        }
    } else {
        listening->debuggerReplyBuffer = NewReplyBuffer();
    }
    m_listening = listening;
    m_listening->port = port;
    // The listening socket takes a place in the set like a client, so one readiness question
    // covers both, but it is not counted in m_clients.
    m_master.Add(m_listening);
    return 0;
}

// Call it after Start: Start does not copy m_id into the listening socket, so an id set earlier
// would reach only the record.
void ServerRecord::SetId(int32_t id)
{
    m_id = id;
    if (m_listening != nullptr)
        m_listening->id = id;
}

void ServerRecord::Poll()
{
    if (m_listening == nullptr || m_listening->closing)
        return;
    if (m_type == SOCKET_TYPE_UDP)
        ProcessUdp();
    else
        ProcessTcp();
    // Runs once the pass has returned, when no receive of a departed debugger client is on the
    // stack any more.
    DeleteGone();
}

// The null test has to come before Remove: an empty place holds null, so Remove(nullptr) would
// find one, answer true and lower the client count for nobody. The socket itself is neither closed
// nor deleted here; that stays with the caller.
bool ServerRecord::RemoveClient(qrSocket* socket)
{
    if (socket == nullptr || socket == m_listening || !m_master.Remove(socket))
        return false;
    m_clients--;
    return true;
}

// May run twice, as the destructor calls it again: the second run finds no listening socket and no
// debugger client. A socket in m_gone has already left the set, so the loop and DeleteGone cannot
// delete the same one.
void ServerRecord::Close()
{
    // Clients with ids of their own stay in their slots; debugger clients
    // have no slot, so they go with their server.
    for (int32_t place = 0; place < CLIENT_SET_CAPACITY; place++) {
        qrSocket* socket = m_master.At(place);
        if (socket != nullptr && socket != m_listening && socket->debugger) {
            m_master.Remove(socket);
            delete socket;
        }
    }
    DeleteGone();
    if (m_listening != nullptr) {
        m_master.Remove(m_listening);
        delete m_listening;
        m_listening = nullptr;
    }
    std::vector<uint8_t>().swap(m_receive);
}

void ServerRecord::DeleteGone()
{
    for (qrSocket* socket : m_gone)
        delete socket;
    m_gone.clear();
}

// The three vectors run in parallel: entry i of the question belongs to socket i and to place i of
// the set. They are members, so their storage is reused from pass to pass.
void ServerRecord::ProcessTcp()
{
    // The readiness question is asked of a copy of the set, so that the
    // pass may change the set itself.
    m_ready.clear();
    m_readySockets.clear();
    m_readyPlaces.clear();
    for (int32_t place = 0; place < CLIENT_SET_CAPACITY; place++) {
        qrSocket* socket = m_master.At(place);
        if (socket == nullptr || socket->handle == NET_NO_HANDLE)
            continue;
        NetPollEntry entry;
        entry.handle = socket->handle;
        entry.wantRead = true;
        m_ready.push_back(entry);
        m_readySockets.push_back(socket);
        m_readyPlaces.push_back(place);
    }
    const int32_t ready =
        NetHost_Poll(m_ready.data(), static_cast<int32_t>(m_ready.size()), SERVER_POLL_WAIT_MICROSECONDS);
    if (ready == 0)
        return;
    if (ready < 0) {
        Network_LogSocketError();
        return;
    }
    for (size_t i = 0; i < m_ready.size(); i++) {
        if (m_listening == nullptr || m_listening->closing)
            return; // a script destroyed the server during an event
        // A failed socket is served as well as a readable one, so that its receive can notice that
        // the connection is over.
        if (!m_ready[i].readable && !m_ready[i].failed)
            continue;
        // Served only while the same socket is still in its place.
        qrSocket* socket = m_readySockets[i];
        // The place is compared first and the socket's handle read only if it matches, because an
        // event earlier in this pass may have deleted the socket. The handle test catches a socket
        // that stayed but was closed or reconnected meanwhile.
        if (m_master.At(m_readyPlaces[i]) != socket || socket->handle != m_ready[i].handle)
            continue;
        if (socket == m_listening)
            AcceptClients();
        else
            ServeClient(socket);
    }
}

void ServerRecord::Refuse(qrSocket* socket)
{
    DebugConsole->Output("Client Refused: %s\n", socket->addressText);
    SendAll(socket, HANDSHAKE_REFUSAL, HANDSHAKE_REFUSAL_SIZE);
    socket->Shutdown();
    delete socket;
}

void ServerRecord::AcceptClients()
{
    for (int32_t taken = 0; taken < SERVER_ACCEPTS_PER_PASS; taken++) {
        if (m_listening == nullptr || m_listening->closing)
            return; // a script destroyed the server during an event
        // The pass's question found the first connection; each further one
        // is asked for, so that an empty queue is not logged as a failure.
        if (taken > 0) {
            NetPollEntry entry;
            entry.handle = m_listening->handle;
            entry.wantRead = true;
            if (NetHost_Poll(&entry, 1, 0) <= 0 || !entry.readable)
                return;
        }
        if (!AcceptClient())
            return;
    }
}

// A refusal also answers true, since a connection was taken and the next may be waiting. Only a
// failed accept ends the caller's loop.
bool ServerRecord::AcceptClient()
{
    const NetHandle accepted = m_listening->Accept();
    if (accepted == NET_NO_HANDLE)
        return false;
    // Accepted handles behave as the listening one does: non-blocking.
    NetHost_SetNonBlocking(accepted, true);
    auto* client = new qrSocket(m_type);
    client->handle = accepted;
    client->AllocateReceiveBuffer(SOCKET_ACCEPTED_RECEIVE_CAPACITY);
    Network_FormatAddress(m_listening->peerAddress, client->addressText);
    // The limit is tested after accepting, because the peer can be told of the refusal only over
    // an open connection. With m_maxClients 2 and two clients present, the third is accepted, sent
    // the refusal and deleted.
    if (m_clients >= m_maxClients) {
        Refuse(client);
        return true;
    }
    // Stays -1 for a debugger client, which gets no table slot; the connection line then logs
    // Client(-1).
    int32_t slotId = -1;
    if (m_listening->debugger) {
        client->debugger = true;
    } else {
        slotId = SocketTable_Allocate();
        if (slotId < 0) {
            Refuse(client);
            return true;
        }
        SocketTableSlot* slot = SocketTable_Slot(slotId);
        slot->clientOfServer = true;
        slot->socket = client;
    }
    m_clients++;
    m_master.Add(client);
    DebugConsole->Output("Client(%d) Connected: %s\n", slotId, client->addressText);
    client->port = m_listening->port;
    // A greeted client raises no connection event yet; HandlePacket raises it once the answer has
    // been checked. A raw client gets its event at the end of this method, after its id is set,
    // because the event passes that id on.
    if (!m_raw) {
        client->loginState = SOCKET_LOGIN_GREETED;
        if (client->Write(HANDSHAKE_GREETING, HANDSHAKE_GREETING_SIZE) < HANDSHAKE_GREETING_SIZE) {
            // Nothing more is read from it; it keeps its slot (and counts
            // as a client) until a script destroys it.
            m_master.Remove(client);
            DebugConsole->Output("send error\n");
        }
    }
    if (client->debugger)
        client->debuggerReplyBuffer = NewReplyBuffer();
    if (slotId >= 0)
        client->id = slotId;
    if (m_raw) {
        client->loginState = SOCKET_LOGIN_LOGGED_IN;
        NetworkEvent_Connection(m_id, client->id, client->port, client->addressText, true);
    }
    return true;
}

void ServerRecord::ServeClient(qrSocket* client)
{
    if (client->ReceiveTcp(this) || client->closing)
        return;
    // Nothing to read from a readable socket: the peer closed.
    DebugConsole->Output("Client(%d) Disconnected: %s\n", client->id, client->addressText);
    // Port, address and login state are copied before the socket is shut and released, so the
    // event at the end does not read from a socket that may be gone.
    const int32_t port = client->port;
    char text[16];
    std::memcpy(text, client->addressText, sizeof text);
    const int32_t loginState = client->loginState;
    if (client->debugger)
        NetworkDebuggerHooks.disconnected(client);
    m_clients--;
    m_master.Remove(client);
    client->Shutdown();
    client->loginState = SOCKET_LOGIN_CLOSED;
    if (client->debugger) {
        // No slot owns a debugger client, so the server has to delete it, at the end of the pass.
        m_gone.push_back(client);
        return;
    }
    const int32_t released = SocketTable_ReleaseSocket(client);
    // Clients that left before finishing the handshake had no connection event, so they get no
    // disconnection event either.
    if (loginState >= SOCKET_LOGIN_LOGGED_IN)
        NetworkEvent_Connection(m_id, released, port, text, false);
}

// The first packet of a greeted client is taken as its handshake answer and is never delivered as
// data. Later packets go to the debugger hook or to DeliverData.
void ServerRecord::HandlePacket(qrSocket* client, const uint8_t* bytes, int32_t size)
{
    if (client->loginState == SOCKET_LOGIN_GREETED) {
        if (!Handshake_IsAnswer(bytes, size)) {
            DebugConsole->Output("ERROR: login failed\n");
            RemoveClient(client);
            if (client->debugger) {
                client->Shutdown();
                client->closing = true; // its receive is on the stack
                m_gone.push_back(client);
            } else {
                SocketTable_ReleaseSocket(client);
            }
            return;
        }
        uint8_t reply[HANDSHAKE_REPLY_SIZE];
        Handshake_WriteReply(reply);
        client->Write(reply, HANDSHAKE_REPLY_SIZE);
        client->loginState = SOCKET_LOGIN_LOGGED_IN;
        if (client->debugger) {
            NetworkDebuggerHooks.connected(client);
        } else {
            NetworkEvent_Connection(m_id, client->id, client->port, client->addressText, true);
        }
        return;
    }
    // Applies to TCP only: the listening socket of a UDP server stands in for all its senders and
    // goes through no login.
    if (m_type == SOCKET_TYPE_TCP && client->loginState != SOCKET_LOGIN_LOGGED_IN)
        return;
    if (client->debugger && IsDebugPacket(bytes, size)) {
        if (client->debuggerReplyBuffer != nullptr)
            client->debuggerReplyBuffer->Seek(BUFFER_SEEK_START, 0);
        NetworkDebuggerHooks.packet(client, bytes, size);
        return;
    }
    client->DeliverData(size, bytes);
}

void ServerRecord::ProcessUdp()
{
    NetPollEntry entry;
    entry.handle = m_listening->handle;
    entry.wantRead = true;
    if (NetHost_Poll(&entry, 1, SERVER_POLL_WAIT_MICROSECONDS) <= 0 || (!entry.readable && !entry.failed))
        return;
    // Discarded empty datagrams count towards the limit too, so a stream of them also ends the
    // pass.
    for (int32_t datagrams = 0; datagrams < UDP_DATAGRAMS_PER_PASS; datagrams++) {
        if (m_listening == nullptr || m_listening->closing)
            return;
        const int32_t waiting = m_listening->Available();
        // Zero waiting bytes can mean an empty queue or an empty datagram at its head. The latter
        // is removed and the loop goes on, as it would otherwise hide the datagrams behind it.
        if (waiting <= 0) {
            if (NetHost_DiscardEmptyDatagram(m_listening->handle))
                continue;
            return;
        }
        // Grows before reading, so that the datagram is not cut off. From 65536 bytes, 70000
        // waiting bytes need one step, to 98304. The buffer keeps its new size until Close.
        while (waiting > static_cast<int32_t>(m_receive.size()))
            m_receive.resize(m_receive.size() + UDP_BUFFER_GROWTH);
        char sender[16] = {};
        int32_t senderPort = 0;
        const int32_t count =
            m_listening->ReadFrom(m_receive.data(), static_cast<int32_t>(m_receive.size()), 0, sender, &senderPort);
        if (count <= 0)
            return;
        // DeliverData gets only the socket and the bytes, so the sender travels in the listening
        // socket's fields. From the first datagram on, its port is the last sender's and no longer
        // the bound one.
        std::memcpy(m_listening->addressText, sender, sizeof sender);
        m_listening->port = senderPort;
        HandlePacket(m_listening, m_receive.data(), count);
    }
}
