// Figures for precise collisions: two 64 x 64 masked sprites whose boxes
// overlap wholly and whose masks meet only in the last pixel searched, the
// worst case of one collision test, in each of the three mappings.
#include "Files/Sprite/Sprite_Class.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t SIDE = 64;

// A masked sprite of SIDE x SIDE whose only colliding pixel is (x, y).
std::unique_ptr<CSprite> OnePixel(int32_t x, int32_t y)
{
    auto sprite = std::make_unique<CSprite>();
    sprite->width = sprite->height = SIDE;
    sprite->frameCount = 1;
    sprite->bbox = {0, 0, SIDE - 1, SIDE - 1};
    SpriteMask mask(static_cast<size_t>(SIDE) * SIDE, 0);
    mask[static_cast<size_t>(y) * SIDE + static_cast<size_t>(x)] = 1;
    sprite->masks = {mask};
    sprite->masksPresent = true;
    return sprite;
}

// range(0): 0 unscaled, 1 scaled, 2 turned.
void BM_PreciseCollision(benchmark::State& state)
{
    auto a = OnePixel(SIDE - 1, SIDE - 1);
    auto b = OnePixel(SIDE - 1, SIDE - 1);
    const float scale = state.range(0) == 1 ? 1.0001f : 1.0f;
    const float angle = state.range(0) == 2 ? 0.0001f : 0.0f;
    const BoundingBox box{0, 0, SIDE - 1, SIDE - 1};
    for (auto _ : state) {
        bool hit = a->PreciseCollision(0, box, 0, 0, scale, scale, angle, *b, 0, box, 0, 0, 1, 1, 0);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}
BENCHMARK(BM_PreciseCollision)->Arg(0)->Arg(1)->Arg(2);

} // namespace
