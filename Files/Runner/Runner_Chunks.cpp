#include "Files/Runner/Runner_Chunks.h"

#include "Files/Code/Code_Console.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Strings.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Code.h"
#include "Files/Runner/Runner_Header.h"
#include "Files/Runner/Runner_Load.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Platform/TextEscape.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

constexpr size_t MESSAGE_MAX = 1023;
// Longest list of unknown built-in names put into one message.
constexpr size_t NAME_LIST_MAX = 512;

// The room order of the header against the room table the chunks made:
// a game starts in the first room of its order and moves along it, so an
// order that is empty or names a room the game lacks cannot be played.
bool CheckRoomOrder()
{
    if (Room_OrderCount() == 0)
        return GameData_Fail("its room order is empty");
    int32_t position = Room_OrderFault();
    if (position >= 0)
        return GameData_Fail("entry %d of its room order names room %d, which the game does not have (%d room slots)",
                             position, Room_OrderEntry(position), Room_Count());
    return true;
}

bool IsTag(const GameDataChunk& chunk, const char* tag)
{
    return std::strcmp(chunk.tag, tag) == 0;
}

// A text of the data: the offset of its first byte, with its length in the
// word before it and a NUL after it.
bool IsDataText(const GameDataView& data, uint32_t offset)
{
    uint32_t length = 0;
    return offset >= 4 && data.ReadU32(offset - 4, &length) && data.Contains(offset, static_cast<size_t>(length) + 1) &&
           data.Base()[static_cast<size_t>(offset) + length] == 0;
}

// Where a field of each record of a list chunk names code: a script's code
// (the record's second word) and a room's creation code (its ninth).
struct CodeField
{
    const char* tag;
    uint32_t at;
    uint32_t none; // besides 0, the value that names no code
};
constexpr CodeField CODE_FIELDS[] = {{"SCPT", 4, 0}, {"ROOM", 32, 0xFFFFFFFF}};

