#include "Platform/Thread.h"

#include "Platform/Assert.h"
#include "Platform/Console.h"

#include <chrono>
#include <system_error>

NamedMutex::NamedMutex(const char* name) : m_name(name != nullptr ? name : "") {}

NamedMutex::~NamedMutex()
{
    // Destroying a held std::mutex is undefined; catch it as the bug it is.
    ENGINE_ASSERT(!m_locked.load());
}

bool NamedMutex::Lock()
{
    m_mutex.lock();
    m_locked.store(true);
    return true;
}

void NamedMutex::Unlock()
{
    m_locked.store(false);
    m_mutex.unlock();
}

EngineThread::EngineThread() : m_mutex("TermMutex") {}

EngineThread::~EngineThread()
{
    if (m_handle.joinable()) {
        RequestQuit();
        WaitForExit();
    }
}

bool EngineThread::Start(EngineThreadFunction function, void* data)
{
    // Started once: a second start would lose the first thread's handle.
    ENGINE_ASSERT(!m_handle.joinable());
    if (m_handle.joinable())
        return false;

    m_data = data;
    m_function = function;
    m_exitCode.store(0);
    // Set before the thread exists, so a thread that ends at once clears it
    // after we set it and never before.
    m_running.store(true);
    try {
        m_handle = std::thread(ThreadProc, this);
    } catch (const std::system_error& error) {
        m_lastError = error.code().value();
        m_running.store(false);
        DebugConsole->Output("Thread: cannot start a thread (error %d)\n", m_lastError);
        return false;
    }
    return true;
}

void EngineThread::WaitForExit()
{
    // A thread function that waits for its own record would never return.
    if (m_handle.joinable() && m_handle.get_id() != std::this_thread::get_id())
        m_handle.join();
}

void EngineThread::Sleep(int32_t milliseconds)
{
    // As with the system call, 0 gives the rest of the time slice away.
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    else
        std::this_thread::yield();
}

void EngineThread::RequestQuit()
{
    m_mutex.Lock();
    m_quitRequest.store(true);
    m_mutex.Unlock();
}

bool EngineThread::QuitRequested()
{
    m_mutex.Lock();
    bool quit = m_quitRequest.load();
    m_mutex.Unlock();
    return quit;
}

void EngineThread::ThreadProc(EngineThread* thread)
{
    int exitCode = thread->m_function != nullptr ? thread->m_function(thread) : 0;
    thread->m_exitCode.store(exitCode);
    thread->m_mutex.Lock();
    thread->m_running.store(false);
    thread->m_mutex.Unlock();
}
