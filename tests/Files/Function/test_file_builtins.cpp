// The file, folder, search and file-name built-ins on real folders: what
// they find in the save and game folders, what they change (only the save
// folder), and what they refuse.
#include "Files/Function/Function_File.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test::CallRoutine;
using test::R;
using test::S;

// The tests call built-in routines through CallRoutine against real folders, then compare the
// answer and what is left on disk. Files are put down with full paths under one of the roots,
// while the routines get the names a script would give. Real and Text unwrap one answer, and Find
// runs a search to its end. The search and RunSettings outlive a single test, so the fixture
// closes the one and restores the other afterwards. The constants are attribute bits, held as
// doubles like the other numeric arguments.
constexpr double FA_READONLY = 1;
constexpr double FA_HIDDEN = 2;
constexpr double FA_DIRECTORY = 16;
constexpr double FA_ARCHIVE = 32;

class FileBuiltins : public testing::Test
{
protected:
    // The copy has to be taken before the two flags are set, or TearDown would put the changed
    // settings back.
    void SetUp() override
    {
        saved = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
    }
    // A test that stops halfway may leave a search open, so it is closed here. The fixture's
    // members are destroyed after TearDown, so the folders and captures still exist during this
    // call.
    void TearDown() override
    {
        CallRoutine(F_FileFindClose, {});
        RunSettings = saved;
    }

    // Takes a full path, not a script name. Parent folders are made first, so a test can name a
    // nested file in one step.
    void Write(const std::string& path, const std::string& bytes)
    {
        fs::create_directories(fs::path(path).parent_path());
        test::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }

    double Real(BuiltinRoutine routine, std::vector<ScriptValue> args) { return CallRoutine(routine, args).Real(); }
    // An answer that holds no text turns into "<null>", which keeps it apart from the empty string
    // that several of these routines give as a real answer.
    std::string Text(BuiltinRoutine routine, std::vector<ScriptValue> args)
    {
        return CallRoutine(routine, args).Text().value_or("<null>");
    }

    /// Every name of a search, in order.
    std::vector<std::string> Find(const char* mask, double attributes)
    {
        std::vector<std::string> names;
        // The first name comes from file_find_first and the later ones from file_find_next; an
        // empty name ends the list, even when it is the very first answer.
        for (std::string name = Text(F_FileFindFirst, {S(mask), R(attributes)}); !name.empty();
             name = Text(F_FileFindNext, {}))
            names.push_back(name);
        // The loop has already taken one empty answer. Asking again checks that a finished search
        // stays finished and does not start over.
        EXPECT_EQ(Text(F_FileFindNext, {}), "") << "after the last name";
        return names;
    }

    RunSettingsRecord saved;
    // The folder strings end in a slash, so names are appended to them directly.
    test::FileRoots roots;
    test::RunErrorCapture errors;
    // The text gathers over the whole test, so the checks look for a line within it instead of
    // comparing all of it.
    test::ConsoleCapture consoles;
};

