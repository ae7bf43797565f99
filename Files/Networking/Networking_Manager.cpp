#include "Files/Networking/Networking_Manager.h"

#include "Files/Networking/Networking_Handshake.h"
#include "Files/Networking/Networking_Reliable.h"
#include "Files/Networking/Networking_Socket.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Room/Room_Events.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Variable/Variable_Builtin.h"

#include <memory>
#include <vector>

NetworkPollHooksRecord NetworkPollHooks;
NetworkingState Networking;

void NullNetworkPoll_ConnectStep(qrSocket*) {}

void NullNetworkPoll_ReliableTick() {}

int32_t NullNetworkPoll_ReliableIncoming(qrSocket*, const uint8_t*, int32_t)
{
    return 0;
}

namespace {

SocketTableSlot g_slots[SOCKET_TABLE_SIZE];
// Nesting of polls (a wait inside an event may poll the servers again).
int32_t g_pollDepth = 0;
// Ids destroyed during a poll, closed once the outermost poll ends.
std::vector<int32_t> g_deferred;
// The Networking map, and the serial of the map it was when made: a script
// that destroyed it may since own a map under the same id, which may also
// have been given the same memory.
int32_t g_eventMap = -1;
uint64_t g_eventMapSerial = 0;

// Readiness of the standalone sockets, asked once per poll.
std::vector<NetPollEntry> g_readiness;
std::vector<int32_t> g_readinessSlot;

// The map for the next event, emptied (made on first use, and made again
// when a script destroyed it).
int32_t EventMap()
{
    CDS_Map* map = g_eventMap >= 0 ? DS_Map_Get(g_eventMap) : nullptr;
    if (map == nullptr || map->Serial() != g_eventMapSerial) {
        auto made = std::make_unique<CDS_Map>(8);
        g_eventMapSerial = made->Serial();
        g_eventMap = DsMapTable().Add(std::move(made));
    } else {
        DS_Map_ClearId(g_eventMap);
    }
    return g_eventMap;
}

// The socket whose address text and port an event of slot `id` carries.
const qrSocket* AddressSocket(int32_t id)
{
    SocketTableSlot* slot = SocketTable_Slot(id);
    if (slot == nullptr)
        return nullptr;
    if (slot->socket != nullptr)
        return slot->socket;
    return slot->server != nullptr ? slot->server->ListeningSocket() : nullptr;
}

void AddAddress(int32_t map, int32_t id)
{
    const qrSocket* socket = AddressSocket(id);
    DS_Map_AddString(map, "ip", socket != nullptr ? socket->addressText : "");
    DS_Map_AddInt(map, "port", socket != nullptr ? socket->port : 0);
}

// Runs other event 68 for every instance of every object listed for it;
// `always` runs it even while a room change is pending.
void RaiseNetworking(bool always)
{
    BuiltinRunState.asyncLoad = g_eventMap;
    HandleAsyncEvent(EVENT_OTHER_NETWORKING, always);
    BuiltinRunState.asyncLoad = -1;
}

bool Live(const SocketTableSlot& slot)
{
    return slot.inUse && !slot.destroyPending;
}

// A standalone socket the poll reads itself: no server, no client of one,
// a receive buffer, and no connect or handshake under way.
bool ReadByPoll(const SocketTableSlot& slot)
{
    const qrSocket* socket = slot.socket;
    return slot.server == nullptr && socket != nullptr && !slot.clientOfServer && socket->HasReceiveBuffer() &&
           !socket->connectPending && !socket->handshaking;
}

void DeleteSocket(qrSocket* socket)
{
    if (socket == nullptr)
        return;
    socket->Close();
    delete socket;
}

void DeleteServer(INetworkServer* server)
{
    if (server == nullptr)
        return;
    server->Close();
    delete server;
}

// The destruction itself (network_destroy outside a poll).
void DestroyNow(int32_t id)
{
    SocketTableSlot& slot = g_slots[id];
    slot.inUse = false;
    slot.clientOfServer = false;
    if (slot.server != nullptr) {
        INetworkServer* server = slot.server;
        for (SocketTableSlot& other : g_slots) {
            if (&other == &slot || !other.clientOfServer || other.socket == nullptr)
                continue;
            // Its socket stays open and is read by the poll from now on.
            if (server->RemoveClient(other.socket))
                other.clientOfServer = false;
        }
        DeleteServer(server);
    }
    if (slot.socket != nullptr) {
        qrSocket* socket = slot.socket;
        for (SocketTableSlot& other : g_slots)
            if (other.server != nullptr && &other != &slot)
                other.server->RemoveClient(socket);
        socket->Shutdown();
        socket->loginState = SOCKET_LOGIN_CLOSED;
        DeleteSocket(socket);
    }
    slot = SocketTableSlot{};
}

void RunDeferred()
{
    // Destroying may not raise events, but the list is taken first all the
    // same.
    std::vector<int32_t> ids;
    ids.swap(g_deferred);
    for (int32_t id : ids)
        if (g_slots[id].inUse)
            DestroyNow(id);
}

// Asks once which standalone sockets have something to read, so that an
// idle socket costs no call of its own.
void AskReadiness()
{
    g_readiness.clear();
    g_readinessSlot.clear();
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++) {
        const SocketTableSlot& slot = g_slots[id];
        if (!Live(slot) || !ReadByPoll(slot) || slot.socket->handle == NET_NO_HANDLE)
            continue;
        NetPollEntry entry;
        entry.handle = slot.socket->handle;
        entry.wantRead = true;
        g_readiness.push_back(entry);
        g_readinessSlot.push_back(id);
    }
    if (!g_readiness.empty() && NetHost_Poll(g_readiness.data(), static_cast<int32_t>(g_readiness.size()), 0) < 0) {
        // Without an answer every socket is read.
        for (NetPollEntry& entry : g_readiness)
            entry.readable = true;
    }
}

