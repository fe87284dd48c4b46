// Hostile contents of the accounting database, read through the real driver by the real
// commands: each gives a correct interface file or a German message naming what was wrong,
// never a record marked without its line and never a file outside the temporary folder.
#include "common/failure.h"
#include "support/demo_machine.h"
#include "transfer/commands.h"
#include "ui/recording_message_sink.h"

#include <QDirIterator>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pendra;
using namespace pendra::transfer;
using pendra::test::DemoMachine;

namespace {

// messages is declared before command, so it exists when command is bound to it.
struct Recorded {
    ui::RecordingMessageSink messages;
    CommandRun command{messages};
};

// Runs a command; returns the failure's message, or the empty text when it ended normally.
QString run(void (*command)(CommandRun&), Recorded& recorded) {
    // Only Failure is caught. Any other exception ends the test.
    try {
        command(recorded.command);
    } catch (const Failure& failure) {
        return failure.message();
    }
    // An empty text means the command ended without Failure. Callers compare it with QString().
    return {};
}

// Runs "--batch buchungen" as its own process: the driver manager keeps the first data
// source it read for the life of a process, so each machine of a table needs one.
// Returns the exit code and the first line it printed on standard error, or else on output.
std::pair<int, QString> batchBookings() {
    // A fresh QProcess per call gives each case its own driver manager.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    // Text mode: lines end as on every platform, whatever the system's line end.
    process.start(QStringLiteral(PENDRA_TRANSFER),
                  {QStringLiteral("--batch"), QStringLiteral("buchungen")},
                  QIODevice::ReadWrite | QIODevice::Text);
    // Closing the write channel gives the child end of input at once, so it cannot wait on
    // standard input.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Standard error wins, because failures and checks print there. Output is used only when
    // nothing was printed on standard error.
    const QString said = err.isEmpty() ? QString::fromUtf8(process.readAllStandardOutput()) : err;
    // section keeps only the first line. For example, "Fehler\nmehr" gives "Fehler".
    return {process.exitCode(), said.section(u'\n', 0, 0)};
}

// Every file of the machine's folder, by its path inside it.
QSet<QString> filesOf(const DemoMachine& machine) {
    QSet<QString> files;
    // Paths are taken relative to the machine folder's parent, so each one begins with "machine/",
    // as expectNoFileOutsideTmp expects.
    const QString root = machine.path(QStringLiteral(".."));
    // Hidden and system files are included, so no new file goes uncounted.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(QDir(root).relativeFilePath(it.next()));
    }
    return files;
}

// New files lie in the temporary folder or are the DATEV programs' or the database's own.
void expectNoFileOutsideTmp(const QSet<QString>& before, const QSet<QString>& after) {
    // Only files that are new after the run are checked. A file that already existed and was
    // changed is not caught here.
    for (const QString& file : after - before) {
        // The last prefix admits files named like the database file followed by "-".
        EXPECT_TRUE(file.startsWith(QStringLiteral("machine/tmp/")) ||
                    file.startsWith(QStringLiteral("machine/Datev/")) ||
                    file.startsWith(QStringLiteral("machine/Pendra_db.sqlite-")))
            << "new file outside the temporary folder: " << file.toStdString();
    }
}

// The lines of every interface file of the temporary folder.
QList<QByteArray> interfaceLines(const DemoMachine& machine) {
    QList<QByteArray> lines;
    // Only *.txt files of the temporary folder count as interface files.
    for (const QString& file : QDir(machine.tmpFolder()).entryList({QStringLiteral("*.txt")})) {
        for (const QByteArray& line : machine.readFile(QStringLiteral("tmp/") + file).split('\n')) {
            // Drops the empty piece after each file's final '\n'. The remaining lines still end in
            // '\r'.
            if (!line.isEmpty()) {
                lines.append(line);
            }
        }
    }
    return lines;
}

