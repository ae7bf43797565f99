/*
 * Writes the sound chunks and builds two kinds of standalone file image. Entries from WriteSounds
 * name by audioIndex the slots that WriteAudio writes, so the two lists have to agree.
 * AudioGroupFile runs the same WriteAudio over a container of its own, while WaveFile uses no
 * container and assembles its bytes with the Put helpers; its result can serve as an entry for
 * WriteAudio.
 */
#include "Files/Runner/Writer/Writer_Sound.h"

namespace writer {

namespace {

// Lowest byte first: 0x12345678 is stored as 78 56 34 12.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void PutU16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutTag(std::vector<uint8_t>& bytes, const char* tag)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

void WriteSounds(Container& container, const std::vector<std::optional<SoundRecord>>& sounds)
{
    ChunkBody& body = container.Chunk("SOND");
    WriteTable(container, body, sounds, [&](const SoundRecord& sound) {
        body.String(sound.name);
        body.I32(sound.kind);
        body.StringOrNull(sound.extension);
        body.StringOrNull(sound.fileName);
        body.I32(sound.effects);
        body.F32(sound.volume);
        body.F32(sound.pan);
        body.I32(sound.group);
        body.I32(sound.audioIndex);
    });
}

void WriteAudioGroups(Container& container, const std::vector<std::string>& names)
{
    ChunkBody& body = container.Chunk("AGRP");
    // WriteTable works on optional slots, so the names are wrapped; each slot is filled, even for
    // an empty name.
    std::vector<std::optional<std::string>> slots(names.begin(), names.end());
    WriteTable(container, body, slots, [&](const std::string& name) { body.String(name); });
}

void WriteAudio(Container& container, const std::vector<std::optional<std::vector<uint8_t>>>& files)
{
    ChunkBody& body = container.Chunk("AUDO");
    std::vector<Label> labels = SlotLabels(container, files);
    body.RefList(labels);
    for (size_t i = 0; i < files.size(); i++) {
        if (!files[i].has_value())
            continue;
        // Aligns before binding, so the reference lands on the size word and not on the padding.
        body.Align(4);
        body.Bind(labels[i]);
        body.U32(static_cast<uint32_t>(files[i]->size()));
        body.Bytes(files[i]->data(), files[i]->size());
    }
}

std::vector<uint8_t> AudioGroupFile(const std::vector<std::optional<std::vector<uint8_t>>>& files)
{
    Container container;
    WriteAudio(container, files);
    return container.Finish();
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int32_t channels, int32_t frequency)
{
    auto dataSize = static_cast<uint32_t>(samples.size() * 2);
    auto blockAlign = static_cast<uint16_t>(channels * 2);
    std::vector<uint8_t> bytes;
    PutTag(bytes, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk and 8
    // for the data header make 36. Three mono samples give 42 in a 50-byte file.
    PutU32(bytes, 36 + dataSize);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    PutU32(bytes, 16);
    PutU16(bytes, 1); // PCM
    PutU16(bytes, static_cast<uint16_t>(channels));
    PutU32(bytes, static_cast<uint32_t>(frequency));
    PutU32(bytes, static_cast<uint32_t>(frequency) * blockAlign);
    PutU16(bytes, blockAlign);
    PutU16(bytes, 16);
    PutTag(bytes, "data");
    PutU32(bytes, dataSize);
    for (int16_t sample : samples)
        PutU16(bytes, static_cast<uint16_t>(sample));
    return bytes;
}

} // namespace writer
