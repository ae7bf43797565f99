// The records of the names the game binds, and the two tables that carry
// them to the loader.
#include "game/Game_Names.h"

#include "game/Game_Slots.h"

#include <array>
#include <cstddef>

namespace game {

#define GAME_DEFINE_NAME(name) BoundName VAR_##name{#name, 0};
GAME_BUILTIN_VARIABLES(GAME_DEFINE_NAME)
#undef GAME_DEFINE_NAME

#define GAME_DEFINE_NAME(name) BoundName BI_##name{#name, 0};
GAME_BUILTIN_FUNCTIONS(GAME_DEFINE_NAME)
#undef GAME_DEFINE_NAME

namespace {

// The game's own variable names: the globals, then the names used only on
// instances (routines reach both through slots; the records only carry
// the names to the engine).
#define GAME_NAME_RECORD(name) BoundName{#name, 0},
#define GAME_NO_RECORD(name)
BoundName g_globalNames[] = {GAME_GLOBAL_SLOTS(GAME_NAME_RECORD)};
BoundName g_instanceNames[] = {GAME_INSTANCE_SLOTS(GAME_NAME_RECORD, GAME_NO_RECORD)};
#undef GAME_NAME_RECORD
#undef GAME_NO_RECORD

#define GAME_NAME_POINTER(name) &VAR_##name,
BoundName* const BUILTIN_VARIABLES[] = {GAME_BUILTIN_VARIABLES(GAME_NAME_POINTER)};
#undef GAME_NAME_POINTER

static_assert(std::size(g_globalNames) == GLOBAL_SLOT_COUNT);
static_assert(std::size(g_instanceNames) == INSTANCE_SLOT_COUNT - 3);
static_assert(std::size(g_globalNames) + std::size(g_instanceNames) + std::size(BUILTIN_VARIABLES) ==
              VARIABLE_NAME_COUNT);

std::array<BoundName*, VARIABLE_NAME_COUNT + 1> MakeVariableTable()
{
    std::array<BoundName*, VARIABLE_NAME_COUNT + 1> table{};
    size_t next = 0;
    for (BoundName& name : g_globalNames)
        table[next++] = &name;
    for (BoundName& name : g_instanceNames)
        table[next++] = &name;
    for (BoundName* name : BUILTIN_VARIABLES)
        table[next++] = name;
    table[next] = nullptr;
    return table;
}

#define GAME_NAME_POINTER(name) &BI_##name,
BoundName* g_builtinTable[] = {GAME_BUILTIN_FUNCTIONS(GAME_NAME_POINTER) nullptr};
#undef GAME_NAME_POINTER
static_assert(std::size(g_builtinTable) == BUILTIN_NAME_COUNT + 1);

std::array<BoundName*, VARIABLE_NAME_COUNT + 1> g_variableTable = MakeVariableTable();

} // namespace

BoundName** VariableNameTable()
{
    return g_variableTable.data();
}

BoundName** BuiltinNameTable()
{
    return g_builtinTable;
}

} // namespace game
