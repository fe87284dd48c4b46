/*
 * Provides the suite's folder getters on POSIX systems and the rule that keeps an installation out
 * of system folders. The Windows folder is imitated under a system root taken from an environment
 * variable or the XDG data home. Each getter's result is cut by fitting against the caller's
 * buffer size. isSystemFolder checks a fixed list, library folders at the root and the home
 * folders from HOME and the password database, and it also refuses anything below the kernel's
 * folders.
 */
#include "platform/system_folders.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>
#include <array>
#include <climits>

namespace pendra::platform {

namespace {

// This mimics a C buffer that needs room for its NUL: a 10-character folder fits a bufferSize of
// 11 but not of 10. Length is counted in UTF-16 units, not bytes.
QString fitting(const QString& folder, int bufferSize) {
    return folder.size() < bufferSize ? folder : QString();
}

const QStringList kSystemFolders = {
    QStringLiteral("/"),         QStringLiteral("/bin"),       QStringLiteral("/boot"),
    QStringLiteral("/dev"),      QStringLiteral("/etc"),       QStringLiteral("/home"),
    QStringLiteral("/opt"),      QStringLiteral("/proc"),      QStringLiteral("/root"),
    QStringLiteral("/run"),      QStringLiteral("/sbin"),      QStringLiteral("/srv"),
    QStringLiteral("/sys"),      QStringLiteral("/tmp"),       QStringLiteral("/usr"),
    QStringLiteral("/var"),      QStringLiteral("/mnt"),       QStringLiteral("/media"),
    QStringLiteral("/usr/bin"),  QStringLiteral("/usr/lib"),   QStringLiteral("/usr/local"),
    QStringLiteral("/usr/sbin"), QStringLiteral("/usr/share"), QStringLiteral("/var/lib"),
};
const QStringList kKernelFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                    QStringLiteral("/dev")};

// "/lib", "/lib32", "/lib64", "/libx32" and their kind.
bool isLibraryFolder(const QString& folder) {
    // A folder counts only when it sits one level below the root: "/lib64" counts, "/lib/x" does
    // not, because the text after the first "/" holds another one.
    return folder.startsWith(QStringLiteral("/lib")) && !folder.mid(1).contains(QLatin1Char('/'));
}

}  // namespace

QString systemRoot() {
    if (qEnvironmentVariableIsSet("PENDRA_SYSTEM_ROOT")) {
        return qEnvironmentVariable("PENDRA_SYSTEM_ROOT");
    }
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // With no writable data location known, there is no system root, and getWindowsDirectory then
    // returns the empty text.
    return dataHome.isEmpty() ? QString() : joinPath(dataHome, QStringLiteral("pendra/system"));
}

QString getWindowsDirectory(int bufferSize) {
    const QString root = systemRoot();
    if (root.isEmpty()) {
        return {};
    }
    return fitting(resolvePath(joinPath(root, QStringLiteral("Windows"))), bufferSize);
}

QString getCurrentDirectory(int bufferSize) {
    std::array<char, PATH_MAX> buffer{};
    // getcwd fails when the working directory does not fit PATH_MAX or has been removed, and the
    // empty text is returned then.
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        return {};
    }
    return fitting(QFile::decodeName(buffer.data()), bufferSize);
}

QString getTempPath(int bufferSize) {
    return fitting(QDir::tempPath(), bufferSize);
}

QStringList homeFolders() {
    QStringList folders;
    // HOME comes first and may repeat an entry from the password database, which does not matter
    // to contains().
    if (const QString home = qEnvironmentVariable("HOME"); !home.isEmpty()) {
        folders.append(QDir::cleanPath(home));
    }
    std::array<char, 4096> buffer{};
    passwd user{};
    passwd* next = nullptr;
    ::setpwent();
    // setpwent starts the listing from the first entry. A nonzero result ends the loop, either at
    // the end of the database or for an entry that needs more than 4096 bytes.
    while (::getpwent_r(&user, buffer.data(), buffer.size(), &next) == 0) {
        // Users without a home folder are skipped, so the empty text never enters the list.
        if (user.pw_dir != nullptr && *user.pw_dir != '\0') {
            folders.append(QDir::cleanPath(QFile::decodeName(user.pw_dir)));
        }
    }
    ::endpwent();
    return folders;
}

bool isSystemFolder(const QString& folder) {
    // Matching is exact, so the folder must already be cleaned: "/usr/" would not match "/usr".
    // The home folders are read from the password database again on each call.
    if (kSystemFolders.contains(folder) || isLibraryFolder(folder) ||
        homeFolders().contains(folder)) {
        return true;
    }
    for (const QString& kernel : kKernelFolders) {
        // Only folders strictly below a kernel folder match here: "/proc/1" is refused, while
        // "/procx" is not, because of the "/".
        if (folder.startsWith(kernel + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

QString exampleInstallationFolder() {
    // "/opt" is refused only as an exact match, so this folder passes isSystemFolder unless it is
    // some user's home.
    return QStringLiteral("/opt/Pendra");
}

}  // namespace pendra::platform
