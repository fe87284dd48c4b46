#include "platform/sockets.h"

#include <winsock2.h>

namespace pendra::platform {

// Never cleaned up: the sockets stay usable until the process ends.
bool startSockets() {
    constexpr WORD kVersion = MAKEWORD(2, 2);
    WSADATA data{};
    return WSAStartup(kVersion, &data) == 0;
}

// The drivers' sockets are theirs alone here; their own login and query time limits apply.
bool listsSockets() {
    return false;
}

std::vector<std::intptr_t> openSockets() {
    return {};
}

void cutOffSockets(const std::vector<std::intptr_t>& /*sockets*/) {}

}  // namespace pendra::platform
