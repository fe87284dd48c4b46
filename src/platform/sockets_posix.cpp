#include "platform/sockets.h"

namespace pendra::platform {

bool startSockets() {
    return true;
}

}  // namespace pendra::platform
