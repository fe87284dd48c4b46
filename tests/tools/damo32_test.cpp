// The converter stand-in writes DATEV-Format files: the demo machine's three exports go through
// the transfer commands and the converter; expected lines are written from the format's field
// tables (header, column headings, records), not taken from the converter.
#include "support/demo_machine.h"
#include "tools/damo32/conversion.h"
#include "tools/damo32/datev_columns.h"
#include "tools/damo32/output_file.h"
#include "transfer/CommandRun.h"
#include "transfer/commands.h"
#include "ui/recording_message_sink.h"

#include "platform/codepage.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <utility>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::tools::damo;
using pendra::test::DemoMachine;
using namespace Qt::StringLiterals;

namespace {

// Sixty-one characters, one more than the 60-character limit the protocol reports for
// Buchungstext, so the cash record that carries it is refused.
const QString kLongText = QString(61, u'x');

// Adds business year 2026 and two bank bookings, the second with correction key 40. It also adds
// four cash bookings, of which only KB1 is valid: KB2 gets kLongText through the %1 placeholder,
// KB3 has the non-digit contra account 46X0, and KB0 lies in 2025, outside the year. One customer
// and two account labels complete the data.
void addYear(const DemoMachine& machine) {
    machine.exec(QStringLiteral(R"(
        insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112');
        insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (1, 'Sparkasse', '1200', 'DE01');
        insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Bankkonto, Buchungstext, KorrKz) values
          ('Ueberw', 1450, 'H', '4210', 'UE1', '2026-01-02', '1200', '1200', 'Miete', 0),
          ('Ueberw', 89.9, 'H', '4930', 'UE0', '2026-01-15', '1200', '1200', 'Storno', 40),
          ('kasse', 12.5, 'H', '4650', 'KB1', '2026-01-10', '1000', NULL, 'Bewirtung 12 €', 0),
          ('kasse', 3, 'H', '4650', 'KB2', '2026-01-11', '1000', NULL, '%1', 0),
          ('kasse', 4, 'H', '46X0', 'KB3', '2026-01-12', '1000', NULL, 'Porto', 0),
          ('kasse', 5, 'H', '4650', 'KB0', '2025-11-20', '1000', NULL, 'Vorjahr', 40);
        insert into Partner (Konto, Art, Name, Zusatz, Strasse, PLZ, Ort, Telefon, BuKz, AendKen) values
          ('10001', 'D', 'Müller & Söhne GmbH', 'Herr Jürgen Müller', 'Kölner Straße 12', '58507', 'Lüdenscheid', '02351 12345', 0, 0);
        insert into Kontenbeschriftung (Konto, Art, Beschriftung, BuKz, KorrKz) values
          ('4210', 'S', 'Miete Werkstatt', '0', 0), ('10001', 'S', 'Müller & Söhne GmbH', '0', 0);
    )")
                     .arg(kLongText));
}

// The lines of the one DATEV-Format file whose name starts so, read as Windows-1252.
QStringList datevLines(const DemoMachine& machine, const QString& prefix) {
    // When there is not exactly one matching file, the list returned holds a single line naming
    // the files found, so the caller's size assertion fails and shows them.
    const QDir output(machine.path(QStringLiteral("Datev/Ausgabe")));
    const QStringList files = output.entryList({prefix + QStringLiteral("_*.csv")}, QDir::Files);
    if (files.size() != 1) {
        return {QStringLiteral("files: ") + files.join(u',')};
    }
    const QByteArray bytes = machine.readFile(QStringLiteral("Datev/Ausgabe/") + files[0]);
    QStringList lines = platform::fromAnsi(bytes).split(QStringLiteral("\r\n"));
    // Splitting text that ends in CR LF leaves an empty last element; taking it off checks the
    // final line break and keeps it out of the lines.
    EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with CR LF";
    return lines;
}

// A record's first fields followed by the empty rest up to the category's field count.
QString record(const QString& firstFields, int fieldCount) {
    // With 13 semicolons already in firstFields and fieldCount 125, 125 - 1 - 13 = 111 semicolons
    // are appended, giving 124 separators for 125 fields.
    return firstFields + QString(fieldCount - 1 - firstFields.count(u';'), u';');
}

