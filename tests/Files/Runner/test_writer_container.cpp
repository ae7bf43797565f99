/*
 * Checks the two ends of the game file format against each other: the container writer that lays
 * out chunks, and the bounds-checked view that reads them. Tests fill chunk bodies through the
 * writer, and Finish then orders the chunks, resolves labels and strings to offsets from the start
 * of the file, and returns the bytes. Those bytes are read back at offsets worked out by hand. An
 * empty result from Finish means failure.
 */
#include "Files/GameData/GameData_Container.h"
#include "Files/Runner/Writer/Writer_Container.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Tags(const std::vector<uint8_t>& file)
{
    std::vector<std::string> tags;
    for (const test::ChunkPlace& chunk : test::ListChunks(file))
        tags.push_back(chunk.tag);
    return tags;
}

TEST(WriterContainer, ChunksFollowTheFileOrderAndTheLengthCoversThem)
{
    // The chunks are asked for in a different order from the one Finish writes them in.
    writer::Container container;
    container.Chunk("ROOM").U32(1);
    container.Chunk("GEN8").U32(2);
    container.Chunk("XTRA").U32(3);
    container.Chunk("OBJT").U32(4);
    std::vector<uint8_t> file = container.Finish();
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 4), "FORM");
    // The length leaves out the 8 bytes of the FORM tag and of the length itself.
    EXPECT_EQ(test::ReadU32(file, 4), file.size() - 8);
    EXPECT_EQ(Tags(file), (std::vector<std::string>{"GEN8", "OBJT", "ROOM", "XTRA"}));
}

TEST(WriterContainer, StringsAndLabelsResolveToAbsoluteOffsets)
{
    writer::Container container;
    writer::ChunkBody& objt = container.Chunk("OBJT");
    writer::Label entry = container.NewLabel();
    objt.U32(1);
    // A forward reference: the label is bound further down, and Finish fills in the offset. The
    // body holds the count at 0, this reference at 4 and a string offset at 8, so the entry starts
    // at 12.
    objt.Ref(entry);
    objt.String("unused first text");
    objt.Bind(entry);
    objt.String("obj_player");
    objt.I32(-1);
    container.Chunk("GEN8").String("obj_player"); // the same text is pooled once
    std::vector<uint8_t> file = container.Finish();
    ASSERT_FALSE(file.empty());

    GameDataView view(file.data(), file.size());
    // GEN8 comes first: its body is at 16 and holds the string's offset.
    uint32_t nameFromHeader = 0;
    ASSERT_TRUE(view.ReadU32(16, &nameFromHeader));
    EXPECT_STREQ(view.String(nameFromHeader), "obj_player");
    uint32_t length = 0;
    ASSERT_TRUE(view.ReadU32(nameFromHeader - 4, &length));
    EXPECT_EQ(length, 10u) << "a string's length precedes its text";

    // The GEN8 body starts at 16 and is 4 bytes long, and the OBJT tag and length take 8 more, so
    // this body starts at 28 and its entry at 40.
    size_t objtBody = 16 + 4 + 8;
    uint32_t entryOffset = 0;
    ASSERT_TRUE(view.ReadU32(objtBody + 4, &entryOffset));
    EXPECT_EQ(entryOffset, objtBody + 12);
    uint32_t nameOffset = 0;
    ASSERT_TRUE(view.ReadU32(entryOffset, &nameOffset));
    EXPECT_EQ(nameOffset, nameFromHeader);
    int32_t parent = 0;
    ASSERT_TRUE(view.ReadI32(entryOffset + 4, &parent));
    EXPECT_EQ(parent, -1);

    // The STRG chunk lists every pooled string.
    EXPECT_EQ(Tags(file), (std::vector<std::string>{"GEN8", "OBJT", "STRG"}));
}

TEST(WriterContainer, AnUnboundLabelFailsTheFile)
{
    writer::Container container;
    // The label is referenced but not bound, so there is no offset to write in its place.
    container.Chunk("OBJT").Ref(container.NewLabel());
    std::string error;
    EXPECT_TRUE(container.Finish(&error).empty());
    EXPECT_NE(error.find("unbound label"), std::string::npos);
}

TEST(GameDataViewBounds, EveryReadIsChecked)
{
    std::vector<uint8_t> data = {1, 2, 3, 4, 'a', 'b', 0, 'c'};
    GameDataView view(data.data(), data.size());
    uint32_t word = 0;
    // A word at 4 takes bytes 4 to 7, the last of the 8. At 5 it would need byte 8.
    EXPECT_TRUE(view.ReadU32(4, &word));
    EXPECT_FALSE(view.ReadU32(5, &word));
    // Adding 4 to this offset wraps round to 2, so a check that compared the sum with the size
    // would let it through.
    EXPECT_FALSE(view.ReadU32(SIZE_MAX - 1, &word));
    EXPECT_STREQ(view.String(4), "ab");
    EXPECT_EQ(view.String(7), nullptr) << "no terminator inside the data";
    // Offset 0 means no string, even though a terminator follows at byte 6.
    EXPECT_EQ(view.String(0), nullptr);
    EXPECT_EQ(view.String(100), nullptr);
    uint32_t count = 0;
    // The view reads the vector's own bytes, so it sees this change. A count of 2 needs 4 + 8 = 12
    // bytes and is refused, while a count of 1 needs exactly the 8 there are.
    data[0] = 2;
    data[1] = data[2] = data[3] = 0;
    EXPECT_FALSE(view.ReadList(0, &count)) << "2 entries do not fit after the count";
    data[0] = 1;
    EXPECT_TRUE(view.ReadList(0, &count));
    EXPECT_FALSE(view.WriteU32(6, 0));
}

} // namespace
