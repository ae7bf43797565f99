#include "Files/Storage/Storage_LoadSave.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Utf8.h"
#include "Files/Storage/Storage_Folders.h"
#include "Platform/MemoryManager.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

PathWhitelistState PathWhitelist;

namespace {

namespace fs = std::filesystem;

// A name as this system spells paths: either separator is accepted.
std::string WithSlashes(const char* name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// The full path of a name, with "." and ".." resolved by spelling alone
// (relative names are taken from the current folder).
std::string FullPath(const char* name)
{
    fs::path path = WithSlashes(name);
    if (path.is_relative())
        path = fs::path(GetWorkingFolder()) / path;
    return path.lexically_normal().string();
}

// A folder as an absolute path ending in '/'; empty stays empty.
std::string AsRoot(const std::string& folder)
{
    if (folder.empty())
        return folder;
    std::string root = FullPath(folder.c_str());
    if (root.back() != '/')
        root += '/';
    return root;
}

// How much of `path` the root covers when the path lies inside it (the
// root itself included), else 0.
size_t Covers(const std::string& path, const std::string& root)
{
    if (root.empty())
        return 0;
    if (path.compare(0, root.size(), root) == 0)
        return root.size();
    if (path.size() + 1 == root.size() && root.compare(0, path.size(), path) == 0)
        return path.size(); // the root's own folder, spelled without its '/'
    return 0;
}

std::string Below(const std::string& path, size_t covered)
{
    return covered < path.size() ? path.substr(covered) : std::string();
}

struct Roots
{
    std::string working, bundle, save, given;
};

Roots CurrentRoots()
{
    Roots roots;
    roots.working = AsRoot(GetWorkingFolder());
    roots.bundle = AsRoot(GetDataFileDirectory());
    roots.save = AsRoot(GetSaveDirectory());
    if (StorageFolders.workingDirectory != nullptr)
        roots.given = AsRoot(StorageFolders.workingDirectory);
    return roots;
}

std::string Fit(std::string path, size_t room)
{
    if (path.size() + 1 > room)
        return std::string();
    return path;
}

} // namespace

// ---------------------------------------------------------------------------
// Whitelists
// ---------------------------------------------------------------------------

void PathWhitelist_Reset()
{
    PathWhitelist = PathWhitelistState{};
}

void PathList_Add(PathList& list, const char* path, bool prefix)
{
    if (path == nullptr)
        return;
    list.entries.insert(list.entries.begin(), PathList::Entry{path, prefix});
}

bool PathList_Matches(const PathList& list, const char* path)
{
    if (path == nullptr)
        return false;
    for (const PathList::Entry& entry : list.entries) {
        if (entry.prefix ? std::strncmp(path, entry.path.c_str(), entry.path.size()) == 0 : entry.path == path)
            return true;
    }
    return false;
}

bool PathList_MatchesPrefix(const PathList& list, const char* path)
{
    if (path == nullptr)
        return false;
    for (const PathList::Entry& entry : list.entries)
        if (entry.prefix && std::strncmp(path, entry.path.c_str(), entry.path.size()) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// The two mappings
// ---------------------------------------------------------------------------

std::string MapBundlePath(const char* name, size_t room)
{
    if (name == nullptr || name[0] == '\0')
        return std::string();
    std::string full = FullPath(name);
    Roots roots = CurrentRoots();
    size_t inWorking = Covers(full, roots.working);
    size_t inGiven = Covers(full, roots.given);
    if (inWorking > 0) {
        if (Covers(full, roots.bundle) > 0)
            return Fit(full, room);
        return Fit(roots.bundle + Below(full, inWorking), room);
    }
    if (inGiven > 0)
        return Fit(roots.bundle + Below(full, inGiven), room);
    if (PathList_Matches(PathWhitelist.ReadPathList, full.c_str()))
        return Fit(full, room);
    return std::string();
}

std::string MapSavePath(const char* name, size_t room)
{
    if (name == nullptr || name[0] == '\0')
        return std::string();
    std::string full = FullPath(name);
    bool listed = PathList_Matches(PathWhitelist.WritePathList, full.c_str());
    Roots roots = CurrentRoots();
    size_t inWorking = Covers(full, roots.working);
    size_t inGiven = Covers(full, roots.given);
    size_t inSave = Covers(full, roots.save);

    std::string mapped;
    bool inside = true;
    if (inSave > 0 && inSave >= inWorking && inSave >= inGiven)
        mapped = full; // already inside the save folder, which may lie under the others
    else if (inWorking > 0)
        mapped = roots.save + Below(full, inWorking);
    else if (inGiven > 0)
        mapped = roots.save + Below(full, inGiven);
    else
        inside = false;

    if (inside && roots.save.empty()) {
        // No save folder (the game's name is not known yet): nowhere to write.
        mapped.clear();
    } else if (inside) {
        if (listed)
            DebugConsole->Output("Warning! Save location - redirected to: '%s'\n", mapped.c_str());
    } else if (listed) {
        mapped = full;
    }
    std::string fitted = Fit(mapped, room);
    if (fitted.empty())
        DebugConsole->Output("Error! not allowing save with filename '%s'\n", full.c_str());
    return fitted;
}

// ---------------------------------------------------------------------------
// Existence tests and whole files
// ---------------------------------------------------------------------------

bool CanOpenFile(const std::string& path)
{
    if (path.empty())
        return false;
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    struct stat info;
    bool regular = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    close(descriptor);
    return regular;
}

bool IsWebAddress(const char* url)
{
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

std::string FindReadPath(const char* name, size_t room)
{
    if (ExistsInSaveArea(name))
        return MapSavePath(name, room);
    if (ExistsInBundle(name))
        return MapBundlePath(name, room);
    return std::string();
}

std::string FindReadOrSavePath(const char* name, size_t room)
{
    std::string path = FindReadPath(name, room);
    return path.empty() ? MapSavePath(name, room) : path;
}

bool ExistsInBundle(const char* name)
{
    return CanOpenFile(MapBundlePath(name));
}

bool ExistsInSaveArea(const char* name)
{
    return CanOpenFile(MapSavePath(name));
}

uint8_t* LoadWholeFile(const std::string& path, int32_t* size)
{
    *size = 0;
    if (!CanOpenFile(path))
        return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return nullptr;
    std::setvbuf(file, nullptr, _IOFBF, 32768);
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || static_cast<uintmax_t>(info.st_size) > MEMORY_MAX_BLOCK) {
        std::fclose(file);
        return nullptr;
    }
    size_t length = static_cast<size_t>(info.st_size);
    auto* bytes = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(length > 0 ? length : 1));
    size_t read = length > 0 ? std::fread(bytes, 1, length, file) : 0;
    std::fclose(file);
    if (read != length) {
        // The file changed while it was read: what arrived is not the file.
        FreeMemory(bytes);
        return nullptr;
    }
    *size = static_cast<int32_t>(length);
    return bytes;
}

uint8_t* LoadFromBundle(const char* name, int32_t* size)
{
    return LoadWholeFile(MapBundlePath(name), size);
}

uint8_t* LoadFromSaveArea(const char* name, int32_t* size)
{
    return LoadWholeFile(MapSavePath(name), size);
}

namespace {

// A file the system could not save (a full disk, a save folder that cannot
// be made or written) is said in the log and, once per file, on standard
// error: the player would otherwise lose settings or scores unaware.
bool SaveFailed(const std::string& path, int error)
{
    DebugConsole->Output("Could not save %s: %s\n", path.c_str(), std::strerror(error));
    Console_SayOnce("Could not save " + path, std::strerror(error));
    return false;
}

} // namespace

bool SaveWholeFile(const char* name, const void* data, int32_t length)
{
    std::string path = MapSavePath(name, SIZE_MAX);
    if (path.empty() || length < 0 || (length > 0 && data == nullptr))
        return false;
    if (path.size() + 1 > PATH_ROOM)
        return SaveFailed(path, ENAMETOOLONG); // a file of the save folder all the same
    CreateDirectoryForFile(path.c_str());

    // A link the user made in the save folder stays a link: the file it
    // names is the one replaced.
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        struct stat target;
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved != nullptr && stat(resolved, &target) == 0 && S_ISREG(target.st_mode))
            path = resolved;
        std::free(resolved);
    }