// Game data made for a program with compiled routines names those routines
// by their index where game data with scripts names a text: a field that
// names code but no text of the data gives it away.
bool NamesRoutinesByIndex(const GameDataView& data, const std::vector<GameDataChunk>& chunks)
{
    for (const GameDataChunk& chunk : chunks) {
        for (const CodeField& field : CODE_FIELDS) {
            uint32_t count = 0;
            if (!IsTag(chunk, field.tag) || chunk.length < 4 || !data.ReadList(chunk.offset, &count))
                continue;
            for (uint32_t i = 0; i < count; i++) {
                uint32_t record = 0, code = 0;
                if (!data.ReadU32(chunk.offset + 4 + 4 * static_cast<size_t>(i), &record) || record == 0 ||
                    !data.ReadU32(static_cast<size_t>(record) + field.at, &code))
                    continue;
                if (code != 0 && code != field.none && !IsDataText(data, code))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

bool ScanGameHeader(const GameDataView& data)
{
    GameData_ClearLoadError();
    GameDataBudget budget(data);
    std::vector<GameDataChunk> chunks;
    // A container that is not whole is not walked: no built-ins are
    // registered, and the load fails here instead of at the first call.
    if (!GameData_ListChunks(data, &chunks))
        return false;

    bool headerSeen = false;
    for (const GameDataChunk& chunk : chunks) {
        if (chunk.length == 0)
            continue;
        bool legacy = IsTag(chunk, "GEN7") || IsTag(chunk, "GENL");
        if (legacy || IsTag(chunk, "GEN8")) {
            if (!Header_Scan(data, chunk.offset, chunk.length, legacy))
                return false;
            if (!headerSeen) {
                DebugConsole->Output("InitKVLFunctions\n");
                InitKVLFunctions();
            }
            headerSeen = true;
        } else if (IsTag(chunk, "CODE")) {
            DebugConsole->Output("Code_Load()\n");
            if (!Code_LoadTable(data, chunk.offset, chunk.length))
                return false;
        } else if (IsTag(chunk, "STRG")) {
            DebugConsole->Output("ID_STRG\n");
            if (!Strings_Load(data, chunk.offset, chunk.length))
                return false;
        } else if (IsTag(chunk, "VARI")) {
            DebugConsole->Output("VARI_Load()\n");
            if (!VARI_Load(data, chunk.offset, chunk.length))
                return false;
        }
    }
    if (!headerSeen)
        return GameData_Fail("it has no header chunk");
    // Without byte code and without compiled routines, code is script text;
    // data that names routines instead cannot be played by this program.
    if (!CompiledCodeMode && !GameCode.hasByteCode && NamesRoutinesByIndex(data, chunks))
        return GameData_Fail("it names compiled routines, not scripts: it plays only in the program it was built "
                             "into, not in this runner");
    return !GameDataBudget::Spent();
}

bool LoadGameData()
{
    DebugConsole->Output("LoadGameData()\n");
    if (ProcessChunks(GameData) && CheckRoomOrder())
        return true;
    char message[MESSAGE_MAX + 1];
    std::snprintf(message, sizeof message, "Cannot load the game data: %s", GameData_LoadError().c_str());
    Runner_ShowStartError(message);
    return false;
}

bool ProcessChunks(const GameDataView& data)
{
    GameData_ClearLoadError();
    DebugConsole->Output("initialise everything!\n");
    ChunkDispatch_ResetTables();
    GlobalSlots_Create(Descriptor.globalSlotCount);

    GameDataBudget budget(data);
    std::vector<GameDataChunk> chunks;
    if (!GameData_ListChunks(data, &chunks))
        return false;

    bool ok = true;
    std::set<std::string> passedOver;
    for (const GameDataChunk& chunk : chunks) {
        const std::string tag = Text_Escape(chunk.tag);
        DebugConsole->Output("Process Chunk: %s   %d\n", tag.c_str(), static_cast<int32_t>(chunk.length));
        if (chunk.length == 0)
            continue;
        const ChunkDispatchRow* row = ChunkDispatch_Find(chunk.tag);
        if (row == nullptr) {
            int32_t tagValue = 0;
            std::memcpy(&tagValue, chunk.tag, 4);
            DebugConsole->Output("unknown Chunk %s:%d\n", tag.c_str(), tagValue);
            GameData_RecordError("it holds a chunk the engine does not know: " + tag);
            ok = false;
            continue;
        }
        ChunkReader reader = row->audio && !GameOptions.NewAudio ? row->legacyAudioReader : row->reader;
        if (reader == nullptr) {
            // NOTE: the module that owns this chunk puts its reader into the
            // dispatch table; until then its data is not used.
            if (passedOver.insert(chunk.tag).second)
                DebugConsole->Output("Chunk %s not read: no reader for it yet\n", tag.c_str());
            continue;
        }
        int32_t failuresBefore = GameData_FailureCount();
        if (!reader(data, chunk.offset, chunk.length)) {
            if (GameData_FailureCount() == failuresBefore)
                GameData_Fail("the %s chunk is damaged", chunk.tag);
            ok = false;
        }
        // A reader may pass over reads that failed; a spent budget fails
        // the load whatever the reader answered.
        if (GameDataBudget::Spent())
            return false;
    }
    if (!BindDescriptorNames())
        ok = false;
    return ok;
}

bool BindDescriptorNames()
{
    if (Descriptor.variableNames != nullptr)
        for (BoundName** entry = Descriptor.variableNames; *entry != nullptr; entry++)
            if ((*entry)->name != nullptr)
                (*entry)->id = Code_Variable_GetId((*entry)->name);

    std::string unknown;
    int32_t unknownCount = 0;
    if (Descriptor.builtinNames != nullptr) {
        for (BoundName** entry = Descriptor.builtinNames; *entry != nullptr; entry++) {
            if ((*entry)->name == nullptr)
                continue;
            int32_t id = FUNCTION_ID_NONE;
            if (!FindFunctionId((*entry)->name, &id)) {
                if (unknown.size() < NAME_LIST_MAX)
                    unknown += (unknown.empty() ? "" : ", ") + std::string((*entry)->name);
                unknownCount++;
            }
            (*entry)->id = id;
        }
    }
    // The call path refuses an id of -1, but a game that names a built-in
    // the engine lacks cannot run as made: say so at load, by name.
    if (unknownCount > 0)
        return GameData_Fail("the compiled game calls %d built-in function(s) the engine does not have: %s",
                             unknownCount, unknown.c_str());
    return true;
}
