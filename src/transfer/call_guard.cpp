/*
 * Keeps a watcher thread that wakes every 200 ms while a driver connection is in use. Each Call
 * sets the shared deadline on construction and clears it to 0 on destruction. Once a deadline
 * passes, the watcher cuts off the connection's sockets and sets cutOff_. It does this only once
 * per guard. The connection's sockets are those not in the list taken at construction: connected()
 * fixes them, and before that the watcher computes them afresh. deadline_ and cutOff_ are atomics;
 * sockets_ and stop_ are shared under mutex_.
 */
#include "transfer/call_guard.h"

#include "platform/sockets.h"

#include <algorithm>

namespace pendra::transfer::odbc {

namespace {

// A cut-off can come up to one interval after the deadline.
constexpr std::chrono::milliseconds kLookInterval{200};

std::int64_t nowTicks() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// Converts to the same steady_clock ticks that nowTicks returns, so the two can be added and
// compared.
std::int64_t ticksOf(std::chrono::seconds duration) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration).count();
}

}  // namespace

// Where the system lists no sockets there is nothing to cut off and nothing to watch.
CallGuard::CallGuard(std::chrono::seconds limit) : limit_(limit), before_(platform::openSockets()) {
    if (platform::listsSockets()) {
        thread_ = std::thread([this] { watch(); });
    }
}

CallGuard::~CallGuard() {
    stopWatching();
}

void CallGuard::connected() {
    std::vector<std::intptr_t> sockets = socketsOfConnection();
    const bool none = sockets.empty();
    {
        const std::lock_guard lock(mutex_);
        sockets_ = std::move(sockets);
    }
    if (none) {
        stopWatching();
    }
}

// After connected() has stopped the thread, the destructor's call finds it not joinable and only
// sets the flag again.
void CallGuard::stopWatching() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::vector<std::intptr_t> CallGuard::socketsOfConnection() const {
    std::vector<std::intptr_t> opened = platform::openSockets();
    std::erase_if(opened, [this](std::intptr_t socket) {
        return std::find(before_.begin(), before_.end(), socket) != before_.end();
    });
    return opened;
}

void CallGuard::watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        wake_.wait_for(lock, kLookInterval);
        const std::int64_t deadline = deadline_.load();
        // The cutOff_ test keeps later overrunning calls from cutting the sockets a second time.
        if (stop_ || deadline == 0 || nowTicks() < deadline || cutOff_.load()) {
            continue;
        }
        cutOff_ = true;
        // While connecting, the connection's sockets are those opened since.
        platform::cutOffSockets(sockets_.empty() ? socketsOfConnection() : sockets_);
    }
}

CallGuard::Call::Call(CallGuard& guard) : guard_(guard) {
    guard_.deadline_ = nowTicks() + ticksOf(guard_.limit_);
}

CallGuard::Call::~Call() {
    guard_.deadline_ = 0;
}

}  // namespace pendra::transfer::odbc
