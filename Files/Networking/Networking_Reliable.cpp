/*
 * Gives UDP datagrams checked, acknowledged delivery without duplicates among recent packets, but
 * does not put them back in order. Outgoing data gets a CRC and a sequence number and is queued
 * until the receiver names that number in an acknowledgement or the packet is dropped. Incoming
 * datagrams are checked, compared with numbers recently heard from the same sender, then delivered
 * or consumed as acknowledgements. Acknowledgement packets are sequenced and queued like data, so
 * they are resent too. The tick flushes waiting acknowledgements and resends at most one packet.
 * Peers and queue are globals, each paired with an index of list iterators that must change with
 * it.
 */
#include "Files/Networking/Networking_Reliable.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Console.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Packet.h"
#include "Files/Networking/Networking_Socket.h"
#include "Files/Support/Support_Digest.h"
#include "Platform/FrameClock.h"
#include "Platform/TextEscape.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <list>
#include <string>
#include <unordered_map>

namespace {

// One sender the layer has received from, on one local socket.
struct ReliablePeer
{
    std::string address;
    int32_t port = 0;
    int32_t socketId = -1;
    // One ring with two uses: the whole of it is the memory that repeats are checked against, and
    // the stretch from firstUnacknowledged up to nextFree still awaits acknowledgement.
    uint32_t received[RELIABLE_RING_SIZE] = {};
    uint8_t firstUnacknowledged = 0;
    uint8_t nextFree = 0;
    // Moves only when acknowledgements are really sent, so the first number after a long quiet
    // spell goes out at the next tick.
    int64_t lastFlush = 0;
    int64_t lastHeard = 0; // chooses the peer a new sender replaces
};

// A packet that may still have to be sent again.
struct QueuedPacket
{
    uint32_t sequence = 0;
    std::vector<uint8_t> bytes; // the whole packet, header first
    std::string host;
    int32_t port = 0;
    int32_t socketId = -1;
    int64_t lastSent = 0;
    // Repeats only; the first transmission is not counted.
    int32_t resends = 0;
};

using PeerList = std::list<ReliablePeer>;
using PacketList = std::list<QueuedPacket>;

// Shared by all destinations and by data and acknowledgements alike. It starts at 1 because a
// fresh ring is filled with zeros, and a 0 from a known peer would pass for a repeat.
uint32_t g_nextSequence = 1;
PeerList g_peers; // creation order
std::unordered_map<std::string, PeerList::iterator> g_peerIndex;
// The order has to hold, because the tick judges the whole queue by its front: new packets and
// resent ones both go to the tail with the current time.
PacketList g_queue; // oldest send first
std::unordered_map<uint32_t, PacketList::iterator> g_queueIndex;
int64_t g_queuedBytes = 0;

// The line breaks keep the parts apart: without them port 80 on socket 31 and port 803 on socket 1
// would both end in "8031". The same sender heard on two local sockets counts as two peers.
std::string PeerKey(const char* address, int32_t port, int32_t socketId)
{
    std::string key = address;
    key += '\n';
    key += std::to_string(port);
    key += '\n';
    key += std::to_string(socketId);
    return key;
}

// Distance from the first pending place to the next free one, around the ring. With a ring of N,
// first at N-2 and next at 3, the difference is 5-N and the answer 5. Equal indexes mean none, so
// the ring must be flushed before pending numbers fill it.
int32_t PendingCount(const ReliablePeer& peer)
{
    int32_t pending = peer.nextFree - peer.firstUnacknowledged;
    return pending < 0 ? pending + RELIABLE_RING_SIZE : pending;
}

bool SameDestination(const QueuedPacket& packet, const std::string& host, int32_t port, int32_t socketId)
{
    return packet.port == port && packet.socketId == socketId && packet.host == host;
}

// Keeps the list, the index and the byte total in step; removals of single packets go through
// here. The index entry goes first, since its key is read from the list node.
void Unqueue(PacketList::iterator packet)
{
    g_queuedBytes -= static_cast<int64_t>(packet->bytes.size());
    g_queueIndex.erase(packet->sequence);
    g_queue.erase(packet);
}

// Makes room for a packet of `size` bytes by letting the oldest go.
void MakeRoom(int64_t size)
{
    // Stops at an empty queue even when `size` alone exceeds the byte limit, so an oversized
    // packet is still queued, by itself.
    while (!g_queue.empty() && (static_cast<int32_t>(g_queue.size()) >= Networking.ReliableSettings.maxQueuedPackets ||
                                g_queuedBytes + size > Networking.ReliableSettings.maxQueuedBytes)) {
        const QueuedPacket& oldest = g_queue.front();
        DebugConsole->Output("RELY: resend queue full, dropping packet %u to %s:%d\n", oldest.sequence,
                             Text_Escape(oldest.host).c_str(), oldest.port);
        Unqueue(g_queue.begin());
    }
}

void ResendQueue_Add(uint32_t sequence, std::vector<uint8_t> bytes, const char* host, int32_t port, int32_t socketId)
{
    // A second entry under one number would take over the index and leave the first beyond the
    // reach of an acknowledgement. Removing it before MakeRoom also keeps its bytes out of the
    // limit.
    auto same = g_queueIndex.find(sequence);
    if (same != g_queueIndex.end())
        Unqueue(same->second);
    MakeRoom(static_cast<int64_t>(bytes.size()));
    QueuedPacket packet;
    packet.sequence = sequence;
    packet.bytes = std::move(bytes);
    packet.host = host;
    packet.port = port;
    packet.socketId = socketId;
    packet.lastSent = TimerMicroseconds();
    // Counted before the move below, which takes the bytes out of `packet`.
    g_queuedBytes += static_cast<int64_t>(packet.bytes.size());
    g_queue.push_back(std::move(packet));
    g_queueIndex[sequence] = std::prev(g_queue.end());
}

// Builds a sequenced packet of `kind` around `payload`, sends it raw and
// queues it; answers the send's result.
int32_t SendSequenced(uint8_t kind, int32_t socketId, const char* host, int32_t port, const uint8_t* payload,
                      int32_t size)
{
    ReliableUdpHeader header;
    header.kind = kind;
    header.sequence = g_nextSequence++;
    std::vector<uint8_t> packet(static_cast<size_t>(size) + RELIABLE_HEADER_SIZE);
    if (size > 0)
        std::memcpy(packet.data() + RELIABLE_HEADER_SIZE, payload, static_cast<size_t>(size));
    ReliableUdpHeader_Write(packet.data(), header);
    // The CRC skips its own four bytes, so the header is written once to put kind and sequence
    // under the CRC and a second time to store the result.
    header.crc = ReliableUdp_PacketCrc(packet.data(), static_cast<int32_t>(packet.size()));
    ReliableUdpHeader_Write(packet.data(), header);
    const int32_t result =
        Network_SendUdpRawById(socketId, host, port, packet.data(), static_cast<int32_t>(packet.size()));
    // Queued whatever the send answered: a failed first send is tried again by the tick.
    ResendQueue_Add(header.sequence, std::move(packet), host, port, socketId);
    return result;
}

// The pending numbers of a peer, in ring order.
std::vector<uint32_t> ReliablePeer_PendingAcks(const ReliablePeer& peer)
{
    std::vector<uint32_t> numbers;
    numbers.reserve(static_cast<size_t>(PendingCount(peer)));
    for (int32_t index = peer.firstUnacknowledged; index != peer.nextFree; index = (index + 1) % RELIABLE_RING_SIZE)
        numbers.push_back(peer.received[index]);
    return numbers;
}

void ReliablePeer_FlushAcks(ReliablePeer& peer)
{
    if (PendingCount(peer) == 0)
        return;
    ReliableUdp_SendAcks(peer.socketId, peer.address.c_str(), peer.port, ReliablePeer_PendingAcks(peer));
    // Marked as acknowledged even if the send failed, because the acknowledgement packet is now in
    // the resend queue itself.
    peer.firstUnacknowledged = peer.nextFree;
    peer.lastFlush = TimerMicroseconds();
}

// Frees a place in the peer list: the peer heard from least recently goes,
// its pending numbers acknowledged first.
void ForgetQuietestPeer()
{
    auto quietest = std::min_element(g_peers.begin(), g_peers.end(), [](const ReliablePeer& a, const ReliablePeer& b) {
        return a.lastHeard < b.lastHeard;
    });
    if (quietest == g_peers.end())
        return;
    DebugConsole->Output("RELY: peer list full, forgetting %s:%d\n", quietest->address.c_str(), quietest->port);
    ReliablePeer_FlushAcks(*quietest);
    g_peerIndex.erase(PeerKey(quietest->address.c_str(), quietest->port, quietest->socketId));
    g_peers.erase(quietest);
}

ReliablePeer& NewPeer(const std::string& key, const char* sender, int32_t senderPort, int32_t socketId, int64_t now)
{
    // A limit below 1 counts as 1, since the new peer needs a place. If the limit was lowered
    // meanwhile, several peers go in one call.
    while (!g_peers.empty() &&
           static_cast<int32_t>(g_peers.size()) >= std::max(Networking.ReliableSettings.maxPeers, 1))
        ForgetQuietestPeer();
    ReliablePeer peer;
    peer.address = sender;
    peer.port = senderPort;
    peer.socketId = socketId;
    peer.lastFlush = now;
    peer.lastHeard = now;
    g_peers.push_back(std::move(peer));
    g_peerIndex[key] = std::prev(g_peers.end());
    return g_peers.back();
}

// Drops every queued packet of the destination of `given` (its last resend
// went unanswered).
void GiveUp(PacketList::iterator given)
{
    // Copied because the loop unqueues `given` too, which destroys the strings and numbers it
    // holds.
    const std::string host = given->host;
    const int32_t port = given->port;
    const int32_t socketId = given->socketId;
    int32_t dropped = 0;
    for (auto packet = g_queue.begin(); packet != g_queue.end();) {
        auto next = std::next(packet);
        if (SameDestination(*packet, host, port, socketId)) {
            Unqueue(packet);
            dropped++;
        }
        packet = next;
    }
    DebugConsole->Output("RELY: no acknowledgement from %s:%d after %d resends, dropping %d queued packets\n",
                         Text_Escape(host).c_str(), port, Networking.ReliableSettings.maxResends, dropped);
}

int32_t IncomingHook(qrSocket* socket, const uint8_t* bytes, int32_t size)
{
    // Relies on ReceiveUdp having stored the datagram's sender in the socket before it calls the
    // hook.
    return ReliableUdp_CheckIncoming(socket->id, bytes, size, socket->addressText, socket->port);
}

int32_t SendHook(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size)
{
    return ReliableUdp_Send(socketId, host, port, buffer, size);
}

} // namespace

