/*
 * Checks the DBConnect static calls against a fresh DemoMachine database per test: how MarkBooked
 * sets booking marks and correction keys depending on the view name, how CollectValues joins
 * non-empty values and counts rows, how LookupValue takes the first non-empty value of a column,
 * and how a missing source, a missing file or a lock shows up. The calls get no connection passed
 * in. They reach the demo database through the machine's ODBC setup, which two tests rewrite to
 * break it. Tests seed data with exec and read it back with rows, whose output joins columns with
 * "|" and shows SQL NULL as NULL.
 */
#include "transfer/DBConnect.h"
#include "common/failure.h"
#include "support/demo_machine.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::transfer;
using pendra::test::DemoMachine;
using pendra::test::readBytes;
using pendra::test::writeBytes;

namespace {

// Both filters start with a blank because MarkBooked appends them to its statement; a later test
// shows that a filter without the blank works as well.
const QString kMasterFilter = QStringLiteral(" where BuKz = 0 or AendKen = 2");
const QString kLabelFilter = QStringLiteral(" where BuKz = 0 or KorrKz > 0");

// Returns the message of the Failure that the call throws, or an empty string when the call
// returns normally; any other exception type passes on to the test.
QString failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Failure& failure) {
        return failure.message();
    }
    return {};
}

}  // namespace

TEST(MarkBooked, MasterDataClearsTheChangeMarkFirstSoOnlyNewRowsGetBuKz9) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(
        "insert into Partner (Konto, Art, Name, BuKz, AendKen) values"
        " ('10001', 'D', 'Neu', 0, 2), ('10002', 'D', 'Geändert', 9, 2),"
        " ('10003', 'D', 'Unberührt', 9, 0), ('10004', 'D', 'Nie übertragen', 0, 0)"));
    DBConnect::MarkBooked(QStringLiteral("OPOS-ST-KNE"), kMasterFilter);
    // Every row the filter matched ends as 9|0, and 10003 already read 9|0. Row 10002, already
    // marked 9 but changed, keeps 9 and loses its change mark; row 10004 goes from 0|0 to 9|0.
    EXPECT_EQ(
        machine.rows(QStringLiteral("select Konto, BuKz, AendKen from Partner order by Konto")),
        (QStringList{QStringLiteral("10001|9|0"), QStringLiteral("10002|9|0"),
                     QStringLiteral("10003|9|0"), QStringLiteral("10004|9|0")}));
}

TEST(MarkBooked, CreditorInvoicesSetTheirOwnMarkAndClearTheCorrection) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(
        "insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Datum, Konto, KorrKz, Bu_kz) values"
        " ('Kreditor', 10, 'H', '3400', '2026-01-05', '70001', 0, NULL),"
        " ('Kreditor', 20, 'H', '3400', '2025-12-05', '70001', 40, 'B'),"
        " ('Kreditor', 30, 'H', '3400', '2026-02-05', '70001', 0, NULL),"
        " ('kasse', 40, 'H', '4930', '2026-01-05', '1000', 40, NULL)"));
    DBConnect::MarkBooked(
        QStringLiteral("Datev_Kreditor"),
        QStringLiteral(" where KorrKz > 0 or (Ausdr6 = 26 and Ausdr5=2026 and Ausdr3 = 126)"));
    // Traced: row 10 is matched by its period columns and gets only Bu_kz_kr B. Row 20 is matched
    // by its key of 40, so it gets B and its KorrKz falls to 0, while its old Bu_kz B stays. Row
    // 30 lies outside the filter. The kasse row 40 keeps its key because the creditor view does
    // not show it.
    EXPECT_EQ(machine.rows(
                  QStringLiteral("select Wert, Bu_kz, Bu_kz_kr, KorrKz from Buchung order by Id")),
              (QStringList{QStringLiteral("10|NULL|B|0"), QStringLiteral("20|B|B|0"),
                           QStringLiteral("30|NULL|NULL|0"), QStringLiteral("40|NULL|NULL|40")}));
}

