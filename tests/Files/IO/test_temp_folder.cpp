// The run's temporary folder: private, under $TMPDIR, read by
// temp_directory, and removed at the end without following links.
#include "Files/IO/IO_Program.h"
#include "Files/Variable/Variable_Builtin.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedEnvironment
{
public:
    // Keeps the name's pointer without copying the text, so the name must outlive the object; the
    // tests pass literals. m_had tells a variable that was unset from one that was empty.
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(TempFolder, IsMadeForThisUserAndRemovedWithoutFollowingLinks)
{
    test::TempDir base;
    test::TempDir elsewhere;
    test::WriteBytes(elsewhere.File("precious.txt"), {'p'});
    // Declared after the two folders, so it is destroyed first and TMPDIR is restored before they
    // go.
    ScopedEnvironment tmpdir("TMPDIR", base.Path().string());

    CreateTempFolder();
    ASSERT_NE(GetTempFolder(), nullptr);
    std::string folder = GetTempFolder();
    EXPECT_EQ(fs::path(folder).parent_path(), base.Path());
    // rfind with position 0 can match only at the start, so a result of 0 means that the name has
    // this prefix.
    EXPECT_EQ(fs::path(folder).filename().string().rfind("kv_ttt_", 0), 0u) << folder;
    EXPECT_TRUE(fs::is_directory(folder));
    // The mask leaves the nine access bits, which must be 0700: nothing for group or others.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_NE(BuiltinVariableServices.tempFolder, nullptr);
    EXPECT_STREQ(BuiltinVariableServices.tempFolder(), folder.c_str()) << "temp_directory reads it";

    // A second run gets a folder of its own.
    std::string first = folder;
    CreateTempFolder();
    std::string second = GetTempFolder();
    EXPECT_NE(second, first);
    DeleteTempFolder();
    EXPECT_FALSE(fs::exists(second));
    // The second call replaced the known path, so DeleteTempFolder removed only the second folder
    // and the first is left to the test.
    fs::remove_all(first);

    CreateTempFolder();
    folder = GetTempFolder();
    // A nested file and a link to an outside folder: removal must go down into sub, yet delete the
    // link itself and not what it points to.
    fs::create_directories(folder + "/sub");
    test::WriteBytes(folder + "/sub/file.txt", {'f'});
    fs::create_directory_symlink(elsewhere.Path(), folder + "/sub/link");
    DeleteTempFolder();
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(test::ReadFile(elsewhere.File("precious.txt")), "p");
    EXPECT_STREQ(GetTempFolder(), folder.c_str()) << "the path stays known";
    DeleteTempFolder(); // a second time: nothing left to do
}

TEST(TempFolder, AnUnusableTmpdirFallsBackToTheSystemFolder)
{
    // A relative path is not accepted as a base, so the folder is made under /tmp.
    ScopedEnvironment tmpdir("TMPDIR", "relative/not/a/base");
    CreateTempFolder();
    ASSERT_NE(GetTempFolder(), nullptr);
    std::string folder = GetTempFolder();
    EXPECT_EQ(folder.rfind("/tmp/kv_ttt_", 0), 0u) << folder;
    DeleteTempFolder();
    EXPECT_FALSE(fs::exists(folder));
}

} // namespace
