// The particle frame bench: N shape particles of one system in a 1280x768
// room, updated by the step and drawn by the room's depth walk, beside
// bench_frame's N sprites drawn by N instances (the same room, size and
// frame).
//
//   bench_particle_frame N [WARM] [FRAMES] [window] [matched] [shape=S]
//
// Each particle is a disk 32 px across (size 0.5 of the 64 px shape),
// pulsing between 24 and 40 px with its size wiggle, turning, drifting
// slowly with a direction wiggle, changing colour over a two-colour life, at
// alpha 0.9: every pass of the update does work for every particle. Their
// lives outlast the run, so the count stays N. Those disks cover about 1.5
// times the pixels of bench_frame's sprites (32 px at scale 0.25 to 1.25,
// 8 to 40 px); with "matched" the disks pulse over the sprites' range (size
// 0.375 with a wiggle of 0.25: 8 to 40 px), so that both frames fill about
// as many pixels and what remains between them is the particles' own cost.
// With shape=S the particles take shape S (0 pixel .. 13 snow) in place of
// the disk, at the same sizes. Each frame is the runner's: the device frame begun, the game step (the
// update, then the room drawn into the application surface and that surface
// into the back buffer), the frame ended and presented.
//
// Prints one RESULT line: ms_med and its spread are the time from one
// frame's start to the next; step_med the step (update and drawing);
// update_med the particle update alone, timed in as many updates run after
// the frames with nothing drawn between them, and update_allocs the blocks
// those updates allocated together (0 once the particle array has grown);
// draws the device's draw calls per frame (a batch broken per particle
// would show here).

#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Particle/Particle_ImageTable.h"
#include "Files/Particle/Particle_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Writer/Writer_Object.h"
#include "Files/Runner/Writer/Writer_Room.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"
#include "bench/BenchAllocations.h"
#include "bench/BenchSupport.h"
#include "bench/bench_device.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::Generator;
using bench::MillisecondsSince;

constexpr int32_t WIDTH = 1280, HEIGHT = 768;
constexpr uint64_t SEED = 42;

std::vector<uint8_t> g_file;
std::vector<double> g_updates;
long g_updateAllocations = 0;
bool g_measuring = false;

// The step's particle update, timed.
void TimedUpdate()
{
    const long before = bench::Allocations();
    const auto start = std::chrono::steady_clock::now();
    ParticleSystem_UpdateAll();
    const double elapsed = MillisecondsSince(start);
    const long allocated = bench::Allocations() - before;
    if (g_measuring) {
        g_updates.push_back(elapsed);
        g_updateAllocations += allocated;
    }
}

// One object (the room must have one to load) and the empty room.
bool LoadGame()
{
    writer::Container container;
    std::vector<writer::ObjectRecord> objects(1);
    objects[0].name = "obj_none";
    std::vector<writer::RoomRecord> rooms(1);
    rooms[0].name = "room_particles";
    rooms[0].width = WIDTH;
    rooms[0].height = HEIGHT;
    rooms[0].speed = 60;
    rooms[0].colour = 0x1F1A1A;
    rooms[0].clearDisplay = false;
    writer::WriteObjects(container, objects);
    writer::WriteRooms(container, rooms);
    g_file = container.Finish();
    return bench::EnterWrittenGame(g_file);
}

