// Writes the seed files of the skeleton fuzz target into the folder named
// by its argument: the fixture's atlas, its JSON, and its sprite block as
// the game-data writer makes it.
#include "Files/Runner/Writer/Writer_Sprite.h"

#include "tests/support/SkeletonFixture.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool Save(const std::string& folder, int index, uint8_t mode, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(folder + "/seed_" + std::to_string(index), std::ios::binary);
    file.put(static_cast<char>(mode));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

std::vector<uint8_t> Bytes(const char* text)
{
    const std::string s(text);
    return std::vector<uint8_t>(s.begin(), s.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok =
        Save(folder, 0, 0, Bytes(skeletonfixture::ATLAS)) && Save(folder, 1, 1, Bytes(skeletonfixture::JSON)) &&
        Save(folder, 2, 2, writer::SkeletonBlock(skeletonfixture::JSON, skeletonfixture::ATLAS, {}, 64, 32));
    return ok ? 0 : 1;
}
