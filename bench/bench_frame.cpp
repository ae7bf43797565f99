// The frame bench: the peer's `sprites` scene in its draw mode played as a
// game, and its empty frame.
//
//   bench_frame N [WARM] [FRAMES] [window]
//
// N instances of one object in a 1280x768 room, each drawing in its draw
// event the peer's 32x32 alpha sprite (its origin in the middle) at a
// seeded place, turned and pulsing in size with the frame time as the
// peer's are, with alpha 0.9: the sprite drawing behind draw_sprite_ext.
// Each frame is the runner's: the device frame begun, the game step (the
// room drawn into the application surface, that surface drawn into the
// back buffer) and the frame ended and presented. N = 0 is the empty
// frame: the room's colour cleared and presented, beside the peer's
// `text empty`. Headless unless "window" is given (a real window, as under
// Xvfb).
//
// Prints one RESULT line of key=value pairs in the peer's form: ms_med and
// its spread are the time from one frame's start to the next; fps_wall the
// frames over the whole time; step_med the step (drawing included),
// present_med the frame's end.

#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Graphics/Frame_Draw.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Runner/Writer/Writer_Object.h"
#include "Files/Runner/Writer/Writer_Room.h"
#include "Files/Runner/Writer/Writer_Sprite.h"
#include "Files/Runner/Writer/Writer_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Host/Window/Window_Host.h"
#include "Platform/RunState.h"
#include "bench/BenchSupport.h"
#include "bench/bench_device.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::Generator;
using bench::MillisecondsSince;

constexpr int32_t WIDTH = 1280, HEIGHT = 768;
constexpr uint64_t SEED = 42;
constexpr double RADIANS_TO_DEGREES = 180.0 / 3.14159265358979323846;

// Where each instance stands and how it turns, by instance order.
struct Placement
{
    double r0, w, phase;
};
std::vector<Placement> g_placements;
int32_t g_firstId = 0;
double g_time = 0.0;
CSprite* g_sprite = nullptr;
int64_t g_draws = 0;

// The draw event: draw_sprite_ext (sprite, 0, x, y, s, s, angle, c_white, 0.9).
ScriptValue* Draw(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    ++g_draws;
    const Placement& p = g_placements[static_cast<size_t>(self->id - g_firstId)];
    const double s = 0.75 + 0.5 * std::sin(2 * g_time + p.phase);
    const double angle = (p.r0 + p.w * g_time) * RADIANS_TO_DEGREES;
    g_sprite->SpriteDraw(0, self->x, self->y, static_cast<float>(s), static_cast<float>(s), static_cast<float>(-angle),
                         0xFFFFFF, 0.9f);
    return result;
}

CompiledScriptEntry g_routines[] = {{"kvl_Object_obj_sprite_Draw_0", Draw}};

// The peer's texture as RGBA bytes.
std::vector<uint8_t> PeerTexture()
{
    std::vector<uint8_t> rgba;
    for (uint32_t texel : bench::PeerSpriteTexels()) {
        rgba.insert(rgba.end(), {static_cast<uint8_t>(texel >> 16), static_cast<uint8_t>(texel >> 8),
                                 static_cast<uint8_t>(texel), static_cast<uint8_t>(texel >> 24)});
    }
    return rgba;
}

std::vector<uint8_t> g_file;

