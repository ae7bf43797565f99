#include "DebugClient.h"

#include "Files/Debug/Debug_Link.h"
#include "Files/Networking/Networking_Handshake.h"

namespace test {

std::vector<uint8_t> DebugPacketBytes(uint32_t command, const std::vector<uint8_t>& data)
{
    DebugBytes packet;
    packet.U32(0xBE11C0DEu).U32(44).U32(static_cast<uint32_t>(16 + data.size())).U32(command);
    packet.bytes.insert(packet.bytes.end(), data.begin(), data.end());
    return packet.bytes;
}

uint32_t AnswerReader::U32()
{
    if (m_at + 4 > m_bytes.size()) {
        m_overrun = true;
        m_at = m_bytes.size();
        return 0;
    }
    uint32_t value = static_cast<uint32_t>(m_bytes[m_at]) | static_cast<uint32_t>(m_bytes[m_at + 1]) << 8 |
                     static_cast<uint32_t>(m_bytes[m_at + 2]) << 16 | static_cast<uint32_t>(m_bytes[m_at + 3]) << 24;
    m_at += 4;
    return value;
}

uint64_t AnswerReader::U64()
{
    uint64_t low = U32();
    uint64_t high = U32();
    return high << 32 | low;
}

double AnswerReader::F64()
{
    uint64_t bits = U64();
    double value = 0;
    std::memcpy(&value, &bits, 8);
    return value;
}

std::string AnswerReader::Str()
{
    uint32_t count = U32();
    if (count == 0 || m_at + count > m_bytes.size()) {
        m_overrun = true;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(&m_bytes[m_at]), count - 1);
    if (m_bytes[m_at + count - 1] != 0)
        m_overrun = true;
    m_at += count;
    return text;
}

bool DebugClient::Connect(const uint8_t host[4], int32_t port)
{
    Close();
    m_handle = NetHost_OpenTcp();
    if (m_handle == NET_NO_HANDLE)
        return false;
    NetAddress address;
    std::memcpy(address.bytes, host, 4);
    address.port = static_cast<uint16_t>(port);
    if (NetHost_Connect(m_handle, address) != 0) {
        Close();
        return false;
    }
    NetHost_SetNonBlocking(m_handle, true);
    return true;
}

bool DebugClient::ConnectAndLogIn(int32_t port)
{
    const uint8_t loopback[4] = {127, 0, 0, 1};
    if (!Connect(loopback, port) || !Fill(HANDSHAKE_GREETING_SIZE, 2000))
        return false;
    if (!Handshake_IsGreeting(m_pending.data(), HANDSHAKE_GREETING_SIZE))
        return false;
    m_pending.erase(m_pending.begin(), m_pending.begin() + HANDSHAKE_GREETING_SIZE);
    uint8_t answer[HANDSHAKE_ANSWER_SIZE];
    Handshake_WriteAnswer(answer);
    Send(std::vector<uint8_t>(answer, answer + HANDSHAKE_ANSWER_SIZE));
    if (!Fill(HANDSHAKE_REPLY_SIZE, 2000) || !Handshake_IsReply(m_pending.data(), HANDSHAKE_REPLY_SIZE))
        return false;
    m_pending.erase(m_pending.begin(), m_pending.begin() + HANDSHAKE_REPLY_SIZE);
    return true;
}

void DebugClient::Send(const std::vector<uint8_t>& bytes)
{
    size_t sent = 0;
    for (int32_t tries = 0; sent < bytes.size() && tries < 1000; tries++) {
        int32_t count = NetHost_Send(m_handle, bytes.data() + sent, static_cast<int32_t>(bytes.size() - sent), 0);
        if (count > 0)
            sent += static_cast<size_t>(count);
        else if (m_pump)
            m_pump();
    }
}

bool DebugClient::Fill(size_t count, int32_t tries)
{
    uint8_t chunk[65536];
    for (int32_t attempt = 0; m_pending.size() < count && attempt < tries; attempt++) {
        if (m_pump)
            m_pump();
        NetPollEntry entry;
        entry.handle = m_handle;
        entry.wantRead = true;
        if (NetHost_Poll(&entry, 1, 1000) <= 0)
            continue;
        int32_t got = NetHost_Receive(m_handle, chunk, sizeof chunk, 0);
        if (got <= 0)
            return m_pending.size() >= count;
        m_pending.insert(m_pending.end(), chunk, chunk + got);
    }
    return m_pending.size() >= count;
}

std::optional<std::vector<uint8_t>> DebugClient::Answer(int32_t tries)
{
    if (!Fill(12, tries))
        return std::nullopt;
    AnswerReader header(m_pending);
    if (header.U32() != 0xBE11C0DEu)
        return std::nullopt;
    const uint32_t length = header.U32();
    if (length < 12 || !Fill(length, tries))
        return std::nullopt;
    std::vector<uint8_t> answer(m_pending.begin(), m_pending.begin() + length);
    m_pending.erase(m_pending.begin(), m_pending.begin() + length);
    return answer;
}

bool DebugClient::Silent(int32_t tries)
{
    return !Fill(m_pending.size() + 1, tries);
}

void DebugClient::Close()
{
    if (m_handle != NET_NO_HANDLE) {
        NetHost_Close(m_handle);
        m_handle = NET_NO_HANDLE;
    }
    m_pending.clear();
}

bool EndDebugSession(DebugClient& client)
{
    client.Close();
    for (int32_t pass = 0; pass < 200 && Debug_IsConnected(); pass++)
        Debug_Tick();
    const bool left = !Debug_IsConnected();
    Debug_Reset();
    return left;
}

} // namespace test
