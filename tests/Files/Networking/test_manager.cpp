// The socket table, the per-step poll and the Networking event: who runs
// an event and in what order, the one async_load map, pending room changes,
// and sockets destroyed while their own events run.
#include "Files/Networking/Networking_Manager.h"
#include "Files/Networking/Networking_Socket.h"
#include "Files/Run/Run_Step.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Platform/RunState.h"

#include "AsyncTestGame.h"
#include "NetworkTestGame.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using test::Bytes;
using test::FramedPacket;
using test::TextBytes;

// The tests put bytes on real sockets or call the event functions directly, then inspect what the
// test game recorded: the instance, the routine, the map and a copy of its contents. Connected
// pairs a table socket with a peer, Arrive waits until the bytes can be read, and a poll or a
// whole step turns them into events. The during hook runs inside an event, which is how sockets
// and maps are destroyed at the awkward moment. The pending room, the step's services and the poll
// hooks are globals, so a test that changes them has to put them back.
Bytes Concat3(const Bytes& a, const Bytes& b, const Bytes& c)
{
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), c.begin(), c.end());
    return out;
}

// A TCP socket of the table connected to a test peer.
struct Connected
{
    // The peer is a member declared before the id, so it already listens when its port is asked
    // for. The connect can come before the accept on one thread because the kernel completes the
    // connection for a listening socket.
    explicit Connected(test::NetworkTestGame& game) : m_game(game)
    {
        id = game.ConnectTcp(peer.Port());
        EXPECT_GE(id, 0);
        EXPECT_TRUE(peer.Accept());
    }
    void Arrive(const Bytes& bytes)
    {
        ASSERT_TRUE(peer.Send(bytes));
        // Waiting for the full count makes the next poll see all the bytes together. A failed
        // ASSERT here leaves only Arrive, not the test that called it.
        ASSERT_TRUE(m_game.WaitAvailable(id, static_cast<int32_t>(bytes.size())));
    }

    test::TcpTestPeer peer;
    int32_t id = -1;

private:
    // Only a reference, so the game has to be declared before the link and outlive it.
    test::NetworkTestGame& m_game;
};

// Clears the request in a destructor so that it also happens when an ASSERT leaves the test early.
// A room change left pending would suppress events in the tests that follow.
class PendingRoomGuard
{
public:
    ~PendingRoomGuard() { MainLoop.PendingRoom = PENDING_ROOM_NONE; }
};

// The step reaches the sockets through its slot, which the wiring fills
// (Linux_Wiring.cpp); the initialisation leaves the slot alone.
TEST(NetworkManager, TheInitialisationLeavesTheStepsPollToTheWiring)
{
    // A known function is put in the slot first, so any write by the initialisation would show in
    // the comparison.
    StepServices.pollNetwork = NullStep_Nothing;
    NetworkManager_Init();
    EXPECT_EQ(StepServices.pollNetwork, NullStep_Nothing);
}

TEST(NetworkManager, TheStepPollsAfterTheBeginStepAndNotWhenItLeftARoomChangePending)
{
    test::NetworkTestGame game;
    Connected link(game);
    PendingRoomGuard guard;
    // The whole record is copied and put back at the end, since the slot set next would otherwise
    // stay in use for later tests.
    StepServicesRecord saved = StepServices;
    StepServices.pollNetwork = NetworkManager_Poll; // as the wiring does, with Steam's callbacks
    link.Arrive(FramedPacket(TextBytes("step")));
    // Room 0 counts as a pending change, because "none" has its own value.
    game.beginStep = [] { MainLoop.PendingRoom = 0; };
    DoAStep();
    EXPECT_EQ(game.beginSteps, 1);
    EXPECT_TRUE(game.seen.empty()) << "a room change was pending after the begin step";
    // The packet was not read in the first step and still waits in the kernel, so the second step
    // can deliver it without another send.
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
    game.beginStep = [&] { EXPECT_TRUE(game.seen.empty()) << "the begin step runs first"; };
    DoAStep();
    EXPECT_EQ(game.beginSteps, 2);
    EXPECT_EQ(game.Payloads(), std::vector<Bytes>{TextBytes("step")});
    StepServices = saved;
}

