// The search of file names behind file_find_first and file_find_next: the
// names that match a mask in the save folder and in the game's folder,
// each listed once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The names found by the last search (names only, without folders), in the
/// order they were found, and how far the script has read them.
struct FileFindList
{
    int32_t cursor = 0;
    std::vector<std::string> names;
    bool active = false;

    /// Adds a name unless it is "." or ".." or already listed (compared
    /// byte for byte).
    void AddUnique(const std::string& name);
    void Clear();
};
// The last search's list is OpenFiles.FileFindResults
// (Files/IO/OpenFiles_State.h).

/// True when `name` matches the mask: '*' stands for any run of characters,
/// '?' for one character (a whole UTF-8 sequence), everything else for
/// itself; a mask ending in ".*" also matches the name without an
/// extension.
bool FileFind_Matches(const char* mask, const char* name);
/// Whether an entry with `attributes` (masked with 0x37) is taken for the
/// wanted attribute bits: a folder only when fa_directory is wanted; any
/// other entry when nothing but fa_directory is wanted, or when it shares a
/// bit with what is wanted.
bool FileFind_Takes(uint32_t attributes, uint32_t wanted);
/// Adds to the list the entries of the pattern's folder whose names match
/// its last part and whose attributes are taken, sorted by name. An empty
/// pattern adds nothing.
void FileFind_Gather(FileFindList& list, const std::string& pattern, uint32_t wanted);

/// A new search of the mask in the save folder, then in the game's folder:
/// the first name, or "" when none matched.
std::string FileFind_First(const char* mask, uint32_t wanted);
/// The next name of the search, or "" when they are used up or no search
/// is active.
std::string FileFind_Next();
/// Ends the search.
void FileFind_Close();
