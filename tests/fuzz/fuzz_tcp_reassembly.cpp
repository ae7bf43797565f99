// Fuzz target: the TCP receive loop of a socket over arbitrary bytes that
// arrive in arbitrary chunks, each chunk read by a receive of its own (as
// the per-step poll does). Whatever the bytes announce, the loop must never
// read or write outside its buffers, take a payload larger than what
// arrived, or grow past the announced-length limit.
//
// Input: a run of chunks, each a length byte (1 to 64 bytes follow) and
// then that many bytes (fewer at the end of the input).
//
// The connection is a real one on 127.0.0.1, kept from one input to the
// next (a connection closed for an oversized header is made again).
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Winsock/Networking_Socket.h"
#include "Host/Network/Network_Host.h"

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The limit during fuzzing: small enough that an accepted packet is cheap.
constexpr int32_t FUZZ_PACKET_LIMIT = 1 << 20;

struct Link
{
    std::unique_ptr<qrSocket> listener;
    std::unique_ptr<qrSocket> engine; // the receiving end
    NetHandle peer = NET_NO_HANDLE;   // the sending end
};

Link g_link;

void Connect()
{
    g_link.engine.reset();
    if (g_link.peer != NET_NO_HANDLE)
        NetHost_Close(g_link.peer);
    g_link.peer = NetHost_OpenTcp();
    NetHost_SetNoDelay(g_link.peer, true);
    NetAddress address;
    NetHost_ParseDotted("127.0.0.1", &address);
    address.port = static_cast<uint16_t>(NetHost_LocalPort(g_link.listener->handle));
    if (NetHost_Connect(g_link.peer, address) != 0)
        std::abort();
    NetHandle accepted = NET_NO_HANDLE;
    for (int i = 0; i < 1000 && accepted == NET_NO_HANDLE; i++) {
        NetPollEntry entry;
        entry.handle = g_link.listener->handle;
        entry.wantRead = true;
        NetHost_Poll(&entry, 1, 1000);
        accepted = g_link.listener->Accept();
    }
    if (accepted == NET_NO_HANDLE)
        std::abort();
    g_link.engine = std::make_unique<qrSocket>(SOCKET_TYPE_TCP);
    g_link.engine->handle = accepted;
    g_link.engine->id = 0;
    g_link.engine->AllocateReceiveBuffer(SOCKET_ACCEPTED_RECEIVE_CAPACITY);
}

void Start()
{
    fuzz::Silence();
    NetworkManager_Init();
    NetworkSettings.maxPacketBytes = FUZZ_PACKET_LIMIT;
    g_link.listener = std::make_unique<qrSocket>(SOCKET_TYPE_TCP);
    if (g_link.listener->Open() != 0 || g_link.listener->Bind(0) != 0 || g_link.listener->Listen(4) != 0)
        std::abort();
    Connect();
}

// Waits (briefly) until `count` bytes are waiting on the engine's end.
void WaitFor(int32_t count)
{
    for (int i = 0; i < 1000 && g_link.engine->Available() < count; i++) {
        NetPollEntry entry;
        entry.handle = g_link.engine->handle;
        entry.wantRead = true;
        NetHost_Poll(&entry, 1, 1000);
    }
}

void CheckState(const qrSocket& socket)
{
    if (socket.expected < -1 || socket.received < 0 || socket.received > socket.ReceiveCapacity())
        std::abort();
    if (socket.expected > FUZZ_PACKET_LIMIT || socket.ReceiveCapacity() > 2 * FUZZ_PACKET_LIMIT)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        Start();
        started = true;
    }
    size_t at = 0;
    while (at < size) {
        size_t length = (data[at++] % 64) + 1;
        if (length > size - at)
            length = size - at;
        if (length == 0)
            break;
        if (NetHost_Send(g_link.peer, data + at, static_cast<int32_t>(length), 0) != static_cast<int32_t>(length))
            std::abort();
        at += length;
        WaitFor(static_cast<int32_t>(length));
        g_link.engine->ReceiveTcp(nullptr);
        CheckState(*g_link.engine);
        if (g_link.engine->handle == NET_NO_HANDLE) {
            // Refused for its announced length: a new connection for the rest.
            Connect();
        }
    }
    // A packet still in progress is dropped before the next input.
    g_link.engine->expected = 0;
    g_link.engine->received = 0;
    return 0;
}
