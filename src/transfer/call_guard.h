#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace pendra::transfer::odbc {

// Watches the calls into a database driver from a thread of its own. A call that takes longer
// than the time limit has the connection's sockets cut off, so it returns with an error: a
// server that stopped answering would otherwise hold it without end, and the drivers' own
// time limits do not cover every wait (a stopped server still accepts on its socket).
class CallGuard {
public:
    explicit CallGuard(std::chrono::seconds limit);
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

    // The connection is made: the sockets opened since the guard began are its own. Without
    // any (a database file) there is nothing to cut off, and the watching ends.
    void connected();

    std::chrono::seconds limit() const { return limit_; }
    // Whether a call overran and the connection was cut off.
    bool cutOff() const { return cutOff_.load(); }

    // One call, watched while the object lives.
    class Call {
    public:
        explicit Call(CallGuard& guard);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        CallGuard& guard_;
    };

private:
    void watch();
    void stopWatching();
    std::vector<std::intptr_t> socketsOfConnection() const;

    const std::chrono::seconds limit_;
    const std::vector<std::intptr_t> before_;  // the process's sockets before connecting
    std::vector<std::intptr_t> sockets_;       // the connection's, once made
    std::atomic<std::int64_t> deadline_{0};    // of the running call, 0 while none runs
    std::atomic<bool> cutOff_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace pendra::transfer::odbc
