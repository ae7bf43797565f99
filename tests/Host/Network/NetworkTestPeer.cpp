#include "NetworkTestPeer.h"

#include "../LoopbackAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace test {

namespace {

bool WaitReadable(int fd, int32_t milliseconds)
{
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, milliseconds) > 0;
}

void SetNoDelay(int fd)
{
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void PutWord(Bytes* out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8_t>(word >> shift));
}

} // namespace

int32_t FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    int32_t port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        port = BoundPort(fd);
    close(fd);
    return port;
}

Bytes FramedHeader(uint32_t announcedLength)
{
    Bytes out;
    PutWord(&out, 0xDEADC0DEu);
    PutWord(&out, 12u);
    PutWord(&out, announcedLength);
    return out;
}

uint32_t ReliableCrc(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

Bytes ReliablePacket(uint8_t kind, uint32_t sequence, const Bytes& body, std::optional<uint32_t> crc)
{
    Bytes packet;
    PutWord(&packet, 0);
    PutWord(&packet, kind);
    PutWord(&packet, sequence);
    packet.insert(packet.end(), body.begin(), body.end());
    const uint32_t word = crc ? *crc : ReliableCrc(packet.data() + 4, packet.size() - 4);
    for (int i = 0; i < 4; i++)
        packet[static_cast<size_t>(i)] = static_cast<uint8_t>(word >> (8 * i));
    return packet;
}

Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes out;
    for (uint32_t word : words)
        PutWord(&out, word);
    return out;
}

Bytes HandshakeGreeting()
{
    const char text[] = "KV:Torvik-Connect";
    return Bytes(text, text + sizeof text); // the NUL included
}

Bytes FramedPacket(const Bytes& payload)
{
    Bytes out = FramedHeader(static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TcpTestConnection::~TcpTestConnection()
{
    CloseConnection();
}

bool TcpTestConnection::Send(const Bytes& bytes)
{
    if (m_connection < 0)
        return false;
    return send(m_connection, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

Bytes TcpTestConnection::Receive(size_t count, int32_t milliseconds)
{
    Bytes out;
    while (out.size() < count && m_connection >= 0 && WaitReadable(m_connection, milliseconds)) {
        uint8_t chunk[4096];
        size_t wanted = std::min(sizeof chunk, count - out.size());
        ssize_t got = recv(m_connection, chunk, wanted, 0);
        if (got <= 0)
            break;
        out.insert(out.end(), chunk, chunk + got);
    }
    return out;
}

bool TcpTestConnection::PeerClosed(int32_t milliseconds)
{
    if (m_connection < 0 || !WaitReadable(m_connection, milliseconds))
        return false;
    uint8_t byte = 0;
    return recv(m_connection, &byte, 1, MSG_PEEK) <= 0;
}

void TcpTestConnection::CloseConnection()
{
    if (m_connection >= 0)
        close(m_connection);
    m_connection = -1;
}

TcpTestPeer::TcpTestPeer()
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_listener, 4) == 0)
        m_port = BoundPort(m_listener);
}

TcpTestPeer::~TcpTestPeer()
{
    if (m_listener >= 0)
        close(m_listener);
}

bool TcpTestPeer::Accept(int32_t milliseconds)
{
    if (!WaitReadable(m_listener, milliseconds))
        return false;
    m_connection = accept(m_listener, nullptr, nullptr);
    if (m_connection < 0)
        return false;
    SetNoDelay(m_connection);
    return true;
}

bool TcpTestClient::Connect(int32_t port, int32_t milliseconds)
{
    CloseConnection();
    m_connection = socket(AF_INET, SOCK_STREAM, 0);
    if (milliseconds > 0) {
        // A blocking connect gives up after the send time-out.
        timeval limit{milliseconds / 1000, static_cast<suseconds_t>(milliseconds % 1000) * 1000};
        setsockopt(m_connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    sockaddr_in address = Loopback(port);
    if (connect(m_connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        CloseConnection();
        return false;
    }
    SetNoDelay(m_connection);
    return true;
}

int32_t TcpTestClient::LocalPort() const
{
    return m_connection >= 0 ? BoundPort(m_connection) : 0;
}

UdpTestPeer::UdpTestPeer()
{
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = Loopback(0);
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        m_port = BoundPort(m_socket);
}

UdpTestPeer::~UdpTestPeer()
{
    if (m_socket >= 0)
        close(m_socket);
}

bool UdpTestPeer::SendTo(int32_t port, const Bytes& bytes)
{
    sockaddr_in address = Loopback(port);
    return sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
           static_cast<ssize_t>(bytes.size());
}

std::optional<Bytes> UdpTestPeer::Receive(int32_t milliseconds, int32_t* fromPort)
{
    if (!WaitReadable(m_socket, milliseconds))
        return std::nullopt;
    Bytes out(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t got = recvfrom(m_socket, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0)
        return std::nullopt;
    out.resize(static_cast<size_t>(got));
    if (fromPort != nullptr)
        *fromPort = ntohs(from.sin_port);
    return out;
}

} // namespace test
