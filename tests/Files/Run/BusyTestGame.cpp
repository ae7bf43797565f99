/*
 * Builds a small game in memory and supplies the C++ routines its events run, so that a run can be
 * boiled down to one hash of its final state. BuildGame writes event entries that carry routine
 * numbers, and FillDescriptor fills the routine table under the same numbers and hands out both.
 * The routines share the global slots, the instance slots and the random generator, which the game
 * start event sets up for the run. The director's step event counts steps and, at StepsToRun,
 * fills LastOutcome and asks the main loop to end the game. Seed and StepsToRun must be set before
 * the run, because the routines read them while it goes on.
 */
#include "BusyTestGame.h"

#include "Files/Code/Code_Random.h"
#include "Files/Code/Code_Value.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_Frame.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Platform/RunState.h"

#include <cstring>
#include <utility>

namespace busytest {

int32_t Seed = 1;
int32_t StepsToRun = 1000;
Outcome LastOutcome;

namespace {

// Positions in game.objects; the mover's collision events also use them to say which object was
// hit.
constexpr int32_t OBJ_DIRECTOR = 0, OBJ_MOVER = 1, OBJ_BLOCK = 2;
constexpr int32_t GLOBAL_SPAWNED = 0, GLOBAL_COLLISIONS = 1, GLOBAL_STEPS = 2, GLOBAL_LEFT = 3, GLOBAL_COUNT = 4;
constexpr int32_t SLOT_TAG = 0, SLOT_TURNS = 1, SLOT_BUMPS = 2, SLOT_COUNT = 3;

// Each value is both the index into g_routines and the number an event entry in BuildGame carries.
// A new routine goes before ROUTINE_COUNT, which sizes the table, and needs a case in Routine.
enum Routine
{
    DIRECTOR_GAME_START,
    DIRECTOR_CREATE,
    DIRECTOR_ALARM,
    DIRECTOR_STEP,
    MOVER_CREATE,
    MOVER_STEP,
    MOVER_HITS_MOVER,
    MOVER_HITS_BLOCK,
    MOVER_OUTSIDE,
    ROUTINE_COUNT,
};

// The descriptor holds a bare pointer into this vector, so it must not be resized or refilled
// while a game uses it.
std::vector<uint8_t> g_data;
CompiledScriptEntry g_routines[ROUTINE_COUNT];

double& Global(int32_t slot)
{
    return GlobalSlots.values[slot].real;
}

// Touches only the real member and leaves the kind alone, so the slot must already hold a real.
double& Slot(CInstance* instance, int32_t slot)
{
    return instance->slots[slot].real;
}

// FNV-1a over the bytes of values.
class StateHash
{
public:
    // Hashes the raw bytes, so T must be trivially copyable and free of padding. Equal numbers
    // with different bits, such as 0.0 and -0.0, hash differently.
    template <typename T> void Add(const T& value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char byte : bytes) {
            m_hash ^= byte;
            m_hash *= 0x100000001b3ull;
        }
    }
    // Chosen over the template for script values, which keeps pointers and unused bytes out of the
    // hash. A value that is not a real adds its kind alone.
    void Add(const ScriptValue& value)
    {
        Add(static_cast<uint32_t>(value.Kind()));
        if (value.Kind() == VALUE_REAL)
            Add(value.real);
    }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

// Everything the game's state is made of at the end of the run.
uint64_t HashOfTheState()
{
    StateHash hash;
    hash.Add(MainLoop.StepCount);
    hash.Add(InstanceRegistry.LastInstanceId);
    int32_t alive = 0;
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next) {
        // A destroyed instance can still hang in the chain, and must count neither as alive nor in
        // the hash.
        if (instance->markedForDeletion)
            continue;
        alive++;
        hash.Add(instance->id);
        hash.Add(instance->objectIndex);
        hash.Add(instance->depth);
        for (float value :
             {instance->x, instance->y, instance->xPrevious, instance->yPrevious, instance->xStart, instance->yStart,
              instance->hSpeed, instance->vSpeed, instance->GetSpeed(), instance->GetDirection(), instance->imageIndex})
            hash.Add(value);
        for (int32_t alarm : instance->alarms)
            hash.Add(alarm);
        // Hashing the count first keeps slot values from running into the next instance's fields
        // unnoticed.
        hash.Add(instance->slotCount);
        for (int32_t i = 0; i < instance->slotCount; i++)
            hash.Add(instance->slots[i]);
    }
    hash.Add(alive);
    hash.Add(GlobalSlots.count);
    for (int32_t i = 0; i < GlobalSlots.count; i++)
        hash.Add(GlobalSlots.values[i]);
    hash.Add(Random_GetSeed());
    // This draws a number and so moves the generator on; a second call in the same run would give
    // another hash.
    hash.Add(Random_Next()); // where the generator stands
    LastOutcome.alive = alive;
    return hash.Value();
}

// N is fixed for each instantiation, so every table entry is a function of its own that runs a
// single case.
template <int N> ScriptValue* Routine(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    switch (N) {
    case DIRECTOR_GAME_START:
        // The game sets its own seed and globals: neither is reset between
        // runs of one process.
        Random_SetSeed(Seed);
        for (int32_t i = 0; i < GLOBAL_COUNT; i++)
            GlobalSlots.values[i] = MakeReal(0.0);
        break;
    case DIRECTOR_CREATE:
        self->SetAlarm(0, 1);
        break;
    case DIRECTOR_ALARM: {
        int32_t count = 1 + static_cast<int32_t>(Random_IntMod(3));
        for (int32_t i = 0; i < count; i++) {
            // x and y are drawn in statements of their own because C++ leaves the order of
            // argument evaluation open, and the order of draws decides the hash.
            auto x = static_cast<float>(Random_IntMod(600));
            auto y = static_cast<float>(Random_IntMod(440));
            InstanceCreate(x, y, OBJ_MOVER);
        }
        Global(GLOBAL_SPAWNED) += count;
        // The added 1 keeps the alarm from being set to 0: a draw of 0 gives 1, so the director
        // goes on spawning.
        self->SetAlarm(0, 1 + static_cast<int32_t>(Random_IntMod(20)));
        break;
    }
    case DIRECTOR_STEP:
        Global(GLOBAL_STEPS) += 1;
        if (Global(GLOBAL_STEPS) >= StepsToRun) {
            LastOutcome.steps = static_cast<int32_t>(Global(GLOBAL_STEPS));
            LastOutcome.spawned = static_cast<int32_t>(Global(GLOBAL_SPAWNED));
            LastOutcome.collisions = static_cast<int32_t>(Global(GLOBAL_COLLISIONS));
            LastOutcome.left = static_cast<int32_t>(Global(GLOBAL_LEFT));
            // Also fills LastOutcome.alive, which is counted during the walk over the instances.
            LastOutcome.stateHash = HashOfTheState();
            MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
        }
        break;
    case MOVER_CREATE:
        self->SetDirection(static_cast<float>(Random_Real(360.0)));
        self->SetSpeed(1.0f + static_cast<float>(Random_Real(3.0)));
        Slot(self, SLOT_TAG) = Random_IntMod(100);
        break;
    case MOVER_STEP:
        if (Random_IntMod(30) == 0) {
            self->SetDirection(static_cast<float>(Random_Real(360.0)));
            Slot(self, SLOT_TURNS) += 1;
        }
        break;
    case MOVER_HITS_MOVER:
        Slot(self, SLOT_BUMPS) += 1;
        // Makes the outcome depend on the order of collisions: with tags 5 and 9, the first mover
        // handled takes the 9, and the other, if handled next, finds 9 there too.
        Slot(self, SLOT_TAG) = Slot(other, SLOT_TAG);
        Global(GLOBAL_COLLISIONS) += 1;
        self->SetDirection(self->GetDirection() + 180.0f);
        break;
    case MOVER_HITS_BLOCK:
        self->SetDirection(self->GetDirection() + 90.0f + static_cast<float>(Random_Real(90.0)));
        break;
    case MOVER_OUTSIDE:
        Global(GLOBAL_LEFT) += 1;
        Command_Destroy(self);
        break;
    default:
        break;
    }
    return result;
}

// The fold expression assigns entry N the function Routine<N>, so table index and routine number
// cannot drift apart.
template <int... N> void Fill(CompiledScriptEntry* entries, std::integer_sequence<int, N...>)
{
    ((entries[N] = {"busy", Routine<N>}), ...);
}

} // namespace

