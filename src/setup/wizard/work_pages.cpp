/*
 * Builds the texts and actions behind the work pages: the status lines of the main installation,
 * uninstall and component pages, the finish page's text, and the starting and reporting of
 * installers copied into the run's private folder. Everything that differs between DATEV and
 * online banking comes from one ComponentFacts record per component, picked by factsOf. The
 * results gather in context.outcome, which the pages write through the const context and
 * finishTexts reads at the end. Lines are turned on by id through the TurnOnLine callback the page
 * passes in.
 */
#include "setup/wizard/work_pages.h"

#include "common/PrivateProfile.h"
#include "platform/odbc_installer.h"
#include "platform/paths.h"
#include "platform/process_start.h"
#include "setup/installation/component_installers.h"
#include "setup/installation/directory_tree.h"
#include "setup/installation/main_installation.h"
#include "setup/installation/shortcut.h"
#include "setup/machine_settings/odbc_data_source.h"
#include "setup/uninstall/uninstall.h"

#include <QFileInfo>

namespace pendra::setup {

namespace {

// The component page lines that appear as the run goes.
enum ComponentLine {
    // The ids are matched by value, not by size; componentLines lists them in the order the page
    // shows them.
    kLineStarted = 1019,
    kLineInstalled = 1010,
    kLineNotStarted = 1021,
    kLineGoOn = 1020,
};

// Filled positionally in factsOf, so the order of the fields must match the order of the texts
// there. failureStart and failedStart are the leads of messages that get the copied installer's
// path and " direkt auf!" appended.
struct ComponentFacts {
    const char* heading;
    const char* started;
    const char* installed;
    const char* notStarted;
    const char* failureStart;
    const char* failedStart;
    const char* settingsSection;
    const char* shortcutFile;
    const char* target;
    const char* description;
    const char* name;  // as the finish page names it
    InstallerComponent installer;
};

const ComponentFacts& factsOf(Component component) {
    // Built once, on the first call, and shared by every later call.
    static const ComponentFacts datev{
        "DATEV-Schnittstellen Installation wird gestartet...",
        "DATEV-Schnittstelle wird installiert...",
        "DATEV-Schnittstelle wurde installiert.",
        "! DATEV-Schnittstellen - Setup konnte nicht gestartet werden !",
        "Das Datev-Schnittstellen - Setup konnte nicht gestartet werden! Rufen sie ",
        "Das Datev-Schnittstellen - Setup ist mit einem Fehler beendet worden! Rufen sie ",
        "Datev",
        "DatevTransfer.lnk",
        "Datev/Pendra_transfer.exe",
        "Datev_Transfer",
        "DATEV-Schnittstelle",
        InstallerComponent::Datev};
    static const ComponentFacts online{
        "ONLINE-Banking Installation wird gestartet...",
        "ONLINE-Banking wird installiert...",
        "ONLINE-Banking wurde installiert.",
        "! ONLINE-Banking - Setup konnte nicht gestartet werden !",
        "Das Onlinebanking - Setup konnte nicht gestartet werden! Rufen sie ",
        "Das Onlinebanking - Setup ist mit einem Fehler beendet worden! Rufen sie ",
        "Online",
        "Homebanking.lnk",
        "Online/Homebanking.exe",
        "Onlinebanking",
        "ONLINE-Banking",
        InstallerComponent::Online};
    // Any component other than Datev gets the online banking facts.
    return component == Component::Datev ? datev : online;
}

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QString kMainApplication = QStringLiteral("Pendra");
const QString kSettingsEditor = QStringLiteral("Pendra_ini-Programm");

// "A, B. " for a list the finish page names, behind its lead.
QString listed(const QString& lead, const QStringList& names) {
    // With the lead "Nicht installiert: " and the names "Pendra" and "DATEV-Schnittstelle" this
    // gives "Nicht installiert: Pendra, DATEV-Schnittstelle. "; an empty list gives an empty
    // string, lead included.
    return names.isEmpty() ? QString()
                           : lead + names.join(QStringLiteral(", ")) + QStringLiteral(". ");
}

QString installationResult(const RunOutcome& outcome) {
    // Success is judged only by the list of parts not installed being empty.
    if (outcome.notInstalled.isEmpty()) {
        return QStringLiteral("Installation wurde erfolgreich abgeschlossen. ");
    }
    return QStringLiteral("Installation wurde nicht vollständig abgeschlossen. ") +
           listed(QStringLiteral("Nicht installiert: "), outcome.notInstalled);
}

QString uninstallResult(const RunOutcome& outcome) {
    // The list of what stays is appended in both cases, a failed removal included.
    const QString result = outcome.removalFailed
                               ? QStringLiteral(
                                     "Deinstallation wurde nicht vollständig abgeschlossen; was "
                                     "geblieben ist, wurde gemeldet. ")
                               : QStringLiteral("Deinstallation wurde erfolgreich abgeschlossen. ");
    return result + listed(QStringLiteral("Erhalten bleiben: "), outcome.leftBehind);
}

// Once the component's installer has ended well: the product key and the settings file record
// the component, and its start-menu shortcut is made.
void recordComponent(const SetupContext& context, Component component) {
    const ComponentFacts& facts = factsOf(component);
    const QString folder = platform::trimmedFolder(context.installationDirectory);
    // A failed registry entry is reported, but the settings file and the shortcut are still
    // written.
    if (!writeComponentInstalled(component)) {
        context.messages.show(QStringLiteral("Die Installation konnte nicht in die Registrierung "
                                             "eingetragen werden."),
                              QStringLiteral("Fehler"), ui::Icon::Critical);
    }
    const QString settings = platform::joinPath(folder, QStringLiteral("Pendra.ini"));
    replaceLink(settings);
    // Section and key are both the component's section name, so DATEV writes Datev=Ja in section
    // Datev of Pendra.ini in the installation folder.
    common::PrivateProfile::WriteIniValue(text(facts.settingsSection), text(facts.settingsSection),
                                          QStringLiteral("Ja"), settings);
    const QString startMenu = GetCommonFolder(QStringLiteral("Common Start Menu"));
    // Without a common start menu folder no shortcut is made, and nothing is reported.
    if (startMenu.isEmpty()) {
        return;
    }
    const QString pendraMenu = platform::joinPath(startMenu, QStringLiteral("Pendra"));
    // The shortcut is only made when the menu folder could be created (result 0). For DATEV it
    // points to "Datev/Pendra_transfer.exe" below the installation folder, works in that folder
    // and takes icon 0 of Pendra.ico.
    if (CreateDirectoryPath(pendraMenu) == 0) {
        CreateShortcut(platform::joinPath(folder, text(facts.target)),
                       platform::joinPath(pendraMenu, text(facts.shortcutFile)),
                       text(facts.description), QString(), folder,
                       platform::joinPath(folder, QStringLiteral("Pendra.ico")), 0);
    }
}

// The runtime libraries the installers laid beside the uninstaller, which stay with it.
QString librariesBeside(const QString& uninstaller) {
    const QString folder = QFileInfo(uninstaller).absolutePath();
    QStringList found;
    for (const QString& library : platform::runtimeLibraries()) {
        if (platform::fileExists(platform::joinPath(folder, library))) {
            found.append(library);
        }
    }
    // Gives " mit " followed by the found names joined by ", ", or nothing when none is found, so
    // the entry then names the uninstaller alone.
    return found.isEmpty() ? QString() : QStringLiteral(" mit ") + found.join(QStringLiteral(", "));
}

}  // namespace

std::vector<StatusLine> mainInstallationLines() {
    return {
        {kLineInstalling, QStringLiteral("Pendra wird installiert, bitte warten...")},
        {kLineFilesCopied, QStringLiteral("Dateien werden kopiert ...")},
        {kLineEntriesWritten, QStringLiteral("Programmeinträge werden erzeugt ...")},
        {kLineShortcutsCreated, QStringLiteral("Verknüpfungen werden erstellt ...")},
        {kLineInstallationDone, QStringLiteral("Installation wurde erfolgreich abgeschlossen")}};
}

std::vector<StatusLine> uninstallLines() {
    // "erforlgreich" is the spelling users know from this page; keep it.
    const QString removed = QStringLiteral("Dateien wurden erforlgreich entfernt");
    // The three "removed" lines share one text.
    return {{kLineRemovingMain, QStringLiteral("Pendra wird deinstalliert, bitte warten...")},
            {kLineMainRemoved, removed},
            {kLineRemovingDatev,
             QStringLiteral("Datevschnittstelle wird deinstalliert, bitte warten...")},
            {kLineDatevRemoved, removed},
            {kLineRemovingOnline,
             QStringLiteral("Onlinebanking-Schnittstelle wird deinstalliert, bitte warten...")},
            {kLineOnlineRemoved, removed}};
}

std::vector<StatusLine> componentLines(Component component) {
    const ComponentFacts& facts = factsOf(component);
    // "Kompenenten" is the spelling users know from this page; keep it.
    return {{0, text(facts.heading)},
            {kLineStarted, text(facts.started)},
            {kLineInstalled, text(facts.installed)},
            {kLineNotStarted, text(facts.notStarted)},
            {kLineGoOn, QStringLiteral("Klicken Sie auf Weiter um mit der Installation anderer "
                                       "Kompenenten fortzufahren.")}};
}

QStringList finishTexts(const RunOutcome& outcome) {
    // The uninstall flag alone chooses which result text leads; the second line is the same for
    // both.
    return {outcome.uninstall ? uninstallResult(outcome) : installationResult(outcome),
            QStringLiteral("Klicken Sie auf 'Beenden' um das Installationsprogramm zu verlassen.")};
}

RunnerParameter copiedInstaller(const SetupContext& context) {
    // Started under exactly the name it was copied to.
    return {context.installerCopies.path() + QStringLiteral("setup.exe"),
            QStringLiteral("st6unst.exe"), std::nullopt};
}

bool reportInstaller(int result, Component component, const SetupContext& context,
                     const TurnOnLine& turnOn) {
    const ComponentFacts& facts = factsOf(component);
    // Only this result records the component and removes its copied installer; false means no
    // failure was reported.
    if (result == kInstallerEnded) {
        recordComponent(context, component);
        turnOn(kLineInstalled);
        turnOn(kLineGoOn);
        RemoveInstallerCopies(context.installerCopies.path(), componentFolder(facts.installer));
        return false;
    }
    // Messages name the copy's full path, so the user can start that installer by hand.
    const QString program = copiedInstaller(context).program;
    // Every result other than a good end puts the component on the finish page's list.
    context.outcome.notInstalled.append(text(facts.name));
    // The installer ran but ended with an error: only the go-on line comes up, not the not-started
    // line.
    if (result == kInstallerFailed) {
        turnOn(kLineGoOn);
        context.messages.show(text(facts.failedStart) + program + QStringLiteral(" direkt auf!"),
                              QStringLiteral("Fehler"), ui::Icon::Critical);
        return true;
    }
    if (result == kAwaitedNotOpened) {
        // The installer handed over to a program that could not be watched: its end is
        // unknown, so the user is asked to check before going on.
        turnOn(kLineGoOn);
        context.messages.show(
            QStringLiteral("Das Ende der Installation konnte nicht abgewartet werden. Bitte "
                           "prüfen Sie, ob die Installation abgeschlossen ist, bevor Sie "
                           "fortfahren."),
            QStringLiteral("Fehler"), ui::Icon::Critical);
        return true;
    }
    // Every other result, kInstallerNotStarted included, is told as an installer that could not be
    // started.
    turnOn(kLineNotStarted);
    turnOn(kLineGoOn);
    context.messages.show(text(facts.failureStart) + program + QStringLiteral(" direkt auf!"),
                          QStringLiteral("Fehler"), ui::Icon::Critical);
    return true;
}

MainInstallationRun runMainInstallation(const SetupContext& context, const TurnOnLine& turnOn) {
    MainInstallationRun run{std::make_unique<InstallerRun>(copiedInstaller(context)), false};
    if (!run.settingsEditor->started()) {
        // "für des" is the message as users know it; keep it.
        context.messages.show(
            QStringLiteral("Das Setup für des Pendra_ini Programm konnte nicht gestartet werden"),
            QStringLiteral("Fehler"), ui::Icon::Critical);
        // "Weiter >>" may still be enabled; both the main application and the settings editor go
        // on the list, and the application itself is not installed.
        run.mayGoOn = true;
        context.outcome.notInstalled.append({kMainApplication, kSettingsEditor});
        return run;
    }
    // Records whether the files-copied line ever came up; the lambda forwards every id to the page
    // unchanged.
    bool copied = false;
    run.mayGoOn = installMainApplication(context.sourceDirectory, context.installationDirectory,
                                         context.messages, [&](int id) {
                                             copied = copied || id == kLineFilesCopied;
                                             turnOn(id);
                                         });
    // The main application counts as not installed when no files were copied, whatever mayGoOn
    // says.
    if (!copied) {
        context.outcome.notInstalled.append(kMainApplication);
    }
    return run;
}

void reportSettingsEditorInstaller(int result, const SetupContext& context) {
    // Only a good end counts; any other result lists the settings editor and names its copied
    // installer.
    if (result != kInstallerEnded) {
        context.outcome.notInstalled.append(kSettingsEditor);
        context.messages.show(QStringLiteral("Das Setup für des Pendra_ini Programm ist mit einem "
                                             "Fehler beendet worden! Rufen sie ") +
                                  copiedInstaller(context).program + QStringLiteral(" direkt auf!"),
                              QStringLiteral("Fehler"), ui::Icon::Critical);
    }
}

RemovalOutcome removeInstallation(const ChoiceFlags& flags, const SetupContext& context,
                                  const TurnOnLine& turnOn) {
    // The ticks are handed on in the order main application, DATEV, online banking.
    RemovalOutcome removal = uninstall({flags.mainApplication, flags.datev, flags.online},
                                       context.installationDirectory, context.messages, turnOn);
    context.outcome.removalFailed = removal.failed;
    // The uninstaller serves every installation of a component, the data source and its
    // driver's registration may serve other programs: they stay, named.
    const QString uninstaller = platform::findProgram(QStringLiteral("St6unst.exe"));
    // An uninstaller that cannot be found is not named.
    if (!uninstaller.isEmpty()) {
        context.outcome.leftBehind.append(QStringLiteral("das Deinstallationsprogramm ") +
                                          platform::nativePath(uninstaller) +
                                          librariesBeside(uninstaller));
    }
    if (dataSourceRegistered()) {
        context.outcome.leftBehind.append(QStringLiteral("die Datenquelle Pendra_DB"));
    }
    if (ownDriverRegistered()) {
        // The driver's name is read as Latin-1 text.
        context.outcome.leftBehind.append(QStringLiteral("die Anmeldung des ODBC-Treibers ") +
                                          QString::fromLatin1(platform::sqliteDriverName()));
    }
    return removal;
}

std::unique_ptr<InstallerRun> startComponentInstaller(Component component,
                                                      const SetupContext& context,
                                                      const TurnOnLine& turnOn) {
    // The run is returned whether or not it started, so the caller always owns it.
    auto run = std::make_unique<InstallerRun>(copiedInstaller(context));
    if (run->started()) {
        turnOn(kLineStarted);
    } else {
        // This lists the component as not installed, turns on the not-started and go-on lines and
        // shows the message.
        reportInstaller(kInstallerNotStarted, component, context, turnOn);
    }
    return run;
}

}  // namespace pendra::setup