// N particles of one type at seeded places.
void MakeParticles(int32_t n, bool matched, int32_t shape)
{
    const int32_t system = ParticleSystem_Create();
    const int32_t type = ParticleType_Create();
    ParticleType_Shape(type, shape);
    if (matched)
        ParticleType_Size(type, 0.375f, 0.375f, 0.0f, 0.25f);
    else
        ParticleType_Size(type, 0.5f, 0.5f, 0.0f, 0.125f);
    ParticleType_Orientation(type, 0, 360, 2, 0, false);
    ParticleType_Speed(type, 0.1f, 0.5f, 0, 0.1f);
    ParticleType_Direction(type, 0, 360, 0, 10);
    ParticleType_Colour2(type, 0xFF8080, 0x8080FF);
    ParticleType_Alpha1(type, 0.9f);
    ParticleType_Life(type, 1000000, 1000000);
    Generator random(SEED);
    for (int32_t i = 0; i < n; ++i) {
        const double x = random.Next() * WIDTH, y = random.Next() * HEIGHT;
        ParticleSystem_CreateParticles(system, static_cast<float>(x), static_cast<float>(y), type, 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int32_t warm = argc > 2 ? std::atoi(argv[2]) : 30;
    const int32_t frames = argc > 3 ? std::atoi(argv[3]) : 300;
    bool window = false, matched = false, unknown = false;
    int32_t shape = PT_SHAPE_DISK;
    for (int i = 4; i < argc; ++i) {
        const std::string word = argv[i];
        window = window || word == "window";
        matched = matched || word == "matched";
        if (word.starts_with("shape="))
            shape = std::atoi(word.c_str() + 6);
        else
            unknown = unknown || (word != "window" && word != "matched");
    }
    if (n < 0 || warm < 0 || frames < 2 || unknown || shape < 0 || shape >= PARTICLE_SHAPE_COUNT) {
        std::fprintf(stderr, "usage: bench_particle_frame N [WARM] [FRAMES] [window] [matched] [shape=S]\n");
        return 2;
    }

    if (!bench::StartFrameDevice("bench_particle_frame", WIDTH, HEIGHT, window))
        return 1;
    GR_D3D_SetBuiltinImages(BuiltinImageTable_Data(), BuiltinImageTable_Size());
    Particle_Init();
    Particle_InstallServices();
    StepServices.updateParticles = TimedUpdate;
    Particle_CreateTextures();
    if (!LoadGame()) {
        std::fprintf(stderr, "bench_particle_frame: the bench game did not load\n");
        return 1;
    }
    MakeParticles(n, matched, shape);

    std::vector<double> starts, steps, presents;
    uint64_t drawsBefore = 0;
    for (int32_t frame = 1; frame <= warm + frames + 1; ++frame) {
        if (frame == warm + 1)
            drawsBefore = GR_Device()->GetDrawCallCount();
        const auto start = std::chrono::steady_clock::now();
        if (frame > warm)
            starts.push_back(std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
        Start_Frame();
        DoAStep();
        const double stepped = MillisecondsSince(start);
        End_Frame(true);
        ProcessMessages();
        if (frame > warm && frame <= warm + frames) {
            steps.push_back(stepped);
            presents.push_back(MillisecondsSince(start) - stepped);
        }
    }
    const double draws = static_cast<double>(GR_Device()->GetDrawCallCount() - drawsBefore) / (frames + 1);
    // The update alone, with no drawing between: the device's worker
    // threads are idle, so the allocation count is the update's own.
    g_updates.clear();
    g_updateAllocations = 0;
    g_measuring = true;
    for (int32_t i = 0; i < frames; ++i)
        TimedUpdate();

    std::vector<double> intervals;
    for (size_t i = 1; i < starts.size(); ++i)
        intervals.push_back(starts[i] - starts[i - 1]);
    const bench::FrameSummary f = bench::SummariseFrames(intervals), st = bench::SummariseFrames(steps),
                              pr = bench::SummariseFrames(presents), up = bench::SummariseFrames(g_updates);
    std::printf("RESULT bench=particle_frame n=%d frames=%zu ms_med=%.3f ms_min=%.3f ms_max=%.3f ms_p10=%.3f "
                "ms_p90=%.3f step_med=%.3f present_med=%.3f update_med=%.3f update_p90=%.3f update_allocs=%ld "
                "particles=%d draws=%.1f sizes=%s shape=%d\n",
                n, intervals.size(), f.med, f.min, f.max, f.p10, f.p90, st.med, pr.med, up.med, up.p90,
                g_updateAllocations, ParticleSystem_ParticleCount(0), draws, matched ? "matched" : "own", shape);
    std::fflush(stdout);
    return 0;
}
