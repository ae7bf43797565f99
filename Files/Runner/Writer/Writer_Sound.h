// Writing the sound chunks: SOND (the sounds), AGRP (the audio groups) and
// AUDO (the sound files' bytes), the audio-group files that hold the bytes
// of the groups beyond the default one, and WAV file images of 16-bit
// samples.
//
//     writer::GameBuilder game;
//     std::vector<uint8_t> wave = writer::WaveFile({0, 1000, -1000}, 1, 22050);
//     game.extraChunks.push_back([&](writer::Container& c) {
//         writer::WriteSounds(c, {writer::SoundRecord{.name = "snd_a", .fileName = "snd_a.wav"}});
//         writer::WriteAudioGroups(c, {});
//         writer::WriteAudio(c, {wave});
//     });
#pragma once

#include "Files/Runner/Writer/Writer_Container.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace writer {

/// One sound of the SOND chunk (a 36-byte entry). An empty extension or
/// file name is written as no text.
struct SoundRecord
{
    std::string name{};
    /// 0 and 101: a WAV in memory; 1..100: streamed from its own file;
    /// 102: Ogg in memory, streamed; 103: Ogg decoded whole when prepared.
    int32_t kind = 101;
    std::string extension = ".wav";
    std::string fileName{};
    int32_t effects = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    /// The audio group (with the new audio system), or the preload flag.
    int32_t group = 0;
    /// The sound's entry in the AUDO chunk.
    int32_t audioIndex = 0;
};

/// Writes the SOND chunk; an absent record leaves its index without a
/// sound (offset 0).
void WriteSounds(Container& container, const std::vector<std::optional<SoundRecord>>& sounds);

/// Writes the AGRP chunk: a count and one entry per group, each its name.
/// The default group 0 is one of them when there are any.
void WriteAudioGroups(Container& container, const std::vector<std::string>& names);

/// Writes the AUDO chunk: per entry a 32-bit byte size and the file's
/// bytes; an absent entry is offset 0.
void WriteAudio(Container& container, const std::vector<std::optional<std::vector<uint8_t>>>& files);

/// An audio-group file: "FORM", its length, and the AUDO chunk of the
/// entries (its offsets count from the start of the file).
std::vector<uint8_t> AudioGroupFile(const std::vector<std::optional<std::vector<uint8_t>>>& files);

/// A RIFF WAVE file of 16-bit PCM samples (interleaved when `channels` is
/// 2).
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples, int32_t channels, int32_t frequency);

} // namespace writer
