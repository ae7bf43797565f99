// The per-step socket poll: 1,024 open TCP sockets in the socket table,
// each connected on 127.0.0.1, none with anything to read. The poll must
// cost little when nothing happens (goal: under 0.3 ms a step).
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Socket.h"
#include "Host/Network/Network_Host.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_NetworkPollIdle(benchmark::State& state)
{
    NetworkManager_Init();
    qrSocket listener(SOCKET_TYPE_TCP);
    if (listener.Open() != 0 || listener.Bind(0) != 0 || listener.Listen(SOCKET_TABLE_SIZE) != 0) {
        state.SkipWithError("no listening socket");
        return;
    }
    const int32_t port = NetHost_LocalPort(listener.handle);
    std::vector<NetHandle> accepted;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; i++) {
        const int32_t id = SocketTable_Allocate();
        auto* socket = new qrSocket(SOCKET_TYPE_TCP);
        socket->id = id;
        socket->AllocateReceiveBuffer(SOCKET_RECEIVE_CAPACITY);
        SocketTable_Slot(id)->socket = socket;
        NetHandle other = NET_NO_HANDLE;
        if (socket->ConnectRaw("127.0.0.1", port) == 0) {
            NetPollEntry entry;
            entry.handle = listener.handle;
            entry.wantRead = true;
            NetHost_Poll(&entry, 1, 1000000);
            other = listener.Accept();
        }
        if (other == NET_NO_HANDLE) {
            state.SkipWithError("too few file handles for 1,024 connections (raise ulimit -n)");
            break;
        }
        accepted.push_back(other);
    }
    for (auto _ : state)
        NetworkManager_Poll();
    NetworkManager_CloseAll();
    for (NetHandle handle : accepted)
        NetHost_Close(handle);
}
BENCHMARK(BM_NetworkPollIdle)->Unit(benchmark::kMicrosecond);

} // namespace
