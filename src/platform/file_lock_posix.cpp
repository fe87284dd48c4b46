#include "platform/file_lock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <cerrno>

namespace pendra::platform {

FolderLock::FolderLock(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    SystemHandle opened(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened.isValid()) {
        return;
    }
    int rc = 0;
    do {
        rc = ::flock(static_cast<int>(opened.get()), LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        handle_ = std::move(opened);
    }
}

FolderLock::~FolderLock() = default;

}  // namespace pendra::platform
