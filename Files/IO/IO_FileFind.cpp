/*
 * Finds file names by mask for scripts, in the save folder first and then in the game's folder. A
 * new search maps the mask to both places, gathers the matching entries into the shared list in
 * OpenFiles, and answers the first; later calls walk that list by its cursor. The folders are read
 * once, when the search starts, so files made afterwards do not show up in it. Starting another
 * search discards the current list.
 */
#include "Files/IO/IO_FileFind.h"

#include "Files/IO/OpenFiles_State.h"
#include "Files/Storage/Storage_LoadSave.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr uint32_t FIND_FOLDER = FILE_ATTRIBUTE_FOLDER;
constexpr uint32_t ATTRIBUTE_MASK = 0x37;

// Bytes of the UTF-8 sequence that begins with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    // Bytes 0xF8 and up also arrive here and count as one, like the stray continuation bytes that
    // fall through to the end.
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool MatchesFrom(const char* mask, const char* name)
{
    // The classic walk with one remembered star: on a mismatch the last star
    // takes one more character and the walk goes on from there.
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        size_t length = SequenceLength(static_cast<unsigned char>(*name));
        // A sequence cut short by the end of the name must not carry the walk past the terminator.
        length = std::min(length, std::strlen(name));
        if (*mask == '*') {
            starMask = ++mask;
            starName = name;
            continue;
        }
        if (*mask == '?') {
            mask++;
            name += length;
            continue;
        }
        if (*mask != '\0' && *mask == *name) {
            mask++;
            name++;
            continue;
        }
        if (starMask == nullptr)
            return false;
        // With "*b" against "aab" the star takes one 'a', then the other, and the third try
        // matches 'b'. Stepping by whole sequences keeps a retry from starting inside a character.
        starName += SequenceLength(static_cast<unsigned char>(*starName));
        starName = std::min(starName, name + std::strlen(name));
        mask = starMask;
        name = starName;
    }
    // Stars left over at the end of the name stand for empty runs.
    while (*mask == '*')
        mask++;
    return *mask == '\0';
}

} // namespace

void FileFindList::AddUnique(const std::string& name)
{
    if (IsDotEntry(name.c_str()) || std::find(names.begin(), names.end(), name) != names.end())
        return;
    names.push_back(name);
}

void FileFindList::Clear()
{
    cursor = 0;
    names.clear();
    active = false;
}

bool FileFind_Matches(const char* mask, const char* name)
{
    if (mask == nullptr || name == nullptr)
        return false;
    if (MatchesFrom(mask, name))
        return true;
    // "name.*" also finds "name", and "*.*" every name.
    size_t length = std::strlen(mask);
    // "save.*" is tried again as "save", and "*.*" as "*". A name with a dot has had its full
    // answer above.
    if (length >= 2 && std::strcmp(mask + length - 2, ".*") == 0 && std::strchr(name, '.') == nullptr)
        return MatchesFrom(std::string(mask, length - 2).c_str(), name);
    return false;
}

bool FileFind_Takes(uint32_t attributes, uint32_t wanted)
{
    attributes &= ATTRIBUTE_MASK;
    // A folder is decided by the folder bit alone; sharing another wanted bit does not get it in.
    if ((attributes & FIND_FOLDER) != 0)
        return (wanted & FIND_FOLDER) != 0;
    return (wanted & ~FIND_FOLDER) == 0 || (attributes & wanted) != 0;
}

void FileFind_Gather(FileFindList& list, const std::string& pattern, uint32_t wanted)
{
    size_t separator = pattern.find_last_of('/');
    if (pattern.empty() || separator == std::string::npos)
        return;
    std::string folder = pattern.substr(0, separator + 1);
    std::string mask = pattern.substr(separator + 1);
    std::vector<std::string> found;
    std::error_code error;
    // The error code form does not throw: a folder that cannot be opened yields nothing, and a
    // failure midway keeps the names found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (FileFind_Matches(mask.c_str(), name.c_str()) &&
            FileFind_Takes(FileAttributesOf((folder + name).c_str()), wanted))
            found.push_back(name);
    }
    // The folder lists in no particular order: by name, every search of the
    // same folders answers alike.
    std::sort(found.begin(), found.end());
    // Sorting holds within one folder. With "b" in the save folder and "a" and "b" in the game's,
    // the list reads "b", "a".
    for (const std::string& name : found)
        list.AddUnique(name);
}

std::string FileFind_First(const char* mask, uint32_t wanted)
{
    OpenFiles.FileFindResults.Clear();
    std::string savePattern = MapSavePath(mask, PATH_ROOM_SMALL);
    std::string bundlePattern = MapBundlePath(mask, PATH_ROOM_SMALL);
    FileFind_Gather(OpenFiles.FileFindResults, savePattern, wanted);
    FileFind_Gather(OpenFiles.FileFindResults, bundlePattern, wanted);
    if (OpenFiles.FileFindResults.names.empty())
        return std::string();
    OpenFiles.FileFindResults.active = true;
    return OpenFiles.FileFindResults.names[0];
}

std::string FileFind_Next()
{
    FileFindList& list = OpenFiles.FileFindResults;
    if (!list.active)
        return std::string();
    // The cursor marks the name last answered. Once past the end it is parked at the list's size,
    // so further calls keep answering "".
    if (list.cursor + 1 >= static_cast<int32_t>(list.names.size())) {
        list.cursor = static_cast<int32_t>(list.names.size());
        return std::string();
    }
    return list.names[++list.cursor];
}

void FileFind_Close()
{
    if (OpenFiles.FileFindResults.active)
        OpenFiles.FileFindResults.Clear();
}
