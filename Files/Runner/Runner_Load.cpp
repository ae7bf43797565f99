#include "Files/Runner/Runner_Load.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Util.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/IO/IO_OptionsIni.h"
#include "Files/Path/Path_Main.h"
#include "Files/Runner/Runner_Code.h"
#include "Files/Runner/Runner_Texture.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/Dialogs/Dialogs_File.h"
#include "Host/System/System.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"
#include "Platform/TextEscape.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

DebugInfoRecord DebugInfo;

namespace {

constexpr size_t MESSAGE_MAX = 1023;

DescriptorFiller g_filler = nullptr;
uint8_t* g_dataBlock = nullptr; // the private copy GameData views
bool g_dataMapped = false;      // a view of the program file, not a block
std::string g_startError;

// A run without game data ends the process with exit code 1, after the
// reason (already shown) is written to the debug output; a run started by
// another game ends that game instead.
void EndWithoutGame()
{
    if (!RunChain.ReturnOnExit) {
        if (!g_startError.empty())
            DebugConsole->Output("%s\n", g_startError.c_str());
        ExitAfterFatalError(FATAL_ERROR_EXIT_CODE);
    }
    GameEnd();
}

bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Reads a whole file; nothing when it cannot be read or is larger than
// the container format can address.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path)
{
    std::error_code error;
    uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > MEMORY_MAX_BLOCK)
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

// Makes `bytes` the game data being played, as a new private block. Data
// the program carries is viewed through a private mapping of the program
// file instead of copied: the load writes only a few of its pages (ids
// patched in), and the rest, the texture pages and sounds among them, is
// then held once rather than in the program's image and in a copy.
void UseData(const uint8_t* bytes, size_t size, bool embedded)
{
    if (g_dataMapped)
        System_UnmapProgramBytes(g_dataBlock, GameData.Size());
    else
        FreeMemory(g_dataBlock);
    g_dataBlock = nullptr;
    g_dataMapped = false;
    GameData = GameDataView();
    if (size == 0)
        return;
    if (embedded)
        g_dataBlock = System_MapProgramBytes(bytes, size);
    g_dataMapped = g_dataBlock != nullptr;
    if (!g_dataMapped) {
        g_dataBlock = static_cast<uint8_t*>(MEM_ALLOC_NOZERO(size));
        std::memcpy(g_dataBlock, bytes, size);
    }
    GameData = GameDataView(g_dataBlock, size);
}

void ReadOptionsFile(const std::string& gamePath)
{
    OptionsIni = OptionsIniRecord{};
    size_t separator = gamePath.find_last_of('/');
    if (separator == std::string::npos)
        separator = gamePath.find_last_of('\\');
    if (separator == std::string::npos)
        return;
    std::string path = gamePath.substr(0, separator) + "/options.ini";
    const std::string shownPath = Text_Escape(path);
    DebugConsole->Output("Checking if INIFile %s Exists\n", shownPath.c_str());
    std::optional<std::vector<uint8_t>> text = FileExists(path) ? ReadWholeFile(path) : std::nullopt;
    if (!text) {
        DebugConsole->Output("!!!!No INI File %s\n", shownPath.c_str());
        return;
    }
    std::string contents(text->begin(), text->end());
    DebugConsole->Output("%s file contents: %s\n", shownPath.c_str(), Text_Escape(contents, TEXT_MULTI_LINE).c_str());
    OptionsIni = OptionsIni_FromText(contents);
    OptionsIni.present = true;
    OptionsIni.path = path;
    // The input layer takes its on-screen buttons from the
    // [IO_VIRTUAL_BUTTONS] section of OptionsIni when it makes its table
    // ("IO Init", IO_ReadVirtualKeysIni).
    ReadOrientationOptions(OptionsIni);
}

void ReadDebugFile(const std::string& gamePath)
{
    DebugInfo = DebugInfoRecord{};
    size_t dot = gamePath.find_last_of('.');
    if (dot == std::string::npos)
        return;
    std::string path = gamePath.substr(0, dot) + ".qrdebug";
    if (!FileExists(path))
        return;
    if (std::optional<std::vector<uint8_t>> data = ReadWholeFile(path))
        ScanDebugFile(std::move(*data));
}

} // namespace

