#include "platform/file_lock.h"

#include "platform/system_win.h"

#include <QDir>
#include <QFileInfo>

namespace pendra::platform {

namespace {

// A folder cannot be locked as a file can; a mutex named after the folder's path, letter case
// aside as the file system sees it, serialises the writers of one machine instead.
std::wstring mutexName(const QString& folder) {
    const QString path =
        QDir::cleanPath(
            QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).absoluteFilePath())
            .toLower();
    return kernelObjectName(QStringLiteral("pendra-folder-lock-"), path);
}

}  // namespace

FolderLock::FolderLock(const QString& folder) {
    SystemHandle mutex =
        SystemHandle::adopt(CreateMutexW(nullptr, FALSE, mutexName(folder).c_str()));
    if (!mutex.isValid()) {
        return;
    }
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kLockLimit);
    const DWORD waited = WaitForSingleObject(mutex.pointer(), static_cast<DWORD>(limit.count()));
    // An abandoned mutex is ours as well: its holder ended without releasing it.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        handle_ = std::move(mutex);
    }
}

FolderLock::~FolderLock() {
    if (handle_.isValid()) {
        ReleaseMutex(handle_.pointer());
    }
}

}  // namespace pendra::platform
