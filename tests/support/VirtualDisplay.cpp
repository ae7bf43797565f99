#include "VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace test {

namespace {

constexpr int START_LIMIT_MS = 30000;

} // namespace

std::string PathOf(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string file = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(file.c_str(), X_OK) == 0)
            return file;
        start = end + 1;
    }
    return "";
}

bool OnPath(const char* program)
{
    return !PathOf(program).empty();
}

VirtualDisplay::VirtualDisplay(const char* screen, const char* fontPath)
{
    const std::string program = PathOf("Xvfb");
    int fds[2];
    if (program.empty() || pipe(fds) != 0)
        return;
    std::string fd = std::to_string(fds[1]);
    // -noreset: the server would otherwise start over when its last client
    // leaves (a box that could not be drawn, say), and refuse the clients
    // that come meanwhile.
    std::vector<const char*> argv = {"Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten",
                                     "tcp",  "-screen",    "0",        screen};
    if (fontPath != nullptr)
        argv.insert(argv.end(), {"-fp", fontPath});
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The server ends with the test program, however that ends (a
        // program that Xlib ends on an X error runs no destructors): a
        // server left behind would keep its display, and the test runner
        // would wait on the output it holds.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int nothing = open("/dev/null", O_RDWR);
        if (getppid() != parent || nothing < 0 || dup2(nothing, 0) < 0 || dup2(nothing, 1) < 0 || dup2(nothing, 2) < 0)
            _exit(127);
        close(fds[0]);
        execv(program.c_str(), const_cast<char**>(argv.data()));
        _exit(127);
    }
    close(fds[1]);

    // Xvfb writes its display number once it takes connections.
    std::string number;
    char c;
    pollfd wait = {fds[0], POLLIN, 0};
    while (m_pid > 0 && poll(&wait, 1, START_LIMIT_MS) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty())
        m_name = ":" + number;
}

VirtualDisplay::~VirtualDisplay()
{
    Stop();
}

void VirtualDisplay::Kill()
{
    if (m_pid > 0)
        kill(m_pid, SIGTERM);
}

void VirtualDisplay::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

SharedXServer* SharedXServer::s_instance =
    static_cast<SharedXServer*>(testing::AddGlobalTestEnvironment(new SharedXServer));

bool SharedXServer::Start()
{
    std::unique_ptr<VirtualDisplay>& server = s_instance->m_server;
    if (!server)
        server = std::make_unique<VirtualDisplay>("640x480x24");
    if (server->Name().empty())
        return false;
    setenv("DISPLAY", server->Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

} // namespace test
