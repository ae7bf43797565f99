// Writes the seed saved games of fuzz_gamesave into the folder given: the
// saved games of small running games, with and without instances.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Run/Run_GameSave.h"

#include "fuzz_gamesave_common.h"
#include "fuzz_quiet.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    fuzz::Silence();
    const int shapes[][2] = {{1, 0}, {1, 3}, {3, 5}, {4, 9}};
    int n = 0;
    for (const auto& shape : shapes) {
        fuzz::MakeSavedGameWorld(shape[0], shape[1]);
        int32_t id = Buffer_Create(1024, BUFFER_GROW, 1);
        IBuffer* buffer = Buffer_Get(id);
        GameSave_Write(buffer);
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary);
        out.write(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetPosition());
        Buffer_Free(id);
    }
    return 0;
}
