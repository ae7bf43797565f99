// Where files live. A name that a script or the engine hands to the file
// layer is read from the game's folder (the bundle) and written into the
// save folder; a name that lies anywhere else passes only when the user
// picked it in a file dialog (or a subsystem whitelisted its folder). On
// top of the two mappings stand the existence tests, the whole-file
// loaders and saver, and the path and folder helpers of the file built-ins.
//
// Four roots take part, each an absolute folder:
//   W  the process's current folder, asked anew at every mapping;
//   G  the game-data folder (GetDataFileDirectory);
//   S  the save folder (GetSaveDirectory);
//   D  working_directory, the folder the game file was given in.
// A full path inside the save folder writes to itself even when the save
// folder lies under the current folder (as it does for a game started from
// the home folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The path buffers the callers of the mappings reserve: a mapped path
/// longer than the room (less its terminating zero) is refused.
constexpr size_t PATH_ROOM = 2048;
constexpr size_t PATH_ROOM_SMALL = 1024;

/// Paths accepted outside the roots. An exact entry matches the same path;
/// a prefix entry every path that begins with it. Newest entries first;
/// nothing is ever removed.
struct PathList
{
    struct Entry
    {
        std::string path;
        bool prefix = false;
    };
    std::vector<Entry> entries;
};

/// The paths accepted outside the roots, under the engine's names.
struct PathWhitelistState
{
    /// Files picked in open-file dialogs, and whitelisted folders: readable
    /// outside the bundle.
    PathList ReadPathList;
    /// Files picked in save-file dialogs, and whitelisted folders: writable
    /// outside the save folder.
    PathList WritePathList;
};
extern PathWhitelistState PathWhitelist;

/// Empties both lists. They carry over from one run to the next (a restart
/// keeps what the user picked), so only tests call it.
void PathWhitelist_Reset();

void PathList_Add(PathList& list, const char* path, bool prefix);
/// True when an exact entry equals the path or a prefix entry begins it.
/// Comparisons are exact: file names on this system are case-sensitive.
bool PathList_Matches(const PathList& list, const char* path);
/// True when a prefix entry begins the path.
bool PathList_MatchesPrefix(const PathList& list, const char* path);

/// The full path at which to read `name`: a name under the current folder
/// or working_directory is re-rooted into the game's folder; a whitelisted
/// path stays itself. Empty when the name is null or lies elsewhere.
/// Backslashes count as folder separators.
std::string MapBundlePath(const char* name, size_t room = PATH_ROOM);
/// The full path at which to write `name`: a name under the current folder
/// or working_directory is re-rooted into the save folder, a path inside
/// the save folder stays itself, a whitelisted path elsewhere stays itself.
/// Empty, with "Error! not allowing save with filename '%s'" on the debug
/// console, when writing there is refused.
std::string MapSavePath(const char* name, size_t room = PATH_ROOM);

/// True when `url` begins with "http://" or "https://": the only
/// addresses the HTTP built-ins fetch, and names that the resources load
/// from the web and a buffer load refuses as a file. False for null.
bool IsWebAddress(const char* url);

/// Where to read a file a script names: the save-area mapping when the
/// file is there, else the game folder's mapping when it is there; empty
/// when it is in neither.
std::string FindReadPath(const char* name, size_t room = PATH_ROOM);
/// Where to open a file a script names for reading or writing: FindReadPath
/// when the file is in either folder, else the save-area mapping (empty
/// when that is refused).
std::string FindReadOrSavePath(const char* name, size_t room = PATH_ROOM);

/// `CanOpenFile` of the mapped name.
bool ExistsInBundle(const char* name);
bool ExistsInSaveArea(const char* name);
/// True when `path` is a regular file that opens for reading.
bool CanOpenFile(const std::string& path);

/// The whole file in a new engine block (one byte for an empty file; no
/// terminating zero) and its size; null when it cannot be read.
uint8_t* LoadWholeFile(const std::string& path, int32_t* size);
uint8_t* LoadFromBundle(const char* name, int32_t* size);
uint8_t* LoadFromSaveArea(const char* name, int32_t* size);
/// Maps the name into the save area, creates the folders of the mapped
/// path and replaces the file with the bytes as one step: a failed write
/// leaves the old file as it was. False when nothing was written.
bool SaveWholeFile(const char* name, const void* data, int32_t length);

/// Creates the folder part of `path` (up to its last '\', else its last
/// '/') with every missing parent; a path without a separator creates
/// nothing.
void CreateDirectoryForFile(const char* path);
/// The file layer's start-up hook: nothing to do on this platform.
void LoadSave_Init();

// Path and folder helpers -------------------------------------------------

/// True when `name` is an existing regular file (not a folder, device or
/// pipe).
bool FileExists(const char* name);
bool DirectoryExists(const char* name);
/// The last occurrence of the character `code` in the UTF-8 text, or null.
const char* FindLastChar(const char* text, uint32_t code);
/// The part before the last '\' (else the last '/'); empty when there is
/// none or it is the first character.
std::string FilenameDir(const char* path);
/// The part after the last '\' (else the last '/'); the whole path when
/// there is none.
std::string FilenameName(const char* path);
/// The extension of the file name part, with its dot; empty when none.
std::string FilenameExt(const char* path);
/// The drive ("C:") a path begins with; empty when none.
std::string FilenameDrive(const char* path);
/// Cuts one final '\' from a path of two or more characters, in place.
void RemoveTrailingBackslash(std::string& path);
bool CreateDirectoryUtf8(const char* name);
/// Creates the folder and every missing parent; true when it exists after.
bool CreateDirectoryRecursive(const char* path);
/// Deletes the folder with everything in it. Links are removed, never
/// followed: a path whose last part is a link deletes nothing, and a link
/// inside the folder goes without what it points at. Folders without write
/// permission are opened up to empty them. Only full paths are taken, never
/// "/" itself: an empty path (a refused mapping) or a relative one deletes
/// nothing. False when something could not be deleted.
bool DeleteDirectoryTree(const char* path);
bool DeleteDirectoryByName(const char* name);
/// Deletes the folder a script names, mapped with MapSavePath, with
/// everything in it. Inside the save folder the path is walked from the
/// save folder without following any link, so no link leads the deletion
/// out of it; the save folder itself is never deleted. A whitelisted path
/// outside it goes as DeleteDirectoryTree takes it. An empty or refused
/// name deletes nothing. False when nothing or not everything was deleted.
bool DeleteSaveAreaFolder(const char* name);
bool IsDotEntry(const char* name);
/// The process's current folder.
std::string GetWorkingFolder();

/// Attribute bits, masked with 0x37: 0x01 read-only (nobody has write
/// permission), 0x02 hidden (a name beginning with '.'), 0x10 folder, 0x20
/// any other entry. A link is not followed. 0 when the path is missing.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr uint32_t FILE_ATTRIBUTE_FOLDER = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
uint32_t FileAttributesOf(const char* path);
