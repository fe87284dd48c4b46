#include "setup/installation/directory_tree.h"

#include "platform/paths.h"
#include "platform/safe_files.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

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

constexpr int kOwnerWrite = 0200;

// Forward slashes, as Qt's file functions give them; the root keeps its separator.
QString trimmedFolderWithSlashes(const QString& path) {
    return QDir::fromNativeSeparators(platform::trimmedFolder(path));
}

QString native(const QString& path) {
    return platform::resolvePath(path);
}

// ---- copying ---------------------------------------------------------------------------

struct TreeCopy {
    std::uint64_t targetDevice = 0;
    std::uint64_t targetIndex = 0;
    QString targetRoot;
    const KeepExisting* keep = nullptr;
};

// A new entry under a name of its own in the target folder, removed again unless it is
// renamed over its destination.
class TemporaryEntry {
public:
    explicit TemporaryEntry(const SafeFolder& folder)
        : folder_(folder),
          name_(QStringLiteral(".pendra-") +
                QString::number(QRandomGenerator::global()->generate64(), 36)) {}
    ~TemporaryEntry() {
        if (!placed_) {
            static_cast<void>(folder_.removeFile(name_));
        }
    }
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;

    const QString& name() const { return name_; }

    // A rename replaces a file or a link at the destination instead of writing through it.
    int placeAs(const QString& destination) {
        if (const int error = folder_.rename(name_, destination)) {
            return error;
        }
        placed_ = true;
        return 0;
    }

private:
    const SafeFolder& folder_;
    QString name_;
    bool placed_ = false;
};

// The name an entry gets in the target: an existing entry of that name, letter case aside,
// else the name as it is.
QString targetName(const QString& targetPath, const QString& name) {
    return QFileInfo(platform::resolvePath(platform::joinPath(targetPath, name))).fileName();
}

int copyContents(SafeFile& in, SafeFile& out) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const std::int64_t got = in.read(buffer.data(), buffer.size());
        if (got <= 0) {
            return got == 0 ? 0 : in.error();
        }
        if (const int error =
                out.writeAll(QByteArray::fromRawData(buffer.data(), static_cast<qsizetype>(got)))) {
            return error;
        }
    }
}

// The copy is closed when this returns: an open file cannot be renamed everywhere.
int writeCopy(SafeFile in, SafeFile out, int permissions) {
    if (!out.isOpen()) {
        return out.error();
    }
    if (const int error = copyContents(in, out)) {
        return error;
    }
    // Writable by its owner like a file without the read-only attribute; set-id bits and write
    // permission for group and others from a medium are never kept by a setup that runs as root.
    return out.setPermissions((permissions & 0755) | kOwnerWrite);
}

int copyFile(const SafeFolder& sourceFolder, const QString& name, int permissions,
             const SafeFolder& targetFolder, const QString& destination) {
    SafeFile in = sourceFolder.openForReading(name);
    if (!in.isOpen()) {
        return in.error();
    }
    TemporaryEntry temporary(targetFolder);
    if (const int error = writeCopy(std::move(in), targetFolder.createFile(temporary.name(), 0600),
                                    permissions)) {
        return error;
    }
    return temporary.placeAs(destination);
}

int copyLink(const SafeFolder& sourceFolder, const QString& name, const SafeFolder& targetFolder,
             const QString& destination) {
    const QByteArray linkTarget = sourceFolder.linkTarget(name);
    if (linkTarget.isEmpty()) {
        return EINVAL;
    }
    TemporaryEntry temporary(targetFolder);
    if (const int error = targetFolder.makeLink(temporary.name(), linkTarget)) {
        return error;
    }
    return temporary.placeAs(destination);
}

