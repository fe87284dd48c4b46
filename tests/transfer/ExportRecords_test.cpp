/*
 * Checks ExportRecords, which reads a view's rows, writes them as separator-joined CR LF lines in
 * Windows-1252, and returns the number of records and of replaced characters. The helpers put cash
 * bookings into Buchung and export the Datev_kasse view in NewFile mode to a fixed file, which
 * they read back as bytes. The tests cover the column rules, the correction key carried between
 * records within one call, NewFile versus Append, an appended filter, a missing currency setting,
 * characters outside the code page, counts above 32767, and failures that keep what was already
 * written.
 */
#include "common/failure.h"
#include "platform/registry_store.h"
#include "support/demo_machine.h"
#include "transfer/DBConnect.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::transfer;
using DBConnect::Mode;
using pendra::test::DemoMachine;

namespace {

const QString kSemicolon = QStringLiteral(";");

// A booking of the cash book with the optional fields as the test gives them.
void addCashBooking(const DemoMachine& machine, const QString& values) {
    // Kategorie is fixed to kasse, so values must list the remaining thirteen columns in this
    // order, from Wert to KorrKz.
    machine.exec(QStringLiteral(
                     "insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Beleg2, Datum, "
                     "Konto, Kost1, Kost2, Skbetr, Buchungstext, Kurs, KorrKz) values ('kasse', ") +
                 values + QStringLiteral(")"));
}

// Always exports 14 columns of Datev_kasse in NewFile mode; records, when given, receives the
// returned count.
QByteArray exportCash(const DemoMachine& machine, int* records = nullptr,
                      const QString& filter = QString()) {
    const auto result = DBConnect::ExportRecords(
        QStringLiteral("Datev_kasse"), machine.path(QStringLiteral("tmp/FIBU-BW.Kasse.txt")), 14,
        filter, kSemicolon, Mode::NewFile);
    if (records != nullptr) {
        *records = result.records;
    }
    return machine.readFile(QStringLiteral("tmp/FIBU-BW.Kasse.txt"));
}

}  // namespace

TEST(ExportRecords, BookingLinesAreExactWindows1252LinesWithTheColumnRules) {
    const DemoMachine machine;
    // Traced: 1234.5 is written in hundredths as 123450, Skbetr 0.125 as 12, the date as
    // 05.03.2026, and ü and ö as the single bytes FC and F6.
    addCashBooking(machine,
                   QStringLiteral("1234.5, 'H', '4650', 'KB0001', NULL, '2026-03-05', '1000', "
                                  "NULL, NULL, 0.125, 'Bewirtung Müller & Söhne', NULL, 0"));
    // Traced: -12.34 gives -1234, the line's own KorrKz of 40 reaches its Gegenkonto as 40001200,
    // the € becomes byte 0x80, and Kurs "1,5" is passed on as written.
    addCashBooking(machine,
                   QStringLiteral("-12.34, 'S', '1200', 'KB0002', 'X', '2026-03-06', '1000', "
                                  "'K1', NULL, NULL, 'Einzahlung €', '1,5', 40"));
    int records = 0;
    const QByteArray file = exportCash(machine, &records);
    EXPECT_EQ(records, 2);
    // The currency column keeps its separator although it is the last one.
    EXPECT_EQ(
        file,
        QByteArray("123450;4650;H;KB0001;;05.03.2026;1000;;;12;Bewirtung M\xFC"
                   "ller & S\xF6hne;;EUR;\r\n"
                   "-1234;40001200;S;KB0002;X;06.03.2026;1000;K1;;Einzahlung \x80;1,5;EUR;\r\n"));
}

