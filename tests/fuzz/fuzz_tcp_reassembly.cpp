// Fuzz target: the TCP receive loop of a socket over arbitrary bytes that
// arrive in arbitrary chunks, each chunk read by a receive of its own (as
// the per-step poll does). Whatever the bytes announce, the loop must never
// read or write outside its buffers, take a payload larger than what
// arrived, or grow past the announced-length limit.
//
// Input: a run of chunks, each a length byte (1 to 64 bytes follow) and
// then that many bytes (fewer at the end of the input).
//
// An input whose first byte is 0xFF goes to the connection handshake
// instead: its second byte picks the client's state (odd: waiting for the
// greeting, even: waiting for the reply), and the rest arrives in one piece
// for one step of the client's handshake; the greeting, answer and reply
// readers take the same bytes. Nothing may be read past what arrived.
//
// The connection is a real one on 127.0.0.1, kept from one input to the
// next (a connection closed for an oversized header is made again).
#include "Files/Networking/Networking_Handshake.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Socket.h"
#include "Files/Run/Run_Frame.h"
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
    Networking.NetworkSettings.maxPacketBytes = FUZZ_PACKET_LIMIT;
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

// Reads and drops what waits on `handle`.
void Drain(NetHandle handle)
{
    uint8_t bytes[4096];
    while (NetHost_Available(handle) > 0 && NetHost_Receive(handle, bytes, sizeof bytes, 0) > 0) {
    }
}

constexpr uint8_t HANDSHAKE_INPUT = 0xFF;

void Handshake(const uint8_t* data, size_t size)
{
    const int32_t state = (data[0] & 1) != 0 ? HANDSHAKE_WAIT_GREETING : HANDSHAKE_WAIT_REPLY;
    const uint8_t* bytes = data + 1;
    const int32_t count = static_cast<int32_t>(size - 1 > 4096 ? 4096 : size - 1);
    Handshake_IsGreeting(bytes, count);
    Handshake_IsAnswer(bytes, count);
    Handshake_IsReply(bytes, count);

    qrSocket& client = *g_link.engine;
    client.handshakeState = state;
    client.handshakeStart = static_cast<uint64_t>(TimerMicroseconds());
    if (count > 0) {
        if (NetHost_Send(g_link.peer, bytes, count, 0) != count)
            std::abort();
        WaitFor(count);
    }
    const int32_t step = SocketHandshakeStep(&client);
    if (step != HANDSHAKE_FAILED && client.handle == NET_NO_HANDLE)
        std::abort();
    if (client.handle == NET_NO_HANDLE) {
        Connect();
        return;
    }
    Drain(client.handle);
    Drain(g_link.peer); // the answer the client sent
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        Start();
        started = true;
    }
    if (size >= 2 && data[0] == HANDSHAKE_INPUT) {
        Handshake(data + 1, size - 1);
        return 0;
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
