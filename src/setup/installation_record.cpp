/*
 * Keeps a record of what an installation put into its folder, so that removal takes back only
 * that. beforeCopy starts from the record already in the folder and adds the folders and settings
 * file the copy will create. During the copy, keepsExisting decides per file whether a changed
 * existing file stays. afterCopy then records each copied file's fingerprint or link target. save
 * and load write and read the record as tab-separated lines, and removeRecordedInstallation
 * deletes unchanged entries, then the emptied folders, deepest first.
 */
#include "setup/installation_record.h"

#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

namespace pendra::setup {

using platform::UniqueFd;

namespace {

// O_NOFOLLOW with O_DIRECTORY makes opening a level fail when it is a symbolic link, so each walk
// built on these flags stays within real folders.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// The first field of each record line; load accepts only these words, so changing one makes
// records already written unreadable.
const QString kFolderWord = QStringLiteral("Ordner");
const QString kCopyWord = QStringLiteral("Datei");
const QString kLinkWord = QString::fromUtf8("Verknüpfung");
const QString kSettingsWord = QStringLiteral("Einstellungen");
const QString kSettingsFile = QStringLiteral("Pendra.ini");

// Uses lstat, so a dangling link counts as existing.
bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QByteArray linkTarget(int folder, const QByteArray& name) {
    std::array<char, PATH_MAX> target{};
    const ssize_t length = ::readlinkat(folder, name.constData(), target.data(), target.size());
    return length < 0 ? QByteArray() : QByteArray(target.data(), static_cast<int>(length));
}

// SHA-256 as 64 hex characters, or empty when the entry cannot be opened or read; O_NOFOLLOW makes
// a link leaf yield empty.
QByteArray fingerprintOf(int folder, const QByteArray& name) {
    const UniqueFd fd(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    QFile file;
    if (!fd.isValid() || !file.open(fd.get(), QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result().toHex() : QByteArray();
}

// A relative name below the installation folder that leads nowhere else.
bool isPlainRelative(const QString& name) {
    // "bin/app" passes; "", "/etc", "a//b", "./a" and "a/../b" fail, so a loaded record cannot
    // name a file outside the folder.
    const QStringList levels = name.split(QLatin1Char('/'));
    return !name.isEmpty() && !name.startsWith(QLatin1Char('/')) && !levels.contains(QString()) &&
           !levels.contains(QStringLiteral(".")) && !levels.contains(QStringLiteral(".."));
}

// The folder holding `relative` below `top`, opened level by level without following a link.
UniqueFd openParent(int top, const QStringList& levels) {
    // The caller owns the duplicate and top stays open; with one level the result is top's own
    // folder.
    UniqueFd folder(::dup(top));
    // Stops at the first missing or linked level, returning an invalid descriptor; the last level
    // is the leaf and is not opened, so "a/b/c" yields folder "a/b".
    for (qsizetype i = 0; i + 1 < levels.size() && folder.isValid(); ++i) {
        folder = UniqueFd(
            ::openat(folder.get(), QFile::encodeName(levels[i]).constData(), kFolderFlags));
    }
    return folder;
}

QStringList mediumEntries(const QString& mediumTree, QDir::Filters filters) {
    QStringList entries;
    QDirIterator it(mediumTree, filters | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir medium(mediumTree);
    while (it.hasNext()) {
        entries.append(medium.relativeFilePath(it.next()));
    }
    return entries;
}

// Settings lines have two fields, file lines three, the third being the fingerprint or link
// target; anything else is rejected.
std::optional<InstallationRecord::File> parseFile(const QStringList& fields) {
    using Kind = InstallationRecord::File::Kind;
    if (fields[0] == kSettingsWord && fields.size() == 2) {
        return InstallationRecord::File{Kind::Settings, {}};
    }
    if (fields.size() != 3) {
        return std::nullopt;
    }
    if (fields[0] == kCopyWord) {
        return InstallationRecord::File{Kind::Copy, fields[2].toUtf8()};
    }
    if (fields[0] == kLinkWord) {
        return InstallationRecord::File{Kind::Link, fields[2].toUtf8()};
    }
    return std::nullopt;
}

// Accepts only a regular file owned by root or the effective user and writable by neither group
// nor others.
bool isTrusted(const struct stat& info) {
    return S_ISREG(info.st_mode) && (info.st_uid == 0 || info.st_uid == ::geteuid()) &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

InstallationRecord InstallationRecord::beforeCopy(const QString& installFolder,
                                                  const QString& mediumTree) {
    const QString folder = QDir::cleanPath(installFolder);
    const UniqueFd existing(::open(QFile::encodeName(folder).constData(), kFolderFlags));
    // Starting from an earlier record keeps what an earlier run made, so removal still finds it; a
    // missing or rejected record gives an empty one.
    InstallationRecord record = existing.isValid()
                                    ? load(existing.get()).value_or(InstallationRecord())
                                    : InstallationRecord();
    QString level;
    // Each level from the root down: for "/opt/pendra/app" with only "/opt" present, "/opt/pendra"
    // and "/opt/pendra/app" are recorded.
    for (const QString& name : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        level = platform::resolvePath(level + QLatin1Char('/') + name);
        if (!exists(level) && !record.folders_.contains(level)) {
            record.folders_.append(level);
        }
    }
    for (const QString& sub : mediumEntries(mediumTree, QDir::Dirs)) {
        const QString target = platform::resolvePath(platform::joinPath(folder, sub));
        if (!exists(target) && !record.folders_.contains(target)) {
            record.folders_.append(target);
        }
    }
    // A link in its place is replaced by the installation's own file, never written through.
    const QString settings = platform::resolvePath(platform::joinPath(folder, kSettingsFile));
    // A settings file already present as a regular file stays unrecorded, so removal leaves it.
    if (!exists(settings) || QFileInfo(settings).isSymLink()) {
        record.files_[kSettingsFile] = {File::Kind::Settings, {}};
    }
    return record;
}

bool InstallationRecord::keepsExisting(const QString& installFolder, const QString& mediumTree,
                                       const QString& relative) {
    const QString target = platform::joinPath(QDir::cleanPath(installFolder), relative);
    const QString medium = platform::resolvePath(platform::joinPath(mediumTree, relative));
    const QByteArray existing = fingerprintOf(AT_FDCWD, QFile::encodeName(target));
    const auto recorded = files_.find(relative);
    // An equal fingerprint means the file is still what an earlier run copied.
    const bool ours = recorded != files_.end() && recorded->second.fingerprint == existing;
    // Overwrite when nothing readable is there, when it is ours unchanged, or when it equals the
    // new file; otherwise remember it in kept_ so afterCopy does not claim it.
    if (existing.isEmpty() || ours ||
        existing == fingerprintOf(AT_FDCWD, QFile::encodeName(medium))) {
        return false;
    }
    kept_.append(relative);
    return true;
}

void InstallationRecord::afterCopy(const QString& installFolder, const QString& mediumTree) {
    const QString folder = QDir::cleanPath(installFolder);
    const UniqueFd top(::open(QFile::encodeName(folder).constData(), kFolderFlags));
    if (!top.isValid()) {
        return;
    }
    for (const QString& name : mediumEntries(mediumTree, QDir::Files)) {
        const QString target =
            QDir(folder).relativeFilePath(platform::resolvePath(platform::joinPath(folder, name)));
        if (kept_.contains(target)) {
            continue;
        }
        const auto known = files_.find(target);
        // The settings file keeps its entry without fingerprint, so removal deletes it whatever
        // its contents.
        if (known != files_.end() && known->second.kind == File::Kind::Settings) {
            continue;
        }
        const QStringList levels = target.split(QLatin1Char('/'));
        const UniqueFd parent = openParent(top.get(), levels);
        const QByteArray leaf = QFile::encodeName(levels.last());
        struct stat info {};
        // A file that did not arrive, or lies below a linked level, is left out of the record.
        if (!parent.isValid() ||
            ::fstatat(parent.get(), leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISLNK(info.st_mode)) {
            // Other kinds of entry are not recorded.
            files_[target] = {File::Kind::Link, linkTarget(parent.get(), leaf)};
        } else if (S_ISREG(info.st_mode)) {
            files_[target] = {File::Kind::Copy, fingerprintOf(parent.get(), leaf)};
        }
    }
}

bool InstallationRecord::save(const QString& installFolder) const {
    QStringList lines;
    for (const QString& folder : folders_) {
        lines.append(kFolderWord + QLatin1Char('\t') + folder);
    }
    for (const auto& [name, file] : files_) {
        switch (file.kind) {
            case File::Kind::Settings:
                lines.append(kSettingsWord + QLatin1Char('\t') + name);
                break;
            case File::Kind::Copy:
            case File::Kind::Link:
                lines.append((file.kind == File::Kind::Copy ? kCopyWord : kLinkWord) +
                             QLatin1Char('\t') + name + QLatin1Char('\t') +
                             QString::fromUtf8(file.fingerprint));
                break;
        }
    }
    const QString path = platform::joinPath(QDir::cleanPath(installFolder), fileName());
    struct stat info {};
    // Removing a link first makes the record a file of its own in the folder instead of being
    // written where the link leads.
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        ::unlink(QFile::encodeName(path).constData());
    }
    // Mode 0644 keeps the group and other write bits off, as load requires; false when either step
    // fails.
    return platform::replaceFile(path,
                                 (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) &&
           ::chmod(QFile::encodeName(path).constData(), 0644) == 0;
}

std::optional<InstallationRecord> InstallationRecord::load(int installFolder) {
    const UniqueFd fd(::openat(installFolder, QFile::encodeName(fileName()).constData(),
                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    QFile file;
    if (!fd.isValid() || ::fstat(fd.get(), &info) != 0 || !isTrusted(info) ||
        !file.open(fd.get(), QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    InstallationRecord record;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Folder lines must be absolute; other lines, including the empty one after the last
        // newline, are skipped unless they form a valid file entry.
        if (fields.size() == 2 && fields[0] == kFolderWord && fields[1].startsWith(u'/')) {
            record.folders_.append(QDir::cleanPath(fields[1]));
        } else if (const auto entry =
                       isPlainRelative(fields.value(1)) ? parseFile(fields) : std::nullopt) {
            record.files_[fields[1]] = *entry;
        }
    }
    return record;
}

namespace {

// Removes one recorded file; false when it was changed since and stays.
bool removeRecordedFile(int top, const QString& name, const InstallationRecord::File& file) {
    using Kind = InstallationRecord::File::Kind;
    const QStringList levels = name.split(QLatin1Char('/'));
    const UniqueFd parent = openParent(top, levels);
    const QByteArray leaf = QFile::encodeName(levels.last());
    struct stat info {};
    if (!parent.isValid() ||
        ::fstatat(parent.get(), leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return true;  // already gone
    }
    // A settings entry goes whenever a file or link is there; a link only with its recorded
    // target, a copy only with its recorded fingerprint.
    const bool ours =
        (file.kind == Kind::Settings && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) ||
        (file.kind == Kind::Link && S_ISLNK(info.st_mode) &&
         linkTarget(parent.get(), leaf) == file.fingerprint) ||
        (file.kind == Kind::Copy && S_ISREG(info.st_mode) &&
         fingerprintOf(parent.get(), leaf) == file.fingerprint);
    // A failed unlink also reports the file as changed.
    return ours && ::unlinkat(parent.get(), leaf.constData(), 0) == 0;
}

// An empty folder the installation made: below the installation folder reached without
// following links, the folder itself, or one of the levels above it.
void removeFolderIfEmpty(int top, const QString& installFolder, const QString& folder) {
    // With "/opt/pendra", "/opt/pendra/bin" is removed through its parent opened without links,
    // "/opt/pendra" and "/opt" by path; other folders are left, and non-empty ones fail to go.
    if (folder.startsWith(installFolder + QLatin1Char('/'))) {
        const QStringList levels = folder.mid(installFolder.size() + 1).split(QLatin1Char('/'));
        const UniqueFd parent = openParent(top, levels);
        if (parent.isValid()) {
            ::unlinkat(parent.get(), QFile::encodeName(levels.last()).constData(), AT_REMOVEDIR);
        }
    } else if (folder == installFolder || installFolder.startsWith(folder + QLatin1Char('/'))) {
        ::rmdir(QFile::encodeName(folder).constData());
    }
}

// The record's files, the record itself and the folders it made, deepest first.
void removeRecorded(int top, const QString& folder, const InstallationRecord& record,
                    Leftovers& left) {
    // Files go first, so the folders holding them can be empty when their turn comes.
    for (const auto& [name, file] : record.files()) {
        if (!removeRecordedFile(top, name, file)) {
            left.changedFiles.append(platform::joinPath(folder, name));
        }
    }
    ::unlinkat(top, QFile::encodeName(InstallationRecord::fileName()).constData(), 0);
    QStringList folders = record.folders();
    // More slashes sort first; stable_sort keeps the recorded order among equal depths.
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString& made : folders) {
        removeFolderIfEmpty(top, folder, made);
    }
}

}  // namespace

Leftovers removeRecordedInstallation(const QString& installFolder) {
    Leftovers left;
    const QString folder = QDir::cleanPath(platform::resolvePath(installFolder));
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        // Only a missing folder counts as gone; any other lstat failure leaves folderGone false.
        left.folderGone = errno == ENOENT;
        return left;
    }
    // Only the link itself is removed, never what it leads to.
    if (S_ISLNK(info.st_mode)) {
        left.onlyLink = true;
        left.folderGone = ::unlink(native.constData()) == 0;
        return left;
    }
    const UniqueFd top(::open(native.constData(), kFolderFlags));
    const std::optional<InstallationRecord> record =
        top.isValid() ? InstallationRecord::load(top.get()) : std::nullopt;
    if (!record) {
        left.unrecorded = true;
        return left;
    }
    removeRecorded(top.get(), folder, *record, left);
    // Gone only when the folder itself was empty at the end and removed.
    left.folderGone = ::lstat(native.constData(), &info) != 0;
    return left;
}

}  // namespace pendra::setup
