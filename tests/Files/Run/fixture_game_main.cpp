// A program made of the engine and the run tests' game: it plays the
// game-data file given with "-game" through the program's real entry, and
// prints what the game's routines logged, one line each.
#include "Files/Run/Run_Step.h"
#include "Files/Runner/Runner_Load.h"
#include "Linux/Linux_Runner.h"

#include "RunTestGame.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    runtest::BoxSprites sprites;
    Sprite_SetTable(&sprites);
    Runner_SetDescriptorFiller(runtest::FillDescriptor);
    StepServices.quorTick = runtest::StepStartLogged;
    int code = Runner_Main(std::vector<std::string>(argv, argv + argc));
    std::FILE* out = std::fopen(std::getenv("RUN_FIXTURE_LOG"), "w");
    if (out != nullptr) {
        for (const std::string& line : runtest::Log)
            std::fprintf(out, "%s\n", line.c_str());
        std::fclose(out);
    }
    return code;
}
