// A private X server (Xvfb) for the tests that need a real display.
#pragma once

#include <string>
#include <sys/types.h>

namespace test {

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

private:
    pid_t m_pid = -1;
    std::string m_name;
};

} // namespace test
