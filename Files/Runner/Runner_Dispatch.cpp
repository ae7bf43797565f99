// The chunk dispatch table and the table resets of the chunk walk. A module
// that reads a chunk puts its reader into its row here; until then the row
// holds null and the chunk is passed over with a log line.
#include "Files/Background/Background_Main.h"
#include "Files/Runner/Runner_Chunks.h"

#include "Files/Exec/Extension_Main.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Window.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Object/Objects_State.h"
#include "Files/Option/Option_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Code.h"
#include "Files/Runner/Runner_Header.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Sound/Sound_Legacy.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Main.h"

#include <cstring>

namespace {

bool ReadOptionsChunk(const GameDataView& data, uint32_t offset, uint32_t length);

// The object and room readers need the data's format version.
bool ReadObjectChunk(const GameDataView& data, uint32_t offset, uint32_t length)
{
    return Object_Load(data, offset, length, GameHeader.formatVersion);
}

bool ReadRoomChunk(const GameDataView& data, uint32_t offset, uint32_t length)
{
    return Room_Load(data, offset, length, GameHeader.formatVersion);
}

// The game data's AUDO chunk holds the bytes of the default group (0).
bool ReadAudioChunk(const GameDataView& data, uint32_t offset, uint32_t length)
{
    return Audio_WAVs(data, offset, length, 0);
}

// A new object table; the objects of the previous load are freed first,
// with the event lists made from them.
void ResetObjects()
{
    EventDispatch_Reset();
    Objects_Reset();
}

// By tag, in no particular order. Audio rows take `reader` when the game
// options turn the audio engine on, else `legacyAudioReader`.
const ChunkDispatchRow DISPATCH[] = {
    {"GEN7", ReadLegacyGeneralChunk},
    {"GENL", ReadLegacyGeneralChunk},
    {"GEN8", ReadGeneralChunk},
    {"FUNC", FUNC_Load},
    {"BGND", Background_Load},
    {"SOND", Audio_Load, Sound_Init, true},
    {"CODE", CODE_Scan},
    {"TPAG", Texture_ReadPageEntries},
    {"STRG", Chunk_Skip}, // taken by the header scan
    {"VARI", Chunk_Skip}, // taken by the header scan
    {"DAFL", Chunk_Skip},
    {"HELP", Chunk_Skip},
    {"STAT", Chunk_Skip},
    {"PATH", Path_Load},
    {"ROOM", ReadRoomChunk},
    {"TMLN", TimeLine_Load},
    {"OPTN", ReadOptionsChunk},
    {"EXTN", Extension_Load},
    {"AUDO", ReadAudioChunk, Wave_Init, true},
    {"AGRP", AudioGroup_Load, Chunk_Skip, true}, // the older layer has no groups
    {"SHDR", Shader_Load},
    {"TXTR", LoadTexturePages},
    {"OBJT", ReadObjectChunk},
    {"FONT", Font_Load},
    {"SCPT", Script_Load},
    {"SPRT", Sprite_Load},
};

// The tables emptied before the chunks are read, in this order. Null
// entries are modules that do not exist yet. The GUI layer's settings are
// frame drawing's, put back once per run by Frame_Reset.
struct TableReset
{
    const char* name;
    void (*reset)();
};
const TableReset TABLE_RESETS[] = {
    {"Sound_Clear", Sound_Clear},     {"Sprite_Clear", Sprite_Clear}, {"Background_Clear", Background_Clear},
    {"Path_FreeAll", Path_FreeAll},   {"Script_Init", Script_Init},   {"Font_Init", Font_Init},
    {"TimeLine_Init", TimeLine_Init}, {"Object_Init", ResetObjects},  {"Room_Init", Room_Init},
    {"Option_Init", Option_Init},
};

bool ReadOptionsChunk(const GameDataView& data, uint32_t offset, uint32_t length)
{
    // A layout version other than 2 is refused by the options themselves,
    // which then keep their defaults; only a damaged chunk fails the load.
    if (Option_Load(data, offset, length, GameHeader.formatVersion) == OPTION_MALFORMED)
        return GameData_Fail("the options chunk does not hold its fields and constants");
    // What the window reads of the options.
    Window_SetColour(static_cast<uint32_t>(GameOptions.WindowColour));
    WindowGameSettings.showCursor = GameOptions.ShowCursor;
    WindowGameSettings.fullscreenSwitching = GameOptions.AltEnterFullScreen;
    return true;
}

} // namespace

const ChunkDispatchRow* ChunkDispatch_Find(const char* tag)
{
    for (const ChunkDispatchRow& row : DISPATCH)
        if (std::strcmp(row.tag, tag) == 0)
            return &row;
    return nullptr;
}

bool Chunk_Skip(const GameDataView& /*data*/, uint32_t /*offset*/, uint32_t /*length*/)
{
    return true;
}

void ChunkDispatch_ResetTables()
{
    for (const TableReset& table : TABLE_RESETS)
        if (table.reset != nullptr)
            table.reset();
}
