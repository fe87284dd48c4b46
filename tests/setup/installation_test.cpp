/*
 * Drives the main installation and its removal on a sandboxed machine and checks what each leaves
 * behind. `Machine` prepares the shell folder values, an expandable search path and a medium whose
 * database copy is read-only. Its `install` runs `installMainApplication` and collects the
 * progress line ids in the order they are reported, while a `RecordingMessageSink` collects any
 * message boxes. The tests then read back files, registry values, shortcuts, `Pendra.ini` entries
 * and the search path. The uninstall tests install first and pass `installationPath()` as read
 * after that installation, together with a choice of components and a line callback.
 */
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry_store.h"
#include "platform/shortcut_file.h"
#include "setup/installation/main_installation.h"
#include "setup/machine_settings/product_key.h"
#include "setup/uninstall/uninstall.h"
#include "support/sandbox.h"
#include "ui/recording_message_sink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

using namespace pendra::setup;
using pendra::platform::nativePath;
using pendra::platform::RegistryStore;
using pendra::platform::RegType;
using pendra::platform::RegValue;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;
using pendra::ui::RecordingMessageSink;

namespace {

// The common desktop and start menu are stored here; a machine without these values gets no
// shortcuts line from the installation.
const QString kShellFolders =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
const QString kEnvironment =
    QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment");
// After the main installation its value `Online` reads "Nein". Uninstalling removes this key,
// while the maker key above it stays when it still holds another product.
const QString kProduct = QStringLiteral("Software\\velmora systeme gmbh\\Pendra\\1.0");

// A machine with desktop, start menu and an expandable search path, and a medium whose
// application files include a read-only one in a subfolder.
struct Machine {
    Sandbox box;
    // Mutable so the const helpers `setValue` and `value` can write and read through it.
    mutable RegistryStore store = RegistryStore::system();
    QString medium = nativePath(box.path(QStringLiteral("medium")));
    // Ends with a separator, so the tests append names directly, as in `installDir +
    // "Pendra.ini"`; `installationPath()` is compared with the same folder without that separator.
    QString installDir = nativePath(box.path(QStringLiteral("Programme/Pendra/")));

    explicit Machine(bool shellFolders = true) {
        // With `false` neither shell folder value is written, which the second test uses to show
        // that shortcuts are skipped.
        if (shellFolders) {
            QDir().mkpath(box.path(QStringLiteral("Desktop")));
            // Only the desktop folder is created here; the start menu folder named below is not,
            // so any shortcut found there was placed by the installation.
            setValue(kShellFolders, "Common Desktop",
                     nativePath(box.path(QStringLiteral("Desktop/"))));
            setValue(kShellFolders, "Common Start Menu",
                     nativePath(box.path(QStringLiteral("Startmenü"))));
        }
        // The existing search path ends with a separator and is expandable; the tests expect the
        // installation to append to it and keep that type.
        setValue(kEnvironment, "Path", QStringLiteral("%SystemRoot%;/usr/bin;"),
                 RegType::ExpandString);
        // The subfolder database is made read-only on the medium so the test can check that the
        // installed copy is writable nonetheless.
        box.writeFile(QStringLiteral("medium/PendraProg/Pendra.mde"), "mde");
        box.writeFile(QStringLiteral("medium/PendraProg/pendra/pendra.mde"), "db");
        QFile::setPermissions(box.path(QStringLiteral("medium/PendraProg/pendra/pendra.mde")),
                              QFile::ReadOwner);
    }
    void setValue(const QString& key, const char* name, const QString& data,
                  RegType type = RegType::String) const {
        // Creates the key first so the value can be set on a fresh machine; both results are
        // ignored.
        store.createKey(key);
        store.setValue(key, QLatin1String(name), RegValue::fromText(data, type));
    }
    // The query status is dropped, so a missing value comes back as a default `RegValue`.
    RegValue value(const QString& key, const char* name) const {
        RegValue result;
        store.queryValue(key, QLatin1String(name), &result);
        return result;
    }
    // Messages go to the caller's sink; the returned vector holds only the line ids, in report
    // order.
    std::vector<int> install(RecordingMessageSink& messages) const {
        std::vector<int> lines;
        installMainApplication(medium, installDir, messages, [&](int id) { lines.push_back(id); });
        return lines;
    }
    // The file of the shortcut of that name below the machine's folder.
    QString shortcut(const char* relative) const {
        // Maps the given shortcut name below the sandbox to the file the platform actually writes
        // for it.
        return pendra::platform::shortcutFilePath(box.path(QString::fromUtf8(relative)));
    }
    // Looked for in its folder: Qt takes a Windows shell link for a link to its target, and
    // one whose target is not there (yet) for no file.
    bool hasShortcut(const char* relative) const {
        // Listing with `System` and `Hidden` keeps entries that Qt would not report as ordinary
        // files, and the match is by file name only.
        const QFileInfo file(shortcut(relative));
        return QDir(file.path())
            .entryList(QDir::Files | QDir::System | QDir::Hidden)
            .contains(file.fileName());
    }
    void placeShortcut(const char* relative, const QByteArray& contents) const {
        // Raw bytes, so a placed shortcut need not be a valid link.
        pendra::test::writeBytes(shortcut(relative), contents);
    }
    QString settings(const char* section, const char* key) const {
        // The default "?" tells a missing key apart from an empty value: `RePath` below must exist
        // and be empty.
        return pendra::platform::getPrivateProfileString(QLatin1String(section), QLatin1String(key),
                                                         QStringLiteral("?"), 255,
                                                         installDir + QStringLiteral("Pendra.ini"));
    }
};

}  // namespace

