// The run-time string table of push.s: the game data's strings, then the
// texts added while the game runs.
#include "Files/Exec/Exec_VM.h"
#include "Files/GameData/GameData_Strings.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Added texts; a null entry stands for an added null text.
std::vector<std::unique_ptr<std::string>> g_added;

} // namespace

int32_t VmStrings_Count()
{
    return GameStrings_Count() + static_cast<int32_t>(g_added.size());
}

const char* VmStrings_Get(int32_t index)
{
    int32_t gameCount = GameStrings_Count();
    if (index < gameCount)
        return GameStrings_Get(index);
    size_t added = static_cast<size_t>(index) - static_cast<size_t>(gameCount);
    if (added >= g_added.size() || g_added[added] == nullptr)
        return nullptr;
    return g_added[added]->c_str();
}

int32_t VmStrings_Add(const char* text)
{
    g_added.push_back(text != nullptr ? std::make_unique<std::string>(text) : nullptr);
    return VmStrings_Count() - 1;
}
