// The physics bench: the peer's `physics` scene played by the engine.
//
//   bench_physics N [WARM] [STEPS] [engine|library|library-8-3]
//
// N dynamic 16x16 px boxes (density 1, friction 0.5, restitution 0.1)
// dropped from a seeded grid into a static 1280x768 container (floor and
// two walls, friction 0.2), gravity 600 px/s², 32 px a metre, a room of
// speed 60 whose world steps at 60 Hz with 8 iterations. The boxes have
// (empty) collision events with boxes and walls, as a game needs for its
// instances to collide at all, so every touching pair is recorded and
// dispatched as a pair of collision events each step.
//
// Each timed step is one whole DoAStep; the world's part of it (the
// physics world update: library steps, copying bodies back to instances,
// contact dispatch) is timed on its own, and so is the library's step
// inside it (b2World::Step, from the library's profile). Prints one RESULT
// line of key=value pairs in the peer's form: ms_med and its spread are the
// world update's; lib_ms_med the library step's; engine_share is the
// engine's part of the world update beyond b2World::Step (sum over the
// timed steps); step_ms_med the whole game step's.
//
// MODE `library` plays the same scene on a bare b2World of the same library
// with the engine's iteration counts (8 and 8) and nothing of the engine:
// the floor the engine stands on. Its bodies are made as the engine makes
// them, so both play the very same steps and print the same checksum. MODE `library-8-3` steps it as the peer
// steps its world, with 8 velocity and 3 position iterations (the engine
// has one count for both).

#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_Services.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Writer/Writer_Container.h"
#include "Files/Runner/Writer/Writer_Object.h"
#include "Files/Runner/Writer/Writer_Room.h"
#include "Files/Sprite/Sprite_Services.h"
#include "bench/BenchSupport.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bench::EnterWrittenGame;
using bench::Generator;
using bench::MillisecondsSince;

constexpr int32_t ROOM_WIDTH = 1280, ROOM_HEIGHT = 768, ROOM_SPEED = 60;
constexpr float PIXELS_PER_METRE = 32.0f, GRAVITY = 600.0f;
constexpr int32_t ITERATIONS = 8;
constexpr int32_t COLUMNS = 60;
constexpr uint64_t SEED = 4321;

constexpr int32_t OBJ_WALL = 0, OBJ_BOX = 1;
constexpr int32_t SPRITE = 0;

// One 16x16 sprite, origin in the middle.
class BoxSprites final : public ISpriteTable
{
public:
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override
    {
        if (sprite != SPRITE)
            return false;
        *info =
            SpriteMaskInfo{.left = 0, .top = 0, .right = 15, .bottom = 15, .originX = 8, .originY = 8, .frameCount = 1};
        return true;
    }
};

ScriptValue* Empty(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return result;
}

CompiledScriptEntry g_routines[] = {{"kvl_Object_obj_box_Collision", Empty}};

std::vector<uint8_t> g_file;

writer::ObjectRecord Box(const char* name, float density, float friction, float restitution)
{
    writer::ObjectRecord object;
    object.name = name;
    object.sprite = SPRITE;
    object.usesPhysics = true;
    object.shape = 1;
    object.density = density;
    object.friction = friction;
    object.restitution = restitution;
    object.linearDamping = 0.0f;
    object.angularDamping = 0.0f;
    object.awake = true;
    object.shapePoints = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
    return object;
}

// The objects and the physics room with its walls, loaded and entered.
bool LoadGame()
{
    std::vector<writer::ObjectRecord> objects = {Box("obj_wall", 0.0f, 0.2f, 0.0f), Box("obj_box", 1.0f, 0.5f, 0.1f)};
    objects[OBJ_BOX].events = {{4, OBJ_BOX, 0, ""}, {4, OBJ_WALL, 0, ""}};
    std::vector<writer::RoomRecord> rooms(1);
    writer::RoomRecord& room = rooms[0];
    room.name = "room_physics";
    room.width = ROOM_WIDTH;
    room.height = ROOM_HEIGHT;
    room.speed = ROOM_SPEED;
    room.physicsWorld = true;
    room.gravityX = 0.0f;
    room.gravityY = 0.0f; // set exactly below: the room keeps whole numbers
    room.pixelsToMetres = 1.0f / PIXELS_PER_METRE;
    // The walls of the peer's scene: 16-px boxes stretched by their scales.
    room.instances = {{.x = 640, .y = 760, .object = OBJ_WALL, .id = 100001, .xScale = 80.0f},
                      {.x = 8, .y = 384, .object = OBJ_WALL, .id = 100002, .yScale = 48.0f},
                      {.x = 1272, .y = 384, .object = OBJ_WALL, .id = 100003, .yScale = 48.0f}};

    writer::Container container;
    writer::WriteObjects(container, objects);
    writer::WriteRooms(container, rooms);
    g_file = container.Finish();

    CompiledCodeMode = true;
    Descriptor.compiledRoutines = g_routines;
    Descriptor.compiledEntryCount = 1;
    InstanceRegistry.LastInstanceId = 200000;

    if (!EnterWrittenGame(g_file) || CurrentRoom->world == nullptr)
        return false;
    CurrentRoom->world->SetGravity(0.0f, GRAVITY / PIXELS_PER_METRE);
    CurrentRoom->world->iterations = ITERATIONS;
    return true;
}

