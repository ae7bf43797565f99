/*
 * Builds PATH chunks with the writer, loads them back and checks the path table that results. The
 * Record helper makes the input, the fixture's Write lays it out in a byte buffer, and Load hands
 * the chunk's place in that buffer to the reader. The table is shared state behind free functions,
 * so each test is set between its creation and its release. Other tests fill the table by adding
 * paths at run time, with no chunk at all.
 */
#include "Files/GameData/GameData_Container.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Runner/Writer/Writer_Path.h"

#include "ChunkFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using writer::PathRecord;

class PathTable : public testing::Test, protected test::ChunkFile
{
protected:
    // Indexes must start from 0 for each test: AddDeleteAndIndexes expects its first path at 0,
    // which paths left by another test would shift.
    void SetUp() override { Path_InitTable(); }
    void TearDown() override { Path_FreeAll(); }

    // Writes the paths into a container and finds its PATH chunk.
    void Write(const std::vector<PathRecord>& paths)
    {
        // The base class must be named here, because this one-argument Write hides the Write it
        // inherits.
        ChunkFile::Write("PATH", [&](writer::Container& container) { writer::WritePaths(container, paths); });
    }

    bool Load() { return Path_Load(View(), offset, length); }
};

PathRecord Record(const char* name, int32_t kind, int32_t closed, int32_t precision,
                  std::vector<writer::PathPointRecord> points)
{
    PathRecord record;
    record.name = name;
    record.kind = kind;
    record.closed = closed;
    record.precision = precision;
    record.points = std::move(points);
    return record;
}

TEST_F(PathTable, RoundTripThroughWriterAndReader)
{
    // An absent record still takes a slot. It counts towards the three, and path_loop keeps index
    // 2 instead of moving down to 1.
    PathRecord missing;
    missing.present = false;
    Write({Record("path_line", 0, 0, 4, {{0, 0, 100}, {100, 0, 50}}), missing,
           Record("path_loop", 1, 7, 3, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}})});
    ASSERT_TRUE(Load());

    EXPECT_EQ(Path_Count(), 3);
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_STREQ(Path_GetName(1), "<undefined>");

    CPath* line = Path_Get(0);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(Path_GetName(0), "path_line");
    EXPECT_EQ(line->GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_FALSE(line->GetClosed());
    EXPECT_EQ(line->GetNumber(), 2);
    EXPECT_EQ(line->GetPoint(1).speed, 50);
    EXPECT_EQ(line->GetLength(), 100.0f) << "computed on load";

    CPath* loop = Path_Get(2);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_TRUE(loop->GetClosed()) << "any non-zero word is closed";
    EXPECT_EQ(loop->GetPrecision(), 3);
    EXPECT_GT(loop->GetInternalCount(), 3);
    EXPECT_EQ(Path_Find("path_loop"), 2);
}

TEST_F(PathTable, OutOfRangeSettingsFromTheData)
{
    Write({Record("a", 5, 1, 40, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}),
           Record("b", 1, 0, -3, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}})});
    ASSERT_TRUE(Load());
    EXPECT_EQ(Path_Get(0)->GetKind(), 5) << "the kind is kept as stored";
    // The three corners plus the return to the first point of the closed path make four.
    EXPECT_EQ(Path_Get(0)->GetInternalCount(), 4) << "and computes as straight";
    EXPECT_EQ(Path_Get(0)->GetPrecision(), PATH_PRECISION_MAX);
    EXPECT_EQ(Path_Get(1)->GetPrecision(), PATH_PRECISION_MIN);
    EXPECT_EQ(Path_Get(1)->GetInternalCount(), 2);
}

