/*
 * Opens the process with only the right to synchronise and waits for its handle, which is
 * signalled when the process ends.
 */
#include "platform/process_wait.h"

#include "platform/system_handle.h"

#include <windows.h>

namespace pendra::platform {

ProcessEnd waitForProcessEnd(qint64 id, const std::optional<std::chrono::milliseconds>& limit) {
    const SystemHandle process =
        SystemHandle::adopt(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id)));
    if (!process.isValid()) {
        // The system knows no process of that id any more: it has ended.
        return GetLastError() == ERROR_INVALID_PARAMETER ? ProcessEnd::Ended
                                                         : ProcessEnd::NotOpened;
    }
    // No limit becomes INFINITE; a limit of 2000 ms waits 2000 ms.
    const DWORD timeout = limit ? static_cast<DWORD>(limit->count()) : INFINITE;
    // Every result other than WAIT_TIMEOUT counts as ended.
    return WaitForSingleObject(process.pointer(), timeout) == WAIT_TIMEOUT ? ProcessEnd::TimedOut
                                                                           : ProcessEnd::Ended;
}

}  // namespace pendra::platform
