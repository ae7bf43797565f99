/*
 * Validates a game-data container, walks its chunks, and keeps the load's shared state: the read
 * budget and the first failure reason. Reads through a view reach GameData_Charge, which counts
 * only those whose base pointer matches the running pass. A spent budget and a malformed chunk
 * both go through GameData_Fail, which logs, records and answers false, so callers return its
 * result directly. The state is global and describes one pass at a time.
 */
#include "Files/GameData/GameData_Container.h"

#include "Files/Code/Code_Console.h"
#include "Platform/TextEscape.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

GameDataView GameData;

namespace {

// The running load pass: the data it reads (null outside a pass), the
// bytes it may still read, and whether a read was refused.
const uint8_t* g_budgetBase = nullptr;
size_t g_budgetSize = 0;
size_t g_budgetLeft = 0;
bool g_budgetSpent = false;

constexpr size_t MESSAGE_MAX = 1023;

std::string g_loadError;
int32_t g_failures = 0; // GameData_Fail calls since the error was cleared

bool CheckContainer(const GameDataView& data)
{
    if (data.Base() == nullptr || data.Size() < 8)
        return GameData_Fail("it is %zu bytes long, too short for a container", data.Size());
    const uint8_t* bytes = data.Base();
    if (std::memcmp(bytes, "FORM", 4) != 0 && std::memcmp(bytes, "MROF", 4) != 0)
        return GameData_Fail("it does not start with FORM");
    uint32_t length = 0;
    data.ReadU32(4, &length);
    if (length != data.Size() - 8)
        return GameData_Fail("its length word says %u bytes, but %zu bytes follow it", length, data.Size() - 8);
    return true;
}

} // namespace

bool GameData_Charge(const uint8_t* base, size_t bytes)
{
    if (base != g_budgetBase || base == nullptr)
        return true;
    // A charge of zero bytes still passes once the budget is spent, since 0 <= 0.
    if (bytes <= g_budgetLeft) {
        g_budgetLeft -= bytes;
        return true;
    }
    // Only the first refusal reports. Zeroing the remainder makes later, smaller reads fail too
    // instead of slipping through.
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
    // Saturates instead of wrapping for huge sizes; 1000 bytes of data give 1000 * 4 + 65536 =
    // 69536.
    g_budgetLeft = data.Size() > (SIZE_MAX - LOAD_BUDGET_FLOOR) / LOAD_BUDGET_FACTOR
                       ? SIZE_MAX
                       : data.Size() * LOAD_BUDGET_FACTOR + LOAD_BUDGET_FLOOR;
    g_budgetSpent = false;
}

GameDataBudget::~GameDataBudget()
{
    // A null base makes charges free again. g_budgetSpent is left alone, so Spent() still answers
    // for this pass until the next begins.
    g_budgetBase = nullptr;
}

bool GameDataBudget::Spent()
{
    return g_budgetSpent;
}

bool GameData_Fail(const char* format, ...)
{
    char text[MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The formats hold no control characters: any there came from the
    // data, and none reaches the terminal.
    const std::string reason = Text_Escape(text);
    DebugConsole->Output("Cannot load the game data: %s\n", reason.c_str());
    GameData_RecordError(reason);
    return false;
}

void GameData_RecordError(const std::string& reason)
{
    g_failures++;
    if (g_loadError.empty())
        g_loadError = reason;
}

int32_t GameData_FailureCount()
{
    return g_failures;
}

const std::string& GameData_LoadError()
{
    return g_loadError;
}

void GameData_ClearLoadError()
{
    g_loadError.clear();
    g_failures = 0;
}

// Makes the same tests as CheckContainer, but a mismatch is only answered, neither logged nor
// recorded.
bool GameData_ContainerValid(const GameDataView& data)
{
    if (data.Base() == nullptr || data.Size() < 8)
        return false;
    if (std::memcmp(data.Base(), "FORM", 4) != 0 && std::memcmp(data.Base(), "MROF", 4) != 0)
        return false;
    uint32_t length = 0;
    data.ReadU32(4, &length);
    return length == data.Size() - 8;
}

bool GameData_ListChunks(const GameDataView& data, std::vector<GameDataChunk>* chunks)
{
    chunks->clear();
    if (!CheckContainer(data))
        return false;
    size_t at = 8;
    while (at < data.Size()) {
        if (data.Size() - at < 8)
            return GameData_Fail("it ends inside a chunk header at byte %zu", at);
        GameDataChunk chunk;
        std::memcpy(chunk.tag, data.Base() + at, 4);
        data.ReadU32(at + 4, &chunk.length);
        // At least 8 bytes remain here, so the subtraction cannot wrap: with 100 bytes and at =
        // 80, a body of 12 fits and 13 fails.
        if (chunk.length > data.Size() - at - 8)
            return GameData_Fail("the chunk at byte %zu is %u bytes long, but only %zu bytes follow it", at,
                                 chunk.length, data.Size() - at - 8);
        chunk.offset = static_cast<uint32_t>(at + 8);
        chunks->push_back(chunk);
        // Moves on by at least the 8-byte header, so empty chunks cannot stall the loop.
        at += 8 + static_cast<size_t>(chunk.length);
    }
    return true;
}
