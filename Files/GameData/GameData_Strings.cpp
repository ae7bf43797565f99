/*
 * Keeps only the position and size of the string table and looks each text up in the game data on
 * request, once a load has succeeded.
 */
#include "Files/GameData/GameData_Strings.h"

#include "Files/GameData/GameData_Reader.h"

namespace {

struct StringTable
{
    uint32_t count = 0;
    uint32_t offset = 0; // of the first entry
};
StringTable g_strings;

} // namespace

bool Strings_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    GameDataReader body(data, offset, length);
    uint32_t count = body.List(0);
    if (body.Failed())
        return GameData_Fail("the string table does not fit its chunk");
    g_strings.count = count;
    // The entries start four bytes in, so entry 3 is read at this offset plus 12.
    g_strings.offset = offset + 4;
    return true;
}

int32_t GameStrings_Count()
{
    return static_cast<int32_t>(g_strings.count);
}

const char* GameStrings_Get(int32_t index)
{
    if (index < 0 || static_cast<uint32_t>(index) >= g_strings.count)
        return nullptr;
    uint32_t textOffset = 0;
    if (!GameData.ReadU32(g_strings.offset + 4 * static_cast<size_t>(index), &textOffset))
        return nullptr;
    return GameData.String(textOffset);
}

void GameStrings_Unload()
{
    // With the count back at zero, every lookup returns null.
    g_strings = StringTable{};
}
