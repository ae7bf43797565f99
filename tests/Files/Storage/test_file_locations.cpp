// Where file names resolve: read from the game's folder, written into the
// save folder, anything else only when whitelisted; the whole-file
// routines and the folder helpers on top.
#include "Files/Storage/Storage_LoadSave.h"

#include "Platform/MemoryManager.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

using test::WriteFile;

// Only part of each console message is matched here, so the tests don't depend on what the console
// prints after it.
const char REFUSAL[] = "Error! not allowing save with filename";
const char REDIRECT[] = "Warning! Save location - redirected to:";

TEST(FileLocations, NamesMapIntoTheGameFolderForReadingAndTheSaveFolderForWriting)
{
    test::FileRoots roots;
    // The folder strings end in a slash, so the first parent_path only drops that slash and the
    // second one climbs. The result is the full spelling of "../elsewhere.txt" as seen from the
    // work folder.
    std::string outside = fs::path(roots.work).parent_path().parent_path().string() + "/elsewhere.txt";
    struct Case
    {
        // An empty read or write means that the mapping must refuse the name in that direction.
        std::string name, read, write;
    };
    // The work folder is the current folder. A full path inside it is cut down to its relative
    // part and put under the game or save folder, so work + "w.txt" reads from game + "w.txt". A
    // full game path is likewise written into the save folder, while a full save path can't be
    // read through the bundle mapping.
    const Case cases[] = {
        {"settings.ini", roots.game + "settings.ini", roots.save + "settings.ini"},
        {"data\\level1.txt", roots.game + "data/level1.txt", roots.save + "data/level1.txt"},
        {"./a/../b.txt", roots.game + "b.txt", roots.save + "b.txt"},
        {roots.work + "w.txt", roots.game + "w.txt", roots.save + "w.txt"},
        {roots.game + "g.txt", roots.game + "g.txt", roots.save + "g.txt"},
        {"../game/g.txt", roots.game + "g.txt", roots.save + "g.txt"},
        {roots.save + "s.txt", "", roots.save + "s.txt"},
        {"../elsewhere.txt", "", ""},
        {outside, "", ""},
        {"/etc/passwd", "", ""},
        {"", "", ""},
        // ".." is settled before any root is tested, and never climbs out.
        {"a/../../../x.txt", "", ""},
        {"..\\..\\x.txt", "", ""},
        {roots.game + "../outside.txt", "", ""},
        {roots.save + "..\\outside.txt", "", ""},
        {roots.save + "sub/../s.txt", "", roots.save + "s.txt"},
        {roots.work + "./deep/../../work/w.txt", roots.game + "w.txt", roots.save + "w.txt"},
        // A folder whose name only begins like a root's is not inside it.
        {roots.game.substr(0, roots.game.size() - 1) + "2/g.txt", "", ""},
        {roots.save.substr(0, roots.save.size() - 1) + "-old/s.txt", "", ""},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps one case's refusal message from counting in the next.
        test::ConsoleCapture consoles;
        EXPECT_EQ(MapBundlePath(c.name.c_str()), c.read) << c.name;
        EXPECT_EQ(MapSavePath(c.name.c_str()), c.write) << c.name;
        // The empty name is turned away silently; other names refused for writing must leave a
        // message. A refusal for reading alone, as with save + "s.txt", must not print it.
        bool refused = c.write.empty() && !c.name.empty();
        EXPECT_EQ(consoles.debug.text.find(REFUSAL) != std::string::npos, refused) << c.name;
        // Moving a work folder path into the save folder is silent here; the redirect message
        // belongs to whitelisted names, tested further down.
        EXPECT_EQ(consoles.debug.text.find(REDIRECT), std::string::npos) << c.name;
    }
    EXPECT_EQ(MapBundlePath(nullptr), "");
    EXPECT_EQ(MapSavePath(nullptr), "");
}

TEST(FileLocations, APathInsideTheSaveFolderWritesToItselfWhenTheSaveFolderIsUnderTheCurrentFolder)
{
    test::FileRoots roots;
    // The save folder now lies inside the current folder, so its paths match both roots. If the
    // current folder were matched first, the save folder's own name would stay in the relative
    // part and the file would land in a second folder of that name inside the save folder.
    fs::current_path(fs::path(roots.save).parent_path().parent_path()); // the save folder's parent
    EXPECT_EQ(MapSavePath((roots.save + "scores.dat").c_str()), roots.save + "scores.dat");
    EXPECT_EQ(MapSavePath("scores.dat"), roots.save + "scores.dat");
}

