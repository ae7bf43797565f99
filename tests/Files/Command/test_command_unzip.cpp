// Unpacking zip archives made here with libzip, hostile ones included:
// nothing may land outside the target folder. (A system path among the
// hostile names points into /proc, where nothing can be created even if
// the refusal broke.)
#include "Files/Function/Function_File.h"
#include "Files/IO/IO_Unzip.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Entry
{
    std::string name; // a name ending in '/' is a folder
    std::string data;
};

// Writes the archive; false when libzip refused an entry.
bool MakeZip(const std::string& path, const std::vector<Entry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        return false;
    bool ok = true;
    for (const Entry& entry : entries) {
        if (!entry.name.empty() && entry.name.back() == '/') {
            ok = ok && zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
            continue;
        }
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        if (source == nullptr || zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            ok = false;
        }
    }
    return zip_close(archive) == 0 && ok;
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Sets the uncompressed size that the local and the central header of the
// entry `name` declare.
void DeclareSize(const std::string& path, const std::string& name, uint32_t size)
{
    std::vector<uint8_t> bytes = ReadBytes(path);
    auto patch = [&](const char* signature, size_t nameOffset, size_t sizeOffset) {
        for (size_t at = 0; at + nameOffset + name.size() <= bytes.size(); at++) {
            if (std::memcmp(&bytes[at], signature, 4) == 0 &&
                std::memcmp(&bytes[at + nameOffset], name.data(), name.size()) == 0)
                std::memcpy(&bytes[at + sizeOffset], &size, 4);
        }
    };
    patch("PK\x03\x04", 30, 22);
    patch("PK\x01\x02", 46, 24);
    test::WriteBytes(path, bytes);
}

// Every plain file under the folder, relative to it (links not followed).
std::set<std::string> FilesUnder(const fs::path& folder)
{
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

class Unzip : public testing::Test
{
protected:
    void TearDown() override { UnzipLimits = UnzipLimitsRecord{}; }

    std::string Archive() const { return dir.File("game.zip"); }
    std::string Target() const { return dir.File("save/target"); }

    test::TempDir dir;
    test::ConsoleCapture consoles;
};

TEST_F(Unzip, WritesEveryFileAndCountsFoldersToo)
{
    ASSERT_TRUE(MakeZip(Archive(), {{"levels/", ""}, {"levels/one.txt", "first"}, {"two.dat", "second\n"}}));
    EXPECT_EQ(Command_Unzip(Archive().c_str(), Target().c_str()), 3);
    EXPECT_EQ(test::ReadFile(Target() + "/levels/one.txt"), "first");
    EXPECT_EQ(test::ReadFile(Target() + "/two.dat"), "second\n");
    EXPECT_EQ(FilesUnder(dir.Path()),
              (std::set<std::string>{"game.zip", "save/target/levels/one.txt", "save/target/two.dat"}));
}

TEST_F(Unzip, EntriesAreReadByTheirExactName)
{
    ASSERT_TRUE(MakeZip(Archive(), {{"Readme.txt", "mixed case"}, {"README.TXT", "upper case"}}));
    EXPECT_EQ(Command_Unzip(Archive().c_str(), Target().c_str()), 2);
    EXPECT_EQ(test::ReadFile(Target() + "/Readme.txt"), "mixed case");
    EXPECT_EQ(test::ReadFile(Target() + "/README.TXT"), "upper case");
}

TEST_F(Unzip, NamesThatLeaveTheTargetAreRefused)
{
    std::string absolute = dir.File("escaped_absolute");
    ASSERT_TRUE(MakeZip(Archive(), {{"../x", "up"},
                                    {"a/../../y", "up twice"},
                                    {"sub/../z", "up and in"},
                                    {absolute, "absolute"},
                                    {"/proc/brimbolt_unzip_test", "system"},
                                    {"./kept.txt", "kept"}}));
    EXPECT_EQ(Command_Unzip(Archive().c_str(), Target().c_str()), 6);
    EXPECT_EQ(FilesUnder(dir.Path()), (std::set<std::string>{"game.zip", "save/target/kept.txt"}));
    EXPECT_FALSE(fs::exists("/proc/brimbolt_unzip_test"));
    EXPECT_NE(consoles.debug.text.find("UNZIP: Refused entry with an unsafe name: ../x\n"), std::string::npos);
    EXPECT_NE(consoles.debug.text.find("unsafe name: " + absolute), std::string::npos);
}

TEST_F(Unzip, ALinkInTheTargetIsNotFollowed)
{
    fs::create_directories(Target());
    fs::create_directories(dir.File("outside"));
    fs::create_directory_symlink(dir.File("outside"), Target() + "/link");
    std::ofstream(dir.File("outside/file.txt")) << "mine";
    fs::create_symlink(dir.File("outside/file.txt"), Target() + "/file.txt");
    ASSERT_TRUE(MakeZip(Archive(), {{"link/evil.txt", "evil"}, {"file.txt", "overwritten"}}));
    EXPECT_EQ(Command_Unzip(Archive().c_str(), Target().c_str()), 2);
    EXPECT_FALSE(fs::exists(dir.File("outside/evil.txt")));
    EXPECT_EQ(test::ReadFile(dir.File("outside/file.txt")), "mine");
    EXPECT_NE(consoles.debug.text.find("UNZIP: Failed to write compressed file entry :o\n"), std::string::npos);
}

TEST_F(Unzip, SizesAreCappedPerEntryAndPerArchive)
{
    std::string big(3 << 20, '\0'); // packs to a few kilobytes
    ASSERT_TRUE(MakeZip(Archive(), {{"small.txt", "ok"}, {"bomb.bin", big}, {"after.txt", "still read"}}));
    UnzipLimits.maxEntryBytes = 1 << 20;
    EXPECT_EQ(Command_Unzip(Archive().c_str(), Target().c_str()), 3);
    EXPECT_EQ(FilesUnder(Target()), (std::set<std::string>{"small.txt", "after.txt"}));
    EXPECT_NE(consoles.debug.text.find("UNZIP: Refused entry over the size limit: bomb.bin\n"), std::string::npos);

    fs::remove_all(Target());
    std::string kilobyte(1000, 'k');
    ASSERT_TRUE(MakeZip(Archive(), {{"a", kilobyte}, {"b", kilobyte}, {"c", kilobyte}, {"d", "1"}}));
    UnzipLimits.maxTotalBytes = 2500;
    EXPECT_EQ(Command_Unzip(Archive().c_str(), Target().c_str()), 4);
    EXPECT_EQ(FilesUnder(Target()), (std::set<std::string>{"a", "b", "d"}));
}

TEST_F(Unzip, AHugeDeclaredSizeIsRefusedBeforeAnythingIsRead)
{
    ASSERT_TRUE(MakeZip(Archive(), {{"liar.bin", "tiny"}, {"honest.txt", "fine"}}));
    DeclareSize(Archive(), "liar.bin", 0x7FFFFFF0u);
    EXPECT_EQ(Command_Unzip(Archive().c_str(), Target().c_str()), 2);
    EXPECT_EQ(FilesUnder(Target()), (std::set<std::string>{"honest.txt"}));
    EXPECT_NE(consoles.debug.text.find("liar.bin"), std::string::npos);
}

TEST_F(Unzip, ArchivesThatCannotBeOpenedAnswerZero)
{
    std::string missing = dir.File("missing.zip");
    EXPECT_EQ(Command_Unzip(missing.c_str(), Target().c_str()), 0);
    EXPECT_NE(consoles.debug.text.find("Unable to open " + missing + " for decompression\n"), std::string::npos);
    std::ofstream(dir.File("junk.zip")) << "not an archive";
    EXPECT_EQ(Command_Unzip(dir.File("junk.zip").c_str(), Target().c_str()), 0);
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(Unzip, ARefusedTargetWritesNothing)
{
    ASSERT_TRUE(MakeZip(Archive(), {{"one.txt", "1"}}));
    EXPECT_EQ(Command_Unzip(Archive().c_str(), ""), 1);
    EXPECT_EQ(FilesUnder(dir.Path()), (std::set<std::string>{"game.zip"}));
}

// zip_unzip reads the archive from the save area, else from the game's
// folder, and unpacks into a folder of the save area.
TEST(ZipUnzipBuiltin, UnpacksFromTheGameFolderIntoTheSaveArea)
{
    test::FileRoots roots;
    test::RunErrorCapture errors;
    ASSERT_TRUE(MakeZip(roots.game + "pack.zip", {{"levels/", ""}, {"levels/one.txt", "1"}, {"two.txt", "22"}}));

    ScriptValue args[] = {MakeString("pack.zip"), MakeString("unpacked")};
    ScriptValue result;
    F_ZipUnzip(&result, nullptr, nullptr, 2, args);
    EXPECT_EQ(result.real, 3.0);
    EXPECT_EQ(FilesUnder(roots.save + "unpacked"), (std::set<std::string>{"levels/one.txt", "two.txt"}));
    EXPECT_FALSE(fs::exists(roots.game + "unpacked")) << "the game's folder is never written";

    ASSERT_TRUE(MakeZip(roots.save + "pack.zip", {{"mine.txt", "m"}}));
    F_ZipUnzip(&result, nullptr, nullptr, 2, args);
    EXPECT_EQ(result.real, 1.0) << "the save area's archive comes first";
    EXPECT_TRUE(fs::exists(roots.save + "unpacked/mine.txt"));
    for (ScriptValue& arg : args)
        ReleaseValue(&arg);
    EXPECT_FALSE(errors.Saw("ERROR"));
}

TEST(ZipUnzipBuiltin, WrongArgumentsAnswerZeroWithAnError)
{
    test::FileRoots roots;
    test::RunErrorCapture errors;
    ASSERT_TRUE(MakeZip(roots.save + "pack.zip", {{"one.txt", "1"}}));
    ScriptValue result;

    ScriptValue one[] = {MakeString("pack.zip")};
    F_ZipUnzip(&result, nullptr, nullptr, 1, one);
    EXPECT_EQ(result.real, 0.0);
    EXPECT_TRUE(errors.Saw("Wrong number of arguments to function or script."));

    errors.Clear();
    ScriptValue mixed[] = {MakeString("pack.zip"), MakeReal(4)};
    F_ZipUnzip(&result, nullptr, nullptr, 2, mixed);
    EXPECT_EQ(result.real, 0.0);
    EXPECT_TRUE(errors.Saw("Wrong type of arguments to zip_unzip()"));
    ReleaseValue(&one[0]);
    ReleaseValue(&mixed[0]);
    EXPECT_EQ(FilesUnder(roots.save), (std::set<std::string>{"pack.zip"}));
}

} // namespace
