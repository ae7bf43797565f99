// Motion built-ins: free-place tests, moves by rule, bounces, motion and
// distances of the calling instance.
#include "Files/Command/Command_Motion.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameInternal.h"

using namespace game_args;

namespace {

// A number argument as the loose readers take it, a Real (what a script
// passes nearly always) tried first.
double Number(int argc, const ScriptValue* args, int index)
{
    // The bounds test must come first, because args[index] may be read only when index is below
    // argc. A missing argument or one of another kind falls through to LooseReal, which gives 0
    // for what is not a number.
    return index < argc && args[index].Kind() == VALUE_REAL ? args[index].real : LooseReal(argc, args, index);
}

} // namespace

void F_PlaceFree(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The calling instance is the one tested, at the position from the arguments and not at its
    // own.
    SetFlag(result, Command_PlaceFree(self, Float(argc, args, 0), Float(argc, args, 1)));
}

void F_PlaceEmpty(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    SetFlag(result, Command_PlaceEmpty(self, Float(argc, args, 0), Float(argc, args, 1)));
}

// Reads its three arguments through Number, so that Reals skip the loose readers.
void F_PlaceMeeting(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // The target is rounded, whereas F_PositionMeeting reads it with Truncated. Translation to an
    // id has to happen here, since the command is not given other.
    int32_t target = SelfOrOtherAsId(RoundToInt32(Number(argc, args, 2)), self, other);
    // Narrowed to single precision, which is the form coordinates have in the other built-ins too.
    auto x = static_cast<float>(Number(argc, args, 0));
    auto y = static_cast<float>(Number(argc, args, 1));
    SetFlag(result, Command_PlaceMeeting(self, target, x, y));
}

void F_PlaceSnapped(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The null test stands first, so without a calling instance the command is not run and the
    // answer is false.
    SetFlag(result, self != nullptr && Command_PlaceSnapped(self, Float(argc, args, 0), Float(argc, args, 1)));
}

void F_MoveRandom(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // Without a calling instance nothing moves. The same guard opens the other built-ins down to
    // F_MotionAdd.
    if (self != nullptr)
        Command_MoveRandom(self, Int(argc, args, 0), Int(argc, args, 1));
}

void F_MoveSnap(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self != nullptr)
        Command_Snap(self, Float(argc, args, 0), Float(argc, args, 1));
}

void F_MoveWrap(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The two flags come before the number, which is argument 2.
    if (self != nullptr)
        Command_MoveWrap(self, Flag(argc, args, 0), Flag(argc, args, 1), Float(argc, args, 2));
}

void F_MoveTowardsPoint(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self != nullptr)
        Command_MoveTowardsPoint(self, Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2));
}

// Combines the two moves below under one direction argument: an instance that stands free moves to
// contact, and one that does not is moved outside.
void F_MoveContact(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self == nullptr)
        return;
    // Tests the place where the instance already is. With direction 90 at a free place the call is
    // Command_MoveContact(self, 90, 0, false); otherwise the same values go to
    // Command_MoveOutside.
    if (Command_PlaceFree(self, self->x, self->y))
        Command_MoveContact(self, Float(argc, args, 0), 0.0f, false);
    else
        Command_MoveOutside(self, Float(argc, args, 0), 0.0f, false);
}

// The solid and the all forms run the same command and differ only in the last value: false for
// solid, true for all. That also holds for the outside and bounce pairs below.
void F_MoveContactSolid(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self != nullptr)
        Command_MoveContact(self, Float(argc, args, 0), Float(argc, args, 1), false);
}

void F_MoveContactAll(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self != nullptr)
        Command_MoveContact(self, Float(argc, args, 0), Float(argc, args, 1), true);
}

void F_MoveOutsideSolid(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self != nullptr)
        Command_MoveOutside(self, Float(argc, args, 0), Float(argc, args, 1), false);
}

void F_MoveOutsideAll(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self != nullptr)
        Command_MoveOutside(self, Float(argc, args, 0), Float(argc, args, 1), true);
}

void F_MoveBounceSolid(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The script's flag is the first of the two booleans; the second is fixed by the built-in, so
    // swapping them would still compile.
    if (self != nullptr)
        Command_Bounce(self, Flag(argc, args, 0), false);
}

void F_MoveBounceAll(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self != nullptr)
        Command_Bounce(self, Flag(argc, args, 0), true);
}

void F_MotionSet(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self == nullptr)
        return;
    // Sets direction from argument 0 and speed from argument 1, while F_MotionAdd hands the same
    // pair to AddMotion.
    self->SetDirection(Float(argc, args, 0));
    self->SetSpeed(Float(argc, args, 1));
}

void F_MotionAdd(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self != nullptr)
        self->AddMotion(Float(argc, args, 0), Float(argc, args, 1));
}

// Answers 0 when there is no calling instance, so that value alone does not prove that the point
// was reached.
void F_DistanceToPoint(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    *result =
        MakeReal(self != nullptr ? Command_DistanceToPoint(self, Float(argc, args, 0), Float(argc, args, 1)) : 0.0);
}

// The target is read with Truncated and left untranslated, with other passed beside it. Self goes
// to the command even when it is null, unlike in F_DistanceToPoint.
void F_DistanceToObject(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    *result = MakeReal(Command_DistanceToObject(self, other, Truncated(argc, args, 0)));
}