void ReliableUdpHeader_Write(uint8_t out[RELIABLE_HEADER_SIZE], const ReliableUdpHeader& header)
{
    // The kind takes a whole little-endian word, so its value lands in byte 4, the only byte of
    // that word the reader looks at.
    Network_WriteWords(out, {header.crc, header.kind, header.sequence});
}

ReliableUdpHeader ReliableUdpHeader_Read(const uint8_t* bytes)
{
    ReliableUdpHeader header;
    header.crc = Network_ReadWord(bytes);
    header.kind = bytes[4];
    header.sequence = Network_ReadWord(bytes + 8);
    return header;
}

uint32_t ReliableUdp_PacketCrc(const uint8_t* packet, int32_t length)
{
    return Crc32_Bytes(packet + 4, length - 4);
}

int32_t ReliableUdp_Send(int32_t socketId, const char* host, int32_t port, int32_t buffer, int32_t size)
{
    const IBuffer* data = Buffer_Get(buffer);
    if (data == nullptr)
        return -1;
    size = Network_ClampSendSize(data, size);
    const int32_t result = SendSequenced(RELIABLE_KIND_DATA, socketId, host, port, data->GetData(), size);
    // Scripts get the payload bytes sent, without the header. A result of just the header size, as
    // from an empty payload, becomes -4; negative codes pass through.
    if (result > RELIABLE_HEADER_SIZE)
        return result - RELIABLE_HEADER_SIZE;
    return result >= 0 ? -4 : result;
}

