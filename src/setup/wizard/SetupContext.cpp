#include "setup/wizard/SetupContext.h"

#include "platform/paths.h"
#include "platform/safe_files.h"
#include "setup/installation/directory_tree.h"

namespace pendra::setup {

// The copies go with the run, those of a failed installer too; Windows keeps the file of an
// installer that still runs, and with it the folder.
PrivateFolder::~PrivateFolder() {
    if (!path_.isEmpty()) {
        static_cast<void>(RemoveDirectoryTree(path_));
    }
}

QString PrivateFolder::path() const {
    if (path_.isEmpty()) {
        const QString folder =
            platform::makePrivateTemporaryFolder(QStringLiteral("pendra-setup-"));
        if (!folder.isEmpty()) {
            // In the system's spelling: the messages name the copies under this path.
            path_ = platform::withTrailingSeparator(platform::nativePath(folder));
        }
    }
    return path_;
}

QString sourceDirectoryOf(const QString& programPath) {
    qsizetype end = programPath.size();
    while (end > 0 && !platform::isFolderSeparator(programPath[end - 1])) {
        --end;
    }
    // A bare program name is taken as a folder of that name, as before.
    return platform::withTrailingSeparator(end == 0 ? programPath : programPath.left(end));
}

}  // namespace pendra::setup
