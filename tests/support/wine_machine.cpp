#include "support/wine_machine.h"

#include "platform/registry_store.h"
#include "platform/system_folders.h"

#include <QDir>
#include <QFile>

#include <windows.h>

#include <stdexcept>

namespace pendra::test::wine {

void clearSuiteSettings() {
    QFile::remove(platform::getWindowsDirectory(MAX_PATH) + QStringLiteral("/Pendra.ini"));
    platform::RegistryStore registry = platform::RegistryStore::system();
    registry.deleteKey(QStringLiteral("Software\\velmora systeme gmbh"),
                       platform::RegistryStore::Subkeys::Delete);
    registry.deleteKey(
        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe"));
}

QString hostPath(const QString& windowsPath) {
    using UnixFileName = char*(CDECL*)(const wchar_t*);
    const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixFileName == nullptr) {
        throw std::runtime_error("the tests of the Windows build run under Wine");
    }
    const std::wstring native = QDir::toNativeSeparators(windowsPath).toStdWString();
    char* host = unixFileName(native.c_str());
    if (host == nullptr) {
        throw std::runtime_error("no host path for " + windowsPath.toStdString());
    }
    const QString result = QString::fromUtf8(host);
    ::HeapFree(::GetProcessHeap(), 0, host);
    return result;
}

QString runFolder() {
    const QString folder = qEnvironmentVariable("PENDRA_WINE_RUN");
    if (folder.isEmpty()) {
        throw std::runtime_error("PENDRA_WINE_RUN is not set: start the tests with ctest");
    }
    return QStringLiteral("Z:") + folder;
}

}  // namespace pendra::test::wine
