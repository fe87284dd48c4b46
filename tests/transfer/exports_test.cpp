/*
 * Tests the three transfer commands for bookings, master data and account labels in the test
 * process, plus RunDamo, which starts the DATEV converter and put_self32. Each test builds a
 * DemoMachine and fills its database with SQL. It then runs a command through exclusively<...> on
 * a CommandRun that reports to a RecordingMessageSink. The checks cover the recorded messages,
 * whether the command stopped, and the interface files in the tmp folder, written as Windows-1252
 * bytes with CRLF line ends. They also cover the marks set in the database and what the converter
 * and put_self32 leave in the Datev folder.
 */
#include "common/failure.h"
#include "support/demo_machine.h"
#include "support/processor_time.h"
#include "transfer/CommandRun.h"
#include "transfer/CreateQuery.h"
#include "transfer/RunDamo.h"
#include "transfer/commands.h"
#include "ui/recording_message_sink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::transfer;
using pendra::test::DemoMachine;
using pendra::test::readBytes;
using pendra::test::ScopedEnv;
using pendra::test::writeBytes;

namespace {

// First message whenever Pendra.ini lacks a needed path; the datev case below gets it twice.
const QString kIniMissing =
    QStringLiteral("Path und Name der Applikation in der {windir}\\Pendra.ini nicht gefunden");
// The only message of a bookings run that finds nothing left to export.
const QString kNothing = QStringLiteral("Keine Buchungsdaten vorhanden;Ausspielung ist beendet!");

// A small year: two bank accounts, one booking in each category, a correction from last year
// and a cancelled invoice.
void addSmallYear(const DemoMachine& machine) {
    // UE0 is already marked 'B' but carries correction key 40, so it goes out again. AR2 has
    // storno 'Ja' and is never written. The Kreditor_bank payment ER1 has no Bankkonto, only Konto
    // 1210.
    machine.exec(QStringLiteral(R"(
        insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112');
        insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (1, 'Sparkasse', '1200', 'DE01'), (2, 'Volksbank', '1210', 'DE02');
        insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Bankkonto, Buchungstext, KorrKz, Bu_kz, Bu_kz_kr, storno) values
          ('Ueberw', 1450, 'H', '4210', 'UE1', '2026-01-02', '1200', '1200', 'Miete', 0, NULL, NULL, NULL),
          ('Kreditor_bank', 99.5, 'S', '70001', 'ER1', '2026-02-03', '1210', NULL, 'Zahlung', 0, NULL, NULL, NULL),
          ('Zahlungen', 238, 'S', '10001', 'AR1', '2026-02-04', '1200', '1200', 'Eingang Müller', 0, NULL, NULL, NULL),
          ('Gutschriften_bank', 20, 'H', '10002', 'GU1', '2026-03-05', '1210', '1210', 'Erstattung', 0, NULL, NULL, NULL),
          ('Ueberw', 89.9, 'H', '4930', 'UE0', '2025-11-20', '1210', '1210', 'Storno', 40, 'B', NULL, NULL),
          ('kasse', 12.5, 'H', '4650', 'KB1', '2026-01-10', '1000', NULL, 'Bewirtung', 0, NULL, NULL, NULL),
          ('Kreditor', 99.5, 'H', '3400', 'ER1', '2026-02-01', '70001', NULL, 'Holz', 0, NULL, NULL, NULL),
          ('Rechnungen', 238, 'S', '8400', 'AR1', '2026-01-20', '10001', NULL, 'Küche', 0, NULL, NULL, 'Nein'),
          ('Rechnungen', 500, 'S', '8400', 'AR2', '2026-01-21', '10002', NULL, 'storniert', 0, NULL, NULL, 'Ja'),
          ('Gutschriften', 20, 'H', '8400', 'GU1', '2026-03-01', '10002', NULL, 'Nachlass', 0, NULL, NULL, NULL);
    )"));
}

// Polls every 20 ms for up to 10 s. The final check is separate, so a file that appears during the
// last sleep still counts.
bool waitForFile(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < 10000) {
        QThread::msleep(20);
    }
    return QFile::exists(path);
}

// The sink is declared before the command because the command is built with a reference to it;
// swapping the two members would hand it an unconstructed sink.
struct Recorded {
    ui::RecordingMessageSink messages;
    CommandRun command{messages};
};

}  // namespace