// The answers differ by routine: exists, delete and rename give 1 for success and 0 for failure,
// while copy gives 0 for success and -1 for failure.
TEST_F(FileBuiltins, FilesAreFoundInBothFoldersButChangedOnlyInTheSaveFolder)
{
    Write(roots.game + "game.txt", "g");
    Write(roots.save + "save.txt", "s");
    EXPECT_EQ(Real(F_FileExists, {S("game.txt")}), 1);
    EXPECT_EQ(Real(F_FileExists, {S("save.txt")}), 1);
    EXPECT_EQ(Real(F_FileExists, {S("none.txt")}), 0);
    // A number in place of a name is answered like a missing file.
    EXPECT_EQ(Real(F_FileExists, {R(1)}), 0);
    // Names are UTF-8 all the way to the file system.
    Write(roots.game + "donn\xC3\xA9"
                       "es/\xC3\xA9t\xC3\xA9.txt",
          "u");
    // The backslash finds the file written with a slash. The literal is split before "es" because
    // e is a hex digit and would otherwise be taken into the \xA9 escape.
    EXPECT_EQ(Real(F_FileExists, {S("donn\xC3\xA9"
                                    "es\\\xC3\xA9t\xC3\xA9.txt")}),
              1);
    EXPECT_EQ(Real(F_FileCopy, {S("donn\xC3\xA9"
                                  "es/\xC3\xA9t\xC3\xA9.txt"),
                                S("\xE2\x82\xAC.txt")}),
              0);
    EXPECT_EQ(test::ReadFile(roots.save + "\xE2\x82\xAC.txt"), "u");

    EXPECT_EQ(Real(F_FileDelete, {S("game.txt")}), 0);
    EXPECT_TRUE(fs::exists(roots.game + "game.txt"));

    // The folder "copies" does not exist yet, so the copy has to make it in the save folder.
    EXPECT_EQ(Real(F_FileCopy, {S("game.txt"), S("copies/game2.txt")}), 0);
    EXPECT_EQ(test::ReadFile(roots.save + "copies/game2.txt"), "g");
    EXPECT_EQ(Real(F_FileCopy, {S("none.txt"), S("x.txt")}), -1);
    EXPECT_NE(consoles.debug.text.find("Unable to open source file none.txt\n"), std::string::npos);
    EXPECT_EQ(Real(F_FileCopy, {S("save.txt"), S("/etc/x.txt")}), -1);
    EXPECT_NE(consoles.debug.text.find("Unable to open destination file /etc/x.txt\n"), std::string::npos);

    EXPECT_EQ(Real(F_FileRename, {S("game.txt"), S("moved.txt")}), 0) << "the game folder is not renamed in";
    // The refused rename must leave its source alone: the next line renames the same save.txt and
    // expects success.
    EXPECT_EQ(Real(F_FileRename, {S("save.txt"), S("../stolen.txt")}), 0);
    EXPECT_EQ(Real(F_FileRename, {S("save.txt"), S("renamed.txt")}), 1);
    EXPECT_EQ(test::ReadFile(roots.save + "renamed.txt"), "s");
    EXPECT_EQ(Real(F_FileDelete, {S("renamed.txt")}), 1);
    EXPECT_FALSE(fs::exists(roots.save + "renamed.txt"));

    // A folder is no file to delete.
    fs::create_directories(roots.save + "folder");
    EXPECT_EQ(Real(F_FileDelete, {S("folder")}), 0);
    EXPECT_TRUE(fs::exists(roots.save + "folder"));
}

TEST_F(FileBuiltins, FoldersAreMadeNestedAndTestedInBothFolders)
{
    // One call makes three levels, with both kinds of separator in the same name.
    EXPECT_EQ(Real(F_DirectoryCreate, {S("a/b\\c")}), 1);
    EXPECT_TRUE(fs::is_directory(roots.save + "a/b/c"));
    EXPECT_EQ(Real(F_DirectoryCreate, {S("a/b/c")}), 1) << "an existing folder";
    EXPECT_EQ(Real(F_DirectoryCreate, {S("/etc/made")}), 0);
    EXPECT_EQ(Real(F_DirectoryCreate, {S("../made")}), 0);
    EXPECT_FALSE(fs::exists(roots.work + "../made"));

    // This folder is in the game folder and a/b is in the save folder, so the two checks below
    // cover one root each.
    fs::create_directories(roots.game + "levels");
    EXPECT_EQ(Real(F_DirectoryExists, {S("levels")}), 1);
    EXPECT_EQ(Real(F_DirectoryExists, {S("a/b")}), 1);
    EXPECT_EQ(Real(F_DirectoryExists, {S("nothing")}), 0);
}

