#include "tools/st6unst/uninstallation.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/safe_files.h"
#include "platform/system_folders.h"
#include "tools/install_log/InstallLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace pendra::tools {

namespace {

using platform::EntryKind;
using platform::SafeFolder;

// The folder that holds `path`, opened level by level from its root without following a
// link: a path that leads through a link yields no folder.
SafeFolder openParent(const QString& root, const QStringList& levels) {
    SafeFolder folder = SafeFolder::open(root, true);
    for (qsizetype i = 0; i + 1 < levels.size() && folder.isOpen(); ++i) {
        folder = folder.folder(levels[i]);
    }
    return folder;
}

enum class Removal { File, EmptyFolder };

void removeEntry(const QString& path, Removal removal) {
    const QString clean = QDir::cleanPath(path);
    const QString root = platform::rootOf(clean);
    const QStringList levels = clean.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (root.isEmpty() || levels.isEmpty()) {
        return;
    }
    const SafeFolder parent = openParent(root, levels);
    const QString& name = levels.last();
    const EntryKind kind = parent.isOpen() ? parent.status(name).kind : EntryKind::Missing;
    if (kind == EntryKind::Missing) {
        return;
    }
    const bool isFolder = kind == EntryKind::Folder;
    if (isFolder == (removal == Removal::EmptyFolder)) {
        // A folder that still holds something stays, as it should.
        static_cast<void>(isFolder ? parent.removeFolder(name) : parent.removeFile(name));
    }
}

void resetSetting(const LogEntry& setting) {
    const QString file = platform::resolvePath(setting.path);
    if (platform::getPrivateProfileString(setting.section, setting.key, {}, PATH_MAX, file) ==
        setting.value) {
        platform::writePrivateProfileString(setting.section, setting.key, {}, file);
    }
}

qsizetype depth(const LogEntry& entry) {
    return QDir::cleanPath(entry.path).count(QLatin1Char('/'));
}

// The folders the installer wrote into, as its log names them, when they are its own: the
// folder the log lies in (the installation folder) and the Windows folder; never the root.
QStringList rootsOf(const std::vector<LogEntry>& entries, const QString& log) {
    const QStringList own = {QDir::cleanPath(QFileInfo(log).path()),
                             QDir::cleanPath(platform::getWindowsDirectory(PATH_MAX))};
    QStringList roots;
    for (const LogEntry& entry : entries) {
        const QString root = QDir::cleanPath(entry.path);
        const QString top = platform::rootOf(root);
        if (entry.kind == LogEntry::Kind::Root && !top.isEmpty() && root != top &&
            !entry.path.contains(QStringLiteral("..")) && own.contains(root)) {
            roots.append(root);
        }
    }
    return roots;
}

// A file or setting strictly below one of the roots; a folder also the root itself or a level
// above it, which is removed only when empty.
bool isWithin(const LogEntry& entry, const QStringList& roots) {
    const QString path = QDir::cleanPath(entry.path);
    if (entry.path.contains(QStringLiteral(".."))) {
        return false;
    }
    return std::any_of(roots.begin(), roots.end(), [&](const QString& root) {
        return path.startsWith(root + QLatin1Char('/')) ||
               (entry.kind == LogEntry::Kind::Folder &&
                (path == root || root.startsWith(path + QLatin1Char('/'))));
    });
}

}  // namespace

void uninstall(const QString& logFile) {
    const QString log = QFileInfo(platform::resolvePath(logFile)).absoluteFilePath();
    std::vector<LogEntry> entries = readInstallLog(log);
    const QStringList roots = rootsOf(entries, log);
    std::erase_if(entries, [&](const LogEntry& entry) { return !isWithin(entry, roots); });
    for (const LogEntry& entry : entries) {
        if (entry.kind == LogEntry::Kind::Setting) {
            resetSetting(entry);
        }
    }
    for (const LogEntry& entry : entries) {
        if (entry.kind == LogEntry::Kind::File) {
            removeEntry(entry.path, Removal::File);
        }
    }
    removeEntry(log, Removal::File);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LogEntry& a, const LogEntry& b) { return depth(a) > depth(b); });
    for (const LogEntry& entry : entries) {
        if (entry.kind == LogEntry::Kind::Folder) {
            removeEntry(entry.path, Removal::EmptyFolder);
        }
    }
}

}  // namespace pendra::tools
