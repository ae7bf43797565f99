// Fuzz target: any bytes as a saved game, read by the saved-game reader
// over a running game. A saved game is either read whole and put in place
// or refused with the game unchanged; either way the game keeps a current
// room, and nothing reads outside the bytes.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Room/Room_Class.h"
#include "Files/Run/Run_GameSave.h"

#include "fuzz_gamesave_common.h"
#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> SaveRunningGame()
{
    int32_t id = Buffer_Create(1024, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    GameSave_Write(buffer);
    std::vector<uint8_t> bytes(buffer->GetData(), buffer->GetData() + buffer->GetPosition());
    Buffer_Free(id);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Silence();
    fuzz::MakeSavedGameWorld(3, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> before = SaveRunningGame();
    int32_t id = Buffer_Create(static_cast<int32_t>(size), BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    if (size > 0)
        std::memcpy(buffer->GetData(), data, size);
    bool loaded = GameSave_Read(buffer);
    Buffer_Free(id);
    if (CurrentRoom == nullptr)
        std::abort();
    if (!loaded && SaveRunningGame() != before)
        std::abort(); // a refused saved game changed the game
    return 0;
}
