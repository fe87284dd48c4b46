/*
 * Implements the platform-neutral path helpers on top of the per-platform rootLength. resolvePath
 * walks a path one folder level at a time and keeps the root as it stands. Through matchInFolder
 * it takes each level as written when it exists, or else the first folder entry that matches it
 * without regard to case. fileExists resolves the path first and then asks for a regular file. The
 * other helpers split, join and trim paths by isFolderSeparator, so on Windows both kinds of slash
 * count.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace pendra::platform {

namespace {

QString matchInFolder(const QString& folder, const QString& name) {
    const QString exact = folder.isEmpty() ? name : joinPath(folder, name);
    // "." and ".." are kept as written, since NoDotAndDotDot leaves them out of the listing.
    if (name == QLatin1String(".") || name == QLatin1String("..") || QFileInfo::exists(exact)) {
        return exact;
    }
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // The listing is sorted by name, so when both "Data" and "data" exist, the one first in that
    // order answers "DATA"; a folder that cannot be read lists nothing and gives an empty result.
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return folder.isEmpty() ? entry : joinPath(folder, entry);
        }
    }
    return {};
}

}  // namespace

QString joinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) {
        return name;
    }
    if (isFolderSeparator(folder.back())) {
        return folder + name;
    }
    return folder + folderSeparator() + name;
}

QChar folderSeparator() {
    return QDir::separator();
}

bool isFolderSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QDir::separator();
}

bool isAbsolutePath(const QString& path) {
    return rootLength(path) > 0;
}

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString withoutTrailingSeparators(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && isFolderSeparator(path[end - 1])) {
        --end;
    }
    return path.left(end);
}

QString trimmedFolder(const QString& path) {
    // A path of separators only keeps one, as a root does.
    const qsizetype kept = std::max<qsizetype>(rootLength(path), 1);
    qsizetype end = path.size();
    // "/a//" with a root of 1 gives "/a", "///" gives "/", and a relative "a/" gives "a".
    while (end > kept && isFolderSeparator(path[end - 1])) {
        --end;
    }
    return path.left(end);
}

QStringList folderLevels(const QString& path) {
    QStringList levels;
    QString level;
    for (const QChar c : path) {
        if (!isFolderSeparator(c)) {
            level += c;
        } else if (!level.isEmpty()) {
            levels << std::exchange(level, QString());
        }
    }
    if (!level.isEmpty()) {
        levels << level;
    }
    return levels;
}

QString withTrailingSeparator(const QString& path) {
    return withoutTrailingSeparators(path) + folderSeparator();
}

QString resolvePath(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) {
        return path;
    }
    // With only "/Data" on disk, "/data/new/" resolves "data" to "/Data", finds no "new" and
    // returns "/Data/new/"; levels after the first miss stay as written, and the root and the
    // joins use native separators.
    const qsizetype root = rootLength(path);
    const QStringList parts = folderLevels(path.mid(root));
    QString resolved = nativePath(path.left(root));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString match = matchInFolder(resolved, parts[i]);
        if (match.isEmpty()) {
            QString rest = parts.mid(i).join(folderSeparator());
            if (isFolderSeparator(path.back())) {
                rest += folderSeparator();
            }
            return joinPath(resolved, rest);
        }
        resolved = match;
    }
    return resolved;
}

bool fileExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // A folder of that name gives false.
    const QFileInfo info(resolvePath(path));
    return info.exists() && info.isFile();
}

}  // namespace pendra::platform
