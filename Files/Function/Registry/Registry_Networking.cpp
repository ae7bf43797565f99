// Registration table of the network_* built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row. Rows not written yet answer the built-in's neutral
// result through a placeholder.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Registry.h"

namespace {

// 16 rows.
const BuiltinRow NETWORKING_BUILTINS[] = {
    {"network_create_socket", F_Placeholder_MinusOne, 1},
    {"network_create_socket_ext", F_Placeholder_MinusOne, 2},
    {"network_create_server", F_Placeholder_MinusOne, 3},
    {"network_create_server_raw", F_Placeholder_MinusOne, 3},
    {"network_connect", F_Placeholder_Zero, 3},
    {"network_connect_raw", F_Placeholder_Zero, 3},
    {"network_send_packet", F_Placeholder_MinusOne, 3},
    {"network_send_raw", F_Placeholder_MinusOne, 3},
    {"network_send_broadcast", F_Placeholder_MinusOne, 4},
    {"network_send_udp", F_Placeholder_MinusOne, 5},
    {"network_send_udp_raw", F_Placeholder_MinusOne, 5},
    {"network_resolve", F_Placeholder_EmptyString, 1},
    {"network_receive_packet", F_Placeholder_Zero, 3},
    {"network_destroy", F_Placeholder_MinusOne, 1},
    {"network_set_timeout", F_Placeholder_Zero, 3},
    {"network_set_config", F_Placeholder_Zero, 2},
};

} // namespace

void RegisterNetworkingBuiltins()
{
    RegisterBuiltinRows(NETWORKING_BUILTINS);
}
