// Fuzz target: reliable UDP's check of an incoming datagram
// (ReliableUdp_CheckIncoming) over any bytes, with the peer list, the
// acknowledgement batches and the resend queue it feeds, and the per-step
// tick on a clock the input moves. Whatever arrives, nothing may be read
// past the datagram, the payload offset must lie inside it, and the peer
// list and resend queue must keep their bounds.
//
// Input: a control byte, a clock byte, then the datagram.
// - control bit 0: the CRC word is made to match (so that the kinds,
//   sequence numbers and acknowledgement bodies are reached), else the
//   bytes go as they are; bits 1 to 4: the sender's port among sixteen.
// - clock byte: tenths of a second the clock moves before the tick that
//   follows the check.
//
// No socket is open: acknowledgements and resends go through an id that
// holds nothing, so they send nothing and stay queued until given up.
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Reliable.h"
#include "Files/Support/Support_Digest.h"
#include "Host/System/System.h"

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t SOCKET_ID = 7; // never allocated here

uint64_t g_now = 1000000;

uint64_t Now()
{
    return g_now;
}

void Sleep(int64_t milliseconds)
{
    g_now += static_cast<uint64_t>(milliseconds > 0 ? milliseconds : 0) * 1000;
}

void Start()
{
    fuzz::Silence();
    System_SetTestClock({Now, Sleep});
    NetworkManager_Init();
    Networking.ReliableSettings.maxPeers = 16;
    Networking.ReliableSettings.maxQueuedPackets = 64;
    Networking.ReliableSettings.maxQueuedBytes = 64 * 1024;
    Networking.ReliableSettings.maxResends = 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        Start();
        started = true;
    }
    if (size < 2)
        return 0;
    const uint8_t control = data[0];
    const uint8_t clock = data[1];
    // The datagram in a block of its own size, so that a read past it is
    // caught.
    const size_t length = size - 2 > 65507 ? 65507 : size - 2;
    std::vector<uint8_t> packet(data + 2, data + 2 + length);
    if ((control & 1) != 0 && length >= 4) {
        const uint32_t crc = Crc32_Bytes(packet.data() + 4, static_cast<int64_t>(length) - 4);
        std::memcpy(packet.data(), &crc, 4);
    }
    const int32_t senderPort = 40000 + ((control >> 1) & 15);
    const int32_t start = ReliableUdp_CheckIncoming(SOCKET_ID, packet.empty() ? nullptr : packet.data(),
                                                    static_cast<int32_t>(length), "127.0.0.1", senderPort);
    if (start != -1 && (start < 0 || start > static_cast<int32_t>(length)))
        std::abort();
    g_now += static_cast<uint64_t>(clock) * 100000;
    ReliableUdp_Tick();
    if (static_cast<int32_t>(ReliableUdp_Peers().size()) > Networking.ReliableSettings.maxPeers)
        std::abort();
    if (static_cast<int32_t>(ReliableUdp_QueuedPackets().size()) > Networking.ReliableSettings.maxQueuedPackets)
        std::abort();
    return 0;
}