TEST(FileLocations, TheCurrentFolderIsMatchedAsAWholeFolder)
{
    test::FileRoots roots;
    // Dropping the slash from the work folder's name and adding "-other" gives a sibling that
    // shares its leading characters. A plain text prefix test would accept it and leave
    // "-other/x.txt" as the relative part.
    std::string sibling = fs::path(roots.work).parent_path().string() + "-other/x.txt"; // ".../work-other/x.txt"
    test::ConsoleCapture consoles;
    EXPECT_EQ(MapBundlePath(sibling.c_str()), "");
    EXPECT_EQ(MapSavePath(sibling.c_str()), "");
}

TEST(FileLocations, WhitelistedPathsPassOutsideTheRoots)
{
    test::FileRoots roots;
    test::ConsoleCapture consoles;
    const char picked[] = "/media/usb/Picked.sav";
    // Refused before it is listed, which shows that the later success comes from the whitelist.
    // The refusal message is then cleared so that the check for an empty console covers only the
    // listed calls.
    EXPECT_EQ(MapSavePath(picked), "");
    consoles.debug.text.clear();

    // Reading and writing have separate lists, so the name goes into both. The last argument false
    // lists this one exact name; true, as used below, lists a prefix.
    PathList_Add(PathWhitelist.WritePathList, picked, false);
    PathList_Add(PathWhitelist.ReadPathList, picked, false);
    EXPECT_EQ(MapSavePath(picked), picked);
    EXPECT_EQ(MapBundlePath(picked), picked);
    EXPECT_EQ(consoles.debug.text, "") << "a picked file is written without a message";
    EXPECT_EQ(MapSavePath("/media/usb/picked.sav"), "") << "another spelling is another file here";

    std::string inWork = roots.work + "listed.txt";
    PathList_Add(PathWhitelist.WritePathList, inWork.c_str(), false);
    consoles.debug.text.clear();
    // Being listed doesn't let a path stay in the current folder: it is still moved into the save
    // folder, but now with a message. The whole console text is compared, so nothing else may be
    // printed.
    EXPECT_EQ(MapSavePath(inWork.c_str()), roots.save + "listed.txt");
    EXPECT_EQ(consoles.debug.text, std::string(REDIRECT) + " '" + roots.save + "listed.txt'\n");

    PathList_Add(PathWhitelist.WritePathList, "/var/tmp/group/", true);
    EXPECT_TRUE(PathList_MatchesPrefix(PathWhitelist.WritePathList, "/var/tmp/group/a/b"));
    // The picked file is in the same list, but as an exact name, so the prefix test must pass over
    // it.
    EXPECT_FALSE(PathList_MatchesPrefix(PathWhitelist.WritePathList, picked));
    EXPECT_EQ(MapSavePath("/var/tmp/group/a.bin"), "/var/tmp/group/a.bin");
}

TEST(FileLocations, MappedPathsLongerThanTheRoomAreRefused)
{
    test::FileRoots roots;
    test::ConsoleCapture consoles;
    // The name alone already fills PATH_ROOM_SMALL characters, so it can't fit once a folder is
    // put in front.
    std::string longName(PATH_ROOM_SMALL, 'n');
    EXPECT_EQ(MapBundlePath(longName.c_str(), PATH_ROOM_SMALL), "");
    EXPECT_EQ(MapSavePath(longName.c_str(), PATH_ROOM_SMALL), "");
    EXPECT_NE(consoles.debug.text.find(REFUSAL), std::string::npos);
    // The same name passes with the default room, so the refusals above were about length and not
    // about the name itself.
    EXPECT_EQ(MapSavePath(longName.c_str()), roots.save + longName);
}

