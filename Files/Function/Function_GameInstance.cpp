// Instance built-ins: creating, copying, destroying and changing instances,
// finding and counting them, and deactivating and activating them.
#include "Files/Code/Code_Error.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameInternal.h"

namespace {

using namespace game_args;

// The region of the (de)activation built-ins from its first four arguments.
ActivationRegion RegionArgs(int argc, const ScriptValue* args)
{
    // The last two values are a width and a height, not a second corner as in the collision
    // built-ins. Designated initialisers must follow the order in which ActivationRegion declares
    // its fields, so do not reorder these lines.
    return {.left = Float(argc, args, 0),
            .top = Float(argc, args, 1),
            .width = Float(argc, args, 2),
            .height = Float(argc, args, 3)};
}

} // namespace

// Unlike its neighbours it checks argument kinds first: a string would otherwise read as 0 and
// create an instance from a wrong position or object.
void F_InstanceCreate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Covers x, y and the object. The test against argc keeps the loop inside the arguments
    // passed; a missing one is not an error here and later reads as 0.
    for (int i = 0; i < 3 && i < argc; i++) {
        if (args[i].Kind() == VALUE_STRING) {
            // The script gets -1 in this case, which differs from the -4 that stands for noone.
            ReportError("instance_create( ) error: Illegal type", false);
            *result = MakeReal(-1.0);
            // Leaves before InstanceCreate, so a refused call creates nothing.
            return;
        }
    }
    *result = MakeReal(InstanceCreate(Float(argc, args, 0), Float(argc, args, 1), Truncated(argc, args, 2)));
}

void F_InstanceCopy(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The script receives the id of the instance the command returns, or noone (-4) if it returns
    // null.
    SetInstance(result, Command_Copy(self, Flag(argc, args, 0)));
}

// Works on the calling instance only; arguments from the script are ignored.
void F_InstanceDestroy(ScriptValue*, CInstance* self, CInstance*, int, ScriptValue*)
{
    Command_Destroy(self);
}

void F_InstanceChange(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    Command_Change(self, Int(argc, args, 0), Flag(argc, args, 1));
}

void F_InstanceSprite(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    Command_SetSprite(self, Int(argc, args, 0));
}

void F_InstanceExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // Self and other travel with the raw target, so -1 and -2 can be resolved in the command. The
    // counting built-in below does the same.
    SetFlag(result, Command_InstanceExists(self, other, Int(argc, args, 0)));
}

void F_InstanceNumber(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    *result = MakeReal(Command_InstanceNumber(self, other, Int(argc, args, 0)));
}

void F_InstanceFind(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Both numbers go through Truncated, not the rounding Int that the position and distance
    // lookups below use for their target.
    SetInstance(result, Command_InstanceFind(Truncated(argc, args, 0), Truncated(argc, args, 1)));
}

void F_InstancePosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The point comes first and the target last, and a null answer turns into noone (-4). The
    // nearest and furthest lookups keep the same layout.
    SetInstance(result, Command_InstancePosition(Float(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2)));
}

void F_InstanceNearest(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetInstance(result, Command_InstanceNearest(Float(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2)));
}

void F_InstanceFurthest(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetInstance(result, Command_InstanceFurthest(Float(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2)));
}

void F_InstancePlace(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // Unlike the lookups above, this one passes the calling instance to the command along with the
    // point.
    SetInstance(result, Command_InstancePlace(self, Float(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2)));
}

void F_PositionDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Command_PositionDestroy(Float(argc, args, 0), Float(argc, args, 1));
}

void F_PositionChange(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Argument 2 is an integer and argument 3 a flag, as with arguments 0 and 1 of
    // F_InstanceChange; the point comes before them.
    Command_PositionChange(Float(argc, args, 0), Float(argc, args, 1), Int(argc, args, 2), Flag(argc, args, 3));
}

void F_InstanceDeactivateAll(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // Self is passed next to the flag, so the command can tell the caller from the other
    // instances.
    Command_DeactivateAll(self, Flag(argc, args, 0));
}

void F_InstanceDeactivateObject(ScriptValue*, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    Command_DeactivateObject(self, other, Int(argc, args, 0));
}

void F_InstanceDeactivateRegion(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // RegionArgs uses up arguments 0 to 3, which puts the two flags at 4 and 5.
    Command_DeactivateRegion(self, RegionArgs(argc, args), Flag(argc, args, 4), Flag(argc, args, 5));
}

void F_InstanceActivateAll(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    // Takes neither arguments nor the caller, in contrast to F_InstanceDeactivateAll.
    Command_ActivateAll();
}

void F_InstanceActivateObject(ScriptValue*, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // The same arguments as the deactivating form: the raw target with self and other beside it.
    Command_ActivateObject(self, other, Int(argc, args, 0));
}

void F_InstanceActivateRegion(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Has one flag where the deactivating form has two, and does not pass the caller.
    Command_ActivateRegion(RegionArgs(argc, args), Flag(argc, args, 4));
}
