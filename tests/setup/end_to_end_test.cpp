// The whole suite from the installation medium: installed, used and removed again on a demo
// machine, without a window, as an administrator would.
#include "platform/registry_store.h"
#include "support/demo_machine.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using pendra::platform::RegistryStore;
using pendra::platform::RegType;
using pendra::platform::RegValue;
using pendra::test::DemoMachine;
using pendra::test::ScopedEnv;

namespace {

const QString kEnvironment =
    QStringLiteral("System\\CurrentControlSet\\Control\\Session Manager\\Environment");
const QString kMaker = QStringLiteral("Software\\velmora systeme gmbh");

struct Finished {
    int exitCode = -1;
    QString output;
};

enum class LeakCheck { On, Off };

Finished runProgram(const QString& program, const QStringList& arguments,
                    LeakCheck leaks = LeakCheck::On) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (leaks == LeakCheck::Off) {
        // The driver manager unloads libraries whose allocations a leak checker then cannot
        // attribute; the transfer program's own tests check its code for leaks in-process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    if (!process.waitForFinished(100000)) {
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

QStringList searchPathEntries(const RegValue& value) {
    return value.text().split(u';', Qt::SkipEmptyParts);
}

}  // namespace

TEST(SetupEndToEnd, InstallsEverythingExportsThroughItsDataSourceAndRemovesItAll) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    const ScopedEnv tmp("TMPDIR", machine.tmpFolder());
    const RegistryStore store = RegistryStore::system();
    RegValue pathBefore;
    ASSERT_TRUE(store.queryValue(kEnvironment, QStringLiteral("Path"), &pathBefore).ok());
    const QString setup = QStringLiteral(PENDRA_MEDIUM_DIR "/setup");
    machine.writeFile(QStringLiteral("odbc/odbc.ini"), {});  // a machine without Pendra's books

    const Finished installed =
        runProgram(setup, {QStringLiteral("--unattended"), QStringLiteral("complete")});
    ASSERT_EQ(installed.exitCode, 0) << installed.output.toStdString();
    EXPECT_TRUE(installed.output.contains(QStringLiteral("ONLINE-Banking wurde installiert.")));
    const QString folder = machine.path(QStringLiteral("Programme/Pendra"));
    for (const char* file : {"Pendra.ini.exe", "Datev/Pendra_transfer.exe",
                             "Online/Homebanking.exe", "pendra/pendra.mde", "Pendra.ini"}) {
        EXPECT_TRUE(QFile::exists(folder + u'/' + QLatin1String(file))) << file;
    }
    for (const char* entry :
         {"Desktop/Pendra.desktop", "share/applications/Pendra/PendraInit.desktop",
          "share/applications/Pendra/DatevTransfer.desktop",
          "share/applications/Pendra/Homebanking.desktop"}) {
        EXPECT_TRUE(QFile::exists(machine.path(QLatin1String(entry)))) << entry;
    }

    // The installed transfer program reads the installed database through the data source
    // the finish page registered: a new firm's books, nothing booked yet. Then the demo
    // machine's books in their place.
    const QString transfer = folder + QStringLiteral("/Datev/Pendra_transfer.exe");
    const QStringList bookings = {QStringLiteral("--batch"), QStringLiteral("buchungen"),
                                  QStringLiteral("--yes")};
    const Finished fresh = runProgram(transfer, bookings, LeakCheck::Off);
    EXPECT_EQ(fresh.exitCode, 0) << fresh.output.toStdString();
    EXPECT_TRUE(fresh.output.contains(QStringLiteral("Keine Buchungsdaten vorhanden")));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/pendra/pendra.mde")));
    ASSERT_TRUE(QFile::copy(machine.database(), folder + QStringLiteral("/pendra/pendra.mde")));
    const Finished exported = runProgram(transfer, bookings, LeakCheck::Off);
    // The demo's three corrections of last year are refused by the converter, and said so.
    EXPECT_EQ(exported.exitCode, 1) << exported.output.toStdString();
    EXPECT_TRUE(exported.output.contains(QStringLiteral("hat 3 Sätze abgewiesen")));
    EXPECT_TRUE(exported.output.contains(QStringLiteral("Es wurden insgesamt 440 Buchungssätze")))
        << exported.output.toStdString();
    const Finished again = runProgram(transfer, bookings, LeakCheck::Off);
    EXPECT_TRUE(again.output.contains(QStringLiteral("Keine Buchungsdaten vorhanden")))
        << "the marks stay in the installed database";

    const Finished removed =
        runProgram(setup, {QStringLiteral("--unattended"), QStringLiteral("uninstall")});
    EXPECT_EQ(removed.exitCode, 0) << removed.output.toStdString();
    // The books were changed by the export and the transfer program keeps its database lock
    // beside them: they stay, told, and nothing else does.
    EXPECT_TRUE(
        removed.output.contains(QStringLiteral("pendra/pendra.mde wurde seit der "
                                               "Installation geändert und bleibt erhalten.")))
        << removed.output.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("pendra")});
    EXPECT_EQ(
        QDir(folder + QStringLiteral("/pendra"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList{QStringLiteral("pendra.mde"), QStringLiteral("pendra.mde-pendra-lock")}));
    EXPECT_FALSE(store.keyExists(kMaker).ok()) << "the maker key held nothing else";
    EXPECT_FALSE(QFile::exists(machine.path(QStringLiteral("Desktop/Pendra.desktop"))));
    EXPECT_FALSE(QFileInfo::exists(machine.path(QStringLiteral("share/applications/Pendra"))));
    RegValue pathAfter;
    ASSERT_TRUE(store.queryValue(kEnvironment, QStringLiteral("Path"), &pathAfter).ok());
    EXPECT_EQ(pathAfter.type, RegType::ExpandString);
    EXPECT_EQ(searchPathEntries(pathAfter), searchPathEntries(pathBefore));
    // The data source and the uninstaller stay, named; the finish page does not register the
    // data source anew.
    EXPECT_TRUE(removed.output.contains(
        QStringLiteral("Deinstallation wurde erfolgreich abgeschlossen. Erhalten bleiben: das "
                       "Deinstallationsprogramm ") +
        machine.path(QStringLiteral("system/Windows/St6unst.exe")) +
        QStringLiteral(", die Datenquelle Pendra_DB. ")))
        << removed.output.toStdString();
}
