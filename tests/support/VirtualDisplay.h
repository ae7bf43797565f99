// A private X server (Xvfb) for the tests that need a real display.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <sys/types.h>

namespace test {

/// The executable file `program` in the first folder of PATH that has one,
/// or empty.
std::string PathOf(const char* program);
/// True when `program` is an executable file in a folder of PATH.
bool OnPath(const char* program);

/// Xvfb on the first free display number, for the life of the object.
/// Name() is empty when the server did not start.
class VirtualDisplay
{
public:
    /// `screen`: "WIDTHxHEIGHTxDEPTH"; `fontPath`: the server's font path
    /// (null: its default one).
    explicit VirtualDisplay(const char* screen, const char* fontPath = nullptr);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// Ends the server without waiting (safe from a forked process).
    void Kill();
    /// Ends the server and waits for it.
    void Stop();

    /// ":N", or empty.
    const std::string& Name() const { return m_name; }
    /// The server's process, or -1.
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

/// One private X server (640x480x24) for the whole test program, started by
/// the first test that needs it: SDL connects to the display once per
/// process, so the server must outlive every test that uses it. It ends
/// with the program's tests.
class SharedXServer : public testing::Environment
{
public:
    /// Starts the server (once); DISPLAY and SDL_VIDEODRIVER then name it for
    /// this process. False when it did not start.
    static bool Start();

    void TearDown() override { m_server.reset(); }

private:
    static SharedXServer* s_instance;
    std::unique_ptr<VirtualDisplay> m_server;
};

} // namespace test
