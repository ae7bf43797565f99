/*
 * Implements the script built-ins that create sockets and servers, connect, send, resolve host
 * names and change network settings. Most of them set a default result, check their arguments,
 * turn ids into sockets or buffers, and overwrite the result only once the work is done, so an
 * early return answers the default. Pairs of built-ins that differ only in framing, handshake or
 * raw mode share one helper with a flag. Creating, connecting, broadcasting and resolving start
 * the network if needed; stream and datagram sends rely on a socket that already exists.
 */
#include "Files/Networking/Networking_Functions.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_CheckArgs.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Packet.h"
#include "Files/Networking/Networking_Server.h"
#include "Files/Networking/Networking_Socket.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <optional>

namespace {

void StartNetwork()
{
    // The flag makes later calls cheap and keeps the start-up from running a second time.
    if (!Networking.NetworkStarted) {
        Network_StartWinsock();
        Networking.NetworkStarted = true;
    }
}

int32_t Int(const ScriptValue* args, int index)
{
    // LooseInt takes the argument's position counted from 1 as well as its index from 0, so index
    // 0 is passed as 1 and 0.
    return LooseInt(index + 1, args, index);
}

void BluetoothCheck(int32_t type)
{
    // Only reports; the callers carry on with the type they were given.
    if (type == SOCKET_TYPE_BLUETOOTH)
        ReportError("Error: Bluetooth not yet implemented", false);
}

// A new socket of `type` with the built-ins' receive buffer, bound to
// `port` when one is given; its id, or -1.
int32_t CreateSocket(int32_t type, std::optional<int32_t> port)
{
    BluetoothCheck(type);
    // The slot is taken before the socket is made, so a full table leaves nothing to free.
    const int32_t id = SocketTable_Allocate();
    if (id < 0) {
        ReportError("Cannot allocate any more sockets", false);
        return -1;
    }
    auto* socket = new qrSocket(type);
    socket->AllocateReceiveBuffer(SOCKET_RECEIVE_CAPACITY);
    socket->id = id;
    SocketTable_Slot(id)->socket = socket;
    // A UDP socket gets its handle at once. Other types get one here only if a port is to be
    // bound.
    if (type == SOCKET_TYPE_UDP)
        socket->CreateHandle();
    // Tests whether a port was given, not its value, so port 0 still leads to a bind.
    if (port) {
        // A UDP socket already has its handle by now and must not get a second one.
        if (socket->handle == NET_NO_HANDLE)
            socket->CreateHandle();
        socket->Bind(*port); // a failure is only logged
    }
    return id;
}

void CreateServer(ScriptValue* result, int argc, ScriptValue* args, bool raw)
{
    // Stands for each refusal below; only a server that has started replaces it with an id.
    SetReal(result, -1.0);
    StartNetwork();
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    const int32_t type = Int(args, 0);
    const int32_t port = Int(args, 1);
    const int32_t maxClients = Int(args, 2);
    // Both limits are checked before a slot is taken, so a refused count leaves the table as it
    // was.
    if (maxClients > SERVER_MAX_CLIENTS) {
        char text[128];
        std::snprintf(text, sizeof text, "Maximum number of clients for server must be less than %d on this platform",
                      SERVER_MAX_CLIENTS);
        ReportError(text, false);
        return;
    }
    if (maxClients < 1) {
        ReportError("Maximum number of clients for server cannot be less than 1", false);
        return;
    }
    BluetoothCheck(type);
    const int32_t id = SocketTable_Allocate();
    if (id < 0) {
        ReportError("Cannot allocate anymore sockets", false);
        return;
    }
    auto* server = new ServerRecord(raw);
    // Started before it is put in its slot, so a server that fails to start is never found by id.
    // The failure path deletes the record and resets the slot, which would otherwise stay taken.
    if (server->Start(type, port, maxClients, false) != 0) {
        delete server;
        *SocketTable_Slot(id) = SocketTableSlot{};
        return;
    }
    // From here the table holds the only pointer to the record.
    SocketTable_Slot(id)->server = server;
    server->SetId(id);
    SetReal(result, id);
}

void Connect(ScriptValue* result, int argc, ScriptValue* args, bool handshake)
{
    SetReal(result, 0.0);
    StartNetwork();
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_STRING, VALUE_REAL}))
        return;
    qrSocket* socket = SocketTable_GetSocket(Int(args, 0));
    if (socket == nullptr) {
        ReportError("Illegal socket index", false);
        return;
    }
    // A string value may carry a null pointer, which is passed on as an empty host name.
    const char* host = args[1].str != nullptr ? args[1].str : "";
    const int32_t port = Int(args, 2);
    // The socket's own answer becomes the result, from the handshaking or the raw connect.
    SetReal(result, handshake ? socket->Connect(host, port) : socket->ConnectRaw(host, port));
}

