/*
 * Finds programs by name on every platform. A name holding a separator is resolved and checked as
 * given. A bare name is tried in each search folder in turn, and the first executable regular file
 * wins. resolvePath makes every lookup ignore letter case.
 */
#include "platform/process_start.h"

#include "platform/paths.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace pendra::platform {

namespace {

constexpr int kFolderBufferSize = 4096;

QString executableIn(const QString& folder, const QString& name) {
    // An empty folder, such as an unknown program folder, is skipped instead of standing for the
    // working folder.
    if (folder.isEmpty()) {
        return {};
    }
    const QFileInfo candidate(resolvePath(joinPath(folder, name)));
    return candidate.isFile() && candidate.isExecutable() ? candidate.filePath() : QString();
}

// Where a program named without a folder is looked for, in this order, as Windows does.
QStringList searchFolders() {
    const QString program = runningProgramPath();
    QStringList folders = {program.isEmpty() ? QString() : QFileInfo(program).absolutePath(),
                           QDir::currentPath(), getWindowsDirectory(kFolderBufferSize)};
    // Empty entries of PATH are dropped.
    folders += qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    return folders;
}

}  // namespace

QString findProgram(const QString& name) {
    if (name.isEmpty()) {
        return {};
    }
    if (std::any_of(name.begin(), name.end(), isFolderSeparator)) {
        const QFileInfo program(resolvePath(name));
        return program.isFile() && program.isExecutable() ? program.filePath() : QString();
    }
    for (const QString& folder : searchFolders()) {
        const QString found = executableIn(folder, name);
        if (!found.isEmpty()) {
            return found;
        }
    }
    return {};
}

}  // namespace pendra::platform
