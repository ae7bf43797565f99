// A one-room game whose instances answer the Networking event and keep
// what each event's async_load map and buffer held while it ran, with
// sockets of the engine's socket layer placed in the socket table.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Networking/Networking_Socket.h"

#include "NetworkTestPeer.h"
#include "RoomTestGame.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test {

/// What one Networking event saw.
struct SeenNetworkEvent
{
    int routine = 0;   // the answering object's routine (object index + 1)
    int32_t self = -1; // self's instance id
    int32_t map = -1;  // async_load during the event
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::vector<std::string> keys; // the map's keys
    Bytes payload;                 // the event buffer's bytes ("buffer" and "size")
    bool bufferLive = false;       // "buffer" named a buffer during the event
    int poll = 0;                  // the game's poll count when it ran

    double Real(const std::string& key) const;
};

class NetworkTestGame
{
public:
    /// `objects` objects answering the Networking event, each with
    /// `instancesEach` instances (ids from 100001, object by object); the
    /// socket table is emptied.
    explicit NetworkTestGame(int objects = 1, int instancesEach = 1);
    /// The routine of the begin-step event that object 0 also answers.
    static constexpr int BEGIN_STEP_ROUTINE = 15;
    /// Closes every socket.
    ~NetworkTestGame();
    NetworkTestGame(const NetworkTestGame&) = delete;
    NetworkTestGame& operator=(const NetworkTestGame&) = delete;

    /// A TCP socket in the table with a receive buffer of `capacity` bytes,
    /// connected without handshake (blocking) to 127.0.0.1:`port`; its id,
    /// or -1.
    int32_t ConnectTcp(int32_t port, int32_t capacity = SOCKET_RECEIVE_CAPACITY);
    /// A UDP socket in the table bound to a free port (given back in
    /// `port`); its id, or -1.
    int32_t OpenUdp(int32_t* port);
    /// The table's socket of `id`.
    qrSocket* Socket(int32_t id);
    /// Waits (at most two seconds) until `id`'s socket has at least
    /// `atLeast` bytes waiting.
    bool WaitAvailable(int32_t id, int32_t atLeast);
    /// One poll of the socket table.
    void Poll();
    /// The payloads of the data events seen so far, in order.
    std::vector<Bytes> Payloads() const;
    /// The events seen so far of a "type".
    std::vector<SeenNetworkEvent> OfType(int type) const;
    /// Polls (sleeping a millisecond between polls) until `done` answers
    /// true, at most `milliseconds` long; answers `done`'s last answer.
    bool PollUntil(const std::function<bool()>& done, int32_t milliseconds = 3000);
    /// Polls done so far through Poll and PollUntil.
    int polls = 0;

    std::vector<SeenNetworkEvent> seen;
    /// Extra work done during each event, after it was recorded.
    std::function<void(const SeenNetworkEvent&)> during;
    /// Work done by object 0's begin-step event.
    std::function<void()> beginStep;
    /// Begin-step events run so far.
    int beginSteps = 0;

private:
    RoomTestGame m_game;
};

/// Registers the built-ins for the life of the object (quietly), so that
/// tests call them by name.
class BuiltinsRegistered
{
public:
    BuiltinsRegistered();
    ~BuiltinsRegistered();
    BuiltinsRegistered(const BuiltinsRegistered&) = delete;
    BuiltinsRegistered& operator=(const BuiltinsRegistered&) = delete;
};

/// The Real a built-in answers (a failed expectation for another kind).
double CallReal(const char* name, std::vector<ScriptValue> args = {});
/// The text of the String a built-in answers.
std::string CallText(const char* name, std::vector<ScriptValue> args = {});

/// The handshake's answer and reply with the proof words of the settings.
Bytes HandshakeAnswer();
Bytes HandshakeReply();

/// A Real argument.
inline ScriptValue R(double value)
{
    return MakeReal(value);
}

/// Bytes from a text (without its NUL).
Bytes TextBytes(const std::string& text);

} // namespace test