TEST(BookingsCommand, ExportsMarksAndHandsEveryFileToDatevInOrder) {
    const DemoMachine machine;
    addSmallYear(machine);
    Recorded run;
    exclusively<bookingsCommand>(run.command);

    EXPECT_FALSE(run.command.stopped());
    // Counts per file, in this order: 1200 with UE1, UE0 and AR1 is 3; 1210 with ER1 and GU1 is 2;
    // one each for cash, supplier invoices, invoices and credit notes. The total line sums them to
    // 9.
    EXPECT_EQ(
        run.messages.texts(),
        (QStringList{
            QStringLiteral("Es wurden 3 Bankbewegungen des Bankkontos 1200 ausgespielt und in der "
                           "Datenbank als gebucht gekennzeichnet"),
            QStringLiteral("Es wurden 2 Bankbewegungen des Bankkontos 1210 ausgespielt und in der "
                           "Datenbank als gebucht gekennzeichnet"),
            QStringLiteral("Es wurden 1 Kassenbelege ausgespielt und in der Datenbank als gebucht "
                           "gekennzeichnet"),
            QStringLiteral("Es wurden 1 Kreditoren-Rechnungen ausgespielt und in der Datenbank als "
                           "gebucht gekennzeichnet"),
            QStringLiteral("Es wurden 1 Rechnungen ausgespielt und in der Datenbank als gebucht "
                           "gekennzeichnet"),
            QStringLiteral("Es wurden 1 Gutschriften ausgespielt und in der Datenbank als gebucht "
                           "gekennzeichnet"),
            QStringLiteral("Es wurden insgesamt 9 Buchungssätze ausgespielt und in der Datenbank "
                           "als gebucht gekennzeichnet; Ausspielung ist beendet!")}));
    // Only the closing summary is checked for caption and icon: it comes as a warning captioned
    // Pendra.
    EXPECT_EQ(run.messages.messages().back().caption, QStringLiteral("Pendra"));
    EXPECT_EQ(run.messages.messages().back().icon, ui::Icon::Warning);

    // The correction of last year goes into the first file whose view holds it, whatever its
    // account; its key stands in front of the contra account.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-BW.1200.txt")),
              QByteArray("145000;4210;H;UE1;;02.01.2026;1200;;;Miete;;EUR;\r\n"
                         "8990;40004930;H;UE0;;20.11.2025;1210;;;Storno;;EUR;\r\n"
                         "23800;10001;S;AR1;;04.02.2026;1200;;;Eingang M\xFCller;;EUR;\r\n"));
    // Amounts go out in cents without a separator: 99.5 becomes 9950 and 20 becomes 2000. ER1 is
    // in this file although its Bankkonto is NULL.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-BW.1210.txt")),
              QByteArray("9950;70001;S;ER1;;03.02.2026;1210;;;Zahlung;;EUR;\r\n"
                         "2000;10002;H;GU1;;05.03.2026;1210;;;Erstattung;;EUR;\r\n"));
    // Only AR1 appears, since the cancelled AR2 is left out. The literal is split after \xFC
    // because a following 'c' would otherwise be read as a further hex digit.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-BW.Erloese.txt")),
              QByteArray("23800;8400;S;AR1;;20.01.2026;10001;;;K\xFC"
                         "che;;EUR;\r\n"));

    // Every row of the period is marked: the marking filter of the invoices has no
    // cancellation test, so the cancelled invoice, never written, is marked as well.
    EXPECT_EQ(machine.rows(QStringLiteral("select Beleg1 from Buchung where coalesce(Bu_kz, '') <> "
                                          "'B' and coalesce(Bu_kz_kr, '') <> 'B'")),
              QStringList{});
    // Exporting a correction resets its key to 0, so it does not go out a second time.
    EXPECT_EQ(machine.rows(QStringLiteral("select count(*) from Buchung where KorrKz <> 0")),
              QStringList{QStringLiteral("0")});
    // The supplier invoice keeps Bu_kz NULL. Since the query above left no unmarked row, its mark
    // must be in Bu_kz_kr.
    EXPECT_EQ(
        machine.rows(QStringLiteral("select Bu_kz from Buchung where Kategorie = 'Kreditor'")),
        QStringList{QStringLiteral("NULL")});

    // DATEV got the period and each file, the converter saw the last run's settings.
    const QByteArray damo = machine.readFile(QStringLiteral("Datev/Damo32.ini"));
    // The period comes from Wirtschaftsjahr: '0101' and '3112' with year 2026 give 01012026 to
    // 31122026.
    EXPECT_TRUE(
        damo.contains("Datum-von=01012026\r\nDatum-bis=31122026\r\nWirtschaftsjahr=2026\r\n"));
    // The protocol is the last converter run's, that of the credit note file. Its input file is
    // named without the .txt ending.
    const QByteArray protocol = machine.readFile(QStringLiteral("Datev/damo.prt"));
    EXPECT_TRUE(protocol.contains("Datensaetze gelesen=1\r\n")) << protocol.toStdString();
    EXPECT_TRUE(protocol.contains("Eingabedatei=" +
                                  machine.path(QStringLiteral("tmp/FIBU-BW.Gut")).toUtf8()));
    // put_self32 runs detached, so its log may appear only after the command returns.
    ASSERT_TRUE(waitForFile(machine.path(QStringLiteral("Datev/put_self32.log"))));

    // At once again: nothing left, every file rewritten empty.
    Recorded again;
    exclusively<bookingsCommand>(again.command);
    EXPECT_EQ(again.messages.texts(), QStringList{kNothing});
    EXPECT_FALSE(again.command.stopped());
    // The cash, supplier invoice and credit note files are listed here too: every interface file
    // is emptied, not only those of the bank accounts.
    for (const char* file :
         {"tmp/FIBU-BW.1200.txt", "tmp/FIBU-BW.1210.txt", "tmp/FIBU-BW.Kasse.txt",
          "tmp/FIBU-BW.Waren.txt", "tmp/FIBU-BW.Erloese.txt", "tmp/FIBU-BW.Gut.txt"}) {
        EXPECT_EQ(machine.readFile(QString::fromLatin1(file)), QByteArray()) << file;
    }
}

