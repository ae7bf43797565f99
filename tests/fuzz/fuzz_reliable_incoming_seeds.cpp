// Writes the seed files of the reliable-UDP fuzz target into the folder
// named by its argument: data packets, duplicates, acknowledgements with
// one and many numbers, unsequenced and unknown kinds, and short ones,
// each behind its control and clock bytes (control bit 0 set: the target
// makes the CRC match).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void PutWord(Bytes* out, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8_t>(word >> shift));
}

// control, clock, then a header of `kind` and `sequence` (CRC left 0) and
// the body.
Bytes Seed(uint8_t control, uint8_t clock, uint8_t kind, uint32_t sequence, const Bytes& body)
{
    Bytes out{control, clock};
    PutWord(&out, 0);
    out.push_back(kind);
    out.insert(out.end(), {0, 0, 0});
    PutWord(&out, sequence);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Numbers(uint32_t first, uint32_t count)
{
    Bytes out;
    for (uint32_t i = 0; i < count; i++)
        PutWord(&out, first + i);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::vector<Bytes> seeds = {
        Seed(1, 0, 1, 1, {'h', 'i'}),
        Seed(3, 0, 1, 2, {}),
        Seed(1, 11, 1, 1, {'d', 'u', 'p'}),
        Seed(1, 31, 2, 5, Numbers(1, 1)),
        Seed(5, 0, 2, 6, Numbers(1, 254)),
        Seed(1, 0, 0, 0, {'u', 'n', 's', 'e', 'q'}),
        Seed(1, 0, 9, 3, {'x'}),
        Seed(0, 40, 1, 4, {'b', 'a', 'd'}),
        Bytes{1, 0, 0, 0, 0, 0, 1, 0, 0},
        Bytes{0, 0, 1, 2, 3},
    };
    for (size_t i = 0; i < seeds.size(); i++) {
        std::ofstream file(std::string(argv[1]) + "/seed-" + std::to_string(i), std::ios::binary);
        file.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
    }
    return 0;
}
