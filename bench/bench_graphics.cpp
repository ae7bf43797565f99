// Batches of textured quads drawn through the device layer into a 640x480
// back buffer, then the frame read back, on the headless context; the same
// quads through the engine's primitive batch, frame by frame; and what
// sprites and the draw_* built-ins do: texture-page entries drawn scaled
// and turned, and filled circles; and the decoding of the game's texture
// page, which every start of the game does.
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Decode.h"
#include "Host/Graphics/Gfx_Context.h"
#include "Host/Graphics/Gfx_Device.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"
#include "bench/bench_device.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

using bench::PageEntries;
using bench::StartEngineDevice;
using bench::StopEngineDevice;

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

// The engine's frame: 10k (or n) textured quads reserved one by one from
// the primitive batch between Start_Frame and End_Frame on a headless
// 640x480 device, with one texture for all (a draw call per pool buffer) or
// two taken in turn (a draw call per quad). Reports the draw calls per
// frame. Quads of 32 pixels measure the software rasteriser as much as the
// batch; quads of one pixel leave mostly the engine's own cost.
void BM_BatchTexturedQuads(benchmark::State& state)
{
    const auto quads = static_cast<int32_t>(state.range(0));
    const bool alternate = state.range(1) != 0;
    const auto size = static_cast<float>(state.range(2));
    if (!StartEngineDevice()) {
        state.SkipWithError("no headless OpenGL context");
        return;
    }
    std::vector<uint32_t> texels(32 * 32, 0xFF8040C0u);
    CTexture* textures[2] = {GR_D3D_CreateTextureFromPixels(texels.data(), 32, 32, nullptr),
                             GR_D3D_CreateTextureFromPixels(texels.data(), 32, 32, nullptr)};
    int64_t drawCalls = 0;
    double reserving = 0.0;
    for (auto _ : state) {
        const int32_t before = PrimitiveBatch.drawCalls;
        Start_Frame();
        const auto start = std::chrono::steady_clock::now();
        for (int32_t q = 0; q < quads; ++q) {
            const float x = static_cast<float>((q * 37) % 608);
            const float y = static_cast<float>((q * 53) % 448);
            CTexture* texture = textures[alternate ? q % 2 : 0];
            auto* v = static_cast<VertexPosColourUV*>(GR_Batch_Reserve(4, texture, VERTEX_POS_COLOUR_UV, 6));
            v[0] = {x, y, 0, 0xFFFFFFFF, 0, 0};
            v[1] = {x + size, y, 0, 0xFFFFFFFF, 1, 0};
            v[2] = {x + size, y + size, 0, 0xFFFFFFFF, 1, 1};
            v[3] = {x + size, y + size, 0, 0xFFFFFFFF, 1, 1};
            v[4] = {x, y + size, 0, 0xFFFFFFFF, 0, 1};
            v[5] = {x, y, 0, 0xFFFFFFFF, 0, 0};
        }
        reserving += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        End_Frame(false);
        drawCalls += PrimitiveBatch.drawCalls - before;
    }
    // The time spent in the reservations and vertex writes alone (draws
    // made on the way included), per frame.
    state.counters["reserve_ms_per_frame"] = benchmark::Counter(reserving / static_cast<double>(state.iterations()));
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(drawCalls) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * quads);
    GR_D3D_FreeTexture(textures[0]);
    GR_D3D_FreeTexture(textures[1]);
    GR_Shutdown();
    Display_DestroyWindow();
}
BENCHMARK(BM_BatchTexturedQuads)
    ->Args({10000, 0, 32})
    ->Args({10000, 1, 32})
    ->Args({10000, 0, 1})
    ->Args({10000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Sprite drawing: n texture-page entries of 32x32 from one 256x256 page per
// frame, each scaled and turned (GR_TPE_DrawExt, as draw_sprite_ext).
void BM_TexturePageEntries(benchmark::State& state)
{
    const auto quads = static_cast<int32_t>(state.range(0));
    if (!StartEngineDevice()) {
        state.SkipWithError("no headless OpenGL context");
        return;
    }
    std::vector<TPE> entries = PageEntries();
    for (auto _ : state) {
        Start_Frame();
        for (int32_t q = 0; q < quads; ++q) {
            const auto x = static_cast<float>((q * 37) % 608), y = static_cast<float>((q * 53) % 448);
            GR_TPE_DrawExt(&entries[q % 64], 16, 16, x, y, 1.5f, 0.75f, 0.01f * static_cast<float>(q % 628), 0xFFFFFF,
                           1.0f);
        }
        End_Frame(false);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * quads);
    StopEngineDevice();
}
BENCHMARK(BM_TexturePageEntries)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// draw_circle: n filled circles of radius 8 at precision 24 per frame.
void BM_FilledCircles(benchmark::State& state)
{
    const auto circles = static_cast<int32_t>(state.range(0));
    if (!StartEngineDevice()) {
        state.SkipWithError("no headless OpenGL context");
        return;
    }
    GR_Draw_Init();
    for (auto _ : state) {
        Start_Frame();
        for (int32_t c = 0; c < circles; ++c)
            GR_Draw_Circle(static_cast<float>((c * 37) % 624), static_cast<float>((c * 53) % 464), 8.0f, 0);
        End_Frame(false);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * circles);
    StopEngineDevice();
}
BENCHMARK(BM_FilledCircles)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The game's one texture page (4094x2334) decoded as a start decodes it.
// The page is the game data's only PNG, found by its signature.
void BM_DecodeGameTexturePage(benchmark::State& state)
{
    std::ifstream file(BENCH_GAME_DATA, std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const size_t start = data.find(std::string_view("\x89PNG\r\n\x1a\n", 8));
    if (start == std::string::npos) {
        state.SkipWithError("no texture page in " BENCH_GAME_DATA);
        return;
    }
    const auto* page = reinterpret_cast<const uint8_t*>(data.data() + start);
    const auto size = static_cast<uint32_t>(data.size() - start);
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    for (auto _ : state) {
        if (!Image_Decode(page, size, pixels, &width, &height)) {
            state.SkipWithError("the texture page did not decode");
            return;
        }
        std::vector<uint32_t>().swap(pixels);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
BENCHMARK(BM_DecodeGameTexturePage)->Unit(benchmark::kMillisecond);

} // namespace