// Every booking marked as transferred has its line, recognised by its voucher, on disk.
void expectMarkedHaveLines(const DemoMachine& machine) {
    const QList<QByteArray> lines = interfaceLines(machine);
    // A booking counts as marked through either flag, Bu_kz or Bu_kz_kr.
    const QStringList marked = machine.rows(
        QStringLiteral("select Beleg1 from Buchung where Bu_kz = 'B' or Bu_kz_kr = 'B'"));
    for (const QString& voucher : marked) {
        // Semicolons on both sides match the voucher only as a whole field, so UE1 does not match
        // UE10.
        const QByteArray field = ";" + voucher.toUtf8() + ";";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const QByteArray& line) { return line.contains(field); }))
            << "marked without its line: " << voucher.toStdString();
    }
}

// Two bank bookings on account 1200 (UE1 under Ueberw, ZA1 under Zahlungen) and one cash booking
// KB1 with no bank account. Each case of ValuesTheFileCannotHold starts from this.
const char* const kYear = R"(
    insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112');
    insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (1, 'Sparkasse', '1200', 'DE01');
    insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Bankkonto, KorrKz) values
      ('Ueberw', 10, 'H', '4210', 'UE1', '2026-01-02', '1200', '1200', 0),
      ('Zahlungen', 20, 'S', '10001', 'ZA1', '2026-02-04', '1200', '1200', 0),
      ('kasse', 5, 'H', '4650', 'KB1', '2026-01-10', '1000', NULL, 0);
)";

QString repeated(const char* text, int times) {
    return QString::fromUtf8(text).repeated(times);
}

}  // namespace

