#include "setup/SetupContext.h"

#include "platform/safe_files.h"

namespace pendra::setup {

PrivateFolder::~PrivateFolder() {
    if (!path_.isEmpty()) {
        static_cast<void>(platform::removeFolder(path_));
    }
}

QString PrivateFolder::path() const {
    if (path_.isEmpty()) {
        const QString folder =
            platform::makePrivateTemporaryFolder(QStringLiteral("pendra-setup-"));
        if (!folder.isEmpty()) {
            path_ = folder + QLatin1Char('/');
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
