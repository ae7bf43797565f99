// Sending framed and raw data, the TCP receive loop with its reassembly,
// the UDP receive loop and the hand-over of a packet to the scripts.
#include "Files/Networking/Networking_Packet.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Console.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Socket.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Datagrams one receive call reads at most: a flood cannot hold the step.
constexpr int32_t UDP_DATAGRAMS_PER_RECEIVE = 1024;
// Steps by which a UDP receive buffer grows to hold the next datagram.
constexpr int32_t UDP_BUFFER_GROWTH = 32768;

void TraceSend(const void* bytes, int32_t size)
{
    if (!RunSettings.NetworkDebug)
        return;
    DebugConsole->Output("WRI : ");
    Network_HexDump(DebugConsole, static_cast<const uint8_t*>(bytes), size);
}

// The header and payload of a framed packet in one area (kept between
// sends; never a socket's receive buffer).
const uint8_t* Stage(const void* payload, int32_t size)
{
    static std::vector<uint8_t> staging;
    staging.resize(static_cast<size_t>(size) + NETWORK_PACKET_HEADER_SIZE);
    Network_WriteHeader(staging.data(), static_cast<uint32_t>(size));
    if (size > 0)
        std::memcpy(staging.data() + NETWORK_PACKET_HEADER_SIZE, payload, static_cast<size_t>(size));
    return staging.data();
}

int32_t FramableSize(int32_t size)
{
    constexpr int32_t largest = INT32_MAX - static_cast<int32_t>(NETWORK_PACKET_HEADER_SIZE);
    return std::clamp(size, 0, largest);
}

} // namespace

void Network_WriteWords(uint8_t* out, std::initializer_list<uint32_t> words)
{
    for (uint32_t word : words)
        for (int byte = 0; byte < 4; byte++)
            *out++ = static_cast<uint8_t>(word >> (8 * byte));
}

void Network_WriteHeader(uint8_t out[12], uint32_t payloadSize)
{
    Network_WriteWords(out, {NETWORK_PACKET_MAGIC, NETWORK_PACKET_HEADER_SIZE, payloadSize});
}

uint32_t Network_ReadWord(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool Network_IsHeaderPrefix(const uint8_t* bytes, int32_t size)
{
    uint8_t framed[8];
    uint8_t debug[8];
    Network_WriteWords(framed, {NETWORK_PACKET_MAGIC, NETWORK_PACKET_HEADER_SIZE});
    Network_WriteWords(debug, {DEBUG_PACKET_MAGIC, DEBUG_PACKET_HEADER_WORD});
    size_t compared = static_cast<size_t>(std::clamp(size, 0, 8));
    return std::memcmp(bytes, framed, compared) == 0 || std::memcmp(bytes, debug, compared) == 0;
}

void Network_HexDump(tagIConsole* console, const uint8_t* bytes, int32_t size)
{
    for (int32_t line = 0; line < size; line += 16) {
        const int32_t end = std::min(size, line + 16);
        char text[8 + 4 + 16 * 3 + 1 + 16 * 2 + 2];
        int length = std::snprintf(text, sizeof text, "%08x :: ", static_cast<unsigned>(line));
        for (int32_t i = line; i < end; i++)
            length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), " %02x", bytes[i]);
        text[length++] = '\t';
        for (int32_t i = line; i < end; i++) {
            const bool plain = std::isalnum(bytes[i]) != 0;
            text[length++] = ' ';
            text[length++] = plain ? static_cast<char>(bytes[i]) : '.';
        }
        text[length++] = '\n';
        text[length] = '\0';
        console->Output("%s", text);
    }
}

int32_t Network_ClampSendSize(const IBuffer* buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    return std::min(size, buffer->GetSize());
}

int32_t qrSocket::SendPacket(const void* payload, int32_t size)
{
    size = FramableSize(size);
    TraceSend(payload, size);
    return Write(Stage(payload, size), size + static_cast<int32_t>(NETWORK_PACKET_HEADER_SIZE));
}

int32_t qrSocket::SendRaw(const void* payload, int32_t size)
{
    size = std::max(size, 0);
    TraceSend(payload, size);
    return Write(payload, size);
}