TEST(NetworkManager, OnePacketRunsTheEventForEveryInstanceObjectByObjectWithOneMap)
{
    // Two objects with three instances each, so one packet has to give 2 x 3 = 6 events.
    test::NetworkTestGame game(2, 3);
    Connected link(game);
    link.Arrive(FramedPacket(TextBytes("one")));
    game.Poll();
    ASSERT_EQ(game.seen.size(), 6u);
    const std::vector<int32_t> selves = {100001, 100002, 100003, 100004, 100005, 100006};
    for (size_t i = 0; i < 6; i++) {
        const test::SeenNetworkEvent& event = game.seen[i];
        EXPECT_EQ(event.self, selves[i]);
        // Events 0 to 2 run the first object's routine and 3 to 5 the second's, so no object's
        // instances are mixed with the other's.
        EXPECT_EQ(event.routine, i < 3 ? 1 : 2) << "object by object";
        EXPECT_EQ(event.map, game.seen[0].map) << "one map for every instance";
        EXPECT_EQ(event.Real("type"), NETWORK_EVENT_DATA);
        EXPECT_EQ(event.payload, TextBytes("one"));
        std::vector<std::string> keys = event.keys;
        // Sorted first, so the check covers which keys are present and not the order the map lists
        // them in.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, (std::vector<std::string>{"buffer", "id", "ip", "port", "size", "type"}));
    }
    EXPECT_EQ(BuiltinRunState.asyncLoad, -1) << "after the event";
    // async_load is back to -1, but the map itself is kept for the next event.
    EXPECT_EQ(NetworkManager_EventMap(), game.seen[0].map);

    link.Arrive(FramedPacket(TextBytes("two")));
    game.Poll();
    ASSERT_EQ(game.seen.size(), 12u);
    EXPECT_EQ(game.seen[6].map, game.seen[0].map) << "the same map across events";
    EXPECT_EQ(game.seen[6].payload, TextBytes("two"));
}

TEST(NetworkManager, TheMapHoldsOnlyTheKeysOfTheCurrentEvent)
{
    test::NetworkTestGame game;
    NetworkEvent_ConnectResult(7, true);
    // The last argument picks the kind of event: false gives a disconnect, true a connect.
    NetworkEvent_Connection(3, 9, 6510, "10.0.0.2", false);
    ASSERT_EQ(game.seen.size(), 2u);
    std::vector<std::string> keys = game.seen[1].keys;
    std::sort(keys.begin(), keys.end());
    // "succeeded", set by the event before, is gone, so the shared map is emptied between events.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "ip", "port", "socket", "type"}));
    EXPECT_EQ(game.seen[0].Real("type"), NETWORK_EVENT_CONNECT_RESULT);
    EXPECT_EQ(game.seen[0].Real("succeeded"), 1);
    EXPECT_EQ(game.seen[0].Real("socket"), 7);
    EXPECT_EQ(game.seen[1].Real("type"), NETWORK_EVENT_DISCONNECT);
    EXPECT_EQ(game.seen[1].Real("id"), 3);
    EXPECT_EQ(game.seen[1].Real("socket"), 9);
    EXPECT_EQ(game.seen[1].Real("port"), 6510);
    EXPECT_EQ(game.seen[1].texts.at("ip"), "10.0.0.2");
}

TEST(NetworkManager, APendingRoomChangeDropsConnectionEventsButNotData)
{
    test::NetworkTestGame game;
    Connected link(game);
    PendingRoomGuard guard;
    // The first event's handler asks for a room change.
    game.during = [](const test::SeenNetworkEvent&) { MainLoop.PendingRoom = 0; };
    // Nothing is pending when this event begins, so it runs, and its handler then makes the
    // request that stops the next two.
    NetworkEvent_Connection(1, 2, 6510, "127.0.0.1", true);
    ASSERT_EQ(game.seen.size(), 1u);
    NetworkEvent_Connection(1, 2, 6510, "127.0.0.1", false);
    NetworkEvent_ConnectResult(2, false);
    EXPECT_EQ(game.seen.size(), 1u) << "connect, disconnect and connect results are lost";
    link.Arrive(FramedPacket(TextBytes("still")));
    // The poll is called directly here. A whole step would not reach it while a room change is
    // pending.
    game.Poll();
    ASSERT_EQ(game.seen.size(), 2u);
    EXPECT_EQ(game.seen[1].payload, TextBytes("still"));
}

