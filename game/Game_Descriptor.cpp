// What the compiled game hands to the runner: its embedded game data, its
// slot counts, the names it binds and its table of compiled routines, one
// per code entry of the data.
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Runner/Runner_Load.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"

#include <cstddef>

// Placed by Game_Data.cpp.
extern "C" const uint8_t brimbolt_game_data[];
extern "C" const uint8_t brimbolt_game_data_end[];

namespace {

#define GAME_ROUTINE_ENTRY(name) CompiledScriptEntry{#name, game::routines::name},
CompiledScriptEntry g_routines[] = {GAME_ROUTINES(GAME_ROUTINE_ENTRY, GAME_ROUTINE_ENTRY)};
#undef GAME_ROUTINE_ENTRY

// The game data's entry index of each routine, in table order.
#define GAME_ROUTINE_INDEX(name) game::code::name,
constexpr int32_t ENTRY_OF_ROUTINE[] = {GAME_ROUTINES(GAME_ROUTINE_INDEX, GAME_ROUTINE_INDEX)};
#undef GAME_ROUTINE_INDEX

constexpr bool RoutinesFollowTheEntries()
{
    for (size_t i = 0; i < std::size(ENTRY_OF_ROUTINE); i++)
        if (ENTRY_OF_ROUTINE[i] != static_cast<int32_t>(i))
            return false;
    return true;
}

static_assert(std::size(g_routines) == game::code::ENTRY_COUNT, "one routine per code entry of the game data");
static_assert(RoutinesFollowTheEntries(), "routine n runs code entry n of the game data");

} // namespace

void FillGameDescriptor(GameDescriptor* descriptor)
{
    // The loader only reads the block (it patches a copy of its own).
    descriptor->gameData = const_cast<uint8_t*>(brimbolt_game_data);
    descriptor->gameDataSize = static_cast<uint32_t>(brimbolt_game_data_end - brimbolt_game_data);
    descriptor->globalSlotCount = game::GLOBAL_SLOT_COUNT;
    descriptor->instanceSlotCount = game::INSTANCE_SLOT_COUNT;
    descriptor->compiledEntryCount = game::code::ENTRY_COUNT;
    descriptor->variableNames = game::VariableNameTable();
    descriptor->builtinNames = game::BuiltinNameTable();
    descriptor->compiledRoutines = g_routines;
}
