/*
 * Registers an ODBC driver and checks whether one is known, calling SQLInstallDriverEx and
 * SQLGetInstalledDrivers through pointers looked up by name in the loaded installer library; when
 * the library lacks the function, the method returns false.
 */
#include "platform/odbc_installer.h"

#include <QDir>

#include <cstdint>

namespace pendra::platform {

namespace {

// The installer's functions for drivers, the same in unixODBC's library and in odbccp32.dll.
using InstallDriverEx = int (*)(const char* driver, const char* pathIn, char* pathOut,
                                unsigned short pathOutMax, unsigned short* pathOutLength,
                                unsigned short request, std::uint32_t* usageCount);
using GetInstalledDrivers = int (*)(char* names, unsigned short size, unsigned short* length);

// The request code given to SQLInstallDriverEx, named for a complete install.
constexpr unsigned short kInstallComplete = 2;

}  // namespace

bool OdbcInstaller::installDriver(const char* driver, const char* library,
                                  const QString& folder) const {
    const auto install = reinterpret_cast<InstallDriverEx>(function("SQLInstallDriverEx"));
    if (install == nullptr) {
        return false;
    }
    // "name\0Driver=file\0Setup=file\0\0": the installer puts the folder before each file.
    const QByteArray list =
        QByteArray(driver) + '\0' + "Driver=" + library + '\0' + "Setup=" + library + '\0' + '\0';
    // The folder goes in cleaned, with the platform's separators, in the local 8-bit encoding.
    const QByteArray path = QDir::toNativeSeparators(QDir::cleanPath(folder)).toLocal8Bit();
    constexpr unsigned short kPathSize = 1024;
    QByteArray pathOut(kPathSize, '\0');
    unsigned short length = 0;
    std::uint32_t usage = 0;
    // A nonzero return is success, so the result says whether the driver was registered.
    return install(list.constData(), path.constData(), pathOut.data(), kPathSize, &length,
                   kInstallComplete, &usage) != 0;
}

bool OdbcInstaller::driverInstalled(const char* driver) const {
    const auto installed =
        reinterpret_cast<GetInstalledDrivers>(function("SQLGetInstalledDrivers"));
    if (installed == nullptr) {
        return false;
    }
    constexpr unsigned short kNamesSize = 16384;
    QByteArray names(kNamesSize, '\0');
    unsigned short length = 0;
    // A zero return is a failure, and the driver then counts as not installed.
    if (installed(names.data(), kNamesSize, &length) == 0) {
        return false;
    }
    const QByteArray wanted = QByteArray(driver).toLower();
    // The names come back separated by NUL in a zeroed buffer, so the split yields each name plus
    // empty pieces; the match ignores letter case.
    for (const QByteArray& name : names.split('\0')) {
        if (name.toLower() == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace pendra::platform
