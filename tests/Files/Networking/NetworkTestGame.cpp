/*
 * Runs a one-room game that records the Networking events its instances receive, and supplies the
 * sockets, polling loops and built-in calls that tests use to provoke them. The constructor builds
 * the room and installs a single onCall handler, which copies the async_load map and the event's
 * buffer into `seen` and then runs the `during` hook. Tests drive it through Poll or PollUntil and
 * read the results from `seen`, directly or filtered by Payloads and OfType. Sockets placed here
 * live in the socket table, so they are given up by id.
 */
#include "NetworkTestGame.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Networking/Networking_Manager.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Variable/Variable_Builtin.h"

#include "AsyncTestGame.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "TestSupport.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace test {

namespace {

// A new socket of `type` in a free slot of the table, with a receive buffer
// of `capacity` bytes; null when the table is full.
qrSocket* PlaceSocket(int32_t type, int32_t capacity)
{
    int32_t id = SocketTable_Allocate();
    if (id < 0)
        return nullptr;
    auto* socket = new qrSocket(type);
    socket->id = id;
    socket->AllocateReceiveBuffer(capacity);
    // The slot is filled last, when the socket already has its id and buffer. From here on the
    // callers drop it with Network_Destroy(id), not with delete.
    SocketTable_Slot(id)->socket = socket;
    return socket;
}

} // namespace

double SeenNetworkEvent::Real(const std::string& key) const
{
    auto found = reals.find(key);
    // EXPECT records the failure but lets the test go on, so a missing key must still yield a
    // number; the end iterator is not dereferenced.
    EXPECT_NE(found, reals.end()) << "no Real \"" << key << "\"";
    return found != reals.end() ? found->second : -12345.0;
}

Bytes HandshakeAnswer()
{
    return Words({Networking.NetworkSettings.clientProofA, Networking.NetworkSettings.clientProofB, 16, 0});
}

Bytes HandshakeReply()
{
    return Words({Networking.NetworkSettings.serverProofC, Networking.NetworkSettings.serverProofD, 12});
}

Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

NetworkTestGame::NetworkTestGame(int objects, int instancesEach)
{
    NetworkManager_Init();
    m_game.objects.resize(static_cast<size_t>(objects));
    m_game.rooms.resize(1);
    int32_t id = 100001;
    for (int object = 0; object < objects; object++) {
        m_game.objects[static_cast<size_t>(object)].name = "listener" + std::to_string(object);
        // Routine numbers start at 1 and must stay below BEGIN_STEP_ROUTINE (15), because the
        // handler tells the two events apart by this number alone; that leaves room for 14
        // objects.
        m_game.objects[static_cast<size_t>(object)].events.push_back(
            {EVENT_OTHER, EVENT_OTHER_NETWORKING, object + 1, ""});
        if (object == 0)
            m_game.objects[0].events.push_back({EVENT_STEP, EVENT_STEP_BEGIN, BEGIN_STEP_ROUTINE, ""});
        for (int i = 0; i < instancesEach; i++)
            m_game.rooms[0].instances.push_back({.object = object, .id = id++});
    }
    m_game.onCall = [this](int routine, CInstance* self) {
        if (routine == BEGIN_STEP_ROUTINE) {
            beginSteps++;
            if (beginStep)
                beginStep();
            return;
        }
        SeenNetworkEvent event;
        event.routine = routine;
        event.self = self != nullptr ? self->id : -1;
        event.map = BuiltinRunState.asyncLoad;
        event.poll = polls;
        // Map contents are copied while the event runs, because event.map is just an id and tells
        // nothing once the map is gone.
        SnapshotMap(event.map, &event.reals, &event.texts);
        if (CDS_Map* map = DS_Map_Get(event.map)) {
            for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->NextEntry(entry))
                if (entry->key.Kind() == VALUE_STRING && entry->key.str != nullptr)
                    event.keys.push_back(entry->key.str);
        }
        auto buffer = event.reals.find("buffer");
        auto size = event.reals.find("size");
        if (buffer != event.reals.end() && size != event.reals.end()) {
            IBuffer* data = Buffer_Get(static_cast<int32_t>(buffer->second));
            event.bufferLive = data != nullptr;
            if (data != nullptr) {
                // Clamped so that the copy stays inside the buffer: a "size" of 100 on a buffer of
                // 64 bytes records 64.
                auto count = std::min<int32_t>(static_cast<int32_t>(size->second), data->GetSize());
                event.payload.assign(data->GetData(), data->GetData() + count);
            }
        }
        // Stored before the hook runs, so a hook already finds its own event through Payloads. Its
        // argument refers into `seen`: a hook that causes further events must copy what it needs
        // first, since push_back may move the elements.
        seen.push_back(event);
        if (during)
            during(seen.back());
    };
    EXPECT_TRUE(m_game.Load());
    StartRoom(0, true);
}

