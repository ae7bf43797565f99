// A program made of the engine and a one-routine game: the step of its one
// object reports a non-fatal error every step and ends the game at the
// fifth. It plays the game-data file given with "-game" through the real
// entry point and writes the number of steps that ran to the file named by
// ERROR_FIXTURE_LOG.
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Runner/Runner_Load.h"
#include "Linux/Linux_Runner.h"
#include "Platform/RunState.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int LAST_STEP = 5;
int g_steps = 0;

ScriptValue* Step(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    g_steps++;
    ReportError("a non-fatal error of the step", false);
    if (g_steps >= LAST_STEP)
        MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
    return result;
}

CompiledScriptEntry g_routines[] = {{"kvl_Object_obj_stepper_Step_0", Step}};

void FillDescriptor(GameDescriptor* descriptor)
{
    descriptor->compiledRoutines = g_routines;
    descriptor->compiledEntryCount = 1;
}

} // namespace

int main(int argc, char** argv)
{
    Runner_SetDescriptorFiller(FillDescriptor);
    int code = Runner_Main(std::vector<std::string>(argv, argv + argc));
    const char* log = std::getenv("ERROR_FIXTURE_LOG");
    std::FILE* out = log != nullptr ? std::fopen(log, "w") : nullptr;
    if (out != nullptr) {
        std::fprintf(out, "%d\n", g_steps);
        std::fclose(out);
    }
    return code;
}