TEST(BookingsCommand, ReplacedCharactersAreToldOncePerFileWithTheirTotal) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(R"(
        insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112');
        insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (1, 'Sparkasse', '1200', 'DE01');
        insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Bankkonto, Buchungstext, KorrKz) values
          ('Ueberw', 10, 'H', '4210', 'UE1', '2026-01-02', '1200', '1200', 'Miete ★', 0),
          ('Zahlungen', 20, 'S', '10001', 'AR1', '2026-02-04', '1200', '1200', 'Eingang ★★', 0);
    )"));
    Recorded run;
    exclusively<bookingsCommand>(run.command);
    const QStringList texts = run.messages.texts();
    // The three stars in two lines of the same file (1 + 2) give one message with the total of 3.
    // The filter keeps only messages that mention a replacement.
    EXPECT_EQ(texts.filter(QStringLiteral("ersetzt")),
              QStringList{QStringLiteral("In der Datei „%1“ wurden 3 Zeichen, die der "
                                         "DATEV-Zeichensatz (Windows-1252) nicht kennt, durch "
                                         "„?“ ersetzt.")
                              .arg(machine.path(QStringLiteral("tmp/FIBU-BW.1200.txt")))});
    // The replacement message comes first, so the bank count stands at index 1.
    EXPECT_TRUE(texts.value(1).startsWith(QStringLiteral("Es wurden 2 Bankbewegungen")));
}

TEST(BookingsCommand, AnEmptyBankColumnShiftsTheAccountsAndNothingUnwrittenIsMarked) {
    const DemoMachine machine;
    addSmallYear(machine);
    // Without its IBAN the first account's record is one value short: the second account's
    // place is taken by the IBAN behind it.
    machine.exec(QStringLiteral("update Bankkonto set IBAN = NULL where Konto = '1200'"));
    Recorded run;
    exclusively<bookingsCommand>(run.command);
    // The second account's file is named after the IBAN that moved into its place; no 1210 file is
    // written.
    EXPECT_TRUE(QFile::exists(machine.path(QStringLiteral("tmp/FIBU-BW.1200.txt"))));
    EXPECT_TRUE(QFile::exists(machine.path(QStringLiteral("tmp/FIBU-BW.DE02.txt"))));
    EXPECT_FALSE(QFile::exists(machine.path(QStringLiteral("tmp/FIBU-BW.1210.txt"))));
    // GU1 stays unmarked because its file was never written. ER1 is excluded by its NULL
    // Bankkonto, and UE0 was already marked before the run.
    EXPECT_EQ(machine.rows(QStringLiteral("select Beleg1 from Buchung where Bankkonto = '1210' "
                                          "and Kategorie <> 'Ueberw' and Bu_kz is null")),
              QStringList{QStringLiteral("GU1")});
}

TEST(BookingsCommand, AOneCharacterShortYearAndAPeriodAcrossTheTurnOfTheYear) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(R"(
        insert into Wirtschaftsjahr values (1, 2004, 4, '0101', '3112');
        insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (1, 'Sparkasse', '1200', 'DE01');
        insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Bankkonto, Buchungstext, KorrKz) values
          ('Ueberw', 10, 'H', '4210', 'UE1', '2004-11-02', '1200', '1200', 'Miete', 0),
          ('kasse', 5, 'H', '4650', 'KB1', '2004-11-03', '1000', NULL, 'Porto', 0);
    )"));
    Recorded run;
    exclusively<bookingsCommand>(run.command);
    // A 2004 booking in November still goes out under the full-year period '0101' to '3112'.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-BW.1200.txt")),
              QByteArray("1000;4210;H;UE1;;02.11.2004;1200;;;Miete;;EUR;\r\n"));

    // November to February: no month for the bank categories, the others all the same.
    machine.exec(QStringLiteral(
        "update Buchung set Bu_kz = NULL; drop view Update_DB;"
        "create view Update_DB as select 1 as Nr, '1104' as BuchMin, '205' as BuchMax,"
        " 0 as Offen, 2004 as Jahr"));
    // Every mark was cleared above, so only this run's marks are counted below.
    Recorded across;
    exclusively<bookingsCommand>(across.command);
    // The bank file is written, but empty.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-BW.1200.txt")), QByteArray());
    // Only the cash booking KB1 is exported and marked in the period that spans the turn of the
    // year.
    EXPECT_EQ(machine.rows(QStringLiteral("select Beleg1 from Buchung where Bu_kz = 'B'")),
              QStringList{QStringLiteral("KB1")});
}

