/*
 * Implements the tests' shared helpers: scoped replacements of engine and process state, file and
 * environment utilities, and ways to run a program or a built-in. The scoped classes save what
 * they find or reset it, install their own, and undo that in the destructor, so they must be let
 * go in the reverse order of their making. Consoles, clock, current folder and environment belong
 * to the whole process, so two tests cannot change them at once.
 */
#include "TestSupport.h"

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_CodeServices.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Decode.h"
#include "Files/Room/Room_Main.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/System/System.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

namespace {

// Tests never show a real dialog: one left open would block the run. The
// tests of the dialogs themselves install the host they test.
const bool g_headlessDialogs = (Dialogs_SetHost(Dialogs_HeadlessHost()), true);

} // namespace

void RecordingConsole::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up the list it is given, so it gets a copy and the writing pass
    // keeps the original.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        std::string piece(static_cast<size_t>(length), '\0');
        // The size passed counts the terminator, which lands on the string's own closing null: for
        // "%d" with 42, length is 2 and the size 3.
        std::vsnprintf(piece.data(), piece.size() + 1, format, args);
        text += piece;
    }
    va_end(args);
}

ConsoleCapture::ConsoleCapture() : m_oldDebug(DebugConsole), m_oldOutput(OutputConsole)
{
    // The old pointers were saved by the initialisers, before this first change.
    DebugConsole = &debug;
    OutputConsole = &output;
}

ConsoleCapture::~ConsoleCapture()
{
    DebugConsole = m_oldDebug;
    OutputConsole = m_oldOutput;
}

namespace {

// Forgets the errors seen and the room change a fatal one asks for; what
// was running (the context, the built-in's name) stays for the next check.
void ClearErrors()
{
    ScriptError.FatalErrorSeen = false;
    ScriptError.ErrorPending = false;
    ScriptError.ErrorOccurred = false;
    FreeMemory(ScriptError.ErrorLastText);
    // Nulled so that a second Clear or a later reset does not free the same text again.
    ScriptError.ErrorLastText = nullptr;
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
}

} // namespace

RunErrorCapture::RunErrorCapture()
{
    // The consoles are already recording here, since m_consoles is built before this body runs.
    ScriptError_Reset();
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
    RunChain.ReturnOnExit = true;
}

RunErrorCapture::~RunErrorCapture()
{
    RunChain.ReturnOnExit = false;
    ScriptError_Reset();
    MainLoop.PendingRoom = PENDING_ROOM_NONE;
}

void RunErrorCapture::Clear()
{
    ClearErrors();
    RunChain.ReturnOnExit = true;
    m_consoles.output.text.clear();
    m_consoles.debug.text.clear();
}

