// The world bench: the peer's `objects` scene played by the engine.
//
//   bench_world N MODE [WARM] [STEPS]
//
// N movers of 12x12 pixels with speed and gravity (600 px/s², 1/60 s steps)
// bounce among 349 static 32x32 blocks (a ring and nine platform rows) in a
// 1280x768 room. MODE `place`: each mover's compiled step routine moves it
// axis by axis and asks place_meeting (x + hsp, y, obj_block), then
// place_meeting (x, y + vsp, obj_block), reversing and damping the speed on
// that axis when the place is taken. MODE `events`: the engine moves the
// movers (hspeed, vspeed, gravity) and the solid blocks' collision events
// bounce them (move_bounce_solid, then the speed damped). Each timed step is
// one whole DoAStep, stand-in draw pass included.
//
// Prints one RESULT line of key=value pairs in the peer's form: the time to
// create the N movers and to destroy them (their destroy events and the
// removal pass), the median, p10, p90, min, max and mean of the step
// times in milliseconds, and a checksum of the movers' final positions.
#include "Files/Command/Command_Instance.h"
#include "Files/Command/Command_Motion.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Function/Function_Game.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Writer/Writer_Container.h"
#include "Files/Runner/Writer/Writer_Object.h"
#include "Files/Runner/Writer/Writer_Room.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Host/Window/Window_Host.h"
#include "bench/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bench::EnterWrittenGame;
using bench::Generator;
using bench::MillisecondsSince;

// The scene, as the peer lays it out.
constexpr int32_t TILE = 32, COLS = 40, ROWS = 24;
constexpr int32_t ROOM_WIDTH = 1280, ROOM_HEIGHT = 768;
constexpr double GRAVITY = 600.0, STEP = 1.0 / 60.0, RESTITUTION = 0.8;
constexpr int32_t MOVER_SIZE = 12;
constexpr uint64_t SEED = 1234;

// Objects, sprites and compiled routines of the bench game.
constexpr int32_t OBJ_BLOCK = 0, OBJ_MOVER = 1;
constexpr int32_t SPR_BLOCK = 0, SPR_MOVER = 1;
enum Routine
{
    MOVER_CREATE,
    MOVER_STEP_PLACE,
    MOVER_COLLISION,
    ROUTINE_COUNT,
};
// The mover's instance variables: slots of the compiled game.
constexpr int32_t SLOT_HSP = 0, SLOT_VSP = 1, SLOT_COUNT = 2;

// Sprites with rectangular masks, their origin at the top-left corner.
class BoxSprites final : public ISpriteTable
{
public:
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override
    {
        int32_t size = sprite == SPR_BLOCK ? TILE : (sprite == SPR_MOVER ? MOVER_SIZE : 0);
        if (size == 0)
            return false;
        *info = SpriteMaskInfo{.left = 0, .top = 0, .right = size - 1, .bottom = size - 1, .frameCount = 1};
        return true;
    }
};

struct Spawn
{
    float x, y;
    double vx, vy; // pixels per second
};

struct Block
{
    int32_t x, y;
};

// A mover's final place: its position, and whether its box (in the
// engine's whole pixels) reaches into the ring of blocks round the room.
struct Final
{
    float x, y;
    bool outside;
};

std::vector<Block> g_blocks;
std::vector<Spawn> g_spawns;
size_t g_nextSpawn = 0;
bool g_engineMotion = false;

void BuildLevel()
{
    auto add = [](int32_t column, int32_t row) { g_blocks.push_back({column * TILE, row * TILE}); };
    for (int32_t c = 0; c < COLS; c++) {
        add(c, 0);
        add(c, ROWS - 1);
    }
    for (int32_t r = 1; r < ROWS - 1; r++) {
        add(0, r);
        add(COLS - 1, r);
    }
    for (int32_t k = 0; k <= 8; k++) {
        int32_t row = 3 + 2 * k, offset = (k % 2) * 3;
        for (int32_t segment = 0; segment <= 4; segment++)
            for (int32_t j = 0; j <= 4; j++)
                add(2 + offset + segment * 7 + j, row);
    }
}

