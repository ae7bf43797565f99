#include "Files/Script/Script_Main.h"

#include <cstring>

namespace {

// Filled by the script chunk reader; empty until game data is loaded.
char** g_scriptNames = nullptr;
int32_t g_scriptCount = 0;

} // namespace

int32_t Script_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < g_scriptCount; i++)
        if (g_scriptNames[i] != nullptr && std::strcmp(g_scriptNames[i], name) == 0)
            return i;
    return -1;
}

bool Script_Exists(int32_t index)
{
    return index >= 0 && index < g_scriptCount && g_scriptNames[index] != nullptr;
}

const char* Script_GetName(int32_t index)
{
    return Script_Exists(index) ? g_scriptNames[index] : "<undefined>";
}
