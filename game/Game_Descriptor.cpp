// What the compiled game hands to the runner: its embedded game data and
// its table of compiled routines, one per code entry of the data (by trace
// name; an entry whose routine is not written yet runs nothing), and (as
// the game's code is added) its slot counts and the names it binds.
#include "Files/Code/Code_Compiled.h"
#include "Files/Runner/Runner_Load.h"
#include "game/generated/Game_Assets.h"

#include <array>

// Placed by Game_Data.cpp.
extern "C" const uint8_t brimbolt_game_data[];
extern "C" const uint8_t brimbolt_game_data_end[];

namespace {

std::array<CompiledScriptEntry, game::code::ENTRY_COUNT> MakeRoutines()
{
    std::array<CompiledScriptEntry, game::code::ENTRY_COUNT> routines{};
    for (int32_t i = 0; i < game::code::ENTRY_COUNT; i++)
        routines[static_cast<size_t>(i)] = CompiledScriptEntry{game::code::TRACE_NAMES[i], nullptr};
    return routines;
}

std::array<CompiledScriptEntry, game::code::ENTRY_COUNT> g_routines = MakeRoutines();

} // namespace

void FillGameDescriptor(GameDescriptor* descriptor)
{
    // The loader only reads the block (it patches a copy of its own).
    descriptor->gameData = const_cast<uint8_t*>(brimbolt_game_data);
    descriptor->gameDataSize = static_cast<uint32_t>(brimbolt_game_data_end - brimbolt_game_data);
    descriptor->compiledEntryCount = game::code::ENTRY_COUNT;
    descriptor->compiledRoutines = g_routines.data();
}