std::vector<uint8_t> BuildGame()
{
    writer::GameBuilder game;
    game.header.gameName = "Busy";
    game.objects.resize(3);
    game.objects[OBJ_DIRECTOR].name = "obj_director";
    // An entry gives the event type, its sub-number and the routine. {2, 0} is alarm 0, the one
    // the create routine sets.
    game.objects[OBJ_DIRECTOR].events = {{7, 2, DIRECTOR_GAME_START, ""},
                                         {0, 0, DIRECTOR_CREATE, ""},
                                         {2, 0, DIRECTOR_ALARM, ""},
                                         {3, 0, DIRECTOR_STEP, ""}};
    game.objects[OBJ_MOVER].name = "obj_mover";
    game.objects[OBJ_MOVER].sprite = 0;
    game.objects[OBJ_MOVER].events = {{0, 0, MOVER_CREATE, ""},
                                      {3, 0, MOVER_STEP, ""},
                                      {4, OBJ_MOVER, MOVER_HITS_MOVER, ""},
                                      {4, OBJ_BLOCK, MOVER_HITS_BLOCK, ""},
                                      {7, 0, MOVER_OUTSIDE, ""}};
    game.objects[OBJ_BLOCK].name = "obj_block";
    game.objects[OBJ_BLOCK].sprite = 0;
    game.objects[OBJ_BLOCK].solid = true;
    game.rooms.resize(1);
    game.rooms[0].name = "room_busy";
    game.rooms[0].instances = {{.x = 0, .y = 0, .object = OBJ_DIRECTOR, .id = 100001},
                               {.x = 200, .y = 200, .object = OBJ_BLOCK, .id = 100002},
                               {.x = 400, .y = 120, .object = OBJ_BLOCK, .id = 100003},
                               {.x = 320, .y = 360, .object = OBJ_BLOCK, .id = 100004}};
    // Lies above the placed ids 100001 to 100004, so ids counted on from here do not clash with
    // them.
    game.header.lastInstanceId = 100010;
    game.header.roomOrder = {0};
    return game.Build();
}

void FillDescriptor(GameDescriptor* descriptor)
{
    Fill(g_routines, std::make_integer_sequence<int, ROUTINE_COUNT>{});
    // The game data is built on the first call and shared by later ones, which keeps pointers
    // handed out earlier valid.
    if (g_data.empty())
        g_data = BuildGame();
    descriptor->gameData = g_data.data();
    descriptor->gameDataSize = static_cast<uint32_t>(g_data.size());
    descriptor->globalSlotCount = GLOBAL_COUNT;
    descriptor->instanceSlotCount = SLOT_COUNT;
    descriptor->compiledRoutines = g_routines;
    descriptor->compiledEntryCount = ROUTINE_COUNT;
}

} // namespace busytest
