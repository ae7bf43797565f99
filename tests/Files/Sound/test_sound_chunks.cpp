// The sound chunks written by the writer and read by the engine's readers:
// SOND fields and kinds, AGRP names, AUDO entries bound to their sounds,
// and damaged chunks refused instead of read outside the data.
#include "SoundTestSupport.h"

#include <cstring>

namespace {

using test::AudioFixture;
using test::SoundChunks;
using writer::SoundRecord;

// The first sample tells waves apart while their sizes stay the same, so only a comparison of the
// bytes can show which one a sound was given.
std::vector<uint8_t> TinyWave(int16_t first)
{
    return writer::WaveFile({first, 2, 3, 4}, 1, test::TEST_FREQUENCY);
}

class SoundChunkTest : public AudioFixture
{
};

TEST_F(SoundChunkTest, SoundEntriesRoundTrip)
{
    SoundRecord drop{.name = "snd_waterdrops_1", .fileName = "snd_waterdrops_1.wav", .volume = 0.25f, .audioIndex = 1};
    SoundRecord shot{.name = "snd_gun_shoot", .fileName = "snd_gun_shoot.wav", .audioIndex = 0};
    // The indices cross over: sound 0 names entry 1 and sound 2 names entry 0, with an empty slot
    // between them. A reader that bound entries by position would hand out the wrong bytes.
    ASSERT_TRUE(Read({.sounds = {drop, std::nullopt, shot}, .files = {TinyWave(10), TinyWave(20)}}));

    ASSERT_EQ(Audio_SoundCount(), 3);
    EXPECT_EQ(Audio_Find("snd_gun_shoot"), 2);
    EXPECT_EQ(Audio_Find("snd_none"), -1);
    EXPECT_STREQ(Audio_GetName(0), "snd_waterdrops_1");
    EXPECT_STREQ(Audio_GetName(1), "<undefined>") << "an empty slot";
    EXPECT_FALSE(Audio_Exists(1));
    EXPECT_TRUE(Audio_Exists(2));

    CAudioSound* sound = Audio_GetSound(0);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->fileName, "snd_waterdrops_1.wav");
    EXPECT_EQ(sound->gain, 0.25f) << "the volume is the starting gain";
    EXPECT_EQ(sound->pitch, 1.0f);
    EXPECT_EQ(sound->alBuffer, 0u) << "not prepared yet";
    EXPECT_EQ(sound->length, -1.0f);
    EXPECT_EQ(sound->audoIndex, 1);
    std::vector<uint8_t> wave = TinyWave(20);
    ASSERT_EQ(sound->dataSize, wave.size());
    EXPECT_EQ(std::memcmp(sound->data, wave.data(), wave.size()), 0) << "bound to its AUDO entry";
    ASSERT_EQ(Audio_GetSound(2)->dataSize, TinyWave(10).size());
    EXPECT_TRUE(consoles.debug.text.find("Audio_Load()\nAudioGroup_Load()\nAudio_WAVs()\n") != std::string::npos);
}

TEST_F(SoundChunkTest, KindsSetTheStreamingFlags)
{
    struct Row
    {
        int32_t kind;
        bool fileStream, stream, decodeAtLoad;
    };
    // The rows sit on the edges of the ranges: kinds 1 to 100 set both streaming flags, 102 sets
    // only stream, and 103 sets only decodeAtLoad. The neighbours -1, 0, 101 and 104 set none.
    const Row rows[] = {
        {0, false, false, false},  {1, true, true, false},     {99, true, true, false},
        {100, true, true, false},  {101, false, false, false}, {102, false, true, false},
        {103, false, false, true}, {104, false, false, false}, {-1, false, false, false},
    };
    SoundChunks chunks;
    for (const Row& row : rows)
        chunks.sounds.push_back(SoundRecord{.name = "s", .kind = row.kind});
    ASSERT_TRUE(Read(chunks));
    for (size_t i = 0; i < std::size(rows); i++) {
        const CAudioSound* sound = Audio_GetSound(static_cast<int32_t>(i));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->fileStream, rows[i].fileStream) << "kind " << rows[i].kind;
        EXPECT_EQ(sound->stream, rows[i].stream) << "kind " << rows[i].kind;
        EXPECT_EQ(sound->decodeAtLoad, rows[i].decodeAtLoad) << "kind " << rows[i].kind;
        // The type follows fileStream alone, so kind 102 answers 0 although its stream flag is
        // set.
        EXPECT_EQ(Audio_GetType(static_cast<int32_t>(i)), rows[i].fileStream ? 1 : 0);
    }
}

