/*
 * Opens a pidfd for the id and polls it; the pidfd turns readable when the process ends. ESRCH
 * from the open means the process is already gone.
 */
#include "platform/process_wait.h"

#include "platform/system_handle.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace pendra::platform {

// Waits through a descriptor of the process, which need not be our child.
ProcessEnd waitForProcessEnd(qint64 id, const std::optional<std::chrono::milliseconds>& limit) {
    const SystemHandle process(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
    if (!process.isValid()) {
        return errno == ESRCH ? ProcessEnd::Ended : ProcessEnd::NotOpened;
    }
    pollfd entry{process.descriptor(), POLLIN, 0};
    // A limit of 1500 ms gives poll 1500; no limit gives -1, which waits without end.
    const int timeout = limit ? static_cast<int>(limit->count()) : -1;
    int ready = 0;
    // An interrupted poll starts again with the full timeout.
    do {
        ready = ::poll(&entry, 1, timeout);
    } while (ready < 0 && errno == EINTR);
    return ready == 0 ? ProcessEnd::TimedOut : ProcessEnd::Ended;
}

}  // namespace pendra::platform
