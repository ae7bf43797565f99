// The client's side of a connection to a server of this engine: the
// blocking handshake inside network_connect, and the non-blocking connect
// and handshake carried on by every poll.
#include "Files/Networking/Networking_Handshake.h"

#include "Files/Code/Code_Console.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Packet.h"
#include "Files/Networking/Networking_Socket.h"
#include "Platform/FrameClock.h"

#include <algorithm>
#include <cstring>

// The closing NUL counts as the eighteenth byte, so a server has to send it too. The client
// compares all 18 bytes.
const uint8_t HANDSHAKE_GREETING[HANDSHAKE_GREETING_SIZE] = {'K', 'V', ':', 'T', 'o', 'r', 'v', 'i', 'k',
                                                             '-', 'C', 'o', 'n', 'n', 'e', 'c', 't', '\0'};
// The client has no test for these bytes; they fail simply by not being the greeting. In a
// blocking connect a count of 6 is refused at once. In the non-blocking one 6 is less than 18, so
// the refusal is waited on until the time-out and fails then.
const uint8_t HANDSHAKE_REFUSAL[HANDSHAKE_REFUSAL_SIZE] = {'K', 'V', ':', 'B', 'Y', 'E'};

namespace {

// Growth of the receive buffer beyond what a read needs.
constexpr int32_t READ_GROWTH = 16384;
// The longest a blocking wait sleeps on its socket between two attempts
// (it serves the servers of the table in between).
constexpr int64_t WAIT_SLICE_MICROSECONDS = 1000;

// The timer counts microseconds and the setting milliseconds: with connectTimeout at 4000, this
// turns true once more than 4,000,000 microseconds have passed since `start`.
bool Expired(uint64_t start)
{
    const int64_t elapsed = TimerMicroseconds() - static_cast<int64_t>(start);
    return elapsed > static_cast<int64_t>(Networking.NetworkSettings.connectTimeout) * 1000;
}

void SendAnswer(qrSocket* socket)
{
    uint8_t answer[HANDSHAKE_ANSWER_SIZE];
    Handshake_WriteAnswer(answer);
    socket->Write(answer, HANDSHAKE_ANSWER_SIZE);
}

// Looks at the byte count first and reads only when exactly the greeting is waiting, so a partial
// greeting stays queued in the socket between polls. A complete greeting is still accepted after
// the time is up.
int32_t StepWaitGreeting(qrSocket* socket)
{
    const bool expired = Expired(socket->handshakeStart);
    const int32_t waiting = socket->Available();
    DebugConsole->Output("handshake wait1 peek %d\n", waiting);
    if (expired && waiting == 0) {
        DebugConsole->Output("handshake wait1 time_expired %lld %lld\n", static_cast<long long>(socket->handshakeStart),
                             static_cast<long long>(TimerMicroseconds()));
        socket->Shutdown();
        return HANDSHAKE_FAILED;
    }
    if (!expired && waiting < HANDSHAKE_GREETING_SIZE) {
        DebugConsole->Output("handshake wait1 %d < %d\n", waiting, HANDSHAKE_GREETING_SIZE);
        return HANDSHAKE_WAITING;
    }
    // A server of this engine sends nothing after its greeting until it has
    // the answer: more bytes (or fewer, once the time is up) is not one.
    if (waiting != HANDSHAKE_GREETING_SIZE) {
        socket->Shutdown();
        return HANDSHAKE_FAILED;
    }
    uint8_t greeting[HANDSHAKE_GREETING_SIZE];
    const int32_t count = socket->Read(greeting, HANDSHAKE_GREETING_SIZE, 0);
    DebugConsole->Output("handshake wait1 read %d\n", count);
    // The count goes along with the bytes, so a short read fails on its size and the unfilled rest
    // of the array is never compared.
    if (!Handshake_IsGreeting(greeting, count)) {
        socket->Shutdown();
        return HANDSHAKE_FAILED;
    }
    SendAnswer(socket);
    // The clock starts afresh, giving the reply a full time-out of its own however long the
    // greeting took.
    socket->handshakeStart = static_cast<uint64_t>(TimerMicroseconds());
    socket->handshakeState = HANDSHAKE_WAIT_REPLY;
    return HANDSHAKE_WAITING;
}

// More than 12 waiting bytes are fine here, unlike in the greeting step, where any surplus ends
// the connection.
int32_t StepWaitReply(qrSocket* socket)
{
    const bool expired = Expired(socket->handshakeStart);
    const int32_t waiting = socket->Available();
    DebugConsole->Output("handshake wait2 peek %d\n", waiting);
    if (waiting < HANDSHAKE_REPLY_SIZE) {
        // A reply still incomplete when the time is up fails as no reply
        // does (it would otherwise be waited for without end).
        if (!expired)
            return HANDSHAKE_WAITING;
        socket->Shutdown();
        return HANDSHAKE_FAILED;
    }
    // Only the reply's 12 bytes are taken: what a server sends right after
    // it (a packet from its connect event) is data for the scripts.
    uint8_t reply[HANDSHAKE_REPLY_SIZE];
    const int32_t count = socket->Read(reply, HANDSHAKE_REPLY_SIZE, 0);
    if (!Handshake_IsReply(reply, count)) {
        socket->Shutdown();
        return HANDSHAKE_FAILED;
    }
    DebugConsole->Output("Socket Connected.\n");
    return HANDSHAKE_CONNECTED;
}

// A free function, because the hook is called with the socket as an ordinary argument.
void ConnectStepHook(qrSocket* socket)
{
    socket->ConnectStep();
}

} // namespace