TEST(FileLocations, ExistenceTestsAndLoadsLookInTheirOwnPlace)
{
    test::FileRoots roots;
    // Each file exists under one root only, so a lookup in the wrong folder would change a result.
    WriteFile(roots.game + "only-game.txt", "g");
    WriteFile(roots.save + "only-save.txt", "s");
    WriteFile(roots.save + "empty.txt", "");
    fs::create_directories(roots.save + "folder");

    EXPECT_TRUE(ExistsInBundle("only-game.txt"));
    EXPECT_FALSE(ExistsInSaveArea("only-game.txt"));
    EXPECT_TRUE(ExistsInSaveArea("only-save.txt"));
    EXPECT_FALSE(ExistsInBundle("only-save.txt"));
    EXPECT_FALSE(ExistsInSaveArea("folder")) << "a folder is no file";

    int32_t size = -1;
    // The caller owns the returned block and must release it with FreeMemory. Size starts at -1,
    // so the 1 checked below must have been written by the load.
    uint8_t* bytes = LoadFromBundle("only-game.txt", &size);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(bytes[0], 'g');
    FreeMemory(bytes);

    bytes = LoadFromSaveArea("empty.txt", &size);
    ASSERT_NE(bytes, nullptr) << "an empty file loads";
    EXPECT_EQ(size, 0);
    // The one-byte block keeps the pointer non-null, so callers can tell an empty file from a
    // missing one; the reported size stays 0.
    EXPECT_EQ(MemoryManager::GetSize(bytes), 1u) << "as a one-byte block";
    FreeMemory(bytes);

    EXPECT_EQ(LoadFromSaveArea("missing.txt", &size), nullptr);
    // Reading /dev/zero never reaches an end, so a load that tried to read it whole would not
    // finish.
    EXPECT_EQ(LoadWholeFile("/dev/zero", &size), nullptr) << "devices are not files";
    test::ConsoleCapture consoles;
    EXPECT_EQ(LoadFromSaveArea("/etc/hostname", &size), nullptr) << "outside the save area";
}

TEST(FileLocations, SaveWholeFileReplacesTheFileInOneStep)
{
    test::FileRoots roots;
    // The save has to make the missing folders deep and er itself.
    ASSERT_TRUE(SaveWholeFile("deep/er/scores.dat", "first", 5));
    EXPECT_EQ(test::ReadFile(roots.save + "deep/er/scores.dat"), "first");
    // The second text is shorter on purpose: writing over the old bytes without cutting the file
    // would leave "2ndst".
    ASSERT_TRUE(SaveWholeFile("deep/er/scores.dat", "2nd", 3));
    EXPECT_EQ(test::ReadFile(roots.save + "deep/er/scores.dat"), "2nd");
    // A null pointer is accepted with size 0 and still makes an empty file.
    ASSERT_TRUE(SaveWholeFile("none.dat", nullptr, 0));
    EXPECT_EQ(test::ReadFile(roots.save + "none.dat"), "");

    fs::create_directories(roots.save + "taken");
    EXPECT_FALSE(SaveWholeFile("taken", "x", 1)) << "a folder stands there";
    test::ConsoleCapture consoles;
    EXPECT_FALSE(SaveWholeFile("/proc/brimbolt.dat", "x", 1));
    // Gathered after the failed saves too, so a temporary file left by either outcome would show
    // up. Folders such as "taken" are skipped, and the set makes the order of the directory walk
    // irrelevant.
    std::set<std::string> leftovers;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(roots.save))
        if (entry.is_regular_file())
            leftovers.insert(fs::relative(entry.path(), roots.save).string());
    EXPECT_EQ(leftovers, (std::set<std::string>{"deep/er/scores.dat", "none.dat"})) << "no temporary files stay";
}

TEST(FileLocations, FileNameParts)
{
    struct Case
    {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
        const char* drive;
    };
    // A backslash takes precedence as separator: "a\b/c" splits into "a" and "b/c" although a
    // slash comes later. The extension starts at the last dot of the name, so "level.one.txt"
    // gives ".txt" and the dot in "dir.d" doesn't count. "/top" and "plain" both give an empty
    // folder.
    const Case cases[] = {
        {"C:\\games\\level.one.txt", "C:\\games", "level.one.txt", ".txt", "C:"},
        {"/home/u/data/x.ini", "/home/u/data", "x.ini", ".ini", ""},
        {"a\\b/c", "a", "b/c", "", ""},
        {"/top", "", "top", "", ""},
        {"plain", "", "plain", "", ""},
        {"dir.d/file", "dir.d", "file", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilenameDir(c.path), c.dir) << c.path;
        EXPECT_EQ(FilenameName(c.path), c.name) << c.path;
        EXPECT_EQ(FilenameExt(c.path), c.ext) << c.path;
        EXPECT_EQ(FilenameDrive(c.path), c.drive) << c.path;
    }
    // The literal is split because a hex escape takes in as many hex digits as follow, and b and c
    // are hex digits.
    const char text[] = "a\xC3\xA9"
                        "b\xC3\xA9"
                        "c";
    // The search is by code point, not by byte: 0xE9 is stored as C3 A9. With a at 0, the first
    // pair at 1 and b at 3, the last match starts at 4.
    EXPECT_EQ(FindLastChar(text, 0xE9), text + 4);
    EXPECT_EQ(FindLastChar(text, 'z'), nullptr);
    std::string trailing = "C:\\dir\\";
    RemoveTrailingBackslash(trailing);
    EXPECT_EQ(trailing, "C:\\dir");
    // A lone backslash is kept, so the name never becomes empty.
    std::string single = "\\";
    RemoveTrailingBackslash(single);
    EXPECT_EQ(single, "\\");
    EXPECT_TRUE(IsDotEntry(".."));
    EXPECT_FALSE(IsDotEntry("...") || IsDotEntry(".hidden"));
}

