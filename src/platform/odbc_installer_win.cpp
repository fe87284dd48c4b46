/*
 * Loads the Windows ODBC installer, by default odbccp32.dll from the system folder, and holds the
 * module in a shared pointer that frees it when its last owner goes. path() reports the file the
 * module was loaded from, or else the requested name, and function() looks up its exports. The
 * remaining functions give the SQLite driver's registered names and an empty list of configuration
 * files.
 */
#include "platform/odbc_installer.h"

#include <QDir>

#include <windows.h>
#include <vector>

namespace pendra::platform {

namespace {

QString moduleFile(HMODULE module) {
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD length = 0;
    // A name that had to be cut comes back as the full buffer size, so the buffer doubles (260,
    // 520, ...) until the name fits; a failing call gives 0 and so an empty string.
    while ((length = GetModuleFileNameW(module, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) == buffer.size()) {
        buffer.resize(buffer.size() * 2);
    }
    return QString::fromWCharArray(buffer.data(), static_cast<qsizetype>(length));
}

// The system's installer only from the system folder, never a copy beside the program.
std::wstring systemInstaller() {
    std::vector<wchar_t> folder(MAX_PATH);
    const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
    // 0 means the call failed, and a size of MAX_PATH or more means the buffer was too small;
    // either case falls back to the bare file name.
    if (length == 0 || length >= folder.size()) {
        return L"odbccp32.dll";
    }
    return std::wstring(folder.data(), length) + L"\\odbccp32.dll";
}

std::shared_ptr<void> load(const char* name) {
    const std::wstring file =
        name != nullptr ? QString::fromLocal8Bit(name).toStdWString() : systemInstaller();
    const HMODULE library = LoadLibraryW(file.c_str());
    return library == nullptr ? nullptr : std::shared_ptr<void>(library, [](void* module) {
        FreeLibrary(static_cast<HMODULE>(module));
    });
}

}  // namespace

// name_ is what path() reports when the module cannot be asked for its file.
OdbcInstaller::OdbcInstaller(const char* library)
    : name_(library != nullptr ? QByteArray(library)
                               : QString::fromStdWString(systemInstaller()).toLocal8Bit()),
      library_(load(library)) {}

QString OdbcInstaller::path() const {
    const QString file = library_ ? moduleFile(static_cast<HMODULE>(library_.get())) : QString();
    return file.isEmpty() ? QString::fromLocal8Bit(name_) : QDir::toNativeSeparators(file);
}

void* OdbcInstaller::function(const char* name) const {
    return library_
               ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library_.get()), name))
               : nullptr;
}

QStringList systemConfigurationFiles() {
    return {};
}

const char* sqliteDriverName() {
    return "SQLite3 ODBC Driver";  // as the driver's installer for Windows registers it
}

const char* sqliteDriverLibrary() {
    return "sqlite3odbc.dll";  // built from the driver's sources with the suite
}

}  // namespace pendra::platform
