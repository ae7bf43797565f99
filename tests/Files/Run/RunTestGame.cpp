/*
 * Builds a small two-room game in memory and binds its events to routines that log their names, so
 * that a run can be compared line by line with an expected log. The numbers of the Routine enum
 * tie the parts together: BuildGameNamed writes them into object events and room creation code,
 * and FillDescriptor hands over a table indexed by them. Some routines also drive the run by
 * setting alarms, speeds and the pending room. Log, EmbeddedData and AfterRoutine are shared
 * globals; Log grows until its user clears it.
 */
#include "RunTestGame.h"

#include "Files/Object/Instance_Class.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Platform/RunState.h"

#include <utility>

namespace runtest {

std::vector<std::string> Log;
std::vector<uint8_t> EmbeddedData;
std::function<void(const std::string& name)> AfterRoutine;

bool BoxSprites::GetMaskInfo(int32_t sprite, SpriteMaskInfo* info)
{
    // For an unknown sprite the caller's info stays unwritten.
    if (sprite != 0)
        return false;
    *info = SpriteMaskInfo{.left = 0, .top = 0, .right = 15, .bottom = 15, .frameCount = 1};
    return true;
}

namespace {

// A value is at once the index into NAMES, the index into g_routines and the number stored in the
// game data, so a new routine goes before ROUTINE_COUNT and its name to the same position in
// NAMES.
enum Routine
{
    CONTROLLER_CREATE,
    CONTROLLER_BEGIN_STEP,
    CONTROLLER_STEP,
    CONTROLLER_END_STEP,
    CONTROLLER_ALARM,
    CONTROLLER_DRAW,
    CONTROLLER_GAME_START,
    CONTROLLER_ROOM_START,
    CONTROLLER_ROOM_END,
    MOVER_CREATE,
    MOVER_STEP,
    MOVER_COLLISION,
    MOVER_DRAW,
    ENDER_CREATE,
    ENDER_ALARM,
    ENDER_GAME_END,
    ROOM0_CODE,
    ROUTINE_COUNT,
};

const char* const NAMES[] = {
    "controller.create",  "controller.beginstep", "controller.step",      "controller.endstep",
    "controller.alarm0",  "controller.draw",      "controller.gamestart", "controller.roomstart",
    "controller.roomend", "mover.create",         "mover.step",           "mover.collision",
    "mover.draw",         "ender.create",         "ender.alarm0",         "ender.gameend",
    "room0.code"};

// The routine signature has no room for a routine number, so the template makes one function per
// number. The result slot is handed back unwritten.
template <int N> ScriptValue* Logged(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    Log.push_back(NAMES[N]);
    switch (N) {
    case CONTROLLER_CREATE:
        // Set to 2, the alarm runs in the second step, which lets the first step play in full.
        self->SetAlarm(0, 2);
        break;
    case CONTROLLER_ALARM:
        MainLoop.PendingRoom = 1; // room_goto
        break;
    case MOVER_CREATE:
        // Moves the 16-pixel box from 0..15 to 16..31 in one step, into the wall's 24..39.
        self->SetHSpeed(16);
        break;
    case MOVER_COLLISION:
        self->SetHSpeed(0);
        break;
    case ENDER_CREATE:
        self->SetAlarm(0, 1);
        break;
    case ENDER_ALARM:
        MainLoop.PendingRoom = PENDING_ROOM_END_GAME; // game_end
        break;
    default:
        break;
    }
    // Runs after the routine's own effect, so the hook sees the alarm, speed or pending room
    // already set and may change it.
    if (AfterRoutine)
        AfterRoutine(NAMES[N]);
    return result;
}

template <int... N> void Fill(CompiledScriptEntry* entries, std::integer_sequence<int, N...>)
{
    ((entries[N] = {NAMES[N], Logged<N>}), ...);
}

// Has static storage because the descriptor receives a pointer to it, not a copy.
CompiledScriptEntry g_routines[ROUTINE_COUNT];

} // namespace

void FillDescriptor(GameDescriptor* descriptor)
{
    Fill(g_routines, std::make_integer_sequence<int, ROUTINE_COUNT>{});
    // When EmbeddedData is filled, the descriptor points into it, so the vector must not be
    // resized or cleared while that pointer is in use. When empty, both data fields stay as they
    // were.
    if (!EmbeddedData.empty()) {
        descriptor->gameData = EmbeddedData.data();
        descriptor->gameDataSize = static_cast<uint32_t>(EmbeddedData.size());
    }
    descriptor->compiledRoutines = g_routines;
    descriptor->compiledEntryCount = ROUTINE_COUNT;
}

void StepStartLogged()
{
    Log.push_back("--step");
}

std::vector<uint8_t> BuildGame()
{
    return BuildGameNamed("Brimbolt");
}

std::vector<uint8_t> BuildGameNamed(const std::string& gameName)
{
    writer::GameBuilder game;
    game.header.gameName = gameName;
    game.objects.resize(4);
    game.objects[0].name = "obj_controller";
    // An event is its type, its number within the type and the routine. For type 4, collision, the
    // number is the other object's index: the mover's {4, 2} means obj_wall.
    game.objects[0].events = {
        {0, 0, CONTROLLER_CREATE, ""},     {3, 1, CONTROLLER_BEGIN_STEP, ""}, {3, 0, CONTROLLER_STEP, ""},
        {3, 2, CONTROLLER_END_STEP, ""},   {2, 0, CONTROLLER_ALARM, ""},      {8, 0, CONTROLLER_DRAW, ""},
        {7, 2, CONTROLLER_GAME_START, ""}, {7, 4, CONTROLLER_ROOM_START, ""}, {7, 5, CONTROLLER_ROOM_END, ""}};
    game.objects[1].name = "obj_mover";
    game.objects[1].sprite = 0;
    game.objects[1].events = {
        {0, 0, MOVER_CREATE, ""}, {3, 0, MOVER_STEP, ""}, {4, 2, MOVER_COLLISION, ""}, {8, 0, MOVER_DRAW, ""}};
    game.objects[2].name = "obj_wall";
    game.objects[2].sprite = 0;
    game.objects[2].solid = true;
    game.objects[3].name = "obj_ender";
    game.objects[3].events = {{0, 0, ENDER_CREATE, ""}, {2, 0, ENDER_ALARM, ""}, {7, 3, ENDER_GAME_END, ""}};

    game.rooms.resize(2);
    game.rooms[0].name = "room_first";
    game.rooms[0].creationCodeIndex = ROOM0_CODE;
    // The mover and the wall start 8 pixels apart, so that no collision runs before the first
    // movement.
    game.rooms[0].instances = {
        {.x = 0, .object = 0, .id = 100001}, {.x = 0, .object = 1, .id = 100002}, {.x = 24, .object = 2, .id = 100003}};
    game.rooms[1].name = "room_second";
    game.rooms[1].instances = {{.object = 3, .id = 100004}};
    game.header.lastInstanceId = 100010;
    game.header.roomOrder = {0, 1};
    return game.Build();
}

// A line missing here counts as much as one present: after the room change in step 2, no step, end
// step or draw of the controller may appear.
std::vector<std::string> ExpectedLog()
{
    return {// The first room: creates in record order, Game Start, the room's
            // creation code, Room Start.
            "controller.create", "mover.create", "controller.gamestart", "room0.code", "controller.roomstart",
            // Step 1: begin step, step (objects in index order), movement takes
            // the mover into the solid wall: collision; end step; draw deepest
            // first, equal depths latest first.
            "--step", "controller.beginstep", "controller.step", "mover.step", "mover.collision", "controller.endstep",
            "mover.draw", "controller.draw",
            // Step 2: the alarm asks for room 1; the step ends at once and the
            // frame carries out the change.
            "--step", "controller.beginstep", "controller.alarm0", "controller.roomend", "ender.create",
            // Step 3: the ender's alarm ends the game; the game ends with Game End.
            "--step", "ender.alarm0", "ender.gameend"};
}

} // namespace runtest
