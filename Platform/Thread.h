// The engine's own worker threads (EngineThread) and the locks they share
// with the main thread (NamedMutex).
//
// An owner makes an EngineThread, starts it once with a thread function
// and its data, and stops it by requesting quit and waiting for the
// thread to end. The thread function polls QuitRequested() and returns
// when it is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

/// A mutual-exclusion lock with a name that identifies it in diagnostics.
/// Not recursive: the thread that holds it must not lock it again. It is
/// private to the process.
class NamedMutex
{
public:
    /// An unlocked lock called `name` (null gives an empty name).
    explicit NamedMutex(const char* name);
    /// The lock must be unlocked when it is destroyed.
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    /// Blocks until the calling thread holds the lock; answers true.
    bool Lock();
    /// Releases the lock held by the calling thread.
    void Unlock();

    const std::string& Name() const { return m_name; }

private:
    std::mutex m_mutex;
    std::string m_name;
    std::atomic<bool> m_locked{false}; // for the check at destruction only
};

class EngineThread;

/// The body of an EngineThread: called on the new thread with the record;
/// its answer is the thread's exit code.
using EngineThreadFunction = int (*)(EngineThread* thread);

/// One thread the engine starts for itself (audio-group loading, stream
/// players, the debugger keep-alive).
class EngineThread
{
public:
    /// No thread yet, flags clear, no data or function; the record's own
    /// lock is called "TermMutex".
    EngineThread();
    /// A thread still running is asked to quit and waited for, so the
    /// record never goes away under it.
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    /// Stores the function and its data, marks the record running and
    /// starts the thread. False when the system could not create it: the
    /// running flag is clear again and LastError() holds the system's code.
    [[nodiscard]] bool Start(EngineThreadFunction function, void* data);

    /// Waits without time limit until the thread has ended; returns at
    /// once when there is no thread or it was already waited for.
    void WaitForExit();

    /// Suspends the calling thread for `milliseconds`.
    static void Sleep(int32_t milliseconds);

    /// Asks the thread function to return (under the record's lock).
    void RequestQuit();
    /// True once quit was requested (read under the record's lock).
    bool QuitRequested();

    /// True from a successful Start until the thread function has returned.
    bool IsRunning() const { return m_running.load(); }
    /// The system error code of the last failed Start (0 when none failed).
    int32_t LastError() const { return m_lastError; }
    /// The value the thread function answered (0 until it has returned).
    int ExitCode() const { return m_exitCode.load(); }
    /// The owner's data given to Start.
    void* Data() const { return m_data; }
    /// The record's lock ("TermMutex"): guards the flags and whatever the
    /// owner shares with the thread (an audio group's load progress).
    NamedMutex& Mutex() { return m_mutex; }

private:
    static void ThreadProc(EngineThread* thread);

    std::thread m_handle;
    int32_t m_lastError = 0;
    std::atomic<bool> m_quitRequest{false};
    std::atomic<bool> m_running{false};
    std::atomic<int> m_exitCode{0};
    void* m_data = nullptr;
    EngineThreadFunction m_function = nullptr;
    NamedMutex m_mutex;
};