TEST(NetworkManager, AMapTheScriptDestroyedIsMadeAgainAndTheScriptsNewMapLeftAlone)
{
    test::NetworkTestGame game;
    int32_t scriptMap = -1;
    game.during = [&](const test::SeenNetworkEvent& event) {
        // Only the first event swaps the maps. In the second, scriptMap is already set and the
        // handler leaves everything as it is.
        if (scriptMap >= 0)
            return;
        // The new map may get the id just freed, so the manager cannot recognise its own map by
        // the id alone. If it did, it would overwrite the script's map with the next event.
        DS_Map_DestroyId(event.map);
        scriptMap = DS_Map_New(); // may take the same id
        DS_Map_AddString(scriptMap, "mine", "kept");
    };
    NetworkEvent_ConnectResult(1, true);
    NetworkEvent_ConnectResult(1, false);
    ASSERT_EQ(game.seen.size(), 2u);
    EXPECT_EQ(game.seen[1].Real("succeeded"), 0);
    // The key is looked for among numbers and texts alike: the second event must not have been
    // given the script's map.
    EXPECT_EQ(game.seen[1].reals.count("mine") + game.seen[1].texts.count("mine"), 0u);
    ASSERT_NE(DS_Map_Get(scriptMap), nullptr);
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    test::SnapshotMap(scriptMap, &reals, &texts);
    EXPECT_EQ(texts["mine"], "kept");
    EXPECT_NE(NetworkManager_EventMap(), scriptMap);
    // The map belongs to this test, so it is freed here.
    DS_Map_DestroyId(scriptMap);
}

TEST(NetworkManager, ASocketDestroyedInsideItsOwnEventRaisesNoMoreAndGoesAfterThePoll)
{
    test::NetworkTestGame game;
    Connected link(game);
    game.during = [&](const test::SeenNetworkEvent&) {
        Network_Destroy(link.id);
        EXPECT_EQ(SocketTable_GetSocket(link.id), nullptr) << "the id reads as gone at once";
        // The slot stays taken until the poll ends, so the lowest free id is the next one. Handing
        // the old id out now would let a new socket take the place of the one still being read.
        EXPECT_EQ(SocketTable_Allocate(), link.id + 1) << "but is not handed out while the poll runs";
        Network_Destroy(link.id + 1);
    };
    // Two framed packets and a raw tail wait together, so the poll has more to deliver after the
    // first event destroys the socket.
    link.Arrive(Concat3(FramedPacket(TextBytes("a")), FramedPacket(TextBytes("b")), TextBytes("raw tail")));
    game.Poll();
    ASSERT_EQ(game.seen.size(), 1u);
    EXPECT_FALSE(SocketTable_Slot(link.id)->inUse);
    // The table gives out the lowest free id, so getting this one back proves that the slot was
    // released.
    EXPECT_EQ(SocketTable_Allocate(), link.id) << "free again once the poll has ended";
    EXPECT_TRUE(link.peer.PeerClosed());
}

TEST(NetworkManager, AUdpSocketDestroyedInsideItsOwnEventReadsNoMoreDatagrams)
{
    test::NetworkTestGame game;
    int32_t port = 0;
    int32_t id = game.OpenUdp(&port);
    test::UdpTestPeer peer;
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(peer.SendTo(port, TextBytes(text)));
    ASSERT_TRUE(game.WaitAvailable(id, 3));
    game.during = [&](const test::SeenNetworkEvent&) { Network_Destroy(id); };
    game.Poll();
    // The datagrams "two" and "three" were already sent, but they are lost with the socket.
    EXPECT_EQ(game.seen.size(), 1u);
    EXPECT_FALSE(SocketTable_Slot(id)->inUse);
}

