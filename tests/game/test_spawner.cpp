// The demon spawners: one demon at the centre of the spawner's square
// while fewer than demons_max of its skin live, shown in its leap; the cap
// counts only the spawner's own skin. In the level the controller's
// requests bring demons in over time.
#include "tests/game/DemonRunSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

namespace asset = game::asset;
using test::InstancesOf;
using test::SetSlot;
using test::SetVar;
using test::Slot;
using test::Var;

class Spawner : public test::PlayerRun
{
};

void RunSpawn(CInstance* spawner)
{
    test::RunUserEvent(spawner, 0);
}

void Fill(int32_t object, int count)
{
    for (int i = 0; i < count; i++)
        test::Create(object, 200 + 10 * i, 300);
}

// With 79 level demons alive a spawn makes the 80th at (x + 80, y + 80),
// leaping to the side it picked, and counts it; with 80 it makes none and
// counts nothing; 80 legacy demons do not count toward the level's cap.
TEST_F(Spawner, CapsTheLevelDemonsAtEighty)
{
    struct Case
    {
        int demons, legacy;
        bool spawns;
    };
    for (const Case& k : {Case{79, 0, true}, Case{80, 0, false}, Case{0, 80, true}, Case{79, 80, true}}) {
        PlayStage(test::DemonStage(), [&](CInstance*, int) {
            for (CInstance* d : InstancesOf(asset::obj_demon))
                InstanceDestroy(d);
            EXPECT_EQ(test::Global(game::GLOBAL_demons_max), 80);
            Fill(asset::obj_demon, k.demons);
            Fill(asset::obj_legacy_demon, k.legacy);
            game::Context::SetGlobal(game::GLOBAL_demon_spawned, 7);
            CInstance* spawner = test::Create(asset::obj_demon_spawn, 1600, 800);
            RunSpawn(spawner);
            std::vector<CInstance*> demons = InstancesOf(asset::obj_demon);
            EXPECT_EQ(demons.size(), static_cast<size_t>(k.demons + (k.spawns ? 1 : 0)));
            EXPECT_EQ(InstancesOf(asset::obj_legacy_demon).size(), static_cast<size_t>(k.legacy));
            EXPECT_EQ(test::Global(game::GLOBAL_demon_spawned), k.spawns ? 8 : 7);
            if (k.spawns) {
                CInstance* fresh = demons.back();
                EXPECT_EQ(Var(fresh, game::VAR_x), 1680);
                EXPECT_EQ(Var(fresh, game::VAR_y), 880);
                EXPECT_EQ(Var(fresh, game::VAR_sprite_index), Slot(fresh, game::SLOT_isWalkingLeft) == 1
                                                                  ? asset::spr_demon_leap_left
                                                                  : asset::spr_demon_leap_right);
                EXPECT_NEAR(Var(fresh, game::VAR_image_speed), 0.4, 1e-6);
            }
            return false;
        });
    }
}

// The legacy spawner makes legacy demons and counts only them.
TEST_F(Spawner, LegacySpawnerCountsItsOwnSkin)
{
    PlayStage(test::DemonStage(), [&](CInstance*, int) {
        for (CInstance* d : InstancesOf(asset::obj_demon))
            InstanceDestroy(d);
        Fill(asset::obj_demon, 80);
        game::Context::SetGlobal(game::GLOBAL_demons_max, 3);
        CInstance* spawner = test::Create(asset::obj_legacy_demon_spawn, 1600, 800);
        for (int i = 0; i < 5; i++)
            RunSpawn(spawner);
        std::vector<CInstance*> legacy = InstancesOf(asset::obj_legacy_demon);
        EXPECT_EQ(legacy.size(), 3u);
        for (CInstance* d : legacy)
            EXPECT_TRUE(Var(d, game::VAR_sprite_index) == asset::spr_legacy_demon_leap_left ||
                        Var(d, game::VAR_sprite_index) == asset::spr_legacy_demon_leap_right);
        return false;
    });
}

// Played as it stands, the level fills with demons from its spawners: every
// one spawned is counted, and none is made while the cap is reached.
TEST_F(Spawner, TheLevelBringsDemonsIn)
{
    size_t most = 0;
    int run = PlayLevel([&](int step) {
        if (step == 1)
            game::Context::SetGlobal(game::GLOBAL_demons_max, 4);
        if (step > 0)
            test::KeepPlayerAlive(); // the demons must not end the level
        const size_t alive = InstancesOf(asset::obj_demon).size();
        most = std::max(most, alive);
        EXPECT_LE(alive, 4u);
        return step < 600;
    });
    EXPECT_EQ(run, 0);
    EXPECT_EQ(most, 4u);
    EXPECT_GE(test::Global(game::GLOBAL_demon_spawned), 4);
}

// On a stage of a test's own the level brings no demon in: the only
// demons are those the test places.
TEST_F(Spawner, AStageBringsNoDemonsIn)
{
    size_t most = 0;
    PlayStage(test::DemonStage(), [&](CInstance*, int n) {
        test::KeepPlayerAlive();
        most = std::max(most, InstancesOf(asset::obj_demon).size());
        return n < 300;
    });
    EXPECT_EQ(most, 0u);
}

} // namespace
