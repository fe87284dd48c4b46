/*
 * Adds, registers, writes and reads system ODBC data sources through installer functions looked up
 * by name in the loaded library. The entry writes and reads are wrapped in a SystemDataSources
 * object, which puts the library into system-source mode when made and into both-source mode when
 * destroyed. A function missing from the library makes the method return false or empty, or do
 * nothing.
 */
#include "platform/odbc_installer.h"

namespace pendra::platform {

namespace {

// The installer's functions and constants, the same in unixODBC's library and in odbccp32.dll.
using ConfigDataSource = int (*)(void* window, unsigned short request, const char* driver,
                                 const char* attributes);
using WriteDsnToIni = int (*)(const char* dataSource, const char* driver);
using WriteProfileString = int (*)(const char* section, const char* entry, const char* value,
                                   const char* file);
using SetConfigMode = int (*)(unsigned short mode);
using GetProfileString = int (*)(const char* section, const char* entry, const char* fallback,
                                 char* value, int size, const char* file);

// The SQLConfigDataSource request that adds a system data source.
constexpr unsigned short kAddSystemDsn = 4;
constexpr unsigned short kBothDsn = 0;
constexpr unsigned short kSystemDsn = 2;
// The file name that the profile-string calls take for data source entries.
constexpr const char* kOdbcIni = "ODBC.INI";

// Switches the library to the system data sources while the object lives.
class SystemDataSources {
public:
    // The switch happens on construction, so the call that follows in the same scope works on the
    // system sources.
    explicit SystemDataSources(SetConfigMode setConfigMode) : setConfigMode_(setConfigMode) {
        setConfigMode_(kSystemDsn);
    }
    // Always restores both-source mode, whatever mode was set before the object was made.
    ~SystemDataSources() { setConfigMode_(kBothDsn); }
    SystemDataSources(const SystemDataSources&) = delete;
    SystemDataSources& operator=(const SystemDataSources&) = delete;

private:
    SetConfigMode setConfigMode_;
};

}  // namespace

bool OdbcInstaller::offersConfigDataSource() const {
    return function("SQLConfigDataSource") != nullptr;
}

bool OdbcInstaller::addSystemDataSource(const char* driver, const QByteArray& attributes) const {
    const auto configDataSource =
        reinterpret_cast<ConfigDataSource>(function("SQLConfigDataSource"));
    // When the function is missing the call is not made; otherwise its nonzero return becomes
    // true.
    return configDataSource != nullptr &&
           configDataSource(nullptr, kAddSystemDsn, driver, attributes.constData());
}

bool OdbcInstaller::writeSystemDataSource(const char* dataSource, const char* driver) const {
    const auto setConfigMode = reinterpret_cast<SetConfigMode>(function("SQLSetConfigMode"));
    const auto writeDsn = reinterpret_cast<WriteDsnToIni>(function("SQLWriteDSNToIni"));
    if (setConfigMode == nullptr || writeDsn == nullptr) {
        return false;
    }
    // This lives until the return, so the write runs in system mode and the mode is reset after
    // it.
    const SystemDataSources system(setConfigMode);
    return writeDsn(dataSource, driver);
}

void OdbcInstaller::setSystemDataSourceValue(const char* dataSource, const char* name,
                                             const char* value) const {
    const auto setConfigMode = reinterpret_cast<SetConfigMode>(function("SQLSetConfigMode"));
    const auto writeString =
        reinterpret_cast<WriteProfileString>(function("SQLWritePrivateProfileString"));
    // Without either function nothing is written, and the caller is not told.
    if (setConfigMode != nullptr && writeString != nullptr) {
        const SystemDataSources system(setConfigMode);
        writeString(dataSource, name, value, kOdbcIni);
    }
}

QByteArray OdbcInstaller::systemDataSourceValue(const char* dataSource, const char* name) const {
    const auto setConfigMode = reinterpret_cast<SetConfigMode>(function("SQLSetConfigMode"));
    const auto getString =
        reinterpret_cast<GetProfileString>(function("SQLGetPrivateProfileString"));
    if (setConfigMode == nullptr || getString == nullptr) {
        return {};
    }
    constexpr int kValueSize = 256;
    QByteArray value(kValueSize, '\0');
    const SystemDataSources system(setConfigMode);
    getString(dataSource, name, "", value.data(), kValueSize, kOdbcIni);
    // The value is cut at the first NUL; with the empty fallback and a zeroed buffer, an absent
    // entry gives the empty text.
    return value.left(value.indexOf('\0'));
}

}  // namespace pendra::platform
