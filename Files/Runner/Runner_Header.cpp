/*
 * Reads the general chunk with one shared routine in two passes and applies a different part in
 * each. Header_Scan, before the window exists, takes the window settings and the external-library
 * switch. The chunk walk later reads the chunk again through the two readers and takes the id
 * counters and the room order.
 */
#include "Files/Runner/Runner_Header.h"

#include "Files/Code/Code_Console.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Graphics_API/Frame_State.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Platform/RunState.h"

#include <utility>

namespace {

// Reads into a local record and moves it over GameHeader on success, so a malformed chunk leaves
// the earlier header untouched. The generation follows the caller's flag, 700 or 800, whatever the
// read itself put there.
bool ReadInto(const GameDataView& data, uint32_t offset, uint32_t length, bool legacy)
{
    GameHeaderRecord header;
    if (!Header_Read(data, offset, length, &header))
        return false;
    header.dataGeneration = legacy ? 700 : 800;
    GameHeader = std::move(header);
    return true;
}

bool ApplyGeneralChunk(const GameDataView& data, uint32_t offset, uint32_t length, bool legacy)
{
    if (!ReadInto(data, offset, length, legacy))
        return false;
    InstanceRegistry.LastInstanceId = static_cast<int32_t>(GameHeader.lastInstanceId);
    LastTileId = static_cast<int32_t>(GameHeader.lastTileId);
    Room_SetOrder(GameHeader.roomOrder.data(), static_cast<int32_t>(GameHeader.roomOrder.size()));
    return true;
}

} // namespace

bool Header_Scan(const GameDataView& data, uint32_t offset, uint32_t length, bool legacy)
{
    DebugConsole->Output("Get Header Information\n");
    if (!ReadInto(data, offset, length, legacy))
        return false;
    // The setting is raised here but not lowered, so a true value from earlier survives a header
    // without the option bit.
    if ((GameHeader.optionWord & HEADER_OPTION_NO_EXTERNAL_DLLS) != 0 || RunChain.ReturnOnExit)
        RunSettings.NoExternalDlls = true;

    // What the window is made with; the application surface starts at the
    // window size too.
    Frame.ApplicationSurface.width = GameHeader.windowWidth;
    Frame.ApplicationSurface.height = GameHeader.windowHeight;
    WindowGameSettings.width = GameHeader.windowWidth;
    WindowGameSettings.height = GameHeader.windowHeight;
    WindowGameSettings.optionWord = GameHeader.optionWord;
    WindowGameSettings.displayName = GameHeader.displayName;
    return true;
}

bool ReadGeneralChunk(const GameDataView& data, uint32_t offset, uint32_t length)
{
    return ApplyGeneralChunk(data, offset, length, false);
}

bool ReadLegacyGeneralChunk(const GameDataView& data, uint32_t offset, uint32_t length)
{
    return ApplyGeneralChunk(data, offset, length, true);
}
