#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace pendra::platform {

// The system's ODBC installer library, loaded at run time and kept for the object's lifetime:
// odbccp32.dll from the system folder on Windows, unixODBC's libodbcinst elsewhere. Texts are
// in the code page the library takes (Windows-1252 on Windows, the local one elsewhere).
class OdbcInstaller {
public:
    // Loads the library of that file name instead of the system's, when one is given.
    explicit OdbcInstaller(const char* library = nullptr);

    bool isLoaded() const { return library_ != nullptr; }
    // The file the library was loaded from; the name asked for when the system does not say.
    QString path() const;
    // Whether the library offers SQLConfigDataSource.
    bool offersConfigDataSource() const;

    // SQLConfigDataSource with no window and ODBC_ADD_SYS_DSN: the driver's setup routine
    // creates the system data source from the NUL-separated attribute list. Whether it did.
    bool addSystemDataSource(const char* driver, const QByteArray& attributes) const;
    // Registers the system data source for the driver (SQLWriteDSNToIni), for a driver without
    // a setup routine; whether it did. Its entries follow with setSystemDataSourceValue().
    bool writeSystemDataSource(const char* dataSource, const char* driver) const;
    void setSystemDataSourceValue(const char* dataSource, const char* name,
                                  const char* value) const;
    // An entry of a system data source; empty when it has none.
    QByteArray systemDataSourceValue(const char* dataSource, const char* name) const;

    // Registers the driver whose library (also its setup routine) lies in the folder, as the
    // driver's own installer would (SQLInstallDriverEx, the usage counted); whether it did.
    bool installDriver(const char* driver, const char* library, const QString& folder) const;
    // Whether the driver manager knows a driver of that name.
    bool driverInstalled(const char* driver) const;

private:
    void* function(const char* name) const;

    QByteArray name_;
    std::shared_ptr<void> library_;
};

// The files of the ODBC configuration, which name the libraries the driver manager loads:
// odbc.ini and odbcinst.ini (or ODBCINSTINI) in ODBCSYSINI or "/etc", and the user's ODBCINI
// when set. None on Windows, where the registry holds it.
QStringList systemConfigurationFiles();

// The name under which the platform's SQLite ODBC driver registers itself.
const char* sqliteDriverName();
// The file of that driver that the installation brings along; none where the system's
// packages bring the driver.
const char* sqliteDriverLibrary();

}  // namespace pendra::platform
