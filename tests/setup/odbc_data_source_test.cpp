/*
 * Covers how the installation registers the `Pendra_DB` ODBC system data source. It checks the
 * NUL-separated attribute block, the messages shown when the installer library is missing or lacks
 * `SQLConfigDataSource`, a written data source that opens its database, an unknown driver, and
 * data sources that already exist. Each `DemoMachine` provides the `odbc/odbc.ini` and
 * `odbc/odbcinst.ini` that the driver manager and the `odbcinst` tool read. Results are checked
 * through those files, the tool's listing and the sink's messages.
 */
#include "setup/machine_settings/odbc_data_source.h"
#include "platform/odbc_installer.h"
#include "support/demo_machine.h"
#include "transfer/DBConnect.h"
#include "ui/recording_message_sink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pendra;
using pendra::test::DemoMachine;
using pendra::test::ScopedEnv;

namespace {

// Both installer-library failures carry this caption.
const QString kCaption = QStringLiteral("ODBC Installer Error");

// Lists the system data sources through the `odbcinst` tool and waits at most 30 seconds; only
// standard output is read.
QString listedDataSources() {
    QProcess odbcinst;
    odbcinst.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-s")});
    odbcinst.waitForFinished(30000);
    return QString::fromUtf8(odbcinst.readAllStandardOutput());
}

}  // namespace

TEST(DataSource, AttributesAreSeparatedByNulAndTheDatabaseFollowsOneSeparator) {
    // `sizeof` also counts the literal's terminating NUL, so the block ends with two NULs. The
    // folder with and without a trailing slash must give the same `DBQ`.
    const char expected[] =
        "DSN=Pendra_DB\0Description=Pendra Datenbank\0UID=admin\0"
        "DBQ=/opt/Mein Pendra/pendra/pendra.mde\0";
    for (const char* folder : {"/opt/Mein Pendra/", "/opt/Mein Pendra"}) {
        EXPECT_EQ(setup::dataSourceAttributes(QString::fromUtf8(folder)),
                  QByteArray(expected, sizeof expected))
            << folder;
    }
}

TEST(DataSource, AMissingOrIncompleteInstallerLibraryIsReported) {
    const DemoMachine machine;
    const QByteArray before = machine.readFile(QStringLiteral("odbc/odbc.ini"));
    ui::RecordingMessageSink messages;
    setup::createDataSource(machine.path(QStringLiteral("Pendra")), messages,
                            "libodbcinst-fehlt.so.2");
    ASSERT_EQ(messages.messages().size(), 1U);
    EXPECT_EQ(
        messages.messages()[0].text,
        QStringLiteral("The ODBC installer DLL (ODBCCP32.DLL) is not installed on this system."));
    EXPECT_EQ(messages.messages()[0].caption, kCaption);
    EXPECT_EQ(messages.messages()[0].icon, ui::Icon::Information);

    messages.clear();
    // This library loads but has no `SQLConfigDataSource`. The message names the running
    // executable, read through `/proc/self/exe`.
    setup::createDataSource(machine.path(QStringLiteral("Pendra")), messages, "libm.so.6");
    ASSERT_EQ(messages.messages().size(), 1U);
    const QString prefix =
        QStringLiteral("The program ") +
        QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget() +
        QStringLiteral(
            ", or one of its DLLs attempted to call the function SQLConfigDataSource "
            "which is not supported in the loaded ODBC installer DLL (");
    const QString text = messages.messages()[0].text;
    EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("libm.so.6).  Press OK to proceed.")))
        << text.toStdString();
    EXPECT_EQ(messages.messages()[0].caption, kCaption);
    EXPECT_EQ(machine.readFile(QStringLiteral("odbc/odbc.ini")), before);
}

