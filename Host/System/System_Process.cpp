/*
 * Starts programs with posix_spawnp and collects ended ones without blocking. A started id is
 * either polled by its caller or handed to g_detached, which each start sweeps first, so that
 * ended children do not pile up as zombies.
 */
#include "Host/System/System_Process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<pid_t> g_detached;

// True when the process has ended (and is reaped now) or is not ours.
bool Ended(pid_t process)
{
    int status = 0;
    pid_t answer = 0;
    do {
        // WNOHANG answers 0 while the child runs, its id once it is reaped, and -1 when it is no
        // child of this process.
        answer = waitpid(process, &status, WNOHANG);
    } while (answer < 0 && errno == EINTR);
    return answer != 0;
}

} // namespace

int64_t System_StartProgram(const std::vector<std::string>& arguments, const std::string& folder)
{
    System_ReapPrograms();
    if (arguments.empty() || arguments[0].empty())
        return -1;
    std::vector<char*> argv;
    // The pointers lead into the caller's strings, which must stay unchanged until the spawn
    // returns.
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The program starts with no signal blocked and every signal as the
    // system sets it, whatever this process changed.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the mask and the default set above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    // The error comes back as the result, not through errno.
    int failed = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed != 0 ? -1 : static_cast<int64_t>(child);
}

bool System_ProgramRunning(int64_t process)
{
    if (process <= 0)
        return false;
    return !Ended(static_cast<pid_t>(process));
}

void System_DetachProgram(int64_t process)
{
    // A failed start's -1 is dropped here, as waitpid would take it to mean any child.
    if (process > 0)
        g_detached.push_back(static_cast<pid_t>(process));
}

void System_ReapPrograms()
{
    g_detached.erase(std::remove_if(g_detached.begin(), g_detached.end(), Ended), g_detached.end());
}