TEST(BookingsCommand, TheWholeDemoYearGoesOutOnceInTheSameBytesOnEveryDatabase) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    Recorded run;
    exclusively<bookingsCommand>(run.command);
    const QStringList texts = run.messages.texts();
    // Six per-file counts and the total; the join shows every message if the count differs.
    ASSERT_EQ(texts.size(), 7) << texts.join(QLatin1Char('\n')).toStdString();
    const QStringList files = {QStringLiteral("FIBU-BW.1200"),    QStringLiteral("FIBU-BW.1210"),
                               QStringLiteral("FIBU-BW.Kasse"),   QStringLiteral("FIBU-BW.Waren"),
                               QStringLiteral("FIBU-BW.Erloese"), QStringLiteral("FIBU-BW.Gut")};
    int total = 0;
    // Each file's line count must match the number in the message at the same position, so
    // messages and files keep the same order.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const int lines = static_cast<int>(
            machine.readFile(QStringLiteral("tmp/") + files[i] + QStringLiteral(".txt"))
                .count('\n'));
        EXPECT_TRUE(texts[i].startsWith(QStringLiteral("Es wurden %1 ").arg(lines)))
            << texts[i].toStdString();
        total += lines;
    }
    EXPECT_EQ(texts.last(),
              QStringLiteral("Es wurden insgesamt %1 Buchungssätze ausgespielt und in der "
                             "Datenbank als gebucht gekennzeichnet; Ausspielung ist beendet!")
                  .arg(total));
    // After the run no correction key is left, and every row is marked except the cancelled
    // invoices.
    EXPECT_EQ(machine.rows(QStringLiteral("select count(*) from Buchung where KorrKz <> 0 or "
                                          "(coalesce(Bu_kz, '') <> 'B' and coalesce(Bu_kz_kr, '') "
                                          "<> 'B' and coalesce(storno, '') <> 'Ja')")),
              QStringList{QStringLiteral("0")});
    // One expected set on every database, the order of the lines included: the SHA-256 of the
    // interface files one after the other in the order of their names (`cat *.txt | sha256sum`
    // in the temporary folder ./scripts/run-demo leaves).
    for (const auto& command :
         {exclusively<masterDataCommand>, exclusively<accountLabelsCommand>}) {
        Recorded other;
        command(other.command);
    }
    QByteArray all;
    for (const QString& file : QDir(machine.tmpFolder()).entryList({QStringLiteral("*.txt")})) {
        all += machine.readFile(QStringLiteral("tmp/") + file);
    }
    EXPECT_EQ(QCryptographicHash::hash(all, QCryptographicHash::Sha256).toHex(),
              "2be24105fb21883acd78daf41f74adecdc0db98694e385c0727d8a589ab3eca3")
        << all.toStdString();
    // A second bookings run on the same data finds nothing left.
    Recorded again;
    exclusively<bookingsCommand>(again.command);
    EXPECT_EQ(again.messages.texts(), QStringList{kNothing});
}

TEST(BookingsCommand, MissingSettingsAreReportedAndNothingIsWritten) {
    const DemoMachine machine;
    addSmallYear(machine);
    // Each case below blanks the value of one of these keys and keeps the key itself.
    const QByteArray ini = readBytes(machine.windowsFolder() + QStringLiteral("/Pendra.ini"));
    const QByteArray datev = "datev=" + machine.path(QStringLiteral("Datev")).toUtf8();
    const QByteArray tmp = "tmp=" + machine.path(QStringLiteral("tmp")).toUtf8();
    const QByteArray app = "Pendra=" + machine.path(QStringLiteral("Pendra/")).toUtf8();
    const struct {
        QByteArray removed;
        QStringList messages;
    } cases[] = {
        {tmp,
         {kIniMissing, QStringLiteral("TMP_Path in der {windir}\\Pendra.ini nicht gefunden"),
          QStringLiteral("Bitte eintragen: [tmp_Path] und tmp={Pfad der Temporaerdateien}")}},
        {app,
         {kIniMissing,
          QStringLiteral("Name der Applikation in der {windir}\\Pendra.ini nicht gefunden"),
          QStringLiteral(
              "Bitte eintragen: [Pendra_Path] und Pendra={Pfad und Name der Applikation}")}},
        {datev,
         {kIniMissing, kIniMissing,
          QStringLiteral("Datev_Path in der {windir}\\Pendra.ini nicht gefunden"),
          QStringLiteral("Bitte eintragen: [Datev] und datev={Pfad der Datei Damo.ini}")}},
    };
    for (const auto& c : cases) {
        QByteArray changed = ini;
        // The value is cut after the '=': for example "tmp=/some/path" becomes "tmp=".
        changed.replace(c.removed, c.removed.left(c.removed.indexOf('=') + 1));
        writeBytes(machine.windowsFolder() + QStringLiteral("/Pendra.ini"), changed);
        Recorded run;
        exclusively<bookingsCommand>(run.command);
        // The datev case reports kIniMissing twice before its own two lines.
        EXPECT_EQ(run.messages.texts(), c.messages);
        EXPECT_TRUE(run.command.stopped());
        EXPECT_FALSE(QFile::exists(machine.path(QStringLiteral("tmp/FIBU-BW.1200.txt"))));
        // Only UE0, marked beforehand, carries 'B': a stopped run marks nothing new.
        EXPECT_EQ(machine.rows(QStringLiteral("select count(*) from Buchung where Bu_kz = 'B'")),
                  QStringList{QStringLiteral("1")});
    }
}