int32_t ReliableUdp_CheckIncoming(int32_t socketId, const uint8_t* packet, int32_t length, const char* sender,
                                  int32_t senderPort)
{
    // The peer key and the peer's address are built as std::string, which must not be given null.
    if (sender == nullptr)
        sender = "";
    // Nothing is read past the datagram: too short for the smallest header
    // is dropped before any word of it is looked at.
    if (packet == nullptr || length < RELIABLE_UNSEQUENCED_HEADER_SIZE) {
        DebugConsole->Output("RELY: short packet (%d bytes) from %s:%d, discarding!\n", std::max(length, 0), sender,
                             senderPort);
        return -1;
    }
    if (Network_ReadWord(packet) != ReliableUdp_PacketCrc(packet, length)) {
        DebugConsole->Output("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", sender,
                             senderPort);
        return -1;
    }
    const uint8_t kind = packet[4];
    // Unsequenced packets touch no peer: they are neither checked for repeats nor acknowledged,
    // and their payload starts after the shorter header.
    if (kind == RELIABLE_KIND_UNSEQUENCED)
        return RELIABLE_UNSEQUENCED_HEADER_SIZE;
    if (kind != RELIABLE_KIND_DATA && kind != RELIABLE_KIND_ACK) {
        DebugConsole->Output("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", sender, senderPort);
        return -1;
    }
    // The earlier check covered only the smaller header; the sequence word at bytes 8 to 11 needs
    // the full one.
    if (length < RELIABLE_HEADER_SIZE) {
        DebugConsole->Output("RELY: short packet (%d bytes) from %s:%d, discarding!\n", length, sender, senderPort);
        return -1;
    }
    const uint32_t sequence = Network_ReadWord(packet + 8);
    // Acknowledgement packets are recorded as well, so that their sender stops resending them. A
    // repeat ends here and its numbers are not applied twice.
    if (!ReliablePeer_RecordReceived(socketId, sender, senderPort, sequence))
        return -1;
    if (kind == RELIABLE_KIND_DATA)
        return RELIABLE_HEADER_SIZE;
    // Whole words only: a body of 10 bytes gives 2 numbers and the last 2 bytes are ignored. The
    // -1 afterwards keeps acknowledgements away from the scripts.
    const int32_t count = (length - RELIABLE_HEADER_SIZE) / 4;
    for (int32_t i = 0; i < count; i++)
        ResendQueue_Acknowledge(Network_ReadWord(packet + RELIABLE_HEADER_SIZE + 4 * i));
    return -1;
}

