/*
 * Checks the built installation medium and runs its component installers and the St6unst
 * uninstaller as separate processes inside sandboxes. copyInstaller places an installer's three
 * files in a temporary folder of the sandbox and writes the install folder into the copied
 * Setup.lst before the installer starts. Results are read from exit codes, standard error, the
 * files left behind and Pendra.ini in the sandbox's Windows folder. Uninstall runs read a log
 * written by an earlier install in the same sandbox, so they need that install first. Database
 * contents are counted through SQLite, opened so that the medium is never written.
 */
#include "platform/paths.h"
#include "platform/process_list.h"
#include "platform/profile.h"
#include "support/demo_machine.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using pendra::test::DemoMachine;
using pendra::test::Sandbox;

namespace {

const QString kMedium = QStringLiteral(PENDRA_MEDIUM_DIR);

// exitCode stays -1 when the program did not end normally, so a crash never matches the 0 or 1
// that the tests expect.
struct ProgramRun {
    int exitCode = -1;
    QByteArray errors;
};

ProgramRun runProgram(
    const QString& program, const QStringList& arguments = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The wait is capped at one minute so that a hanging installer cannot block the test binary
    // for ever.
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardError()};
}

// The component's installer as the setup leaves it in a temporary folder: its three files and
// the installation folder in the copied "Setup.lst".
QString copyInstaller(const Sandbox& box, const QString& stem, const QString& installDir) {
    const QString temp = box.path(QStringLiteral("temp-") + stem);
    QDir().mkpath(temp);
    for (const QString& name : {QStringLiteral("setup.exe"), QStringLiteral("Setup.lst"),
                                stem + QStringLiteral(".CAB")}) {
        QFile::copy(kMedium + QLatin1Char('/') + stem + QLatin1Char('/') + name,
                    temp + QLatin1Char('/') + name);
    }
    // Only the copy is changed, so the Setup.lst on the medium keeps its own DefaultDir.
    pendra::platform::writePrivateProfileString(QStringLiteral("Setup"),
                                                QStringLiteral("DefaultDir"), installDir,
                                                temp + QStringLiteral("/Setup.lst"));
    return pendra::platform::resolvePath(temp + QStringLiteral("/Setup.exe"));
}

int install(const Sandbox& box, const QString& stem, const QString& installDir) {
    return runProgram(copyInstaller(box, stem, installDir)).exitCode;
}

ProgramRun uninstall(const Sandbox& box, const QString& log) {
    return runProgram(box.windowsFolder() + QStringLiteral("/St6unst.exe"),
                      {QStringLiteral("-n"), log, QStringLiteral("-f"), QStringLiteral("-q")});
}

QString windowsSetting(const Sandbox& box, const QString& section, const QString& key) {
    // The empty default makes a missing section or key read as an empty string; 255 is the buffer
    // length passed on.
    return pendra::platform::getPrivateProfileString(
        section, key, {}, 255, box.windowsFolder() + QStringLiteral("/Pendra.ini"));
}

// Read as an unchangeable file, so that no log or shared-memory file is left in the medium.
qint64 rowCount(const QString& database, const char* table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(("file:" + QFile::encodeName(database) + "?immutable=1").constData(), &db,
                    SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &statement,
                       nullptr);
    // Without a result row, for example when the table is missing, the count is -1 and the
    // comparison fails rather than reading as zero.
    const qint64 count =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

bool isProgram(const QString& path) {
    const QFileInfo info(path);
    // Symbolic links are excluded, so a link pointing at an executable does not count as an
    // installed program.
    return info.isFile() && !info.isSymLink() && info.isExecutable();
}

}  // namespace

