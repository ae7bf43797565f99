// Registration table of the network_* built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Networking/Networking_Functions.h"

namespace {

// 16 rows.
const BuiltinRow NETWORKING_BUILTINS[] = {
    {"network_create_socket", F_NetworkCreateSocket, 1},
    {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
    {"network_create_server", F_NetworkCreateServer, 3},
    {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
    {"network_connect", F_NetworkConnect, 3},
    {"network_connect_raw", F_NetworkConnectRaw, 3},
    {"network_send_packet", F_NetworkSendPacket, 3},
    {"network_send_raw", F_NetworkSendRaw, 3},
    {"network_send_broadcast", F_NetworkSendBroadcast, 4},
    {"network_send_udp", F_NetworkSendUdp, 5},
    {"network_send_udp_raw", F_NetworkSendUdpRaw, 5},
    {"network_resolve", F_NetworkResolve, 1},
    {"network_receive_packet", F_NetworkReceivePacket, 3},
    {"network_destroy", F_NetworkDestroy, 1},
    {"network_set_timeout", F_NetworkSetTimeout, 3},
    {"network_set_config", F_NetworkSetConfig, 2},
};

} // namespace

void RegisterNetworkingBuiltins()
{
    RegisterBuiltinRows(NETWORKING_BUILTINS);
}