TEST(MarkBooked, OtherBookingViewsSetBuKzAndAFilterWithoutLeadingBlankWorks) {
    const DemoMachine machine;
    machine.exec(
        QStringLiteral("insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Datum, Konto, "
                       "Bankkonto, KorrKz) values"
                       " ('Ueberw', 10, 'H', '4210', '2026-01-05', '1200', '1200', 0),"
                       " ('Ueberw', 20, 'H', '4210', '2026-01-05', '1210', '1210', 0),"
                       " ('Ueberw', 30, 'H', '4210', '2025-06-05', '1210', '1210', 40)"));
    DBConnect::MarkBooked(
        QStringLiteral("Datev_Ueberw"),
        QStringLiteral("where KorrKz > 0 or (Ausdr3 = 0126 and Ausdr5= 2026  and Ausdr8 ='1200')"));
    // Row 10 is matched through account 1200 and row 30 through its key, which is reset to 0; row
    // 20, on account 1210, keeps a NULL mark.
    EXPECT_EQ(machine.rows(QStringLiteral("select Wert, Bu_kz, KorrKz from Buchung order by Id")),
              (QStringList{QStringLiteral("10|B|0"), QStringLiteral("20|NULL|0"),
                           QStringLiteral("30|B|0")}));

    // A name in other letter case is no creditor view: it gets the Bu_kz statement, which this
    // view has no column for, so it fails before the creditor's own mark or correction change.
    machine.exec(QStringLiteral(
        "insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Datum, Konto, KorrKz) values"
        " ('Kreditor', 50, 'H', '3400', '2026-01-07', '70001', 40)"));
    EXPECT_THROW(
        DBConnect::MarkBooked(QStringLiteral("datev_kreditor"), QStringLiteral(" where 1 = 1")),
        Failure);
    // The creditor row still shows NULL marks and its key of 40, so the failing call changed none
    // of the three columns.
    EXPECT_EQ(machine.rows(QStringLiteral(
                  "select Bu_kz, Bu_kz_kr, KorrKz from Buchung where Kategorie = 'Kreditor'")),
              QStringList{QStringLiteral("NULL|NULL|40")});
}

TEST(MarkBooked, AccountLabelsKeepTheirCorrectionKey) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(
        "insert into Kontenbeschriftung (Konto, Art, Beschriftung, BuKz, KorrKz) values"
        " ('1200', 'S', 'Bank', '0', 0), ('4530', 'S', 'Kfz', '9', 1), ('8400', 'S', 'Erlöse', "
        "'9', 0),"
        " ('70001', 'K', 'Holz', '0', 0)"));
    DBConnect::MarkBooked(QStringLiteral("FIBU-ST-KNE"), kLabelFilter);
    // Marked rows get BuKz 9 while 4530 keeps its KorrKz of 1; the K account 70001 stays 0|0.
    EXPECT_EQ(machine.rows(QStringLiteral(
                  "select Konto, BuKz, KorrKz from Kontenbeschriftung order by Konto")),
              (QStringList{QStringLiteral("1200|9|0"), QStringLiteral("4530|9|1"),
                           QStringLiteral("70001|0|0"), QStringLiteral("8400|9|0")}));
    // After marking, only 4530 still matches, through its kept key. A count of 1 also shows that
    // 70001 is not in the view, since its BuKz of 0 would otherwise match.
    EXPECT_EQ(machine.rows(QStringLiteral("select count(*) from [FIBU-ST-KNE]") + kLabelFilter),
              QStringList{QStringLiteral("1")});
}

TEST(CollectValues, JoinsNonEmptyValuesAndCountsEveryRow) {
    const DemoMachine machine;
    QString result = QStringLiteral("alt");
    // An empty view gives 0 and replaces the old "alt" with an empty result, so the result is
    // rebuilt and not extended.
    EXPECT_EQ(DBConnect::CollectValues(QStringLiteral("Ausspielzeitraum"), 5, QString(),
                                       QStringLiteral(";"), result),
              0);
    EXPECT_EQ(result, QString());

    machine.exec(
        QStringLiteral("insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112')"));
    EXPECT_EQ(DBConnect::CollectValues(QStringLiteral("Ausspielzeitraum"), 5, QString(),
                                       QStringLiteral(";"), result),
              1);
    // Each non-empty value is followed by the separator, including the last, so one row of five
    // values gives five separators.
    EXPECT_EQ(result, QStringLiteral("1;2026;26;0101;3112;"));

    machine.exec(QStringLiteral(
        "create table L (a text, b text, c text); insert into L values ('2000', NULL, ' '),"
        " ('', ' ', NULL), (NULL, '0101', 'Bank €');"
        "create view Leer as select a, b, c from L"));
    EXPECT_EQ(
        DBConnect::CollectValues(QStringLiteral("Leer"), 3, QString(), QStringLiteral(";"), result),
        3);
    // Traced: NULL, empty and single-blank values all vanish, so row 1 adds only 2000, row 2 adds
    // nothing, and row 3 adds 0101 and "Bank €". All three rows are still counted.
    EXPECT_EQ(result, QStringLiteral("2000;0101;Bank €;"));
}

