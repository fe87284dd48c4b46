/*
 * Keeps a record of what an installation put into its folder, so that an uninstall removes only
 * that. beforeCopy starts from any trusted earlier record and notes the folders the copy will make
 * and the settings file it will create. During the copy, keepsExisting decides for each file
 * whether a changed existing file stays. afterCopy then fingerprints what is there, and save
 * writes the record as tab-separated lines. keepsExisting must run before afterCopy, because
 * afterCopy skips the names it kept. removeRecordedInstallation loads the record again and removes
 * only unchanged recorded files, the record itself and the empty folders the installation made,
 * and reports in Leftovers what stayed.
 */
#include "setup/installation/installation_record.h"

#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

namespace pendra::setup {

using platform::EntryKind;
using platform::EntryStatus;
using platform::SafeFile;
using platform::SafeFolder;

namespace {

// Group and others may not write the record.
constexpr int kWritableByOthers = 0022;
// Owner writes, everyone reads; load refuses a record writable by group or others, so these bits
// keep a saved record loadable.
constexpr int kRecordPermissions = 0644;
// Each record line begins with one of these words; save writes them and load matches them, so
// after a change, lines in records saved earlier are no longer recognised and are skipped.
const QString kFolderWord = QStringLiteral("Ordner");
const QString kCopyWord = QStringLiteral("Datei");
const QString kLinkWord = QString::fromUtf8("Verknüpfung");
const QString kSettingsWord = QStringLiteral("Einstellungen");
const QString kSettingsFile = QStringLiteral("Pendra.ini");

// Any kind the status reports other than Missing counts as existing, a link or a special file
// included.
bool exists(const QString& path) {
    return platform::entryStatus(path).kind != EntryKind::Missing;
}

// Gives the hex SHA-256 of the whole content, read in 64 KiB blocks. An unopened file or a read
// error gives an empty array; an empty file gives the hash of no bytes, so an empty result only
// ever means no fingerprint.
QByteArray fingerprintOf(SafeFile file) {
    if (!file.isOpen()) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::array<char, 65536> buffer{};
    for (;;) {
        const std::int64_t got = file.read(buffer.data(), buffer.size());
        if (got <= 0) {
            return got == 0 ? hash.result().toHex() : QByteArray();
        }
        hash.addData(QByteArrayView(buffer.data(), static_cast<qsizetype>(got)));
    }
}

// A relative name below the installation folder that leads nowhere else.
bool isPlainRelative(const QString& name) {
    // "bin/tool" passes, while "/etc/x", "a//b" and "a/" (empty levels), "./a" and "../a" fail.
    const QStringList levels = name.split(QLatin1Char('/'));
    return !name.isEmpty() && !name.startsWith(QLatin1Char('/')) && !levels.contains(QString()) &&
           !levels.contains(QStringLiteral(".")) && !levels.contains(QStringLiteral(".."));
}

// The folder holding `relative` below `top`, opened level by level without following a link.
SafeFolder openParent(const SafeFolder& top, const QStringList& levels) {
    // Starts from a duplicate so the caller's top stays open. For the levels ["a","b","c"] it
    // opens a, then b, and returns b; a single level gives the duplicate of top. A level that
    // fails to open ends the loop with a closed folder, which callers check with isOpen.
    SafeFolder folder = top.duplicate();
    for (qsizetype i = 0; i + 1 < levels.size() && folder.isOpen(); ++i) {
        folder = folder.folder(levels[i]);
    }
    return folder;
}

// Walks the whole medium tree, hidden and system entries included, and gives paths relative to its
// top, such as "lib/x.so"; `filters` picks folders or files.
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

// split never gives an empty list, so fields[0] is always there. Settings lines have two fields,
// Copy and Link lines three; the third is the fingerprint or link target. Any other shape gives
// nothing and load skips the line.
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

bool isTrusted(const EntryStatus& info) {
    return info.kind == EntryKind::File && info.trustedOwner &&
           (info.permissions & kWritableByOthers) == 0;
}

}  // namespace

// An earlier record is kept only when load accepts it, so a reinstall still lists the earlier
// installation's files and folders. Folders are noted before the copy makes them, because
// noteMadeFolder lists only those not there yet.
InstallationRecord InstallationRecord::beforeCopy(const QString& installFolder,
                                                  const QString& mediumTree) {
    const QString folder = QDir::cleanPath(installFolder);
    const SafeFolder existing = SafeFolder::open(folder, false);
    InstallationRecord record =
        existing.isOpen() ? load(existing).value_or(InstallationRecord()) : InstallationRecord();
    const QString root = platform::rootOf(folder);
    QString level = root;
    for (const QString& name : platform::folderLevels(folder.mid(root.size()))) {
        // Each level is resolved as it is joined, so the noted path uses the names resolvePath
        // gives for levels that already exist.
        level = QDir::cleanPath(platform::resolvePath(platform::joinPath(level, name)));
        record.noteMadeFolder(level);
    }
    for (const QString& sub : mediumEntries(mediumTree, QDir::Dirs)) {
        record.noteMadeFolder(
            QDir::cleanPath(platform::resolvePath(platform::joinPath(folder, sub))));
    }
    // A link in its place is replaced by the installation's own file, never written through.
    const QString settings = platform::resolvePath(platform::joinPath(folder, kSettingsFile));
    const EntryKind settingsKind = platform::entryStatus(settings).kind;
    // A Pendra.ini that is already a regular file is not listed as Settings, so an uninstall
    // leaves it; a missing one, or a link in its place, is listed.
    if (settingsKind == EntryKind::Missing || settingsKind == EntryKind::Link) {
        record.files_[kSettingsFile] = {File::Kind::Settings, {}};
    }
    return record;
}

void InstallationRecord::noteMadeFolder(const QString& folder) {
    // The comparison follows the platform's letter-case rule, so one folder is not listed twice
    // under two spellings where case does not count.
    if (!exists(folder) && !folders_.contains(folder, platform::pathCase())) {
        folders_.append(folder);
    }
}

// Returns true only when the target holds a readable file whose fingerprint matches neither the
// recorded copy nor the medium's file; that name goes into kept_. A missing or unreadable target
// gives an empty fingerprint and false, so the file is copied.
bool InstallationRecord::keepsExisting(const QString& installFolder, const QString& mediumTree,
                                       const QString& relative) {
    const QString target = platform::joinPath(QDir::cleanPath(installFolder), relative);
    const QString medium = platform::resolvePath(platform::joinPath(mediumTree, relative));
    const QByteArray existing = fingerprintOf(SafeFile::openForReading(target));
    const auto recorded = files_.find(relative);
    const bool ours = recorded != files_.end() && recorded->second.fingerprint == existing;
    if (existing.isEmpty() || ours || existing == fingerprintOf(SafeFile::openForReading(medium))) {
        return false;
    }
    kept_.append(relative);
    return true;
}

void InstallationRecord::afterCopy(const QString& installFolder, const QString& mediumTree) {
    const QString folder = QDir::cleanPath(installFolder);
    const SafeFolder top = SafeFolder::open(folder, false);
    if (!top.isOpen()) {
        return;
    }
    for (const QString& name : mediumEntries(mediumTree, QDir::Files)) {
        // The key is the name the file has in the installation folder as resolved there, not the
        // medium's spelling.
        const QString target =
            QDir(folder).relativeFilePath(platform::resolvePath(platform::joinPath(folder, name)));
        if (kept_.contains(target)) {
            continue;
        }
        const auto known = files_.find(target);
        // A Settings entry stays as it is: its content may change, and removal does not compare
        // it.
        if (known != files_.end() && known->second.kind == File::Kind::Settings) {
            continue;
        }
        const QStringList levels = target.split(QLatin1Char('/'));
        const SafeFolder parent = openParent(top, levels);
        // A name that is now missing or a folder gets no new entry, and an earlier entry for it
        // stays.
        const EntryKind kind =
            parent.isOpen() ? parent.status(levels.last()).kind : EntryKind::Missing;
        if (kind == EntryKind::Link) {
            files_[target] = {File::Kind::Link, parent.linkTarget(levels.last())};
        } else if (kind == EntryKind::File) {
            files_[target] = {File::Kind::Copy,
                              fingerprintOf(parent.openForReading(levels.last()))};
        }
    }
}

// Writes folder lines first, in native form, then one line per file, such as "Datei", the name and
// the hex fingerprint separated by tabs; every line ends with "\n".
bool InstallationRecord::save(const QString& installFolder) const {
    QStringList lines;
    for (const QString& folder : folders_) {
        lines.append(kFolderWord + QLatin1Char('\t') + platform::nativePath(folder));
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
    // A link in its place is replaced, never written through.
    const SafeFolder folder = SafeFolder::open(QDir::cleanPath(installFolder), true);
    // The file is replaced rather than written through, and its permissions are set once more
    // after it is written; a failure of either step makes save return false.
    if (!folder.isOpen() ||
        folder.replaceFile(fileName(), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(),
                           kRecordPermissions) != 0) {
        return false;
    }
    SafeFile written = folder.openForReading(fileName());
    return written.isOpen() && written.setPermissions(kRecordPermissions) == 0;
}

// Reads only an opened regular file with a trusted owner that group and others cannot write;
// otherwise nothing, which beforeCopy treats as no record. Folder lines need a path with a root
// and file lines a plain relative name; any other line is skipped, the empty one after the final
// "\n" included. When a name appears twice, the later line wins.
std::optional<InstallationRecord> InstallationRecord::load(const SafeFolder& installFolder) {
    SafeFile file = installFolder.openForReading(fileName());
    const std::optional<QByteArray> contents =
        file.isOpen() && isTrusted(file.status()) ? file.readAll() : std::nullopt;
    if (!contents) {
        return std::nullopt;
    }
    InstallationRecord record;
    for (const QByteArray& line : contents->split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() == 2 && fields[0] == kFolderWord &&
            !platform::rootOf(fields[1]).isEmpty()) {
            record.folders_.append(QDir::cleanPath(fields[1]));
        } else if (const auto entry =
                       isPlainRelative(fields.value(1)) ? parseFile(fields) : std::nullopt) {
            record.files_[fields[1]] = *entry;
        }
    }
    return record;
}

namespace {

// A database working with a write-ahead log or a rollback journal keeps changes there before
// they reach its file: the file may still be the one installed while the books hold more. An
// empty log holds nothing.
bool hasPendingLog(const SafeFolder& parent, const QString& leaf) {
    // One byte is enough: a log that is missing or cannot be read yields no byte and counts as
    // empty. For "data.db", a non-empty "data.db-wal" keeps the file.
    for (const QLatin1String suffix : {QLatin1String("-wal"), QLatin1String("-journal")}) {
        char first = 0;
        if (parent.openForReading(leaf + suffix).read(&first, 1) > 0) {
            return true;
        }
    }
    return false;
}

// Removes one recorded file; false when it was changed since and stays.
bool removeRecordedFile(const SafeFolder& top, const QString& name,
                        const InstallationRecord::File& file) {
    using Kind = InstallationRecord::File::Kind;
    const QStringList levels = name.split(QLatin1Char('/'));
    const SafeFolder parent = openParent(top, levels);
    const QString& leaf = levels.last();
    const EntryKind kind = parent.isOpen() ? parent.status(leaf).kind : EntryKind::Missing;
    if (kind == EntryKind::Missing) {
        return true;  // already gone
    }
    // A Settings entry goes whatever its content, as a file or a link. A Link goes only while it
    // has its recorded target, and a Copy only while its hash matches and no log holds pending
    // changes.
    const bool ours =
        (file.kind == Kind::Settings && (kind == EntryKind::File || kind == EntryKind::Link)) ||
        (file.kind == Kind::Link && kind == EntryKind::Link &&
         parent.linkTarget(leaf) == file.fingerprint) ||
        (file.kind == Kind::Copy && kind == EntryKind::File &&
         fingerprintOf(parent.openForReading(leaf)) == file.fingerprint &&
         !hasPendingLog(parent, leaf));
    // A failed removal is reported like a changed file.
    return ours && parent.removeFile(leaf) == 0;
}

// Deepest first.
QStringList byDepth(QStringList folders) {
    // Depth is counted by "/", so "/opt/p/a/b" comes before "/opt/p/a"; the stable sort keeps the
    // recorded order within one depth.
    std::stable_sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    return folders;
}

// The record's files, the record itself and the empty folders it made below the installation
// folder, reached without following links, deepest first.
void removeRecordedBelow(const SafeFolder& top, const QString& folder,
                         const InstallationRecord& record, Leftovers& left) {
    for (const auto& [name, file] : record.files()) {
        if (!removeRecordedFile(top, name, file)) {
            left.changedFiles.append(platform::nativePath(platform::joinPath(folder, name)));
        }
    }
    // The record goes after the files and before the folders, so the installation folder can end
    // up empty; whether it was removed is not checked.
    static_cast<void>(top.removeFile(InstallationRecord::fileName()));
    for (const QString& made : byDepth(record.folders())) {
        // Only folders strictly below the installation folder are removed here, through top; a
        // folder still holding something stays, and its failed removal is ignored.
        if (made.startsWith(folder + QLatin1Char('/'), platform::pathCase())) {
            const QStringList levels = made.mid(folder.size() + 1).split(QLatin1Char('/'));
            const SafeFolder parent = openParent(top, levels);
            if (parent.isOpen()) {
                static_cast<void>(parent.removeFolder(levels.last()));
            }
        }
    }
}

// The installation folder itself and the levels above it that the installation made, when
// empty; the folder is no longer held open here, so that it can go everywhere.
void removeRecordedAbove(const QString& folder, const InstallationRecord& record) {
    // The folder itself and the recorded levels above it are removed by path, deepest first, such
    // as "/opt/pendra" before "/opt"; any that are not empty stay.
    for (const QString& made : byDepth(record.folders())) {
        if (made.compare(folder, platform::pathCase()) == 0 ||
            folder.startsWith(made + QLatin1Char('/'), platform::pathCase())) {
            static_cast<void>(platform::removeFolder(made));
        }
    }
}

// The record of the folder and what it lists below the folder; nothing without a record.
std::optional<InstallationRecord> removeBelow(const QString& folder, Leftovers& left) {
    const SafeFolder top = SafeFolder::open(folder, false);
    std::optional<InstallationRecord> record =
        top.isOpen() ? InstallationRecord::load(top) : std::nullopt;
    if (record) {
        removeRecordedBelow(top, folder, *record, left);
    }
    return record;
}

}  // namespace

// A missing folder counts as gone only when the error was ENOENT. A link at the path is removed
// itself, never followed, and sets onlyLink. Without a loadable record nothing is removed and
// unrecorded is set; otherwise folderGone tells whether anything is left at the path afterwards.
Leftovers removeRecordedInstallation(const QString& installFolder) {
    Leftovers left;
    const QString folder = QDir::cleanPath(platform::resolvePath(installFolder));
    const EntryStatus info = platform::entryStatus(folder);
    if (info.kind == EntryKind::Missing) {
        left.folderGone = info.error == ENOENT;
        return left;
    }
    if (info.kind == EntryKind::Link) {
        left.onlyLink = true;
        left.folderGone = platform::removeFile(folder) == 0;
        return left;
    }
    const std::optional<InstallationRecord> record = removeBelow(folder, left);
    if (!record) {
        left.unrecorded = true;
        return left;
    }
    removeRecordedAbove(folder, *record);
    left.folderGone = !exists(folder);
    return left;
}

}  // namespace pendra::setup
