#include "Files/Runner/Runner_GameData.h"

#include "Files/Runner/Runner_Chunks.h"

GameDataView GameData;

namespace {

// The running load pass: the data it reads (null outside a pass), the
// bytes it may still read, and whether a read was refused.
const uint8_t* g_budgetBase = nullptr;
size_t g_budgetSize = 0;
size_t g_budgetLeft = 0;
bool g_budgetSpent = false;

} // namespace

bool GameData_Charge(const uint8_t* base, size_t bytes)
{
    if (base != g_budgetBase || base == nullptr)
        return true;
    if (bytes <= g_budgetLeft) {
        g_budgetLeft -= bytes;
        return true;
    }
    if (!g_budgetSpent) {
        g_budgetSpent = true;
        g_budgetLeft = 0;
        GameData_Fail("its tables lead to more records than %zu bytes of data can hold (records shared between "
                      "slots)",
                      g_budgetSize);
    }
    return false;
}

GameDataBudget::GameDataBudget(const GameDataView& data)
{
    g_budgetBase = data.Base();
    g_budgetSize = data.Size();
    g_budgetLeft = data.Size() > (SIZE_MAX - LOAD_BUDGET_FLOOR) / LOAD_BUDGET_FACTOR
                       ? SIZE_MAX
                       : data.Size() * LOAD_BUDGET_FACTOR + LOAD_BUDGET_FLOOR;
    g_budgetSpent = false;
}

GameDataBudget::~GameDataBudget()
{
    g_budgetBase = nullptr;
}

bool GameDataBudget::Spent()
{
    return g_budgetSpent;
}
