/*
 * Lists this process's sockets by reading the link of each descriptor in /proc/self/fd, and shuts
 * them down when asked. Sockets need no start-up here, so the first two functions just report
 * true.
 */
#include "platform/sockets.h"

#include "platform/system_posix.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pendra::platform {

namespace {

bool isSocket(int directoryFd, const char* name) {
    std::array<char, 64> target{};
    // At most 63 bytes are read, so the zero-filled last byte ends the text; a socket's link reads
    // "socket:[inode]".
    const ssize_t length = readlinkat(directoryFd, name, target.data(), target.size() - 1);
    return length > 0 && std::strncmp(target.data(), "socket:", 7) == 0;
}

}  // namespace

bool startSockets() {
    return true;
}

bool listsSockets() {
    return true;
}

std::vector<std::intptr_t> openSockets() {
    std::vector<std::intptr_t> sockets;
    const OpenDirectory directory(opendir("/proc/self/fd"));
    if (!directory) {
        return sockets;
    }
    const int directoryFd = dirfd(directory.get());
    while (const dirent* entry = readdir(directory.get())) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Only names that are entirely digits count, which skips "." and "..". The listing's own
        // descriptor is skipped because it is open only while the listing runs.
        if (end != entry->d_name && *end == '\0' && fd != directoryFd &&
            isSocket(directoryFd, entry->d_name)) {
            sockets.push_back(fd);
        }
    }
    return sockets;
}

void cutOffSockets(const std::vector<std::intptr_t>& sockets) {
    for (const std::intptr_t socket : sockets) {
        // SHUT_RDWR ends both directions but keeps the descriptor. Any error, such as one for a
        // descriptor that is no longer a socket, is ignored.
        shutdown(static_cast<int>(socket), SHUT_RDWR);
    }
}

}  // namespace pendra::platform