// A folder in the target; a link found in its place is replaced, not followed.
int makeFolder(const SafeFolder& targetFolder, const QString& name) {
    const int made = targetFolder.makeFolder(name);
    if (made != EEXIST) {
        return made;
    }
    const EntryStatus existing = targetFolder.status(name);
    if (existing.kind == EntryKind::Missing) {
        return existing.error;
    }
    if (existing.kind == EntryKind::Folder) {
        return 0;
    }
    if (existing.kind != EntryKind::Link) {
        return ENOTDIR;
    }
    if (const int error = targetFolder.removeFile(name)) {
        return error;
    }
    return targetFolder.makeFolder(name);
}

int copyFolder(const SafeFolder& source, const SafeFolder& target, const QString& targetPath,
               const TreeCopy& copy);

int copySubfolder(const SafeFolder& sourceFolder, const QString& name,
                  const SafeFolder& targetFolder, const QString& targetPath, const TreeCopy& copy) {
    const SafeFolder source = sourceFolder.folder(name);
    if (!source.isOpen()) {
        return source.error();
    }
    const QString destination = targetName(targetPath, name);
    if (const int error = makeFolder(targetFolder, destination)) {
        return error;
    }
    const SafeFolder target = targetFolder.folder(destination);
    if (!target.isOpen()) {
        return target.error();
    }
    return copyFolder(source, target, platform::joinPath(targetPath, destination), copy);
}

int copyEntry(const SafeFolder& source, const QString& name, const SafeFolder& target,
              const QString& targetPath, const TreeCopy& copy) {
    const EntryStatus entry = source.status(name);
    switch (entry.kind) {
        case EntryKind::Missing:
            return entry.error;
        case EntryKind::Folder: {
            // A target inside the source is not copied into itself.
            const bool isTarget =
                entry.device == copy.targetDevice && entry.index == copy.targetIndex;
            return isTarget ? 0 : copySubfolder(source, name, target, targetPath, copy);
        }
        case EntryKind::File: {
            const QString destination = targetName(targetPath, name);
            const QString relative =
                QDir(copy.targetRoot).relativeFilePath(platform::joinPath(targetPath, destination));
            if (copy.keep != nullptr && *copy.keep && (*copy.keep)(relative)) {
                return 0;
            }
            return copyFile(source, name, entry.permissions, target, destination);
        }
        case EntryKind::Link:
            return copyLink(source, name, target, targetName(targetPath, name));
        case EntryKind::Other:
            break;
    }
    return 0;
}

int copyFolder(const SafeFolder& source, const SafeFolder& target, const QString& targetPath,
               const TreeCopy& copy) {
    QStringList names;
    if (const int error = source.entries(names)) {
        return error;
    }
    for (const QString& name : names) {
        if (const int error = copyEntry(source, name, target, targetPath, copy)) {
            return error;
        }
    }
    return 0;
}

// ---- removing --------------------------------------------------------------------------

QString canonical(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
}

bool holdsOrIs(const QString& folder, const QString& home) {
    const QString canonicalHome = canonical(home);
    return canonicalHome == folder || canonicalHome.startsWith(folder + QLatin1Char('/'));
}

// The root, a home folder of any user, or a folder that holds one.
bool isProtected(const QString& path) {
    const QString folder = canonical(path);
    if (QDir(folder).isRoot()) {
        return true;
    }
    const QStringList homes = platform::homeFolders();
    return std::any_of(homes.begin(), homes.end(),
                       [&folder](const QString& home) { return holdsOrIs(folder, home); });
}

bool removeContents(const SafeFolder& folder, std::uint64_t device);

// What is already gone counts as removed: the uninstallers started just before delete in the
// same tree at the same time.
bool removedOrGone(int result) {
    return result == 0 || result == ENOENT;
}

// The subfolder's contents; the subfolder is closed again before the caller removes it.
bool removeSubfolderContents(const SafeFolder& folder, const QString& name, std::uint64_t device) {
    const SafeFolder sub = folder.folder(name);
    if (!sub.isOpen()) {
        return sub.error() == ENOENT;
    }
    return removeContents(sub, device);
}

