// A guard for work that must end: while a Watchdog lives, a thread of its
// own watches the clock and the process's memory, and when the work runs
// past its time or grows the memory by more than it may, it names the work
// on stderr and aborts the test program. A freeze thus fails its test in
// seconds instead of holding the test run until CTest's own timeout (or
// the machine's memory) runs out.
//
// Use: { const test_support::Watchdog guard("opening the drawing", 20); work(); }
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

namespace test_support {

class Watchdog {
public:
    // `seconds` of wall time and `megabytes` of growth of the resident set.
    explicit Watchdog(std::string work, int seconds = 20, long megabytes = 1024)
        : m_work(std::move(work))
        , m_limit(std::chrono::seconds(seconds))
        , m_bytes(megabytes * 1024 * 1024)
        , m_start(ResidentBytes())
        , m_thread([this] { Watch(); })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static long ResidentBytes()
    {
        long pages = 0, resident = 0;
        std::ifstream statm("/proc/self/statm");
        statm >> pages >> resident;
        return resident * sysconf(_SC_PAGESIZE);
    }

    void Watch()
    {
        const auto deadline = std::chrono::steady_clock::now() + m_limit;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done) {
            if (std::chrono::steady_clock::now() >= deadline)
                Fail("did not end in time");
            if (ResidentBytes() - m_start > m_bytes)
                Fail("kept taking memory");
            m_wake.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    [[noreturn]] void Fail(const char* what) const
    {
        std::fprintf(stderr, "Watchdog: %s %s; the program froze.\n", m_work.c_str(), what);
        std::fflush(stderr);
        std::abort();
    }

    const std::string m_work;
    const std::chrono::seconds m_limit;
    const long m_bytes;
    const long m_start;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace test_support
