#include "platform/process_start.h"

#include "platform/paths.h"
#include "platform/system_folders.h"

#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace pendra::platform {

QString runningProgramPath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QStringList runtimeLibraries() {
    return {};
}

bool isTrustedProgram(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           (info.st_uid == 0 || info.st_uid == ::geteuid()) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool startDetached(const QString& program, const QStringList& arguments, qint64* processId) {
    const QString path = findProgram(program);
    if (path.isEmpty()) {
        return false;
    }
    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached(processId);
}

void keepOpenFilesFromChildren() {
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

}  // namespace pendra::platform