NetworkTestGame::~NetworkTestGame()
{
    // Members are destroyed after this body, so the game, the hooks and `seen` still exist while
    // the sockets close.
    NetworkManager_CloseAll();
}

int32_t NetworkTestGame::ConnectTcp(int32_t port, int32_t capacity)
{
    qrSocket* socket = PlaceSocket(SOCKET_TYPE_TCP, capacity);
    if (socket == nullptr)
        return -1;
    const int32_t id = socket->id;
    if (socket->ConnectRaw("127.0.0.1", port) != 0) {
        Network_Destroy(id);
        return -1;
    }
    return id;
}

int32_t NetworkTestGame::OpenUdp(int32_t* port)
{
    qrSocket* socket = PlaceSocket(SOCKET_TYPE_UDP, SOCKET_RECEIVE_CAPACITY);
    if (socket == nullptr)
        return -1;
    const int32_t id = socket->id;
    // Binding to port 0 lets the system choose a free port, which is then read back from the
    // handle. On failure the slot is given back and `port` is left untouched.
    if (socket->Open() != 0 || socket->Bind(0) != 0) {
        Network_Destroy(id);
        return -1;
    }
    *port = NetHost_LocalPort(socket->handle);
    return id;
}

qrSocket* NetworkTestGame::Socket(int32_t id)
{
    return SocketTable_GetSocket(id);
}

bool NetworkTestGame::WaitAvailable(int32_t id, int32_t atLeast)
{
    // Watches the socket without polling the table, so the bytes stay unread for the test's own
    // Poll. An id without a socket answers false at once.
    qrSocket* socket = Socket(id);
    for (int i = 0; socket != nullptr && i < 2000; i++) {
        if (socket->Available() >= atLeast)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void NetworkTestGame::Poll()
{
    // Counted before the poll, so events of the first poll carry 1 and those before it carry 0.
    polls++;
    NetworkManager_Poll();
}

bool NetworkTestGame::PollUntil(const std::function<bool()>& done, int32_t milliseconds)
{
    for (int32_t i = 0; i < milliseconds; i++) {
        Poll();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the last sleep; with `milliseconds` 0 this is the sole check and
    // nothing is polled.
    return done();
}

std::vector<SeenNetworkEvent> NetworkTestGame::OfType(int type) const
{
    std::vector<SeenNetworkEvent> out;
    for (const SeenNetworkEvent& event : seen)
        if (event.reals.count("type") != 0 && event.reals.at("type") == type)
            out.push_back(event);
    return out;
}

BuiltinsRegistered::BuiltinsRegistered()
{
    ConsoleCapture quiet; // the group names the registration writes
    FreeBuiltins();
    InitKVLFunctions();
}

BuiltinsRegistered::~BuiltinsRegistered()
{
    FreeBuiltins();
}

double CallReal(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue result = CallBuiltinNamed(name, std::move(args));
    EXPECT_EQ(result.kind, VALUE_REAL) << name;
    const double value = result.Kind() == VALUE_REAL ? result.real : -12345.0;
    ReleaseValue(&result);
    return value;
}

std::string CallText(const char* name, std::vector<ScriptValue> args)
{
    ScriptValue result = CallBuiltinNamed(name, std::move(args));
    EXPECT_EQ(result.kind, VALUE_STRING) << name;
    // Copied into a std::string before the value is released. "(none)" keeps a missing text apart
    // from an empty one, which some tests expect.
    std::string text = result.Kind() == VALUE_STRING && result.str != nullptr ? result.str : "(none)";
    ReleaseValue(&result);
    return text;
}

std::vector<Bytes> NetworkTestGame::Payloads() const
{
    std::vector<Bytes> out;
    for (const SeenNetworkEvent& event : seen)
        if (event.reals.count("type") != 0 && event.reals.at("type") == NETWORK_EVENT_DATA)
            out.push_back(event.payload);
    return out;
}

} // namespace test