void Runner_SetDescriptorFiller(DescriptorFiller filler)
{
    g_filler = filler;
}

bool Runner_EmbeddedGameHeader(std::string* gameName, uint32_t* optionWord)
{
    GameDescriptor descriptor;
    if (g_filler != nullptr)
        g_filler(&descriptor);
    if (descriptor.gameData == nullptr || descriptor.gameDataSize == 0)
        return false;
    GameDataView data(descriptor.gameData, descriptor.gameDataSize);
    std::vector<GameDataChunk> chunks;
    if (!GameData_ListChunks(data, &chunks))
        return false;
    for (const GameDataChunk& chunk : chunks) {
        GameHeaderRecord header;
        if (std::strcmp(chunk.tag, "GEN8") != 0 || !Header_Read(data, chunk.offset, chunk.length, &header))
            continue;
        *gameName = header.gameName;
        *optionWord = header.optionWord;
        return true;
    }
    return false;
}

std::string Runner_DefaultGameFile()
{
    std::string path = std::filesystem::path(GetProgramPath()).parent_path().string() + "/data.win";
    std::error_code error;
    return std::filesystem::exists(path, error) ? path : std::string();
}

std::optional<std::string> ChooseGameFile(bool* shown)
{
    *shown = false;
    if (RunSettings.HeadlessNoDialogs)
        return std::nullopt;
    return Dialogs_ChooseOpenFile(shown);
}

bool RunnerLoadGame()
{
    DebugConsole->Output("RunnerLoadGame: %s\n",
                         RunSettings.GameFilePath.empty() ? "(null)" : Text_Escape(RunSettings.GameFilePath).c_str());
    GameData_ClearLoadError();
    UnloadGameData(); // what a previous load left behind

    if (g_filler != nullptr)
        g_filler(&Descriptor);
    CompiledCodeMode = Descriptor.compiledRoutines != nullptr;
    GameCode.count = Descriptor.compiledEntryCount;

    // The game file: the program itself when the game data is embedded,
    // else the file named on the command line, else "data.win" beside the
    // program, else the file the user picks. A named path is used as it
    // stands: opening the file the user named is the job.
    std::string source;
    bool embedded = Descriptor.gameData != nullptr && Descriptor.gameDataSize > 0;
    if (embedded) {
        // The compiled routines belong to the data they were built with, so
        // a file named with -game is not read; the user is told so.
        if (RunSettings.GameFileNamed)
            Console_SayOnce("This program carries its own game data; the file named with -game is not read",
                            Text_Escape(RunSettings.GameFilePath).c_str());
        source = GetProgramPath();
    } else {
        if (!RunSettings.GameFilePath.empty())
            source = RunSettings.GameFilePath;
        else
            source = Runner_DefaultGameFile();
        if (source.empty()) {
            bool shown = false;
            std::optional<std::string> chosen = ChooseGameFile(&shown);
            if (!chosen) {
                // A cancelled dialog needs no words; a run that could ask
                // no one (headless, no display, no zenity) says what it
                // missed.
                if (!shown)
                    Runner_ShowStartError("Unable to find game!!: no game file was given with -game, and there is "
                                          "no data.win beside the program");
                EndWithoutGame();
                return false;
            }
            source = *chosen;
        }
        DebugConsole->Output("RunnerLoadGame() - %s\n", Text_Escape(source).c_str());
    }
    RunSettings.GameFilePath = source;
    InitWorkingDirectory();

    ReadOptionsFile(source);
    ReadDebugFile(source);

    const std::string shownSource = Text_Escape(source);
    DebugConsole->Output("Reading File %s\n", shownSource.c_str());
    if (embedded) {
        // Every load patches its own copy, so a restart starts again from
        // the data as the program carries it.
        UseData(Descriptor.gameData, Descriptor.gameDataSize, true);
    } else if (std::optional<std::vector<uint8_t>> bytes = FileExists(source) ? ReadWholeFile(source) : std::nullopt) {
        DebugConsole->Output("Loaded File %s(%d)\n", shownSource.c_str(), static_cast<int32_t>(bytes->size()));
        UseData(bytes->data(), bytes->size(), false);
    } else {
        DebugConsole->Output("FAILED to load File %s\n", shownSource.c_str());
    }

    if (GameData.Size() >= 4 &&
        (std::memcmp(GameData.Base(), "FORM", 4) == 0 || std::memcmp(GameData.Base(), "MROF", 4) == 0))
        DebugConsole->Output("IFF wad found\n");
    if (GameData.Size() == 0) {
        char message[MESSAGE_MAX + 1];
        std::snprintf(message, sizeof message, "Unable to find game!!: %s",
                      Text_Escape(RunSettings.GameFilePath).c_str());
        Runner_ShowStartError(message);
        EndWithoutGame();
        return false;
    }

    Storage_NoteFirstGamePath(RunSettings.GameFilePath);
    return true;
}

