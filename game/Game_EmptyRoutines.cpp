// The routines not written yet: each runs nothing and leaves the result as
// the caller passed it.
#include "game/Game_Routines.h"

namespace game::routines {

#define GAME_NO_DEFINITION(name)
#define GAME_EMPTY_ROUTINE(name)                                                                                       \
    ScriptValue* name(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)                                 \
    {                                                                                                                  \
        return result;                                                                                                 \
    }
GAME_ROUTINES(GAME_NO_DEFINITION, GAME_EMPTY_ROUTINE)
#undef GAME_EMPTY_ROUTINE
#undef GAME_NO_DEFINITION

} // namespace game::routines
