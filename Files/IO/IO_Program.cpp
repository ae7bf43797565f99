#include "Files/IO/IO_Program.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Host/System/System.h"
#include "Host/System/System_Process.h"
#include "Platform/CommandLine.h"
#include "Platform/FrameClock.h"

#include <cstdlib>

namespace {

// How often a wait for a program looks again.
constexpr int64_t PROGRAM_WAIT_MILLISECONDS = 50;

std::string g_tempFolder;
bool g_tempFolderMade = false;

// A temporary folder under `base`, or "" when none can be made there.
std::string MakeTempFolderUnder(const std::string& base)
{
    if (base.empty() || base[0] != '/')
        return std::string();
    std::string pattern = base;
    if (pattern.back() != '/')
        pattern += '/';
    pattern += "kv_ttt_XXXXXX";
    // mkdtemp makes the folder with mode 0700 under a name nobody held.
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string();
    return pattern;
}

} // namespace

std::vector<std::string> SplitProgramArguments(const char* text)
{
    return text != nullptr ? SplitCommandLine(text) : std::vector<std::string>();
}

bool ExecuteProgram(const char* program, const char* arguments, const std::string& folder, bool wait)
{
    if (program == nullptr || program[0] == '\0')
        return false;
    std::vector<std::string> argv{program};
    for (std::string& argument : SplitProgramArguments(arguments))
        argv.push_back(std::move(argument));
    int64_t process = System_StartProgram(argv, folder);
    if (process < 0)
        return false;
    if (!wait) {
        System_DetachProgram(process);
        return true;
    }
    while (System_ProgramRunning(process)) {
        ProcessMessages();
        System_SleepMilliseconds(PROGRAM_WAIT_MILLISECONDS);
    }
    return true;
}

bool ShellOpen(const char* file, const char* /*parameters*/, const std::string& folder)
{
    if (file == nullptr || file[0] == '\0')
        return false;
    // A name that begins with '-' would read as an option of xdg-open.
    std::string target = file[0] == '-' ? std::string("./") + file : std::string(file);
    int64_t process = System_StartProgram({"xdg-open", target}, folder);
    if (process < 0)
        return false;
    System_DetachProgram(process);
    return true;
}

void CreateTempFolder()
{
    const char* base = System_GetEnvironment("TMPDIR");
    std::string folder = MakeTempFolderUnder(base != nullptr ? base : "");
    if (folder.empty())
        folder = MakeTempFolderUnder("/tmp");
    if (folder.empty())
        DebugConsole->Output("Unable to create the temporary folder\n");
    g_tempFolder = folder;
    g_tempFolderMade = !folder.empty();
    BuiltinVariableServices.tempFolder = GetTempFolder;
    // A run ended by a fatal error leaves no folder behind either.
    static bool hooked = false;
    if (!hooked) {
        AddFatalExitHook(DeleteTempFolder);
        hooked = true;
    }
}

void DeleteTempFolder()
{
    if (g_tempFolderMade)
        DeleteDirectoryTree(g_tempFolder.c_str());
    g_tempFolderMade = false;
}

const char* GetTempFolder()
{
    return g_tempFolder.empty() ? nullptr : g_tempFolder.c_str();
}
