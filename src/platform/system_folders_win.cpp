#include "platform/system_folders.h"

#include <QDir>

#include "platform/codepage.h"

#include <windows.h>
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

}  // namespace pendra::platform
