// Helpers shared by the engine's tests.
#pragma once

#include "ChunkBytes.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Value.h"
#include "Files/Image/Image_TextureServices.h"
#include "Files/Object/Object_CodeServices.h"
#include "Files/Sprite/Sprite_SkeletonInstance.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

/// A console that keeps everything written to it.
class RecordingConsole final : public tagIConsole
{
public:
    void Output(const char* format, ...) override CONSOLE_PRINTF_FORMAT;
    std::string text;
};

/// Points the DebugConsole and OutputConsole at recording consoles for the
/// life of the object.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    RecordingConsole debug;
    RecordingConsole output;

private:
    tagIConsole* m_oldDebug;
    tagIConsole* m_oldOutput;
};

/// Makes fatal run-time errors return instead of ending the process (as in
/// a run started by another game) and records what they report. Restores
/// the error state on destruction.
class RunErrorCapture
{
public:
    RunErrorCapture();
    ~RunErrorCapture();
    RunErrorCapture(const RunErrorCapture&) = delete;
    RunErrorCapture& operator=(const RunErrorCapture&) = delete;

    /// Everything the errors wrote to the OutputConsole.
    const std::string& Reported() const { return m_consoles.output.text; }
    /// True when some report contained `text`.
    bool Saw(const std::string& text) const { return Reported().find(text) != std::string::npos; }
    /// Forgets what was reported and re-arms the error state.
    void Clear();

private:
    ConsoleCapture m_consoles;
};

/// The runner's clock for a test: every reading moves it on by `tick`
/// microseconds, as a real clock would while the loop polls it, and a sleep
/// advances it by the time asked. Installed for the life of the object (one
/// at a time); the real clock comes back afterwards.
class TestClock
{
public:
    explicit TestClock(uint64_t start = 1000000, uint64_t tick = 50);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    /// Moves the installed clock on, as work that takes time would.
    static void Advance(uint64_t microseconds);
};

/// What the world asks of the layers above it, filled as the program's
/// wiring fills them (CodeServices: the executors make, compile and run the
/// code objects; TextureServices: the texture table makes the resources'
/// textures; SkeletonServices: skeletons play at the room's speed), for the
/// life of the object; the records found come back
/// afterwards. For a test that loads or runs a game without WireEngine:
/// make it before the game and let it go after the game is freed (the null
/// back ends free nothing).
class WorldWiring
{
public:
    WorldWiring();
    ~WorldWiring();
    WorldWiring(const WorldWiring&) = delete;
    WorldWiring& operator=(const WorldWiring&) = delete;

private:
    CodeServicesRecord m_saved;
    TextureServicesRecord m_savedTextures;
    SkeletonServicesRecord m_savedSkeletons;
};

/// The value of an environment variable (none when it is not set).
std::optional<std::string> EnvironmentValue(const char* name);

/// Sets an environment variable, or takes it away when `value` is null,
/// for the life of the object; what it was comes back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

/// A fresh empty folder, removed with its contents on destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    /// The path of `name` inside the folder.
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

/// The three places file names resolve against, as folders of a temporary
/// folder: "work" (made the current folder), "game" (the game data's
/// folder) and "save" (the save folder). Everything is put back on
/// destruction.
class FileRoots
{
public:
    FileRoots();
    ~FileRoots();
    FileRoots(const FileRoots&) = delete;
    FileRoots& operator=(const FileRoots&) = delete;

    /// The folders, each with a trailing '/'.
    std::string work, game, save;

private:
    TempDir m_dir;
    std::filesystem::path m_oldCurrent;
    std::string m_oldGamePath;
};

/// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
/// The decoded pixels of an image file (empty when it cannot be read).
std::vector<uint32_t> DecodeImageFile(const std::string& path, int32_t* width, int32_t* height);
/// Writes bytes into a file (replacing it).
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
/// Writes text into a file (replacing it), making the folders it lies in.
void WriteFile(const std::string& path, const std::string& content);

/// The lines of `text`, without their line breaks.
std::vector<std::string> Lines(const std::string& text);

/// This process's environment with `entries` ("NAME=value") put over it:
/// an entry replaces every inherited one of its name (getenv finds the
/// first of two), and of two given entries of one name the first counts.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries);

/// Runs a program with arguments and this process's environment plus
/// `environment` (entries "NAME=value"; DISPLAY is emptied, so no window
/// opens), waits for it, and answers its exit status (-1 when it could not
/// run or was killed). Its standard error goes to `errorFile` when one is
/// named.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}, const std::string& errorFile = {});

/// Calls the built-in `name` through CallBuiltin (a name that names none
/// fails the test); the arguments are released afterwards, the caller
/// releases the result.
ScriptValue CallBuiltinNamed(const char* name, std::vector<ScriptValue> args = {});

} // namespace test
