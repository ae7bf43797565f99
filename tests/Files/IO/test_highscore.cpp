// The engine's high-score table: the insertion rule, "hiscore.dat" written
// byte for byte and read back, damaged and truncated files, and the
// built-ins over the table.
#include "Files/Function/Function_Highscore.h"
#include "Files/IO/IO_Highscore.h"
#include "Files/Storage/Storage_LoadSave.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The file's numbers are little-endian. Shifting gives the same bytes on any machine: 1000 is
// 0x3E8 and becomes E8 03 00 00.
std::vector<uint8_t> U32(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// A file of `places` records named "P<n>" with score 1000 - n, its size
// field the real size unless `declared` says otherwise.
std::vector<uint8_t> FileOf(int places, std::optional<uint32_t> declared = std::nullopt)
{
    // The header is the four letters and a four-byte size, left at zero until the records are in
    // and the length is known.
    std::vector<uint8_t> file = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
    for (int n = 1; n <= places; n++) {
        // One record takes 12 bytes: a length of 2, the two name bytes, two 0xF0 that pad the name
        // to a multiple of four, and the score. Record n therefore starts at 8 + 12 * (n - 1).
        Append(file, U32(2));
        file.push_back('P');
        // Only the last digit is kept, so the tenth record is named "P0" and its name stays two
        // bytes long.
        file.push_back(static_cast<uint8_t>('0' + n % 10));
        file.push_back(0xF0);
        file.push_back(0xF0);
        Append(file, U32(static_cast<uint32_t>(1000 - n)));
    }
    // The size counts the whole file, header included: ten places give 8 + 10 * 12 = 128.
    const std::vector<uint8_t> size = U32(declared.value_or(static_cast<uint32_t>(file.size())));
    std::memcpy(file.data() + 4, size.data(), 4);
    return file;
}

std::string Name(int32_t place)
{
    const char* name = Highscore_GetName(place);
    return name != nullptr ? name : "<none>";
}

// Releases the arguments after the call; a string in the result is left for the caller to release.
ScriptValue CallHighscore(BuiltinRoutine routine, std::vector<ScriptValue> args)
{
    ScriptValue result = MakeUndefined();
    routine(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    for (ScriptValue& arg : args)
        ReleaseValue(&arg);
    return result;
}

// The table is a global shared by the tests, so it is reset on both sides of each one.
class HighscoreTableTest : public testing::Test
{
protected:
    void SetUp() override { Highscores_Reset(); }
    void TearDown() override { Highscores_Reset(); }
};

TEST_F(HighscoreTableTest, EqualScoresGoBelowTheEarlierOnes)
{
    Highscore_Add("first", 100);
    Highscore_Add("second", 200);
    Highscore_Add("third", 200);
    EXPECT_EQ(Name(1), "second");
    EXPECT_EQ(Name(2), "third");
    EXPECT_EQ(Name(3), "first");
    EXPECT_EQ(Highscore_GetScore(1), 200);
    EXPECT_EQ(Highscore_GetScore(3), 100);
    EXPECT_EQ(Name(4), "<nobody>");
    // This counts from 0, unlike the places: "third" went into place 2, which is index 1.
    EXPECT_EQ(Highscores.LastAddedPlace, 1);
    EXPECT_TRUE(Highscores.HighscoreChanged);
}

TEST_F(HighscoreTableTest, AScoreNoBetterThanAnyPlaceChangesNothing)
{
    // A new score must beat a place outright. The unused places hold 0, so another 0 finds no
    // place and the changed flag stays down.
    Highscore_Add("zero", 0);
    for (int32_t place = 1; place <= HIGHSCORE_PLACES; place++)
        EXPECT_EQ(Name(place), "<nobody>");
    EXPECT_FALSE(Highscores.HighscoreChanged);

    // Each score beats the ones before it and goes in at the top. After eleven, the table holds 11
    // down to 2 and the 1 has been pushed out.
    for (int32_t i = 1; i <= 11; i++)
        Highscore_Add("n", i);
    EXPECT_EQ(Highscore_GetScore(1), 11);
    EXPECT_EQ(Highscore_GetScore(10), 2) << "the tenth falls off";
}

TEST_F(HighscoreTableTest, TheFileIsWrittenByteForByte)
{
    Highscore_SetEntry(1, "Alice", 500); // five bytes: three of padding
    Highscore_SetEntry(2, "Bobby123", -7);
    for (int32_t place = 3; place <= HIGHSCORE_PLACES; place++)
        Highscore_SetEntry(place, "", 0);
    // Index 2 is place 3. A missing name must be written just like the empty ones around it, as a
    // length of 0 with no name bytes.
    Highscores.HighscoreTable[2].name.reset(); // a place without a name

    std::vector<uint8_t> expected = {'H', 'I', 'S', 'C'};
    // The header takes 8 bytes, each of the two named records 4 + 8 + 4 = 16, and the eight
    // nameless ones 8 each: 104 in all.
    Append(expected, U32(8 + 4 + 8 + 4 + 4 + 8 + 4 + 8 * 8));
    Append(expected, U32(5));
    Append(expected, {'A', 'l', 'i', 'c', 'e', 0xF0, 0xF0, 0xF0});
    Append(expected, U32(500));
    Append(expected, U32(8));
    // Eight bytes are already a multiple of four, so no padding follows.
    Append(expected, {'B', 'o', 'b', 'b', 'y', '1', '2', '3'});
    // A negative score is stored in two's complement: -7 is written as F9 FF FF FF.
    Append(expected, U32(static_cast<uint32_t>(-7)));
    for (int32_t place = 3; place <= HIGHSCORE_PLACES; place++) {
        Append(expected, U32(0));
        Append(expected, U32(0));
    }
    EXPECT_EQ(Highscore_Serialize(), expected);
}

TEST_F(HighscoreTableTest, TheSavedFileReadsBackAndIsOnlyWrittenWhenChanged)
{
    test::FileRoots roots;
    Highscore_Save();
    EXPECT_FALSE(FileExists((roots.save + HIGHSCORE_FILE_NAME).c_str())) << "nothing changed";

    // The accented letters take more than one byte each in UTF-8, so this name comes back whole
    // only if its length is counted in bytes.
    Highscore_Add("Ünïcødé", 42);
    Highscore_Add("Bo", 7);
    const std::vector<uint8_t> written = Highscore_Serialize();
    Highscore_Save();
    EXPECT_FALSE(Highscores.HighscoreChanged);
    const std::string onDisk = test::ReadFile(roots.save + HIGHSCORE_FILE_NAME);
    EXPECT_EQ(std::vector<uint8_t>(onDisk.begin(), onDisk.end()), written);

    // Emptying the table first makes sure that the names and scores checked below come from the
    // file.
    Highscore_Clear();
    Highscore_Load();
    EXPECT_EQ(Name(1), "Ünïcødé");
    EXPECT_EQ(Highscore_GetScore(1), 42);
    EXPECT_EQ(Name(2), "Bo");
    EXPECT_EQ(Highscore_GetScore(2), 7);
    EXPECT_EQ(Name(3), "<nobody>");
    EXPECT_EQ(Highscore_Serialize(), written);
}

TEST_F(HighscoreTableTest, ANameLongerThan256BytesStopsTheReadingAtItsPlace)
{
    // The two good records end at byte 32. The third claims 300 name bytes and 400 are really
    // there, so it is the limit on names that stops the reading and not the end of the data.
    std::vector<uint8_t> file = FileOf(2);
    Append(file, U32(300));
    file.resize(file.size() + 400, 'x');
    const std::vector<uint8_t> size = U32(static_cast<uint32_t>(file.size()));
    std::memcpy(file.data() + 4, size.data(), 4);

    Highscore_SetEntry(3, "kept", 33);
    Highscore_SetEntry(4, "later", 44);
    // Raised by hand so that the last check shows the reading itself lowers it, even when it stops
    // early.
    Highscores.HighscoreChanged = true;
    EXPECT_TRUE(Highscore_ReadBytes(file.data(), file.size()));
    EXPECT_EQ(Name(1), "P1");
    EXPECT_EQ(Highscore_GetScore(2), 998);
    EXPECT_EQ(Name(3), "<none>") << "the place loses its name";
    EXPECT_EQ(Highscore_GetScore(3), 33) << "and keeps its score";
    EXPECT_EQ(Name(4), "later");
    EXPECT_FALSE(Highscores.HighscoreChanged);
}

TEST_F(HighscoreTableTest, ForeignAndOverstatedFilesChangeNothing)
{
    std::vector<uint8_t> foreign = FileOf(10);
    foreign[0] = 'X';
    std::vector<uint8_t> overstated = FileOf(10);
    // The size field still says 128 while only 127 bytes are left, so the file is refused as a
    // whole.
    overstated.pop_back();
    // The last two are shorter than the 8-byte header; the empty one is passed with a size of 0.
    const std::vector<std::vector<uint8_t>> files = {foreign, overstated, {'H', 'I', 'S'}, {}};
    for (const auto& file : files) {
        EXPECT_FALSE(Highscore_ReadBytes(file.data(), file.size()));
        EXPECT_EQ(Name(1), "<nobody>");
    }
}

TEST_F(HighscoreTableTest, ATruncatedFileKeepsWhatItHoldsAndTheRestAsItWas)
{
    // The fourth record starts at byte 44, with its name at 48 and its score at 52. The cuts at
    // 46, 49 and 54 leave half the length, one name byte and half the score.
    const std::vector<uint8_t> whole = FileOf(10);
    // Cut inside the fourth record's length, name and score.
    for (size_t cut : {size_t{8 + 3 * 12 + 2}, size_t{8 + 3 * 12 + 5}, size_t{8 + 3 * 12 + 10}}) {
        // Each cut starts from a fresh table, or names read in the round before could hide a
        // failure.
        SetUp();
        std::vector<uint8_t> file(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        // The size field is set to the cut length; otherwise the file would be refused as
        // overstated and nothing would be read.
        const std::vector<uint8_t> size = U32(static_cast<uint32_t>(cut));
        std::memcpy(file.data() + 4, size.data(), 4);
        EXPECT_TRUE(Highscore_ReadBytes(file.data(), file.size())) << cut;
        EXPECT_EQ(Name(3), "P3") << cut;
        // A record counts only when complete: the last cut leaves the whole name in the data, yet
        // the place does not take it.
        EXPECT_EQ(Name(4), "<nobody>") << cut;
        EXPECT_EQ(Highscore_GetScore(4), 0) << cut;
    }
    // A size field short of the data ends the reading there.
    std::vector<uint8_t> shortened = FileOf(10, 8 + 12);
    // The loop left "P2" in place 2, so the table is reset before checking that the declared 20
    // bytes, the header and one record, let in only "P1".
    SetUp();
    EXPECT_TRUE(Highscore_ReadBytes(shortened.data(), shortened.size()));
    EXPECT_EQ(Name(1), "P1");
    EXPECT_EQ(Name(2), "<nobody>");
}

TEST_F(HighscoreTableTest, TheBuiltInsReadAndChangeTheTable)
{
    ScriptValue added = CallHighscore(F_HighscoreAdd, {MakeString("Ann"), MakeReal(99.6)});
    ReleaseValue(&added);
    ScriptValue score = CallHighscore(F_HighscoreValue, {MakeReal(1)});
    EXPECT_EQ(score.real, 100.0) << "scores are rounded";
    ScriptValue name = CallHighscore(F_HighscoreName, {MakeReal(1)});
    EXPECT_STREQ(name.str, "Ann");
    ReleaseValue(&name);
    // There are ten places, so 11 is out of range and gives an empty string.
    ScriptValue outside = CallHighscore(F_HighscoreName, {MakeReal(11)});
    EXPECT_STREQ(outside.str, "");
    ReleaseValue(&outside);

    // The texts are the caption, the name for empty places and the closing hint; the number given
    // for the last one counts as no text.
    ScriptValue set = CallHighscore(F_HighscoreSetStrings, {MakeString("Best"), MakeString("-"), MakeReal(1)});
    ReleaseValue(&set);
    EXPECT_EQ(Highscores.HighscoreDisplaySettings.caption, std::optional<std::string>("Best"));
    EXPECT_FALSE(Highscores.HighscoreDisplaySettings.closingHint) << "an argument without text clears its setting";
    ScriptValue cleared = CallHighscore(F_HighscoreClear, {});
    ReleaseValue(&cleared);
    ScriptValue third = CallHighscore(F_HighscoreName, {MakeReal(3)});
    EXPECT_STREQ(third.str, "-") << "clearing writes the empty-place text";
    ReleaseValue(&third);
}

TEST_F(HighscoreTableTest, AFreshlyClearedTableNamesItsPlacesNobody)
{
    // No clear has run here, so "<nobody>" comes from the reset in SetUp, which must also undo an
    // empty-place text set by an earlier test.
    ScriptValue third = CallHighscore(F_HighscoreName, {MakeReal(3)});
    EXPECT_STREQ(third.str, "<nobody>");
    ReleaseValue(&third);
}

} // namespace
