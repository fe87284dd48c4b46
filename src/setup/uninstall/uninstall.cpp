#include "setup/uninstall/uninstall.h"

#include "common/PrivateProfile.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/process_start.h"
#include "platform/safe_files.h"

#include "setup/installation/directory_tree.h"
#include "setup/installation/installation_folder.h"
#include "setup/installation/installation_record.h"
#include "setup/installation/installer_runner.h"
#include "setup/installation/search_path.h"
#include "setup/installation/shortcut.h"
#include "setup/machine_settings/RegistryKey.h"
#include "setup/machine_settings/product_key.h"

namespace pendra::setup {

namespace {

QString notRemoved(const QString& folder) {
    // "erforlgreich" of the page's lines and this text are what users know; keep them.
    return QStringLiteral("Der Ordner ") + folder +
           QStringLiteral(" konnte nicht entfernt werden! Löschen Sie den Ordner manuell.");
}

const char* const kUninstallerLogs[] = {"St6unst.log", "St6unst.000", "St6unst.001"};
constexpr std::chrono::seconds kUninstallerLimit{60};

// The uninstaller is given by bare name and found by the program search. The setup runs as
// root: a program found there that someone else could have placed or changed is not started.
// Whether the uninstaller was found trustworthy; one run started per log.
bool startUninstallers(const QStringList& logs, ui::MessageSink& messages,
                       RemovalOutcome& outcome) {
    const QString uninstaller = QStringLiteral("St6unst.exe");
    for (const QString& log : logs) {
        qint64 id = 0;
        const QStringList arguments = {QStringLiteral("-n"), log, QStringLiteral("-f"),
                                       QStringLiteral("-q")};
        switch (platform::startTrustedDetached(uninstaller, arguments, &id)) {
            case platform::TrustedStart::Started:
                outcome.uninstallers.push_back(id);
                break;
            case platform::TrustedStart::Untrusted:
                messages.show(
                    QStringLiteral("Das Deinstallationsprogramm %1 wird nicht gestartet: Es "
                                   "gehört weder dem Administrator noch dem Benutzer, der das "
                                   "Setup ausführt, oder andere Benutzer dürfen es ändern.")
                        .arg(platform::nativePath(platform::findProgram(uninstaller))));
                outcome.failed = true;
                return false;
            case platform::TrustedStart::Failed:
                break;
        }
    }
    return true;
}

// One run per log of the installation folder.
void startAllUninstallers(const QString& installed, ui::MessageSink& messages,
                          RemovalOutcome& outcome) {
    QStringList logs;
    for (const char* log : kUninstallerLogs) {
        logs.append(platform::joinPath(installed, QLatin1String(log)));
    }
    startUninstallers(logs, messages, outcome);
}

void awaitUninstallers(const RemovalOutcome& outcome) {
    for (const qint64 id : outcome.uninstallers) {
        waitForProcess(id, kUninstallerLimit);
    }
}

void removeMainShortcuts(ui::MessageSink& messages) {
    const QString desktop = GetCommonFolder(QStringLiteral("Common Desktop"));
    if (desktop.isEmpty()) {
        messages.show(QStringLiteral(
            "Der Pfad zum Desktop konnte nicht festgestellt werden. Möglicherweise bleibt eine "
            "Quorbix Verknüpfung auf Ihrem Desktop. Löschen Sie diese manuell."));
        return;
    }
    const QString startMenu = GetCommonFolder(QStringLiteral("Common Start Menu"));
    if (startMenu.isEmpty()) {
        messages.show(QStringLiteral(
            "Der Pfad zum Startmenü konnte nicht festgestellt werden. Möglicherweise bleibt eine "
            "Quorbix Verknüpfung in Ihrem Startmenü. Löschen Sie diese manuell."));
        return;
    }
    DeleteShortcut(platform::joinPath(desktop, QStringLiteral("Pendra.lnk")));
    RemoveDirectoryTree(platform::joinPath(startMenu, QStringLiteral("Pendra")));
}

// What the installation made stays only when it was changed since; what it did not make stays
// always. The uninstallers started before are given their time first, so that the files
// their installers logged are gone before the folders are judged.
void removeFiles(const QString& installed, ui::MessageSink& messages, const TurnOnLine& turnOn,
                 RemovalOutcome& outcome) {
    awaitUninstallers(outcome);
    const Leftovers left = removeRecordedInstallation(installed);
    for (const QString& file : left.changedFiles) {
        messages.show(QStringLiteral("Die Datei %1 wurde seit der Installation geändert und "
                                     "bleibt erhalten.")
                          .arg(platform::nativePath(file)));
    }
    if (left.onlyLink) {
        messages.show(QStringLiteral("Der Installationsordner %1 ist eine Verknüpfung. Nur die "
                                     "Verknüpfung wurde entfernt; die Dateien, auf die sie "
                                     "zeigte, bleiben erhalten.")
                          .arg(installed));
    } else if (left.unrecorded) {
        messages.show(QStringLiteral("Für den Ordner %1 ist nicht verzeichnet, was die "
                                     "Installation angelegt hat; er bleibt unverändert erhalten.")
                          .arg(installed));
    } else if (!left.folderGone) {
        messages.show(QStringLiteral("Der Ordner %1 enthält Dateien, die nicht von der "
                                     "Installation stammen oder seitdem geändert wurden, und "
                                     "bleibt mit diesen Dateien erhalten.")
                          .arg(installed));
    }
    if (left.onlyLink || left.unrecorded) {
        outcome.failed = true;
    } else if (left.changedFiles.isEmpty()) {
        for (const int line : {kLineMainRemoved, kLineRemovingDatev, kLineDatevRemoved,
                               kLineRemovingOnline, kLineOnlineRemoved}) {
            turnOn(line);
        }
    }
}

void removeMainApplication(ui::MessageSink& messages, const TurnOnLine& turnOn,
                           RemovalOutcome& outcome) {
    const QString installed = installationPath();
    if (installed == RegistryKey::readFailed()) {
        messages.show(notRemoved(QString()));
        outcome.failed = true;
    } else if (const auto refused = refusedInstallationFolder(installed)) {
        // A "Path" edited by hand is held to the rules of the folder page.
        messages.show(*refused + QStringLiteral(" Es werden keine Dateien entfernt."));
        outcome.failed = true;
    } else {
        // The uninstallers would follow a folder replaced by a link into another folder.
        if (platform::entryStatus(platform::withoutTrailingSeparators(installed)).kind ==
            platform::EntryKind::Folder) {
            startAllUninstallers(installed, messages, outcome);
        }
        if (removeFromSearchPath(installed)) {
            platform::announceEnvironmentChange();
        }
        removeFiles(installed, messages, turnOn, outcome);
    }
    removeMainInstallation();
    removeMainShortcuts(messages);
}

// The component's own entry below the start menu's "Pendra" folder; a start-menu folder of
// the component's name may belong to other software and stays.
bool removeComponentShortcut(const QString& shortcutFile, ui::MessageSink& messages) {
    const QString startMenu = GetCommonFolder(QStringLiteral("Common Start Menu"));
    if (startMenu.isEmpty()) {
        // Both components' messages name the DATEV shortcut, as users know them.
        messages.show(QStringLiteral(
            "Der Pfad zum Startmenü konnte nicht festgestellt werden. Möglicherweise bleibt eine "
            "Datev Verknüpfung in Ihrem Startmenü. Löschen Sie diese manuell."));
        return false;
    }
    DeleteShortcut(
        platform::joinPath(platform::joinPath(startMenu, QStringLiteral("Pendra")), shortcutFile));
    return true;
}

void setSetting(const QString& installDir, const char* section, const char* key,
                const QString& value) {
    const QString file = platform::joinPath(installDir, QStringLiteral("Pendra.ini"));
    replaceLink(file);
    common::PrivateProfile::WriteIniValue(QLatin1String(section), QLatin1String(key), value, file);
}

// A component's folder below the product key's "Path"; a "Path" the folder page would refuse
// gives none, so that nothing outside an installation is removed.
QString componentFolderOf(const char* name) {
    const QString installed = installationPath();
    return refusedInstallationFolder(installed)
               ? QString()
               : platform::joinPath(installed, QLatin1String(name));
}

// Neither group nor others may have written it: only then does a log tell what an installer
// made.
bool isTrustedLog(const platform::SafeFile& log) {
    const platform::EntryStatus status = log.isOpen() ? log.status() : platform::EntryStatus();
    return status.kind == platform::EntryKind::File && status.trustedOwner &&
           (status.permissions & 022) == 0;
}

// The log of the installation folder that names a file below the component's folder: what the
// component's installer made. Empty when there is none or the folder is a link.
QString componentLog(const QString& folder) {
    const QString installed = installationPath();
    const platform::SafeFolder installFolder = platform::SafeFolder::open(installed, false);
    const QByteArray below = (folder + platform::folderSeparator()).toUtf8();
    for (const char* name : kUninstallerLogs) {
        platform::SafeFile log = installFolder.isOpen()
                                     ? installFolder.openForReading(QLatin1String(name))
                                     : platform::SafeFile();
        const std::optional<QByteArray> text = isTrustedLog(log) ? log.readAll() : std::nullopt;
        if (text && text->contains(below)) {
            return platform::joinPath(installed, QLatin1String(name));
        }
    }
    return {};
}

// Has the uninstaller take away what the component's installer logged and waits for it.
bool runComponentUninstaller(const QString& log, ui::MessageSink& messages,
                             RemovalOutcome& outcome) {
    const std::size_t before = outcome.uninstallers.size();
    if (!startUninstallers({log}, messages, outcome) || outcome.uninstallers.size() == before) {
        return false;
    }
    waitForProcess(outcome.uninstallers.back(), kUninstallerLimit);
    return true;
}

// Only what the component's installer made goes; whatever else the folder holds (the DATEV
// programs' own files, exports, bank data) stays, and the user is told. Whether the
// component's own files are gone.
bool removeComponentFiles(const QString& folder, ui::MessageSink& messages,
                          RemovalOutcome& outcome) {
    if (!folder.isEmpty() && platform::entryStatus(folder).kind == platform::EntryKind::Missing) {
        return true;
    }
    const QString log = folder.isEmpty() ? QString() : componentLog(folder);
    if (log.isEmpty()) {
        messages.show(folder.isEmpty()
                          ? notRemoved(folder)
                          : QStringLiteral("Für den Ordner %1 ist nicht verzeichnet, was die "
                                           "Installation angelegt hat; er bleibt unverändert "
                                           "erhalten.")
                                .arg(platform::nativePath(folder)));
        outcome.failed = true;
        return false;
    }
    if (!runComponentUninstaller(log, messages, outcome)) {
        messages.show(notRemoved(platform::nativePath(folder)));
        outcome.failed = true;
        return false;
    }
    if (platform::entryStatus(folder).kind != platform::EntryKind::Missing) {
        messages.show(QStringLiteral("Der Ordner %1 enthält Dateien, die nicht von der "
                                     "Installation stammen oder seitdem geändert wurden, und "
                                     "bleibt mit diesen Dateien erhalten.")
                          .arg(platform::nativePath(folder)));
    }
    return true;
}

void removeDatev(const QString& installDir, ui::MessageSink& messages, const TurnOnLine& turnOn,
                 RemovalOutcome& outcome) {
    turnOn(kLineRemovingDatev);
    if (removeComponentFiles(componentFolderOf("Datev"), messages, outcome)) {
        setSetting(installDir, "Datev", "Datev_Path", QString());
        setSetting(installDir, "Datev", "Datev", QStringLiteral("Nein"));
        setSetting(installDir, "Datev", "Wken", QStringLiteral("1"));
    }
    removeComponent(Component::Datev);
    if (removeComponentShortcut(QStringLiteral("DatevTransfer.lnk"), messages)) {
        turnOn(kLineDatevRemoved);
    }
}

void removeOnline(const QString& installDir, ui::MessageSink& messages, const TurnOnLine& turnOn,
                  RemovalOutcome& outcome) {
    turnOn(kLineRemovingOnline);
    if (removeComponentFiles(componentFolderOf("Online"), messages, outcome)) {
        setSetting(installDir, "Online", "Prog", QString());
        setSetting(installDir, "Online", "Online", QStringLiteral("Nein"));
    }
    removeComponent(Component::Online);
    if (removeComponentShortcut(QStringLiteral("Homebanking.lnk"), messages)) {
        turnOn(kLineOnlineRemoved);
    }
}

}  // namespace

RemovalOutcome uninstall(const Removal& removal, const QString& installDir,
                         ui::MessageSink& messages, const TurnOnLine& turnOn) {
    RemovalOutcome outcome;
    turnOn(kLineRemovingMain);
    if (removal.mainApplication) {
        removeMainApplication(messages, turnOn, outcome);
        return outcome;
    }
    if (removal.datev) {
        removeDatev(installDir, messages, turnOn, outcome);
    }
    if (removal.online) {
        removeOnline(installDir, messages, turnOn, outcome);
    }
    return outcome;
}

}  // namespace pendra::setup
