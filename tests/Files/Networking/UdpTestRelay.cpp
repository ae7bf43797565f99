/*
 * Passes datagrams between two loopback ports through one UDP peer, giving each datagram from a
 * known end the next fate of the pattern. Pump receives, finds the destination from the sender's
 * port and picks the fate, while Forward sends. They share m_held, a single delayed datagram that
 * keeps its own destination and waits until Forward next sends something.
 */
#include "UdpTestRelay.h"

#include <utility>

namespace test {

UdpTestRelay::UdpTestRelay(int32_t portA, int32_t portB, std::vector<RelayFate> pattern)
    : m_portA(portA), m_portB(portB), m_pattern(std::move(pattern))
{}

void UdpTestRelay::Forward(int32_t toPort, const Bytes& bytes)
{
    m_peer.SendTo(toPort, bytes);
    if (m_held) {
        auto held = std::move(*m_held);
        m_held.reset();
        m_peer.SendTo(held.first, held.second);
    }
}

int32_t UdpTestRelay::Pump(int32_t milliseconds)
{
    int32_t count = 0;
    // Bounded: a relay that is flooded still returns.
    for (int32_t i = 0; i < 4096; i++) {
        int32_t from = 0;
        std::optional<Bytes> datagram = m_peer.Receive(i == 0 ? milliseconds : 0, &from);
        if (!datagram)
            break;
        count++;
        arrived++;
        int32_t to = from == m_portA ? m_portB : from == m_portB ? m_portA : 0;
        // Counted as arrived, but it takes no fate, so a stranger does not shift the pattern.
        if (to == 0)
            continue;
        RelayFate fate = m_pattern.empty() ? RelayFate::Pass : m_pattern[m_next++ % m_pattern.size()];
        switch (fate) {
        case RelayFate::Pass:
            Forward(to, *datagram);
            break;
        case RelayFate::Drop:
            dropped++;
            break;
        case RelayFate::Duplicate:
            duplicated++;
            // A held datagram goes out between the two copies, as the first Forward releases it.
            Forward(to, *datagram);
            Forward(to, *datagram);
            break;
        case RelayFate::Delay:
            if (m_held) {
                Forward(to, *datagram); // one held back at a time
            } else {
                delayed++;
                m_held = std::make_pair(to, *datagram);
            }
            break;
        case RelayFate::Corrupt:
            corrupted++;
            if (!datagram->empty())
                datagram->back() ^= 0x5A;
            Forward(to, *datagram);
            break;
        }
    }
    return count;
}

} // namespace test
