// Fuzz target: any bytes as "hiscore.dat". The reader may take the file or
// refuse it, but never read outside it; whatever it keeps must write back
// as a file of the same form that reads back to the same table.
#include "Files/IO/IO_Highscore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input is copied so the reader's bounds are exactly the input's.
    std::vector<uint8_t> file(data, data + size);
    Highscore_Clear();
    (void)Highscore_ReadBytes(file.data(), file.size());
    for (const HighscoreEntry& entry : Highscores.HighscoreTable)
        if (entry.name && entry.name->size() > HIGHSCORE_MAX_NAME)
            std::abort();

    const std::vector<uint8_t> written = Highscore_Serialize();
    if (!Highscore_ReadBytes(written.data(), written.size()) || Highscore_Serialize() != written)
        std::abort();
    return 0;
}