TEST_F(SoundChunkTest, GroupsAreNamedAndWithoutThemEverySoundIsInGroupZero)
{
    SoundRecord grouped{.name = "a", .group = 3};
    ASSERT_TRUE(Read({.sounds = {grouped}, .files = {TinyWave(1)}}));
    EXPECT_EQ(AudioGroup_Count(), 0);
    EXPECT_EQ(Audio_GetSound(0)->audioGroup, 0) << "no AGRP groups: the default group";

    // The same record is read again, now with two groups, so the group table is the only thing
    // that differs from the first read.
    ASSERT_TRUE(Read({.sounds = {grouped}, .groups = {"audiogroup_default", "music"}, .files = {TinyWave(1)}}));
    EXPECT_EQ(AudioGroup_Count(), 2);
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    EXPECT_STREQ(AudioGroup_GetName(2), "<undefined>");
    EXPECT_EQ(Audio_GetSound(0)->audioGroup, 3) << "kept, though no such group exists";
    EXPECT_EQ(Audio_GetSound(0)->data, nullptr) << "bytes of group 0 only";
}

// An entry index past the AUDO table, or an empty AUDO slot, leaves the
// sound without data; it is no error.
TEST_F(SoundChunkTest, SoundsWithoutAnEntryHaveNoData)
{
    // The table below has two entries, so 5 lies past it, -1 lies before it, and 1 is inside it
    // but names the empty slot.
    SoundRecord past{.name = "past", .audioIndex = 5};
    SoundRecord negative{.name = "negative", .audioIndex = -1};
    SoundRecord empty{.name = "empty", .audioIndex = 1};
    ASSERT_TRUE(Read({.sounds = {past, negative, empty}, .files = {TinyWave(1), std::nullopt}}));
    for (int32_t id = 0; id < 3; id++)
        EXPECT_EQ(Audio_GetSound(id)->data, nullptr) << id;
}

// Damaged chunks: the reader answers false rather than reading outside the
// data.
TEST_F(SoundChunkTest, DamagedChunksAreRefused)
{
    SoundChunks chunks{.sounds = {SoundRecord{.name = "a", .fileName = "a.wav"}}, .files = {TinyWave(1)}};
    struct Damage
    {
        const char* what;
        const char* tag;
        uint32_t at; // bytes after the body's start
        bool entry;  // `at` counts from the first entry instead
        uint32_t value;
    };
    // In both chunks the body starts with the count at 0, followed by the offset of the first
    // entry at 4. Within an entry, a SOND file name offset sits at 12 and the AUDO size at 0. The
    // large values also catch a bounds check that adds in 32 bits: 0xFFFFFFF0 + 16 wraps round to
    // 0.
    const Damage damages[] = {
        {"SOND count beyond the chunk", "SOND", 0, false, 1000},
        {"SOND entry outside the data", "SOND", 4, false, 0x7FFFFFF0},
        {"SOND file name outside the data", "SOND", 12, true, 0x7FFFFFF0},
        {"AUDO count beyond the chunk", "AUDO", 0, false, 0x10000000},
        {"AUDO entry outside the data", "AUDO", 4, false, 0xFFFFFFF0},
        {"AUDO size beyond the data", "AUDO", 0, true, 0x7FFFFFFF},
    };
    for (const Damage& damage : damages) {
        // Each round starts by writing and reading an undamaged file, so the damage of the last
        // round is gone and the refusal below can only come from the one word changed.
        ASSERT_TRUE(Read(chunks)) << damage.what;
        uint32_t offset = 0, length = 0;
        ASSERT_TRUE(test::FindChunk(file, damage.tag, &offset, &length));
        uint32_t at = offset + damage.at;
        // Entry offsets count from the start of the file and not of the chunk, so the value read
        // here is used as it stands, without adding the chunk's offset.
        if (damage.entry)
            at = test::ReadU32(file, offset + 4) + damage.at;
        test::PutU32(file, at, damage.value);
        // Reads the patched bytes as they are; calling Read() again would write a fresh file and
        // lose the damage.
        EXPECT_FALSE(ReadFile()) << damage.what;
    }
}

} // namespace