TEST(LookupValue, TakesTheFirstRowInWhichTheColumnIsNotEmpty) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(
        "create table U (Nr integer, BuchMin text, BuchMax integer); insert into U values"
        " (1, NULL, NULL), (2, '', 1226), (3, '103', 1203);"
        "create view Offen as select Nr, BuchMin, BuchMax from U order by Nr"));
    QString result = QStringLiteral("alt");
    DBConnect::LookupValue(QStringLiteral("Offen"), 3, QString(), QStringLiteral("BuchMin"),
                           result);
    // BuchMin is NULL in row 1 and empty in row 2, so the value comes from row 3 in the view's
    // order.
    EXPECT_EQ(result, QStringLiteral("103"));
    DBConnect::LookupValue(QStringLiteral("Offen"), 3, QString(), QStringLiteral("BuchMax"),
                           result);
    // BuchMax is found in row 2 already, so one lookup may stop at a different row than another.
    EXPECT_EQ(result, QStringLiteral("1226"));
    DBConnect::LookupValue(QStringLiteral("Offen"), 3, QString(), QStringLiteral("buchmax"),
                           result);
    // The column name is matched with its exact letter case: "buchmax" finds nothing and also
    // clears the value left by the previous call.
    EXPECT_EQ(result, QString());
    DBConnect::LookupValue(QStringLiteral("Offen"), 2, QString(), QStringLiteral("BuchMax"),
                           result);
    // With a column count of 2 only Nr and BuchMin are read, so BuchMax is not found and the
    // result is emptied.
    EXPECT_EQ(result, QString());
}

TEST(LookupValue, UpdateDbOfTheDemoGivesTheFirstAndLastPendingPeriod) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    QString first;
    QString last;
    DBConnect::LookupValue(QStringLiteral("Update_DB"), 5, QString(), QStringLiteral("BuchMin"),
                           first);
    DBConnect::LookupValue(QStringLiteral("Update_DB"), 5, QString(), QStringLiteral("BuchMax"),
                           last);
    EXPECT_EQ(first, QStringLiteral("126"));
    EXPECT_EQ(last, QStringLiteral("1226"));
}

TEST(DBConnect, AMissingDataSourceOrDatabaseFileIsAFailureNotACrash) {
    const DemoMachine machine;
    // An empty ODBC ini removes the data source, and the failure message names it.
    writeBytes(machine.odbcIni(), "");
    QString result;
    QString message = failureOf([&] {
        DBConnect::CollectValues(QStringLiteral("Ausspielzeitraum"), 5, QString(),
                                 QStringLiteral(";"), result);
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Die Datenquelle Pendra_db oder ihr ODBC-")))
        << message.toStdString();

    // The ini now points to a file that does not exist, written in the form driverPath gives, and
    // NoCreat=1 tells the driver not to create it; the call must fail and leave no file behind.
    writeBytes(machine.odbcIni(),
               "[Pendra_db]\nDriver=SQLite3\nDatabase=" +
                   QFile::encodeName(machine.driverPath(QStringLiteral("fehlt.sqlite"))) +
                   "\nNoCreat=1\n");
    message = failureOf([] { DBConnect::MarkBooked(QStringLiteral("Datev_kasse"), QString()); });
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(QFile::exists(machine.path(QStringLiteral("fehlt.sqlite"))));
}

TEST(DBConnect, ALockedDatabaseFailsSoonWithAClearMessage) {
    const DemoMachine machine;
    QByteArray ini = readBytes(machine.odbcIni());
    // Lowers the ini's Timeout from 5000 to 200 so the wait on the lock ends quickly.
    ini.replace("Timeout=5000", "Timeout=200");
    writeBytes(machine.odbcIni(), ini);
    // begin immediate plus an insert keeps a write lock on the machine's own connection while
    // MarkBooked runs, so its update cannot get through.
    machine.exec(QStringLiteral(
        "begin immediate; insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112')"));
    const QString message = failureOf([] {
        DBConnect::MarkBooked(QStringLiteral("Datev_kasse"), QStringLiteral(" where KorrKz > 0"));
    });
    // Releases the lock taken above once the failure has been caught.
    machine.exec(QStringLiteral("rollback"));
    EXPECT_TRUE(message.contains(QStringLiteral("gesperrt"))) << message.toStdString();
}
