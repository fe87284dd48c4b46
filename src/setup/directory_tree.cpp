/*
 * Copies a folder tree into a target folder and deletes a folder tree, working through open folder
 * descriptors and the *at() calls so that links met along the way are replaced or unlinked instead
 * of followed. CopyDirectoryTree creates the target path, opens both roots and hands copyFolder a
 * TreeCopy holding the target's device and inode plus an optional KeepExisting test. copyFolder
 * walks a listing and copyEntry handles each entry by its type; files and links are written under
 * a temporary name and then renamed into place. RemoveDirectoryTree refuses the root and home
 * folders and fails when it meets another file system. Copying returns an errno value, removal
 * returns 1 or 0.
 */
#include "setup/directory_tree.h"

#include "platform/paths.h"
#include "platform/system_folders.h"
#include "platform/unique_fd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace pendra::setup {

using platform::UniqueFd;

namespace {

// O_NOFOLLOW with O_DIRECTORY makes the open fail on a link, so a subfolder swapped for a link is
// never entered.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// A lone "/" is kept: "/opt//" becomes "/opt", while "/" stays "/".
QString withoutTrailingSeparators(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return trimmed;
}

QByteArray native(const QString& path) {
    return QFile::encodeName(platform::resolvePath(path));
}

// A listing of the open folder; the folder's descriptor stays the caller's.
DirPtr listing(int folder) {
    // fdopendir takes over the descriptor it gets and closedir closes it; the duplicate lets the
    // caller keep using its own descriptor for the *at() calls.
    const int copy = ::dup(folder);
    if (copy < 0) {
        return nullptr;
    }
    DirPtr dir(::fdopendir(copy));
    // A failed fdopendir leaves the duplicate open, so it is closed here.
    if (!dir) {
        ::close(copy);
    }
    return dir;
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// ---- copying ---------------------------------------------------------------------------

struct TreeCopy {
    // Device and inode of the target root, used to recognise the target when it lies inside the
    // source.
    dev_t targetDevice = 0;
    ino_t targetInode = 0;
    // The resolved target root against which kept files' relative paths are computed.
    QString targetRoot;
    // May be null or hold an empty test; then every regular file is copied.
    const KeepExisting* keep = nullptr;
};

// A new entry under a name of its own in the target folder, removed again unless it is
// renamed over its destination.
class TemporaryEntry {
public:
    explicit TemporaryEntry(int folder) : folder_(folder) {
        name_ = ".pendra-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    }
    ~TemporaryEntry() {
        // Flag 0 removes only a file or a link, which is all copyFile and copyLink create; when
        // creation never happened the unlink just fails and its result is ignored.
        if (!placed_) {
            ::unlinkat(folder_, name_.constData(), 0);
        }
    }
    TemporaryEntry(const TemporaryEntry&) = delete;
    TemporaryEntry& operator=(const TemporaryEntry&) = delete;

    const char* name() const { return name_.constData(); }

    // rename() replaces a file or a link at the destination instead of writing through it.
    int placeAs(const QByteArray& destination) {
        // Both names are in the same folder, so the new entry takes the destination's place in one
        // step.
        if (::renameat(folder_, name(), folder_, destination.constData()) != 0) {
            // placed_ stays false, so the destructor removes the temporary entry and the
            // destination keeps its old content.
            return errno;
        }
        placed_ = true;
        return 0;
    }

private:
    int folder_;
    QByteArray name_;
    bool placed_ = false;
};

// The name an entry gets in the target: an existing entry of that name, letter case aside,
// else the name as it is.
QByteArray targetName(const QString& targetPath, const char* name) {
    return QFile::encodeName(
        QFileInfo(platform::resolvePath(platform::joinPath(targetPath, QFile::decodeName(name))))
            .fileName());
}

int writeAll(int out, const char* data, ssize_t size) {
    // write may take fewer bytes than asked: 65536 bytes can go out as 40000 and then 25536, so
    // the loop advances until none are left; EINTR retries.
    while (size > 0) {
        const ssize_t written = ::write(out, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

int copyContents(int in, int out) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) {
            return 0;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (const int error = writeAll(out, buffer.data(), got)) {
            return error;
        }
    }
}

int copyFile(int sourceFolder, const char* name, mode_t mode, int targetFolder,
             const QByteArray& destination) {
    const UniqueFd in(::openat(sourceFolder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.isValid()) {
        return errno;
    }
    TemporaryEntry temporary(targetFolder);
    // O_EXCL on a fresh random name creates a new file, never an existing one; mode 0600 keeps it
    // private until fchmod sets the final bits.
    const UniqueFd out(::openat(targetFolder, temporary.name(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.isValid()) {
        return errno;
    }
    if (const int error = copyContents(in.get(), out.get())) {
        return error;
    }
    // Writable by its owner like a file without the read-only attribute; set-id bits from a
    // medium are never kept by a setup that runs as root.
    if (::fchmod(out.get(), (mode & 0777) | S_IWUSR) != 0) {
        return errno;
    }
    // On any earlier return the destructor of temporary deletes the partial file, so the
    // destination is never left half written.
    return temporary.placeAs(destination);
}

int copyLink(int sourceFolder, const char* name, int targetFolder, const QByteArray& destination) {
    std::array<char, PATH_MAX> linkTarget{};
    const ssize_t length = ::readlinkat(sourceFolder, name, linkTarget.data(), linkTarget.size());
    if (length < 0) {
        return errno;
    }
    // readlinkat does not end the text with a zero; a result that fills the buffer may be cut
    // short, and refusing it also guarantees the zero-filled buffer still ends in a zero.
    if (static_cast<size_t>(length) == linkTarget.size()) {
        return ENAMETOOLONG;
    }
    TemporaryEntry temporary(targetFolder);
    if (::symlinkat(linkTarget.data(), targetFolder, temporary.name()) != 0) {
        return errno;
    }
    return temporary.placeAs(destination);
}

// A folder in the target; a link found in its place is replaced, not followed.
int makeFolder(int targetFolder, const QByteArray& name) {
    if (::mkdirat(targetFolder, name.constData(), 0777) == 0) {
        return 0;
    }
    if (errno != EEXIST) {
        return errno;
    }
    struct stat existing {};
    // AT_SYMLINK_NOFOLLOW reports the link itself, not what it points to.
    if (::fstatat(targetFolder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (S_ISDIR(existing.st_mode)) {
        return 0;
    }
    if (!S_ISLNK(existing.st_mode)) {
        // A file or other non-folder in the way is an error rather than being replaced.
        return ENOTDIR;
    }
    if (::unlinkat(targetFolder, name.constData(), 0) != 0 ||
        ::mkdirat(targetFolder, name.constData(), 0777) != 0) {
        return errno;
    }
    return 0;
}

int copyFolder(int source, int target, const QString& targetPath, const TreeCopy& copy);

int copySubfolder(int sourceFolder, const char* name, int targetFolder, const QString& targetPath,
                  const TreeCopy& copy) {
    // Opening the source before making the target folder means a source folder that cannot be
    // opened leaves nothing new in the target.
    const UniqueFd source(::openat(sourceFolder, name, kDirectoryFlags));
    if (!source.isValid()) {
        return errno;
    }
    const QByteArray destination = targetName(targetPath, name);
    if (const int error = makeFolder(targetFolder, destination)) {
        return error;
    }
    const UniqueFd target(::openat(targetFolder, destination.constData(), kDirectoryFlags));
    if (!target.isValid()) {
        return errno;
    }
    // The recursion carries the target path in the target's own spelling, so names one level down
    // are looked up against it.
    return copyFolder(source.get(), target.get(),
                      platform::joinPath(targetPath, QFile::decodeName(destination)), copy);
}

int copyEntry(int source, const char* name, int target, const QString& targetPath,
              const TreeCopy& copy) {
    struct stat entry {};
    if (::fstatat(source, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno;
    }
    if (S_ISDIR(entry.st_mode)) {
        // A target inside the source is not copied into itself.
        const bool isTarget = entry.st_dev == copy.targetDevice && entry.st_ino == copy.targetInode;
        return isTarget ? 0 : copySubfolder(source, name, target, targetPath, copy);
    }
    if (S_ISREG(entry.st_mode)) {
        const QByteArray destination = targetName(targetPath, name);
        const QString relative =
            QDir(copy.targetRoot)
                .relativeFilePath(platform::joinPath(targetPath, QFile::decodeName(destination)));
        // Example: with root /opt/app and file /opt/app/conf/a.ini the test gets "conf/a.ini";
        // when it returns true the file is not copied and the target keeps what it holds.
        if (copy.keep != nullptr && *copy.keep && (*copy.keep)(relative)) {
            return 0;
        }
        return copyFile(source, name, entry.st_mode, target, destination);
    }
    if (S_ISLNK(entry.st_mode)) {
        return copyLink(source, name, target, targetName(targetPath, name));
    }
    // Devices, pipes and sockets are passed over without an error.
    return 0;
}

int copyFolder(int source, int target, const QString& targetPath, const TreeCopy& copy) {
    const DirPtr dir = listing(source);
    if (!dir) {
        return errno;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; only a failure sets errno, so a
        // reset errno makes the end return 0.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            return errno;
        }
        if (isDotOrDotDot(entry->d_name)) {
            continue;
        }
        // The first failing entry stops the whole copy; entries already copied stay in the target.
        if (const int error = copyEntry(source, entry->d_name, target, targetPath, copy)) {
            return error;
        }
    }
}

// ---- removing --------------------------------------------------------------------------

QByteArray canonical(const QByteArray& path) {
    // realpath with a null buffer allocates the result with malloc, hence free; when it fails, as
    // for a missing path, the path is compared as given.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                           &std::free);
    return real ? QByteArray(real.get()) : path;
}

bool holdsOrIs(const QByteArray& folder, const QByteArray& home) {
    const QByteArray canonicalHome = canonical(home);
    // Appending '/' keeps a folder "/srv/u" from counting as holding "/srv/user".
    return canonicalHome == folder || canonicalHome.startsWith(folder + '/');
}

// The root, a home folder of any user, or a folder that holds one.
bool isProtected(const QByteArray& path) {
    const QByteArray folder = canonical(path);
    if (folder == "/") {
        return true;
    }
    const QStringList homes = platform::homeFolders();
    return std::any_of(homes.begin(), homes.end(), [&folder](const QString& home) {
        return holdsOrIs(folder, QFile::encodeName(home));
    });
}

bool removeContents(int folder, dev_t device);

// What is already gone counts as removed: the uninstallers started just before delete in the
// same tree at the same time.
bool removedOrGone(int result) {
    // errno is only read when the call failed.
    return result == 0 || errno == ENOENT;
}

bool removeEntry(int folder, const char* name, dev_t device) {
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // An entry that vanished between listing and stat counts as removed; any other stat
        // failure stops the removal.
        return errno == ENOENT;
    }
    if (!S_ISDIR(info.st_mode)) {
        // Files, links and other non-folders are unlinked; a link to a folder goes without
        // touching the folder.
        return removedOrGone(::unlinkat(folder, name, 0));
    }
    // Another file system mounted inside the tree is not the tree's to delete.
    if (info.st_dev != device) {
        return false;
    }
    const UniqueFd sub(::openat(folder, name, kDirectoryFlags));
    if (!sub.isValid()) {
        return errno == ENOENT;
    }
    // The contents go first because AT_REMOVEDIR only removes an empty folder.
    return removeContents(sub.get(), device) &&
           removedOrGone(::unlinkat(folder, name, AT_REMOVEDIR));
}

bool removeContents(int folder, dev_t device) {
    const DirPtr dir = listing(folder);
    if (!dir) {
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            // As in copyFolder, a reset errno tells the end of the listing from a failure.
            return errno == 0;
        }
        if (!isDotOrDotDot(entry->d_name) && !removeEntry(folder, entry->d_name, device)) {
            return false;
        }
    }
}

}  // namespace

// Creates each level by changing into it, so the working directory ends at the deepest folder; a
// relative path starts at the current one. Example: "/opt/app" means chdir("/"), mkdir and chdir
// "opt", then mkdir and chdir "app". EEXIST is accepted, and an existing non-folder then fails at
// chdir. An empty path gives ENOENT.
int CreateDirectoryPath(const QString& path) {
    if (path.isEmpty()) {
        return ENOENT;
    }
    if (path.startsWith(QLatin1Char('/')) && ::chdir("/") != 0) {
        return errno;
    }
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray folder = native(part);
        if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) {
            return errno;
        }
        if (::chdir(folder.constData()) != 0) {
            return errno;
        }
    }
    return 0;
}

int CopyDirectoryTree(const QString& source, const QString& target) {
    // An empty KeepExisting test copies every regular file.
    return CopyDirectoryTree(source, target, {});
}

int CopyDirectoryTree(const QString& source, const QString& target, const KeepExisting& keep) {
    const QString from = withoutTrailingSeparators(source);
    const QString to = withoutTrailingSeparators(target);
    if (const int error = CreateDirectoryPath(to)) {
        return error;
    }
    // The source root is opened without O_NOFOLLOW, so a link given as the source is followed;
    // links below it are not.
    const UniqueFd sourceFolder(
        ::open(native(from).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sourceFolder.isValid()) {
        return errno;
    }
    // The target's resolved path is what targetName and the kept files' relative paths are built
    // from.
    const QString targetPath = platform::resolvePath(to);
    const UniqueFd targetFolder(
        ::open(QFile::encodeName(targetPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!targetFolder.isValid()) {
        return errno;
    }
    struct stat targetInfo {};
    if (::fstat(targetFolder.get(), &targetInfo) != 0) {
        return errno;
    }
    return copyFolder(sourceFolder.get(), targetFolder.get(), targetPath,
                      {targetInfo.st_dev, targetInfo.st_ino, targetPath, &keep});
}

// Only a link at the path is removed; a file, a folder or a missing path is left as it is, and a
// failing unlink goes unreported.
void replaceLink(const QString& path) {
    const QByteArray name = native(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode)) {
        ::unlink(name.constData());
    }
}

// Returns 1 when a link or folder at the path was removed, else 0, also for an empty or missing
// path.
int RemoveDirectoryTree(const QString& path) {
    const QByteArray folder = native(withoutTrailingSeparators(path));
    struct stat info {};
    if (folder.isEmpty() || ::lstat(folder.constData(), &info) != 0) {
        return 0;
    }
    if (S_ISLNK(info.st_mode)) {
        // A link at the top is unlinked and what it points to is left alone.
        return ::unlink(folder.constData()) == 0 ? 1 : 0;
    }
    if (!S_ISDIR(info.st_mode) || isProtected(folder)) {
        return 0;
    }
    const UniqueFd top(::open(folder.constData(), kDirectoryFlags));
    // The top folder's device is the one the whole removal stays on.
    if (!top.isValid() || !removeContents(top.get(), info.st_dev)) {
        return 0;
    }
    return ::rmdir(folder.constData()) == 0 ? 1 : 0;
}

}  // namespace pendra::setup