TEST(ExportRecords, CorrectionKeyAfterColumnTwoWaitsForTheNextRecordAndDiesWithTheCall) {
    const DemoMachine machine;
    machine.exec(
        QStringLiteral("create table T (Nr integer, a text, b text, c text, Korrkz integer);"
                       "insert into T values (1, 'x', '1200', 'y', 40), (2, 'x', '1200', 'y', 0),"
                       " (3, 'x', '10000', 'y', 41), (4, 'x', NULL, 'y', 1), (5, 'x', ' ', 'y', 7);"
                       "create view Spalten as select a, Nr, b, c, Korrkz from T order by Nr"));
    const QString file = machine.path(QStringLiteral("tmp/t.txt"));
    // The count of 5 covers every row, although the key column itself adds no field to a line.
    const auto result = DBConnect::ExportRecords(QStringLiteral("Spalten"), file, 5, QString(),
                                                 kSemicolon, Mode::NewFile);
    EXPECT_EQ(result.records, 5);
    // Row 2 gets row 1's key; row 3's key reaches row 4's empty column 2 only to wait, is
    // cleared by row 4's own Korrkz of 1 before row 5, and row 5's key is dropped at the end.
    EXPECT_EQ(
        machine.readFile(QStringLiteral("tmp/t.txt")),
        QByteArray("x;1;1200;y;\r\nx;2;40001200;y;\r\nx;3;10000;y;\r\nx;4;y;\r\nx;5;;y;\r\n"));

    // Row 5's key dies with the call: in the next call row 2 stands without a key.
    const QString again = machine.path(QStringLiteral("tmp/t2.txt"));
    DBConnect::ExportRecords(QStringLiteral("Spalten"), again, 5, QString(), kSemicolon,
                             Mode::NewFile);
    // Append keeps the first call's lines. Row 2's own key is 0, so the plain 1200 proves that row
    // 5's pending key of 7 was not carried over.
    DBConnect::ExportRecords(QStringLiteral("Spalten"), again, 5, QStringLiteral(" where Nr = 2"),
                             kSemicolon, Mode::Append);
    EXPECT_TRUE(
        machine.readFile(QStringLiteral("tmp/t2.txt")).endsWith("x;5;;y;\r\nx;2;1200;y;\r\n"));
}

TEST(ExportRecords, EmptyValuesVanishAndASingleBlankLeavesAnEmptyFieldEvenAtTheEnd) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(
        "create table T (Nr integer, a text, b text, c text);"
        "insert into T values (1, 'a', '', 'c'), (2, 'a', NULL, NULL), (3, NULL, 'b', ' '),"
        " (4, 'a@b', 'c', 'd');"
        "create view Leer as select Nr, a, b, c from T order by Nr"));
    const QString file = machine.path(QStringLiteral("tmp/leer.txt"));
    DBConnect::ExportRecords(QStringLiteral("Leer"), file, 4, QString(), QStringLiteral("@"),
                             Mode::NewFile);
    // The same rules as on single lines: an empty or NULL value drops its field, a single blank
    // leaves an empty one, "@" inside a value becomes a comma, and each line ends with CR LF.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/leer.txt")),
              QByteArray("1@a@c\r\n2@a@\r\n3@b@@\r\n4@a,b@c@d\r\n"));
}

TEST(ExportRecords, NewModeEmptiesTheFileAndAppendModeCreatesItWithTheFirstLine) {
    const DemoMachine machine;
    machine.writeFile(QStringLiteral("tmp/FIBU-BW.Kasse.txt"), "alt\r\n");
    int records = -1;
    // NewFile empties the existing "alt" file even though the view has no rows, and the count is
    // 0.
    EXPECT_EQ(exportCash(machine, &records), QByteArray());
    EXPECT_EQ(records, 0);

    addCashBooking(machine, QStringLiteral("5, 'H', '4930', 'KB1', NULL, '2026-01-02', '1000', "
                                           "NULL, NULL, NULL, 'Porto', NULL, 0"));
    const QString bankFile = machine.path(QStringLiteral("tmp/FIBU-BW.1200.txt"));
    // The first Append creates the file. The filtered call matches no booking and adds nothing,
    // and the third call appends the same line again, so the file holds two lines.
    DBConnect::ExportRecords(QStringLiteral("Datev_kasse"), bankFile, 14, QString(), kSemicolon,
                             Mode::Append);
    DBConnect::ExportRecords(QStringLiteral("Datev_kasse"), bankFile, 14,
                             QStringLiteral("where KorrKz > 0"), kSemicolon, Mode::Append);
    DBConnect::ExportRecords(QStringLiteral("Datev_kasse"), bankFile, 14, QString(), kSemicolon,
                             Mode::Append);
    // The amount 5 is written in hundredths as 500.
    const QByteArray line = "500;4930;H;KB1;;02.01.2026;1000;;;Porto;;EUR;\r\n";
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/FIBU-BW.1200.txt")), line + line);

    const QString never = machine.path(QStringLiteral("tmp/nie.txt"));
    DBConnect::ExportRecords(QStringLiteral("Datev_kasse"), never, 14,
                             QStringLiteral("where KorrKz > 0"), kSemicolon, Mode::Append);
    // Append with no matching rows does not create the file.
    EXPECT_FALSE(QFile::exists(never));
}