// directory_destroy removes what it names inside the save folder, and
// nothing else: not the save folder itself, not what lies outside, not
// what a link inside points at.
TEST_F(FileBuiltins, DestroyingAFolderNeverReachesOutsideTheSaveFolder)
{
    // The files hold different letters, so the reads after the loop would show a file that was
    // emptied or replaced as well as one that was removed.
    Write(roots.save + "settings.ini", "keep");
    Write(roots.work + "victim/file.txt", "w");
    Write(roots.game + "data/level.txt", "g");
    // With a slash at the end, the first parent_path drops just the slash and the second goes up a
    // level: "/t/work/" gives "/t/work", then "/t".
    std::string outside = fs::path(roots.work).parent_path().parent_path().string() + "/outside/";
    Write(outside + "precious.txt", "p");
    fs::create_directory_symlink(outside, roots.save + "link");
    fs::create_directories(roots.save + "real");
    // This link sits inside a real folder, so "real/inner" reaches it through a path whose first
    // part is an ordinary folder.
    fs::create_directory_symlink(outside, roots.save + "real/inner");

    // The empty name and the dots stand for the save folder itself or its parent. "link/" matters
    // beside "link" because a trailing slash makes the file system follow a link. "victim" exists
    // under the work folder, not in the save folder.
    for (const char* name :
         {"", ".", "./", "..", "../outside", "/etc", "link", "link/", "real/inner", "../save", "victim"}) {
        SCOPED_TRACE(name);
        CallRoutine(F_DirectoryDestroy, {S(name)});
    }
    CallRoutine(F_DirectoryDestroy, {R(0)});
    EXPECT_EQ(test::ReadFile(roots.save + "settings.ini"), "keep");
    EXPECT_EQ(test::ReadFile(roots.work + "victim/file.txt"), "w");
    EXPECT_EQ(test::ReadFile(roots.game + "data/level.txt"), "g");
    EXPECT_EQ(test::ReadFile(outside + "precious.txt"), "p");

    // A folder of the save folder goes with what it holds, read-only files
    // and folders and links included (the links, not what they point at).
    Write(roots.save + "old/deep/er/file.txt", "f");
    fs::permissions(roots.save + "old/deep/er/file.txt", fs::perms::owner_read);
    // On POSIX systems an ordinary user cannot remove entries from a folder without write
    // permission, so the file inside goes only if that permission is given back first. The bit is
    // taken away last, since the file had to be written before.
    fs::permissions(roots.save + "old/deep/er", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory_symlink(outside, roots.save + "old/way_out");
    CallRoutine(F_DirectoryDestroy, {S("old")});
    EXPECT_FALSE(fs::exists(roots.save + "old"));
    CallRoutine(F_DirectoryDestroy, {S("real")});
    EXPECT_FALSE(fs::exists(roots.save + "real"));
    EXPECT_EQ(test::ReadFile(outside + "precious.txt"), "p");
    EXPECT_TRUE(fs::exists(roots.save + "settings.ini"));
    // This folder lies above the work folder, so the test clears it itself, after the last read of
    // precious.txt.
    fs::remove_all(outside);
}

TEST_F(FileBuiltins, ASearchListsEachNameOnceAndFoldersOnlyWhenAsked)
{
    Write(roots.save + "a.txt", "");
    Write(roots.save + "b.txt", "");
    // b.txt is in both folders and must still be listed once.
    Write(roots.game + "b.txt", "");
    Write(roots.game + "c.txt", "");
    Write(roots.game + "readme", "");
    Write(roots.save + ".hidden.txt", "");
    // A folder whose name fits the *.txt mask, to show that the attribute decides whether it is
    // listed, not the name.
    fs::create_directories(roots.save + "dir.txt");
    fs::create_directories(roots.game + "levels");
    Write(roots.game + "locked.txt", "");
    fs::permissions(roots.game + "locked.txt", fs::perms::owner_read);

    using Names = std::vector<std::string>;
    // Names of the save folder come first in sorted order, then those the game folder adds. Hidden
    // and read-only files are listed even though the attributes are 0.
    EXPECT_EQ(Find("*.txt", 0), (Names{".hidden.txt", "a.txt", "b.txt", "c.txt", "locked.txt"}));
    // dir.txt stands before c.txt because the save folder is listed in full before the game
    // folder.
    EXPECT_EQ(Find("*.txt", FA_DIRECTORY), (Names{".hidden.txt", "a.txt", "b.txt", "dir.txt", "c.txt", "locked.txt"}));
    EXPECT_EQ(Find("*", FA_DIRECTORY),
              (Names{".hidden.txt", "a.txt", "b.txt", "dir.txt", "c.txt", "levels", "locked.txt", "readme"}));
    EXPECT_EQ(Find("?.txt", 0), (Names{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(Find("readme.*", 0), (Names{"readme"})) << "a mask's \".*\" also finds names without one";
    // The read-only and hidden bits narrow the list to files that have them, while the directory
    // bit above adds folders to it.
    EXPECT_EQ(Find("*", FA_READONLY), (Names{"locked.txt"}));
    EXPECT_EQ(Find("*", FA_HIDDEN), (Names{".hidden.txt"}));
    // The archive bit does not narrow the list: the same five files are found as with 0.
    EXPECT_EQ(Find("*.txt", FA_ARCHIVE).size(), 5u);
    EXPECT_EQ(Find("*.bin", FA_DIRECTORY), Names{});
    EXPECT_EQ(Find("../*", FA_DIRECTORY), Names{}) << "nothing outside the folders";

    // file_find_next without a search, and after file_find_close.
    EXPECT_EQ(Text(F_FileFindFirst, {S("a.txt"), R(0)}), "a.txt");
    CallRoutine(F_FileFindClose, {});
    EXPECT_EQ(Text(F_FileFindNext, {}), "");

    EXPECT_EQ(Real(F_FileAttributes, {S("locked.txt"), R(FA_READONLY)}), 1);
    EXPECT_EQ(Real(F_FileAttributes, {S("a.txt"), R(FA_READONLY)}), 0);
    EXPECT_EQ(Real(F_FileAttributes, {S("levels"), R(FA_DIRECTORY)}), 1);
    EXPECT_EQ(Real(F_FileAttributes, {S("a.txt"), R(0)}), 1) << "0 asks only whether it exists";
    EXPECT_EQ(Real(F_FileAttributes, {S("none"), R(0)}), 0);
}

TEST_F(FileBuiltins, FileNamesAreTakenApart)
{
    struct Case
    {
        const char* name;
        const char* extension;
        const char* changed;
    };
    // The name is cut at its last dot and the extension is added as given, so "report.txt" with
    // "bak" gives "reportbak". A dot is put in only when the name has none and the extension is
    // not empty and brings none: "report" with "bak" gives "report.bak".
    const Case changes[] = {
        {"report.txt", ".bak", "report.bak"},       {"report", "bak", "report.bak"}, {"report.txt", "bak", "reportbak"},
        {"report", ".bak", "report.bak"},           {"report", "", "report"},        {"a.b.c", ".d", "a.b.d"},
        {"dir\\file.txt", ".png", "dir\\file.png"},
    };
    for (const Case& c : changes)
        EXPECT_EQ(Text(F_FilenameChangeExt, {S(c.name), S(c.extension)}), c.changed) << c.name << " " << c.extension;
    EXPECT_EQ(Text(F_FilenameChangeExt, {S("report"), R(1)}), "");

    EXPECT_EQ(Text(F_FilenameName, {S("C:\\dir\\file.txt")}), "file.txt");
    // The extension starts at the last dot and keeps it, so ".tar" is left out.
    EXPECT_EQ(Text(F_FilenameExt, {S("dir/file.tar.gz")}), ".gz");
    EXPECT_EQ(Text(F_FilenameDrive, {S("C:\\dir\\file.txt")}), "C:");
    EXPECT_EQ(Text(F_FilenameDrive, {S("/dir/file.txt")}), "");
    // The path keeps its last separator and the dir drops it; both leave backslashes as they were
    // written.
    EXPECT_EQ(Text(F_FilenamePath, {S("dir\\sub\\file.txt")}), "dir\\sub\\");
    EXPECT_EQ(Text(F_FilenameDir, {S("dir\\sub\\file.txt")}), "dir\\sub");
    EXPECT_EQ(Text(F_FilenamePath, {S("dir/file.txt")}), "dir/");

    // A bare name is looked up: the save folder first.
    Write(roots.save + "saved.txt", "");
    Write(roots.game + "shipped.txt", "");
    EXPECT_EQ(Text(F_FilenamePath, {S("saved.txt")}), roots.save);
    // The expected text is the game folder without its closing slash, as a dir has none.
    EXPECT_EQ(Text(F_FilenameDir, {S("shipped.txt")}), roots.game.substr(0, roots.game.size() - 1));
    EXPECT_EQ(Text(F_FilenamePath, {S("nowhere.txt")}), "");
    // This has to stand before the call with a number, which does write a report.
    EXPECT_EQ(consoles.output.text, "");

    CallRoutine(F_FilenamePath, {R(1)});
    EXPECT_NE(consoles.output.text.find("null string passed to filename_path"), std::string::npos);
}

} // namespace
