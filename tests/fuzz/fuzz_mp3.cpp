// Fuzz target: any bytes as an MP3 file of the media player, decoded the
// way its stream does (blocks of 4096 stereo frames, a rewind at the end as
// a looping file makes), with the whole output capped at 4 MB. Decoding
// never writes past the block it is given and always ends.
#include "Files/Sound/Sound_Mp3.h"

#include "fuzz_quiet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t OUTPUT_CAP = 4 << 20;
constexpr size_t BLOCK_BYTES = 4096 * 4;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Silence();
    Mp3Decoder decoder;
    std::string problem;
    if (!decoder.Open(std::vector<uint8_t>(data, data + size), &problem))
        return 0;
    if (decoder.Channels() < 1 || decoder.Channels() > 2 || decoder.Rate() <= 0)
        __builtin_trap();
    // An exactly sized block, so that the sanitizer sees any write past it.
    std::vector<uint8_t> block(BLOCK_BYTES);
    size_t total = 0;
    bool rewound = false;
    while (total < OUTPUT_CAP) {
        size_t got = decoder.Read(block.data(), block.size());
        if (got > block.size() || got % (static_cast<size_t>(decoder.Channels()) * 2) != 0)
            __builtin_trap();
        total += got;
        if (got == 0) {
            if (rewound || !decoder.Rewind())
                break;
            rewound = true;
        }
    }
    return 0;
}
