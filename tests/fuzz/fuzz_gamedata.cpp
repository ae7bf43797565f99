// Fuzz target: any bytes as the program's embedded game data, through the
// loader's header scan, the chunk walk with every reader, and the binding
// of extension functions. A malformed file must give a load error, never a
// crash or a read outside the data.
#include "fuzz_quiet.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Chunks.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/RunState.h"

#include <cstddef>
#include <cstdint>

namespace {

const uint8_t* g_input = nullptr;
size_t g_inputSize = 0;

void FillFromInput(GameDescriptor* descriptor)
{
    descriptor->gameData = const_cast<uint8_t*>(g_input);
    descriptor->gameDataSize = static_cast<uint32_t>(g_inputSize);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz::Silence();
    Code_Constant_SetMessageHook([](const char*) {});
    Runner_SetDescriptorFiller(FillFromInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > UINT32_MAX)
        return 0;
    g_input = data;
    g_inputSize = size;
    // Fatal load errors end the game instead of the process, as in a run
    // started by another game.
    RunChain.ReturnOnExit = true;

    if (RunnerLoadGame() && ScanGameHeader(GameData) && ProcessChunks(GameData))
        (void)Extension_Prepare();

    // Everything the load made goes, so that each input starts afresh
    // (and the fuzzer's leak check has nothing left over to look into).
    Sprite_Clear(); // its sprites point into the data
    UnloadGameData();
    Room_Free();
    Object_Lists_Free();
    Object_Free();
    FreeBuiltins();
    Script_Free();
    Code_FreeAll();
    Extension_Free();
    Option_Init();
    Code_Constant_Free();
    RunSettings = RunSettingsRecord{};
    ScriptError_Reset();
    MainLoop_Reset();
    return 0;
}
