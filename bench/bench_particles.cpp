// Figures for the world's particle system: 10,000 water particles settling
// in a static box, one world step (its library steps and the particle steps
// after them) per iteration, and the allocations a step makes once the
// particle arrays have grown.
//
//   cmake --build build --target bench_particles && build/bench/bench_particles
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_World.h"

#include "bench/BenchAllocations.h"

#include <benchmark/benchmark.h>
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

namespace {

constexpr float SCALE = 0.02f; // 50 px a metre
constexpr int32_t SPEED = 60;

// An open static box 10 m wide and 8 m deep (inside x 0..10, y 0..8 m)
// holding a block of 100 x 100 water particles of radius 0.04 m.
void Scene(CPhysicsWorld& world)
{
    b2BodyDef def;
    b2Body* body = world.World()->CreateBody(&def);
    struct Box
    {
        float x, y, hw, hh;
    };
    for (const Box& box :
         {Box{5.0f, 8.25f, 5.5f, 0.25f}, Box{-0.25f, 4.0f, 0.25f, 4.5f}, Box{10.25f, 4.0f, 0.25f, 4.5f}}) {
        b2PolygonShape shape;
        shape.SetAsBox(box.hw, box.hh, b2Vec2(box.x, box.y), 0.0f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        PhysicsFixtureFilter filter;
        filter.category = 1;
        filter.mask = 1;
        fixture.userData.pointer = reinterpret_cast<uintptr_t>(world.NewFilter(filter));
        body->CreateFixture(&fixture);
    }
    world.SetParticleRadius(0.04f / SCALE);
    // 100 x 100 lattice points at a stride of 0.06 m, from -3.0 to 2.94 m
    // about the block's centre.
    world.BeginParticleGroup(0, 0, 5.0f / SCALE, 4.0f / SCALE, 0.0f, 0.0f, 0.0f, 0.0f, 0xFF0000, 1.0f, 1.0f, 0);
    world.SetParticleGroupPolygon();
    for (const b2Vec2& corner :
         {b2Vec2(-3.01f, -3.01f), b2Vec2(2.97f, -3.01f), b2Vec2(2.97f, 2.97f), b2Vec2(-3.01f, 2.97f)})
        world.AddParticleGroupPoint(corner.x / SCALE, corner.y / SCALE);
    world.EndParticleGroup();
}

void BM_ParticlesWaterSettling(benchmark::State& state)
{
    CPhysicsWorld world(SCALE, SPEED);
    Scene(world);
    // The first steps grow every array the step uses.
    for (int32_t i = 0; i < static_cast<int32_t>(state.range(0)); i++)
        world.Update(SPEED, false);
    long allocations = 0;
    for (auto _ : state) {
        long before = bench::Allocations();
        world.Update(SPEED, false);
        allocations += bench::Allocations() - before;
    }
    state.counters["particles"] = world.GetParticleCount();
    state.counters["pairs"] = world.Particles().PairCount();
    state.counters["fixture_contacts"] = world.Particles().BodyContactCount();
    state.counters["allocations_per_step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

} // namespace

// The argument is the steps run before timing: 60 while the block still
// falls, 600 once it has settled.
BENCHMARK(BM_ParticlesWaterSettling)->Arg(60)->Arg(600)->Unit(benchmark::kMillisecond);
