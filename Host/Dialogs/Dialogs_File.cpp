#include "Host/Dialogs/Dialogs_File.h"

#include "Host/Dialogs/Dialogs_Internal.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

FileChooser g_chooser = nullptr;

// Runs zenity's file selection and reads the path it prints; `shown` tells
// whether zenity could be started.
std::optional<std::string> RunZenity(bool* shown)
{
    *shown = false;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    char program[] = "zenity";
    char selection[] = "--file-selection";
    char filter[] = "--file-filter=All Files (*.*) | *";
    char* argv[] = {program, selection, filter, nullptr};
    pid_t child = 0;
    int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    *shown = true;

    std::string output;
    char buffer[512];
    for (;;) {
        ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Exit code 1 is zenity's Cancel; anything but 0 chose nothing.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
        output.pop_back();
    if (output.empty())
        return std::nullopt;
    return output;
}

} // namespace

std::optional<std::string> Dialogs_ChooseOpenFile(bool* shown)
{
    bool asked = false;
    std::optional<std::string> chosen;
    if (g_chooser != nullptr) {
        asked = true;
        chosen = g_chooser();
    } else if (Dialogs_DisplayPresent()) {
        chosen = RunZenity(&asked);
    }
    if (shown != nullptr)
        *shown = asked;
    return chosen;
}

void Dialogs_SetFileChooser(FileChooser chooser)
{
    g_chooser = chooser;
}
