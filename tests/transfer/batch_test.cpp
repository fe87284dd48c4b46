/*
 * Runs the built transfer program as a child process in batch mode against a demo machine and
 * checks its exit codes and printed German messages. transfer() starts the program with the given
 * arguments and closes its input at once, so no answer ever arrives from a terminal. It then waits
 * up to a minute and returns the exit code with standard output and error decoded as UTF-8. The
 * tests cover a command repeated until nothing new is left, the exit codes that keep help, usage
 * errors, declined questions and failures apart, and a run where the DATEV converter refuses a
 * record.
 */
#include "platform/codepage.h"
#include "support/demo_machine.h"

#include <QProcess>

#include <gtest/gtest.h>

using pendra::test::DemoMachine;
using pendra::test::readBytes;
using pendra::test::writeBytes;

namespace {

// Exit code and both output streams of one finished run; exitCode stays -1 only in a default-built
// Result.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// Each call starts a fresh process with a copy of the system environment. Results of earlier calls
// have no effect beyond what the program left on the demo machine's disk and database.
Result transfer(const QStringList& args) {
    QProcess process;
    // In the program the driver manager unloads its installer library, so a leak checker can
    // no longer tell its allocations from ours; the in-process tests check our code for leaks.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    // Text mode: lines end as on every platform, whatever the system's line end.
    process.start(QStringLiteral(PENDRA_TRANSFER), args, QIODevice::ReadWrite | QIODevice::Text);
    // Standard input reaches end of file at once, so a question the program asks gets no answer;
    // the diskette case below relies on this to get Cancel.
    process.closeWriteChannel();
    // The wait ends after 60 seconds at most, and the result is read whether or not the process
    // finished.
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

// The first run exports the demo data's 9 master data records and marks them. The second run on
// the same machine finds all of them marked and prints only the nothing-new line, still with exit
// code 0.
TEST(Batch, RunsACommandPrintingEachMessageOnItsLine) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    Result result = transfer({QStringLiteral("--batch"), QStringLiteral("stammdaten")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(
        result.out,
        QStringLiteral("Es wurden 9 Stammdaten ausgespielt und als gebucht gekennzeichnet\n"));

    result = transfer({QStringLiteral("--batch"), QStringLiteral("stammdaten")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, QStringLiteral("Keine neuen Stammdaten vorhanden;\n"));
}

// 0 for help, 2 for an unknown or missing command, 3 for a declined question, 1 for a failure that
// stops the command.
TEST(Batch, ExitCodesTellChecksFailuresAndUsageApart) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    EXPECT_EQ(transfer({QStringLiteral("--help")}).exitCode, 0);
    EXPECT_EQ(transfer({QStringLiteral("--batch"), QStringLiteral("alles")}).exitCode, 2);
    EXPECT_EQ(transfer({QStringLiteral("--batch")}).exitCode, 2);

    // The diskette question: no terminal means Cancel, --yes means OK.
    const QByteArray damo = machine.readFile(QStringLiteral("Datev/Damo32.ini"));
    // Points the converter's output path at drive A:, which makes the program ask for a diskette
    // before it exports.
    QByteArray diskette = damo;
    diskette.replace("Ausgabepfad=" + machine.path(QStringLiteral("Datev/Ausgabe")).toUtf8(),
                     "Ausgabepfad=A:\\");
    machine.writeFile(QStringLiteral("Datev/Damo32.ini"), diskette);
    Result result = transfer({QStringLiteral("--batch"), QStringLiteral("kontenbeschriftungen")});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, QStringLiteral("Bitte legen Sie eine Diskette ins Laufwerk A:, da die "
                                         "Daten auf A: ausgespielt werden\n"));
    result = transfer({QStringLiteral("--batch"), QStringLiteral("kontenbeschriftungen"),
                       QStringLiteral("--yes")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(
        result.out.contains(QStringLiteral("Es wurden 5 Kontenbeschriftungen ausgespielt")));

    // An empty ODBC ini leaves the data source undefined, so the bookings command fails with exit
    // code 1 and explains on standard error.
    writeBytes(machine.odbcIni(), "");
    result = transfer({QStringLiteral("--batch"), QStringLiteral("buchungen")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Die Datenquelle Pendra_db oder ihr ODBC-")))
        << result.err.toStdString();
}

// A record the converter refuses ends the run with exit code 1 even though the export itself
// finished.
TEST(Batch, RecordsTheConverterRefusedEndTheCommandWithOneMessageAndExitCode1) {
    const DemoMachine machine;
    // The bank file, run first, has a contra account with a letter; the cash file runs later.
    machine.exec(QStringLiteral(R"(
        insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112');
        insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (1, 'Sparkasse', '1200', 'DE01');
        insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Bankkonto, Buchungstext) values
          ('Ueberw', 1450, 'H', '4210', 'UE1', '2026-01-02', '1200', '1200', 'Miete'),
          ('Ueberw', 4, 'H', '49X0', 'UE2', '2026-01-12', '1200', '1200', 'Porto'),
          ('kasse', 12.5, 'H', '4650', 'KB1', '2026-01-10', '1000', NULL, 'Bewirtung');
    )"));
    const Result result = transfer({QStringLiteral("--batch"), QStringLiteral("buchungen")});
    EXPECT_EQ(result.exitCode, 1);
    const QString protocolFile = machine.path(QStringLiteral("Datev/damo.prt"));
    // The summary names the bank file as the source of the refused record and points to the
    // converter's protocol; %1 and %2 are filled with full paths.
    EXPECT_TRUE(result.out.endsWith(
        QStringLiteral("Ausspielung ist beendet!\nDer DATEV-Konverter hat 1 Satz abgewiesen: "
                       "1 Satz aus „%1“. Abgewiesene Sätze sind in der Datenbank als gebucht "
                       "gekennzeichnet, fehlen aber in den Dateien für DATEV und müssen in DATEV "
                       "von Hand erfasst werden. Die Gründe stehen im Protokoll des Konverters "
                       "„%2“.\n")
            .arg(machine.path(QStringLiteral("tmp/FIBU-BW.1200.txt")), protocolFile)))
        << result.out.toStdString();
    // The protocol is decoded with pendra::platform::fromAnsi before matching, because the
    // expected reason text holds non-ASCII quotes.
    const QString protocol =
        pendra::platform::fromAnsi(machine.readFile(QStringLiteral("Datev/damo.prt")));
    // Two run headers show that the converter ran on both files. The bank file's refusal reason is
    // still there after the cash file's run.
    EXPECT_EQ(protocol.count(QStringLiteral("DAMO32-Protokoll vom ")), 2);
    EXPECT_TRUE(
        protocol.contains(QStringLiteral("Zeile 2, Feld „Gegenkonto (ohne BU-Schlüssel)“, Wert "
                                         "„49X0“: Konto nicht nur aus Ziffern")))
        << protocol.toStdString();
}
