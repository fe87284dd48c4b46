/*
 * Implements SafeFile, SafeFolder and the free path functions on POSIX. Entries below an open
 * folder are reached with the *at calls relative to its descriptor. Openings of entries carry
 * O_NOFOLLOW or AT_SYMLINK_NOFOLLOW, and SafeFolder::open lifts this only on request, so a link in
 * the last level is refused or reported as itself. Openings pass through adopt(), which pairs the
 * descriptor with errno; the other calls report errno through resultOf(), where 0 means success.
 */
#include "platform/safe_files.h"

#include "platform/system_posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace pendra::platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Takes the descriptor an opening call returned, or its errno when it failed.
template <typename Result>
Result adopt(int fd) {
    // errno is read at once, before any other call can change it.
    const int error = fd < 0 ? errno : 0;
    return Result(SystemHandle(fd), error);
}

// A folder that may be passed through but not read is still opened (O_PATH), so that what lies
// below it can be reached; only its listing fails.
int openFolderAt(int at, const QString& name, int flags) {
    const QByteArray path = native(name);
    const int fd = ::openat(at, path.constData(), flags);
    if (fd >= 0 || errno != EACCES) {
        return fd;
    }
    // Retried only for EACCES, and then as a descriptor that can be passed through and given to
    // fstat but not listed.
    return ::openat(at, path.constData(), flags | O_PATH);
}

int resultOf(int returned) {
    return returned == 0 ? 0 : errno;
}

EntryKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryKind::File;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::Folder;
    }
    return S_ISLNK(mode) ? EntryKind::Link : EntryKind::Other;
}

EntryStatus statusOf(int returned, const struct stat& info) {
    EntryStatus status;
    if (returned != 0) {
        status.error = errno;
        return status;
    }
    status.kind = kindOf(info.st_mode);
    status.device = info.st_dev;
    status.index = info.st_ino;
    // 07777 keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    status.permissions = static_cast<int>(info.st_mode & 07777);
    // The owner counts as trusted when it is root or the process's effective user.
    status.trustedOwner = info.st_uid == 0 || info.st_uid == ::geteuid();
    return status;
}

