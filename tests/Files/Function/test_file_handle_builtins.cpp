// The file_bin_*, file_text_* and legacy file_* built-ins on real files in a
// game folder and a save folder: the bytes they read and write, where they
// read and write them, and their reports.
#include "Files/Function/Function_FileHandles.h"
#include "Files/IO/IO_FileHandles.h"
#include "Files/IO/OpenFiles_State.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

using test::CallRoutine;
using test::R;
using test::S;

// The tests open a file by its script name, read or write through the handle and close it, then
// compare the bytes on disk with what is expected. Binary and text files are known by numeric ids
// from 1 up, with a separate count for each kind, while the legacy routines take no id and work on
// one current file. Bytes may be read from the game folder, but changes land in the save folder.
// Handles outlive a test, so the fixture resets them along with the run settings.
class FileHandleBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
    }
    // Several tests leave handles open. Without the reset they would shift the ids of a later
    // test, and the one that counts handles expects to begin at 1.
    void TearDown() override
    {
        OpenFiles_Reset();
        RunSettings = saved;
    }

    // The bytes are copied by the string's length, so line ends and zero bytes reach the file
    // unchanged.
    void Write(const std::string& path, const std::string& bytes)
    {
        fs::create_directories(fs::path(path).parent_path());
        test::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    double Real(BuiltinRoutine routine, std::vector<ScriptValue> args) { return CallRoutine(routine, args).Real(); }
    std::string Text(BuiltinRoutine routine, std::vector<ScriptValue> args)
    {
        return CallRoutine(routine, args).Text().value_or("<null>");
    }

    /// True when a report (non-fatal) said `text`.
    bool Saw(const std::string& text) const
    {
        // A single FATAL anywhere in the gathered output makes this false, and an old report still
        // counts as a match. A test that expects the same message twice must clear the text in
        // between.
        return consoles.output.text.find(text) != std::string::npos &&
               consoles.output.text.find("FATAL") == std::string::npos;
    }

    RunSettingsRecord saved;
    test::FileRoots roots;
    test::RunErrorCapture errors;
    test::ConsoleCapture consoles; // after `errors`: reports land here too
};

TEST_F(FileHandleBuiltins, ATextFileReadsLineByLineAndStopsAtItsEnd)
{
    // A byte-order mark, a CR LF line, an LF line and a last line without a
    // line end.
    Write(roots.game + "lines.txt", "\xEF\xBB\xBF"
                                    "one\r\ntwo\nlast");
    double id = Real(F_FileTextOpenRead, {S("lines.txt")});
    // The test stops here when the open fails, since every later call needs the id.
    ASSERT_GE(id, 1);
    EXPECT_EQ(Text(F_FileTextReadString, {R(id)}), "one") << "the mark is stepped over";
    EXPECT_EQ(Text(F_FileTextReadString, {R(id)}), "") << "the position rests on the line end";
    EXPECT_EQ(Real(F_FileTextEoln, {R(id)}), 1);
    // Readln gives the rest of the line with its line end. The text "one" was already read, so
    // just the line end remains.
    EXPECT_EQ(Text(F_FileTextReadln, {R(id)}), "\r\n");
    EXPECT_EQ(Text(F_FileTextReadln, {R(id)}), "two\n");
    EXPECT_EQ(Real(F_FileTextEof, {R(id)}), 0);
    EXPECT_EQ(Text(F_FileTextReadString, {R(id)}), "last") << "a last line without a line end ends";
    EXPECT_EQ(Real(F_FileTextEof, {R(id)}), 1);
    // At the end every read answers nothing and stays there.
    EXPECT_EQ(Text(F_FileTextReadString, {R(id)}), "");
    EXPECT_EQ(Text(F_FileTextReadln, {R(id)}), "");
    EXPECT_EQ(Real(F_FileTextReadReal, {R(id)}), 0);
    EXPECT_EQ(Real(F_FileTextEof, {R(id)}), 1);
    CallRoutine(F_FileTextClose, {R(id)});

    // The same bytes as a text keep their mark.
    double fromText = Real(F_FileTextOpenFromString, {S("\xEF\xBB\xBF"
                                                        "a\r\nb")});
    // The mark is skipped for files but not for text from a string. The literal is split because
    // the a after \xBF is a hex digit and would join the escape.
    EXPECT_EQ(Text(F_FileTextReadln, {R(fromText)}), "\xEF\xBB\xBF"
                                                     "a\r\n");
    EXPECT_EQ(Text(F_FileTextReadln, {R(fromText)}), "b");
    EXPECT_EQ(consoles.output.text, "");
}

