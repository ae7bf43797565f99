/*
 * Shows dialogs by running zenity as a child process and turning its exit code and printed text
 * into a DialogAnswer. An argument builder makes the option list, CZenityRun::Start spawns the
 * child with its output on a pipe, Poll collects that output and the exit code, and AnswerOf
 * splits the text by the kind of dialog. Zenity_RunModal blocks in Poll(true), while a modeless
 * dialog calls Poll(false) again and again from its owner. ExitCode and Output mean something only
 * after Poll has returned true.
 */
#include "Host/Dialogs/Dialogs_Zenity.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Overwrites a text's bytes before it goes: it may hold a password.
void Wipe(std::string& text)
{
    // Writing through volatile keeps the compiler from dropping these stores as dead, since the
    // text is cleared right after. clear() alone would leave the bytes in the buffer.
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); i++)
        bytes[i] = 0;
    text.clear();
}

// Exit code 1 gives 1; a child ended by a signal such as SIGTERM gives -1, which AnswerOf treats
// as not accepted.
int ExitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

CZenityRun::~CZenityRun()
{
    // m_done means waitpid has already collected the child. Its process id may belong to another
    // process by then, so it must not be signalled.
    if (m_child > 0 && !m_done) {
        kill(m_child, SIGTERM);
        int status = 0;
        // Collects the child after the signal so that no zombie stays behind; the destructor
        // blocks until zenity is gone.
        while (waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_pipe >= 0)
        close(m_pipe);
    Wipe(m_output);
}

bool CZenityRun::Start(const std::vector<std::string>& arguments)
{
    int ends[2];
    // Close-on-exec keeps both pipe ends out of the new program. The copy that adddup2 puts on
    // standard output does not carry the flag, so zenity can still write there.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // argv will point into these strings, so the list must be complete before the pointers are
    // taken and must live until the spawn returns.
    std::vector<std::string> strings;
    strings.reserve(arguments.size() + 1);
    strings.emplace_back("zenity");
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "zenity", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end, or the pipe would never report its end and a
    // waiting ReadAvailable would hang.
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return false;
    }
    m_child = child;
    m_pipe = ends[0];
    return true;
}