TEST_F(PathTable, MalformedChunksFail)
{
    // Two records give a count word and two entry offsets, so the chunk needs at least 4 + 2 x 4 =
    // 12 bytes before its entries. The offset of b is at byte 8.
    Write({Record("a", 0, 0, 4, {{0, 0, 100}, {100, 0, 100}}), Record("b", 0, 0, 4, {{1, 1, 100}})});
    uint32_t entryB = Entry(1);
    struct Damage
    {
        const char* what;
        // Byte position in the file of the 32-bit word that is overwritten.
        size_t at;
        // Values near 2^32 catch size sums that wrap. For 0xFFFFFFFF slots, 4 + 4 x count is 0 in
        // 32 bits and would seem to fit. An entry at file size - 8 starts inside the data, but its
        // point count at byte 16 does not.
        uint32_t value;
    } damages[] = {
        {"slot count beyond the chunk", offset, 1000},
        {"slot count near 2^32", offset, 0xFFFFFFFF},
        {"entry outside the data", offset + 8, static_cast<uint32_t>(file.size()) - 8},
        {"entry far outside", offset + 8, 0xFFFFFFF0},
        {"point count beyond the data", entryB + 16, 0x10000000},
        {"point count near 2^32", entryB + 16, 0xFFFFFFFF},
        {"name outside the data", entryB, 0xFFFFFF00},
    };
    std::vector<uint8_t> good = file;
    for (const Damage& damage : damages) {
        // Restoring the bytes first leaves one damaged word per round, so a failed load can be put
        // down to that word.
        file = good;
        Patch(damage.at, damage.value);
        EXPECT_FALSE(Load()) << damage.what;
        EXPECT_EQ(Path_Count(), 0) << damage.what;
    }
    file = good;
    length = 3;
    EXPECT_FALSE(Load()) << "a chunk without its count";
    length = 4;
    EXPECT_FALSE(Load()) << "a count whose offsets the chunk does not hold";
}

TEST_F(PathTable, AddDeleteAndIndexes)
{
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_STREQ(Path_GetName(0), "__newpath0");
    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Exists(0));
    EXPECT_FALSE(Path_Delete(0));
    EXPECT_EQ(Path_Add(), 1) << "deleted slots are not reused";
    // The count is the size of the table, so the deleted slot 0 is still in it.
    EXPECT_EQ(Path_Count(), 2);
    EXPECT_FALSE(Path_Exists(-1));
    EXPECT_EQ(Path_Get(2), nullptr);
    EXPECT_STREQ(Path_GetName(-1), "<undefined>");
}

TEST_F(PathTable, FindIsExactAndTakesTheLowestIndex)
{
    Write({Record("Path", 0, 0, 4, {}), Record("path", 0, 0, 4, {}), Record("path", 0, 0, 4, {})});
    ASSERT_TRUE(Load());
    EXPECT_EQ(Path_Find("path"), 1);
    EXPECT_EQ(Path_Find("Path"), 0);
    EXPECT_EQ(Path_Find("PATH"), -1);
    // Once slot 1 is empty the search passes over it and finds the second "path" at index 2.
    Path_Delete(1);
    EXPECT_EQ(Path_Find("path"), 2);
    EXPECT_EQ(Path_Find(nullptr), -1);
}

TEST_F(PathTable, DuplicateAndAssign)
{
    int32_t source = Path_Add();
    Path_Get(source)->AddPoint(0, 0, 100);
    Path_Get(source)->AddPoint(0, 50, 100);
    int32_t copy = Path_Duplicate(source);
    EXPECT_EQ(copy, 1);
    // The copy gets the name of its own slot, not that of its source.
    EXPECT_STREQ(Path_GetName(copy), "__newpath1");
    EXPECT_EQ(Path_Get(copy)->GetLength(), Path_Get(source)->GetLength());
    EXPECT_EQ(Path_Duplicate(7), -1);

    // Into an emptied slot: a new path, the slot's name stays as it is.
    Path_Delete(copy);
    EXPECT_TRUE(Path_Assign(copy, source));
    ASSERT_TRUE(Path_Exists(copy));
    EXPECT_EQ(Path_Get(copy)->GetNumber(), 2);
    // The empty name shows that the deletion had cleared "__newpath1" and that assigning copies
    // the points without the source's name.
    EXPECT_STREQ(Path_GetName(copy), "");

    EXPECT_FALSE(Path_Assign(5, source)) << "destination outside the table";
    EXPECT_FALSE(Path_Assign(copy, 5)) << "no source";

    test::RunErrorCapture errors;
    EXPECT_FALSE(Path_Assign(source, source));
    EXPECT_TRUE(errors.Saw("ERROR: Can not assign a path to itself!")) << errors.Reported();
}

} // namespace