bool ReliablePeer_RecordReceived(int32_t socketId, const char* sender, int32_t senderPort, uint32_t sequence)
{
    const int64_t now = TimerMicroseconds();
    const std::string key = PeerKey(sender, senderPort, socketId);
    auto found = g_peerIndex.find(key);
    ReliablePeer* peer = nullptr;
    if (found != g_peerIndex.end()) {
        peer = &*found->second;
        const uint32_t* ring = peer->received;
        // Searches acknowledged numbers too, since a resend may cross its acknowledgement on the
        // way. A repeat older than the ring's length is no longer recognised.
        if (std::find(ring, ring + RELIABLE_RING_SIZE, sequence) != ring + RELIABLE_RING_SIZE) {
            DebugConsole->Output("Already received packet %d from %s:%d\n", static_cast<int32_t>(sequence), sender,
                                 senderPort);
            return false;
        }
    } else {
        peer = &NewPeer(key, sender, senderPort, socketId, now);
    }
    peer->lastHeard = now;
    peer->received[peer->nextFree] = sequence;
    peer->nextFree = static_cast<uint8_t>((peer->nextFree + 1) % RELIABLE_RING_SIZE);
    if (PendingCount(*peer) >= RELIABLE_FLUSH_AT_PENDING)
        ReliablePeer_FlushAcks(*peer);
    return true;
}

int32_t ReliableUdp_SendAcks(int32_t socketId, const char* host, int32_t port, const std::vector<uint32_t>& numbers)
{
    std::vector<uint8_t> body(numbers.size() * 4);
    for (size_t i = 0; i < numbers.size(); i++)
        Network_WriteWords(body.data() + 4 * i, {numbers[i]});
    return SendSequenced(RELIABLE_KIND_ACK, socketId, host, port, body.data(), static_cast<int32_t>(body.size()));
}