TEST(BookingsCommand, ADisketteOutputAsksFirstAndCancelWritesNothing) {
    const DemoMachine machine;
    addSmallYear(machine);
    // The settings hold only an output path on a: in lower case, which still triggers the
    // question.
    machine.writeFile(QStringLiteral("Datev/Damo32.ini"),
                      "[Einstellungen]\r\nAusgabepfad=a:\\\r\n");
    Recorded run;
    // The recording sink gives Cancel as the answer to the next question.
    run.messages.answerNext(ui::Answer::Cancel);
    exclusively<bookingsCommand>(run.command);
    EXPECT_EQ(run.messages.texts(),
              QStringList{QStringLiteral("Bitte legen Sie eine Diskette ins Laufwerk A:, da die "
                                         "Daten auf A: ausgespielt werden")});
    // The question offers OK and Cancel, so the user can decline.
    EXPECT_EQ(run.messages.messages().front().buttons, ui::Buttons::OkCancel);
    EXPECT_TRUE(run.command.stopped());
    // The tmp folder stays empty: the question comes before any interface file is written.
    EXPECT_TRUE(QDir(machine.tmpFolder()).isEmpty());

    Recorded agreed;
    agreed.messages.answerNext(ui::Answer::Ok);
    exclusively<bookingsCommand>(agreed.command);
    // After OK: the question, six per-file counts and the total make 8 messages.
    EXPECT_EQ(agreed.messages.texts().size(), 8);
    EXPECT_FALSE(agreed.command.stopped());
}

TEST(BookingsCommand, DatabaseValuesThatWouldBreakQueriesOrFileNamesStopTheRun) {
    const DemoMachine machine;
    // Without a Wirtschaftsjahr row there is no export period, and the run stops naming it.
    Recorded empty;
    exclusively<bookingsCommand>(empty.command);
    EXPECT_TRUE(empty.command.stopped());
    EXPECT_TRUE(empty.messages.texts().value(0).contains(QStringLiteral("Ausspielzeitraum")));

    addSmallYear(machine);
    // A year that is not a plain number is refused and named in the message. It never reaches
    // Damo32.ini.
    machine.exec(QStringLiteral("update Wirtschaftsjahr set Jahr = '2026 or 1=1'"));
    Recorded injected;
    exclusively<bookingsCommand>(injected.command);
    EXPECT_TRUE(injected.command.stopped());
    EXPECT_TRUE(injected.messages.texts().value(0).contains(QStringLiteral("2026 or 1=1")));
    EXPECT_FALSE(machine.readFile(QStringLiteral("Datev/Damo32.ini")).contains("Wirtschaftsjahr"));

    // An account number with '../' would make a file name outside the tmp folder; the run stops
    // before any file is written.
    machine.exec(
        QStringLiteral("update Wirtschaftsjahr set Jahr = 2026;"
                       "insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (3, 'Böse', "
                       "'../../x', 'DE03')"));
    Recorded escaping;
    exclusively<bookingsCommand>(escaping.command);
    EXPECT_TRUE(escaping.command.stopped());
    EXPECT_TRUE(escaping.messages.texts().value(0).contains(QStringLiteral("../../x")));
    EXPECT_TRUE(QDir(machine.tmpFolder()).isEmpty());

    // In SQL '12''00' stores 12'00. A quote in the account number is accepted, and the run goes
    // on.
    machine.exec(QStringLiteral(
        "update Bankkonto set Konto = '12''00' where Nr = 3;"
        "insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Datum, Konto, Bankkonto) "
        "values ('Ueberw', 1, 'H', '4930', '2026-01-09', '12''00', '12''00')"));
    Recorded quoted;
    exclusively<bookingsCommand>(quoted.command);
    EXPECT_FALSE(quoted.command.stopped());
    EXPECT_TRUE(quoted.messages.texts().contains(
        QStringLiteral("Es wurden 1 Bankbewegungen des Bankkontos 12'00 ausgespielt und in der "
                       "Datenbank als gebucht gekennzeichnet")));
}

