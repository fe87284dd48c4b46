#include "platform/system_folders.h"

#include "platform/codepage.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <algorithm>
#include <vector>

namespace pendra::platform {

namespace {

// Calls one of the system's folder getters with a buffer of the caller's size. They return
// the length without the NUL, or the size they need when the buffer is too small: then the
// folder does not fit and the caller gets the empty text to report, as with a short buffer.
template <typename Getter>
QString folderFromSystem(int bufferSize, Getter getter) {
    if (bufferSize <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
    const UINT length = getter(buffer.data(), static_cast<UINT>(bufferSize));
    if (length == 0 || length >= static_cast<UINT>(bufferSize)) {
        return {};
    }
    return fromAnsi(QByteArray(buffer.data(), static_cast<qsizetype>(length)));
}

// A folder as the rules compare it: "/" between levels, no trailing "/" but after a drive.
QString comparable(const QString& folder) {
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    if (clean.size() == 2 && clean.endsWith(QLatin1Char(':'))) {
        clean += QLatin1Char('/');
    }
    return clean;
}

bool sameFolder(const QString& a, const QString& b) {
    return !b.isEmpty() && comparable(a).compare(comparable(b), Qt::CaseInsensitive) == 0;
}

bool isBelow(const QString& folder, const QString& top) {
    const QString prefix = comparable(top);
    return !top.isEmpty() &&
           folder.startsWith(prefix.endsWith(QLatin1Char('/')) ? prefix : prefix + QLatin1Char('/'),
                             Qt::CaseInsensitive);
}

// The system's folders, by the variables that name them and as they are spelt on the drive of
// the Windows folder (the German "Programme" included).
QStringList systemFolders() {
    const QString drive = systemRoot();
    QStringList folders = {drive + QStringLiteral("Program Files"),
                           drive + QStringLiteral("Program Files (x86)"),
                           drive + QStringLiteral("Programme"),
                           drive + QStringLiteral("ProgramData"),
                           drive + QStringLiteral("Users"),
                           drive + QStringLiteral("Dokumente und Einstellungen"),
                           drive + QStringLiteral("Documents and Settings")};
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData",
                                 "ALLUSERSPROFILE", "PUBLIC"}) {
        folders.append(qEnvironmentVariable(variable));
    }
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty()) {
        folders.append(QFileInfo(comparable(profile)).path());  // the folder of all profiles
    }
    return folders;
}

}  // namespace

QString systemRoot() {
    constexpr int kRootLimit = MAX_PATH;
    const QString windows = getWindowsDirectory(kRootLimit);
    // "C:\": the drive the Windows folder lies on.
    return windows.size() < 3 ? QString() : windows.left(3);
}

QString getWindowsDirectory(int bufferSize) {
    return folderFromSystem(
        bufferSize, [](char* buffer, UINT size) { return GetWindowsDirectoryA(buffer, size); });
}

QString getCurrentDirectory(int bufferSize) {
    return folderFromSystem(bufferSize, [](char* buffer, UINT size) {
        return static_cast<UINT>(GetCurrentDirectoryA(size, buffer));
    });
}

QString getTempPath(int bufferSize) {
    return folderFromSystem(bufferSize, [](char* buffer, UINT size) {
        return static_cast<UINT>(GetTempPathA(size, buffer));
    });
}

// The profile folder of the user running the program; other users' profiles are not listed.
QStringList homeFolders() {
    return {QDir::cleanPath(QDir::homePath())};
}

bool isSystemFolder(const QString& folder) {
    const QString clean = comparable(folder);
    if (QDir(clean).isRoot()) {
        return true;
    }
    const QString windows = getWindowsDirectory(MAX_PATH);
    if (sameFolder(clean, windows) || isBelow(clean, windows)) {
        return true;
    }
    const QStringList system = systemFolders();
    const QStringList homes = homeFolders();
    const auto matches = [&clean](const QString& other) { return sameFolder(clean, other); };
    // Each user's profile: a folder right in the folder of all profiles.
    const QString parent = QFileInfo(clean).path();
    return std::any_of(system.begin(), system.end(), matches) ||
           std::any_of(homes.begin(), homes.end(), matches) ||
           sameFolder(parent, systemRoot() + QStringLiteral("Users")) ||
           sameFolder(parent, QFileInfo(comparable(qEnvironmentVariable("USERPROFILE"))).path());
}

QString exampleInstallationFolder() {
    return QStringLiteral("C:\\Programme\\Pendra");
}

}  // namespace pendra::platform