// network_send_packet and network_send_raw.
void SendStream(ScriptValue* result, int argc, ScriptValue* args, bool framed)
{
    SetReal(result, -1.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    qrSocket* socket = SocketTable_SlotSocket(Int(args, 0));
    IBuffer* buffer = Buffer_Get(Int(args, 1));
    // An unknown socket or buffer answers -1 without a report.
    if (socket == nullptr || buffer == nullptr)
        return;
    // The size asked for by the script is fitted to the buffer before its data pointer is handed
    // out with it.
    const int32_t size = Network_ClampSendSize(buffer, Int(args, 2));
    SetReal(result, framed ? socket->SendPacket(buffer->GetData(), size) : socket->SendRaw(buffer->GetData(), size));
}

// network_send_udp and network_send_udp_raw.
void SendDatagram(ScriptValue* result, int argc, ScriptValue* args, bool framed)
{
    SetReal(result, -1.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_STRING, VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    const int32_t id = Int(args, 0);
    qrSocket* socket = SocketTable_SlotSocket(id);
    // The id is kept beside the pointer because the reliable send takes ids, while the direct send
    // takes the data itself.
    const int32_t bufferId = Int(args, 3);
    IBuffer* buffer = Buffer_Get(bufferId);
    if (socket == nullptr || buffer == nullptr)
        return;
    const char* host = args[1].str != nullptr ? args[1].str : "";
    const int32_t port = Int(args, 2);
    const int32_t size = Network_ClampSendSize(buffer, Int(args, 4));
    // A host that does not resolve gets nothing, and the answer is -1 (not
    // the resolver's code, which could pass for a length).
    std::optional<NetAddress> address = Network_ResolveAddress(host);
    if (!address)
        return;
    char dotted[16];
    Network_FormatAddress(*address, dotted);
    // Reliable delivery applies only to framed datagrams on a socket that has it switched on. A
    // raw datagram goes out directly even on a reliable socket.
    if (framed && socket->reliable) {
        SetReal(result, NetworkPollHooks.reliableSend(id, dotted, port, bufferId, size));
        return;
    }
    SetReal(result, socket->SendTo(dotted, port, buffer->GetData(), size, framed));
}

} // namespace

// Takes the arguments SendDatagram gives to reliableSend, looks both ids up again and makes one
// ordinary framed send, with no resending of its own. Answers -1 if either id names nothing.
int32_t NullNetworkPoll_ReliableSend(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size)
{
    qrSocket* socket = SocketTable_SlotSocket(socketId);
    IBuffer* data = Buffer_Get(buffer);
    if (socket == nullptr || data == nullptr)
        return -1;
    return socket->SendTo(host, port, data->GetData(), size, true);
}

void F_NetworkCreateSocket(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    StartNetwork();
    if (!Function_CheckArgs(argc, args, {VALUE_REAL}))
        return;
    // With no port the socket is left unbound.
    SetReal(result, CreateSocket(Int(args, 0), std::nullopt));
}

void F_NetworkCreateSocketExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    StartNetwork();
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL}))
        return;
    SetReal(result, CreateSocket(Int(args, 0), Int(args, 1)));
}

