// Files held in memory: how each open mode starts, what reads and writes do
// to the bytes, and the whole file written back into the save folder.
#include "Files/IO/IO_BufferedFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

std::string Contents(BufferedFile& file)
{
    const uint8_t* bytes = BufferedFile_GetBuffer(file)->GetData();
    return bytes == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(bytes), BufferedFile_Size(file));
}

TEST(BufferedFile, EachModeStartsWhereItShould)
{
    test::FileRoots roots;
    std::string path = roots.save + "f.txt";
    test::WriteBytes(path, {0xEF, 0xBB, 0xBF, 'a', 'b'});
    struct Case
    {
        const char* mode;
        int32_t size, position;
        bool writable;
    };
    const Case cases[] = {
        {"rt", 5, 3, false},                     // the byte-order mark is stepped over, and kept
        {"rb", 5, 0, false},                     // only in text mode
        {"w", 0, 0, true},                       // discards
        {"wb+", 0, 0, true}, {"rw", 5, 0, true}, // keeps, from the start
        {"a+", 5, 5, true},                      // keeps, at the end
    };
    for (const Case& c : cases) {
        std::unique_ptr<BufferedFile> file = BufferedFile_Open(path, c.mode);
        ASSERT_NE(file, nullptr) << c.mode;
        EXPECT_EQ(BufferedFile_Size(*file), c.size) << c.mode;
        EXPECT_EQ(BufferedFile_Tell(*file), c.position) << c.mode;
        EXPECT_EQ(file->writable, c.writable) << c.mode;
    }
    EXPECT_EQ(BufferedFile_Open(roots.save + "missing", "r"), nullptr);
    EXPECT_NE(BufferedFile_Open(roots.save + "missing", "rw"), nullptr);
    EXPECT_EQ(BufferedFile_Open("", "w"), nullptr) << "a refused mapping opens nothing";
    EXPECT_EQ(test::ReadFile(path), "\xEF\xBB\xBF"
                                    "ab")
        << "opening changes nothing on disk";
}

TEST(BufferedFile, WritesGrowTheFileAndCloseWritesItBackWhole)
{
    test::FileRoots roots;
    std::unique_ptr<BufferedFile> file = BufferedFile_Open(roots.save + "grow.bin", "wb");
    std::string expected;
    for (int i = 0; i < 5000; i++) {
        char byte = static_cast<char>(i * 7);
        EXPECT_EQ(BufferedFile_Write(&byte, 1, 1, *file), 1);
        expected += byte;
    }
    EXPECT_EQ(BufferedFile_Size(*file), 5000);
    // A write past the end fills the gap with zeros.
    EXPECT_EQ(BufferedFile_Seek(*file, 3, BUFFER_SEEK_RELATIVE), 5003);
    EXPECT_EQ(BufferedFile_Write("xy", 1, 2, *file), 2);
    expected += std::string(3, '\0') + "xy";
    EXPECT_EQ(Contents(*file), expected);

    EXPECT_EQ(BufferedFile_Seek(*file, 2, BUFFER_SEEK_END), 5003);
    EXPECT_EQ(BufferedFile_Seek(*file, -10, BUFFER_SEEK_START), 0);
    EXPECT_EQ(BufferedFile_Seek(*file, 9, 7), 0) << "an unknown base leaves the position";
    char read[4] = {};
    EXPECT_EQ(BufferedFile_Read(read, 2, 2, *file), 4);
    EXPECT_EQ(std::string(read, 4), expected.substr(0, 4));
    BufferedFile_Seek(*file, 5004, BUFFER_SEEK_START);
    EXPECT_EQ(BufferedFile_Read(read, 1, 4, *file), 1) << "reads stop at the end";

    EXPECT_FALSE(std::filesystem::exists(roots.save + "grow.bin"));
    EXPECT_TRUE(BufferedFile_Close(std::move(file)));
    EXPECT_EQ(test::ReadFile(roots.save + "grow.bin"), expected);
}

TEST(BufferedFile, TextIsWrittenWithCrLfLineEnds)
{
    test::FileRoots roots;
    std::unique_ptr<BufferedFile> file = BufferedFile_Open(roots.save + "t.txt", "w");
    const char* const texts[] = {"\nx\ny\r\n", "", nullptr, "\r", "\n", "z\n\n"};
    for (const char* text : texts)
        BufferedFile_WriteText(*file, text);
    // Each text is taken on its own: an LF that starts one does not follow
    // the CR that ended the one before.
    EXPECT_EQ(Contents(*file), "\r\nx\r\ny\r\n\r\r\nz\r\n\r\n");
}

TEST(BufferedFile, ReadsOfNumbersAndLinesStopAtTheEnd)
{
    std::unique_ptr<BufferedFile> file = BufferedFile_FromBytes("1e3\n0x10 -inf 5", 15);
    EXPECT_EQ(BufferedFile_ReadReal(*file), 1000);
    EXPECT_TRUE(BufferedFile_IsEOL(*file));
    EXPECT_EQ(BufferedFile_ReadReal(*file), 16);
    EXPECT_EQ(BufferedFile_ReadReal(*file), -INFINITY);
    EXPECT_EQ(BufferedFile_ReadReal(*file), 5);
    EXPECT_TRUE(BufferedFile_IsEOF(*file));
    EXPECT_EQ(BufferedFile_ReadReal(*file), 0);
    EXPECT_EQ(BufferedFile_ReadChar(*file), -1);
    EXPECT_EQ(BufferedFile_Tell(*file), 15) << "reading at the end stays there";

    // Bytes from a text are never written anywhere.
    EXPECT_FALSE(file->writable);
    EXPECT_TRUE(BufferedFile_Close(std::move(file)));
}

} // namespace