    // The bytes go to a new file beside the old one, which the new one
    // then replaces: a crash or a full disk never leaves half a file.
    static std::atomic<uint32_t> serial{0};
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; attempt++) {
        temporary = path + ".~" + std::to_string(getpid()) + "." + std::to_string(serial++);
        descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return SaveFailed(path, errno);
    }
    if (descriptor < 0)
        return SaveFailed(path, EEXIST);
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t left = static_cast<size_t>(length);
    bool written = true;
    while (left > 0 && written) {
        ssize_t done = write(descriptor, bytes, left);
        if (done < 0 && errno == EINTR)
            continue;
        written = done > 0;
        if (written) {
            bytes += done;
            left -= static_cast<size_t>(done);
        }
    }
    written = written && fsync(descriptor) == 0;
    int error = written ? 0 : errno;
    if (close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return SaveFailed(path, error != 0 ? error : EIO);
    }
    return true;
}

void CreateDirectoryForFile(const char* path)
{
    if (path == nullptr)
        return;
    std::string copy(path, strnlen(path, PATH_ROOM - 1));
    size_t separator = copy.find_last_of('\\');
    if (separator == std::string::npos)
        separator = copy.find_last_of('/');
    if (separator == std::string::npos)
        return;
    CreateDirectoryRecursive(copy.substr(0, separator).c_str());
}

