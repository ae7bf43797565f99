// Fuzz target: any bytes as Ogg Vorbis data kept in memory, decoded through
// the memory callbacks the way a sound decoded at load is (whole, into a
// block sized from the stream's announced length, capped at 1 MB) and the
// way a streaming channel is (looping fills of one half each). Reads never
// leave the input, decoding never writes past its block, and a looping
// stream with nothing to give ends its fill.
#include "Files/Sound/Sound_Ogg.h"
#include "Files/Sound/Sound_Records.h"

#include "fuzz_quiet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr int64_t OUTPUT_CAP = 1 << 20;
constexpr int STREAM_FILLS = 4;

} // namespace

// The system's Tremor loses a few bytes inside ov_open_callbacks on some
// damaged headers (its own allocations, freed by nothing it offers); those
// are not this program's to find.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisidec.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Silence();
    if (size > static_cast<size_t>(INT32_MAX))
        return 0;
    // Copied so that the decoder's bounds are exactly the input's.
    std::vector<uint8_t> bytes(data, data + size);
    const auto length = static_cast<int32_t>(bytes.size());

    OggMemoryDecoder decoder;
    if (decoder.Open(bytes.data(), length) == 0) {
        int64_t total = decoder.PcmTotal();
        int64_t frameBytes = decoder.Channels() == 1 ? 2 : 4;
        int64_t room = total > 0 ? std::min(total, OUTPUT_CAP) * frameBytes : 0;
        room = std::min(room, OUTPUT_CAP);
        std::vector<uint8_t> pcm(static_cast<size_t>(room));
        int32_t readError = 0;
        (void)decoder.Read(pcm.data(), pcm.size(), &readError);
    }

    CAudioSound sound;
    sound.compressedData = bytes.data();
    sound.compressedSize = length;
    COggThread worker; // never started: it only collects the messages
    SOggChannel channel;
    channel.Create(&worker, 0, -1);
    if (channel.OpenDecoder(&sound)) {
        for (int i = 0; i < STREAM_FILLS; i++) {
            if (channel.Decode(true) <= 0)
                break;
            channel.currentHalf ^= 1;
        }
        channel.CloseDecoder();
    }
    (void)worker.TakeMessages();
    return 0;
}
