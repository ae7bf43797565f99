// Batches of textured quads drawn through the device layer into a 640x480
// back buffer, then the frame read back, on the headless context.
#include "Host/Graphics/Gfx_Context.h"
#include "Host/Graphics/Gfx_Device.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Vertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct Fixture
{
    std::unique_ptr<IGfxContext> context;
    std::unique_ptr<CGfxDevice> device;
    GfxTextureRef texture;
    GfxVertexBufferRef buffer;
    std::vector<uint32_t> frame;
};

bool Setup(Fixture& f, uint32_t quads)
{
    std::string error;
    f.context = Gfx_CreateHeadlessContext(&error);
    if (!f.context)
        return false;
    GfxPresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    if (Gfx_Failed(CGfxDevice::Create(f.context.get(), params, f.device)))
        return false;
    CGfxDevice& d = *f.device;
    d.SetRenderState(GFX_RS_LIGHTING, 0);
    d.SetRenderState(GFX_RS_ZENABLE, 0);
    d.SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    d.SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    d.SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    d.SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    const float projection[16] = {2.0f / 640, 0, 0, 0, 0, -2.0f / 480, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    d.SetTransform(GFX_TS_PROJECTION, projection);
    std::vector<uint32_t> texels(32 * 32);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0x80000000u | static_cast<uint32_t>(i * 0x010203u);
    d.CreateTexture(32, 32, GFX_FMT_A8R8G8B8, false, f.texture);
    d.UpdateTexture(f.texture.get(), {0, 0, 32, 32}, texels.data(), 32 * 4);
    d.SetTexture(0, f.texture);
    d.CreateVertexBuffer(quads * 6 * sizeof(Vertex), true, f.buffer);
    d.SetFVF(GFX_FVF_POS_COLOUR_UV);
    d.SetStreamSource(f.buffer, 0, sizeof(Vertex));
    f.frame.resize(640 * 480);
    return true;
}

// One frame: the quads written into the buffer as the primitive batch
// does, drawn in one call, and the back buffer read back.
void BM_QuadBatchAndReadBack(benchmark::State& state)
{
    const uint32_t quads = static_cast<uint32_t>(state.range(0));
    Fixture f;
    if (!Setup(f, quads)) {
        state.SkipWithError("no headless OpenGL context");
        return;
    }
    CGfxDevice& d = *f.device;
    for (auto _ : state) {
        d.Clear(GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        auto* v = static_cast<Vertex*>(d.LockVertexBuffer(f.buffer.get(), 0, 0, GFX_LOCK_DISCARD));
        for (uint32_t q = 0; q < quads; ++q) {
            const float x = static_cast<float>((q * 37) % 608);
            const float y = static_cast<float>((q * 53) % 448);
            const Vertex quad[6] = {{x, y, 0, 0xFFFFFFFF, 0, 0},           {x + 32, y, 0, 0xFFFFFFFF, 1, 0},
                                    {x + 32, y + 32, 0, 0xFFFFFFFF, 1, 1}, {x + 32, y + 32, 0, 0xFFFFFFFF, 1, 1},
                                    {x, y + 32, 0, 0xFFFFFFFF, 0, 1},      {x, y, 0, 0xFFFFFFFF, 0, 0}};
            std::memcpy(v + q * 6, quad, sizeof(quad));
        }
        d.UnlockVertexBuffer(f.buffer.get());
        d.DrawPrimitive(GFX_PT_TRIANGLELIST, 0, quads * 2);
        d.ReadSurface(d.GetBackBuffer().get(), {0, 0, 640, 480}, f.frame.data(), 640 * 4);
        benchmark::DoNotOptimize(f.frame.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * quads);
}
BENCHMARK(BM_QuadBatchAndReadBack)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same quads drawn one draw call each, as when every quad changes
// texture or state.
void BM_QuadPerDrawCall(benchmark::State& state)
{
    const uint32_t quads = static_cast<uint32_t>(state.range(0));
    Fixture f;
    if (!Setup(f, quads)) {
        state.SkipWithError("no headless OpenGL context");
        return;
    }
    CGfxDevice& d = *f.device;
    for (auto _ : state) {
        for (uint32_t q = 0; q < quads; ++q) {
            const float x = static_cast<float>((q * 37) % 608);
            const float y = static_cast<float>((q * 53) % 448);
            const Vertex quad[4] = {{x, y, 0, 0xFFFFFFFF, 0, 0},
                                    {x + 32, y, 0, 0xFFFFFFFF, 1, 0},
                                    {x, y + 32, 0, 0xFFFFFFFF, 0, 1},
                                    {x + 32, y + 32, 0, 0xFFFFFFFF, 1, 1}};
            d.DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        }
        d.ReadSurface(d.GetBackBuffer().get(), {0, 0, 1, 1}, f.frame.data(), 4);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * quads);
}
BENCHMARK(BM_QuadPerDrawCall)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