// Each row inserts one cash booking and states the exact line it must give. Several rules show in
// the lines. Amounts appear multiplied by 100: 5 gives 500, and 1e20 gives 1 followed by 22 zeros.
// Semicolons become commas. CR, LF and CR LF each become one space. ä is written as the single
// byte 0xE4.
TEST(HostileData, TextsNumbersAndDatesTheFileCanHoldAreWrittenByTheRulesAndAllMarked) {
    const DemoMachine machine;
    machine.exec(
        QStringLiteral("insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112')"));
    // Cash bookings marked as corrections (KorrKz 1: selected whatever their date, no key).
    // Columns: Wert, Gegenkonto, Beleg1, Beleg2, Datum, Konto, Kost1, Kost2, Skbetr,
    // Buchungstext, Kurs.
    const struct {
        // Label shown by SCOPED_TRACE when this row's line is missing.
        const char* what;
        QString values;
        // The expected line without its final CR. The fields are Wert, Gegenkonto, SH, Beleg1,
        // Beleg2, Datum, Konto, Kost1, Kost2, Skbetr, Buchungstext and Kurs, then "EUR".
        QByteArray line;
    } rows[] = {
        {"apostrophes in every text column",
         QStringLiteral("5, '4''650', 'O''Neil', '''', '2026-01-02', '10''00', 'K''1', '''''', 0, "
                        "'Bistro ''Zum Hirsch''', '1''5'"),
         "500;4'650;H;O'Neil;';02.01.2026;10'00;K'1;'';0;Bistro 'Zum Hirsch';1'5;EUR;"},
        {"semicolons in every text column, each a comma in the file",
         QStringLiteral("5, '4;650', 'A;1', ';', '2026-01-02', '10;00', 'K;1', ';;', 0, "
                        "'Text; mit; Semikolon', '1;5'"),
         "500;4,650;H;A,1;,;02.01.2026;10,00;K,1;,,;0;Text, mit, Semikolon;1,5;EUR;"},
        {"at signs in every text column",
         QStringLiteral("5, '4@650', 'info@x', '@', '2026-01-02', '10@00', 'K@1', '@@', 0, "
                        "'a@b.de', '1@5'"),
         "500;4@650;H;info@x;@;02.01.2026;10@00;K@1;@@;0;a@b.de;1@5;EUR;"},
        {"line breaks inside values",
         QStringLiteral("5, '4930', 'L' || char(10) || '1', char(13) || char(10), '2026-01-02', "
                        "'1000', NULL, NULL, 0, 'Zeile 1' || char(13, 10) || 'Zeile 2' || "
                        "char(13) || 'Zeile 3' || char(10) || 'Ende', NULL"),
         "500;4930;H;L 1; ;02.01.2026;1000;;;0;Zeile 1 Zeile 2 Zeile 3 Ende;;EUR;"},
        {"10,000-character values across the driver's buffer sizes",
         QStringLiteral("5, '4930', '%1', '%2', '2026-01-02', '1000', '%3', NULL, 0, '%4', NULL")
             .arg(repeated("x", 10000), repeated("a", 254) + QStringLiteral("ä"),
                  repeated("b", 4094) + QStringLiteral("ä"), repeated("ä", 10000)),
         "500;4930;H;" + QByteArray(10000, 'x') + ";" + QByteArray(254, 'a') + "\xE4" +
             ";02.01.2026;1000;" + QByteArray(4094, 'b') + "\xE4;;0;" + QByteArray(10000, '\xE4') +
             ";;EUR;"},
        {"NULL in every column that may hold it",
         QStringLiteral("5, '4930', NULL, NULL, '2026-01-02', '1000', NULL, NULL, NULL, NULL, "
                        "NULL"),
         "500;4930;H;;;02.01.2026;1000;;;;;EUR;"},
        {"dates before 1900",
         QStringLiteral("5, '4930', 'D1', NULL, '1899-12-31', '1000', NULL, NULL, 0, 'alt', NULL"),
         "500;4930;H;D1;;31.12.1899;1000;;;0;alt;;EUR;"},
        {"a date in the year 100",
         QStringLiteral("5, '4930', 'D2', NULL, '0100-03-01', '1000', NULL, NULL, 0, 'uralt', "
                        "NULL"),
         "500;4930;H;D2;;01.03.0100;1000;;;0;uralt;;EUR;"},
        {"amounts the driver gives with exponents",
         QStringLiteral("1e20, '4930', 'E1', NULL, '2026-01-02', '1000', NULL, NULL, 1e-7, "
                        "'Exponent', NULL"),
         "10000000000000000000000;4930;H;E1;;02.01.2026;1000;;;0;Exponent;;EUR;"},
    };
    for (const auto& row : rows) {
        // Every row is a cash booking with SH 'H' and KorrKz 1. The prefix supplies those three
        // columns, and row.values supplies the rest.
        machine.exec(QStringLiteral("insert into Buchung (Kategorie, SH, KorrKz, Wert, Gegenkonto, "
                                    "Beleg1, Beleg2, Datum, Konto, Kost1, Kost2, Skbetr, "
                                    "Buchungstext, Kurs) values ('kasse', 'H', 1, ") +
                     row.values + QStringLiteral(")"));
    }
    const QSet<QString> before = filesOf(machine);
    Recorded recorded;
    // The empty text means the command ended without Failure.
    EXPECT_EQ(run(exclusively<bookingsCommand>, recorded), QString());
    // The summary's count must equal the number of rows, 9.
    EXPECT_TRUE(recorded.messages.texts().contains(
        QStringLiteral("Es wurden %1 Kassenbelege ausgespielt und in der Datenbank als gebucht "
                       "gekennzeichnet")
            .arg(std::size(rows))))
        << recorded.messages.texts().join(u'\n').toStdString();

    const QList<QByteArray> lines =
        machine.readFile(QStringLiteral("tmp/FIBU-BW.Kasse.txt")).split('\n');
    // Nine lines, each ending in CR LF, split on '\n' into nine pieces plus the empty text after
    // the last one.
    ASSERT_EQ(lines.size(), std::ssize(rows) + 1);  // the last CR LF ends the file
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The '\r' is what is left of the CR LF after splitting on '\n'. A count of exactly 1 also
        // catches a row written twice.
        EXPECT_EQ(lines.count(row.line + "\r"), 1);
    }
    // All rows went in with KorrKz 1. All nine are now marked 'B' with KorrKz 0, so marking also
    // cleared the correction flag.
    EXPECT_EQ(machine.rows(QStringLiteral("select count(*) from Buchung where Bu_kz = 'B' and "
                                          "KorrKz = 0")),
              QStringList{QString::number(std::size(rows))});
    expectNoFileOutsideTmp(before, filesOf(machine));
}