TEST(DataSource, TheWrittenSystemDataSourceOpensTheDatabaseAtDbq) {
    const DemoMachine machine;
    machine.writeFile(QStringLiteral("odbc/odbc.ini"), {});
    // The user data source file is moved into the machine, so the test can check that only the
    // system file was written.
    const ScopedEnv userIni("ODBCINI", machine.path(QStringLiteral("user-odbc.ini")));
    const QString installDir = machine.path(QStringLiteral("Mein Pendra"));
    ASSERT_TRUE(QDir().mkpath(installDir + QStringLiteral("/pendra")));
    // Adds one fiscal-year row, then writes the database to the path `DBQ` will name.
    machine.exec(QStringLiteral("insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112');"
                                "vacuum into '%1/pendra/pendra.mde'")
                     .arg(installDir));

    ui::RecordingMessageSink messages;
    setup::createDataSource(installDir, messages);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(listedDataSources().contains(QStringLiteral("[Pendra_DB]")))
        << listedDataSources().toStdString();
    const QString systemIni = QString::fromUtf8(machine.readFile(QStringLiteral("odbc/odbc.ini")));
    EXPECT_TRUE(systemIni.contains(QStringLiteral("DBQ=") + installDir +
                                   QStringLiteral("/pendra/pendra.mde")))
        << systemIni.toStdString();
    QFile userFile(machine.path(QStringLiteral("user-odbc.ini")));
    EXPECT_FALSE(userFile.open(QIODevice::ReadOnly) && userFile.readAll().contains("Pendra"));

    QString period;
    // Reading five columns through the new data source finds one row. The values 1, 2026, 26, 0101
    // and 3112 are each followed by ";".
    EXPECT_EQ(transfer::DBConnect::CollectValues(QStringLiteral("Ausspielzeitraum"), 5, QString(),
                                                 QStringLiteral(";"), period),
              1);
    EXPECT_EQ(period, QStringLiteral("1;2026;26;0101;3112;"));
}

TEST(DataSource, ADriverTheDriverManagerDoesNotKnowIsNamedAndTheDataSourceStillWritten) {
    const DemoMachine machine;
    // An empty driver list leaves the SQLite3 driver unknown: one message names it, and the data
    // source is written all the same.
    machine.writeFile(QStringLiteral("odbc/odbcinst.ini"), {});
    machine.writeFile(QStringLiteral("odbc/odbc.ini"), {});
    ui::RecordingMessageSink messages;
    setup::createDataSource(machine.path(QStringLiteral("Pendra")), messages);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("Der ODBC-Treiber „SQLite3“ ist")));
    EXPECT_TRUE(listedDataSources().contains(QStringLiteral("[Pendra_DB]")));
}

// The existing data source is written as an ODBC administrator would, through the driver
// manager, which also keeps it from answering from what it read before.
TEST(DataSource, ADataSourceOnOtherBooksStaysAsItIsAndTheOwnOneIsWrittenAgain) {
    const DemoMachine machine;
    const QString installDir = machine.path(QStringLiteral("Pendra"));
    // A doubled separator in the stored path still counts as the installation's own database.
    const QByteArray own = (installDir + QStringLiteral("//pendra/pendra.mde")).toUtf8();
    const struct {
        const char* driver;
        const char* name;
        QByteArray value;
        // When `told` is not empty, the file must stay byte for byte and exactly one message must
        // contain `told`.
        const char* told;  // empty: the data source is written for the installation folder
    } cases[] = {
        {"PostgreSQL", "Servername", "db.firma.local", "PostgreSQL"},
        {"SQLite3", "Database", "/mnt/firma/pendra.mde", "/mnt/firma/pendra.mde"},
        {"SQLite3", "DBQ", "/mnt/firma/pendra.mde", "/mnt/firma/pendra.mde"},
        {"SQLite3", "Database", own, ""},
        {"SQLite3", "Description", "ohne Datenbank", ""},
    };
    const platform::OdbcInstaller installer;
    for (const auto& [driver, name, value, told] : cases) {
        machine.writeFile(QStringLiteral("odbc/odbc.ini"), {});
        // Each case starts from an empty file holding only this data source, with one value set
        // for its driver.
        ASSERT_TRUE(installer.writeSystemDataSource("Pendra_DB", driver));
        installer.setSystemDataSourceValue("Pendra_DB", name, value.constData());
        const QByteArray existing = machine.readFile(QStringLiteral("odbc/odbc.ini"));
        ui::RecordingMessageSink messages;
        setup::createDataSource(installDir, messages);
        const QByteArray after = machine.readFile(QStringLiteral("odbc/odbc.ini"));
        const bool kept = *told != '\0';
        EXPECT_EQ(after == existing, kept) << after.constData();
        // A rewritten data source stores the database under `Database`, with a single separator.
        EXPECT_EQ(after.contains("Database=" + installDir.toUtf8() + "/pendra/pendra.mde\n"),
                  !kept);
        EXPECT_EQ(messages.texts(),
                  kept ? messages.texts().filter(QLatin1String(told)).mid(0, 1) : QStringList());
    }
}