void Runner_ShowStartError(const char* text)
{
    // A box on a display is said on standard error too: whoever started
    // the program from a terminal learns there why it ended. (Without
    // dialogs or a display the box itself goes to standard error.)
    if (!RunSettings.HeadlessNoDialogs && Dialogs_DisplayPresent()) {
        std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
        std::fflush(stderr);
    }
    ShowMessageBox(text);
    Runner_NoteStartError(text);
}

void Runner_NoteStartError(const char* text)
{
    if (g_startError.empty())
        g_startError = text != nullptr ? text : "";
}

const std::string& Runner_StartError()
{
    return g_startError;
}

void Runner_ClearStartError()
{
    g_startError.clear();
}

bool ScanDebugFile(std::vector<uint8_t> data)
{
    DebugInfo = DebugInfoRecord{};
    GameDataView view(data.data(), data.size());
    if (!GameData_ContainerValid(view))
        return false;
    DebugInfoRecord info;
    for (size_t at = 8; at + 8 <= view.Size();) {
        char tag[5] = {};
        uint32_t length = 0;
        std::memcpy(tag, view.Base() + at, 4);
        view.ReadU32(at + 4, &length);
        if (length > view.Size() - at - 8)
            return false;
        DebugConsole->Output("Process Chunk: %s   %d\n", Text_Escape(tag).c_str(), static_cast<int32_t>(length));
        auto body = static_cast<uint32_t>(at + 8);
        if (length >= 4) {
            if (std::strcmp(tag, "DBGI") == 0) {
                info.dbgiOffset = body + 4;
                info.dbgiLength = length - 4;
            } else if (std::strcmp(tag, "SCPT") == 0) {
                info.scptOffset = body + 4;
                info.scptLength = length - 4;
            } else if (std::strcmp(tag, "INST") == 0) {
                view.ReadU32(body, &info.instCount);
                info.instOffset = body + 4;
                info.instLength = length - 4;
            }
        }
        at += 8 + static_cast<size_t>(length);
    }
    info.present = true;
    info.data = std::move(data);
    DebugInfo = std::move(info);
    return true;
}

void Runner_ReleaseReadData()
{
    if (g_dataMapped)
        System_ReleaseUnwrittenProgramBytes(g_dataBlock, GameData.Size());
}

void UnloadGameData()
{
    Path_FreeAll();
    TimeLine_Free();
    Shader_Clear(); // the shaders' names and sources are texts of the data
    UseData(nullptr, 0, false);
    Descriptor = GameDescriptor{};
    DebugInfo = DebugInfoRecord{};
    OptionsIni = OptionsIniRecord{};
    Code_UnloadTables();
    Texture_Unload();
    Header_Clear();
}
