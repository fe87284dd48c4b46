/*
 * Syncs and renames with fsync and rename, giving Qt's text for errno on failure and the empty
 * text on success.
 */
#include "platform/file_sync.h"

#include <QFile>
#include <QFileDevice>

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace pendra::platform {

QString syncToDisk(QFileDevice& file) {
    return ::fsync(file.handle()) == 0 ? QString() : qt_error_string(errno);
}

// rename swaps in the new file over an existing target in one step.
QString renameReplacing(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? QString()
               : qt_error_string(errno);
}

}  // namespace pendra::platform
