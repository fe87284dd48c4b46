#include "platform/file_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <cerrno>
#include <chrono>
#include <thread>

namespace pendra::platform {

FolderLock::FolderLock(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    SystemHandle opened(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isValid()) {
        return;
    }
    // Any user who may read the folder may lock it, so the wait has an end: past it the
    // writer fails instead of waiting for ever for a lock someone keeps on purpose.
    const auto giveUp = std::chrono::steady_clock::now() + kLockLimit;
    while (::flock(opened.descriptor(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() >= giveUp) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    handle_ = std::move(opened);
}

FolderLock::~FolderLock() = default;

}  // namespace pendra::platform