TEST_F(FileHandleBuiltins, NumbersAreReadPastWhiteSpaceAndWrittenWithATrailingSpace)
{
    double reader = Real(F_FileTextOpenFromString, {S("  12.5\r\n\t-3e2 x 7")});
    EXPECT_EQ(Real(F_FileTextReadReal, {R(reader)}), 12.5);
    // White space before a number includes line ends, so this read crosses from the first line to
    // the second, past a tab.
    EXPECT_EQ(Real(F_FileTextReadReal, {R(reader)}), -300);
    EXPECT_EQ(Real(F_FileTextReadReal, {R(reader)}), 0) << "no number: 0, the position stays on the x";
    EXPECT_EQ(Text(F_FileTextReadString, {R(reader)}), "x 7");

    double writer = Real(F_FileTextOpenWrite, {S("numbers.txt")});
    CallRoutine(F_FileTextWriteReal, {R(writer), R(1.5)});
    CallRoutine(F_FileTextWriteReal, {R(writer), R(100000000)});
    CallRoutine(F_FileTextWriteln, {R(writer)});
    CallRoutine(F_FileTextClose, {R(writer)});
    // Each number brings its own space, so the line is "1.5 " and "1e+08 " followed by the line
    // end. The large value is written in exponent form.
    EXPECT_EQ(test::ReadFile(roots.save + "numbers.txt"), "1.5 1e+08 \r\n");
}

TEST_F(FileHandleBuiltins, WrittenTextEndsItsLinesWithCrLfAndReachesDiskOnlyWhenClosed)
{
    Write(roots.save + "out.txt", "old");
    // The name steps into a folder that does not exist and out again. It still means out.txt,
    // because the path stays inside the save folder.
    double id = Real(F_FileTextOpenWrite, {S("sub/../out.txt")});
    ASSERT_GE(id, 1);
    // A bare line feed becomes CR LF and an existing CR LF is not doubled: "x\ny\r\n" is stored as
    // "x\r\ny\r\n".
    CallRoutine(F_FileTextWriteString, {R(id), S("x\ny\r\n")});
    CallRoutine(F_FileTextWriteString, {R(id), S("\n")});
    CallRoutine(F_FileTextWriteString, {R(id), R(5)}); // no text: nothing
    EXPECT_EQ(test::ReadFile(roots.save + "out.txt"), "old") << "nothing changes before the close";
    CallRoutine(F_FileTextClose, {R(id)});
    EXPECT_EQ(test::ReadFile(roots.save + "out.txt"), "x\r\ny\r\n\r\n");

    // A file still open when the run ends is written back, not lost.
    double open = Real(F_FileTextOpenWrite, {S("late.txt")});
    CallRoutine(F_FileTextWriteString, {R(open), S("kept")});
    EXPECT_FALSE(fs::exists(roots.save + "late.txt"));
    // Called directly to do what happens at the end of a run. The text is written as it stands,
    // with no line end added.
    CloseAllTextFiles();
    EXPECT_EQ(test::ReadFile(roots.save + "late.txt"), "kept");
}

