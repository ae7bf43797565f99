/*
 * Keeps the paths in one vector of slots whose positions are the indices callers use. Deleting
 * empties a slot without erasing it and new paths go at the end, so an index keeps its meaning
 * until the whole table is emptied. Loading fills a separate vector and moves it in only once
 * every entry has been read.
 */
#include "Files/Path/Path_Main.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Path/Path_Class.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct PathSlot
{
    std::unique_ptr<CPath> path; // null: an empty slot
    std::string name;
};

std::vector<PathSlot> g_paths;

const char* const UNDEFINED_NAME = "<undefined>";

// The pointer holds only until the vector grows or is emptied, and the slot it names may hold no
// path.
PathSlot* SlotAt(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_paths.size())
        return nullptr;
    return &g_paths[static_cast<size_t>(index)];
}

int32_t AppendNewPath()
{
    // Taken before the append, so with 3 slots the new path gets index 3 and the name
    // "__newpath3".
    auto index = static_cast<int32_t>(g_paths.size());
    g_paths.push_back({std::make_unique<CPath>(), "__newpath" + std::to_string(index)});
    return index;
}

} // namespace

void Path_InitTable()
{
    Code_Constant_SetAssetFind(ASSET_PATH, Path_Find);
    g_paths.clear();
}

void Path_FreeAll()
{
    g_paths.clear();
    g_paths.shrink_to_fit();
}

bool Path_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    // Emptying the table first means that each failing return below leaves it empty.
    Path_FreeAll();
    uint32_t count = 0;
    // The body must hold the count and one 4-byte offset per entry: 5 entries need 24 bytes.
    if (length < 4 || !data.ReadList(offset, &count) || 4 + size_t{count} * 4 > length)
        return false;

    std::vector<PathSlot> loaded(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = 0, nameOffset = 0;
        data.ReadU32(offset + 4 + size_t{i} * 4, &entry);
        if (entry == 0)
            continue;
        auto path = std::make_unique<CPath>();
        if (!data.ReadU32(entry, &nameOffset) || !path->LoadFromChunk(data, entry))
            return false;
        const char* name = data.String(nameOffset);
        // A missing name is accepted only for offset 0, where it becomes the empty string.
        if (nameOffset != 0 && name == nullptr)
            return false;
        loaded[i] = {std::move(path), name != nullptr ? name : ""};
    }
    g_paths = std::move(loaded);
    return true;
}

int32_t Path_Count()
{
    return static_cast<int32_t>(g_paths.size());
}

bool Path_Exists(int32_t index)
{
    return Path_Get(index) != nullptr;
}

CPath* Path_Get(int32_t index)
{
    PathSlot* slot = SlotAt(index);
    return slot != nullptr ? slot->path.get() : nullptr;
}

const char* Path_GetName(int32_t index)
{
    PathSlot* slot = SlotAt(index);
    return slot != nullptr && slot->path != nullptr ? slot->name.c_str() : UNDEFINED_NAME;
}

int32_t Path_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // Empty slots are passed over; their cleared names would otherwise match a search for "".
    for (size_t i = 0; i < g_paths.size(); i++) {
        if (g_paths[i].path != nullptr && g_paths[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Path_Add()
{
    return AppendNewPath();
}

int32_t Path_Duplicate(int32_t index)
{
    if (!Path_Exists(index))
        return -1;
    int32_t copy = AppendNewPath();
    // The append may have moved the slots: look both up again.
    Path_Get(copy)->Assign(*Path_Get(index));
    return copy;
}

bool Path_Assign(int32_t destination, int32_t source)
{
    CPath* from = Path_Get(source);
    PathSlot* to = SlotAt(destination);
    if (from == nullptr || to == nullptr)
        return false;
    // Tested after the lookups, so an empty slot assigned to itself fails without the message.
    if (destination == source) {
        ReportError("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    if (to->path == nullptr)
        to->path = std::make_unique<CPath>();
    to->path->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index)
{
    PathSlot* slot = SlotAt(index);
    if (slot == nullptr || slot->path == nullptr)
        return false;
    slot->path.reset();
    slot->name.clear();
    return true;
}
