/*
 * Installs the application in a fixed order: the medium's PendraProg tree is copied under an
 * InstallationRecord, then the product key is written, the shortcuts are made, the first
 * Pendra.ini is written and the search path is extended. Each step that completes turns on its
 * status line through turnOn. The run stops with false when the folder cannot be made, the product
 * key cannot be written or the settings file cannot be written. A failed copy, an unsaved record
 * or a missing shortcut only brings a message or leaves its line off, and the installation goes
 * on.
 */
#include "setup/installation/main_installation.h"

#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "setup/installation/directory_tree.h"
#include "setup/installation/installation_record.h"
#include "setup/installation/search_path.h"
#include "setup/installation/shortcut.h"
#include "setup/machine_settings/RegistryKey.h"
#include "setup/machine_settings/product_key.h"

#include <algorithm>
#include <array>

namespace pendra::setup {

namespace {

const QString kError = QStringLiteral("Fehler");

// The folder and the application's files, recorded so that the uninstall takes exactly these.
// Returns false when the folder could not be made.
bool copyFiles(const QString& mediumFolder, const QString& folder, ui::MessageSink& messages,
               const TurnOnLine& turnOn) {
    // Only this subfolder of the medium is copied and recorded.
    const QString tree = platform::joinPath(mediumFolder, QStringLiteral("PendraProg"));
    // Must run before CreateDirectoryPath: it notes the levels that do not exist yet, and once the
    // folder is made there would be none left to note, so the uninstall would leave them behind.
    InstallationRecord record = InstallationRecord::beforeCopy(folder, tree);
    // Zero means the whole path exists; any other value stops the installation before anything is
    // copied.
    if (CreateDirectoryPath(folder) != 0) {
        messages.show(QStringLiteral("Das Zielverzeichnis") + folder +
                          QStringLiteral("konnte nicht erstellt werden! Die Installation wurde "
                                         "abgebrochen."),
                      kError, ui::Icon::Critical);
        return false;
    }
    // The callback is asked for each relative file name; a true answer leaves the existing file
    // untouched and adds it to kept(). Any nonzero count is treated as a failed copy.
    const int copied = CopyDirectoryTree(tree, folder, [&](const QString& relative) {
        return record.keepsExisting(folder, tree, relative);
    });
    // One message per kept file, shown with its full native path.
    for (const QString& kept : record.kept()) {
        messages.show(QStringLiteral("Die Datei %1 ist bereits vorhanden und nicht die einer "
                                     "früheren Installation; sie bleibt unverändert erhalten.")
                          .arg(platform::nativePath(platform::joinPath(folder, kept))));
    }
    // Runs after the copy, so the fingerprints are those of the files as they now lie in the
    // folder.
    record.afterCopy(folder, tree);
    // A record that cannot be saved does not stop the installation; the files stay, but no
    // uninstall will find them.
    if (!record.save(folder)) {
        messages.show(QStringLiteral("Die Liste der installierten Dateien kann nicht in %1 "
                                     "geschrieben werden; die Deinstallation wird diese Dateien "
                                     "nicht entfernen.")
                          .arg(folder),
                      kError, ui::Icon::Critical);
    }
    if (copied != 0) {
        // "kopiert" without "werden" is the message users know; keep it.
        messages.show(QStringLiteral("Dateien konnten nicht ins Installationsverzeichnis kopiert"),
                      kError, ui::Icon::Critical);
    } else {
        // The files line turns on only when the whole tree was copied.
        turnOn(kLineFilesCopied);
    }
    // True even after a failed copy: within this step only a folder that could not be made stops
    // the installation.
    return true;
}

int applicationShortcut(const QString& installDir, const QString& target, const QString& file,
                        const QString& description) {
    return CreateShortcut(platform::joinPath(installDir, target), file, description, QString(),
                          installDir, platform::joinPath(installDir, QStringLiteral("Pendra.ico")),
                          0);
}

void createShortcuts(const QString& installDir, const TurnOnLine& turnOn) {
    const QString mde = QStringLiteral("Pendra.mde");
    const QString desktop = GetCommonFolder(QStringLiteral("Common Desktop"));
    // An empty desktop folder means its key could not be read, and the desktop shortcut is
    // skipped.
    if (!desktop.isEmpty() &&
        applicationShortcut(installDir, mde,
                            platform::joinPath(desktop, QStringLiteral("Pendra.lnk")),
                            QStringLiteral("Pendra")) == 1) {
        // Only the desktop shortcut turns on the shortcuts line; the results of the start menu
        // shortcuts are ignored.
        turnOn(kLineShortcutsCreated);
    }
    const QString startMenu = GetCommonFolder(QStringLiteral("Common Start Menu"));
    if (startMenu.isEmpty()) {
        return;
    }
    const QString folder = platform::joinPath(startMenu, QStringLiteral("Pendra"));
    // The start menu shortcuts are made only when the Pendra subfolder exists or could be made.
    if (CreateDirectoryPath(folder) == 0) {
        applicationShortcut(installDir, mde,
                            platform::joinPath(folder, QStringLiteral("Pendra.lnk")),
                            QStringLiteral("Pendra"));
        applicationShortcut(installDir, QStringLiteral("Pendra.ini.exe"),
                            platform::joinPath(folder, QStringLiteral("PendraInit.lnk")),
                            QStringLiteral("Pendra_Init"));
    }
}

struct Entry {
    const char* section;
    const char* key;
    QString value;
};

// The first settings file of the installation, entry by entry in the order users know. Stops
// at the first entry that cannot be written (another program keeps the folder locked, a full
// disk): the rest would fail the same way, each after its wait for the lock.
bool writeSettingsFile(const QString& folder) {
    // The folder already ends in a separator, so the values are built by plain concatenation: with
    // folder "/opt/Pendra/" and separator "/", Db becomes "/opt/Pendra/Tabellen/". tmp and
    // Vorlagen get no trailing separator.
    const QChar separator = platform::folderSeparator();
    const std::array<Entry, 17> entries{{
        {"Pendra_Path", "Pendra", folder},
        {"Pendra_Path", "Anwendung", QStringLiteral("Pendra.mde")},
        {"Pendra_Path", "Db", folder + QStringLiteral("Tabellen") + separator},
        {"Pendra_Path", "DbName", QStringLiteral("Pendra_db.mdb")},
        {"Pendra_Path", "Erstaufruf", QStringLiteral("Ja")},
        {"Datev", "Datev_Path", folder + QStringLiteral("Datev") + separator},
        {"Datev", "Datev", QStringLiteral("Nein")},
        {"Datev", "Wken", QStringLiteral("1")},
        {"tmp_Path", "tmp", folder + QStringLiteral("tmp")},
        {"office", "word", QString()},
        {"Vorlagen", "Vorlagen", folder + QStringLiteral("Vorlagen")},
        {"Vorlagen", "fax",
         folder + QStringLiteral("Vorlagen") + separator + QStringLiteral("fax.doc")},
        {"Vorlagen", "brief",
         folder + QStringLiteral("Vorlagen") + separator + QStringLiteral("brief.doc")},
        {"Vorlagen", "Path", folder + QStringLiteral("Vorlagen")},
        {"Online", "Online", QStringLiteral("Nein")},
        {"Online", "Prog", QString()},
        {"EDI", "RePath", QString()},
    }};
    // Concatenation works only because the folder already ends in a separator.
    const QString file = folder + QStringLiteral("Pendra.ini");
    replaceLink(file);
    // Empty values, such as word, Prog and RePath, are written as empty entries, not left out.
    return std::all_of(entries.begin(), entries.end(), [&](const Entry& entry) {
        return platform::writePrivateProfileString(QLatin1String(entry.section),
                                                   QLatin1String(entry.key), entry.value, file);
    });
}

void extendSearchPath() {
    // The path is read back from the product key instead of being taken from installDir, so the
    // search path gets what the uninstall will find there.
    const QString installed = installationPath();
    // A product key that could not be written gives the read marker, which must never
    // become part of the search path.
    if (installed != RegistryKey::readFailed() && appendToSearchPath(installed)) {
        platform::announceEnvironmentChange();
    }
}

}  // namespace

bool installMainApplication(const QString& mediumFolder, const QString& installDir,
                            ui::MessageSink& messages, const TurnOnLine& turnOn) {
    // The folder with its trailing separator is used for the copy and the settings file;
    // installDir as given is used for the product key and the shortcuts.
    const QString folder = platform::withTrailingSeparator(installDir);
    if (!copyFiles(mediumFolder, folder, messages, turnOn)) {
        return false;
    }
    // Without its product key the installation could never be found again, nor removed.
    if (!writeMainInstallation(installDir)) {
        messages.show(QStringLiteral("Die Installation konnte nicht in die Registrierung "
                                     "eingetragen werden. Die Installation wurde abgebrochen."),
                      QStringLiteral("Fehler"), ui::Icon::Critical);
        return false;
    }
    turnOn(kLineEntriesWritten);
    // Shortcuts that cannot be made never stop the installation.
    createShortcuts(installDir, turnOn);
    if (!writeSettingsFile(folder)) {
        messages.show(QStringLiteral("Die Einstellungsdatei %1 konnte nicht geschrieben werden. "
                                     "Die Installation wurde abgebrochen.")
                          .arg(folder + QStringLiteral("Pendra.ini")),
                      QStringLiteral("Fehler"), ui::Icon::Critical);
        return false;
    }
    extendSearchPath();
    turnOn(kLineInstallationDone);
    return true;
}

}  // namespace pendra::setup