TEST(Medium, HoldsTheSetupTheApplicationWithNewBooksAndThreeInstallers) {
    EXPECT_TRUE(isProgram(kMedium + QStringLiteral("/setup")));
    EXPECT_TRUE(QFileInfo::exists(kMedium + QStringLiteral("/PendraProg/Pendra.mde")));
    EXPECT_TRUE(QFileInfo::exists(kMedium + QStringLiteral("/PendraProg/Pendra.ico")));
    // A new firm's books: every view of the demo's schema, the business year, nothing booked.
    const DemoMachine schema;
    const QString database = kMedium + QStringLiteral("/PendraProg/pendra/pendra.mde");
    const char* const views = "sqlite_master WHERE type IN ('view', 'trigger')";
    EXPECT_EQ(rowCount(database, views), rowCount(schema.database(), views));
    EXPECT_EQ(rowCount(database, "Wirtschaftsjahr"), 1);
    for (const char* table : {"Buchung", "Partner", "Kontenbeschriftung", "Bankkonto"}) {
        EXPECT_EQ(rowCount(database, table), 0) << table;
    }
    for (const QString stem : {"PendraIni", "PendraTransfer", "Onlinebanking"}) {
        const QString folder = kMedium + QLatin1Char('/') + stem + QLatin1Char('/');
        EXPECT_TRUE(isProgram(folder + QStringLiteral("setup.exe"))) << stem.toStdString();
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("Setup.lst"))) << stem.toStdString();
        // MSCF is the signature at the start of a cabinet file.
        EXPECT_TRUE(
            pendra::test::readBytes(folder + stem + QStringLiteral(".CAB")).startsWith("MSCF"))
            << stem.toStdString();
    }
}

TEST(ComponentInstaller, UnpacksIntoDefaultDirLogsUnderTheFirstFreeNameAndBringsTheUninstaller) {
    const Sandbox box;
    const QString installDir = box.path(QStringLiteral("Programme/Pendra"));
    // A foreign St6unst.log already exists, so the installers have to log under the next free
    // names, St6unst.000 and then St6unst.001.
    box.writeFile(QStringLiteral("Programme/Pendra/St6unst.log"), "fremd\n");
    box.writeFile(QStringLiteral("aussen.txt"), "bleibt\n");
    QDir().mkpath(installDir + QStringLiteral("/Online"));
    // Homebanking.exe starts out as a link to a file outside; the installer must replace the link
    // rather than write through it, which the checks on aussen.txt and on running the program
    // confirm.
    QFile::link(box.path(QStringLiteral("aussen.txt")),
                installDir + QStringLiteral("/Online/Homebanking.exe"));

    // The folder is given with a trailing slash here and without one below; both forms have to
    // work.
    ASSERT_EQ(install(box, QStringLiteral("PendraIni"), installDir + QLatin1Char('/')), 0);
    ASSERT_EQ(install(box, QStringLiteral("Onlinebanking"), installDir), 0);

    EXPECT_TRUE(isProgram(installDir + QStringLiteral("/Pendra.ini.exe")));
    EXPECT_TRUE(isProgram(box.windowsFolder() + QStringLiteral("/St6unst.exe")));
    EXPECT_EQ(box.readFile(QStringLiteral("Programme/Pendra/St6unst.log")), "fremd\n");
    EXPECT_TRUE(box.readFile(QStringLiteral("Programme/Pendra/St6unst.000"))
                    .contains(QFile::encodeName(installDir + QStringLiteral("/Pendra.ini.exe"))));
    EXPECT_TRUE(
        box.readFile(QStringLiteral("Programme/Pendra/St6unst.001"))
            .contains(QFile::encodeName(installDir + QStringLiteral("/Online/Homebanking.exe"))));
    EXPECT_EQ(box.readFile(QStringLiteral("aussen.txt")), "bleibt\n") << "written through a link";
    const ProgramRun banking = runProgram(installDir + QStringLiteral("/Online/Homebanking.exe"));
    EXPECT_EQ(banking.exitCode, 0);
}

