// Reliable UDP: a UDP socket switched to it (network_set_config 2 and 3)
// sends its network_send_udp packets behind a 12-byte header with a CRC-32
// and a sequence number; the receiver drops damaged packets and duplicates,
// batches the sequence numbers it received into acknowledgement packets,
// and the sender repeats every packet whose acknowledgement has not come.
//
// Two process-wide lists: the peers the layer has received from (each with
// a ring of the last 255 sequence numbers, its duplicate filter) and the
// packets it may still have to resend. One sequence counter serves every
// socket and peer of the process, starting at 1. Time comes from
// TimerMicroseconds, so tests drive the 1 s and 3 s timers with a test
// clock.
//
// Both lists are bounded (Networking.ReliableSettings): a new sender beyond the peer
// limit takes the place of the peer heard from least recently, a full
// resend queue lets its oldest packet go, and a destination that leaves a
// packet unacknowledged through every allowed resend is dropped from the
// queue. Each of these is logged.
//
// Main thread only. Messages are single lines on the DebugConsole with the
// prefix "RELY".
#pragma once

#include "Files/Networking/Networking_State.h"

#include <cstdint>
#include <string>
#include <vector>

/// Bytes of the header in front of sequenced packets (kinds 1 and 2), and
/// in front of unsequenced ones (kind 0).
constexpr int32_t RELIABLE_HEADER_SIZE = 12;
constexpr int32_t RELIABLE_UNSEQUENCED_HEADER_SIZE = 8;

/// Packet kinds (the byte at offset 4).
constexpr uint8_t RELIABLE_KIND_UNSEQUENCED = 0;
constexpr uint8_t RELIABLE_KIND_DATA = 1;
constexpr uint8_t RELIABLE_KIND_ACK = 2;

/// Sequence numbers a peer's ring remembers.
constexpr int32_t RELIABLE_RING_SIZE = 255;
/// Pending numbers at which a peer's acknowledgements go out at once.
constexpr int32_t RELIABLE_FLUSH_AT_PENDING = 254;
/// A peer's acknowledgements go out once more than this has passed since
/// its last flush; an unacknowledged packet is sent again once more than
/// this has passed since it was last sent (microseconds).
constexpr int64_t RELIABLE_ACK_INTERVAL_MICROSECONDS = 1000000;
constexpr int64_t RELIABLE_RESEND_INTERVAL_MICROSECONDS = 3000000;

/// The header in front of a reliable packet, little-endian on the wire:
/// u32 CRC-32 of every byte after this word, the kind, three zero bytes,
/// u32 sequence number.
struct ReliableUdpHeader
{
    uint32_t crc = 0;
    uint8_t kind = RELIABLE_KIND_DATA;
    uint32_t sequence = 0;
};

/// Writes `header` into the first 12 bytes of `out`.
void ReliableUdpHeader_Write(uint8_t out[RELIABLE_HEADER_SIZE], const ReliableUdpHeader& header);
/// Reads the header of a packet of at least 12 bytes.
ReliableUdpHeader ReliableUdpHeader_Read(const uint8_t* bytes);
/// The CRC a packet's first word must hold: CRC-32 (no final inversion) of
/// bytes 4 to the end. The packet has at least 4 bytes.
uint32_t ReliableUdp_PacketCrc(const uint8_t* packet, int32_t length);

/// Sends the first `size` bytes of buffer `buffer` to host:port as a data
/// packet through socket `socketId` and queues it for resending (whatever
/// the send answered). Answers `size` when more than the header went out,
/// -4 when 0 to 12 bytes went, a negative send result as it came; -1 when
/// the buffer does not exist.
int32_t ReliableUdp_Send(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size);
/// Checks a datagram that reached socket `socketId` from sender:port:
/// where its payload starts, or -1 when it is dropped (too short for its
/// header, a CRC that does not match, an unknown kind, a duplicate, or an
/// acknowledgement, which is taken in here).
int32_t ReliableUdp_CheckIncoming(int32_t socketId, const uint8_t* packet, int32_t length, const char* sender,
                                  int32_t senderPort);
/// Per step, after the socket poll: flushes every peer whose last flush is
/// more than a second old, then resends the oldest queued packet when it
/// is more than three seconds old (one per step).
void ReliableUdp_Tick();

/// The duplicate filter: records `sequence` from sender:port on socket
/// `socketId` (a new peer for a new sender) and flushes the peer at once
/// when 254 numbers are pending. False for a number the ring holds.
bool ReliablePeer_RecordReceived(int32_t socketId, const char* sender, int32_t senderPort, uint32_t sequence);
/// Sends an acknowledgement packet carrying `numbers` to host:port through
/// socket `socketId` and queues it; answers the send's result.
int32_t ReliableUdp_SendAcks(int32_t socketId, const char* host, int32_t port, const std::vector<uint32_t>& numbers);
/// Takes the queued packet with `sequence` off the queue, whatever its
/// destination; true when there was one.
bool ResendQueue_Acknowledge(uint32_t sequence);

/// A raw datagram through the socket of slot `socketId` (or its server's
/// listening socket), as network_send_udp_raw sends: the datagram's length
/// or a negative code; -1 when the slot holds nothing to send with.
int32_t Network_SendUdpRawById(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes, int32_t size);

/// Points the socket poll's reliable entries at this layer (start-up).
void ReliableUdp_Install();
/// Forgets every peer and queued packet (shutdown); the sequence counter
/// goes on.
void ReliableUdp_Clear();
/// Clears, and numbers again from 1 (part of Networking_Reset).
void ReliableUdp_Reset();

/// What the layer holds, for tests and the debug console.
struct ReliableQueuedPacket
{
    uint32_t sequence = 0;
    uint8_t kind = 0;
    int32_t socketId = -1;
    std::string host;
    int32_t port = 0;
    int32_t resends = 0;
    int32_t size = 0; // the whole packet
};
struct ReliablePeerView
{
    std::string address;
    int32_t port = 0;
    int32_t socketId = -1;
    int32_t pending = 0;
};
/// The resend queue, oldest first.
std::vector<ReliableQueuedPacket> ReliableUdp_QueuedPackets();
/// The peers, in creation order.
std::vector<ReliablePeerView> ReliableUdp_Peers();
/// The sequence number the next packet sent will carry.
uint32_t ReliableUdp_NextSequence();