TEST(MasterDataCommand, ExportsNewAndChangedPartnersOnceAndStartsDatev) {
    const DemoMachine machine;
    // 10003, with BuKz 9 and AendKen 0, stays out. 10002 also has BuKz 9, but with AendKen 2 it
    // goes out again, so 3 partners are exported.
    machine.exec(QStringLiteral(
        "insert into Partner (Konto, Art, Name, Zusatz, Strasse, PLZ, Ort, Telefon, BuKz, AendKen) "
        "values"
        " ('10001', 'D', 'Müller & Söhne', NULL, 'Kölner Str. 1', '58507', 'Lüdenscheid', NULL, 0, "
        "0),"
        " ('10002', 'D', 'info@baeckerei', NULL, 'Hauptstr. 3', '58511', 'Lüdenscheid', '0231', 9, "
        "2),"
        " ('10003', 'D', 'Alt', NULL, 'Weg 1', '58511', 'Altena', NULL, 9, 0),"
        " ('70001', 'K', 'Holz Köhler', 'Büro', 'Sägeweg 5', '57439', 'Attendorn', NULL, 0, 0)"));
    Recorded run;
    exclusively<masterDataCommand>(run.command);
    EXPECT_EQ(run.messages.texts(),
              QStringList{QStringLiteral(
                  "Es wurden 3 Stammdaten ausgespielt und als gebucht gekennzeichnet")});
    // Fields are separated by '@'. The '@' in 10002's name becomes ',', and 10002 ends with its
    // phone number instead of an empty field.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/OPOS-ST-OBE.txt")),
              QByteArray("10001@M\xFCller & S\xF6hne@@K\xF6lner Str. 1@58507@L\xFC"
                         "denscheid@D@@\r\n"
                         "10002@info,baeckerei@@Hauptstr. 3@58511@L\xFC"
                         "denscheid@D@0231\r\n"
                         "70001@Holz K\xF6hler@B\xFCro@S\xE4geweg 5@57439@Attendorn@K@@\r\n"));
    const QByteArray protocol = machine.readFile(QStringLiteral("Datev/damo.prt"));
    EXPECT_TRUE(protocol.contains("Formatname=OPOS-ST-OBE\r\n"));
    EXPECT_TRUE(protocol.contains("Datensaetze gelesen=3\r\n"));

    Recorded again;
    // Once marked, the partners are not exported again, and the interface file is rewritten empty.
    exclusively<masterDataCommand>(again.command);
    EXPECT_EQ(again.messages.texts(),
              QStringList{QStringLiteral("Keine neuen Stammdaten vorhanden;")});
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/OPOS-ST-OBE.txt")), QByteArray());
}

TEST(MasterDataCommand, MissingTemporaryFolderIsReportedInOneMessage) {
    const DemoMachine machine;
    QByteArray ini = readBytes(machine.windowsFolder() + QStringLiteral("/Pendra.ini"));
    // Blanks the tmp value. The master data command states the missing path in one sentence,
    // unlike the bookings command's two.
    ini.replace("tmp=" + machine.tmpFolder().toUtf8(), "tmp=");
    writeBytes(machine.windowsFolder() + QStringLiteral("/Pendra.ini"), ini);
    Recorded run;
    exclusively<masterDataCommand>(run.command);
    EXPECT_EQ(
        run.messages.texts(),
        (QStringList{
            kIniMissing,
            QStringLiteral(
                "TMP_Path in der Datei {windir}\\Pendra.ini nicht gefunden. Bitte eintragen")}));
    EXPECT_TRUE(run.command.stopped());
}

TEST(AccountLabelsCommand, BothViewsGoIntoOneFileAndCorrectionsComeBack) {
    const DemoMachine machine;
    // 8400 is marked with no correction key, so it stays out. 4530 is marked too, but its
    // correction key 1 sends it out again.
    machine.exec(QStringLiteral(
        "insert into Kontenbeschriftung (Konto, Art, Beschriftung, BuKz, KorrKz) values"
        " ('1200', 'S', 'Sparkasse', '0', 0), ('4530', 'S', 'Kfz-Kosten', '9', 1),"
        " ('8400', 'S', 'Erlöse', '9', 0), ('70001', 'K', 'Holz Köhler', '0', 0)"));
    Recorded run;
    exclusively<accountLabelsCommand>(run.command);
    // The supplier's label goes with the master data: the count says what reaches DATEV.
    EXPECT_EQ(run.messages.texts(),
              QStringList{QStringLiteral(
                  "Es wurden 2 Kontenbeschriftungen ausgespielt; 1 Beschriftungen von Kunden- und "
                  "Lieferantenkonten gehen nicht als Kontenbeschriftung, sondern mit den "
                  "Stammdaten an DATEV")});
    // The file holds the supplier's label as well, although the count of 2 leaves it out.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-ST-OBE.txt")),
              QByteArray("1200;Sparkasse\r\n4530;Kfz-Kosten\r\n70001;Holz K\xF6hler\r\n"));

    // The correction key stays, so the label goes out at every run.
    Recorded again;
    // Only 4530, whose correction key stays at 1, goes out again.
    exclusively<accountLabelsCommand>(again.command);
    EXPECT_EQ(again.messages.texts(),
              QStringList{QStringLiteral("Es wurden 1 Kontenbeschriftungen ausgespielt")});

    // With every correction key cleared nothing is left, and the file is emptied.
    machine.exec(QStringLiteral("update Kontenbeschriftung set KorrKz = 0"));
    Recorded none;
    exclusively<accountLabelsCommand>(none.command);
    EXPECT_EQ(none.messages.texts(),
              QStringList{QStringLiteral("Keine neunen Kontenbeschriftungen vorhanden;")});
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-ST-OBE.txt")), QByteArray());

    // A label the interface file cannot hold whole is named before the count.
    machine.exec(
        QStringLiteral("insert into Kontenbeschriftung values ('4600', 'S', 'Werbung ★', '0', 0)"));
    Recorded replaced;
    exclusively<accountLabelsCommand>(replaced.command);
    EXPECT_EQ(
        replaced.messages.texts(),
        (QStringList{QStringLiteral("In der Datei „%1“ wurden 1 Zeichen, die der DATEV-Zeichensatz "
                                    "(Windows-1252) nicht kennt, durch „?“ ersetzt.")
                         .arg(machine.path(QStringLiteral("tmp/FIBU-ST-OBE.txt"))),
                     QStringLiteral("Es wurden 1 Kontenbeschriftungen ausgespielt")}));
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-ST-OBE.txt")),
              QByteArray("4600;Werbung ?\r\n"));
}