void Handshake_WriteAnswer(uint8_t out[HANDSHAKE_ANSWER_SIZE])
{
    Network_WriteWords(out, {Networking.NetworkSettings.clientProofA, Networking.NetworkSettings.clientProofB,
                             static_cast<uint32_t>(HANDSHAKE_ANSWER_SIZE), 0});
}

void Handshake_WriteReply(uint8_t out[HANDSHAKE_REPLY_SIZE])
{
    Network_WriteWords(out, {Networking.NetworkSettings.serverProofC, Networking.NetworkSettings.serverProofD,
                             static_cast<uint32_t>(HANDSHAKE_REPLY_SIZE)});
}

// The size test comes first and guards the memcmp: 17 bytes fail without being compared, and so do
// 19.
bool Handshake_IsGreeting(const uint8_t* bytes, int32_t size)
{
    return size == HANDSHAKE_GREETING_SIZE && std::memcmp(bytes, HANDSHAKE_GREETING, HANDSHAKE_GREETING_SIZE) == 0;
}

bool Handshake_IsAnswer(const uint8_t* bytes, int32_t size)
{
    // The three words are read only from bytes that arrived.
    return size >= 12 && Network_ReadWord(bytes) == Networking.NetworkSettings.clientProofA &&
           Network_ReadWord(bytes + 4) == Networking.NetworkSettings.clientProofB &&
           Network_ReadWord(bytes + 8) == static_cast<uint32_t>(HANDSHAKE_ANSWER_SIZE);
}

bool Handshake_IsReply(const uint8_t* bytes, int32_t size)
{
    return size >= HANDSHAKE_REPLY_SIZE && Network_ReadWord(bytes) == Networking.NetworkSettings.serverProofC &&
           Network_ReadWord(bytes + 4) == Networking.NetworkSettings.serverProofD &&
           Network_ReadWord(bytes + 8) == static_cast<uint32_t>(HANDSHAKE_REPLY_SIZE);
}

// Handles one state per call. The start state only stamps the clock, so a successful handshake
// takes at least three calls: start, greeting, reply.
int32_t SocketHandshakeStep(qrSocket* socket)
{
    switch (socket->handshakeState) {
    case HANDSHAKE_START:
        socket->handshakeStart = static_cast<uint64_t>(TimerMicroseconds());
        DebugConsole->Output("handshake start %lld\n", static_cast<long long>(socket->handshakeStart));
        socket->handshakeState = HANDSHAKE_WAIT_GREETING;
        return HANDSHAKE_WAITING;
    case HANDSHAKE_WAIT_GREETING:
        return StepWaitGreeting(socket);
    case HANDSHAKE_WAIT_REPLY:
        return StepWaitReply(socket);
    default:
        return HANDSHAKE_WAITING;
    }
}

void Network_InstallConnectStep()
{
    // NetworkManager_Poll calls this for live slots holding a socket, before it reads them.
    // NetworkManager_PollServers does not call it, so a blocking wait does not itself move other
    // sockets' connects forward.
    NetworkPollHooks.connectStep = ConnectStepHook;
}

int32_t qrSocket::Connect(const char* host, int32_t toPort)
{
    const int32_t result = ConnectRaw(host, toPort);
    if (result != 0)
        return result;
    // Here 0 means only that the connect is under way. The flag makes ConnectStep run the
    // handshake once the connection stands, and the outcome reaches the scripts as a connect
    // result event.
    if (Networking.NetworkSettings.nonBlockingConnect) {
        handshakeWanted = true;
        return 0;
    }
    int32_t count = ReadWithTimeout(HANDSHAKE_WAIT_MILLISECONDS, HANDSHAKE_GREETING_SIZE);
    if (!Handshake_IsGreeting(receiveBuffer.data(), count)) {
        Shutdown();
        return -1;
    }
    SendAnswer(this);
    // Overwrites the greeting in the receive buffer, which has been checked by now.
    count = ReadWithTimeout(HANDSHAKE_WAIT_MILLISECONDS, HANDSHAKE_REPLY_SIZE);
    if (!Handshake_IsReply(receiveBuffer.data(), count)) {
        Shutdown();
        return -1;
    }
    DebugConsole->Output("Socket Connected.\n");
    return 0;
}