// The header with its creation time (field 6, seventeen digits) taken out.
QString withoutTime(const QString& header) {
    // value(5) is the sixth field and gives an empty string on a short header, so the regex then
    // fails instead of indexing out of range.
    QStringList fields = header.split(u';');
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{17}$")).match(fields.value(5)).hasMatch())
        << header.toStdString();
    // Replacing the time with T lets the expected headers spell it as ;T; between the fixed
    // fields.
    fields[5] = QStringLiteral("T");
    return fields.join(u';');
}

// The protocol of the converter's last run: each run appends its own.
QString lastProtocol(const DemoMachine& machine) {
    const QString all = platform::fromAnsi(machine.readFile(QStringLiteral("Datev/damo.prt")));
    // Each converter run appends a section starting with this heading, so the last heading marks
    // the newest run.
    return all.mid(all.lastIndexOf(QStringLiteral("DAMO32-Protokoll vom ")));
}

// command is built from messages, which is declared before it; declaration order makes the sink
// exist before the CommandRun that refers to it.
struct Recorded {
    ui::RecordingMessageSink messages;
    transfer::CommandRun command{messages};
};

class DemoExports : public ::testing::Test {
protected:
    // The tests share one machine and one set of exports, made once here; each test only reads the
    // files and the two protocols kept.
    static void SetUpTestSuite() {
        machine_ = std::make_unique<DemoMachine>();
        addYear(*machine_);
        Recorded bookings;
        transfer::exclusively<transfer::bookingsCommand>(bookings.command);
        // The cash file is the last one run.
        cashProtocol_ = lastProtocol(*machine_);
        // Master data runs before account labels, so the labels run writes the last section of the
        // protocol and labelsProtocol_ holds it.
        for (const auto& command : {transfer::exclusively<transfer::masterDataCommand>,
                                    transfer::exclusively<transfer::accountLabelsCommand>}) {
            Recorded run;
            command(run.command);
        }
        labelsProtocol_ = lastProtocol(*machine_);
    }
    // Resetting drops the shared machine once the suite has finished.
    static void TearDownTestSuite() { machine_.reset(); }
    static inline std::unique_ptr<DemoMachine> machine_;
    static inline QString cashProtocol_;
    static inline QString labelsProtocol_;
};

}  // namespace

