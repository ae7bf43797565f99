// The options chunk in both layouts.
#include "Files/GameData/GameData_Container.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Writer/Writer_Options.h"
#include "Platform/RunState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An options chunk alone in a container: its body starts at byte 16.
class OptionsChunk
{
public:
    explicit OptionsChunk(const writer::OptionsRecord& options)
    {
        writer::Container container;
        writer::WriteOptions(container, options);
        m_file = container.Finish();
        // The container starts with an 8-byte header, followed by the chunk's 4-byte name and its
        // 4-byte length. The length is therefore at byte 12.
        std::memcpy(&m_length, m_file.data() + 12, 4);
    }
    // Can be called repeatedly on the same bytes. formatVersion changes only how they are read,
    // not how they were written.
    OptionLoadResult Load(int32_t formatVersion = 14)
    {
        return Option_Load(GameDataView(m_file.data(), m_file.size()), 16, m_length, formatVersion);
    }
    // Gives write access to the bytes, so that a test can damage them before Load.
    std::vector<uint8_t>& File() { return m_file; }

private:
    std::vector<uint8_t> m_file;
    uint32_t m_length = 0;
};

class GameOptionsTest : public testing::Test
{
protected:
    void SetUp() override { Option_Init(); }
    void TearDown() override
    {
        // Option_Free has to come first: it releases what GameOptions points to, and overwriting
        // the record before that would lose the pointers.
        Option_Free();
        GameOptions = GameOptionsRecord{};
        RunSettings = RunSettingsRecord{};
    }
};

TEST_F(GameOptionsTest, TheGamesFlagWordDecodes)
{
    OptionsChunk chunk(writer::OptionsRecord{}); // flag word 0x00CC7A36
    ASSERT_EQ(chunk.Load(), OPTION_LOADED);
    EXPECT_TRUE(GameOptions.NewAudio);
    EXPECT_TRUE(GameOptions.ShowCursor);
    EXPECT_TRUE(GameOptions.AltEnterFullScreen);
    EXPECT_TRUE(GameOptions.UnsetVariablesAreErrors);
    EXPECT_FALSE(GameOptions.FullScreen);
    EXPECT_FALSE(GameOptions.ChangeDisplayMode);
    EXPECT_FALSE(GameOptions.FreezeWhenInactive);
    EXPECT_FALSE(GameOptions.AllErrorsFatal);
    // Flag bits without an option of their own stay in KeptFlags. 0x00CC7A36 has 13 bits set; the
    // 8 listed here add up to 0x847822, and the other 5 (0x4, 0x10, 0x200, 0x80000, 0x400000) must
    // not show up under this mask.
    EXPECT_EQ(GameOptions.KeptFlags & OPTION_KEPT_FLAGS & ~0x3000000u,
              0x2u | 0x20 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x40000 | 0x800000);
}

// The same options written in either layout read the same.
TEST_F(GameOptionsTest, BothLayoutsReadTheSame)
{
    writer::OptionsRecord options;
    options.flags = 0x1 | 0x8 | 0x80 | 0x400 | 0x8000 | 0x20000 | 0x100000 | 0x200000 | 0x800000;
    options.scale = -1;
    options.windowColour = 0x123456;
    options.colourDepth = 2;
    options.resolution = 3;
    options.frequency = 4;
    options.kept36 = 36;
    options.kept40 = 40;
    options.keptText = "kept";
    options.kept56 = 9;
    // Constants with these two names also set the VersionMajor and VersionMinor options. The text
    // "07" must give 7, so a leading zero does no harm.
    options.constants = {{"VersionMajor", "2"}, {"VersionMinor", "07"}, {std::nullopt, "1"}};

    // A snapshot for each layout, [0] for the new one and [1] for the old, so that the kept flags
    // can be compared after the loop. A snapshot is a plain copy and shares its pointers with
    // GameOptions, which is why they are set to null below.
    GameOptionsRecord read[2];
    for (bool old : {false, true}) {
        SCOPED_TRACE(old);
        options.oldLayout = old;
        // Resets the options between the passes, so that the old layout has to deliver its values
        // itself and does not pass on those left by the new one.
        Option_Init();
        OptionsChunk chunk(options);
        ASSERT_EQ(chunk.Load(), OPTION_LOADED);
        EXPECT_TRUE(GameOptions.FullScreen);
        EXPECT_TRUE(GameOptions.ChangeDisplayMode);
        EXPECT_TRUE(GameOptions.FreezeWhenInactive);
        EXPECT_TRUE(GameOptions.AllErrorsFatal);
        EXPECT_FALSE(GameOptions.ShowCursor);
        EXPECT_FALSE(GameOptions.AltEnterFullScreen);
        EXPECT_EQ(GameOptions.Scale, -1);
        EXPECT_EQ(GameOptions.WindowColour, 0x123456);
        EXPECT_EQ(GameOptions.Resolution, 3);
        EXPECT_EQ(GameOptions.KeptValue36, 36);
        EXPECT_EQ(GameOptions.KeptValue40, 40);
        // 9 was written: the field is reduced to 0 or 1 on loading, although its default before a
        // load is 255.
        EXPECT_EQ(GameOptions.KeptValue56, 1);
        EXPECT_STREQ(GameOptions.KeptText, "kept");
        EXPECT_EQ(GameOptions.VersionMajor, 2);
        EXPECT_EQ(GameOptions.VersionMinor, 7);
        ASSERT_EQ(GameOptions.ConstantCount, 3);
        EXPECT_STREQ(GameOptions.ConstantNames[0], "VersionMajor");
        EXPECT_EQ(GameOptions.ConstantNames[2], nullptr) << "a constant without a name leaves its slot empty";
        EXPECT_STREQ(GameOptions.ConstantValues[2], "1");
        read[old ? 1 : 0] = GameOptions;
        read[old ? 1 : 0].ConstantNames = nullptr; // owned by GameOptions
        read[old ? 1 : 0].ConstantValues = nullptr;
        read[old ? 1 : 0].KeptText = nullptr;
    }
    EXPECT_EQ(read[0].KeptFlags, read[1].KeptFlags & ~0x3000000u);
    EXPECT_EQ(read[1].KeptFlags & 0x3000000u, 0u) << "the old layout clears 0x1000000 and 0x2000000";
}

