// What the compiled game hands to the runner: its embedded game data, and
// (as the game's code is added) its slot counts, the names it binds and
// its compiled routines.
#include "Files/Runner/Runner_Load.h"

#ifdef BRIMBOLT_GAME_DATA_FILE
// Placed by Game_Data.cpp.
extern "C" const uint8_t brimbolt_game_data[];
extern "C" const uint8_t brimbolt_game_data_end[];
#endif

void FillGameDescriptor(GameDescriptor* descriptor)
{
#ifdef BRIMBOLT_GAME_DATA_FILE
    // The loader only reads the block (it patches a copy of its own).
    descriptor->gameData = const_cast<uint8_t*>(brimbolt_game_data);
    descriptor->gameDataSize = static_cast<uint32_t>(brimbolt_game_data_end - brimbolt_game_data);
#else
    (void)descriptor;
#endif
}