class PollScope
{
public:
    PollScope() { g_pollDepth++; }
    ~PollScope()
    {
        if (--g_pollDepth == 0)
            RunDeferred();
    }
    PollScope(const PollScope&) = delete;
    PollScope& operator=(const PollScope&) = delete;
};

} // namespace

void Networking_Reset()
{
    g_pollDepth = 0;
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++)
        Network_Destroy(id);
    for (SocketTableSlot& slot : g_slots)
        slot = SocketTableSlot{};
    g_deferred.clear();
    g_readiness.clear();
    g_readinessSlot.clear();
    g_eventMap = -1;
    g_eventMapSerial = 0;
    ReliableUdp_Reset();
    Networking = NetworkingState{};
}

void NetworkManager_Init()
{
    Networking_Reset();
    Network_InstallConnectStep();
    ReliableUdp_Install();
}

int32_t SocketTable_Allocate()
{
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++) {
        if (!g_slots[id].inUse) {
            g_slots[id] = SocketTableSlot{};
            g_slots[id].inUse = true;
            return id;
        }
    }
    return -1;
}

SocketTableSlot* SocketTable_Slot(int32_t id)
{
    return id >= 0 && id < SOCKET_TABLE_SIZE ? &g_slots[id] : nullptr;
}

qrSocket* SocketTable_GetSocket(int32_t id)
{
    SocketTableSlot* slot = SocketTable_Slot(id);
    return slot != nullptr && Live(*slot) ? slot->socket : nullptr;
}

INetworkServer* SocketTable_GetServer(int32_t id)
{
    SocketTableSlot* slot = SocketTable_Slot(id);
    return slot != nullptr && Live(*slot) ? slot->server : nullptr;
}

qrSocket* SocketTable_SlotSocket(int32_t id)
{
    if (qrSocket* socket = SocketTable_GetSocket(id))
        return socket;
    INetworkServer* server = SocketTable_GetServer(id);
    return server != nullptr ? server->ListeningSocket() : nullptr;
}

int32_t SocketTable_ReleaseSocket(qrSocket* socket)
{
    if (socket == nullptr)
        return -1;
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++) {
        SocketTableSlot& slot = g_slots[id];
        if (!slot.inUse || slot.socket != socket)
            continue;
        if (g_pollDepth > 0) {
            // Its work may be on the stack: it goes when the poll ends.
            if (!slot.destroyPending) {
                slot.destroyPending = true;
                socket->closing = true;
                g_deferred.push_back(id);
            }
            return id;
        }
        DeleteSocket(slot.socket);
        DeleteServer(slot.server);
        slot = SocketTableSlot{};
        return id;
    }
    return -1;
}