TEST_F(GameOptionsTest, ANewLayoutOfAnotherVersionIsRefusedAndKeepsTheDefaults)
{
    writer::OptionsRecord options;
    options.layoutVersion = 1;
    // The full-screen bit acts as a marker: if the refused body had been read after all,
    // FullScreen would be true.
    options.flags = 0x1;
    OptionsChunk chunk(options);
    EXPECT_EQ(chunk.Load(), OPTION_REFUSED);
    EXPECT_FALSE(GameOptions.FullScreen);
    EXPECT_EQ(GameOptions.Scale, 100);
    EXPECT_EQ(GameOptions.WindowColour, 0xFFFFFF);
    EXPECT_EQ(GameOptions.KeptValue56, 255);
}

TEST_F(GameOptionsTest, InAWindowWinsOverTheFullScreenBitInBothLayouts)
{
    // Set before both loads, since the reader consults it while it decodes the flag word.
    RunSettings.InAWindow = true;
    for (bool old : {false, true}) {
        writer::OptionsRecord options;
        options.oldLayout = old;
        options.flags = 0x1;
        OptionsChunk chunk(options);
        ASSERT_EQ(chunk.Load(), OPTION_LOADED);
        EXPECT_FALSE(GameOptions.FullScreen);
    }
}

TEST_F(GameOptionsTest, HeadersBeforeVersionFiveNeverReadBit800000)
{
    for (bool old : {false, true}) {
        SCOPED_TRACE(old);
        writer::OptionsRecord options;
        options.oldLayout = old;
        options.flags = 0x800000;
        // Option_Init leaves this bit alone, and a version 4 load does not read it. It is cleared
        // by hand because the version 5 load of the first pass would otherwise leave it set for
        // the second.
        GameOptions.KeptFlags &= ~0x800000u;
        OptionsChunk chunk(options);
        ASSERT_EQ(chunk.Load(4), OPTION_LOADED);
        EXPECT_EQ(GameOptions.KeptFlags & 0x800000u, 0u);
        // The same bytes again: only the header version passed in makes the bit count.
        ASSERT_EQ(chunk.Load(5), OPTION_LOADED);
        EXPECT_EQ(GameOptions.KeptFlags & 0x800000u, 0x800000u);
    }
}

TEST_F(GameOptionsTest, InitResetsAllButTheOptionsThatAreNotReset)
{
    // Loading first gives the reset something to undo: UnsetVariablesAreErrors is true after this
    // load and must be false after Option_Init.
    ASSERT_EQ(OptionsChunk(writer::OptionsRecord{}).Load(), OPTION_LOADED);
    RunSettings.ShowErrors = false; // "-noerrors"
    Option_Init();
    EXPECT_TRUE(GameOptions.NewAudio) << "not reset";
    EXPECT_EQ(GameOptions.KeptFlags & 0x800000u, 0x800000u) << "not reset";
    EXPECT_FALSE(GameOptions.UnsetVariablesAreErrors);
    // The bits that Option_Init leaves alone are masked out before the rest is compared with the
    // defaults.
    EXPECT_EQ(GameOptions.KeptFlags & ~OPTION_KEPT_NOT_RESET, static_cast<uint32_t>(OPTION_KEPT_DEFAULTS));
    EXPECT_TRUE(RunSettings.ShowErrors) << "the game-data load shows errors again";
}

TEST_F(GameOptionsTest, DamagedChunksAreRefusedWhole)
{
    writer::OptionsRecord options;
    options.constants = {{"A", "1"}, {"B", "2"}};
    for (bool old : {false, true}) {
        options.oldLayout = old;
        // Position of the constant count in the file: the body starts at 16 and the count lies 140
        // bytes into the old layout or 60 into the new, so at byte 156 or 76.
        size_t countAt = 16 + (old ? 140 : 60);
        OptionsChunk tooMany(options);
        // In little-endian order this is 0x40000000. Multiplied by 4 or 8 in 32 bits it wraps to
        // 0, so a size check on such a product would accept the count.
        std::memcpy(tooMany.File().data() + countAt, "\x00\x00\x00\x40", 4);
        EXPECT_EQ(tooMany.Load(), OPTION_MALFORMED);
        OptionsChunk badName(options);
        // Here the count stays valid, but a word in the data after it becomes 0x7FFFFFF0, far past
        // the end of the file. The load must notice this before it stores any option, as the
        // checks on ConstantCount and Scale show.
        std::memcpy(badName.File().data() + countAt + 8, "\xF0\xFF\xFF\x7F", 4);
        EXPECT_EQ(badName.Load(), OPTION_MALFORMED);
        EXPECT_EQ(GameOptions.ConstantCount, 0) << "nothing was read";
        EXPECT_EQ(GameOptions.Scale, 100);
    }
}

} // namespace