// Carries a non-blocking connect through two stages, first the pending connection and then the
// handshake, whose first step runs in the same call. The time-out applies to the connection, the
// greeting and the reply separately, so with 4000 ms the whole may take about 12 seconds.
void qrSocket::ConnectStep()
{
    if (connectPending) {
        NetPollEntry entry;
        entry.handle = handle;
        entry.wantWrite = true;
        // A zero wait keeps the poll from stalling. Becoming writable only says that the attempt
        // has ended; the pending error below tells success from failure.
        const bool ready =
            handle != NET_NO_HANDLE && NetHost_Poll(&entry, 1, 0) > 0 && (entry.writable || entry.failed);
        const int32_t error = ready ? NetHost_PendingError(handle) : 0;
        if (ready && error == 0) {
            connectStart = 0;
            connectPending = false;
            if (handshakeWanted) {
                handshakeState = HANDSHAKE_START;
                handshaking = true;
            } else {
                // connectPending is cleared before this event runs scripts, since ReadByPoll
                // passes over a socket while it is set.
                NetworkEvent_ConnectResult(id, true);
                return;
            }
        } else if (ready || handle == NET_NO_HANDLE || Expired(connectStart)) {
            // A connect that ended in an error (refused: at once on this
            // system), or that the time-out ended.
            connectStart = 0;
            // Cleared before the event, so the next poll does not report the same failure again.
            connectPending = false;
            Shutdown();
            NetworkEvent_ConnectResult(id, false);
            return;
        }
    }
    if (!handshaking)
        return;
    // HANDSHAKE_WAITING matches neither branch below: nothing changes, no event is raised, and the
    // next poll tries again.
    const int32_t step = SocketHandshakeStep(this);
    if (step == HANDSHAKE_CONNECTED) {
        handshaking = false;
        // A script may destroy this socket in the event. Inside the poll that only marks the slot,
        // and the object is deleted when the outermost poll ends.
        NetworkEvent_ConnectResult(id, true);
    } else if (step == HANDSHAKE_FAILED) {
        connectStart = 0;
        connectPending = false;
        handshaking = false;
        Shutdown();
        NetworkEvent_ConnectResult(id, false);
    }
}

// Fills the receive buffer from its start with at most `wanted` bytes, and reads only what is
// already waiting. Bytes beyond `wanted` stay in the socket for a later read.
int32_t qrSocket::ReadAvailable(int32_t wanted)
{
    int32_t total = 0;
    while (total < wanted) {
        const int32_t waiting = Available();
        if (waiting <= 0)
            break;
        const int32_t take = std::min(waiting, wanted - total);
        const int32_t room = ReceiveCapacity() - total;
        // With a capacity of 10, nothing read yet and 18 bytes to take, the buffer grows by 8 +
        // 16384 bytes. Resizing keeps the bytes already read but may move them, so data() is
        // fetched anew for the read.
        if (take > room)
            receiveBuffer.resize(receiveBuffer.size() + static_cast<size_t>(take - room + READ_GROWTH));
        const int32_t count = Read(receiveBuffer.data() + total, take, 0);
        if (count <= 0)
            break;
        total += count;
    }
    return total;
}

// Returns as soon as anything has arrived, so `wanted` is an upper limit and not a minimum;
// callers must check the count. The result is 0 when the time runs out.
int32_t qrSocket::ReadWithTimeout(int32_t milliseconds, int32_t wanted)
{
    const int64_t start = TimerMicroseconds();
    for (;;) {
        const int32_t count = ReadAvailable(wanted);
        // The read comes before the time test, so bytes that arrive at the last moment still
        // count.
        if (count != 0 || TimerMicroseconds() - start > static_cast<int64_t>(milliseconds) * 1000)
            return count;
        // This loop holds up the normal poll, so without this call a client connecting to a server
        // in its own socket table would wait for an answer that server had no turn to send.
        NetworkManager_PollServers();
        if (handle == NET_NO_HANDLE)
            return 0;
        NetPollEntry entry;
        entry.handle = handle;
        entry.wantRead = true;
        // Sleeps until data arrives or the slice ends. The result is not needed, as the next round
        // tries to read either way.
        NetHost_Poll(&entry, 1, WAIT_SLICE_MICROSECONDS);
    }
}