TEST_F(FileHandleBuiltins, AppendingToAGameFolderFileLeavesACopyInTheSaveFolder)
{
    Write(roots.game + "log.txt", "first\r\n");
    // The new file starts with the game folder's bytes, so the first line appears in the save
    // folder although nobody wrote it there.
    double id = Real(F_FileTextOpenAppend, {S("log.txt")});
    ASSERT_GE(id, 1);
    CallRoutine(F_FileTextWriteString, {R(id), S("second\n")});
    CallRoutine(F_FileTextClose, {R(id)});
    EXPECT_EQ(test::ReadFile(roots.save + "log.txt"), "first\r\nsecond\r\n");
    EXPECT_EQ(test::ReadFile(roots.game + "log.txt"), "first\r\n");

    // Reading now finds the save folder's copy first.
    double reader = Real(F_FileTextOpenRead, {S("log.txt")});
    // Steps over the first line, which both files share. The second line exists just in the save
    // folder's copy, so reading it shows which file was opened.
    CallRoutine(F_FileTextReadln, {R(reader)});
    EXPECT_EQ(Text(F_FileTextReadString, {R(reader)}), "second");
}

TEST_F(FileHandleBuiltins, NamesOutsideTheFoldersOpenNothing)
{
    // An absolute path, a plain step upwards, and a step upwards that begins with a harmless
    // folder name; the last ends outside once its dots are worked out.
    for (const char* name : {"/etc/passwd", "../outside.txt", "a/../../outside.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Real(F_FileTextOpenRead, {S(name)}), -1);
        EXPECT_EQ(Real(F_FileTextOpenWrite, {S(name)}), -1);
        EXPECT_EQ(Real(F_FileTextOpenAppend, {S(name)}), -1);
        // Mode 1 opens for writing and would create the file if the name were accepted.
        EXPECT_EQ(Real(F_FileBinOpen, {S(name), R(1)}), -1);
    }
    EXPECT_FALSE(fs::exists(fs::path(roots.work).parent_path().parent_path() / "outside.txt"));
    // Failed opens are noted in the debug output, with the name as the script gave it, and the
    // caller sees -1.
    EXPECT_NE(consoles.debug.text.find("ERROR!!! :: Failed to open file: /etc/passwd\n"), std::string::npos);
    EXPECT_NE(consoles.debug.text.find("Error opening binary file /etc/passwd\n"), std::string::npos);

    EXPECT_EQ(Real(F_FileTextOpenRead, {R(3)}), -1);
    EXPECT_NE(consoles.debug.text.find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
    EXPECT_EQ(Real(F_FileTextOpenRead, {S("missing.txt")}), -1);
    EXPECT_NE(consoles.debug.text.find("ERROR!!! :: Failed to open file: missing.txt\n"), std::string::npos);
}

TEST_F(FileHandleBuiltins, BinaryFilesReadWriteAndEmpty)
{
    Write(roots.game + "data.bin", std::string("\x01\x02\x03", 3));
    // The second argument is the mode: 0 reads, 1 writes and 2 does both.
    double reader = Real(F_FileBinOpen, {S("data.bin"), R(0)});
    ASSERT_GE(reader, 1);
    EXPECT_EQ(Real(F_FileBinSize, {R(reader)}), 3);
    CallRoutine(F_FileBinSeek, {R(reader), R(2)});
    EXPECT_EQ(Real(F_FileBinReadByte, {R(reader)}), 3);
    // Reading the byte at offset 2 moves the position to 3, which equals the size, so the next
    // read has nothing left and answers 0 with a report.
    EXPECT_EQ(Real(F_FileBinPosition, {R(reader)}), 3);
    CallRoutine(F_FileBinWriteByte, {R(reader), R(9)}); // read-only: nothing
    EXPECT_EQ(Real(F_FileBinReadByte, {R(reader)}), 0);
    EXPECT_TRUE(Saw("Error reading byte."));
    CallRoutine(F_FileBinClose, {R(reader)});

    // Read and write: the game folder's bytes, changed, go to the save folder.
    double both = Real(F_FileBinOpen, {S("data.bin"), R(2)});
    EXPECT_EQ(Real(F_FileBinReadByte, {R(both)}), 1);
    // Reading and writing share one position, so after one read this replaces the second byte. Of
    // 0x1FF the low eight bits are kept, which gives 0xFF.
    CallRoutine(F_FileBinWriteByte, {R(both), R(0x1FF)});
    // The seek goes past the end of three bytes. Writing at offset 5 makes the size 6 and fills
    // offsets 3 and 4 with zeros.
    CallRoutine(F_FileBinSeek, {R(both), R(5)});
    CallRoutine(F_FileBinWriteByte, {R(both), R(7)});
    EXPECT_EQ(Real(F_FileBinSize, {R(both)}), 6);
    CallRoutine(F_FileBinClose, {R(both)});
    // The length is passed because the expected bytes contain zeros, which would otherwise end the
    // string early.
    EXPECT_EQ(test::ReadFile(roots.save + "data.bin"), std::string("\x01\xFF\x03\x00\x00\x07", 6));
    EXPECT_EQ(test::ReadFile(roots.game + "data.bin"), std::string("\x01\x02\x03", 3));

    // Mode 1 starts empty: opened and closed, the file is emptied.
    double writer = Real(F_FileBinOpen, {S("data.bin"), R(1)});
    EXPECT_EQ(Real(F_FileBinSize, {R(writer)}), 0);
    EXPECT_EQ(Real(F_FileBinReadByte, {R(writer)}), 0) << "a file open for writing only reads nothing";
    CallRoutine(F_FileBinClose, {R(writer)});
    // The file must be emptied, not removed, so its existence is checked apart from its content.
    EXPECT_TRUE(fs::exists(roots.save + "data.bin"));
    EXPECT_EQ(test::ReadFile(roots.save + "data.bin"), "");

    // Rewrite writes back what was there, then starts the file again.
    double again = Real(F_FileBinOpen, {S("new/deep.bin"), R(1)});
    CallRoutine(F_FileBinWriteByte, {R(again), R(65)});
    CallRoutine(F_FileBinRewrite, {R(again)});
    // The handle is still open here, yet the byte 65, an "A", is already on disk: rewriting stores
    // the old content before it starts again.
    EXPECT_EQ(test::ReadFile(roots.save + "new/deep.bin"), "A");
    CallRoutine(F_FileBinWriteByte, {R(again), R(66)});
    CallRoutine(F_FileBinWriteByte, {R(again), R(67)});
    CallRoutine(F_FileBinClose, {R(again)});
    EXPECT_EQ(test::ReadFile(roots.save + "new/deep.bin"), "BC");
}

TEST_F(FileHandleBuiltins, ThirtyOneHandlesOfEachKindAndTheReportsOfBadIds)
{
    Write(roots.save + "f.bin", "x");
    // One file can be open many times at once. Ids are handed out from the lowest free one, so the
    // loop counter is also the expected id.
    for (int i = 1; i <= 31; i++)
        ASSERT_EQ(Real(F_FileBinOpen, {S("f.bin"), R(0)}), i);
    EXPECT_EQ(Real(F_FileBinOpen, {S("f.bin"), R(0)}), -1);
    EXPECT_TRUE(Saw("Cannot open another file (maximum exceeded)."));
    for (int i = 1; i <= 31; i++)
        ASSERT_EQ(Real(F_FileTextOpenFromString, {S("t")}), i);
    // The binary files left the same message in the output, so without clearing it the check below
    // would pass on the old text.
    consoles.output.text.clear();
    EXPECT_EQ(Real(F_FileTextOpenFromString, {S("t")}), -1);
    EXPECT_TRUE(Saw("Cannot open another file (maximum exceeded)."));

    // Closing frees the lowest id for the next open.
    CallRoutine(F_FileBinClose, {R(4.4)});
    EXPECT_EQ(Real(F_FileBinOpen, {S("f.bin"), R(0)}), 4);

    struct Case
    {
        BuiltinRoutine routine;
        std::vector<ScriptValue> args;
        const char* report;
    };
    // Valid ids run from 1 to 31, so 0, 32 and -1 name no handle. Text handle 1 is still open from
    // the loop above, but for reading, so writing to it is refused. The legacy routines fail
    // because no legacy file is open.
    const Case cases[] = {
        {F_FileBinClose, {R(0)}, "Trying to close unopened file."},
        {F_FileBinRewrite, {R(32)}, "Trying to rewrite unopened file."},
        {F_FileBinSize, {R(-1)}, "File is not opened."},
        {F_FileTextClose, {R(32)}, "Trying to close text file that has not been opened."},
        {F_FileTextReadString, {R(0)}, "File is not opened for reading."},
        {F_FileTextWriteString, {R(1), S("x")}, "File not opened for writing."},
        {F_FileReadString, {}, "File not opened for reading."},
        {F_FileEof, {}, "File is not opened for reading."},
        {F_FileWriteString, {S("x")}, "File not opened for writing."},
        {F_FileOpenWrite, {R(1)}, "Error opening file for writing."},
    };
    for (const Case& c : cases) {
        // Several cases share nearly the same words, so each must produce its own report.
        consoles.output.text.clear();
        CallRoutine(c.routine, c.args);
        EXPECT_TRUE(Saw(c.report)) << c.report << "\n" << consoles.output.text;
    }
}

TEST_F(FileHandleBuiltins, TheLegacyFileStaysInsideTheFoldersAndReadsCrLfAsOneLineEnd)
{
    CallRoutine(F_FileOpenWrite, {S("legacy.txt")});
    CallRoutine(F_FileWriteString, {S("a b")});
    CallRoutine(F_FileWriteln, {});
    CallRoutine(F_FileWriteReal, {R(2.5)});
    CallRoutine(F_FileWriteln, {});
    CallRoutine(F_FileClose, {});
    // A legacy number is set right-aligned in ten characters with four decimals: four spaces and
    // "2.5000". A text is written without any padding.
    EXPECT_EQ(test::ReadFile(roots.save + "legacy.txt"), "a b\r\n    2.5000\r\n");

    CallRoutine(F_FileOpenRead, {S("legacy.txt")});
    EXPECT_EQ(Text(F_FileReadString, {}), "a b");
    // The read skips the spaces in front of the number and leaves the line end for the next call.
    EXPECT_EQ(Real(F_FileReadReal, {}), 2.5);
    // The file holds CR LF here, but the legacy read gives back a single line feed.
    EXPECT_EQ(Text(F_FileReadln, {}), "\n");
    EXPECT_EQ(Real(F_FileEof, {}), 1);
    CallRoutine(F_FileClose, {});

    // Appending to a game-folder file goes to a copy in the save folder.
    Write(roots.game + "g.txt", "g\r\n");
    CallRoutine(F_FileOpenAppend, {S("g.txt")});
    CallRoutine(F_FileWriteString, {S("h")});
    CallRoutine(F_FileClose, {});
    EXPECT_EQ(test::ReadFile(roots.save + "g.txt"), "g\r\nh");
    EXPECT_EQ(test::ReadFile(roots.game + "g.txt"), "g\r\n");

    // A name outside the folders opens no stream: its writes go nowhere.
    std::string outside = fs::path(roots.work).parent_path().parent_path().string() + "/escape.txt";
    // A full path that leaves the folders; the relative name further down tries the same with
    // dots, this time for appending.
    CallRoutine(F_FileOpenWrite, {S(outside.c_str())});
    CallRoutine(F_FileWriteString, {S("x")});
    CallRoutine(F_FileClose, {});
    CallRoutine(F_FileOpenAppend, {S("../escape.txt")});
    CallRoutine(F_FileWriteString, {S("x")});
    CallRoutine(F_FileClose, {});
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists(roots.work + "../escape.txt"));

    // A long line comes in pieces of 1024 characters.
    Write(roots.save + "long.txt", std::string(1500, 'z') + "\r\nend");
    CallRoutine(F_FileOpenRead, {S("long.txt")});
    EXPECT_EQ(Text(F_FileReadString, {}).size(), 1024u);
    // 1500 characters make one piece of 1024 and one of 476. The second read reaches the line end
    // and steps over it, so the third starts at "end". The file_text_* reads stop in front of the
    // line end instead.
    EXPECT_EQ(Text(F_FileReadString, {}).size(), 476u);
    EXPECT_EQ(Text(F_FileReadString, {}), "end");
    EXPECT_EQ(Real(F_FileEof, {}), 1);
}

} // namespace