void F_NetworkCreateServer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CreateServer(result, argc, args, false);
}

void F_NetworkCreateServerRaw(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    CreateServer(result, argc, args, true);
}

void F_NetworkConnect(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Connect(result, argc, args, true);
}

void F_NetworkConnectRaw(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Connect(result, argc, args, false);
}

void F_NetworkSendPacket(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SendStream(result, argc, args, true);
}

void F_NetworkSendRaw(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SendStream(result, argc, args, false);
}

void F_NetworkSendBroadcast(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    StartNetwork();
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    IBuffer* buffer = Buffer_Get(Int(args, 2));
    // A bad buffer is reported, while a bad socket below gives a silent -1. With both wrong, the
    // buffer report is the one seen.
    if (buffer == nullptr) {
        ReportError("Illegal Buffer ID", false);
        return;
    }
    qrSocket* socket = SocketTable_SlotSocket(Int(args, 0));
    if (socket == nullptr)
        return;
    const int32_t size = Network_ClampSendSize(buffer, Int(args, 3));
    const int32_t sent = socket->Broadcast(Int(args, 1), buffer->GetData(), size);
    // Success answers the clamped payload size, not the count Broadcast returned: for a size of
    // 100, a return of 112 answers 100, while a return of -3 is passed on as -3.
    SetReal(result, sent < 0 ? sent : size);
}

void F_NetworkSendUdp(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SendDatagram(result, argc, args, true);
}

void F_NetworkSendUdpRaw(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SendDatagram(result, argc, args, false);
}

void F_NetworkResolve(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeString("");
    StartNetwork();
    if (!Function_CheckArgs(argc, args, {VALUE_STRING}))
        return;
    char* text = Network_ResolveText(args[0].str);
    // A failed lookup leaves the empty string set at the top.
    if (text == nullptr)
        return;
    // The result already holds that empty string, which must be released before it is overwritten.
    ReleaseValue(result);
    *result = MakeString(text);
    // The resolver's text is this function's to free, and only after the result has been made from
    // it.
    FreeMemory(text);
}

void F_NetworkReceivePacket(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    if (Buffer_Get(Int(args, 1)) == nullptr)
        ReportError("Illegal Buffer ID", false);
}

void F_NetworkDestroy(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, -1.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL}))
        return;
    Network_Destroy(Int(args, 0));
}

void F_NetworkSetTimeout(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    qrSocket* socket = SocketTable_SlotSocket(Int(args, 0));
    // An id without a socket leaves the answer at 0.
    if (socket != nullptr)
        SetReal(result, socket->SetTimeouts(Int(args, 1), Int(args, 2)));
}

void F_NetworkSetConfig(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetReal(result, 0.0);
    if (!Function_CheckArgs(argc, args, {VALUE_REAL, VALUE_REAL}))
        return;
    const double value = args[1].real;
    // A handled setting returns from inside the switch. Breaking out leads to the
    // unknown-parameter report and -1.
    switch (Int(args, 0)) {
    case 0:
        Networking.NetworkSettings.connectTimeout = LooseTruncated(2, args, 1);
        return;
    case 1:
        // The real is read as a truth value: 1 turns it on, 0.5 and below turn it off.
        Networking.NetworkSettings.nonBlockingConnect = value > 0.5;
        return;
    case 2:
    // Setting 2 switches reliable sending on for the socket named by the second argument, and
    // setting 3 switches it off.
    case 3: {
        // Only the ids of sockets: servers never use reliable UDP, and a
        // server's id is answered as an unknown parameter.
        const int32_t id = LooseInt(2, args, 1);
        // Servers are tested before sockets, so that a server's id reaches the report below.
        if (SocketTable_GetServer(id) != nullptr)
            break;
        // An id that yields no socket changes nothing and still answers 0.
        if (qrSocket* socket = SocketTable_GetSocket(id))
            socket->reliable = Int(args, 0) == 2;
        return;
    }
    default:
        break;
    }
    ReportError("network_set_config : unknown parameter", false);
    SetReal(result, -1.0);
}
