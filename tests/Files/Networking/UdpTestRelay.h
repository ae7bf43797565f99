// A UDP relay on 127.0.0.1 between two ends: what one end sends to the
// relay's port goes on to the other end, from the relay's port, after a
// fixed pattern of fates (passed, dropped, duplicated, held back behind
// the next datagram, or corrupted) repeated over the datagrams it sees.
// The ends cannot tell it from the far end, so a reliable layer behind it
// meets loss, duplication, reordering and damage in a known order.
#pragma once

#include "NetworkTestPeer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace test {

enum class RelayFate
{
    Pass,
    Drop,
    Duplicate,
    Delay,   // sent after the next datagram the relay forwards
    Corrupt, // the last byte is changed
};

class UdpTestRelay
{
public:
    /// Between the ends 127.0.0.1:`portA` and 127.0.0.1:`portB`; the
    /// pattern is applied from its start, datagram by datagram, over and
    /// over (an empty one passes everything).
    UdpTestRelay(int32_t portA, int32_t portB, std::vector<RelayFate> pattern);

    int32_t Port() const { return m_peer.Port(); }
    /// Forwards what has arrived, waiting at most `milliseconds` for the
    /// first datagram; answers how many datagrams arrived. Datagrams from
    /// any other port are dropped.
    int32_t Pump(int32_t milliseconds = 0);

    int32_t arrived = 0;
    int32_t dropped = 0;
    int32_t duplicated = 0;
    int32_t delayed = 0;
    int32_t corrupted = 0;

private:
    void Forward(int32_t toPort, const Bytes& bytes);

    UdpTestPeer m_peer;
    int32_t m_portA;
    int32_t m_portB;
    std::vector<RelayFate> m_pattern;
    size_t m_next = 0;
    std::optional<std::pair<int32_t, Bytes>> m_held;
};

} // namespace test