TEST(HostileData, ValuesTheFileCannotHoldStopTheRunNamingWhatWasWrong) {
    // The message for a bank account that cannot become part of a file name. %1 takes the account.
    const QString accountRefused = QStringLiteral(
        "Das Bankkonto „%1“ kann nicht Teil eines Dateinamens sein (es enthält „/“, „\\“ oder "
        "„..“). Ausspielung ist abgebrochen.");
    // Used both in the SQL and to fill %2 of the file name expected in the long-account case.
    const QString tenThousandOnes = repeated("1", 10000);
    // `message` is the failure's text, or the check's first message; `marked` the vouchers
    // marked afterwards. Each case starts from the small year above.
    const struct {
        const char* what;
        QString sql;
        QString message;
        QStringList marked;
        // Used only for the overlong account, whose text after the last ": " may be either cause.
        QString otherCause = {};  // the system's cause under Wine, where it differs from Windows'
    } cases[] = {
        {"letters in an amount",
         QStringLiteral("update Buchung set Skbetr = '12,5 EUR' where Beleg1 = 'KB1'"),
         QStringLiteral(
             "Der Betrag \"12,5 EUR\" in Spalte Skbetr der Sicht \"Datev_kasse\" ist keine Zahl."),
         {QStringLiteral("UE1"), QStringLiteral("ZA1")}},
        {"an exponent with letters",
         QStringLiteral("update Buchung set Wert = '1e5x' where Beleg1 = 'KB1'"),
         QStringLiteral(
             "Der Betrag \"1e5x\" in Spalte Wert der Sicht \"Datev_kasse\" ist keine Zahl."),
         {QStringLiteral("UE1"), QStringLiteral("ZA1")}},
        {"a 10,000-digit amount, which the database holds as infinity",
         QStringLiteral("update Buchung set Wert = '%1' where Beleg1 = 'KB1'").arg(tenThousandOnes),
         QStringLiteral(
             "Der Betrag \"Inf\" in Spalte Wert der Sicht \"Datev_kasse\" ist keine Zahl."),
         {QStringLiteral("UE1"), QStringLiteral("ZA1")}},
        {"a date after 9999",
         QStringLiteral("update Buchung set Datum = '10000-01-10', KorrKz = 1 "
                        "where Beleg1 = 'KB1'"),
         QStringLiteral("Das Datum \"10000-01-10\" in Spalte Datum der Sicht \"Datev_kasse\" ist "
                        "kein gültiges Datum (erwartet wird Jahr-Monat-Tag, Jahre 0000 bis 9999)."),
         {QStringLiteral("UE1"), QStringLiteral("ZA1")}},
        {"a 13th month",
         QStringLiteral("update Buchung set Datum = '2026-13-01', KorrKz = 1 "
                        "where Beleg1 = 'UE1'"),
         QStringLiteral("Das Datum \"2026-13-01\" in Spalte Datum der Sicht \"Datev_Ueberw\" ist "
                        "kein gültiges Datum (erwartet wird Jahr-Monat-Tag, Jahre 0000 bis 9999)."),
         {}},
        {"a semicolon in a bank's name",
         QStringLiteral("update Bankkonto set Bezeichnung = 'Sparkasse; Filiale 1200'"),
         QStringLiteral("Der Wert \"Sparkasse; Filiale 1200\" in Spalte Bezeichnung der Sicht "
                        "\"AuswahlBankkonten\" enthält das Trennzeichen \";\" und kann nicht "
                        "gelesen werden."),
         {}},
        {"a slash in a bank account",
         QStringLiteral("update Bankkonto set Konto = '12/00'; update Buchung set Bankkonto = "
                        "'12/00' where Bankkonto = '1200'"),
         accountRefused.arg(QStringLiteral("12/00")),
         {}},
        {"a backslash in a bank account",
         QStringLiteral("update Bankkonto set Konto = '..\\x'"),
         accountRefused.arg(QStringLiteral("..\\x")),
         {}},
        {"a bank account of 10,000 characters",
         QStringLiteral("update Bankkonto set Konto = '%1'").arg(tenThousandOnes),
         QStringLiteral("Die Datei \"%1FIBU-BW.%2.txt\" kann nicht angelegt werden: Der "
                        "Dateiname ist zu lang"),
         {},
         QStringLiteral("Datei oder Verzeichnis nicht gefunden")},
        {"a missing booking view",
         QStringLiteral("drop view Datev_Zahlungen"),
         QStringLiteral("Datenbankfehler bei \"select * from [Datev_Zahlungen]where KorrKz > 0 or "
                        "(Ausdr3 = 0126 and (Bu_kz <> 'B' or Bu_kz Is Null) and Ausdr5=2026 and "
                        "Ausdr8 = '1200')\": [SQLite]no such table: Datev_Zahlungen (1)"),
         {QStringLiteral("UE1")}},
        {"a booking view with too few columns",
         QStringLiteral("drop view Datev_kasse; create view Datev_kasse as select Wert, KorrKz, "
                        "Gegenkonto, SH, Beleg1, Datum, Konto, Skbetr, Buchungstext, Waehrung "
                        "as Ausdr9, JahrKurz as Ausdr6, Jahr as Ausdr5, Bu_kz from Buchung "
                        "where Kategorie = 'kasse'"),
         QStringLiteral("Die Sicht \"Datev_kasse\" hat nur 13 Spalten; gelesen werden 14."),
         {QStringLiteral("UE1"), QStringLiteral("ZA1")}},
        {"a period view with too few columns",
         QStringLiteral("drop view Update_DB; create view Update_DB as select 1 as Nr, "
                        "126 as BuchMin"),
         QStringLiteral("Die Sicht \"Update_DB\" hat nur 2 Spalten; gelesen werden 5."),
         {}},
        {"NULL in every column of the export period",
         QStringLiteral("drop view Ausspielzeitraum; create view Ausspielzeitraum as select "
                        "NULL as Nr, NULL as Jahr, NULL as JahrKurz, NULL as Beginn, NULL as Ende"),
         QStringLiteral("Der Ausspielzeitraum (Wirtschaftsjahr, Jahr, erster und letzter Tag) ist "
                        "in der Datenbank nicht vollständig eingetragen. Ausspielung ist "
                        "abgebrochen."),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh machine for each case, so no marking or file of an earlier case remains.
        const DemoMachine machine;
        machine.exec(QString::fromUtf8(kYear));
        machine.exec(c.sql);
        const QSet<QString> before = filesOf(machine);
        const auto [exitCode, message] = batchBookings();
        // Only the long-account message has %1 left in it. It gets the temporary folder's path and
        // the 10,000 ones as the account in the file name.
        const QString expected =
            c.message.contains(QStringLiteral("%1"))
                ? c.message.arg(machine.path(QStringLiteral("tmp/")), tenThousandOnes)
                : c.message;
        // The second form keeps the message up to its last ": " and puts otherCause after it. For
        // example, "…angelegt werden: Der Dateiname ist zu lang" becomes "…angelegt werden: Datei
        // oder Verzeichnis nicht gefunden".
        EXPECT_TRUE(
            message == expected ||
            (!c.otherCause.isEmpty() && message == expected.section(QStringLiteral(": "), 0, -2) +
                                                       QStringLiteral(": ") + c.otherCause))
            << message.toStdString();
        EXPECT_TRUE(exitCode == 1 || exitCode == 3) << exitCode;  // a failure or a check
        // Sorting by Beleg1 makes the comparison with c.marked independent of row order. Rows with
        // either flag set count as marked.
        EXPECT_EQ(machine.rows(QStringLiteral("select Beleg1 from Buchung where Bu_kz = 'B' or "
                                              "Bu_kz_kr = 'B' order by Beleg1")),
                  c.marked);
        // Even after a failure, each booking that is marked must have its line in some interface
        // file.
        expectMarkedHaveLines(machine);
        expectNoFileOutsideTmp(before, filesOf(machine));
    }
}

// A cash view whose columns are all NULL gets a trigger that updates Buchung by Id instead of the
// view. That trigger lets the marking reach the underlying row.
TEST(HostileData, ABookingWithNullInEveryColumnBecomesAnEmptyLineAndIsMarkedWithIt) {
    const DemoMachine machine;
    machine.exec(QString::fromUtf8(kYear));
    machine.exec(QStringLiteral(
        "drop view Datev_kasse; create view Datev_kasse as select NULL as Wert, NULL as KorrKz, "
        "NULL as Gegenkonto, NULL as SH, NULL as Beleg1, NULL as Beleg2, NULL as Datum, "
        "NULL as Konto, NULL as Kost1, NULL as Kost2, NULL as Skbetr, NULL as Buchungstext, "
        "NULL as Kurs, NULL as Ausdr9, Periode AS Ausdr3, Jahr AS Ausdr5, JahrKurz AS Ausdr6, "
        "Bu_kz, Id from Buchung where Kategorie = 'kasse';"
        "create trigger Datev_kasse_Markierung instead of update on Datev_kasse begin "
        "update Buchung set Bu_kz = NEW.Bu_kz where Id = OLD.Id; end"));
    Recorded recorded;
    EXPECT_EQ(run(exclusively<bookingsCommand>, recorded), QString());
    // The all-NULL record gives an empty line, so the file holds only its CR LF.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-BW.Kasse.txt")), QByteArray("\r\n"));
    EXPECT_EQ(machine.rows(QStringLiteral("select Bu_kz from Buchung where Beleg1 = 'KB1'")),
              QStringList{QStringLiteral("B")});
}

// In master data the field separator is "@", so semicolons stay as they are. The second partner's
// name is 10,000 ß characters, each written as the single byte 0xDF.
TEST(HostileData, MasterDataWithTheSeparatorLineBreaksAndNullKeepOneLinePerPartner) {
    const DemoMachine machine;
    machine.exec(
        QStringLiteral(
            "insert into Partner (Konto, Art, Name, Zusatz, Strasse, PLZ, Ort, Telefon) values"
            " ('10001', 'D', 'a@b; O''Neil', '@', 'Weg' || char(13, 10) || '1', '5@8', 'Ort', "
            "NULL),"
            " ('10002', 'D', '%1', NULL, NULL, NULL, NULL, NULL)")
            .arg(repeated("ß", 10000)));
    const QSet<QString> before = filesOf(machine);
    Recorded recorded;
    EXPECT_EQ(run(exclusively<masterDataCommand>, recorded), QString());
    // The separator "@" inside a value becomes a comma; Null values leave no field.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/OPOS-ST-OBE.txt")),
              "10001@a,b; O'Neil@,@Weg 1@5,8@Ort@D@@\r\n10002@" + QByteArray(10000, '\xDF') +
                  "@@D@@\r\n");
    // Both partners now carry BuKz 9 after the master-data run.
    EXPECT_EQ(machine.rows(QStringLiteral("select BuKz from Partner")),
              (QStringList{QStringLiteral("9"), QStringLiteral("9")}));
    expectNoFileOutsideTmp(before, filesOf(machine));
}
