/*
 * Keeps the table of room templates, their names and the order in which rooms are played. Loading
 * fills the table and the order from the game data, and preparation then compiles the code the
 * rooms refer to. Rooms can be added, duplicated or replaced at run time, which changes the table
 * but leaves the play order alone. Lookups go through Room_Get, which gives null for an index
 * outside the table and for an empty slot.
 */
#include "Files/Room/Room_Main.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Descriptor.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Object/Object_CodeServices.h"
#include "Files/Room/Room_Class.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// g_rooms, g_names and g_hasName run in parallel by room index and must grow together. A slot in
// g_rooms may be null.
std::vector<std::unique_ptr<CRoom>> g_rooms;
std::vector<std::string> g_names;
std::vector<bool> g_hasName;
// Room indexes in play order, which need not match table order.
std::vector<int32_t> g_order;
// Templates replaced by room_assign: working copies may still share their
// records and creation code, so they are kept until shutdown.
std::vector<std::unique_ptr<CRoom>> g_replaced;

// Takes ownership of the room and names it after its index: with five rooms in the table the new
// one is "__newroom5". The name pointer is overwritten without being freed, so a caller must
// release an earlier name first.
int32_t AppendRoom(std::unique_ptr<CRoom> room)
{
    auto index = static_cast<int32_t>(g_rooms.size());
    g_names.push_back("__newroom" + std::to_string(index));
    g_hasName.push_back(true);
    room->name = DuplicateString(g_names.back().c_str());
    g_rooms.push_back(std::move(room));
    return index;
}

} // namespace

void Room_Init()
{
    Code_Constant_SetAssetFind(ASSET_ROOM, Room_Find);
    g_rooms.clear();
    g_names.clear();
    g_hasName.clear();
    g_order.clear();
}

bool Room_Load(const GameDataView& data, uint32_t offset, uint32_t length, int32_t formatVersion)
{
    uint32_t count = 0;
    // The chunk must hold the count word and one offset per room, so three rooms need at least 4 +
    // 12 = 16 bytes.
    if (length < 4 || !data.ReadList(offset, &count) || 4 + static_cast<size_t>(count) * 4 > length)
        return false;
    g_rooms.clear();
    g_rooms.resize(count);
    g_names.assign(count, std::string());
    g_hasName.assign(count, false);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = 0;
        data.ReadU32(offset + 4 + 4 * i, &entry);
        // A zero offset leaves a null slot, so the rooms after it keep their indexes.
        if (entry == 0)
            continue;
        auto room = std::make_unique<CRoom>();
        if (!room->LoadFromChunk(data, entry, formatVersion))
            return false;
        g_names[i] = room->name != nullptr ? room->name : "";
        g_hasName[i] = true;
        g_rooms[i] = std::move(room);
    }
    return true;
}

bool Room_LoadOrder(const GameDataView& data, uint32_t header, uint32_t headerLength)
{
    uint32_t word = 0;
    if (!data.ReadU32(header, &word))
        return false;
    // The version is bits 8 to 15 of the first header word, so 0x1001 gives 16. It decides where
    // the room order sits.
    auto version = static_cast<int32_t>((word >> 8) & 0xff);
    uint32_t countAt = Header_RoomOrderOffset(version);
    uint32_t listAt = countAt + 4;
    uint32_t count = 0;
    if (countAt + 4 > headerLength || !data.ReadU32(header + countAt, &count))
        return false;
    // The check above ensures listAt is no greater than headerLength, so this subtraction can't
    // wrap.
    if (static_cast<size_t>(count) * 4 > headerLength - listAt)
        return false;
    g_order.resize(count);
    for (uint32_t i = 0; i < count; i++)
        data.ReadI32(header + listAt + 4 * i, &g_order[i]);
    return true;
}

void Room_SetOrder(const int32_t* rooms, int32_t count)
{
    g_order.assign(rooms, rooms + count);
}

bool Room_Prepare()
{
    if (CompiledCodeMode)
        return true;
    bool ok = true;
    for (size_t i = 0; i < g_rooms.size(); i++) {
        CRoom* room = g_rooms[i].get();
        if (room == nullptr)
            continue;
        char name[256];
        char message[1024];
        if (room->creationCode != nullptr && !CodeServices.compiled(room->creationCode)) {
            std::snprintf(name, sizeof name, "Room.%s", room->name != nullptr ? room->name : "");
            // A creation code that fails to compile ends the preparation at once, leaving later
            // rooms uncompiled.
            if (!CodeServices.compile(room->creationCode, name)) {
                std::snprintf(message, sizeof message, "COMPILATION ERROR in room script\n%s",
                              ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "");
                ShowError(message, false);
                return false;
            }
        }
        for (int32_t p = 0; p < room->instanceRecords.count; p++) {
            RoomInstanceRecord record = RoomRecord_ReadInstance(room->instanceRecords.records[p]);
            CCode* code = CodeServices.get(record.codeIndex);
            // Every record of a game of script text has a code object (an
            // empty text for a record without code), position 0 included.
            if (code == nullptr || CodeServices.compiled(code))
                continue;
            std::snprintf(name, sizeof name, "Instance.%s.%d", room->name != nullptr ? room->name : "", p);
            if (!CodeServices.compile(code, name)) {
                std::snprintf(message, sizeof message, "COMPILATION ERROR in room script\n%s",
                              ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "");
                ShowError(message, false);
                // A failing instance code skips only the remaining records of this room. The loop
                // goes on to the next room, so several errors can be shown before false is
                // returned.
                ok = false;
                break;
            }
        }
    }
    return ok;
}