// The sprite on its texture page, the object and the room, loaded and
// entered.
bool LoadGame()
{
    writer::Container container;
    auto entries = writer::WriteTexturePageEntries(container, {{.sourceWidth = 32,
                                                                .sourceHeight = 32,
                                                                .targetWidth = 32,
                                                                .targetHeight = 32,
                                                                .boundWidth = 32,
                                                                .boundHeight = 32,
                                                                .page = 0}});
    writer::SpriteRecord sprite;
    sprite.name = "spr_peer";
    sprite.width = sprite.height = 32;
    sprite.bboxRight = sprite.bboxBottom = 31;
    sprite.originX = sprite.originY = 16;
    sprite.frames = {0};
    sprite.masks = {std::vector<uint8_t>(32 * 32, 1)};
    writer::WriteSprites(container, {sprite}, entries);
    writer::WriteTexturePages(container, {{.image = writer::RawImage(32, 32, PeerTexture())}});
    std::vector<writer::ObjectRecord> objects(1);
    objects[0].name = "obj_sprite";
    objects[0].sprite = 0;
    objects[0].events.push_back({8, 0, 0, ""});
    std::vector<writer::RoomRecord> rooms(1);
    rooms[0].name = "room_sprites";
    rooms[0].width = WIDTH;
    rooms[0].height = HEIGHT;
    rooms[0].speed = 60;
    rooms[0].colour = 0x1F1A1A; // the peer's clear colour (0.1, 0.1, 0.12)
    rooms[0].clearDisplay = false;
    writer::WriteObjects(container, objects);
    writer::WriteRooms(container, rooms);
    g_file = container.Finish();

    bench::WireWorld();
    const GameDataView view(g_file.data(), g_file.size());
    std::vector<GameDataChunk> chunks;
    if (!GameData_ListChunks(view, &chunks))
        return false;
    for (const char* tag : {"TPAG", "TXTR", "SPRT"}) {
        const auto chunk = std::find_if(chunks.begin(), chunks.end(),
                                        [&](const GameDataChunk& c) { return std::strcmp(c.tag, tag) == 0; });
        if (chunk == chunks.end())
            return false;
        const bool read = std::strcmp(tag, "TPAG") == 0   ? Texture_ReadPageEntries(view, chunk->offset, chunk->length)
                          : std::strcmp(tag, "TXTR") == 0 ? LoadTexturePages(view, chunk->offset, chunk->length)
                                                          : Sprite_Load(view, chunk->offset, chunk->length);
        if (!read)
            return false;
    }
    Sprite_InitTextures();
    g_sprite = Sprite_Get(0);

    CompiledCodeMode = true;
    Descriptor.compiledRoutines = g_routines;
    Descriptor.compiledEntryCount = 1;
    InstanceRegistry.LastInstanceId = 100000;
    return g_sprite != nullptr && bench::EnterWrittenGame(g_file);
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int32_t warm = argc > 2 ? std::atoi(argv[2]) : 30;
    const int32_t frames = argc > 3 ? std::atoi(argv[3]) : 300;
    const bool window = argc > 4 && std::string(argv[4]) == "window";
    if (n < 0 || warm < 0 || frames < 2) {
        std::fprintf(stderr, "usage: bench_frame N [WARM] [FRAMES] [window]\n");
        return 2;
    }

    if (!bench::StartFrameDevice("bench_frame", WIDTH, HEIGHT, window))
        return 1;
    if (!LoadGame()) {
        std::fprintf(stderr, "bench_frame: the bench game did not load\n");
        return 1;
    }

    Generator random(SEED);
    g_firstId = InstanceRegistry.LastInstanceId + 1;
    for (int32_t i = 0; i < n; ++i) {
        const double x = random.Next() * WIDTH, y = random.Next() * HEIGHT;
        g_placements.push_back({random.Next() * 6.2832, (random.Next() - 0.5) * 4, random.Next() * 6.2832});
        CInstance* instance = Command_Create(0, static_cast<float>(x), static_cast<float>(y));
        if (instance == nullptr || instance->id != g_firstId + i) {
            std::fprintf(stderr, "bench_frame: instance %d not made in order\n", i);
            return 1;
        }
    }
    UpdateActiveLists();

    std::vector<double> starts, steps, presents;
    for (int32_t frame = 1; frame <= warm + frames + 1; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        if (frame > warm)
            starts.push_back(std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
        g_time = frame / 60.0;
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
    // Each frame draws every instance once: fewer draws time a game that
    // did not run its code.
    if (g_draws < static_cast<int64_t>(n) * (warm + frames + 1)) {
        std::fprintf(stderr, "bench_frame: %lld of %lld draw events ran\n", static_cast<long long>(g_draws),
                     static_cast<long long>(n) * (warm + frames + 1));
        return 1;
    }
    std::vector<double> intervals;
    for (size_t i = 1; i < starts.size(); ++i)
        intervals.push_back(starts[i] - starts[i - 1]);
    const bench::FrameSummary f = bench::SummariseFrames(intervals), st = bench::SummariseFrames(steps),
                              pr = bench::SummariseFrames(presents);
    const double wall = (starts.back() - starts.front()) / 1000.0;
    std::printf("RESULT bench=frame n=%d frames=%zu ms_med=%.3f ms_min=%.3f ms_max=%.3f ms_p10=%.3f ms_p90=%.3f "
                "ms_mean=%.3f fps_med=%.1f fps_wall=%.1f step_med=%.3f present_med=%.3f\n",
                n, intervals.size(), f.med, f.min, f.max, f.p10, f.p90, f.mean, 1000.0 / f.med,
                static_cast<double>(intervals.size()) / wall, st.med, pr.med);
    std::fflush(stdout);
    return 0;
}
