// Fuzz target: the remote debugger's packet dispatch. Whatever a peer
// sends, the dispatcher must read only the bytes that arrived, touch engine
// objects only through what it handed out (code handles, ids of live
// structures and buffers), and write breakpoints only at instruction starts
// of verified code.
//
// Input: the first byte is the command (0xFF: the rest is a whole packet,
// header included, as it arrived); the rest is the command's data, behind a
// header whose length word is right.
//
// The engine side holds a small byte-code game (breakpoints have code to
// land on), a list, a map, a grid and a buffer; every input starts from
// the same state.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Debug/Debug_Breakpoints.h"
#include "Files/Debug/Debug_Link.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Platform/RunState.h"
#include "VmTestGame.h"

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

struct World
{
    test::VmTestGame game;
    Buffer_Standard reply{1024, BUFFER_GROW, 1};
    int32_t list = -1;
    int32_t map = -1;
    int32_t grid = -1;
    int32_t buffer = -1;
};

World* g_world = nullptr;

void Discard(const uint8_t*, int32_t) {}

void MakeWorld()
{
    fuzz::Silence();
    g_world = new World;
    g_world->game.AddScript("steps", g_world->game.AddCode("script_steps", "push.e 1\npopz.i\npush.d 1.5\npopz.d\n"));
    g_world->game.Load();
    g_world->buffer = Buffer_Create(3000, BUFFER_GROW, 1);
}

void ResetState()
{
    if (g_world->list >= 0)
        DS_List_Destroy(g_world->list);
    if (g_world->map >= 0)
        DS_Map_DestroyId(g_world->map);
    if (g_world->grid >= 0)
        DsGridTable().Detach(g_world->grid);
    g_world->list = DS_List_New();
    for (int32_t index = 0; index < 60; index++)
        DsListTable().Get(g_world->list)->Add(MakeReal(index));
    g_world->map = DS_Map_New();
    DS_Map_AddString(g_world->map, "key", "value");
    DS_Map_AddReal(g_world->map, "n", 2);
    g_world->grid = DsGridTable().Add(std::make_unique<CDS_Grid>(4, 3));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_world == nullptr)
        MakeWorld();
    if (size == 0 || size > 1 << 16)
        return 0;
    ResetState();
    DebugLink link;
    link.reply = &g_world->reply;
    link.sink = Discard;
    std::vector<uint8_t> packet;
    if (data[0] == 0xFF) {
        packet.assign(data + 1, data + size);
    } else {
        const uint32_t words[4] = {DEBUG_LINK_MAGIC, DEBUG_LINK_HEADER_WORD, static_cast<uint32_t>(16 + size - 1),
                                   data[0]};
        for (uint32_t word : words) {
            for (int shift = 0; shift < 32; shift += 8)
                packet.push_back(static_cast<uint8_t>(word >> shift));
        }
        packet.insert(packet.end(), data + 1, data + size);
    }
    ProcessDebugPacket(link, packet.data(), static_cast<int32_t>(packet.size()));
    VM_PatchBreakpoints();
    VM_UnpatchBreakpoints();
    VM_ClearAllBreakpoints();
    Debug_SetPaused(false);
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
    MainLoop.FrameSyncOn = true;
    return 0;
}