TEST(FileLocations, FoldersAreMadeAndDeletedWithoutFollowingLinks)
{
    test::TempDir dir;
    std::string deep = dir.File("a/b/c");
    EXPECT_TRUE(CreateDirectoryRecursive(deep.c_str()));
    EXPECT_TRUE(DirectoryExists(deep.c_str()));
    EXPECT_TRUE(CreateDirectoryRecursive((deep + "/").c_str())) << "an existing folder";
    EXPECT_FALSE(CreateDirectoryRecursive(""));
    // Only the folder part is made; the last name must not become a folder itself.
    CreateDirectoryForFile(dir.File("x/y/file.txt").c_str());
    EXPECT_TRUE(DirectoryExists(dir.File("x/y").c_str()));
    EXPECT_FALSE(DirectoryExists(dir.File("x/y/file.txt").c_str()));

    // This folder lies outside the tree to be deleted and is reached from it only through the
    // link, so its file shows whether the deletion went through the link.
    std::string keep = dir.File("keep");
    fs::create_directories(keep);
    WriteFile(keep + "/precious.txt", "p");
    WriteFile(dir.File("a/b/file.txt"), "f");
    fs::create_directory_symlink(keep, dir.File("a/b/link"));
    EXPECT_TRUE(FileExists(dir.File("a/b/file.txt").c_str()));
    EXPECT_FALSE(FileExists(dir.File("a/b").c_str()));
    // The result is masked because other attribute bits may be set as well. A missing path gives
    // 0.
    EXPECT_EQ(FileAttributesOf(dir.File("a/b").c_str()) & FILE_ATTRIBUTE_FOLDER, FILE_ATTRIBUTE_FOLDER);
    EXPECT_EQ(FileAttributesOf(dir.File("a/b/file.txt").c_str()) & FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(FileAttributesOf(dir.File("missing").c_str()), 0u);

    // Must come before the whole tree goes, since the link is removed with it.
    EXPECT_FALSE(DeleteDirectoryTree(dir.File("a/b/link").c_str())) << "a link is no folder to empty";
    EXPECT_TRUE(DeleteDirectoryTree(dir.File("a").c_str()));
    EXPECT_FALSE(fs::exists(dir.File("a")));
    EXPECT_EQ(test::ReadFile(keep + "/precious.txt"), "p") << "what the link pointed at stays";
    // The tree is already gone, and deleting a missing folder counts as failure.
    EXPECT_FALSE(DeleteDirectoryTree(dir.File("a").c_str()));
}

// A name the save folder refuses maps to the empty path, and the empty path
// (or any name not made full) is the root of nothing: deleting it deletes
// nothing, however the current folder lies.
TEST(FileLocations, RefusedOrEmptyNamesDeleteNothing)
{
    test::FileRoots roots;
    test::ConsoleCapture consoles;
    // These folders stand in the current folder, where an empty or relative name would lead if it
    // were resolved against it.
    for (const char* folder : {"victim", "victim/inner"})
        fs::create_directories(roots.work + folder);
    WriteFile(roots.work + "victim/inner/file.txt", "f");

    std::string refused = MapSavePath("/etc");
    // Stops the test here if the name was not refused, because the next line would hand the mapped
    // path to a real deletion.
    ASSERT_EQ(refused, "");
    EXPECT_FALSE(DeleteDirectoryByName(refused.c_str()));
    EXPECT_FALSE(DeleteDirectoryByName(""));
    EXPECT_FALSE(DeleteDirectoryByName(nullptr));
    EXPECT_FALSE(DeleteDirectoryByName("victim")) << "a relative name is never taken from the current folder";
    EXPECT_FALSE(DeleteDirectoryByName("."));
    // The deepest file is checked, so even a partial deletion that began at the bottom would be
    // noticed.
    EXPECT_EQ(test::ReadFile(roots.work + "victim/inner/file.txt"), "f");

    fs::create_directories(roots.save + "old/level");
    // The mapping turns "old" into a full path, which is what the deletion needs in order to act.
    // The save folder itself must remain.
    EXPECT_TRUE(DeleteDirectoryByName(MapSavePath("old").c_str())) << "a mapped folder in the save folder goes";
    EXPECT_FALSE(fs::exists(roots.save + "old"));
    EXPECT_TRUE(fs::exists(roots.save));
}

} // namespace
