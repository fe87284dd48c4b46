#include "setup/machine_settings/odbc_data_source.h"

#include "platform/odbc_installer.h"
#include "platform/paths.h"
#include "platform/process_start.h"
#include "setup/installation/installation_folder.h"

#include <QDir>
#include <QFile>

#include <utility>
#include <vector>

namespace pendra::setup {

namespace {

constexpr const char* kDataSource = "Pendra_DB";
const QString kCaption = QStringLiteral("ODBC Installer Error");

// Joined with one separator, also to a folder that ends in one.
QString databasePath(const QString& installDir) {
    return platform::joinPath(installDir, QStringLiteral("pendra") + platform::folderSeparator() +
                                              QStringLiteral("pendra.mde"));
}

// The pairs "name=value" of the attribute list.
std::vector<std::pair<QByteArray, QByteArray>> attributePairs(const QByteArray& attributes) {
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    for (const QByteArray& item : attributes.split('\0')) {
        const qsizetype equals = item.indexOf('=');
        if (equals > 0) {
            pairs.emplace_back(item.left(equals), item.mid(equals + 1));
        }
    }
    return pairs;
}

// The entries of the data source, also where the driver's setup routine wrote it: that routine
// knows neither "DBQ" nor the entries beyond it that the driver needs, "Database" for the file
// that "DBQ" names, and a missing file as an error, not a new database.
void writeDataSourceValues(const platform::OdbcInstaller& installer, const QByteArray& attributes,
                           const QString& installDir) {
    auto pairs = attributePairs(attributes);
    pairs.emplace_back("Database",
                       QFile::encodeName(platform::resolvePath(databasePath(installDir))));
    pairs.emplace_back("Timeout", "5000");
    pairs.emplace_back("StepAPI", "1");
    pairs.emplace_back("NoCreat", "1");
    for (const auto& [name, value] : pairs) {
        if (name != "DSN") {
            installer.setSystemDataSourceValue(kDataSource, name.constData(), value.constData());
        }
    }
}

// The driver the installation brought along is registered from the installation folder; a
// driver the driver manager does not know is named, as the data source leads nowhere without.
void registerDriver(const platform::OdbcInstaller& installer, const QString& installDir,
                    ui::MessageSink& messages) {
    const char* driver = platform::sqliteDriverName();
    const char* library = platform::sqliteDriverLibrary();
    if (library != nullptr && QFile::exists(platform::resolvePath(
                                  platform::joinPath(installDir, QString::fromLatin1(library))))) {
        installer.installDriver(driver, library, platform::resolvePath(installDir));
    }
    if (!installer.driverInstalled(driver)) {
        messages.show(QStringLiteral("Der ODBC-Treiber „%1“ ist auf diesem Rechner nicht "
                                     "installiert. Die Datenquelle Pendra_DB wird eingerichtet, "
                                     "führt aber erst zu den Büchern, wenn dieser Treiber "
                                     "installiert ist.")
                          .arg(QString::fromLatin1(driver)),
                      QStringLiteral("Pendra"), ui::Icon::Warning);
    }
}

// The driver of a system data source Pendra_DB that reaches a database other than a SQLite
// file, such as a firm's database server; empty when there is none.
QString serverDriverOfDataSource(const platform::OdbcInstaller& installer) {
    const QString name =
        QString::fromLocal8Bit(installer.systemDataSourceValue(kDataSource, "Driver"));
    return name.contains(QLatin1String("sqlite"), Qt::CaseInsensitive) ? QString() : name;
}

// The SQLite file an existing Pendra_DB leads to when it is not the database below the
// installation folder, such as a firm's books on a shared folder; empty otherwise. The driver
// reads "Database"; "DBQ" stands for it in a data source written without it.
QString otherDatabaseFileOfDataSource(const platform::OdbcInstaller& installer,
                                      const QString& installDir) {
    QByteArray named = installer.systemDataSourceValue(kDataSource, "Database");
    if (named.isEmpty()) {
        named = installer.systemDataSourceValue(kDataSource, "DBQ");
    }
    const QString file = QDir::cleanPath(QFile::decodeName(named));
    const QString own = databasePath(installDir);
    const bool isOwn =
        file == QDir::cleanPath(own) || file == QDir::cleanPath(platform::resolvePath(own));
    return named.isEmpty() || isOwn ? QString() : platform::nativePath(file);
}

// Tells why an existing data source that leads to other books stays as it is; false when
// there is none.
bool keepsOtherBooks(const platform::OdbcInstaller& installer, const QString& installDir,
                     ui::MessageSink& messages) {
    const QString serverDriver = serverDriverOfDataSource(installer);
    if (!serverDriver.isEmpty()) {
        messages.show(QStringLiteral("Die Datenquelle Pendra_DB führt bereits zu einem "
                                     "Datenbankserver (Treiber „%1“) und bleibt unverändert.")
                          .arg(serverDriver),
                      QStringLiteral("Pendra"), ui::Icon::Information);
        return true;
    }
    const QString otherFile = otherDatabaseFileOfDataSource(installer, installDir);
    if (!otherFile.isEmpty()) {
        messages.show(QStringLiteral("Die Datenquelle Pendra_DB führt bereits zur Datenbank "
                                     "„%1“ und bleibt unverändert.")
                          .arg(otherFile),
                      QStringLiteral("Pendra"), ui::Icon::Information);
        return true;
    }
    return false;
}

// Whether the data source may be (re)written for this folder: never for the product key's
// missing marker (no absolute path; Qt's resource paths aside), never with a control character
// that would add lines of its own to the ODBC configuration, and never over a data source that
// leads to other books (a database server, or a database file elsewhere).
bool mayRegister(const platform::OdbcInstaller& installer, const QString& installDir,
                 ui::MessageSink& messages) {
    if (!platform::isAbsolutePath(installDir)) {
        return false;
    }
    if (hasControlCharacters(installDir)) {
        messages.show(QStringLiteral("Der Installationsordner enthält einen Zeilenumbruch oder "
                                     "ein Steuerzeichen; die Datenquelle Pendra_DB wird nicht "
                                     "eingerichtet."),
                      QStringLiteral("Fehler"), ui::Icon::Critical);
        return false;
    }
    return !keepsOtherBooks(installer, installDir, messages);
}

}  // namespace

QByteArray dataSourceAttributes(const QString& installDir) {
    QByteArray text =
        "DSN=Pendra_DB\x07"
        "Description=Pendra Datenbank\x07"
        "UID=admin\x07"
        "DBQ=" +
        QFile::encodeName(databasePath(installDir));
    text.replace('\x07', '\0');
    return text + QByteArray(2, '\0');
}

bool dataSourceRegistered(const char* installerLibrary) {
    const platform::OdbcInstaller installer(installerLibrary);
    return installer.isLoaded() &&
           !installer.systemDataSourceValue(kDataSource, "Driver").isEmpty();
}

bool ownDriverRegistered(const char* installerLibrary) {
    const platform::OdbcInstaller installer(installerLibrary);
    return platform::sqliteDriverLibrary() != nullptr && installer.isLoaded() &&
           installer.driverInstalled(platform::sqliteDriverName());
}

void createDataSource(const QString& installDir, ui::MessageSink& messages,
                      const char* installerLibrary) {
    const platform::OdbcInstaller installer(installerLibrary);
    if (!installer.isLoaded()) {
        messages.show(QStringLiteral(
                          "The ODBC installer DLL (ODBCCP32.DLL) is not installed on this system."),
                      kCaption, ui::Icon::Information);
        return;
    }
    if (!installer.offersConfigDataSource()) {
        messages.show(QStringLiteral("The program %1, or one of its DLLs attempted to call the "
                                     "function %2 which is not supported in the loaded ODBC "
                                     "installer DLL (%3).  Press OK to proceed.")
                          .arg(platform::runningProgramPath(),
                               QStringLiteral("SQLConfigDataSource"), installer.path()),
                      kCaption);
        return;
    }
    if (!mayRegister(installer, installDir, messages)) {
        return;
    }
    registerDriver(installer, installDir, messages);
    // The SQLite driver for Linux has no setup routine: the entry is then written the way such
    // a routine would write it.
    const char* driver = platform::sqliteDriverName();
    const QByteArray attributes = dataSourceAttributes(installDir);
    if (installer.addSystemDataSource(driver, attributes) ||
        installer.writeSystemDataSource(kDataSource, driver)) {
        writeDataSourceValues(installer, attributes, installDir);
    }
}

}  // namespace pendra::setup
