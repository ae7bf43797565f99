/*
 * Moves '@' files in two passes: the folder's names are listed first, then each is checked, its
 * folders are made and the file is moved. A file that fails at one step is skipped and stays where
 * it was, and the others still get their turn.
 */
#include "Linux/Linux_Unpack.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// In bytes; AtPathTarget answers "" for a longer name, so that file is left alone.
constexpr size_t NAME_MAX_LENGTH = 2047;

// Creates each folder of a relative path below `base`, one segment at a
// time; false when one cannot be made or exists as something else.
bool MakeFolders(const std::string& base, const std::vector<std::string>& segments)
{
    std::string path = base;
    for (size_t i = 0; i + 1 < segments.size(); i++) {
        path += "/" + segments[i];
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        struct stat info
        {
        };
        // A link standing for a folder could lead outside the game's folder.
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

// Keeps empty segments, so "a@@b" gives "a", "" and "b" and AtPathTarget can refuse it.
std::vector<std::string> Segments(const std::string& name)
{
    std::vector<std::string> segments;
    std::string segment;
    for (char c : name) {
        if (c == '@') {
            segments.push_back(segment);
            segment.clear();
        } else {
            segment += c;
        }
    }
    segments.push_back(segment);
    return segments;
}

} // namespace

std::string AtPathTarget(const std::string& name)
{
    if (name.find('@') == std::string::npos || name.size() > NAME_MAX_LENGTH)
        return "";
    std::string target;
    for (const std::string& segment : Segments(name)) {
        if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos)
            return "";
        target += (target.empty() ? "" : "/") + segment;
    }
    return target;
}

int UnpackAtPaths(const std::string& folder)
{
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr)
        return 0;
    // Collected before any move, because the moves change the directory that readdir would still
    // be walking.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory))
        names.emplace_back(entry->d_name);
    closedir(directory);

    int moved = 0;
    for (const std::string& name : names) {
        std::string target = AtPathTarget(name);
        // Names starting with a dot stay put, even where AtPathTarget accepts them, as with
        // ".a@b".
        if (target.empty() || name[0] == '.')
            continue;
        std::string source = folder + "/" + name;
        struct stat info
        {
        };
        // lstat does not follow links, so a symbolic link is skipped even when it points to a
        // regular file.
        if (lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (!MakeFolders(folder, Segments(name)))
            continue;
        // link + unlink moves without ever replacing an existing file.
        std::string destination = folder + "/" + target;
        if (link(source.c_str(), destination.c_str()) != 0)
            continue;
        unlink(source.c_str());
        moved++;
    }
    return moved;
}