TEST(MainInstallation, InstallsFilesKeySettingsShortcutsAndSearchPathLineByLine) {
    const Machine machine;
    RecordingMessageSink messages;
    // One line each for files, entries, shortcuts and completion, in that order, with no message
    // box.
    EXPECT_EQ(machine.install(messages),
              (std::vector<int>{kLineFilesCopied, kLineEntriesWritten, kLineShortcutsCreated,
                                kLineInstallationDone}));
    EXPECT_TRUE(messages.messages().empty());

    const QFileInfo database(machine.installDir + QStringLiteral("pendra/pendra.mde"));
    EXPECT_TRUE(database.isWritable());
    EXPECT_TRUE(mainApplicationInstalled());
    EXPECT_EQ(installationPath(), nativePath(machine.box.path(QStringLiteral("Programme/Pendra"))));
    EXPECT_EQ(machine.value(kProduct, "Online").text(), QStringLiteral("Nein"));

    EXPECT_TRUE(machine.hasShortcut("Desktop/Pendra.lnk"));
    EXPECT_TRUE(machine.hasShortcut("Startmenü/Pendra/PendraInit.lnk"));
    EXPECT_EQ(machine.settings("Pendra_Path", "Db"),
              machine.installDir + nativePath(QStringLiteral("Tabellen/")));
    EXPECT_EQ(machine.settings("Vorlagen", "fax"),
              machine.installDir + nativePath(QStringLiteral("Vorlagen/fax.doc")));
    EXPECT_EQ(machine.settings("EDI", "RePath"), QString());
    const QByteArray ini = machine.box.readFile(QStringLiteral("Programme/Pendra/Pendra.ini"));
    // Every line ends with CRLF: 17 entry lines and 7 section headers give 24. A blank line or a
    // header without entries would change the count.
    EXPECT_EQ(ini.count("\r\n"), 17 + 7);  // 17 entries in 7 sections
    EXPECT_LT(ini.indexOf("[Datev]"), ini.indexOf("[EDI]"));

    const RegValue path = machine.value(kEnvironment, "Path");
    EXPECT_EQ(path.type, RegType::ExpandString);
    // The installation path is appended after the existing trailing separator and gets a separator
    // of its own, with no doubled `;`.
    EXPECT_EQ(path.text(),
              QStringLiteral("%SystemRoot%;/usr/bin;") + installationPath() + QStringLiteral(";"));
    // A second installation adds the entry once more, so the path appears twice.
    machine.install(messages);
    EXPECT_EQ(machine.value(kEnvironment, "Path").text().count(installationPath()), 2);
}

