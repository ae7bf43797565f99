// Figures for precise collisions: two 64 x 64 masked sprites whose boxes
// overlap wholly and whose masks meet only in the last pixel searched, the
// worst case of one collision test, in each of the three mappings. And the
// vertices of a vector sprite's frame written into the batch (without a
// device the batch keeps them in scratch memory): a 64-sided shape placed
// 32 times, with and without the anti-aliased fringe.
#include "Files/Runner/Writer/Writer_Vector.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Vector.h"

#include <benchmark/benchmark.h>

#include <cmath>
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

constexpr int32_t SIDES = 64;
constexpr int32_t PLACED = 32;

// A vector sprite of one frame placing a 64-sided solid shape (a fan with
// its fringe edges and normals) PLACED times.
std::unique_ptr<CSprite> VectorShapes()
{
    writer::VectorMeshRecord mesh;
    mesh.fillStyle = 0;
    mesh.fillPoints.push_back({0, 0});
    mesh.fillFringeNormals.push_back({0, 0});
    for (int32_t i = 0; i < SIDES; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / SIDES;
        mesh.fillPoints.push_back({static_cast<float>(400 * std::cos(a)), static_cast<float>(400 * std::sin(a))});
        mesh.fillFringeNormals.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
        const auto next = static_cast<uint32_t>(1 + (i + 1) % SIDES);
        mesh.fillTriangles.push_back({0, static_cast<uint32_t>(1 + i), next});
        mesh.fillFringeEdges.push_back({static_cast<uint32_t>(1 + i), next});
    }
    writer::VectorSpriteRecord record;
    writer::VectorItemRecord shape;
    shape.groups.push_back({{writer::VectorFillRecord{}}, {}, {mesh}});
    record.items = {shape};
    record.right = record.bottom = 800;
    record.frames.resize(1);
    for (int32_t i = 0; i < PLACED; ++i) {
        writer::VectorEntryRecord entry;
        entry.depth = i + 1;
        entry.matrix = {1, 0, static_cast<float>(20 * i), 0, 1, 0};
        record.frames[0].entries.push_back(entry);
    }
    const std::vector<uint8_t> block = writer::WriteVectorBlock(record);
    auto sprite = std::make_unique<CSprite>();
    if (!sprite->ParseVectorData(block.data(), block.size(), 0, 0, true))
        return nullptr;
    return sprite;
}

// range(0): 1 with the fringe.
void BM_VectorDraw(benchmark::State& state)
{
    auto sprite = VectorShapes();
    if (sprite == nullptr) {
        state.SkipWithError("the block did not read");
        return;
    }
    VectorSettings.antiAlias = state.range(0) != 0;
    for (auto _ : state)
        sprite->DrawVector(0, 0, 0, 100, 100, 1.5f, 1.5f, 30, 0xFFFFFF, 1);
    VectorSettings = VectorSettingsRecord{};
    state.SetItemsProcessed(state.iterations() * PLACED * SIDES * (state.range(0) != 0 ? 3 : 1));
}
BENCHMARK(BM_VectorDraw)->Arg(0)->Arg(1);

} // namespace
