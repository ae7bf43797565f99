// The sixteen network_* built-ins: the scripts' whole interface to sockets
// and servers. Each checks its argument count and kinds first ("Illegal
// argument count", "Illegal argument type", non-fatal) and then keeps its
// initial result; ids are socket-table indexes (Networking_Manager.h), and
// a slot's socket is the socket in it or, for a server, its listening
// socket.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// network_create_socket(type): a new socket (0 TCP, 1 UDP); its id or -1.
void F_NetworkCreateSocket(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_create_socket_ext(type, port): the same, bound to the port.
void F_NetworkCreateSocketExt(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_create_server(type, port, maximum clients): its id or -1.
void F_NetworkCreateServer(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_create_server_raw(type, port, maximum clients): a server
/// without greeting or login.
void F_NetworkCreateServerRaw(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_connect(socket, host, port): 0 connected or under way, -1
/// failed, or a resolver code.
void F_NetworkConnect(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_connect_raw(socket, host, port): the same without handshake.
void F_NetworkConnectRaw(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_send_packet(socket, buffer, size): bytes sent with the header,
/// or -1.
void F_NetworkSendPacket(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_send_raw(socket, buffer, size): bytes sent, or -1.
void F_NetworkSendRaw(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_send_broadcast(socket, port, buffer, size): the size, or a
/// negative code.
void F_NetworkSendBroadcast(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_send_udp(socket, host, port, buffer, size): the datagram's
/// length (or the size, on a reliable socket), or a negative code.
void F_NetworkSendUdp(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_send_udp_raw(socket, host, port, buffer, size).
void F_NetworkSendUdpRaw(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_resolve(host): the dotted IPv4 text, or "".
void F_NetworkResolve(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_receive_packet(socket, buffer, size): does nothing (answers 0).
void F_NetworkReceivePacket(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_destroy(id).
void F_NetworkDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_set_timeout(socket, read ms, write ms): 0 or the failing result.
void F_NetworkSetTimeout(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// network_set_config(parameter, value): 0 connect time-out, 1
/// non-blocking connects, 2 and 3 reliable UDP on and off for a socket.
void F_NetworkSetConfig(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