void LoadSave_Init() {}

// ---------------------------------------------------------------------------
// Path and folder helpers
// ---------------------------------------------------------------------------

bool FileExists(const char* name)
{
    struct stat info;
    return name != nullptr && stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const char* name)
{
    struct stat info;
    return name != nullptr && stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

const char* FindLastChar(const char* text, uint32_t code)
{
    if (text == nullptr)
        return nullptr;
    const char* found = nullptr;
    const char* cursor = text;
    while (*cursor != '\0') {
        const char* start = cursor;
        if (Utf8_Decode(&cursor) == code)
            found = start;
    }
    return found;
}

namespace {

// The position of the last '\', else of the last '/'.
size_t LastSeparator(const std::string& path)
{
    size_t separator = path.find_last_of('\\');
    return separator != std::string::npos ? separator : path.find_last_of('/');
}

} // namespace

std::string FilenameDir(const char* path)
{
    if (path == nullptr)
        return std::string();
    std::string text = path;
    size_t separator = LastSeparator(text);
    if (separator == std::string::npos || separator == 0)
        return std::string();
    return text.substr(0, separator);
}

std::string FilenameName(const char* path)
{
    if (path == nullptr)
        return std::string();
    std::string text = path;
    size_t separator = LastSeparator(text);
    return separator == std::string::npos ? text : text.substr(separator + 1);
}

std::string FilenameExt(const char* path)
{
    std::string name = FilenameName(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string FilenameDrive(const char* path)
{
    if (path == nullptr || path[0] == '\0' || path[1] != ':')
        return std::string();
    return std::string(path, 2);
}

void RemoveTrailingBackslash(std::string& path)
{
    if (path.size() >= 2 && path.back() == '\\')
        path.pop_back();
}

bool CreateDirectoryUtf8(const char* name)
{
    return name != nullptr && mkdir(name, 0777) == 0;
}

bool CreateDirectoryRecursive(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    std::string folder = path;
    RemoveTrailingBackslash(folder);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    bool drive = folder.size() == 2 && folder[1] == ':';
    if (folder == "/" || drive || DirectoryExists(folder.c_str()))
        return true;
    std::string parent = FilenameDir(folder.c_str());
    if (parent.empty() && folder[0] == '/')
        parent = "/"; // a folder at the top of the tree
    if (!CreateDirectoryRecursive(parent.c_str()))
        return false;
    // Another program may have made it meanwhile: what counts is that it exists.
    return CreateDirectoryUtf8(folder.c_str()) || DirectoryExists(folder.c_str());
}

namespace {

// How deep DeleteEntryTree descends: each level keeps a folder open.
constexpr int MAX_DELETE_DEPTH = 256;

int OpenFolderNoFollow(int parent, const char* name)
{
    return openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool DeleteEntryTree(int parent, const char* name, int depth);

// Deletes everything inside the open folder, and closes it.
bool EmptyFolder(int folder, int depth)
{
    // A folder we may not change is opened up first, as a read-only file
    // would be on a system that forbids deleting those.
    struct stat info;
    if (fstat(folder, &info) == 0 && (info.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        fchmod(folder, (info.st_mode & 07777) | S_IRWXU);
    DIR* listing = fdopendir(folder);
    if (listing == nullptr) {
        close(folder);
        return false;
    }
    // The names are gathered first: the listing is not changed under it.
    std::vector<std::string> names;
    errno = 0;
    while (dirent* entry = readdir(listing))
        if (!IsDotEntry(entry->d_name))
            names.emplace_back(entry->d_name);
    bool listed = errno == 0;
    bool emptied = listed;
    for (const std::string& entryName : names)
        emptied = DeleteEntryTree(dirfd(listing), entryName.c_str(), depth + 1) && emptied;
    closedir(listing);
    return emptied;
}

// Deletes the entry `name` of the open folder `parent`: a folder with
// everything in it, anything else (a link included) by itself.
bool DeleteEntryTree(int parent, const char* name, int depth)
{
    struct stat info;
    if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return unlinkat(parent, name, 0) == 0;
    if (depth > MAX_DELETE_DEPTH)
        return false;
    int folder = OpenFolderNoFollow(parent, name);
    if (folder < 0 || !EmptyFolder(folder, depth))
        return false;
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// Deletes the folder `name` of the open folder `parent` (closed here): only
// a real folder, never a link to one.
bool DeleteFolderIn(int parent, const std::string& name)
{
    struct stat info;
    bool folder = fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    bool deleted = folder && DeleteEntryTree(parent, name.c_str(), 0);
    close(parent);
    return deleted;
}

} // namespace

bool DeleteDirectoryTree(const char* path)
{
    // Only a full path below the top of the tree: a refused mapping (the
    // empty path) or a relative name never stands for the current folder,
    // and nothing ever empties the whole file system.
    if (path == nullptr || path[0] != '/')
        return false;
    fs::path normal = fs::path(path).lexically_normal();
    if (normal.filename().empty())
        normal = normal.parent_path(); // "a/b/" names b
    std::string name = normal.filename().string();
    if (normal == "/" || name.empty() || IsDotEntry(name.c_str()))
        return false;
    // The folders above it are the caller's choice and may be links; the
    // folder itself and everything in it are never followed.
    int parent = open(normal.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    return DeleteFolderIn(parent, name);
}

bool DeleteSaveAreaFolder(const char* name)
{
    std::string mapped = MapSavePath(name);
    while (mapped.size() > 1 && mapped.back() == '/')
        mapped.pop_back();
    std::string root = AsRoot(GetSaveDirectory());
    if (mapped.empty() || root.empty())
        return false;
    if (mapped.size() + 1 == root.size() && root.compare(0, mapped.size(), mapped) == 0)
        return false; // the save folder itself stays
    if (mapped.compare(0, root.size(), root) != 0)
        return DeleteDirectoryTree(mapped.c_str());

    // Walk down from the save folder part by part, following no link.
    std::vector<std::string> parts;
    for (const fs::path& part : fs::path(mapped.substr(root.size())))
        if (!part.empty())
            parts.push_back(part.string());
    if (parts.empty())
        return false;
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; i + 1 < parts.size() && folder >= 0; i++) {
        int inner = OpenFolderNoFollow(folder, parts[i].c_str());
        close(folder);
        folder = inner;
    }
    if (folder < 0)
        return false;
    return DeleteFolderIn(folder, parts.back());
}

bool DeleteDirectoryByName(const char* name)
{
    return DeleteDirectoryTree(name);
}

bool IsDotEntry(const char* name)
{
    return name != nullptr && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
}

std::string GetWorkingFolder()
{
    std::error_code error;
    fs::path folder = fs::current_path(error);
    return error ? std::string() : folder.string();
}

uint32_t FileAttributesOf(const char* path)
{
    struct stat info;
    if (path == nullptr || lstat(path, &info) != 0)
        return 0;
    uint32_t bits = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_FOLDER : FILE_ATTRIBUTE_ARCHIVE;
    // Read-only is a property of the file, as the attribute is, not of who
    // asks: no one may write it.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        bits |= FILE_ATTRIBUTE_READONLY;
    std::string name = FilenameName(path);
    if (!name.empty() && name[0] == '.' && !IsDotEntry(name.c_str()))
        bits |= FILE_ATTRIBUTE_HIDDEN;
    return bits & 0x37;
}