void Network_Destroy(int32_t id)
{
    SocketTableSlot* slot = SocketTable_Slot(id);
    if (slot == nullptr || !Live(*slot))
        return;
    if (g_pollDepth > 0) {
        slot->destroyPending = true;
        if (slot->socket != nullptr)
            slot->socket->closing = true;
        if (slot->server != nullptr && slot->server->ListeningSocket() != nullptr)
            slot->server->ListeningSocket()->closing = true;
        g_deferred.push_back(id);
        return;
    }
    DestroyNow(id);
}

void NetworkManager_Poll()
{
    PollScope scope;
    AskReadiness();
    size_t next = 0;
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++) {
        SocketTableSlot& slot = g_slots[id];
        if (!Live(slot))
            continue;
        if (slot.socket != nullptr) {
            NetworkPollHooks.connectStep(slot.socket);
            if (!Live(slot))
                continue;
        }
        if (slot.server != nullptr) {
            slot.server->Poll();
            continue;
        }
        if (!ReadByPoll(slot))
            continue;
        qrSocket* socket = slot.socket;
        // Only sockets the readiness question found readable have anything
        // to read; one made or replaced since then waits for the next step.
        while (next < g_readinessSlot.size() && g_readinessSlot[next] < id)
            next++;
        if (next >= g_readinessSlot.size() || g_readinessSlot[next] != id || g_readiness[next].handle != socket->handle)
            continue;
        const NetPollEntry& ready = g_readiness[next];
        if (!ready.readable && !ready.failed)
            continue;
        if (socket->type == SOCKET_TYPE_TCP)
            socket->ReceiveTcp(nullptr);
        else if (socket->type == SOCKET_TYPE_UDP)
            socket->ReceiveUdp();
    }
    NetworkPollHooks.reliableTick();
}

void NetworkManager_PollServers()
{
    PollScope scope;
    for (SocketTableSlot& slot : g_slots)
        if (Live(slot) && slot.server != nullptr)
            slot.server->Poll();
}

void NetworkManager_CloseAll()
{
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++)
        Network_Destroy(id);
    ReliableUdp_Clear();
}

void NetworkEvent_Connection(int32_t serverId, int32_t socketId, int32_t eventPort, const char* address, bool connected)
{
    const int32_t map = EventMap();
    DS_Map_AddInt(map, "type", connected ? NETWORK_EVENT_CONNECT : NETWORK_EVENT_DISCONNECT);
    DS_Map_AddInt(map, "id", serverId);
    DS_Map_AddInt(map, "socket", socketId);
    DS_Map_AddInt(map, "port", eventPort);
    DS_Map_AddString(map, "ip", address != nullptr ? address : "");
    RaiseNetworking(false);
}

void NetworkEvent_ConnectResult(int32_t socketId, bool succeeded)
{
    const int32_t map = EventMap();
    DS_Map_AddInt(map, "type", NETWORK_EVENT_CONNECT_RESULT);
    DS_Map_AddInt(map, "socket", socketId);
    DS_Map_AddInt(map, "succeeded", succeeded ? 1 : 0);
    AddAddress(map, socketId);
    RaiseNetworking(false);
}

void NetworkEvent_Data(int32_t id, int32_t buffer, int32_t size)
{
    // A socket a script destroyed during this poll says nothing more.
    SocketTableSlot* slot = SocketTable_Slot(id);
    if (slot != nullptr && slot->inUse && slot->destroyPending)
        return;
    const int32_t map = EventMap();
    DS_Map_AddInt(map, "type", NETWORK_EVENT_DATA);
    DS_Map_AddInt(map, "id", id);
    DS_Map_AddInt(map, "buffer", buffer);
    DS_Map_AddInt(map, "size", size);
    AddAddress(map, id);
    RaiseNetworking(true);
}

int32_t NetworkManager_EventMap()
{
    return g_eventMap;
}
