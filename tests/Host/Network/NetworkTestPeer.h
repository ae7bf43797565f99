// Test peers for the networking tests, written from the wire layouts alone
// (a framed packet is u32 0xDEADC0DE, u32 12, u32 payload length, all
// little-endian, then the payload) and on the system's sockets directly,
// never through the engine's socket layer: a mistake the engine makes on
// both ends (byte order, header size) cannot hide behind itself.
//
// Everything runs on 127.0.0.1 with ports found by binding port 0. This
// header names no socket type: test programs outside tests/Host/ use the
// peers through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

/// A port of 127.0.0.1 that was free a moment ago (bound to port 0, read
/// back and closed again).
int32_t FreeLoopbackPort();

/// The bytes of a framed packet carrying `payload`.
Bytes FramedPacket(const Bytes& payload);
/// The same with any length word (for lengths that do not match).
Bytes FramedHeader(uint32_t announcedLength);
/// 32-bit words, little-endian, one after the other.
Bytes Words(std::initializer_list<uint32_t> words);
/// The handshake's greeting: "KV:Torvik-Connect" and its NUL.
Bytes HandshakeGreeting();

/// The check word of a reliable-UDP packet over `size` bytes (the packet
/// from its byte 4): CRC-32 with the reflected polynomial 0xEDB88320, the
/// register preset to all ones and no final inversion.
uint32_t ReliableCrc(const uint8_t* bytes, size_t size);
/// A reliable-UDP packet: the check word, the kind, three zero bytes, the
/// sequence number, then the body; the check word is `crc` when given.
Bytes ReliablePacket(uint8_t kind, uint32_t sequence, const Bytes& body, std::optional<uint32_t> crc = std::nullopt);

/// One TCP connection of a test peer: it sends exactly the bytes it is
/// given in one call each (no delay, no joining) and reads what comes.
class TcpTestConnection
{
public:
    TcpTestConnection() = default;
    ~TcpTestConnection();
    TcpTestConnection(const TcpTestConnection&) = delete;
    TcpTestConnection& operator=(const TcpTestConnection&) = delete;

    /// One send of all the bytes; false when they did not all go.
    bool Send(const Bytes& bytes);
    /// Reads until `count` bytes came or `milliseconds` passed.
    Bytes Receive(size_t count, int32_t milliseconds = 5000);
    /// True when the engine closed its end (a read answers end of stream
    /// within `milliseconds`).
    bool PeerClosed(int32_t milliseconds = 2000);
    /// Closes the connection.
    void CloseConnection();

protected:
    int m_connection = -1;
};

/// A TCP peer listening on 127.0.0.1; it accepts one connection.
class TcpTestPeer : public TcpTestConnection
{
public:
    TcpTestPeer();
    ~TcpTestPeer();

    /// The listening port (0 when listening failed).
    int32_t Port() const { return m_port; }
    /// Accepts the connection waiting (at most `milliseconds`).
    bool Accept(int32_t milliseconds = 5000);

private:
    int m_listener = -1;
    int32_t m_port = 0;
};

/// A TCP client of 127.0.0.1.
class TcpTestClient : public TcpTestConnection
{
public:
    /// Connects to 127.0.0.1:`port` (the connection is made once the
    /// listening side's system accepts it, before its program does). With
    /// `milliseconds` above 0 a connection that the system has not made
    /// within that time (its listening queue is full) fails.
    bool Connect(int32_t port, int32_t milliseconds = 0);
    /// The client's own port (0 when not connected).
    int32_t LocalPort() const;
};

/// A UDP peer bound to 127.0.0.1.
class UdpTestPeer
{
public:
    UdpTestPeer();
    ~UdpTestPeer();
    UdpTestPeer(const UdpTestPeer&) = delete;
    UdpTestPeer& operator=(const UdpTestPeer&) = delete;

    int32_t Port() const { return m_port; }
    /// One datagram to 127.0.0.1:`port`.
    bool SendTo(int32_t port, const Bytes& bytes);
    /// The next datagram within `milliseconds`, with its sender's port.
    std::optional<Bytes> Receive(int32_t milliseconds = 5000, int32_t* fromPort = nullptr);

private:
    int m_socket = -1;
    int32_t m_port = 0;
};

} // namespace test
