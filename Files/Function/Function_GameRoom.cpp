// Room built-ins: room changes requested for the end of the frame and the
// neighbours of a room in the room order.
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameInternal.h"
#include "Files/Variable/Variable_Request.h"

using namespace game_args;

void F_RoomGoto(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Command_RoomGoto(Int(argc, args, 0));
}

void F_RoomGotoPrevious(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    Command_RoomPrevious();
}

void F_RoomGotoNext(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    Command_RoomNext();
}

void F_RoomRestart(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    Command_RoomRestart();
}

void F_RoomPrevious(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(Command_RoomBefore(Int(argc, args, 0)));
}

void F_RoomNext(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(Command_RoomAfter(Int(argc, args, 0)));
}
