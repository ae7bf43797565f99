/*
 * Works out and keeps the folders that file names are mapped into, starting from the game file's
 * path in RunSettings and the name and option word in GameHeader. The save folder and the program
 * path are cached in strings where empty means not known yet, so a failed lookup is tried again on
 * the next call. The game-data folder is derived afresh each time, while the working directory
 * stays as first computed until StorageFolders_Reset.
 */
#include "Files/Storage/Storage_Folders.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Value.h"
#include "Files/GameData/GameData_Header.h"
#include "Host/System/System.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <filesystem>
#include <string>
#include <system_error>

StorageFoldersRecord StorageFolders;

namespace {

std::string g_saveDirectory;
std::string g_programPath;
std::string g_firstGamePath;

// The game's name as a folder name: one path segment, never "." or "..".
std::string FolderName(const std::string& gameName)
{
    std::string name;
    // A slash would split the name into nested folders: "A/B" becomes "A_B".
    for (char c : gameName)
        name += (c == '/' || c == '\0') ? '_' : c;
    // "" becomes "_" and ".." becomes "_..", so the result never lands on the shared base folder
    // or its parent.
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

} // namespace

std::string SaveFolderOf(const std::string& gameName, uint32_t optionWord)
{
    bool roaming = (optionWord & HEADER_OPTION_ROAMING_SAVES) != 0;
    std::string base = roaming ? System_ConfigHome() : System_DataHome();
    return base.empty() ? std::string() : base + "/" + FolderName(gameName) + "/";
}

std::string GetDataFileDirectory()
{
    const std::string& path = RunSettings.GameFilePath;
    size_t slash = path.find_last_of('/');
    if (path.empty() || slash == std::string::npos)
        return System_ProgramFolder();
    return path.substr(0, slash + 1);
}

const std::string& GetSaveDirectory()
{
    // A folder given to SetSaveDirectory returns here too, neither created nor logged.
    if (!g_saveDirectory.empty() || GameHeader.gameName.empty())
        return g_saveDirectory;
    g_saveDirectory = SaveFolderOf(GameHeader.gameName, GameHeader.optionWord);
    if (g_saveDirectory.empty())
        return g_saveDirectory;
    std::error_code ignored;
    // A failure still keeps the path; SaveWholeFile tries the folder again and reports what it
    // cannot write.
    std::filesystem::create_directories(g_saveDirectory, ignored);
    DebugConsole->Output("SavePrePend = %s\n", g_saveDirectory.c_str());
    return g_saveDirectory;
}

void SetSaveDirectory(const std::string& folder)
{
    g_saveDirectory = folder;
}

void InitWorkingDirectory()
{
    // Tests for null, not for empty, because "" is a valid result.
    if (StorageFolders.workingDirectory != nullptr)
        return;
    const std::string& path = RunSettings.GameFilePath;
    size_t separator = path.find_last_of('/');
    // A backslash counts only when the path has no '/'.
    if (separator == std::string::npos)
        separator = path.find_last_of('\\');
    if (separator == std::string::npos) {
        StorageFolders.workingDirectory = DuplicateString("");
        return;
    }
    std::string folder = path.substr(0, separator + 1);
    StorageFolders.workingDirectory = DuplicateString(folder.c_str());
    const std::string rule(73, '#');
    DebugConsole->Output("%s\n", rule.c_str());
    DebugConsole->Output("####!!!!$$$$$$ pwd - %s\n", folder.c_str());
    DebugConsole->Output("%s\n", rule.c_str());
}

void StorageFolders_Reset()
{
    // Freed before the record is cleared, which would lose the pointer; the null left behind lets
    // InitWorkingDirectory run again.
    FreeMemory(StorageFolders.workingDirectory);
    StorageFolders = StorageFoldersRecord{};
}

const std::string& GetProgramPath()
{
    if (g_programPath.empty()) {
        std::error_code error;
        std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            g_programPath = path.string();
    }
    return g_programPath;
}

void Storage_SetProgramPath(const std::string& path)
{
    g_programPath = path;
}

const std::string& Storage_FirstGamePath()
{
    return g_firstGamePath;
}

void Storage_NoteFirstGamePath(const std::string& path)
{
    if (g_firstGamePath.empty())
        g_firstGamePath = path;
}

void Storage_ForgetFirstGamePath()
{
    g_firstGamePath.clear();
}