TempDir::TempDir()
{
    static std::atomic<int> counter{0};
    const char* base = std::getenv("BRIMBOLT_TEST_TMP");
    std::filesystem::path root = base != nullptr ? base : std::filesystem::temp_directory_path();
    // The process id separates test programs running side by side, the counter separates folders
    // within one: process 4321 makes t4321_0, then t4321_1.
    m_path = root / ("t" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    // Process ids come round again, so a folder left by an earlier run may bear this name.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which in a destructor
    // would end the program.
    std::filesystem::remove_all(m_path, ignored);
}

FileRoots::FileRoots() : m_oldCurrent(std::filesystem::current_path()), m_oldGamePath(RunSettings.GameFilePath)
{
    work = (m_dir.Path() / "work").string() + "/";
    game = (m_dir.Path() / "game").string() + "/";
    save = (m_dir.Path() / "save").string() + "/";
    for (const std::string& folder : {work, game, save})
        std::filesystem::create_directories(folder);
    std::filesystem::current_path(work);
    RunSettings.GameFilePath = game + "data.win";
    SetSaveDirectory(save);
    StorageFolders_Reset();
    // The engine's working directory is the game folder while the process's current folder is
    // work, so a test can tell which one a name was resolved against.
    StorageFolders.workingDirectory = DuplicateString(game.c_str());
}

FileRoots::~FileRoots()
{
    // Leaves the temporary folder before m_dir, destroyed after this body, removes it.
    std::filesystem::current_path(m_oldCurrent);
    RunSettings.GameFilePath = m_oldGamePath;
    SetSaveDirectory("");
    StorageFolders_Reset();
    PathWhitelist_Reset();
}

namespace {

// Globals because the two clock functions have no TestClock to reach; making a second clock would
// overwrite the time of the first.
uint64_t g_clockNow = 0;
uint64_t g_clockTick = 0;

uint64_t TestClockNow()
{
    // Moves on first, then answers: with start 1000000 and tick 50 the first reading is 1000050.
    return g_clockNow += g_clockTick;
}

void TestClockSleep(int64_t milliseconds)
{
    // Milliseconds become microseconds, so a sleep of 2 adds 2000. A negative time would wrap to a
    // huge one in the cast, hence the test.
    if (milliseconds > 0)
        g_clockNow += static_cast<uint64_t>(milliseconds) * 1000;
}

} // namespace

TestClock::TestClock(uint64_t start, uint64_t tick)
{
    g_clockNow = start;
    g_clockTick = tick;
    System_SetTestClock({TestClockNow, TestClockSleep});
}

TestClock::~TestClock()
{
    System_SetTestClock({});
}

void TestClock::Advance(uint64_t microseconds)
{
    g_clockNow += microseconds;
}

WorldWiring::WorldWiring() : m_saved(CodeServices), m_savedTextures(TextureServices), m_savedSkeletons(SkeletonServices)
{
    CodeServices = Exec_CodeServices();
    TextureServices = Texture_Services();
    // Only the room speed is replaced; the other skeleton services stay as they were found.
    SkeletonServices.roomSpeed = Room_CurrentSpeed;
}

WorldWiring::~WorldWiring()
{
    CodeServices = m_saved;
    TextureServices = m_savedTextures;
    SkeletonServices = m_savedSkeletons;
}

std::optional<std::string> EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    // Copied into a string, since a later setenv may invalidate the pointer. A variable set to
    // nothing gives an empty string, not none.
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value)
    : m_name(name), m_saved(EnvironmentValue(name))
{
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // A variable that was not set before is removed again rather than left empty, as programs can
    // tell the two apart.
    if (m_saved)
        setenv(m_name.c_str(), m_saved->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<uint32_t> DecodeImageFile(const std::string& path, int32_t* width, int32_t* height)
{
    const std::string bytes = ReadFile(path);
    std::vector<uint32_t> pixels;
    // An empty or unreadable file never reaches the decoder, so width and height then keep the
    // caller's values. After a failed decode the pixels are cleared, so no partial image gets out.
    if (bytes.empty() || !Image_Decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size()), pixels, width, height))
        pixels.clear();
    return pixels;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed write marks the test as failed but lets it go on. The folder must exist already,
    // unlike for WriteFile.
    EXPECT_TRUE(file.good()) << "cannot write " << path;
}

void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Blank lines are kept, but a final line break adds none: "a\n\nb\n" gives "a", "" and "b".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& entries)
{
    // Compares whole names, so an entry for PATH leaves PATHEXT alone. An entry without '=' is all
    // name.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> env = entries;
    for (char** e = environ; *e != nullptr; e++) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& given : entries)
            replaced = replaced || nameOf(given) == nameOf(entry);
        if (!replaced)
            env.push_back(entry);
    }
    return env;
}

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& errorFile)
{
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of the vector, which must not grow or change until the
    // program is spawned.
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> given = environment;
    // Added last, so a DISPLAY given by the caller comes before it and is the one getenv finds.
    given.emplace_back("DISPLAY=");
    std::vector<std::string> env = EnvironmentWith(given);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // Answers an error number instead of setting errno, and does not search PATH, so program must
    // be a path.
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    // A real exit status lies between 0 and 255, so -1 cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ScriptValue CallBuiltinNamed(const char* name, std::vector<ScriptValue> args)
{
    int32_t id = FUNCTION_ID_NONE;
    EXPECT_TRUE(FindFunctionId(name, &id)) << name;
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& arg : args)
        pointers.push_back(&arg);
    // Starts out holding a string, so the call meets a result that already owns something; if the
    // call leaves it alone, this text comes back to the test.
    ScriptValue result = MakeString("released by the call");
    CallBuiltin(nullptr, nullptr, &result, static_cast<int>(args.size()), id, pointers.data());
    for (ScriptValue& arg : args)
        ReleaseValue(&arg);
    return result;
}

} // namespace test