TEST(MainInstallation, AFolderThatCannotBeMadeStopsEverythingAndNoShellFoldersMeansNoShortcuts) {
    const Machine bare(false);
    RecordingMessageSink messages;
    EXPECT_EQ(bare.install(messages),
              (std::vector<int>{kLineFilesCopied, kLineEntriesWritten, kLineInstallationDone}));
    EXPECT_TRUE(messages.messages().empty());

    Machine blocked;
    // A plain file named `Programme` makes creating `Programme/Pendra` impossible, so nothing is
    // copied and no line is reported.
    blocked.box.writeFile(QStringLiteral("Programme"), "a file where a folder should be");
    const std::vector<int> lines = blocked.install(messages);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(messages.messages().size(), 1U);
    EXPECT_EQ(
        messages.messages()[0].text,
        QStringLiteral("Das Zielverzeichnis") + blocked.installDir +
            QStringLiteral("konnte nicht erstellt werden! Die Installation wurde abgebrochen."));
    EXPECT_EQ(messages.messages()[0].caption, QStringLiteral("Fehler"));
    EXPECT_FALSE(mainApplicationInstalled());
}

TEST(Uninstall, MainApplicationTakesFolderKeyShortcutsAndSearchPathEntry) {
    const Machine machine;
    // A value under another product of the same maker keeps the maker key alive, which is checked
    // at the end of this test.
    machine.setValue(QStringLiteral("Software\\velmora systeme gmbh\\Anderes"), "x",
                     QStringLiteral("y"));
    RecordingMessageSink messages;
    machine.install(messages);
    std::vector<int> lines;
    // Only the main application is selected; it reports six lines and leaves no message.
    const RemovalOutcome outcome = uninstall({true, false, false}, installationPath(), messages,
                                             [&](int id) { lines.push_back(id); });
    EXPECT_FALSE(outcome.failed);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(lines.size(), 6U);
    EXPECT_FALSE(QFileInfo::exists(machine.installDir));
    EXPECT_FALSE(machine.hasShortcut("Desktop/Pendra.lnk"));
    EXPECT_FALSE(QFileInfo::exists(machine.box.path(QStringLiteral("Startmenü/Pendra"))));
    EXPECT_FALSE(machine.store.keyExists(kProduct).ok());
    EXPECT_TRUE(machine.store.keyExists(QStringLiteral("Software\\velmora systeme gmbh")).ok());
    const RegValue path = machine.value(kEnvironment, "Path");
    // The removed entry takes its separator with it, leaving the original text and its expandable
    // type.
    EXPECT_EQ(path.text(), QStringLiteral("%SystemRoot%;/usr/bin;"));
    EXPECT_EQ(path.type, RegType::ExpandString);
}

// Books as installed whose changes still lie in their write-ahead log stay with it.
TEST(Uninstall, BooksWithChangesOnlyInTheirLogStay) {
    const Machine machine;
    RecordingMessageSink messages;
    machine.install(messages);
    const QString installed = installationPath();
    // The database file itself is unchanged, but a write-ahead log beside it counts as a change,
    // so the books are kept and reported.
    machine.box.writeFile(QStringLiteral("Programme/Pendra/pendra/pendra.mde-wal"), "booked");
    uninstall({true, false, false}, installed, messages, [](int) {});
    EXPECT_TRUE(QFile::exists(machine.installDir + QStringLiteral("pendra/pendra.mde")));
    EXPECT_EQ(messages.texts().value(0),
              QStringLiteral("Die Datei %1 wurde seit der Installation geändert und bleibt "
                             "erhalten.")
                  .arg(installed + nativePath(QStringLiteral("/pendra/pendra.mde"))));
}

