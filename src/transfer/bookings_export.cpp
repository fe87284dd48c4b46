// The booking export: the bank movements of each bank account into a file of their own, then
// cash, purchase invoices, sales invoices and credit notes into one file each.
#include "transfer/CreateQuery.h"

#include "common/FileFkt.h"
#include "common/PrivateProfile.h"
#include "transfer/DBConnect.h"
#include "transfer/InterfaceFileExport.h"
#include "transfer/export_start.h"
#include "transfer/settings_lookup.h"
#include "transfer/text_checks.h"

#include <QStringList>

#include <array>
#include <optional>

namespace pendra::transfer::CreateQuery {

namespace {

using DBConnect::Mode;

const QString kSemicolon = QStringLiteral(";");

// The filter texts differ in small ways between the categories (a leading blank, the spacing
// around the year); they are kept word for word.
struct BankCategory {
    const char* view;
    const char* accountColumn;  // the column that holds the bank account
    const char* selectLead;     // the filter's first word, with or without a leading blank
    const char* markYear;       // the marking filter's year test
    const char* markAccount;    // the marking filter's account test
};

constexpr std::array<BankCategory, 4> kBankCategories = {{
    {"Datev_Ueberw", "Ausdr8", " where", " and Ausdr5=", " and Ausdr8 ='"},
    {"Datev_Kreditor_bank", "Konto", "where", " and Ausdr5=", " and Konto ='"},
    {"Datev_Zahlungen", "Ausdr8", "where", " and Ausdr5= ", "  and Ausdr8 ='"},
    {"Datev_Gutschriften_bank", "Ausdr8", "where", " and Ausdr5=", " and Ausdr8 ='"},
}};

struct OtherCategory {
    const char* view;
    const char* file;        // without ".txt"
    const char* bookedTest;  // the selection's test for "not yet transferred"
    const char* selectLead;
    const char* messageEnd;
};

constexpr std::array<OtherCategory, 4> kOtherCategories = {{
    {"Datev_kasse", "FIBU-BW.Kasse", "(Bu_kz <> 'B' or Bu_kz Is Null)", "where",
     " Kassenbelege ausgespielt und in der Datenbank als gebucht gekennzeichnet"},
    {"Datev_Kreditor", "FIBU-BW.Waren", "(Bu_kz_kr <> 'B' or Bu_kz_kr Is Null)", "where",
     " Kreditoren-Rechnungen ausgespielt und in der Datenbank als gebucht gekennzeichnet"},
    {"Datev_Rechnungen", "FIBU-BW.Erloese",
     "(Bu_kz <> 'B' or Bu_kz Is Null) and (storno Is Null or storno = 'Nein')", "where",
     " Rechnungen ausgespielt und in der Datenbank als gebucht gekennzeichnet"},
    {"Datev_Gutschriften", "FIBU-BW.Gut", "(Bu_kz <> 'B' or Bu_kz Is Null)", " where",
     " Gutschriften ausgespielt und in der Datenbank als gebucht gekennzeichnet"},
}};

QString sqlLiteral(QString text) {
    return text.replace(QLatin1Char('\''), QLatin1String("''"));
}

// The month of a period code such as 103 or 1226.
QString monthOf(const QString& period) {
    return period.left(period.size() < 4 ? 1 : 2);
}

QString periodCode(int month, const QString& shortYear) {
    const QString monthText =
        month < 10 ? QStringLiteral("0%1").arg(month) : QString::number(month);
    return monthText + (shortYear.size() == 1 ? QStringLiteral("0") + shortYear : shortYear);
}

QString bankFilter(const BankCategory& c, const QString& code, const QString& year,
                   const QString& account) {
    return QLatin1String(c.selectLead) + QStringLiteral(" KorrKz > 0 or (Ausdr3 = ") + code +
           QStringLiteral(" and (Bu_kz <> 'B' or Bu_kz Is Null) and Ausdr5=") + year +
           QStringLiteral(" and ") + QLatin1String(c.accountColumn) + QStringLiteral(" = '") +
           sqlLiteral(account) + QStringLiteral("')");
}

QString bankMarkFilter(const BankCategory& c, const QString& code, const QString& year,
                       const QString& account) {
    return QStringLiteral(" where KorrKz > 0 or (Ausdr3 = ") + code + QLatin1String(c.markYear) +
           year + QLatin1String(c.markAccount) + sqlLiteral(account) + QStringLiteral("')");
}

QString otherFilter(const OtherCategory& c, const QString& shortYear, const QString& year) {
    return QLatin1String(c.selectLead) + QStringLiteral(" KorrKz > 0 or (Ausdr6 = ") + shortYear +
           QStringLiteral(" and ") + QLatin1String(c.bookedTest) + QStringLiteral(" and Ausdr5=") +
           year + QStringLiteral(")");
}

QString otherMarkFilter(const QString& shortYear, const QString& year) {
    return QStringLiteral(" where KorrKz > 0 or (Ausdr6 = ") + shortYear +
           QStringLiteral(" and Ausdr5=") + year + QStringLiteral(")");
}

// A bank account becomes part of a file name; it must not lead out of the temporary folder.
bool usableInFileName(const QString& account) {
    return !account.contains(QLatin1Char('/')) && !account.contains(QLatin1Char('\\')) &&
           !account.contains(QLatin1String(".."));
}

// The bank accounts: column 1 of every record of "AuswahlBankkonten", counted in the list of
// non-empty values. Positions beyond the list's end are left out.
QStringList bankAccounts() {
    QString values;
    const int records = DBConnect::CollectValues(QStringLiteral("AuswahlBankkonten"), 3, QString(),
                                                 kSemicolon, values);
    const QStringList list = values.split(kSemicolon);
    QStringList accounts;
    for (int r = 0; r < records; ++r) {
        const qsizetype position = 1 + 3 * static_cast<qsizetype>(r);
        if (position < list.size() - 1) {
            accounts.append(list[position]);
        }
    }
    return accounts;
}

const QString kBookingsType = QStringLiteral("FBOP");
const QString kBookingsFormat = QStringLiteral("FBOP-BW-OBE");

// The open booking months from BuchMin to BuchMax of "Update_DB", in the run's year.
struct BookingPeriod {
    QString businessYear;
    QString shortYear;
    int firstMonth = 0;
    int lastMonth = 0;
};

// Reads the open period; nothing, after telling the user, when it is missing or no numbers.
std::optional<BookingPeriod> openPeriod(CommandRun& run, const QString& businessYear,
                                        const QString& shortYear) {
    QString first;
    QString last;
    DBConnect::LookupValue(QStringLiteral("Update_DB"), 5, QString(), QStringLiteral("BuchMin"),
                           first);
    DBConnect::LookupValue(QStringLiteral("Update_DB"), 5, QString(), QStringLiteral("BuchMax"),
                           last);
    if (first.isEmpty() || last.isEmpty()) {
        stopRun(run, {QStringLiteral("Der erste und der letzte offene Buchungszeitraum "
                                     "(BuchMin, BuchMax) fehlen in der Datenbank. "
                                     "Ausspielung ist abgebrochen.")});
        return std::nullopt;
    }
    if (!isWholeNumber(monthOf(first)) || !isWholeNumber(monthOf(last))) {
        stopRun(run, {QStringLiteral("Die offenen Buchungszeiträume „%1“ bis „%2“ sind "
                                     "ungültig; erwartet werden ganze Zahlen. "
                                     "Ausspielung ist abgebrochen.")
                          .arg(first, last)});
        return std::nullopt;
    }
    return BookingPeriod{businessYear, shortYear, monthOf(first).toInt(), monthOf(last).toInt()};
}

// Whether every account can be part of a file name; stops the run at the first that cannot.
bool accountsUsableInFileNames(CommandRun& run, const QStringList& accounts) {
    for (const QString& account : accounts) {
        if (!usableInFileName(account)) {
            stopRun(run, {QStringLiteral("Das Bankkonto „%1“ kann nicht Teil eines "
                                         "Dateinamens sein (es enthält „/“, „\\“ oder „..“). "
                                         "Ausspielung ist abgebrochen.")
                              .arg(account)});
            return false;
        }
    }
    return true;
}

// Appends one bank category's records of one account and month to the file and marks them.
int exportBankCategory(InterfaceFileExport& file, const BankCategory& category, const QString& code,
                       const QString& year, const QString& account) {
    return file.addAndMark({QLatin1String(category.view), 14,
                            bankFilter(category, code, year, account), kSemicolon, Mode::Append},
                           bankMarkFilter(category, code, year, account));
}

// Exports the four bank categories of one account, month after month, into one file and
// hands it to DATEV. Returns the number of records written.
int exportBankAccount(CommandRun& run, const QString& tmp, const BookingPeriod& period,
                      const QString& account) {
    const QString baseName = QStringLiteral("FIBU-BW.") + account;
    InterfaceFileExport fileExport(run, tmp, {baseName, kBookingsType, kBookingsFormat});
    common::FileFkt::CreateEmptyTextFile(fileExport.file());
    int written = 0;
    for (int month = period.firstMonth; month <= period.lastMonth; ++month) {
        const QString code = periodCode(month, period.shortYear);
        for (const BankCategory& category : kBankCategories) {
            written += exportBankCategory(fileExport, category, code, period.businessYear, account);
        }
    }
    fileExport.reportReplaced();
    if (written > 0) {
        // Here the count is shown between the two DATEV programs, not before both.
        fileExport.handOver([&] {
            run.messages().show(QStringLiteral("Es wurden %1 Bankbewegungen des Bankkontos %2 "
                                               "ausgespielt und in der Datenbank als gebucht "
                                               "gekennzeichnet")
                                    .arg(written)
                                    .arg(account));
        });
    }
    return written;
}

// Exports one of the other categories into its own file, marks it and hands it to DATEV.
// Returns the number of records written.
int exportOtherCategory(CommandRun& run, const QString& tmp, const BookingPeriod& period,
                        const OtherCategory& category) {
    const QString baseName = QLatin1String(category.file);
    InterfaceFileExport file(run, tmp, {baseName, kBookingsType, kBookingsFormat});
    const int written = file.addAndMark(
        {QLatin1String(category.view), 14,
         otherFilter(category, period.shortYear, period.businessYear), kSemicolon, Mode::NewFile},
        otherMarkFilter(period.shortYear, period.businessYear));
    file.reportReplaced();
    if (written > 0) {
        // Marked before the count is shown: the message says they are, and a box left open
        // must not hold the books' write lock.
        run.messages().show(QStringLiteral("Es wurden %1").arg(written) +
                            QLatin1String(category.messageEnd));
        file.handOver();
    }
    return written;
}

void showBookingsTotal(CommandRun& run, int total) {
    const QString closing =
        total != 0 ? QStringLiteral(
                         "Es wurden insgesamt %1 Buchungssätze ausgespielt und in der "
                         "Datenbank als gebucht gekennzeichnet; Ausspielung ist beendet!")
                         .arg(total)
                   : QStringLiteral("Keine Buchungsdaten vorhanden;Ausspielung ist beendet!");
    run.messages().show(closing, QStringLiteral("Pendra"), ui::Icon::Warning);
}

}  // namespace

void RunBookingExport(CommandRun& run, const QString& businessYear, const QString& shortYear,
                      const QString& startDate, const QString& endDate) {
    const QString datev = datevProgramFolder(run);
    // Without a DATEV folder the header would land in a file at the file-system root; the
    // booking export reports the missing folder.
    if (!datev.isEmpty()) {
        const QString damo = damoIniFile(datev);
        const QString section = QStringLiteral("DATEV-Vorlauf");
        common::PrivateProfile::WriteIniValue(section, QStringLiteral("Datum-von"), startDate,
                                              damo);
        common::PrivateProfile::WriteIniValue(section, QStringLiteral("Datum-bis"), endDate, damo);
        common::PrivateProfile::WriteIniValue(section, QStringLiteral("Wirtschaftsjahr"),
                                              businessYear, damo);
    }
    ExportBookings(run, businessYear, shortYear);
}

int ExportBookings(CommandRun& run, const QString& businessYear, const QString& shortYear) {
    const auto tmp = startExport(
        run,
        {missingTemporaryFolder(),
         {QStringLiteral("Name der Applikation in der {windir}\\Pendra.ini nicht gefunden"),
          QStringLiteral(
              "Bitte eintragen: [Pendra_Path] und Pendra={Pfad und Name der Applikation}")}},
        QStringLiteral("FIBU-BW."));
    if (!tmp) {
        return 0;
    }
    const auto period = openPeriod(run, businessYear, shortYear);
    if (!period) {
        return 0;
    }
    const QStringList accounts = bankAccounts();
    if (!accountsUsableInFileNames(run, accounts)) {
        return 0;
    }
    int total = 0;
    for (const QString& account : accounts) {
        total += exportBankAccount(run, *tmp, *period, account);
    }
    for (const OtherCategory& category : kOtherCategories) {
        total += exportOtherCategory(run, *tmp, *period, category);
    }
    showBookingsTotal(run, total);
    return total;
}

}  // namespace pendra::transfer::CreateQuery