bool removeEntry(const SafeFolder& folder, const QString& name, std::uint64_t device) {
    const EntryStatus info = folder.status(name);
    if (info.kind == EntryKind::Missing) {
        return info.error == ENOENT;
    }
    if (info.kind != EntryKind::Folder) {
        return removedOrGone(folder.removeFile(name));
    }
    // Another file system mounted inside the tree is not the tree's to delete.
    if (info.device != device) {
        return false;
    }
    return removeSubfolderContents(folder, name, device) &&
           removedOrGone(folder.removeFolder(name));
}

bool removeContents(const SafeFolder& folder, std::uint64_t device) {
    QStringList names;
    if (folder.entries(names) != 0) {
        return false;
    }
    return std::all_of(names.begin(), names.end(),
                       [&](const QString& name) { return removeEntry(folder, name, device); });
}

// The top folder is closed again before it is removed.
// Windows removes no folder a process works in, and a removed folder is no place to work in
// anywhere: a process working in the tree goes on in the tree's parent.
void leaveIfWorkingIn(const QString& folder) {
    if (holdsOrIs(canonical(folder), QDir::currentPath())) {
        (void)platform::changeWorkingFolder(QFileInfo(folder).absolutePath());
    }
}

bool removeTopContents(const QString& folder, std::uint64_t device) {
    const SafeFolder top = SafeFolder::open(folder, false);
    return top.isOpen() && removeContents(top, device);
}

}  // namespace

int CreateDirectoryPath(const QString& path) {
    if (path.isEmpty()) {
        return ENOENT;
    }
    const QString levels = QDir::fromNativeSeparators(path);
    const QString root = platform::rootOf(levels);
    // Each level is made under its full path: the working folder, which the programs the
    // setup starts inherit, stays where it was.
    QString folder = platform::nativePath(root);
    for (const QString& part : platform::folderLevels(levels.mid(root.size()))) {
        folder = native(platform::joinPath(folder, part));
        const int made = platform::makeFolder(folder);
        if (made != 0 && made != EEXIST) {
            return made;
        }
        // A level that is there already must lead on as a folder, as before.
        if (!QFileInfo(folder).isDir()) {
            return ENOTDIR;
        }
    }
    return 0;
}

int CopyDirectoryTree(const QString& source, const QString& target) {
    return CopyDirectoryTree(source, target, {});
}

int CopyDirectoryTree(const QString& source, const QString& target, const KeepExisting& keep) {
    const QString from = trimmedFolderWithSlashes(source);
    const QString to = trimmedFolderWithSlashes(target);
    if (const int error = CreateDirectoryPath(to)) {
        return error;
    }
    const SafeFolder sourceFolder = SafeFolder::open(native(from), true);
    if (!sourceFolder.isOpen()) {
        return sourceFolder.error();
    }
    const QString targetPath = platform::resolvePath(to);
    const SafeFolder targetFolder = SafeFolder::open(targetPath, true);
    if (!targetFolder.isOpen()) {
        return targetFolder.error();
    }
    const EntryStatus targetInfo = targetFolder.status();
    if (targetInfo.kind == EntryKind::Missing) {
        return targetInfo.error;
    }
    return copyFolder(sourceFolder, targetFolder, targetPath,
                      {targetInfo.device, targetInfo.index, targetPath, &keep});
}

void replaceLink(const QString& path) {
    const QString name = native(path);
    if (platform::entryStatus(name).kind == EntryKind::Link) {
        static_cast<void>(platform::removeFile(name));
    }
}

int RemoveDirectoryTree(const QString& path) {
    const QString folder = native(trimmedFolderWithSlashes(path));
    const EntryStatus info = folder.isEmpty() ? EntryStatus() : platform::entryStatus(folder);
    if (info.kind == EntryKind::Link) {
        return platform::removeFile(folder) == 0 ? 1 : 0;
    }
    if (info.kind != EntryKind::Folder || isProtected(folder) ||
        !removeTopContents(folder, info.device)) {
        return 0;
    }
    leaveIfWorkingIn(folder);
    return platform::removeFolder(folder) == 0 ? 1 : 0;
}

}  // namespace pendra::setup
