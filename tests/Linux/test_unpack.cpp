/*
 * Checks the unpacking of files whose names spell a path with @ in place of each slash: first the
 * plain name-to-path mapping, then the moves made in a real folder. The folder tests fill a
 * temporary directory, call UnpackAtPaths once and compare the number of files it reports as moved
 * with what is on disk afterwards.
 */
#include "Linux/Linux_Unpack.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const char* text)
{
    std::ofstream(path) << text;
}

TEST(UnpackAtPaths, TargetsOfNames)
{
    EXPECT_EQ(AtPathTarget("x@y@z.txt"), "x/y/z.txt");
    EXPECT_EQ(AtPathTarget("plain.txt"), "");
    // Each of these would give a path with an empty, "." or ".." part: "a@@b" would be "a//b" and
    // "a@b@" would end in a slash. An empty result means the name is refused.
    for (const char* name : {"@abs.txt", "a@@b", "a@..@b", "..@x", "a@.@b", "a@b@"})
        EXPECT_EQ(AtPathTarget(name), "") << name;
}

TEST(UnpackAtPaths, MovesFilesIntoTheFoldersTheirNamesSpell)
{
    test::TempDir dir;
    Write(dir.Path() / "x@y@z.txt", "moved");
    Write(dir.Path() / "plain.txt", "stays");
    Write(dir.Path() / "a@..@escape.txt", "refused");
    Write(dir.Path() / ".hidden@x", "hidden");
    fs::create_directories(dir.Path() / "folder@name");

    EXPECT_EQ(UnpackAtPaths(dir.Path().string()), 1);
    EXPECT_EQ(test::ReadFile((dir.Path() / "x/y/z.txt").string()), "moved");
    EXPECT_FALSE(fs::exists(dir.Path() / "x@y@z.txt"));
    EXPECT_TRUE(fs::exists(dir.Path() / "plain.txt"));
    EXPECT_TRUE(fs::exists(dir.Path() / "a@..@escape.txt"));
    EXPECT_FALSE(fs::exists(dir.Path().parent_path() / "escape.txt"));
    EXPECT_TRUE(fs::exists(dir.Path() / ".hidden@x"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "folder@name")) << "only regular files move";
}

TEST(UnpackAtPaths, NeverOverwritesAndNeverFollowsLinks)
{
    test::TempDir dir;
    fs::create_directories(dir.Path() / "a");
    Write(dir.Path() / "a/b.txt", "original");
    Write(dir.Path() / "a@b.txt", "newcomer");
    test::TempDir outside;
    fs::create_directory_symlink(outside.Path(), dir.Path() / "link");
    Write(dir.Path() / "link@c.txt", "through a link");

    EXPECT_EQ(UnpackAtPaths(dir.Path().string()), 0);
    EXPECT_EQ(test::ReadFile((dir.Path() / "a/b.txt").string()), "original");
    EXPECT_TRUE(fs::exists(dir.Path() / "a@b.txt")) << "left where it was";
    EXPECT_FALSE(fs::exists(outside.Path() / "c.txt"));
}

} // namespace
