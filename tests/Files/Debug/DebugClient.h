// A remote-debugger client for the link's tests: a TCP connection to the
// debugger server on 127.0.0.1 that logs in with the ordinary handshake,
// sends DebugPackets built from their byte layout and reads whole answers.
// Every wait gives the engine's side a pass through `pump` (Debug_Tick on
// the main thread, or nothing when another thread serves the link) and
// ends after a bounded number of tries.
#pragma once

#include "Host/Network/Network_Host.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

/// Little-endian bytes of a request or an expected answer.
class DebugBytes
{
public:
    DebugBytes& U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
        return *this;
    }
    DebugBytes& S32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    DebugBytes& U64(uint64_t value)
    {
        U32(static_cast<uint32_t>(value));
        return U32(static_cast<uint32_t>(value >> 32));
    }
    DebugBytes& F64(double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, 8);
        return U64(bits);
    }
    /// A string as the debugger sends it: u32 n with the NUL, the bytes.
    DebugBytes& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

/// A whole packet: magic, 44, the total length, the command, the data.
std::vector<uint8_t> DebugPacketBytes(uint32_t command, const std::vector<uint8_t>& data = {});

/// Reads an answer's fields in order.
class AnswerReader
{
public:
    explicit AnswerReader(const std::vector<uint8_t>& bytes, size_t start = 0) : m_bytes(bytes), m_at(start) {}
    uint32_t U32();
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    double F64();
    /// A written string: u32 length + 1, the text, its NUL.
    std::string Str();
    size_t Position() const { return m_at; }
    bool AtEnd() const { return m_at == m_bytes.size(); }
    bool Overrun() const { return m_overrun; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at;
    bool m_overrun = false;
};

class DebugClient
{
public:
    explicit DebugClient(std::function<void()> pump) : m_pump(std::move(pump)) {}
    ~DebugClient() { Close(); }
    DebugClient(const DebugClient&) = delete;
    DebugClient& operator=(const DebugClient&) = delete;

    void SetPump(std::function<void()> pump) { m_pump = std::move(pump); }
    /// Connects to `host` (dotted numbers) and `port`; false when refused.
    bool Connect(const uint8_t host[4], int32_t port);
    /// Connects to 127.0.0.1 and logs in; false when any step fails.
    bool ConnectAndLogIn(int32_t port);
    void Send(const std::vector<uint8_t>& bytes);
    void SendPacket(uint32_t command, const std::vector<uint8_t>& data = {}) { Send(DebugPacketBytes(command, data)); }
    /// The next whole answer (magic, length, command, data), or nothing
    /// when none arrives within the tries.
    std::optional<std::vector<uint8_t>> Answer(int32_t tries = 2000);
    /// True when no byte arrives within `tries` passes.
    bool Silent(int32_t tries = 50);
    void Close();

private:
    bool Fill(size_t count, int32_t tries);

    std::function<void()> m_pump;
    NetHandle m_handle = NET_NO_HANDLE;
    std::vector<uint8_t> m_pending;
};

/// Closes the client, serves the link until the server has seen it leave
/// (a bounded number of ticks) and answers whether it did; then shuts the
/// debugger interface down and puts its settings back.
bool EndDebugSession(DebugClient& client);

} // namespace test
