/*
 * Closes the POSIX file descriptor a SystemHandle owns when it is destroyed.
 */
#include "platform/system_handle.h"

#include <unistd.h>

namespace pendra::platform {

SystemHandle::~SystemHandle() {
    if (isValid()) {
        ::close(static_cast<int>(value_));
    }
}

}  // namespace pendra::platform
