/*
 * Closes the Windows kernel-object handle a SystemHandle owns when it is destroyed.
 */
#include "platform/system_handle.h"

#include <windows.h>

namespace pendra::platform {

SystemHandle::~SystemHandle() {
    if (isValid()) {
        CloseHandle(reinterpret_cast<HANDLE>(value_));
    }
}

}  // namespace pendra::platform
