/*
 * Tests the engine's thread record and its named mutex with real threads. A thread function
 * receives its record, reaches the test's data through Data() and returns a number that ExitCode()
 * reports after WaitForExit(). The tests cover a requested stop, an immediate return, destruction
 * while running, a start the system refuses, mutual exclusion and the minimum length of a sleep.
 */
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A thread function that waits, under the record's lock, for quit.
int RunUntilQuit(EngineThread* thread)
{
    // Data() hands back the pointer given to Start, so the cast must match what the test passed.
    auto* polls = static_cast<std::atomic<int>*>(thread->Data());
    while (!thread->QuitRequested()) {
        polls->fetch_add(1);
        EngineThread::Sleep(1);
    }
    return 7;
}

int ReturnAtOnce(EngineThread* thread)
{
    *static_cast<int*>(thread->Data()) = 42;
    return 3;
}

TEST(EngineThread, RunsUntilAskedToQuit)
{
    // Declared before the record and so destroyed after it: the thread may use the counter until
    // the record is gone.
    std::atomic<int> polls{0};
    EngineThread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Mutex().Name(), "TermMutex");

    ASSERT_TRUE(thread.Start(RunUntilQuit, &polls));
    EXPECT_TRUE(thread.IsRunning());
    // Three polls prove that the function is really looping, not merely that Start succeeded.
    while (polls.load() < 3)
        EngineThread::Sleep(1);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.QuitRequested());

    // The request must come before the wait, since RunUntilQuit returns only once it sees it.
    thread.RequestQuit();
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.ExitCode(), 7);
    EXPECT_EQ(thread.LastError(), 0);
}

TEST(EngineThread, AFunctionThatReturnsAtOnceLeavesTheRecordStopped)
{
    int result = 0;
    EngineThread thread;
    ASSERT_TRUE(thread.Start(ReturnAtOnce, &result));
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
    // result is a plain int, so it is read only after the wait has ended the thread's use of it.
    EXPECT_EQ(result, 42);
    EXPECT_EQ(thread.ExitCode(), 3);
    // Waiting again, or on a record never started, returns at once.
    thread.WaitForExit();
    EngineThread idle;
    idle.WaitForExit();
    EXPECT_FALSE(idle.IsRunning());
}

TEST(EngineThread, DestroyingARunningRecordStopsItsThreadFirst)
{
    std::atomic<int> polls{0};
    {
        EngineThread thread;
        ASSERT_TRUE(thread.Start(RunUntilQuit, &polls));
        // Without this wait the record could be destroyed before its function had run at all.
        while (polls.load() == 0)
            EngineThread::Sleep(1);
    }
    int after = polls.load();
    // The function polls about once a millisecond, so a thread still alive would move the counter
    // within this time.
    EngineThread::Sleep(20);
    EXPECT_EQ(polls.load(), after);
}

// The size of this process's address space in bytes, from /proc.
unsigned long long AddressSpaceBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    unsigned long long kilobytes = 0;
    // Reads word by word until the key; if it never appears, the result is 0. The value is in
    // kilobytes, hence the factor 1024.
    while (status >> key) {
        if (key == "VmSize:") {
            status >> kilobytes;
            break;
        }
    }
    return kilobytes * 1024;
}

TEST(EngineThreadDeathTest, AFailedStartKeepsTheSystemErrorAndStaysStopped)
{
    // In a child process: with no address space left for a new thread's
    // stack, the system refuses to create it.
    EXPECT_EXIT(
        {
            int result = 0;
            EngineThread thread;
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = AddressSpaceBytes() + 256 * 1024;
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                std::_Exit(2);
            bool started = thread.Start(ReturnAtOnce, &result);
            if (started) {
                thread.WaitForExit();
                std::_Exit(3);
            }
            std::fprintf(stderr, "error %d running %d\n", thread.LastError(), thread.IsRunning() ? 1 : 0);
            std::_Exit(thread.LastError() == EAGAIN && !thread.IsRunning() && result == 0 ? 0 : 4);
        },
        testing::ExitedWithCode(0), "error 11 running 0");
}

TEST(NamedMutex, TwoThreadsNeverHoldTheLockTogether)
{
    struct Shared
    {
        NamedMutex mutex{"OggMutex"};
        int inside = 0;   // guarded; never above 1 if the lock works
        long counter = 0; // guarded; a lost update shows a broken lock
        // Atomic because, if the lock failed, several threads could write it at once.
        std::atomic<bool> overlap{false};
    } shared;
    EXPECT_EQ(shared.mutex.Name(), "OggMutex");

    constexpr int THREADS = 4;
    constexpr int ROUNDS = 20000;
    auto work = [](EngineThread* thread) {
        auto* s = static_cast<Shared*>(thread->Data());
        for (int i = 0; i < ROUNDS; i++) {
            EXPECT_TRUE(s->mutex.Lock());
            if (++s->inside != 1)
                s->overlap.store(true);
            // The read and the write are split, with a sleep between them in every 64th round, so
            // a broken lock would very likely lose an update.
            long seen = s->counter;
            if (i % 64 == 0)
                EngineThread::Sleep(0);
            s->counter = seen + 1;
            s->inside--;
            s->mutex.Unlock();
        }
        return 0;
    };

    // Sized once and never grown, so the records keep their addresses while their threads run.
    std::vector<EngineThread> threads(THREADS);
    for (EngineThread& thread : threads)
        ASSERT_TRUE(thread.Start(work, &shared));
    for (EngineThread& thread : threads)
        thread.WaitForExit();
    EXPECT_FALSE(shared.overlap.load());
    // 4 threads of 20000 rounds must give exactly 80000; each lost update would leave the count
    // lower.
    EXPECT_EQ(shared.counter, static_cast<long>(THREADS) * ROUNDS);
}

TEST(EngineThread, SleepWaitsAtLeastTheTimeAsked)
{
    auto start = std::chrono::steady_clock::now();
    EngineThread::Sleep(15);
    // Only the lower bound is checked, as the scheduler may wake the thread late; the steady clock
    // is unaffected by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
}

} // namespace