int32_t qrSocket::SendTo(const char* host, int32_t toPort, const void* payload, int32_t size, bool framed)
{
    size = FramableSize(size);
    TraceSend(payload, size);
    int32_t length = size;
    const void* datagram = payload;
    if (framed) {
        datagram = Stage(payload, size);
        length += static_cast<int32_t>(NETWORK_PACKET_HEADER_SIZE);
    }
    int32_t result = SendToAddress(host, toPort, datagram, length);
    // The error codes (and a resolver's code, when the host is unknown)
    // pass through as they came.
    return result != 0 ? result : length;
}

SocketHeaderRead qrSocket::ReadHeader()
{
    if (receiveBuffer.size() < NETWORK_PACKET_HEADER_SIZE || Available() <= 0)
        return SOCKET_HEADER_NOTHING;
    // `received` holds the first bytes of a header that is still arriving
    // (0 at the start of a packet).
    const int32_t wanted = static_cast<int32_t>(NETWORK_PACKET_HEADER_SIZE) - received;
    const int32_t count = Read(receiveBuffer.data() + received, wanted, 0);
    if (count <= 0)
        return SOCKET_HEADER_NOTHING;
    received += count;
    const uint8_t* bytes = receiveBuffer.data();
    if (received < static_cast<int32_t>(NETWORK_PACKET_HEADER_SIZE)) {
        // TCP may cut a header anywhere: the start of one is kept until the
        // rest arrives, so the stream keeps its framing. Anything else is
        // a raw chunk.
        if (Network_IsHeaderPrefix(bytes, received))
            return SOCKET_HEADER_PARTIAL;
        expected = -1;
        return SOCKET_HEADER_READ;
    }
    const uint32_t magic = Network_ReadWord(bytes);
    const uint32_t second = Network_ReadWord(bytes + 4);
    const uint32_t third = Network_ReadWord(bytes + 8);
    int64_t total = 0;
    if (magic == NETWORK_PACKET_MAGIC && second == NETWORK_PACKET_HEADER_SIZE)
        total = static_cast<int64_t>(third) + NETWORK_PACKET_HEADER_SIZE;
    else if (magic == DEBUG_PACKET_MAGIC && second == DEBUG_PACKET_HEADER_WORD)
        total = std::max<int64_t>(third, NETWORK_PACKET_HEADER_SIZE); // the total counts the header read
    else {
        expected = -1;
        return SOCKET_HEADER_READ;
    }
    if (total > Networking.NetworkSettings.maxPacketBytes) {
        DebugConsole->Output("Network: socket %d announced a packet of %lld bytes (limit %d); connection closed\n", id,
                             static_cast<long long>(total), Networking.NetworkSettings.maxPacketBytes);
        expected = 0;
        received = 0;
        Shutdown();
        return SOCKET_HEADER_REFUSED;
    }
    expected = static_cast<int32_t>(total);
    if (expected > ReceiveCapacity())
        receiveBuffer.resize(static_cast<size_t>(expected));
    return SOCKET_HEADER_READ;
}

void qrSocket::HandOver(INetworkServer* server)
{
    const int32_t size = received;
    expected = 0;
    received = 0;
    if (server != nullptr)
        server->HandlePacket(this, receiveBuffer.data(), size);
    else
        DeliverData(size, receiveBuffer.data());
}

bool qrSocket::ReceiveTcp(INetworkServer* server)
{
    // A receive that an event of this socket started again (through a wait
    // that serves servers) leaves the buffer to the one on the stack.
    if (m_receiving)
        return true;
    if (receiveBuffer.size() < NETWORK_PACKET_HEADER_SIZE)
        return false;
    m_receiving = true;
    bool any = false;
    while (!closing) {
        if (expected == 0) {
            SocketHeaderRead start = ReadHeader();
            if (start == SOCKET_HEADER_NOTHING)
                break;
            if (start == SOCKET_HEADER_REFUSED) {
                m_receiving = false;
                return false;
            }
            any = true;
            if (start == SOCKET_HEADER_PARTIAL)
                break;
        }
        const int32_t room = expected > 0 ? expected - received : ReceiveCapacity() - received;
        const bool complete = expected > 0 && received >= expected;
        if (Available() > 0 && room > 0) {
            const int32_t count = Read(receiveBuffer.data() + received, room, 0);
            if (count <= 0)
                break;
            received += count;
            any = true;
        } else if (!complete) {
            break;
        }
        if (expected > 0 && received >= expected) {
            HandOver(server);
        } else if (expected == -1 && received >= Networking.NetworkSettings.maxPacketBytes) {
            // A raw stream that keeps coming is handed over in pieces.
            HandOver(server);
        } else if (received >= ReceiveCapacity()) {
            receiveBuffer.resize(receiveBuffer.size() * 2);
        }
    }
    if (expected == -1 && received > 0 && !closing)
        HandOver(server);
    m_receiving = false;
    return any;
}

