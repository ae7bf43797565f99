// Game built-ins: ending and restarting the game, saving and loading it,
// the transition stubs and sleep.
#include "Files/Function/Function_Game.h"

#include "Files/Function/Function_GameInternal.h"
#include "Files/Variable/Variable_Request.h"
#include "Platform/FrameClock.h"

#include <cmath>

using namespace game_args;

namespace {

// Waits no longer than this at once (as the frame wait).
constexpr double LONGEST_SLEEP = 3000000.0;

bool OneArgOfKind(int argc, const ScriptValue* args, ValueKind kind)
{
    return argc == 1 && args[0].Kind() == kind;
}

} // namespace

void F_GameEnd(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    Command_GameEnd();
}

void F_GameRestart(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    Command_GameRestart();
}

// The save and load built-ins answer -1 whether or not they succeed; a
// load takes effect at the start of a later step.
void F_GameSave(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (OneArgOfKind(argc, args, VALUE_STRING))
        (void)GameSaveServices.saveFile(args[0].str);
    *result = MakeReal(-1.0);
}

void F_GameLoad(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (OneArgOfKind(argc, args, VALUE_STRING))
        (void)GameSaveServices.loadFile(args[0].str);
    *result = MakeReal(-1.0);
}

void F_GameSaveBuffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (OneArgOfKind(argc, args, VALUE_REAL))
        (void)GameSaveServices.saveBuffer(Int(argc, args, 0));
    *result = MakeReal(-1.0);
}

void F_GameLoadBuffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (OneArgOfKind(argc, args, VALUE_REAL))
        (void)GameSaveServices.loadBuffer(Int(argc, args, 0));
    *result = MakeReal(-1.0);
}

// Room transitions do not exist on this platform.
void F_TransitionDefine(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(-1.0);
}

void F_TransitionExists(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(-1.0);
}

void F_Sleep(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    double microseconds = std::nearbyint(LooseReal(argc, args, 0) * 1000.0);
    if (microseconds > 0.0)
        WaitMicroseconds(static_cast<int64_t>(std::fmin(microseconds, LONGEST_SLEEP)));
}
