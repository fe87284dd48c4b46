#include "platform/file_lock.h"

#include "platform/system_error_text.h"

#include <QSaveFile>

namespace pendra::platform {

bool replaceFile(const QString& path, const QByteArray& contents, QString* error) {
    QSaveFile file(path);
    // commit() renames the file even when its closing flush fails (a full disk), so a flush
    // of its own comes first: a cut-off file must never replace the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
        !file.flush() || !file.commit()) {
        if (error != nullptr) {
            *error = germanSystemError(file.errorString());
        }
        return false;
    }
    return true;
}

}  // namespace pendra::platform