int32_t Room_Count()
{
    return static_cast<int32_t>(g_rooms.size());
}

bool Room_Exists(int32_t index)
{
    return Room_Get(index) != nullptr;
}

CRoom* Room_Get(int32_t index)
{
    if (index < 0 || index >= Room_Count())
        return nullptr;
    return g_rooms[static_cast<size_t>(index)].get();
}

const char* Room_GetName(int32_t index)
{
    if (!Room_Exists(index) || !g_hasName[static_cast<size_t>(index)])
        return "<undefined>";
    return g_names[static_cast<size_t>(index)].c_str();
}

int32_t Room_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // With duplicate names the lowest index wins. The match is exact, including case.
    for (int32_t i = 0; i < Room_Count(); i++)
        if (Room_Exists(i) && g_names[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

int32_t Room_Add()
{
    auto room = std::make_unique<CRoom>();
    room->InitEmpty();
    return AppendRoom(std::move(room));
}

int32_t Room_Duplicate(int32_t index)
{
    CRoom* source = Room_Get(index);
    if (source == nullptr)
        return -1;
    auto room = std::make_unique<CRoom>();
    room->ownsRecords = true;
    room->CopyFrom(*source, false);
    // The copied name is freed here because AppendRoom stores a new one over it.
    FreeMemory(room->name);
    room->name = nullptr;
    return AppendRoom(std::move(room));
}

bool Room_Assign(int32_t destination, int32_t source)
{
    if (!Room_Exists(destination) || !Room_Exists(source))
        return false;
    auto room = std::make_unique<CRoom>();
    // The copy is finished before the old template is moved away, so assigning a room to itself
    // still has a source to read. The destination's entry in g_names stays as it was.
    room->CopyFrom(*g_rooms[static_cast<size_t>(source)], true);
    g_replaced.push_back(std::move(g_rooms[static_cast<size_t>(destination)]));
    g_rooms[static_cast<size_t>(destination)] = std::move(room);
    return true;
}

int32_t Room_First()
{
    return g_order.empty() ? -1 : g_order.front();
}

int32_t Room_Last()
{
    return g_order.empty() ? -1 : g_order.back();
}

// Searches forward from the second position, so for a room listed more than once the earliest
// match after the first entry counts. In the order 4, 2, 7 the room before 7 is 2, and 4 gives -1.
int32_t Room_Previous(int32_t room)
{
    auto count = static_cast<int32_t>(g_order.size());
    if (count < 2)
        return -1;
    for (int32_t i = 1; i < count; i++)
        if (g_order[static_cast<size_t>(i)] == room)
            return g_order[static_cast<size_t>(i - 1)];
    return -1;
}

// Searches backward from the last entry but one, so the latest listing that has a successor
// counts. In the order 1, 2, 1, 3 the room after 1 is 3, not 2.
int32_t Room_Next(int32_t room)
{
    auto count = static_cast<int32_t>(g_order.size());
    if (count < 2)
        return -1;
    for (int32_t i = count - 2; i >= 0; i--)
        if (g_order[static_cast<size_t>(i)] == room)
            return g_order[static_cast<size_t>(i + 1)];
    return -1;
}

int32_t Room_OrderCount()
{
    return static_cast<int32_t>(g_order.size());
}

int32_t Room_OrderEntry(int32_t position)
{
    if (position < 0 || position >= Room_OrderCount())
        return -1;
    return g_order[static_cast<size_t>(position)];
}

// Returns the position in the play order, not the room index, of the first entry without a room,
// or -1 when every entry has one.
int32_t Room_OrderFault()
{
    for (int32_t i = 0; i < Room_OrderCount(); i++)
        if (!Room_Exists(g_order[static_cast<size_t>(i)]))
            return i;
    return -1;
}

void Room_Free()
{
    // Cleared first so that it can't be left pointing at a room freed below.
    CurrentRoom = nullptr;
    g_rooms.clear();
    g_replaced.clear();
    g_names.clear();
    g_hasName.clear();
    g_order.clear();
}

int32_t Room_CurrentSpeed()
{
    // Before the first room the speed is 30, the same as a room's default.
    return CurrentRoom != nullptr ? CurrentRoom->GetSpeed() : 30;
}