// The world update of the step being timed, and the library's part of it.
void (*g_update)(int32_t, bool) = nullptr;
double g_updateMs = 0.0;
double g_libraryMs = 0.0;

void LibraryStepped(void*, float)
{
    g_libraryMs += CurrentRoom->world->World()->GetProfile().step;
}

void TimedUpdate(int32_t roomSpeed, bool anyPath)
{
    auto start = std::chrono::steady_clock::now();
    g_update(roomSpeed, anyPath);
    g_updateMs += MillisecondsSince(start);
}

struct Summary
{
    double median, p10, p90, min, max, mean, sum;
};

// The peer's quantiles: the sorted sample at floor(p n + 0.5), from 1.
Summary Summarise(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    auto n = static_cast<int64_t>(samples.size());
    auto quantile = [&](double p) {
        auto at = static_cast<int64_t>(std::floor(p * static_cast<double>(n) + 0.5));
        return samples[static_cast<size_t>(std::clamp<int64_t>(at, 1, n) - 1)];
    };
    double sum = 0.0;
    for (double sample : samples)
        sum += sample;
    return {quantile(0.5),
            quantile(0.1),
            quantile(0.9),
            samples.front(),
            samples.back(),
            sum / static_cast<double>(n),
            sum};
}

// The boxes' places: a grid of 60 columns, jittered by up to 2 pixels.
std::vector<b2Vec2> Places(int32_t count)
{
    Generator random(SEED);
    std::vector<b2Vec2> places;
    for (int32_t i = 0; i < count; i++) {
        int32_t column = i % COLUMNS, row = i / COLUMNS;
        auto x = static_cast<float>(40 + column * 20 + random.Next() * 2);
        auto y = static_cast<float>(700 - row * 20 - random.Next() * 2);
        places.push_back(b2Vec2(x, y));
    }
    return places;
}

