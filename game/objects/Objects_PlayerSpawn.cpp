// The player spawners: invisible markers in a level room. The level
// controller runs user event 0 of every instance of the spawner object the
// level names; each creates one player at its own position.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/generated/Game_Assets.h"

namespace game::routines {

namespace {

ScriptValue* SpawnPlayer(CInstance* self, CInstance* other, ScriptValue* result, int32_t player)
{
    Context c(self, other);
    InstanceCreate(static_cast<float>(c.GetReal(VAR_x)), static_cast<float>(c.GetReal(VAR_y)), player);
    return result;
}

} // namespace

ScriptValue* kvl_Object_obj_player_spawn_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return SpawnPlayer(self, other, result, asset::obj_player);
}

ScriptValue* kvl_Object_obj_legacy_player_spawn_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                         ScriptValue**)
{
    return SpawnPlayer(self, other, result, asset::obj_legacy_player);
}

} // namespace game::routines
