// Writes the seed files of the debugger packet fuzz target into the folder
// named by its argument: each command with a well-formed request, a batch,
// breakpoint records at code handles, and whole packets with a bad header.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one input by appending to its bytes. Each method returns the seed itself, so a whole
// request can be chained in one expression.
struct Seed
{
    Bytes bytes;
    // Appends the word low byte first, the order the fuzz target uses for its own header words:
    // 0x7F becomes 7F 00 00 00.
    Seed& U32(uint32_t word)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
        return *this;
    }
    // The low half goes first, so all eight bytes end up in little-endian order.
    Seed& U64(uint64_t word)
    {
        U32(static_cast<uint32_t>(word));
        return U32(static_cast<uint32_t>(word >> 32));
    }
    // The length word counts the ending zero: "x" is written as the word 2, then 'x' and 0.
    Seed& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }
};

// The command byte comes first because the target takes it off and puts a 16-byte header before
// the rest. After 0xFF it adds no header, so such a seed must spell out all four header words.
Seed Command(uint8_t command)
{
    Seed seed;
    seed.bytes.push_back(command);
    return seed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const uint64_t code = 0x4000000000000000ull; // the first code object
    // In the two 0xFF seeds the third word is the packet length: 16 matches the four words that
    // follow the marker byte, while 99 claims more than arrives.
    std::vector<Seed> seeds = {
        Command(1).U32(7).U32(3),
        Command(2),
        Command(3),
        Command(4),
        Command(6).U32(0),
        Command(8).U32(3).U64(code).U32(1).U64(code + 4).U32(1).U64(code + 12).U32(1),
        Command(12)
            .U32(4)
            .U32(0)
            .U32(0)
            .U32(0xFFFFFFFF)
            .U32(1)
            .U32(0)
            .U32(0)
            .U32(5)
            .U32(0)
            .U32(2)
            .U32(5)
            .U32(1)
            .U32(0xFFFFFFFF),
        Command(7).U32(3).U32(100001).U32(0).U32(0xFFFFFFFF),
        Command(9)
            .U32(1)
            .U32(5)
            .Str("x")
            .U32(12)
            .U32(0x40040000)
            .U32(0)
            .U32(0x3FF80000)
            .U32(1)
            .Str("x")
            .U32(1)
            .U32(0)
            .U32(0)
            .U32(1)
            .Str("s")
            .U32(1)
            .U32(8),
        Command(11).U32(2).U64(0).U32(0xFFFFFFFF).U64(code).U32(3),
        Command(10).U32(0x7F),
        Command(13),
        Command(14),
        Command(15).U32(2).U32(0).U32(0).U32(0).U32(9),
        Command(16).U32(0).U32(0).U32(3).U32(0).U32(1).Str("text"),
        Command(17).U32(3).U32(0).U32(0).U32(0).U32(1).U32(0xFFFFFFFF).U32(0),
        Command(16).U32(5).U32(0).U32(1).U32(2).U32(0).U64(0x3FF0000000000000ull),
        Command(18).U32(3).U32(12).U32(1).U32(0).U32(0).U32(50).U32(99).U32(16).U32(1).U32(0).U32(0).U32(0).U32(0).U64(
            0),
        Command(0xFF).U32(0xBE11C0DE).U32(44).U32(16).U32(14),
        Command(0xFF).U32(0xBE11C0DE).U32(44).U32(99).U32(1),
    };
    for (size_t index = 0; index < seeds.size(); index++) {
        std::ofstream file(std::string(argv[1]) + "/seed-" + std::to_string(index), std::ios::binary);
        // The size is passed explicitly because the bytes hold zeros, at which writing them as a C
        // string would stop.
        file.write(reinterpret_cast<const char*>(seeds[index].bytes.data()),
                   static_cast<std::streamsize>(seeds[index].bytes.size()));
    }
    return 0;
}