// Moves what is in the pipe to m_output. With `wait` it goes on until zenity closes its output or
// poll fails; without it, it returns as soon as nothing is pending.
void CZenityRun::ReadAvailable(bool wait)
{
    char buffer[512];
    while (m_pipe >= 0) {
        pollfd entry{m_pipe, POLLIN, 0};
        const int ready = poll(&entry, 1, wait ? -1 : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return;
        const ssize_t got = read(m_pipe, buffer, sizeof buffer);
        if (got > 0) {
            m_output.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // The end of the output (or an error): nothing more comes.
        close(m_pipe);
        // Ends the loop, turns later calls into no-ops and keeps the destructor from closing the
        // same descriptor number twice.
        m_pipe = -1;
    }
    std::memset(buffer, 0, sizeof buffer);
}

bool CZenityRun::Poll(bool wait)
{
    // The child can be collected once only, so later calls answer from the stored result.
    if (m_done)
        return true;
    if (m_child <= 0)
        return false;
    // Reading comes before waiting: a child that fills the pipe blocks in its write, and waiting
    // for it first would then never end.
    ReadAvailable(wait);
    int status = 0;
    pid_t ended;
    do {
        ended = waitpid(m_child, &status, wait ? 0 : WNOHANG);
    } while (ended < 0 && errno == EINTR);
    // With WNOHANG, 0 means that the child is still running.
    if (ended == 0)
        return false;
    m_done = true;
    // A failed waitpid also counts as ended, with -1, so callers do not poll forever.
    m_exitCode = ended > 0 ? ExitCodeOf(status) : -1;
    // Fetches what zenity printed between the first read and its end.
    ReadAvailable(false);
    return true;
}

std::string CZenityRun::Output() const
{
    std::string text = m_output;
    // Drops one line break and no more: "abc\n" gives "abc", and "abc\n\n" keeps its first break.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::vector<std::string> Zenity_InputArguments(const std::string& caption, const std::string& prompt,
                                               const std::string& defaultText)
{
    // Each option and its value form one argument, so spaces and quotes need no escaping, and a
    // value that begins with a dash is not taken for an option.
    return {"--entry", "--title=" + caption, "--text=" + prompt, "--entry-text=" + defaultText};
}

std::vector<std::string> Zenity_QuestionArguments(const std::string& caption, const std::string& question)
{
    // Without --no-markup zenity would read characters such as < and & in the text as Pango
    // markup.
    return {"--question", "--no-markup", "--title=" + caption, "--text=" + question};
}

std::vector<std::string> Zenity_MessageArguments(const std::string& caption, const std::string& message)
{
    return {"--info", "--no-markup", "--title=" + caption, "--text=" + message};
}

std::vector<std::string> Zenity_LoginArguments()
{
    // AnswerOf depends on this field order and on the line break as separator.
    return {"--forms",       "--title=Login", "--text=Login", "--add-entry=Username", "--add-password=Password",
            "--separator=\n"};
}

std::vector<std::string> Zenity_FileArguments(bool save, const std::string& filter, const std::string& defaultName,
                                              const std::string& folder, const std::string& title)
{
    std::vector<std::string> arguments{"--file-selection"};
    if (save) {
        arguments.emplace_back("--save");
        arguments.emplace_back("--confirm-overwrite");
    }
    if (!title.empty())
        arguments.push_back("--title=" + title);
    // Folder "/tmp" and name "a.txt" give "--filename=/tmp/a.txt". With no name the final slash
    // stays, which marks "/tmp/" as the folder to open.
    std::string start = folder;
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (!start.empty() || !defaultName.empty())
        arguments.push_back("--filename=" + start + defaultName);

    // "description|patterns|description|patterns": one filter per pair.
    std::vector<std::string> parts;
    size_t from = 0;
    // `from` may equal the size, so a filter that ends in a bar still yields its empty last part.
    while (from <= filter.size() && !filter.empty()) {
        const size_t bar = filter.find('|', from);
        parts.push_back(filter.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    // "Text|*.txt;*.log|All|*" gives "--file-filter=Text | *.txt *.log" and "--file-filter=All |
    // *". A last description without patterns is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
            if (c == ';')
                c = ' ';
        arguments.push_back("--file-filter=" + parts[i] + " | " + patterns);
    }
    return arguments;
}

namespace {

// The answer of a run that ended; the login form prints the user name and
// the password on two lines.
DialogAnswer AnswerOf(const CZenityRun& run, DialogKind kind)
{
    DialogAnswer answer;
    answer.accepted = run.ExitCode() == 0;
    if (!answer.accepted)
        return answer;
    std::string output = run.Output();
    if (kind == DIALOG_LOGIN) {
        // "ann\nxyz" gives the name "ann" and the password "xyz". Without a line break the whole
        // output is the name and the password stays empty.
        const size_t split = output.find('\n');
        answer.text = output.substr(0, split);
        answer.password = split == std::string::npos ? std::string() : output.substr(split + 1);
    } else if (kind == DIALOG_INPUT) {
        answer.text = output;
    }
    Wipe(output);
    return answer;
}

// Owns its run, so destroying the dialog early makes the destructor of CZenityRun stop zenity.
class ZenityModeless final : public IModelessDialog
{
public:
    explicit ZenityModeless(DialogKind kind) : m_kind(kind) {}
    bool Start(const std::vector<std::string>& arguments) { return m_run.Start(arguments); }
    bool Poll(DialogAnswer* answer) override
    {
        if (!m_run.Poll(false))
            return false;
        *answer = AnswerOf(m_run, m_kind);
        return true;
    }

private:
    DialogKind m_kind;
    CZenityRun m_run;
};

} // namespace

std::unique_ptr<IModelessDialog> Zenity_OpenModeless(const ModelessDialogRequest& request)
{
    std::vector<std::string> arguments;
    switch (request.kind) {
    case DIALOG_INPUT:
        arguments = Zenity_InputArguments(request.caption, request.text, request.defaultText);
        break;
    case DIALOG_QUESTION:
        arguments = Zenity_QuestionArguments(request.caption, request.text);
        break;
    case DIALOG_MESSAGE:
        arguments = Zenity_MessageArguments(request.caption, request.text);
        break;
    case DIALOG_LOGIN:
        arguments = Zenity_LoginArguments();
        break;
    }
    auto dialog = std::make_unique<ZenityModeless>(request.kind);
    // Null lets SdlDialogHost::OpenModeless fall back to the headless host.
    if (!dialog->Start(arguments))
        return nullptr;
    return dialog;
}

std::optional<DialogAnswer> Zenity_RunModal(const std::vector<std::string>& arguments)
{
    CZenityRun run;
    if (!run.Start(arguments))
        return std::nullopt;
    run.Poll(true);
    // DIALOG_INPUT keeps the printed text whole, which also suits the path of a file selection.
    return AnswerOf(run, DIALOG_INPUT);
}