TEST(ComponentInstaller, RefusesASetupLstWithoutFolderOrWithNamesLeadingElsewhere) {
    const std::pair<const char*, const char*> cases[] = {{"DefaultDir", ""},
                                                         {"DefaultDir", "relativ/Pendra"},
                                                         {"DefaultDir", "/a/../b"},
                                                         {"DefaultDir", "/a/b\tc"},
                                                         {"Uninstaller", "../../x"},
                                                         {"Uninstaller", "sub/St6unst.exe"},
                                                         {"UninstallerLibraries", "a.dll,../b"},
                                                         {"Libraries", "a.dll,sub/b.dll"},
                                                         {"LibraryFolder", "Datev/../.."},
                                                         {"Cabinet", "../Onlinebanking"}};
    for (const auto& [key, value] : cases) {
        // Each case gets a fresh sandbox, so files left by one refused run cannot hide another's.
        const Sandbox box;
        const QString installer =
            copyInstaller(box, QStringLiteral("Onlinebanking"), box.path(QStringLiteral("Pendra")));
        pendra::platform::writePrivateProfileString(
            QStringLiteral("Setup"), QLatin1String(key), QString::fromUtf8(value),
            QFileInfo(installer).path() + QStringLiteral("/Setup.lst"));
        const ProgramRun run = runProgram(installer);
        EXPECT_EQ(run.exitCode, 1) << key << "=" << value;
        EXPECT_FALSE(run.errors.isEmpty());
        // After a refused run, the sandbox must hold nothing but its system folder and the copied
        // installer.
        EXPECT_EQ(QDir(box.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("system"), QStringLiteral("temp-Onlinebanking")}))
            << key << "=" << value;
        EXPECT_FALSE(QFileInfo::exists(box.windowsFolder() + QStringLiteral("/St6unst.exe")));
    }
}

TEST(ComponentInstaller, TransferWritesTheMissingWindowsSettingsAndSt6unstTakesBackWhatWasLogged) {
    const Sandbox box;
    // The existing tmp_Path setting has to survive both the install, which adds only missing
    // settings, and the uninstall.
    box.writeFile(QStringLiteral("system/Windows/Pendra.ini"), "[tmp_Path]\r\ntmp=/anderswo\r\n");
    box.writeFile(QStringLiteral("Programme/bleibt.txt"), "x");
    const QString installDir = box.path(QStringLiteral("Programme/Pendra/neu"));
    ASSERT_EQ(install(box, QStringLiteral("PendraTransfer"), installDir), 0);

    EXPECT_TRUE(isProgram(installDir + QStringLiteral("/Datev/Pendra_transfer.exe")));
    EXPECT_EQ(windowsSetting(box, "tmp_Path", "tmp"), QStringLiteral("/anderswo"));
    // Pendra_Path is written with a trailing slash after the install folder.
    EXPECT_EQ(windowsSetting(box, "Pendra_Path", "Pendra"), installDir + QLatin1Char('/'));
    const QString datev = windowsSetting(box, "Datev", "datev");
    EXPECT_TRUE(datev.startsWith(installDir + QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(datev).isDir());

    QDir(datev).removeRecursively();  // already gone: passed over
    const ProgramRun run = uninstall(box, installDir + QStringLiteral("/st6unst.log"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.constData();
    // The whole Programme/Pendra folder, including the parent made for neu, is gone, while the
    // unrelated Programme/bleibt.txt stays.
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("Programme/Pendra"))));
    EXPECT_EQ(box.readFile(QStringLiteral("Programme/bleibt.txt")), "x");
    EXPECT_EQ(windowsSetting(box, "tmp_Path", "tmp"), QStringLiteral("/anderswo"));
    EXPECT_EQ(windowsSetting(box, "Pendra_Path", "Pendra"), QString());
    EXPECT_EQ(windowsSetting(box, "DATEV", "datev"), QString());
}

