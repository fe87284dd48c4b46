/*
 * Windows versions of the sync and rename, giving GetLastError's text on failure and the empty
 * text on success.
 */
#include "platform/file_sync.h"

#include <QDir>
#include <QFileDevice>

#include <windows.h>

#include <io.h>

namespace pendra::platform {

QString syncToDisk(QFileDevice& file) {
    // handle() gives a C runtime descriptor; _get_osfhandle maps it to the system handle
    // FlushFileBuffers needs.
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle()));
    return ::FlushFileBuffers(handle) ? QString()
                                      : qt_error_string(static_cast<int>(::GetLastError()));
}

QString renameReplacing(const QString& from, const QString& to) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // REPLACE_EXISTING overwrites the target, and WRITE_THROUGH makes the call return only once
    // the move is on the disk.
    return ::MoveFileExW(source.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? QString()
               : qt_error_string(static_cast<int>(::GetLastError()));
}

}  // namespace pendra::platform