TEST(DatevHandOver, EachCommandHandsItsFilesWithFolderTypeWordAndFormatName) {
    const DemoMachine machine;
    addSmallYear(machine);
    machine.exec(QStringLiteral(
        "insert into Partner (Konto, Art, Name, Zusatz, Strasse, PLZ, Ort, Telefon, BuKz, AendKen) "
        "values ('10001', 'D', 'Müller', NULL, 'Weg 1', '58507', 'Lüdenscheid', NULL, 0, 0);"
        "insert into Kontenbeschriftung (Konto, Art, Beschriftung, BuKz, KorrKz) values"
        " ('70001', 'K', 'Holz Köhler', '0', 0), ('4930', 'S', 'Bürobedarf', '0', 0)"));
    // All three commands run on the same machine, so the converter and put_self32 get every kind
    // of file.
    for (const auto& command : {exclusively<bookingsCommand>, exclusively<masterDataCommand>,
                                exclusively<accountLabelsCommand>}) {
        Recorded run;
        command(run.command);
        EXPECT_FALSE(run.command.stopped());
    }
    // The converter names each DATEV-Format file after the category of its format name and
    // after its input file, then the time of the run.
    QStringList converted;
    for (const QString& file :
         QDir(machine.path(QStringLiteral("Datev/Ausgabe"))).entryList(QDir::Files)) {
        // Keeps the first three '_'-separated parts of each name, for example
        // EXTF_Buchungsstapel_FIBU-BW.1200, so the run time is left out.
        converted.append(file.section(u'_', 0, 2));
    }
    converted.sort();
    EXPECT_EQ(converted, (QStringList{QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.1200"),
                                      QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.1210"),
                                      QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.Erloese"),
                                      QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.Gut"),
                                      QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.Kasse"),
                                      QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.Waren"),
                                      QStringLiteral("EXTF_Debitoren-Kreditoren_OPOS-ST-OBE"),
                                      QStringLiteral("EXTF_Kontenbeschriftungen_FIBU-ST-OBE")}));

    // put_self32 runs on its own; each call is one line: folder, file, type word, verdict.
    const QString log = machine.path(QStringLiteral("Datev/put_self32.log"));
    QStringList calls;
    // Polls up to 500 times at 20 ms, about 10 s, until 8 calls are logged.
    for (int tries = 0; tries < 500 && calls.size() < 8; ++tries) {
        QThread::msleep(20);
        calls = QString::fromUtf8(machine.readFile(QStringLiteral("Datev/put_self32.log")))
                    .split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList seen;
    for (const QString& call : calls) {
        // Keeps everything after the first tab, so each entry starts with the folder.
        seen.append(call.section(u'\t', 1));
    }
    // put_self32 calls may finish in any order, so the entries are sorted before comparing.
    seen.sort();
    const QString tmp = machine.path(QStringLiteral("tmp"));
    QStringList expected;
    for (const char* file :
         {"FIBU-BW.1200.txt\tFBOP", "FIBU-BW.1210.txt\tFBOP", "FIBU-BW.Erloese.txt\tFBOP",
          "FIBU-BW.Gut.txt\tFBOP", "FIBU-BW.Kasse.txt\tFBOP", "FIBU-BW.Waren.txt\tFBOP",
          "FIBU-ST-OBE.txt\tFBOP", "OPOS-ST-OBE.txt\tOPOS"}) {
        // The label file FIBU-ST-OBE goes with type word FBOP like the booking files; only
        // OPOS-ST-OBE uses OPOS.
        expected.append(tmp + u'\t' + QString::fromLatin1(file) + QStringLiteral("\tOK"));
    }
    EXPECT_EQ(seen, expected) << log.toStdString();
}

TEST(AccountLabelsCommand, LabelsOnlyOfCreditorsGoOutAndAreMarked) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(
        "insert into Kontenbeschriftung (Konto, Art, Beschriftung, BuKz, KorrKz) values"
        " ('70001', 'K', 'Holz Köhler', '0', 0)"));
    Recorded run;
    exclusively<accountLabelsCommand>(run.command);
    // The count is 0, yet the supplier's label is written to the file.
    EXPECT_EQ(run.messages.texts(),
              QStringList{QStringLiteral(
                  "Es wurden 0 Kontenbeschriftungen ausgespielt; 1 Beschriftungen von Kunden- und "
                  "Lieferantenkonten gehen nicht als Kontenbeschriftung, sondern mit den "
                  "Stammdaten an DATEV")});
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-ST-OBE.txt")),
              QByteArray("70001;Holz K\xF6hler\r\n"));
    // The supplier's label is marked with BuKz 9.
    EXPECT_EQ(machine.rows(QStringLiteral("select BuKz from Kontenbeschriftung")),
              QStringList{QStringLiteral("9")});
}

