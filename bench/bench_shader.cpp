// Game shaders: what compiling one costs at load (HLSL through glslang and
// SPIRV-Cross to GLSL, then the device's GLSL compiler), and sprites drawn
// through a shader on a headless 640x480 device: with no shader, with a
// shader current, and with a uniform changed before every sprite (a flush
// and a register upload per sprite, the worst a script can ask).
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Host/Graphics/Gfx_ShaderCompiler.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"
#include "bench/bench_device.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using bench::PageEntries;
using bench::StartEngineDevice;
using bench::StopEngineDevice;

const char* const VERTEX = R"(
float4x4 kv_Matrices[5];
struct VS_IN { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
VS_OUT main(VS_IN IN)
{
    VS_OUT OUT;
    OUT.pos = mul(kv_Matrices[4], IN.pos);
    OUT.col = IN.col;
    OUT.uv = IN.uv;
    return OUT;
}
)";

const char* const FRAGMENT = R"(
sampler2D kv_BaseTexture;
float4 tint;
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = tex2D(kv_BaseTexture, uv) * col;
    float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));
    return lerp(c, float4(grey, grey, grey, c.a), tint.a) * float4(tint.rgb, 1);
}
)";

CShader* AddShader()
{
    auto record = std::make_unique<CShader>();
    record->name = "sh_bench";
    record->sources[SHADER_COMPILED_TARGET * 2] = VERTEX;
    record->sources[SHADER_COMPILED_TARGET * 2 + 1] = FRAGMENT;
    CShader* shader = Shader_Add(std::move(record));
    return CompileShader(shader) ? shader : nullptr;
}

// Both stages of a typical pair through the compiler, without a device.
void BM_CompileHlslToGlsl(benchmark::State& state)
{
    for (auto _ : state) {
        GfxCompileOutput vertex, fragment;
        const bool ok = Gfx_CompileShader(GFX_SHADER_VERTEX, VERTEX, std::strlen(VERTEX), vertex) &&
                        Gfx_CompileShader(GFX_SHADER_PIXEL, FRAGMENT, std::strlen(FRAGMENT), fragment);
        if (!ok) {
            state.SkipWithError("the pair does not compile");
            return;
        }
        benchmark::DoNotOptimize(fragment.code.glsl.data());
    }
}
BENCHMARK(BM_CompileHlslToGlsl)->Unit(benchmark::kMillisecond);

// The whole load of one shader: both stages, the device's shaders, the
// link and the uniform table.
void BM_LoadShader(benchmark::State& state)
{
    if (!StartEngineDevice()) {
        state.SkipWithError("no headless OpenGL context");
        return;
    }
    for (auto _ : state) {
        if (AddShader() == nullptr) {
            state.SkipWithError("the shader does not compile");
            break;
        }
        state.PauseTiming();
        Shader_Clear();
        state.ResumeTiming();
    }
    StopEngineDevice();
}
BENCHMARK(BM_LoadShader)->Unit(benchmark::kMillisecond);

// 10k sprites of 32x32 a frame from one page. Mode 0: no shader; 1: the
// shader current; 2: the shader current and its tint changed before every
// sprite.
void BM_SpritesThroughAShader(benchmark::State& state)
{
    const auto sprites = static_cast<int32_t>(state.range(0));
    const auto mode = state.range(1);
    if (!StartEngineDevice()) {
        state.SkipWithError("no headless OpenGL context");
        return;
    }
    std::vector<TPE> entries = PageEntries();
    CShader* shader = mode == 0 ? nullptr : AddShader();
    if (mode != 0 && shader == nullptr) {
        state.SkipWithError("the shader does not compile");
        StopEngineDevice();
        return;
    }
    Shader_SetPending(shader);
    Shader_ApplyPending();
    const int32_t tint = Shader_GetUniform(shader, "tint");
    const double white[4] = {1, 1, 1, 0};
    Shader_SetUniformF(tint, 4, white);
    int64_t drawCalls = 0;
    for (auto _ : state) {
        const int32_t before = PrimitiveBatch.drawCalls;
        Start_Frame();
        for (int32_t q = 0; q < sprites; ++q) {
            if (mode == 2) {
                const double value[4] = {1, 1, 1, (q % 2) * 1.0};
                GraphicsFlush();
                Shader_SetUniformF(tint, 4, value);
            }
            const auto x = static_cast<float>((q * 37) % 608), y = static_cast<float>((q * 53) % 448);
            GR_TPE_DrawExt(&entries[static_cast<size_t>(q % 64)], 16, 16, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
        }
        End_Frame(false);
        drawCalls += PrimitiveBatch.drawCalls - before;
    }
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(drawCalls) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * sprites);
    StopEngineDevice();
}
BENCHMARK(BM_SpritesThroughAShader)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

} // namespace