bool isDotOrDotDot(const char* name) {
    // name[2] is read only when name[1] is '.', so the check never reads past the terminator;
    // "..x" is not matched.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

SafeFile SafeFile::openForReading(const QString& path) {
    // With O_NOFOLLOW the opening fails when the last level is a link, while earlier levels are
    // still followed.
    return adopt<SafeFile>(::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

SafeFile SafeFile::openForAppending(const QString& path, bool mustBeNew, int permissions) {
    // O_EXCL with O_CREAT fails for any existing entry, a link included; permissions apply only to
    // a new file, less the umask.
    const int flags =
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (mustBeNew ? O_EXCL : 0);
    return adopt<SafeFile>(
        ::open(native(path).constData(), flags, static_cast<mode_t>(permissions)));
}

EntryStatus SafeFile::status() const {
    struct stat info {};
    return statusOf(::fstat(handle_.descriptor(), &info), info);
}

std::int64_t SafeFile::read(char* buffer, std::int64_t size) {
    for (;;) {
        const ssize_t got = ::read(handle_.descriptor(), buffer, static_cast<size_t>(size));
        // 0 is end of file. An interrupted read is retried, and any other failure is kept in
        // error_.
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

int SafeFile::writeAll(const QByteArray& data) {
    const char* next = data.constData();
    qsizetype left = data.size();
    // Partial writes are continued: of 100 bytes, a write of 60 leaves 40 for the next call.
    while (left > 0) {
        const ssize_t written = ::write(handle_.descriptor(), next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        next += written;
        left -= written;
    }
    return 0;
}

int SafeFile::sync() {
    return resultOf(::fsync(handle_.descriptor()));
}

int SafeFile::setPermissions(int permissions) {
    return resultOf(::fchmod(handle_.descriptor(), static_cast<mode_t>(permissions)));
}

SafeFolder SafeFolder::open(const QString& path, bool lastMayBeLink) {
    // With O_NOFOLLOW and O_DIRECTORY, a link in the last level makes the opening fail.
    const int flags = kFolderFlags | (lastMayBeLink ? 0 : O_NOFOLLOW);
    return adopt<SafeFolder>(openFolderAt(AT_FDCWD, path, flags));
}

EntryStatus SafeFolder::status() const {
    struct stat info {};
    return statusOf(::fstat(handle_.descriptor(), &info), info);
}

SafeFolder SafeFolder::duplicate() const {
    // The copy refers to the same open folder and is closed when a program is started.
    return adopt<SafeFolder>(::fcntl(handle_.descriptor(), F_DUPFD_CLOEXEC, 0));
}

SafeFolder SafeFolder::folder(const QString& name) const {
    // A subfolder is always opened without following a link, whatever the parent was opened with.
    return adopt<SafeFolder>(openFolderAt(handle_.descriptor(), name, kFolderFlags | O_NOFOLLOW));
}

// AT_SYMLINK_NOFOLLOW describes the link itself, not what it points to.
EntryStatus SafeFolder::status(const QString& name) const {
    struct stat info {};
    return statusOf(
        ::fstatat(handle_.descriptor(), native(name).constData(), &info, AT_SYMLINK_NOFOLLOW),
        info);
}

int SafeFolder::entries(QStringList& names) const {
    // Opened only to pass through: reading it is what was refused.
    if ((::fcntl(handle_.descriptor(), F_GETFL) & O_PATH) != 0) {
        return EACCES;
    }
    // The listing gets a descriptor of its own: closedir() closes it.
    const int copy = ::dup(handle_.descriptor());
    // When fdopendir fails, no directory stream owns the copy, so it is closed here.
    OpenDirectory dir(copy < 0 ? nullptr : ::fdopendir(copy));
    if (!dir) {
        const int error = errno;
        if (copy >= 0) {
            ::close(copy);
        }
        return error;
    }
    ::rewinddir(dir.get());
    names.clear();
    for (;;) {
        // readdir returns null both at the end and on failure; errno stays 0 only at the end, so
        // the loop returns 0 there.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            return errno;
        }
        if (!isDotOrDotDot(entry->d_name)) {
            names.append(QFile::decodeName(entry->d_name));
        }
    }
}

SafeFile SafeFolder::openForReading(const QString& name) const {
    return adopt<SafeFile>(::openat(handle_.descriptor(), native(name).constData(),
                                    O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

SafeFile SafeFolder::createFile(const QString& name, int permissions) const {
    return adopt<SafeFile>(::openat(handle_.descriptor(), native(name).constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                    static_cast<mode_t>(permissions)));
}

int SafeFolder::makeFolder(const QString& name) const {
    // The umask trims 0777; after useInstallationModes() that gives 0755.
    return resultOf(::mkdirat(handle_.descriptor(), native(name).constData(), 0777));
}

int SafeFolder::removeFile(const QString& name) const {
    // With flags 0, unlinkat removes a file or only the link itself and fails on a folder.
    return resultOf(::unlinkat(handle_.descriptor(), native(name).constData(), 0));
}

int SafeFolder::removeFolder(const QString& name) const {
    return resultOf(::unlinkat(handle_.descriptor(), native(name).constData(), AT_REMOVEDIR));
}

int SafeFolder::rename(const QString& from, const QString& to) const {
    // renameat replaces an entry under the new name as itself, so a link there is replaced, never
    // written through.
    return resultOf(::renameat(handle_.descriptor(), native(from).constData(), handle_.descriptor(),
                               native(to).constData()));
}

QByteArray SafeFolder::linkTarget(const QString& name) const {
    std::array<char, PATH_MAX> target{};
    const ssize_t length =
        ::readlinkat(handle_.descriptor(), native(name).constData(), target.data(), target.size());
    // A length equal to the buffer may be a cut-off target, so it yields empty, as a failure does;
    // readlinkat adds no terminator, so the length is used.
    if (length < 0 || static_cast<size_t>(length) == target.size()) {
        return {};
    }
    return QByteArray(target.data(), static_cast<qsizetype>(length));
}

int SafeFolder::makeLink(const QString& name, const QByteArray& target) const {
    return resultOf(
        ::symlinkat(target.constData(), handle_.descriptor(), native(name).constData()));
}

EntryStatus entryStatus(const QString& path) {
    struct stat info {};
    // lstat reports a link in the last level as itself.
    return statusOf(::lstat(native(path).constData(), &info), info);
}

int removeFile(const QString& path) {
    return resultOf(::unlink(native(path).constData()));
}

int removeFolder(const QString& path) {
    return resultOf(::rmdir(native(path).constData()));
}

int makeFolder(const QString& path) {
    return resultOf(::mkdir(native(path).constData(), 0777));
}

int changeWorkingFolder(const QString& path) {
    return resultOf(::chdir(native(path).constData()));
}

QString rootOf(const QString& path) {
    // POSIX has one root, so any absolute path yields "/".
    return path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
}

QString makePrivateTemporaryFolder(const QString& prefix) {
    // mkdtemp makes the folder with mode 0700 under a name nobody could take before.
    QByteArray name =
        native(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    // mkdtemp fills in the XXXXXX of name in place, so the decoded name is the folder made.
    return ::mkdtemp(name.data()) == nullptr ? QString() : QFile::decodeName(name);
}

namespace {

// A folder with the sticky bit (such as /tmp) lets nobody take away what another user made.
bool othersMayChange(const struct stat& info) {
    const bool sticky = S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX) != 0;
    // Ownership by a user other than root is enough; otherwise group or others need write
    // permission on an entry that is not a sticky folder. Example: /tmp with 1777 is not counted,
    // and a root folder with 0775 is.
    return info.st_uid != 0 || ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky);
}

// The first level of the absolute, cleaned path that others may change; links on the way
// are judged by the folder that holds them, which decides who may replace them.
QString firstLevelOthersMayChange(const QString& path, bool followLinks) {
    QString level;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Starting at -1 checks "/" first; "/opt/app" checks "/", "/opt" and "/opt/app" in that order
    // and stops at the first level that does not exist.
    for (qsizetype i = -1; i < names.size(); ++i) {
        level = i < 0 ? QStringLiteral("/") : QDir::cleanPath(level + QLatin1Char('/') + names[i]);
        struct stat info {};
        const int found = followLinks ? ::stat(native(level).constData(), &info)
                                      : ::lstat(native(level).constData(), &info);
        if (found != 0) {
            break;
        }
        if (!S_ISLNK(info.st_mode) && othersMayChange(info)) {
            return level;
        }
    }
    return {};
}

// The deepest level of the path that exists, resolved.
QString resolvedExistingLevel(QString path) {
    // Climbs to the parent until something exists: with only /opt there, "/opt/new/sub" becomes
    // "/opt", whose links canonicalFilePath resolves.
    while (!QFileInfo::exists(path) && path != QStringLiteral("/")) {
        path = QFileInfo(path).path();
    }
    return QFileInfo(path).canonicalFilePath();
}

}  // namespace

QString levelOthersMayChange(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    // Only root with an absolute path is checked.
    if (::geteuid() != 0 || !clean.startsWith(QLatin1Char('/'))) {
        return {};
    }
    const QString literal = firstLevelOthersMayChange(clean, false);
    // Only when the literal levels show nothing is the resolved path walked again, with links
    // followed.
    return literal.isEmpty() ? firstLevelOthersMayChange(resolvedExistingLevel(clean), true)
                             : literal;
}

// Clearing group and other write gives folders and programs made with 0777 the mode 0755, and
// files made with 0666 the mode 0644.
void useInstallationModes() {
    ::umask(022);
}

}  // namespace pendra::platform
