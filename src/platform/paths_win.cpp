#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace pendra::platform {

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// The index of the first separator at or after from, -1 when there is none.
qsizetype separatorFrom(const QString& path, qsizetype from) {
    for (qsizetype i = from; i < path.size(); ++i) {
        if (isFolderSeparator(path[i])) {
            return i;
        }
    }
    return -1;
}

// "\\server\share" with its trailing separator, when there is one; 0 without a server or share.
qsizetype shareRootLength(const QString& path) {
    const qsizetype server = separatorFrom(path, 2);
    if (server <= 2 || server + 1 >= path.size()) {
        return 0;
    }
    const qsizetype share = separatorFrom(path, server + 1);
    if (share == server + 1) {
        return 0;
    }
    return share < 0 ? path.size() : share + 1;
}

}  // namespace

qsizetype rootLength(const QString& path) {
    if (path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == QLatin1Char(':') &&
        isFolderSeparator(path[2])) {
        return 3;
    }
    if (path.size() >= 3 && isFolderSeparator(path[0]) && isFolderSeparator(path[1])) {
        return shareRootLength(path);
    }
    return 0;
}

Qt::CaseSensitivity pathCase() {
    return Qt::CaseInsensitive;
}

// Network, removable and optical drives are left out: the suite is installed on a fixed one.
QStringList fixedDrives() {
    QStringList drives;
    for (const QFileInfo& drive : QDir::drives()) {
        const QString root = QDir::toNativeSeparators(drive.absoluteFilePath());
        if (GetDriveTypeA(root.toLatin1().constData()) == DRIVE_FIXED) {
            drives << root.left(2).toUpper();
        }
    }
    drives.sort();
    return drives;
}

}  // namespace pendra::platform