TEST(St6unst, RemovesWhatTheLogListsKeepsOtherFilesAndFollowsNoLink) {
    const Sandbox box;
    const QString installDir = box.path(QStringLiteral("Pendra"));
    // PendraIni logs to St6unst.log and Onlinebanking, installed second, to St6unst.000, the names
    // the two uninstall calls use.
    ASSERT_EQ(install(box, QStringLiteral("PendraIni"), installDir), 0);
    ASSERT_EQ(install(box, QStringLiteral("Onlinebanking"), installDir), 0);
    box.writeFile(QStringLiteral("Pendra/notiz.txt"), "eigen");
    // The online folder now leads elsewhere: what lies there is not the installer's.
    box.writeFile(QStringLiteral("aussen/Homebanking.exe"), "fremd");
    QDir(installDir).rename(QStringLiteral("Online"), QStringLiteral("Online.alt"));
    // Online is renamed and a link to aussen put in its place, so removing the logged
    // Online/Homebanking.exe would hit the outside file unless links are left alone.
    QFile::link(box.path(QStringLiteral("aussen")), installDir + QStringLiteral("/Online"));

    const ProgramRun settingsEditor = uninstall(box, installDir + QStringLiteral("/St6unst.log"));
    const ProgramRun banking = uninstall(box, installDir + QStringLiteral("/St6unst.000"));

    EXPECT_EQ(settingsEditor.exitCode, 0) << settingsEditor.errors.constData();
    EXPECT_EQ(banking.exitCode, 0) << banking.errors.constData();
    EXPECT_FALSE(QFileInfo::exists(installDir + QStringLiteral("/Pendra.ini.exe")));
    EXPECT_FALSE(QFileInfo::exists(installDir + QStringLiteral("/St6unst.log")));
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra/notiz.txt")), "eigen");
    EXPECT_EQ(box.readFile(QStringLiteral("aussen/Homebanking.exe")), "fremd");
    EXPECT_TRUE(QFileInfo(installDir + QStringLiteral("/Online")).isSymLink());

    // The first run removed St6unst.log itself, so a second run has no log and has to fail with an
    // error message.
    const ProgramRun again = uninstall(box, installDir + QStringLiteral("/St6unst.log"));
    EXPECT_NE(again.exitCode, 0);
    EXPECT_FALSE(again.errors.isEmpty());
}

TEST(ComponentInstaller, HandsOverToARunningSt6unstAndEndsWithANonZeroCode) {
    const Sandbox box;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This variable makes the installer hand over to St6unst and end; the test then checks that it
    // ends with a non-zero code and leaves St6unst running.
    environment.insert(QStringLiteral("PENDRA_INSTALLER_HAND_OVER"), QStringLiteral("1"));
    const QString installer =
        copyInstaller(box, QStringLiteral("Onlinebanking"), box.path(QStringLiteral("Pendra")));

    const ProgramRun run = runProgram(installer, {}, environment);

    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(isProgram(box.path(QStringLiteral("Pendra/Online/Homebanking.exe"))));
    const QString uninstaller =
        QFileInfo(box.windowsFolder() + QStringLiteral("/St6unst.exe")).canonicalFilePath();
    // A process is counted only if its /proc exe link equals the sandbox's uninstaller and its
    // name is st6unst.exe in any case.
    const auto handedTo = [&uninstaller] {
        std::vector<qint64> ids;
        for (const auto& process : pendra::platform::runningProcesses(100000)) {
            const QString program =
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(process.id)).symLinkTarget();
            if (program == uninstaller && process.programName.compare(QStringLiteral("st6unst.exe"),
                                                                      Qt::CaseInsensitive) == 0) {
                ids.push_back(process.id);
            }
        }
        return ids;
    };
    const std::vector<qint64> ids = handedTo();
    EXPECT_FALSE(ids.empty());
    // Ended before the test ends: other tests look for programs of that name.
    for (const qint64 id : ids) {
        ::kill(static_cast<pid_t>(id), SIGKILL);
    }
    // The killed processes are polled every 20 ms for up to 5000 ms, so they are gone before the
    // next test searches for that name.
    for (int waited = 0; !handedTo().empty() && waited < 5000; waited += 20) {
        QThread::msleep(20);
    }
}