TEST(ExportRecords, FilterTextIsAppendedWithoutABlankAndMissingCurrencyLeavesTheFieldEmpty) {
    const DemoMachine machine;
    addCashBooking(machine, QStringLiteral("1, 'H', '4930', 'A', NULL, '2026-01-02', '1000', "
                                           "NULL, NULL, NULL, 'eins', NULL, 0"));
    addCashBooking(machine, QStringLiteral("2, 'H', '4930', 'B', NULL, '2026-02-02', '1000', "
                                           "NULL, NULL, NULL, 'zwei', NULL, 0"));
    // Removing the WKen registry value leaves no currency, so the currency field stays empty and
    // only the separators ";;" remain.
    platform::RegistryStore::system().deleteValue(
        QStringLiteral("Software\\velmora systeme gmbh\\Pendra\\1.0"), QStringLiteral("WKen"));
    int records = 0;
    // The filter has no leading blank and still selects only the second booking.
    const QByteArray file = exportCash(machine, &records, QStringLiteral("where Ausdr3 = 0226"));
    EXPECT_EQ(records, 1);
    EXPECT_EQ(file, QByteArray("200;4930;H;B;;02.02.2026;1000;;;zwei;;;\r\n"));
}

TEST(ExportRecords, CharactersOutsideTheCodePageBecomeQuestionMarksAndAreCounted) {
    const DemoMachine machine;
    addCashBooking(machine, QStringLiteral("1, 'H', '4930', 'A', NULL, '2026-01-02', '1000', "
                                           "NULL, NULL, NULL, 'Łódź – Zoë', NULL, 0"));
    const auto result = DBConnect::ExportRecords(QStringLiteral("Datev_kasse"),
                                                 machine.path(QStringLiteral("tmp/k.txt")), 14,
                                                 QString(), kSemicolon, Mode::NewFile);
    // Ł and ź are not in Windows-1252 and become "?". ó, ë and the en dash become F3, EB and 0x96,
    // so exactly 2 characters are counted.
    EXPECT_EQ(result.replacedCharacters, 2);
    EXPECT_TRUE(machine.readFile(QStringLiteral("tmp/k.txt"))
                    .contains("?\xF3"
                              "d? \x96 Zo\xEB"));
}

TEST(ExportRecords, MoreThan32767RowsAreCountedRight) {
    const DemoMachine machine;
    // The recursive query creates 40000 rows, more than 32767, the largest signed 16-bit value.
    machine.exec(QStringLiteral(
        "create table Viele (Nr integer, Text text);"
        "insert into Viele with recursive n(i) as (select 1 union all select i + 1 from n "
        "where i < 40000) select i, 'Zeile' from n;"
        "create view Viele_Sicht as select Nr, Text from Viele"));
    const auto result = DBConnect::ExportRecords(QStringLiteral("Viele_Sicht"),
                                                 machine.path(QStringLiteral("tmp/viele.txt")), 2,
                                                 QString(), kSemicolon, Mode::NewFile);
    EXPECT_EQ(result.records, 40000);
    // Counting newlines checks that every record got its own line, not only that the returned
    // count is right.
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/viele.txt")).count('\n'), 40000);
}

TEST(ExportRecords, FailuresEndTheCallWithTheCauseAndKeepWhatWasWritten) {
    const DemoMachine machine;
    const QString file = machine.path(QStringLiteral("tmp/f.txt"));
    try {
        DBConnect::ExportRecords(QStringLiteral("Gibt_es_nicht"), file, 2, QString(), kSemicolon,
                                 Mode::NewFile);
        FAIL() << "a missing view must fail";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().contains(QStringLiteral("Gibt_es_nicht")))
            << failure.message().toStdString();
    }
    EXPECT_TRUE(QFile::exists(file));  // a new file is started before the database is asked

    // The AuswahlBankkonten view exported with four columns must also end in a Failure.
    EXPECT_THROW(DBConnect::ExportRecords(QStringLiteral("AuswahlBankkonten"), file, 4, QString(),
                                          kSemicolon, Mode::NewFile),
                 Failure);

    machine.exec(QStringLiteral(
        "create table B (Nr integer, Wert text); insert into B values (1, '5'), (2, 'viel');"
        "create view Betraege as select Nr, Wert from B order by Nr"));
    // Row 1 is written as 500, then "viel" is not a number and the call fails; the assertion below
    // shows that the first line stays in the file.
    EXPECT_THROW(DBConnect::ExportRecords(QStringLiteral("Betraege"), file, 2, QString(),
                                          kSemicolon, Mode::NewFile),
                 Failure);
    EXPECT_EQ(machine.readFile(QStringLiteral("tmp/f.txt")), QByteArray("1;500;\r\n"));

    // The folder fehlt does not exist, so the file cannot be opened, and this too is a Failure.
    EXPECT_THROW(DBConnect::ExportRecords(QStringLiteral("Datev_kasse"),
                                          machine.path(QStringLiteral("fehlt/x.txt")), 14,
                                          QString(), kSemicolon, Mode::NewFile),
                 Failure);
}
