// A worker thread builds maps (as an HTTP worker builds its header map)
// while the main thread creates, fills, walks and destroys other maps and
// lists. Run under the sanitizers, a missing lock shows up as a crash, a
// use after free or a corrupted table.
#include "DsTestSupport.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using dstest::DsTest;
using dstest::Temp;

constexpr int WORKER_MAPS = 300;
constexpr int HEADERS = 12;

// The worker's side: only id-based calls, as a worker must.
int BuildHeaderMaps()
{
    int problems = 0;
    for (int round = 0; round < WORKER_MAPS; round++) {
        int32_t id = DS_Map_New();
        for (int h = 0; h < HEADERS; h++) {
            std::string name = "Header-" + std::to_string(h);
            std::string value = "value " + std::to_string(round * 100 + h);
            if (!DS_Map_AddStringDirect(id, name.c_str(), value.c_str()))
                problems++;
        }
        if (DS_Map_AddStringDirect(id, "Header-0", "repeated")) // first value wins
            problems++;
        {
            DsMapGuard guard;
            CDS_Map* map = DS_Map_Get(id);
            if (map == nullptr || map->Size() != HEADERS)
                problems++;
        }
        int32_t built = CreateDsMap({{"id", static_cast<double>(round), nullptr}, {"url", 0, "http://127.0.0.1/"}});
        DS_Map_DestroyId(built);
        DS_Map_DestroyId(id);
    }
    return problems;
}

TEST_F(DsTest, AWorkerBuildsMapsWhileTheMainThreadUsesOthers)
{
    std::atomic<int> workerProblems{-1};
    std::thread worker([&] { workerProblems = BuildHeaderMaps(); });

    std::vector<int32_t> kept;
    for (int round = 0; round < 400; round++) {
        int32_t id = DS_Map_New();
        CDS_Map* map = DS_Map_Get(id);
        for (int k = 0; k < 8; k++)
            map->Add(Temp(("k" + std::to_string(k)).c_str()), MakeReal(k));
        ASSERT_TRUE(DS_Map_AddList(id, "nested", DS_List_New()));
        int steps = 0;
        for (DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(entry->key))
            steps++;
        ASSERT_EQ(steps, 9);
        if (round % 3 == 0) {
            kept.push_back(id);
        } else {
            DS_Map_DestroyId(id); // its nested list goes with it
        }
    }
    worker.join();
    EXPECT_EQ(workerProblems, 0);

    // Every map the worker made is gone; the kept ones are whole.
    int32_t live = 0;
    for (int32_t id = 0; id < DsMapTable().Count(); id++)
        live += DS_Map_Get(id) != nullptr ? 1 : 0;
    EXPECT_EQ(live, static_cast<int32_t>(kept.size()));
    for (int32_t id : kept)
        ASSERT_EQ(DS_Map_Get(id)->Size(), 9);
    int32_t liveLists = 0;
    for (int32_t id = 0; id < DsListTable().Count(); id++)
        liveLists += DsListTable().Get(id) != nullptr ? 1 : 0;
    EXPECT_EQ(liveLists, static_cast<int32_t>(kept.size()));
}

} // namespace