TEST_F(DemoExports, BookingFileHasHeaderHeadingsAndEachBookingInItsFields) {
    const QStringList lines =
        datevLines(*machine_, QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.1200"));
    // A header, the headings and the two bank bookings; a different count prints every line.
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    // The period fields 20260101 and 20261231 come from the business year row, 2026 with '0101'
    // and '3112'.
    EXPECT_EQ(withoutTime(lines[0]),
              QStringLiteral("\"EXTF\";700;21;\"Buchungsstapel\";13;T;;\"RE\";\"\";\"\";12345;678;"
                             "20260101;4;20260101;20261231;\"FIBU-BW.1200\";\"\";1;0;0;\"EUR\";;"
                             "\"\";;;\"\";;;\"\";\"\""));
    const QStringList headings = lines[1].split(u';');
    EXPECT_EQ(headings.size(), 125);
    EXPECT_EQ(headings.mid(0, 14),
              (QStringList{QStringLiteral("Umsatz (ohne Soll/Haben-Kz)"),
                           QStringLiteral("Soll/Haben-Kennzeichen"), QStringLiteral("WKZ Umsatz"),
                           QStringLiteral("Kurs"), QStringLiteral("Basis-Umsatz"),
                           QStringLiteral("WKZ Basis-Umsatz"), QStringLiteral("Konto"),
                           QStringLiteral("Gegenkonto (ohne BU-Schlüssel)"),
                           QStringLiteral("BU-Schlüssel"), QStringLiteral("Belegdatum"),
                           QStringLiteral("Belegfeld 1"), QStringLiteral("Belegfeld 2"),
                           QStringLiteral("Skonto"), QStringLiteral("Buchungstext")}));
    EXPECT_EQ(headings.value(36), QStringLiteral("KOST1 - Kostenstelle"));
    EXPECT_EQ(headings.value(113), QStringLiteral("Festschreibung"));
    EXPECT_EQ(headings.value(124), QStringLiteral("Abw. Skontokonto"));
    // A credit booking, then one with correction key 40 in front of its contra account.
    EXPECT_EQ(lines[2], record(QStringLiteral("1450,00;\"H\";\"EUR\";;;;1200;4210;;0201;\"UE1\";;;"
                                              "\"Miete\""),
                               125));
    EXPECT_EQ(lines[3], record(QStringLiteral("89,90;\"H\";\"EUR\";;;;1200;4930;\"40\";1501;"
                                              "\"UE0\";;;\"Storno\""),
                               125));
}

TEST_F(DemoExports, CashFileKeepsTheEuroSignAndRefusedRecordsStandOnlyInTheProtocol) {
    const QStringList lines =
        datevLines(*machine_, QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.Kasse"));
    // Three of the four cash bookings are refused, so only the header, the headings and KB1's
    // record are left.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[2], record(QStringLiteral("12,50;\"H\";\"EUR\";;;;1000;4650;;1001;\"KB1\";;;"
                                              "\"Bewirtung 12 €\""),
                               125));
    const QDir output(machine_->path(QStringLiteral("Datev/Ausgabe")));
    const QString file =
        output.entryList({QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.Kasse_*")}).value(0);
    // The raw bytes are checked as well, since Windows-1252 encodes the euro sign as byte 0x80.
    EXPECT_TRUE(machine_->readFile(QStringLiteral("Datev/Ausgabe/") + file).contains("12 \x80"));

    const QStringList protocol = cashProtocol_.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(protocol.contains(
        QStringLiteral("Zeile 2, Feld „Buchungstext“, Wert „%1“: länger als 60 Zeichen")
            .arg(kLongText)))
        << cashProtocol_.toStdString();
    EXPECT_TRUE(
        protocol.contains(QStringLiteral("Zeile 3, Feld „Gegenkonto (ohne BU-Schlüssel)“, Wert "
                                         "„46X0“: Konto nicht nur aus Ziffern")));
    EXPECT_TRUE(protocol.contains(QStringLiteral(
        "Zeile 4, Feld „Belegdatum“, Wert „20.11.2025“: außerhalb des Zeitraums 01.01.2026 bis "
        "31.12.2026")));
    // The protocol reports four records read and three refused, and only KB1 reached the file.
    EXPECT_EQ(protocol.value(1), QStringLiteral("Datensaetze gelesen=4"));
    EXPECT_EQ(protocol.last(), QStringLiteral("Sätze gelesen: 4, geschrieben: 1, abgewiesen: 3"));
}

TEST_F(DemoExports, MasterDataAndAccountLabelFilesCarryTheirFieldsInPlace) {
    const QStringList partners =
        datevLines(*machine_, QStringLiteral("EXTF_Debitoren-Kreditoren_OPOS-ST-OBE"));
    ASSERT_EQ(partners.size(), 3) << partners.join(u'\n').toStdString();
    EXPECT_EQ(withoutTime(partners[0]),
              QStringLiteral("\"EXTF\";700;16;\"Debitoren/Kreditoren\";5;T;;\"RE\";\"\";\"\";12345;"
                             "678;20260101;4;;;\"\";\"\";;;;\"\";;\"\";;;\"\";;;\"\";\"\""));
    // 253 separators mean 254 column headings for this category.
    EXPECT_EQ(partners[1].count(u';'), 253);
    // section(0, 28) takes the first 29 fields, from the account number to the telephone number.
    EXPECT_EQ(partners[2].section(u';', 0, 28),
              QStringLiteral("10001;\"Müller & Söhne GmbH\";\"\";\"\";\"\";\"\";\"2\";\"\";\"\";"
                             "\"\";\"\";\"\";\"\";\"\";\"STR\";\"Kölner Straße 12\";\"\";\"58507\";"
                             "\"Lüdenscheid\";\"\";\"\";\"Herr Jürgen Müller\";\"\";\"\";\"\";;;;"
                             "\"02351 12345\""));

    const QStringList labels =
        datevLines(*machine_, QStringLiteral("EXTF_Kontenbeschriftungen_FIBU-ST-OBE"));
    ASSERT_EQ(labels.size(), 3) << labels.join(u'\n').toStdString();
    EXPECT_TRUE(withoutTime(labels[0]).startsWith(
        QStringLiteral("\"EXTF\";700;20;\"Kontenbeschriftungen\";3;T;")));
    // The customer's account goes with the master data, not with the general-ledger labels.
    EXPECT_EQ(labels[2], QStringLiteral("4210;\"Miete Werkstatt\";\"de-DE\";\"\""));
    // Two labels read and one written: the five-digit customer account 10001 is counted as
    // skipped, not refused.
    EXPECT_TRUE(labelsProtocol_.endsWith(
        QStringLiteral("Sätze gelesen: 2, geschrieben: 1, abgewiesen: 0, ausgelassen: 1\r\n")))
        << labelsProtocol_.toStdString();
}

TEST(DatevRecords, AmountsMarksDiscountsQuotesAndFieldCountsFollowTheFormat) {
    RunSettings settings;
    settings.adviser = QStringLiteral("1001");
    settings.client = QStringLiteral("1");
    settings.periodFrom = QDate(2026, 1, 1);
    settings.periodTo = QDate(2026, 12, 31);
    // Seven input records. The third has extra semicolons in its text, and the seventh has a
    // Belegfeld 1 containing a blank, a dot and an underscore; both are refused, leaving five
    // lines.
    const QByteArray input =
        "-1234;70001;S;ER1;;03.02.2026;1210;;;250;Zahlung \"Holz\";;EUR;\r\n"
        "500;8400;S;AR1;;20.01.2026;10001;WERKST;;0;Rechnung;;EUR;\r\n"
        "500;8400;S;AR1;;20.01.2026;10001;;;Text;mit;Semikolon;;EUR;\r\n"
        // A discount with an empty text; one field short, the discount is missing: digits
        // alone are the text, on a supplier's account as on an expense.
        "980;70001;H;ER2;;04.02.2026;1210;;;20;;;EUR;\r\n"
        "980;70001;H;ER3;;04.02.2026;1210;;;4711;;EUR;\r\n"
        "8990;4930;H;UE1;;15.01.2026;1200;;;2024;;EUR;\r\n"
        "500;8400;S;RE 12.5_a;;20.01.2026;10001;;;0;Rechnung;;EUR;\r\n";
    const Conversion result =
        convertRecords(*categoryOf(QStringLiteral("FBOP-BW-OBE")), input, settings);
    ASSERT_EQ(result.lines.size(), 5);
    // A negative amount turns debit into credit; the discount keeps its place, 0 stays empty.
    EXPECT_EQ(result.lines[0], record(QStringLiteral("12,34;\"H\";\"EUR\";;;;1210;70001;;0302;"
                                                     "\"ER1\";;2,50;\"Zahlung \"\"Holz\"\"\""),
                                      125));
    // WERKST, the eighth input field, lands at index 36, the column headed KOST1 - Kostenstelle in
    // the first test.
    EXPECT_EQ(result.lines[1].section(u';', 0, 37),
              QStringLiteral("5,00;\"S\";\"EUR\";;;;10001;8400;;2001;\"AR1\";;;\"Rechnung\"") +
                  QString(23, u';') + QStringLiteral("\"WERKST\";"));
    // Discount 20 becomes 0,20 and the empty text leaves field 14 empty.
    EXPECT_EQ(result.lines[2].section(u';', 0, 13),
              QStringLiteral("9,80;\"H\";\"EUR\";;;;1210;70001;;0402;\"ER2\";;0,20;"));
    EXPECT_EQ(result.lines[3].section(u';', 0, 13),
              QStringLiteral("9,80;\"H\";\"EUR\";;;;1210;70001;;0402;\"ER3\";;;\"4711\""));
    // 8990 becomes 89,90; 2024 is taken as the text, not as a discount.
    EXPECT_EQ(result.lines[4].section(u';', 0, 13),
              QStringLiteral("89,90;\"H\";\"EUR\";;;;1200;4930;;1501;\"UE1\";;;\"2024\""));
    // A semicolon inside the text moves the fields, "Belegfeld 1" takes no blank, "." or "_":
    // those records are refused.
    EXPECT_EQ(result.read, 7);
    EXPECT_EQ(result.refused, 2);
    // Problem line numbers count from the first input record, so 3 and 7 are the third and seventh
    // records.
    EXPECT_EQ(result.problems.value(0).line, 3);
    EXPECT_EQ(result.problems.value(0).reason, QStringLiteral("Feldanzahl passt nicht"));
    EXPECT_EQ(result.problems.value(1).line, 7);
    EXPECT_EQ(result.problems.value(1).field, QStringLiteral("Belegfeld 1"));
    EXPECT_EQ(result.problems.value(1).value, QStringLiteral("RE 12.5_a"));
    EXPECT_TRUE(result.unreadable.isEmpty());
}

TEST(DatevFileName, ASecondFileOfTheSameSecondGetsItsOwnNameAndTheFirstStays) {
    const QTemporaryDir dir;
    // Both files get the same timestamp, so their names would collide without the _2 suffix.
    const QDateTime at(QDate(2026, 3, 1), QTime(10, 15, 0));
    const QString first = writeNewDatevFile(dir.path(), QStringLiteral("Buchungsstapel"),
                                            QStringLiteral("FIBU-BW.1200"), at, "eins");
    const QString second = writeNewDatevFile(dir.path(), QStringLiteral("Buchungsstapel"),
                                             QStringLiteral("FIBU-BW.1200"), at, "zwei");
    EXPECT_EQ(QFileInfo(first).fileName(),
              QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.1200_20260301-101500.csv"));
    EXPECT_EQ(QFileInfo(second).fileName(),
              QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.1200_20260301-101500_2.csv"));
    QFile in(first);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The first file still holds "eins", so the second write did not replace it.
    EXPECT_EQ(in.readAll(), QByteArray("eins"));
}

namespace {

// The lines of DATEV's example file of a category, split into fields.
QList<QStringList> exampleLines(const char* name) {
    // PENDRA_DATEV_EXAMPLES is a build definition naming the folder of the example files.
    QFile file(QStringLiteral(PENDRA_DATEV_EXAMPLES "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QList<QStringList> lines;
    for (const QString& line : platform::fromAnsi(file.readAll()).split(u'\n')) {
        lines.append(line.split(u';'));
    }
    return lines;
}

// The run DATEV's examples were made for.
RunSettings exampleRun() {
    // Adviser, client, business year and period match the values in the example headers; input
    // names the batch.
    RunSettings run;
    run.input = u"/tmp/FIBU-BW.1200"_s;
    run.adviser = u"29098"_s;
    run.client = u"55003"_s;
    run.businessYear = u"2024"_s;
    run.periodFrom = QDate(2024, 1, 1);
    run.periodTo = QDate(2024, 8, 31);
    return run;
}

}  // namespace

TEST(DatevExample, HeaderAndHeadingsOfEachCategoryAreDatevsFieldByField) {
    // Exported by, batch name, dictation code, chart of accounts: the run's own values.
    const QList<int> runValues{9, 17, 18, 27};
    for (const auto& [format, file] : {std::pair{"FBOP-BW-OBE", "EXTF_Buchungsstapel.csv"},
                                       {"OPOS-ST-OBE", "EXTF_DebKred_Stamm.csv"},
                                       {"FIBU-ST-OBE", "EXTF_Sachkontobeschriftungen.csv"}}) {
        const QList<QStringList> example = exampleLines(file);
        ASSERT_GE(example.size(), 2) << file;
        const Category& category = *categoryOf(QLatin1String(format));
        // The creation time is parsed from the example's sixth field, so the time written into our
        // header is the same.
        const QStringList header =
            headerLine(category, exampleRun(),
                       QDateTime::fromString(example[0].value(5), u"yyyyMMddHHmmsszzz"))
                .split(u';');
        ASSERT_EQ(header.size(), example[0].size()) << file;
        for (int i = 0; i < header.size(); ++i) {
            EXPECT_EQ(header[i].startsWith(u'"'), example[0][i].startsWith(u'"')) << file << i + 1;
            EXPECT_TRUE(runValues.contains(i + 1) || header[i] == example[0][i]) << file << i + 1;
        }
        // The example's second line is its headings; each must equal the category's column at the
        // same position.
        ASSERT_EQ(category.columns.size(), example[1].size()) << file;
        for (int i = 0; i < example[1].size(); ++i) {
            EXPECT_EQ(category.columns[i], example[1][i]) << file;
        }
    }
}

TEST(DatevExample, MasterDataRecordQuotesEveryFieldAsDatevsExample) {
    const QStringList theirs = exampleLines("EXTF_DebKred_Stamm.csv").value(2);
    // The master data input is separated by @. Only the quoting of each field is compared with the
    // example's third line, and each failure is labelled with its partner column name.
    const QStringList ours = convertRecords(*categoryOf(u"OPOS-ST-OBE"_s),
                                            "10001@Holz GmbH@@Weg 1@90482@Ort@D@\r\n", exampleRun())
                                 .lines.value(0)
                                 .split(u';');
    ASSERT_EQ(ours.size(), theirs.size());
    for (int i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].startsWith(u'"'), theirs[i].startsWith(u'"'))
            << partnerColumns()[i].toStdString();
    }
}

// The demo's books as DATEV reads them from the booking files: each supplier's invoices are
// paid, less a discount, so the supplier's account is settled; a customer's account keeps
// small sums only (credit notes not refunded, the payment of an invoice later cancelled).
TEST(DemoBooks, CustomerAndSupplierAccountsBalanceOverTheDemosBookingFiles) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    Recorded run;
    transfer::exclusively<transfer::bookingsCommand>(run.command);
    // Removing the decimal comma turns "12,34" into 1234, so all sums are exact integers.
    QMap<QString, qint64> balance;  // hundredths, debit positive
    QMap<QString, qint64> turnover;
    const QDir output(machine.path(u"Datev/Ausgabe"_s));
    for (const QString& file : output.entryList({u"EXTF_Buchungsstapel_*.csv"_s})) {
        QStringList lines = platform::fromAnsi(machine.readFile(u"Datev/Ausgabe/"_s + file))
                                .split(u"\r\n"_s, Qt::SkipEmptyParts);
        // The first two lines are the header and the headings.
        for (const QString& line : lines.mid(2)) {
            QStringList f = line.split(u';');
            const qint64 amount = f[0].remove(u',').toLongLong();
            const qint64 debit = f[1] == u"\"S\""_s ? amount : -amount;
            // The discount settles the customer's or supplier's account beside the amount.
            const qint64 discount = f[12].remove(u',').toLongLong();
            // The amount moves the account one way and the contra account the other way, so each
            // booking is counted for both.
            for (const auto& [account, movement] : {std::pair{f[6], debit}, {f[7], -debit}}) {
                // Only five-digit accounts, the customers and suppliers, are summed.
                if (account.size() == 5) {
                    // The discount is added in the direction of the movement, so a credit of 980
                    // with discount 20 moves the account by -1000.
                    balance[account] += movement + (movement < 0 ? -discount : discount);
                    turnover[account] += amount + discount;
                }
            }
        }
    }
    // Eight accounts make up the demo's three customers and five suppliers.
    ASSERT_EQ(balance.size(), 8) << "three customers, five suppliers";
    for (const QString& account : balance.keys()) {
        // Accounts starting with 7 must come to exactly zero. The others may keep up to a fiftieth
        // of their turnover, so a turnover of 250000 allows 5000.
        const qint64 allowed = account.startsWith(u'7') ? 0 : turnover[account] / 50;
        EXPECT_LE(qAbs(balance[account]), allowed) << account.toStdString();
    }
}