TEST(RunDamo, TheConverterGetsItsFiveKeysInOrderAndItsProtocolShowsThatRun) {
    const DemoMachine machine;
    machine.exec(QStringLiteral("select 1"));
    // Removes the settings file, so the converter must create it.
    QFile::remove(machine.path(QStringLiteral("Datev/Damo32.ini")));
    // The second line cannot be read, which gives the protocol a line to report.
    machine.writeFile(QStringLiteral("tmp/FIBU-ST-OBE.txt"), "1200;Bank\r\nkaputt\r\n");
    Recorded run;
    // The input file is passed without .txt, and the same path appears as Eingabedatei.
    RunDamo::RunConverter(run.command, machine.path(QStringLiteral("tmp/FIBU-ST-OBE")),
                          QStringLiteral("FIBU-ST-OBE"));
    ASSERT_FALSE(run.command.stopped());
    const auto datev = [&](const char* name) {
        return machine.path(QStringLiteral("Datev/") + QString::fromLatin1(name));
    };
    // A missing file is created under the name the program writes.
    EXPECT_EQ(machine.readFile(QStringLiteral("Datev/damo32.ini")),
              ("[Einstellungen]\r\nProtokolldatei=" + datev("damo.prt") + "\r\nEingabeformat=" +
               datev("input32.ini") + "\r\nAusgabeformat=" + datev("output32.ini") +
               "\r\nEingabedatei=" + machine.path(QStringLiteral("tmp/FIBU-ST-OBE")) +
               "\r\nFormatname=FIBU-ST-OBE\r\n")
                  .toUtf8());
    const QByteArray protocol = machine.readFile(QStringLiteral("Datev/damo.prt"));
    // One record is read, and the unreadable line is named with its content.
    EXPECT_TRUE(protocol.contains("Datensaetze gelesen=1\r\n"));
    EXPECT_TRUE(protocol.contains("Zeile 2 nicht lesbar: kaputt\r\n"));
    // The unreadable line leaves no message in the sink.
    EXPECT_TRUE(run.messages.texts().isEmpty());
}

TEST(RunDamo, WaitsForASlowConverterWithoutBusyingTheProcessor) {
    const DemoMachine machine;
    machine.writeFile(QStringLiteral("tmp/OPOS-ST-OBE.txt"), "1@a\r\n");
    // The environment variable makes the converter take 1.5 s before it finishes.
    const ScopedEnv slow("PENDRA_DAMO_DELAY_MS", QStringLiteral("1500"));
    const long long before = test::processorMicroseconds();
    Recorded run;
    RunDamo::RunConverter(run.command, machine.path(QStringLiteral("tmp/OPOS-ST-OBE")),
                          QStringLiteral("OPOS-ST-OBE"));
    const long long cpu = test::processorMicroseconds() - before;
    // The protocol is the converter's last act: it is there, so the call waited for the end.
    EXPECT_TRUE(QFile::exists(machine.path(QStringLiteral("Datev/damo.prt"))));
    // Less than 0.5 s of processor time over a 1.5 s wait: a wait that keeps polling without
    // sleeping would exceed this.
    EXPECT_LT(cpu, 500000LL) << "processor time while waiting 1.5 s: " << cpu << " µs";
}

TEST(RunDamo, MissingDatevFolderOrProgramIsReportedNotIgnored) {
    const DemoMachine machine;
    QByteArray ini = readBytes(machine.windowsFolder() + QStringLiteral("/Pendra.ini"));
    // Pendra.ini keeps only the tmp path, so the Datev path is missing for both calls.
    writeBytes(machine.windowsFolder() + QStringLiteral("/Pendra.ini"),
               "[tmp_Path]\r\ntmp=/tmp\r\n");
    Recorded putSelf;
    RunDamo::RunPutSelf(putSelf.command, QStringLiteral("x.txt"), QStringLiteral("FBOP"));
    EXPECT_TRUE(putSelf.command.stopped());
    // The two calls word their hint differently; the converter's hint has no space after the
    // colon.
    EXPECT_EQ(
        putSelf.messages.texts(),
        (QStringList{
            kIniMissing, QStringLiteral("Datev_Path in der {windir}\\Pendra.ini nicht gefunden"),
            QStringLiteral("Bitte eintragen: [DATEV] und datev={Pfad der Datev-Programme}")}));
    Recorded converter;
    RunDamo::RunConverter(converter.command, QStringLiteral("/tmp/x"),
                          QStringLiteral("FBOP-BW-OBE"));
    EXPECT_TRUE(converter.command.stopped());
    EXPECT_EQ(
        converter.messages.texts(),
        (QStringList{
            kIniMissing, QStringLiteral("Datev_Path in der {windir}\\Pendra.ini nicht gefunden"),
            QStringLiteral("Bitte eintragen:[DATEV] und datev={Pfad der Datev-Programme}")}));

    // With the settings restored but the converter program removed, the call throws Failure
    // instead of recording a message.
    writeBytes(machine.windowsFolder() + QStringLiteral("/Pendra.ini"), ini);
    QFile::remove(machine.path(QStringLiteral("Datev/damo32.exe")));
    Recorded missing;
    EXPECT_THROW(RunDamo::RunConverter(missing.command, QStringLiteral("/tmp/x"),
                                       QStringLiteral("FBOP-BW-OBE")),
                 Failure);
}