TEST(Uninstall, OnlyWhatTheInstallationMadeGoesAndTheRestStaysWithAMessage) {
    const Machine machine;
    RecordingMessageSink messages;
    machine.install(messages);
    const QString installed = installationPath();
    // The books changed since, a file of the user's and a copy replaced by a link stay.
    machine.box.writeFile(QStringLiteral("Programme/Pendra/pendra/pendra.mde"), "books");
    machine.box.writeFile(QStringLiteral("Programme/Pendra/Briefe/an.txt"), "mine");
    // A reinstallation leaves the books as they are, and says so.
    RecordingMessageSink again;
    machine.install(again);
    // The reinstallation reports just the changed books; reading them back at the end shows their
    // content survived it.
    EXPECT_EQ(again.texts(),
              QStringList{
                  QStringLiteral("Die Datei %1 ist bereits "
                                 "vorhanden und nicht die einer früheren "
                                 "Installation; sie bleibt unverändert "
                                 "erhalten.")
                      .arg(machine.installDir + nativePath(QStringLiteral("pendra/pendra.mde")))});
    // The installed copy is replaced by a link to the medium file with the same content; it is
    // still reported as changed.
    QFile::remove(machine.installDir + QStringLiteral("Pendra.mde"));
    QFile::link(machine.box.path(QStringLiteral("medium/PendraProg/Pendra.mde")),
                machine.installDir + QStringLiteral("Pendra.mde"));
    std::vector<int> lines;
    const RemovalOutcome outcome =
        uninstall({true, false, false}, installed, messages, [&](int id) { lines.push_back(id); });
    EXPECT_FALSE(outcome.failed) << "keeping what is not the installation's is no failure";
    // Only the removing line is reported, because the folder stays.
    EXPECT_EQ(lines, std::vector<int>{kLineRemovingMain});
    // The first installation left no message, so the sink holds only the uninstall messages: the
    // two kept files, then the folder. `installed` has no trailing separator, so each path adds
    // one.
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Die Datei %1 wurde seit der Installation "
                                          "geändert und bleibt erhalten.")
                               .arg(installed + nativePath(QStringLiteral("/Pendra.mde"))),
                           QStringLiteral("Die Datei %1 wurde seit der "
                                          "Installation geändert und bleibt erhalten.")
                               .arg(installed + nativePath(QStringLiteral("/pendra/pendra.mde"))),
                           QStringLiteral("Der Ordner %1 enthält Dateien, die nicht von der "
                                          "Installation stammen oder seitdem geändert wurden, "
                                          "und bleibt mit diesen Dateien erhalten.")
                               .arg(installed)}));
    EXPECT_EQ(machine.box.readFile(QStringLiteral("Programme/Pendra/pendra/pendra.mde")), "books");
    EXPECT_EQ(machine.box.readFile(QStringLiteral("Programme/Pendra/Briefe/an.txt")), "mine");
    // Everything unchanged that the installation made still goes: settings file, product key and
    // desktop shortcut.
    EXPECT_FALSE(QFile::exists(machine.installDir + QStringLiteral("Pendra.ini")));
    EXPECT_FALSE(machine.store.keyExists(kProduct).ok());
    EXPECT_FALSE(machine.hasShortcut("Desktop/Pendra.lnk"));
}

TEST(Uninstall, OnlineBankingWhoseFolderStaysKeepsItsSettingsButLosesItsKeyValue) {
    const Machine machine;
    RecordingMessageSink messages;
    machine.install(messages);
    const QString installed = installationPath();
    // Online banking and the transfer component are both marked installed, so removing one can be
    // checked against the other.
    ASSERT_TRUE(writeComponentInstalled(Component::Online));
    ASSERT_TRUE(writeComponentInstalled(Component::Datev));
    pendra::platform::writePrivateProfileString(QStringLiteral("Online"), QStringLiteral("Online"),
                                                QStringLiteral("Ja"),
                                                machine.installDir + QStringLiteral("Pendra.ini"));
    // `HOME` points inside the online folder, so that folder cannot be removed and its settings
    // entry stays.
    QDir().mkpath(machine.installDir + QStringLiteral("Online/home"));
    const ScopedEnv home("HOME", machine.installDir + QStringLiteral("Online/home"));
    QDir().mkpath(machine.box.path(QStringLiteral("Startmenü/Pendra")));
    machine.placeShortcut("Startmenü/Pendra/Homebanking.lnk", "x");
    // A shortcut in another start menu folder that the installation never made must survive.
    machine.placeShortcut("Startmenü/Online/fremd.lnk", "foreign");

    std::vector<int> lines;
    const RemovalOutcome outcome =
        uninstall({false, false, true}, installed, messages, [&](int id) { lines.push_back(id); });
    // Unlike files kept in the previous test, a component folder that stays makes the removal
    // count as failed.
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(lines,
              (std::vector<int>{kLineRemovingMain, kLineRemovingOnline, kLineOnlineRemoved}));
    EXPECT_EQ(machine.settings("Online", "Online"), QStringLiteral("Ja"));
    EXPECT_FALSE(componentInstalled(Component::Online));
    EXPECT_TRUE(componentInstalled(Component::Datev));
    EXPECT_TRUE(mainApplicationInstalled());
    EXPECT_FALSE(machine.hasShortcut("Startmenü/Pendra/Homebanking.lnk"));
    EXPECT_TRUE(machine.hasShortcut("Startmenü/Online/fremd.lnk"));
}
