/*
 * Holds a private temporary folder that is created lazily on first use and removed when its owner
 * is destroyed. It also derives the setup's source folder from the program's path.
 */
#include "setup/SetupContext.h"

#include "platform/paths.h"
#include "platform/safe_files.h"

namespace pendra::setup {

PrivateFolder::~PrivateFolder() {
    if (!path_.isEmpty()) {
        static_cast<void>(platform::removeFolder(path_));
    }
}

QString PrivateFolder::path() const {
    // Creation is tried on every call while `path_` is empty, so a failed attempt is retried and
    // returns an empty path until one succeeds.
    if (path_.isEmpty()) {
        const QString folder =
            platform::makePrivateTemporaryFolder(QStringLiteral("pendra-setup-"));
        if (!folder.isEmpty()) {
            path_ = platform::withTrailingSeparator(folder);
        }
    }
    return path_;
}

QString sourceDirectoryOf(const QString& programPath) {
    qsizetype end = programPath.size();
    // For example, "C:\Setup\setup.exe" stops `end` just after the last backslash, which gives
    // "C:\Setup\".
    while (end > 0 && !platform::isFolderSeparator(programPath[end - 1])) {
        --end;
    }
    // A bare program name is taken as a folder of that name, as before.
    return platform::withTrailingSeparator(end == 0 ? programPath : programPath.left(end));
}

}  // namespace pendra::setup
