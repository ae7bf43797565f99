// The user-vertex-buffer bench: the peer's `sprites` scene in its batch mode
// played with a user vertex buffer.
//
//   bench_vertex N [WARM] [FRAMES]
//
// N textured 32x32 quads (origin in the middle) at seeded places in a
// 1280x768 frame, each turning and pulsing in size with the frame time as
// the peer's are, written every frame into one vertex buffer of position,
// colour and texture coordinate (six vertices a quad, three elements a
// vertex: 18 N writer calls) with the release-mode writers, called through
// the built-in table as compiled code calls them, then submitted as a
// triangle list with a 32x32 texture made in code over a cleared frame,
// which then ends as the runner's frames end (headless: no window to
// present to). As with the peer's present, the device may still be
// drawing a frame while the next one is written; one pixel read back after
// the last frame waits for all of it.
//
// Prints one RESULT line of key=value pairs in the peer's form: ms_med and
// its spread are the time from one frame's start to the next; fps_wall the
// frames over the whole time, drawing included; write_med the writing of
// the vertices, submit_med the rest of the frame.

#include "Files/Exec/Exec_Function.h"
#include "Files/Function/Function_ReleaseMode.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"
#include "bench/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::Generator;
using bench::MillisecondsSince;

constexpr int32_t WIDTH = 1280, HEIGHT = 768;
constexpr uint64_t SEED = 42;

int32_t Builtin(const char* name)
{
    int32_t id = -1;
    if (!FindFunctionId(name, &id)) {
        std::fprintf(stderr, "bench_vertex: no built-in %s\n", name);
        std::exit(1);
    }
    return id;
}

// Calls a built-in as compiled code does; answers the result's real.
double Call(int32_t id, std::initializer_list<double> values)
{
    ScriptValue args[5];
    ScriptValue* pointers[5];
    int argc = 0;
    for (double value : values) {
        args[argc] = MakeReal(value);
        pointers[argc] = &args[argc];
        argc++;
    }
    ScriptValue result = MakeReal(0.0);
    CallBuiltin(nullptr, nullptr, &result, argc, id, pointers);
    return result.real;
}

// The peer's texture.
int32_t MakeTexture()
{
    const std::vector<uint32_t> pixels = bench::PeerSpriteTexels();
    return GR_Texture_CreateFromBits(32, 32, reinterpret_cast<const uint8_t*>(pixels.data()),
                                     static_cast<uint32_t>(pixels.size() * 4));
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int32_t warm = argc > 2 ? std::atoi(argv[2]) : 30;
    const int32_t frames = argc > 3 ? std::atoi(argv[3]) : 300;
    if (n < 1 || warm < 0 || frames < 2) {
        std::fprintf(stderr, "usage: bench_vertex N [WARM] [FRAMES]\n");
        return 2;
    }

    RunSettings.Headless = true;
    RunSettings.HeadlessNoEcho = true;
    HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});
    WindowGameSettings.width = WIDTH;
    WindowGameSettings.height = HEIGHT;
    Display_CreateWindow(WIDTH, HEIGHT);
    if (!MainWindow.window || !GR_D3D_Init(MainWindow.window, WIDTH, HEIGHT, 0)) {
        std::fprintf(stderr, "bench_vertex: no graphics device\n");
        return 1;
    }
    InitKVLFunctions();
    SetReleaseMode(false); // the unchecked writers

    const int32_t formatBegin = Builtin("vertex_format_begin"), formatEnd = Builtin("vertex_format_end");
    const int32_t addPosition = Builtin("vertex_format_add_position"), addColour = Builtin("vertex_format_add_colour"),
                  addTexcoord = Builtin("vertex_format_add_textcoord");
    const int32_t create = Builtin("vertex_create_buffer"), begin = Builtin("vertex_begin"),
                  end = Builtin("vertex_end"), submit = Builtin("vertex_submit");
    const int32_t position = Builtin("vertex_position"), colour = Builtin("vertex_colour"),
                  texcoord = Builtin("vertex_texcoord");

    Call(formatBegin, {});
    Call(addPosition, {});
    Call(addColour, {});
    Call(addTexcoord, {});
    const double format = Call(formatEnd, {});
    const double buffer = Call(create, {});
    const double texture = MakeTexture();

    Generator random(SEED);
    std::vector<double> x(static_cast<size_t>(n)), y(x.size()), r0(x.size()), w(x.size()), phase(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = random.Next() * WIDTH;
        y[i] = random.Next() * HEIGHT;
        r0[i] = random.Next() * 6.2832;
        w[i] = (random.Next() - 0.5) * 4;
        phase[i] = random.Next() * 6.2832;
    }

    const double corners[6][2] = {{0, 0}, {32, 0}, {32, 32}, {32, 32}, {0, 32}, {0, 0}};
    std::vector<double> starts, writes, submits;
    CGfxDevice* device = GR_Device();
    uint32_t pixel = 0;
    for (int32_t frame = 1; frame <= warm + frames + 1; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        if (frame > warm)
            starts.push_back(std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
        if (!Start_Frame())
            return 1;
        GR_D3D_Clear(0xFF1F1A1A, 1.0f, 0, GR_CLEAR_COLOUR);
        const double t = frame / 60.0;
        Call(begin, {buffer, format});
        for (size_t i = 0; i < x.size(); ++i) {
            const double s = 0.75 + 0.5 * std::sin(2 * t + phase[i]);
            const double angle = r0[i] + w[i] * t;
            const double c = std::cos(angle) * s, sn = std::sin(angle) * s;
            for (const auto& corner : corners) {
                const double ox = corner[0] - 16, oy = corner[1] - 16;
                Call(position, {buffer, x[i] + ox * c - oy * sn, y[i] + ox * sn + oy * c});
                Call(colour, {buffer, 0xFFFFFF, 0.9});
                Call(texcoord, {buffer, corner[0] / 32, corner[1] / 32});
            }
        }
        Call(end, {buffer});
        const double written = MillisecondsSince(start);
        Call(submit, {buffer, 4, texture});
        End_Frame(true);
        if (frame > warm && frame <= warm + frames) {
            writes.push_back(written);
            submits.push_back(MillisecondsSince(start) - written);
        }
    }

    // The last frame's drawing done: the wall time covers all the drawing.
    device->ReadSurface(device->GetBackBuffer().get(), {0, 0, 1, 1}, &pixel, 4);
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count() -
        starts.front();
    std::vector<double> intervals;
    for (size_t i = 1; i < starts.size(); ++i)
        intervals.push_back(starts[i] - starts[i - 1]);
    const bench::FrameSummary f = bench::SummariseFrames(intervals), wr = bench::SummariseFrames(writes),
                              su = bench::SummariseFrames(submits);
    std::printf("RESULT bench=vertex mode=batch n=%d frames=%zu ms_med=%.3f ms_min=%.3f ms_max=%.3f ms_p10=%.3f "
                "ms_p90=%.3f ms_mean=%.3f fps_med=%.1f fps_wall=%.1f write_med=%.3f submit_med=%.3f drawcalls=%d\n",
                n, intervals.size(), f.med, f.min, f.max, f.p10, f.p90, f.mean, 1000 / f.med,
                1000.0 * static_cast<double>(starts.size()) / wall, wr.med, su.med, PrimitiveBatch.drawCalls);
    std::fflush(stdout);
    return 0;
}