void qrSocket::ReceiveUdp()
{
    if (m_receiving || receiveBuffer.empty())
        return;
    m_receiving = true;
    for (int32_t datagrams = 0; datagrams < UDP_DATAGRAMS_PER_RECEIVE && !closing; datagrams++) {
        const int32_t waiting = Available();
        if (waiting <= 0) {
            // An empty datagram reads as nothing waiting yet blocks the
            // queue: it is taken off, and the next one is looked at.
            if (NetHost_DiscardEmptyDatagram(handle))
                continue;
            break;
        }
        while (waiting > ReceiveCapacity())
            receiveBuffer.resize(receiveBuffer.size() + UDP_BUFFER_GROWTH);
        char sender[16] = {};
        int32_t senderPort = 0;
        const int32_t count = ReadFrom(receiveBuffer.data(), ReceiveCapacity(), 0, sender, &senderPort);
        if (count <= 0)
            break;
        std::memcpy(addressText, sender, sizeof addressText);
        port = senderPort;
        int32_t start = 0;
        if (reliable) {
            start = NetworkPollHooks.reliableIncoming(this, receiveBuffer.data(), count);
            if (start < 0 || start > count)
                continue;
        }
        DeliverData(count - start, receiveBuffer.data() + start);
    }
    m_receiving = false;
}

void qrSocket::DeliverData(int32_t size, const uint8_t* bytes)
{
    if (size < 0)
        return;
    if (RunSettings.NetworkDebug) {
        DebugConsole->Output("RCV : ");
        Network_HexDump(DebugConsole, bytes, size);
    }
    if (static_cast<int32_t>(eventCopy.size()) < size)
        eventCopy.resize(static_cast<size_t>(size));
    if (size > 0)
        std::memcpy(eventCopy.data(), bytes, static_cast<size_t>(size));

    const uint8_t* payload = eventCopy.data();
    int32_t payloadSize = size;
    if (size >= static_cast<int32_t>(NETWORK_PACKET_HEADER_SIZE) && Network_ReadWord(payload) == NETWORK_PACKET_MAGIC &&
        Network_ReadWord(payload + 4) == NETWORK_PACKET_HEADER_SIZE) {
        // The length a peer announced never reaches past what arrived.
        const uint32_t announced = Network_ReadWord(payload + 8);
        const int32_t arrived = size - static_cast<int32_t>(NETWORK_PACKET_HEADER_SIZE);
        payloadSize = announced < static_cast<uint32_t>(arrived) ? static_cast<int32_t>(announced) : arrived;
        payload += NETWORK_PACKET_HEADER_SIZE;
    }

    // An empty payload has no buffer (a buffer cannot be empty): its event
    // carries size 0 and buffer -1. Otherwise the event's buffer is a fixed
    // buffer over the event copy, so that after the event it is known by
    // its bytes: one a script deleted (whose id, and even whose record, a
    // new buffer may have taken since) is never freed here.
    int32_t buffer = -1;
    uint8_t* data = const_cast<uint8_t*>(payload);
    if (payloadSize > 0) {
        buffer = Buffer_CreateFromMemory(data, payloadSize, false);
        if (Buffer_Get(buffer) == nullptr)
            return;
    }
    NetworkEvent_Data(id, buffer, payloadSize);
    if (payloadSize > 0) {
        IBuffer* after = Buffer_Get(buffer);
        if (after != nullptr && after->GetData() == data)
            Buffer_Free(buffer);
    }
}