bool ResendQueue_Acknowledge(uint32_t sequence)
{
    // The number alone identifies the packet, as one counter serves all destinations. False is
    // normal for a packet already acknowledged or dropped.
    auto found = g_queueIndex.find(sequence);
    if (found == g_queueIndex.end())
        return false;
    Unqueue(found->second);
    return true;
}

void ReliableUdp_Tick()
{
    const int64_t now = TimerMicroseconds();
    for (ReliablePeer& peer : g_peers)
        if (now - peer.lastFlush > RELIABLE_ACK_INTERVAL_MICROSECONDS)
            ReliablePeer_FlushAcks(peer);

    // Read again because the flushes above may have queued packets stamped later than `now`; a
    // resend stamped with `now` behind them would break the queue's time order.
    const int64_t resendTime = TimerMicroseconds();
    while (!g_queue.empty()) {
        auto oldest = g_queue.begin();
        // The front was sent longest ago, so if it is not due, nothing behind it is.
        if (resendTime - oldest->lastSent <= RELIABLE_RESEND_INTERVAL_MICROSECONDS)
            return;
        // With a limit of 3, a packet goes out four times in all, and the next time it falls due
        // its destination is given up. GiveUp removes at least this packet, so the loop advances.
        if (oldest->resends >= Networking.ReliableSettings.maxResends) {
            GiveUp(oldest);
            continue;
        }
        // To the tail first: the send may not change the queue under it.
        g_queue.splice(g_queue.end(), g_queue, oldest);
        // The splice keeps the iterator valid, so `oldest` and its index entry still point at the
        // packet.
        oldest->lastSent = resendTime;
        oldest->resends++;
        Network_SendUdpRawById(oldest->socketId, oldest->host.c_str(), oldest->port, oldest->bytes.data(),
                               static_cast<int32_t>(oldest->bytes.size()));
        return;
    }
}

int32_t Network_SendUdpRawById(int32_t socketId, const char* host, int32_t port, const uint8_t* bytes, int32_t size)
{
    qrSocket* socket = SocketTable_SlotSocket(socketId);
    if (socket == nullptr)
        return -1;
    // Sent unframed: the packet already carries the reliable header, and the receiver expects that
    // at byte 0.
    return socket->SendTo(host, port, bytes, size, false);
}

void ReliableUdp_Install()
{
    NetworkPollHooks.reliableTick = ReliableUdp_Tick;
    NetworkPollHooks.reliableIncoming = IncomingHook;
    NetworkPollHooks.reliableSend = SendHook;
}

void ReliableUdp_Clear()
{
    // The sequence counter is left alone, because remote peers may still remember recent numbers
    // and would discard reused ones as repeats. Pending acknowledgements are dropped unsent.
    g_peers.clear();
    g_peerIndex.clear();
    g_queue.clear();
    g_queueIndex.clear();
    g_queuedBytes = 0;
}

void ReliableUdp_Reset()
{
    ReliableUdp_Clear();
    g_nextSequence = 1;
}

std::vector<ReliableQueuedPacket> ReliableUdp_QueuedPackets()
{
    std::vector<ReliableQueuedPacket> out;
    for (const QueuedPacket& packet : g_queue) {
        ReliableQueuedPacket view;
        view.sequence = packet.sequence;
        view.kind = packet.bytes.size() > 4 ? packet.bytes[4] : 0;
        view.socketId = packet.socketId;
        view.host = packet.host;
        view.port = packet.port;
        view.resends = packet.resends;
        view.size = static_cast<int32_t>(packet.bytes.size());
        out.push_back(std::move(view));
    }
    return out;
}

std::vector<ReliablePeerView> ReliableUdp_Peers()
{
    std::vector<ReliablePeerView> out;
    for (const ReliablePeer& peer : g_peers)
        out.push_back({peer.address, peer.port, peer.socketId, PendingCount(peer)});
    return out;
}

uint32_t ReliableUdp_NextSequence()
{
    return g_nextSequence;
}
