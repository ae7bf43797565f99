// The menu stack's scripts. The menu stack is the global `stack`, a
// ds_stack of room indices whose top is the room to show.
#include "Files/Code/Code_Game.h"
#include "Files/Support/Support_DsStack.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"

namespace game::routines {

// menu_set_root(room): empties the stack and pushes the room, which becomes
// its only entry.
ScriptValue* kvl_Script_menu_set_root(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args)
{
    Context c(self, other);
    Value stack = Value::CopyOf(Context::Global(GLOBAL_stack));
    Value room = argc > 0 ? Value::CopyOf(*args[0]) : Value();
    c.Call(BI_ds_stack_clear, stack);
    ScriptValue* push[] = {stack.Raw(), room.Raw()};
    DS_Stack_PushArgs(2, push);
    return result;
}

} // namespace game::routines
