#include "setup/SetupContext.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstdlib>

namespace pendra::setup {

PrivateFolder::~PrivateFolder() {
    if (!path_.isEmpty()) {
        ::rmdir(QFile::encodeName(path_).constData());
    }
}

QString PrivateFolder::path() const {
    if (path_.isEmpty()) {
        // mkdtemp makes the folder with mode 0700 under a name nobody could take before.
        QByteArray name =
            QFile::encodeName(QDir::tempPath() + QStringLiteral("/pendra-setup-XXXXXX"));
        if (::mkdtemp(name.data()) != nullptr) {
            path_ = QFile::decodeName(name) + QLatin1Char('/');
        }
    }
    return path_;
}

QString sourceDirectoryOf(const QString& programPath) {
    QString folder = programPath.left(programPath.lastIndexOf(QLatin1Char('/')));
    while (folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder + QLatin1Char('/');
}

}  // namespace pendra::setup
