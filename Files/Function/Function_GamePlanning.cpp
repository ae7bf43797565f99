// Motion-planning built-ins: linear and potential-field steps and routes of
// the calling instance, the potential settings, and starting and ending
// path following.
#include "Files/Command/Command_Planning.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameInternal.h"

using namespace game_args;

namespace {

// The step forms: (x, y, stepsize, checkall or obj).
using StepCommand = bool (*)(CInstance* self, float xGoal, float yGoal, float step, int32_t target, bool all);

// Does the work of the four step built-ins: `command` picks linear or potential, and `objectForm`
// picks how argument 3 is read.
void StepBuiltin(StepCommand command, bool objectForm, ScriptValue* result, CInstance* self, int argc,
                 const ScriptValue* args)
{
    // Without a calling instance the step counts as not done, and the command is not run.
    if (self == nullptr) {
        SetFlag(result, false);
        return;
    }
    // The object forms test against every instance of the object, or of
    // all (-3) when it is given.
    int32_t target = objectForm ? Int(argc, args, 3) : TARGET_ALL;
    // Argument 3 has two meanings. With 1 in the plain form the target is all instances and this
    // is true; with 0 it is false. In the object form 1 is the target itself, and this is true
    // whatever the number.
    bool all = objectForm || Flag(argc, args, 3);
    // The command's own true or false becomes the script's answer.
    SetFlag(result, command(self, Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), target, all));
}

// The route forms: (path, xgoal, ygoal, stepsize, [factor,] checkall or
// obj); the target is the last argument.
void RouteBuiltin(bool potential, bool objectForm, ScriptValue* result, CInstance* self, int argc,
                  const ScriptValue* args)
{
    // No calling instance gives a definite false, unlike the missing path below.
    if (self == nullptr) {
        SetFlag(result, false);
        return;
    }
    // Resolved before the other arguments are read. If there is no such path the built-in returns
    // without writing the result, which keeps what the caller had put there.
    CPath* path = Command_RoutePath(Int(argc, args, 0));
    if (path == nullptr)
        return;
    // The potential form has the factor at 4, which pushes the last argument to 5; the linear form
    // has no factor, so its last argument is 4.
    int last = potential ? 5 : 4;
    int32_t target = objectForm ? Int(argc, args, last) : TARGET_ALL;
    // The same rule as in StepBuiltin: the object form is true without looking at the argument,
    // since that holds a target and not a flag.
    bool all = objectForm || Flag(argc, args, last);
    // Numbered from 1 because argument 0 is the path; these three places are the same in both
    // forms.
    float x = Float(argc, args, 1), y = Float(argc, args, 2), step = Float(argc, args, 3);
    // Only the chosen command runs, and argument 4 is read as the factor only on the potential
    // side. On the linear side the same place holds the target or flag.
    bool found = potential ? Command_PotentialPath(self, path, x, y, step, Float(argc, args, 4), target, all)
                           : Command_LinearPath(self, path, x, y, step, target, all);
    SetFlag(result, found);
}

} // namespace

void F_MpLinearStep(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The false here selects the plain form, with a flag in argument 3; F_MpLinearStepObject
    // passes true for a target there.
    StepBuiltin(Command_LinearStep, false, result, self, argc, args);
}

void F_MpLinearStepObject(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    StepBuiltin(Command_LinearStep, true, result, self, argc, args);
}

void F_MpPotentialStep(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    StepBuiltin(Command_PotentialStep, false, result, self, argc, args);
}

void F_MpPotentialStepObject(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    StepBuiltin(Command_PotentialStep, true, result, self, argc, args);
}

void F_MpPotentialSettings(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // No instance is passed, so the settings are not given for the caller alone.
    Command_PotentialSettings(Float(argc, args, 0), Float(argc, args, 1), Float(argc, args, 2), Flag(argc, args, 3));
}

void F_MpLinearPath(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    // The first boolean selects linear (false) or potential (true), and the second the object
    // form. Both are plain bools, so the compiler will not notice a swap.
    RouteBuiltin(false, false, result, self, argc, args);
}

void F_MpLinearPathObject(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    RouteBuiltin(false, true, result, self, argc, args);
}

void F_MpPotentialPath(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    RouteBuiltin(true, false, result, self, argc, args);
}

void F_MpPotentialPathObject(ScriptValue* result, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    RouteBuiltin(true, true, result, self, argc, args);
}

void F_PathStart(ScriptValue*, CInstance* self, CInstance*, int argc, ScriptValue* args)
{
    if (self == nullptr)
        return;
    // The script's flag has the opposite sense to StartPath's parameter, so it is inverted.
    // Leaving out argument 3 reads as false and therefore gives relative.
    bool relative = !Flag(argc, args, 3);
    // The order differs from the script's: argument 2 goes to the end, after two fixed values and
    // the relative flag.
    self->StartPath(Int(argc, args, 0), Float(argc, args, 1), 1.0f, 0.0f, relative, Int(argc, args, 2));
}

void F_PathEnd(ScriptValue*, CInstance* self, CInstance*, int, ScriptValue*)
{
    // Ending uses the same entry point as starting, with -1 in place of a path.
    if (self != nullptr)
        self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}