// A box shape as an instance of the bench's objects gets it: the four
// corners in the object's order, wrapped by b2PolygonShape::Set.
b2PolygonShape Corners(float halfWidth, float halfHeight)
{
    const b2Vec2 corners[4] = {
        {-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
    b2PolygonShape shape;
    shape.Set(corners, 4);
    return shape;
}

int RunLibrary(int32_t count, int32_t warm, int32_t steps, int32_t positionIterations)
{
    // Built as the engine builds the scene, body for body, so that with the
    // engine's iteration counts both play the same steps (their checksums
    // agree).
    b2World world(b2Vec2(0.0f, GRAVITY / PIXELS_PER_METRE));
    auto body = [&](b2BodyType type, float x, float y, float halfWidth, float halfHeight, float density, float friction,
                    float restitution) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x / PIXELS_PER_METRE, y / PIXELS_PER_METRE);
        def.angle = -0.0f; // an instance's image_angle of 0, turned round
        b2PolygonShape shape = Corners(halfWidth / PIXELS_PER_METRE, halfHeight / PIXELS_PER_METRE);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = density;
        fixture.friction = friction;
        fixture.restitution = restitution;
        b2Body* made = world.CreateBody(&def);
        made->CreateFixture(&fixture);
        return made;
    };
    body(b2_staticBody, 640, 760, 640, 8, 0.0f, 0.2f, 0.0f);
    body(b2_staticBody, 8, 384, 8, 384, 0.0f, 0.2f, 0.0f);
    body(b2_staticBody, 1272, 384, 8, 384, 0.0f, 0.2f, 0.0f);
    std::vector<b2Body*> boxes;
    for (const b2Vec2& place : Places(count))
        boxes.push_back(body(b2_dynamicBody, place.x, place.y, 8, 8, 1.0f, 0.5f, 0.1f));
    const auto timeStep = static_cast<float>(1.0 / ROOM_SPEED); // as the world update computes it
    for (int32_t s = 0; s < warm; s++)
        world.Step(timeStep, ITERATIONS, positionIterations);
    std::vector<double> times;
    for (int32_t s = 0; s < steps; s++) {
        auto start = std::chrono::steady_clock::now();
        world.Step(timeStep, ITERATIONS, positionIterations);
        times.push_back(MillisecondsSince(start));
    }
    Summary step = Summarise(times);
    int32_t awake = 0;
    double checksum = 0.0;
    for (const b2Body* box : boxes) {
        awake += box->IsAwake() ? 1 : 0;
        checksum +=
            box->GetPosition().x * PIXELS_PER_METRE * 0.001 + box->GetPosition().y * PIXELS_PER_METRE * 0.000001;
    }
    std::printf("RESULT bench=physics mode=library-%d-%d n=%d steps=%d ms_med=%.4f ms_min=%.4f ms_max=%.4f ms_p10=%.4f "
                "ms_p90=%.4f ms_mean=%.4f contacts=%d awake=%d checksum=%.6f\n",
                ITERATIONS, positionIterations, count, steps, step.median, step.min, step.max, step.p10, step.p90,
                step.mean, world.GetContactCount(), awake, checksum);
    std::fflush(stdout);
    std::_Exit(0);
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_physics N [WARM] [STEPS] [engine|library|library-8-3]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    int32_t count = std::atoi(argv[1]);
    int32_t warm = argc > 2 ? std::atoi(argv[2]) : 60;
    int32_t steps = argc > 3 ? std::atoi(argv[3]) : 300;
    std::string mode = argc > 4 ? argv[4] : "engine";
    if (count <= 0 || steps <= 0 || warm < 0 || (mode != "engine" && mode != "library" && mode != "library-8-3"))
        return Usage();
    if (mode != "engine")
        return RunLibrary(count, warm, steps, mode == "library" ? ITERATIONS : 3);

    BoxSprites sprites;
    Sprite_SetTable(&sprites);
    Physics_Init();
    if (!LoadGame()) {
        std::fprintf(stderr, "bench_physics: the bench game did not load\n");
        return 1;
    }

    std::vector<b2Vec2> places = Places(count);
    std::vector<CInstance*> boxes;
    boxes.reserve(static_cast<size_t>(count));
    auto createStart = std::chrono::steady_clock::now();
    for (const b2Vec2& place : places)
        boxes.push_back(Command_Create(OBJ_BOX, place.x, place.y));
    double createMs = MillisecondsSince(createStart);
    CPhysicsWorld* world = CurrentRoom->world;
    std::printf("INFO bodies=%d build=%s\n", world->World()->GetBodyCount(),
#ifdef NDEBUG
                "release"
#else
                "debug"
#endif
    );

    g_update = StepServices.physicsWorldUpdate;
    StepServices.physicsWorldUpdate = TimedUpdate;
    world->SetStepObserver(LibraryStepped, nullptr);
    for (int32_t s = 0; s < warm; s++)
        DoAStep();
    std::vector<double> updates, libraries, wholeSteps;
    for (int32_t s = 0; s < steps; s++) {
        g_updateMs = g_libraryMs = 0.0;
        auto start = std::chrono::steady_clock::now();
        DoAStep();
        wholeSteps.push_back(MillisecondsSince(start));
        updates.push_back(g_updateMs);
        libraries.push_back(g_libraryMs);
    }

    Summary update = Summarise(updates);
    Summary library = Summarise(libraries);
    Summary whole = Summarise(wholeSteps);
    double checksum = 0.0;
    int32_t awake = 0;
    for (const CInstance* box : boxes) {
        checksum += box->x * 0.001 + box->y * 0.000001;
        awake += box->physicsObject != nullptr && box->physicsObject->body->IsAwake() ? 1 : 0;
    }
    std::printf("RESULT bench=physics n=%d steps=%d create_ms=%.4f ms_med=%.4f ms_min=%.4f ms_max=%.4f ms_p10=%.4f "
                "ms_p90=%.4f ms_mean=%.4f lib_ms_med=%.4f engine_share=%.4f step_ms_med=%.4f contacts=%d awake=%d "
                "checksum=%.6f\n",
                count, steps, createMs, update.median, update.min, update.max, update.p10, update.p90, update.mean,
                library.median, (update.sum - library.sum) / update.sum, whole.median,
                world->World()->GetContactCount(), awake, checksum);
    std::fflush(stdout);
    // The process ends here: the world is left to the operating system.
    std::_Exit(0);
}