TEST(NetworkManager, TheTableHands1024IdsOutLowestFirstAndThenNone)
{
    test::NetworkTestGame game;
    for (int32_t id = 0; id < SOCKET_TABLE_SIZE; id++)
        ASSERT_EQ(SocketTable_Allocate(), id);
    EXPECT_EQ(SocketTable_Allocate(), -1);
    Network_Destroy(700);
    Network_Destroy(5);
    // 700 was freed first and 5 last, so the two results show that the lowest id wins in either
    // case.
    EXPECT_EQ(SocketTable_Allocate(), 5);
    EXPECT_EQ(SocketTable_Allocate(), 700);
    // Ids outside the table and free slots do nothing.
    Network_Destroy(-1);
    // The first id past the end, as valid ids run from 0 to SOCKET_TABLE_SIZE - 1.
    Network_Destroy(SOCKET_TABLE_SIZE);
    EXPECT_EQ(SocketTable_Slot(SOCKET_TABLE_SIZE), nullptr);
    NetworkManager_CloseAll();
    // Closing all also frees slots that were only reserved, so numbering starts at 0 again.
    EXPECT_EQ(SocketTable_Allocate(), 0);
}

TEST(NetworkManager, ReleasingASocketFindsItsSlot)
{
    test::NetworkTestGame game;
    Connected link(game);
    qrSocket* socket = SocketTable_GetSocket(link.id);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(SocketTable_ReleaseSocket(socket), link.id);
    EXPECT_FALSE(SocketTable_Slot(link.id)->inUse);
    // This socket was never in the table and lives on the stack, so the release has to answer -1
    // and must not delete it.
    qrSocket stranger(SOCKET_TYPE_TCP);
    EXPECT_EQ(SocketTable_ReleaseSocket(&stranger), -1);
    EXPECT_TRUE(link.peer.PeerClosed());
}

TEST(NetworkManager, ClosingAllClosesEverySocketWithoutEvents)
{
    test::NetworkTestGame game;
    Connected first(game);
    Connected second(game);
    NetworkManager_CloseAll();
    EXPECT_TRUE(first.peer.PeerClosed());
    EXPECT_TRUE(second.peer.PeerClosed());
    EXPECT_TRUE(game.seen.empty());
    EXPECT_EQ(SocketTable_GetSocket(first.id), nullptr);
}

TEST(NetworkManager, SocketsWithAConnectPendingOrWithoutBufferAreNotRead)
{
    test::NetworkTestGame game;
    Connected link(game);
    qrSocket* socket = SocketTable_GetSocket(link.id);
    link.Arrive(FramedPacket(TextBytes("wait")));
    // Set by hand on a socket that is already connected, so that the flag alone holds back the
    // waiting packet.
    socket->connectPending = true;
    game.Poll(); // its connect step finds the connect complete and says so
    EXPECT_TRUE(game.Payloads().empty());
    socket->connectPending = false;
    game.Poll();
    // The packet was left unread by the poll before, not thrown away.
    EXPECT_EQ(game.Payloads(), std::vector<Bytes>{TextBytes("wait")});
}

TEST(NetworkManager, ThePollRunsTheConnectStepForSocketsAndTheReliableTickAfter)
{
    test::NetworkTestGame game;
    Connected link(game);
    // Static, so the two hooks can reach it without capturing anything. It outlives the test,
    // which is why it is cleared before use.
    static std::vector<std::string> calls;
    calls.clear();
    NetworkPollHooks.connectStep = [](qrSocket* socket) { calls.push_back("connect " + std::to_string(socket->id)); };
    NetworkPollHooks.reliableTick = [] { calls.push_back("tick"); };
    game.Poll();
    // The hooks are global, so they go back to their defaults before the check.
    NetworkPollHooks = NetworkPollHooksRecord{};
    EXPECT_EQ(calls, (std::vector<std::string>{"connect " + std::to_string(link.id), "tick"}));
}

} // namespace