// The peer's spawn rule: random places until one meets no block. The test
// keeps a pixel of margin so that no mover starts inside a block's whole
// pixels either.
void PlanSpawns(int32_t count)
{
    Generator random(SEED);
    auto overlapsAny = [](double x, double y) {
        for (const Block& b : g_blocks)
            if (x - 1 < b.x + TILE && x + MOVER_SIZE + 1 > b.x && y - 1 < b.y + TILE && y + MOVER_SIZE + 1 > b.y)
                return true;
        return false;
    };
    for (int32_t i = 0; i < count; i++) {
        double x, y;
        do {
            x = 32 + random.Next() * (ROOM_WIDTH - 64 - MOVER_SIZE);
            y = 32 + random.Next() * (ROOM_HEIGHT - 64 - MOVER_SIZE);
        } while (overlapsAny(x, y));
        double vx = (random.Next() - 0.5) * 400.0;
        double vy = -random.Next() * 300.0;
        g_spawns.push_back({static_cast<float>(x), static_cast<float>(y), vx, vy});
    }
}

double& Slot(CInstance* self, int32_t slot)
{
    return self->slots[slot].real;
}

bool PlaceMeeting(CInstance* self, double x, double y)
{
    ScriptValue args[3] = {MakeReal(x), MakeReal(y), MakeReal(OBJ_BLOCK)};
    ScriptValue result;
    F_PlaceMeeting(&result, self, nullptr, 3, args);
    return result.real != 0.0;
}

ScriptValue* MoverCreate(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    const Spawn& spawn = g_spawns[g_nextSpawn++ % g_spawns.size()];
    if (g_engineMotion) {
        self->SetHSpeed(static_cast<float>(spawn.vx * STEP));
        self->SetVSpeed(static_cast<float>(spawn.vy * STEP));
        self->gravity = static_cast<float>(GRAVITY * STEP * STEP);
        self->gravityDirection = 270.0f;
    } else {
        self->slots[SLOT_HSP] = MakeReal(spawn.vx);
        self->slots[SLOT_VSP] = MakeReal(spawn.vy);
    }
    return result;
}

// vsp += g dt; then each axis: move when the place is free, else reverse
// and damp the speed on that axis.
ScriptValue* MoverStepPlace(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    double& hsp = Slot(self, SLOT_HSP);
    double& vsp = Slot(self, SLOT_VSP);
    vsp += GRAVITY * STEP;
    double x = double{self->x} + hsp * STEP;
    if (PlaceMeeting(self, x, self->y))
        hsp = -hsp * RESTITUTION;
    else
        self->SetPosition(static_cast<float>(x), self->y);
    double y = double{self->y} + vsp * STEP;
    if (PlaceMeeting(self, self->x, y))
        vsp = -vsp * RESTITUTION;
    else
        self->SetPosition(self->x, static_cast<float>(y));
    return result;
}

// Collision with a block (the engine has put the mover back): bounce off
// the solid blocks and lose some speed.
ScriptValue* MoverCollision(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    Command_Bounce(self, false, false);
    self->SetSpeed(static_cast<float>(self->GetSpeed() * RESTITUTION));
    return result;
}

CompiledScriptEntry g_routines[ROUTINE_COUNT] = {
    {"kvl_Object_obj_mover_Create_0", MoverCreate},
    {"kvl_Object_obj_mover_Step_0", MoverStepPlace},
    {"kvl_Object_obj_mover_Collision_0", MoverCollision},
};

std::vector<uint8_t> g_file;

// The game: the two objects and one empty room, loaded and entered.
bool LoadGame()
{
    std::vector<writer::ObjectRecord> objects(2);
    objects[OBJ_BLOCK].name = "obj_block";
    objects[OBJ_BLOCK].sprite = SPR_BLOCK;
    objects[OBJ_BLOCK].solid = true;
    objects[OBJ_MOVER].name = "obj_mover";
    objects[OBJ_MOVER].sprite = SPR_MOVER;
    objects[OBJ_MOVER].events.push_back({0, 0, MOVER_CREATE, ""});
    if (g_engineMotion)
        objects[OBJ_MOVER].events.push_back({4, OBJ_BLOCK, MOVER_COLLISION, ""});
    else
        objects[OBJ_MOVER].events.push_back({3, 0, MOVER_STEP_PLACE, ""});
    std::vector<writer::RoomRecord> rooms(1);
    rooms[0].name = "room_objects";
    rooms[0].width = ROOM_WIDTH;
    rooms[0].height = ROOM_HEIGHT;
    rooms[0].speed = 60;

    writer::Container container;
    writer::WriteObjects(container, objects);
    writer::WriteRooms(container, rooms);
    g_file = container.Finish();

    CompiledCodeMode = true;
    Descriptor.compiledRoutines = g_routines;
    Descriptor.compiledEntryCount = ROUTINE_COUNT;
    Descriptor.instanceSlotCount = SLOT_COUNT;
    InstanceRegistry.LastInstanceId = 100000;

    return EnterWrittenGame(g_file);
}

struct Summary
{
    double median, p10, p90, min, max, mean;
};

// The peer's quantiles: the sorted sample at floor(p (n - 1) + 1.5), from 1.
Summary Summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    auto n = static_cast<int64_t>(samples.size());
    auto quantile = [&](double p) {
        auto at = static_cast<int64_t>(std::floor(p * static_cast<double>(n - 1) + 1.5));
        return samples[static_cast<size_t>(std::clamp<int64_t>(at, 1, n) - 1)];
    };
    double sum = 0.0;
    for (double sample : samples)
        sum += sample;
    return {quantile(0.5), quantile(0.1), quantile(0.9), samples.front(), samples.back(), sum / static_cast<double>(n)};
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_world N place|events [WARM] [STEPS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    int32_t count = std::atoi(argv[1]);
    std::string mode = argv[2];
    int32_t warm = argc > 3 ? std::atoi(argv[3]) : 30;
    int32_t steps = argc > 4 ? std::atoi(argv[4]) : 300;
    if (count <= 0 || steps <= 0 || warm < 0 || (mode != "place" && mode != "events"))
        return Usage();
    g_engineMotion = mode == "events";

    // Headless, as the runner's headless games: the step's input pass asks
    // the fake display for the cursor instead of looking for a desktop.
    HostDisplay_UseHeadless(HostDisplayMode{1920, 1080, 32, 60});
    BoxSprites sprites;
    Sprite_SetTable(&sprites);
    BuildLevel();
    PlanSpawns(count);
    if (!LoadGame()) {
        std::fprintf(stderr, "bench_world: the bench game did not load\n");
        return 1;
    }

    for (const Block& block : g_blocks)
        InstanceCreate(static_cast<float>(block.x), static_cast<float>(block.y), OBJ_BLOCK);
    std::vector<CInstance*> movers;
    movers.reserve(static_cast<size_t>(count));
    auto createStart = std::chrono::steady_clock::now();
    for (const Spawn& spawn : g_spawns)
        movers.push_back(Command_Create(OBJ_MOVER, spawn.x, spawn.y));
    double createMs = MillisecondsSince(createStart);
    if (g_nextSpawn != static_cast<size_t>(count)) {
        std::fprintf(stderr, "bench_world: %zu of %d create events ran\n", g_nextSpawn, count);
        return 1;
    }
    std::printf("INFO blocks=%zu objects=%zu build=%s\n", g_blocks.size(), movers.size(),
#ifdef NDEBUG
                "release"
#else
                "debug"
#endif
    );

    for (int32_t s = 0; s < warm; s++)
        DoAStep();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(steps));
    for (int32_t s = 0; s < steps; s++) {
        auto start = std::chrono::steady_clock::now();
        DoAStep();
        times.push_back(MillisecondsSince(start));
    }

    Summary f = Summarise(times);
    auto destroyStart = std::chrono::steady_clock::now();
    std::vector<Final> finals;
    for (CInstance* mover : movers) {
        mover->RefreshBoundingBox();
        bool outside = mover->bboxLeft < TILE || mover->bboxTop < TILE || mover->bboxRight >= ROOM_WIDTH - TILE ||
                       mover->bboxBottom >= ROOM_HEIGHT - TILE;
        finals.push_back({mover->x, mover->y, outside});
    }
    for (CInstance* mover : movers)
        InstanceDestroy(mover);
    CurrentRoom->DeleteMarkedInstances();
    double destroyMs = MillisecondsSince(destroyStart);
    double checksum = 0.0;
    int32_t outside = 0;
    for (const Final& mover : finals) {
        checksum += double{mover.x} + mover.y;
        outside += mover.outside ? 1 : 0;
    }
    std::printf("RESULT bench=world scene=objects mode=%s n=%d steps=%d create_ms=%.4f "
                "destroy_ms=%.4f ms_med=%.4f ms_min=%.4f ms_max=%.4f ms_p10=%.4f ms_p90=%.4f ms_mean=%.4f "
                "us_per_obj=%.4f outside=%d checksum=%.6f\n",
                mode.c_str(), count, steps, createMs, destroyMs, f.median, f.min, f.max, f.p10, f.p90, f.mean,
                f.median * 1e3 / count, outside, checksum);
    std::fflush(stdout);
    // The process ends here: the world is left to the operating system.
    std::_Exit(0);
}
