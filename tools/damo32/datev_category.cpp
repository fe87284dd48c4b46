/*
 * Builds the DATEV-Format header line and defines the three categories an interface file can map
 * to. categoryOf hands out long-lived Category objects holding column headings, header-tail
 * quoting and a record function. headerLine joins 14 fixed fields, 8 batch fields and the
 * category's 9 tail fields into 31 semicolon-separated fields. headerProblems lists the settings
 * that make that header unusable, and convertRecords uses that list to refuse every record.
 */
#include "tools/damo32/datev_category.h"

#include "tools/damo32/booking_record.h"
#include "tools/damo32/datev_columns.h"
#include "tools/damo32/master_data_records.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace pendra::tools::damo {

namespace {

// Written as field 2 of every header, whatever the category.
constexpr int kHeaderVersion = 700;

// Doubles each embedded quote and wraps the text, so a"b becomes "a""b" and an empty string
// becomes two quotes.
QString quoted(const QString& text) {
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Eight digits, year first, with no separators; an invalid QDate gives an empty string.
QString dateField(const QDate& date) {
    return date.toString(u"yyyyMMdd");
}

// Batch name: the interface file's name, which tells bank account or category.
QString batchName(const RunSettings& settings) {
    // Cut to its first 30 characters; the folder part of the input path never appears.
    return QFileInfo(settings.input).fileName().left(30);
}

// Fields 15 to 22: period, batch name, dictation code, booking type, accounting purpose,
// "festgeschrieben" and currency; master data leave them empty.
QStringList batchFields(const Category& category, const RunSettings& settings) {
    // Both branches return eight fields, so the header always has the same field count; empty text
    // fields are quoted, empty number fields bare.
    const QString none;
    if (!category.transactions) {
        return {none, none, quoted(none), quoted(none), none, none, none, quoted(none)};
    }
    // Not "festgeschrieben": the adviser checks the batch first.
    return {dateField(settings.periodFrom),
            dateField(settings.periodTo),
            quoted(batchName(settings)),
            quoted(none),
            QStringLiteral("1"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            quoted(QStringLiteral("EUR"))};
}

// Fields 23 to 31 are empty; DATEV's example of the account labels quotes other ones of them
// than the examples of bookings and master data.
QStringList headerTail(bool labels) {
    const QString bare;
    const QString quotedEmpty = quoted(bare);
    if (labels) {
        return {bare, quotedEmpty, bare, quotedEmpty, bare, bare, quotedEmpty, quotedEmpty, bare};
    }
    return {bare, quotedEmpty, bare, bare, quotedEmpty, bare, bare, quotedEmpty, quotedEmpty};
}

// The pattern is compiled on each call and matched unanchored, so callers anchor it with ^ and $.
bool matches(const QString& pattern, const QString& value) {
    return QRegularExpression(pattern).match(value).hasMatch();
}

}  // namespace

// The three Category objects are built on the first call and live until exit, so the returned
// pointers never dangle; the name must match exactly, case included.
const Category* categoryOf(const QString& formatName) {
    static const Category bookings{QStringLiteral("Buchungsstapel"),
                                   QStringLiteral("Buchungsstapel"),
                                   21,
                                   13,
                                   true,
                                   bookingColumns(),
                                   headerTail(false),
                                   bookingRecord};
    static const Category partners{QStringLiteral("Debitoren/Kreditoren"),
                                   QStringLiteral("Debitoren-Kreditoren"),
                                   16,
                                   5,
                                   false,
                                   partnerColumns(),
                                   headerTail(false),
                                   partnerRecord};
    static const Category labels{QStringLiteral("Kontenbeschriftungen"),
                                 QStringLiteral("Kontenbeschriftungen"),
                                 20,
                                 3,
                                 false,
                                 accountLabelColumns(),
                                 headerTail(true),
                                 accountLabelRecord};
    if (formatName == QLatin1String("FBOP-BW-OBE")) {
        return &bookings;
    }
    if (formatName == QLatin1String("OPOS-ST-OBE")) {
        return &partners;
    }
    if (formatName == QLatin1String("FIBU-ST-OBE")) {
        return &labels;
    }
    return nullptr;
}

// Fields 1 to 14 are the marker, the header version, the category's numbers and name, and the
// creation time to the millisecond. Then come the adviser and client as given, the business-year
// start taken in createdAt's year, and the account length.
QString headerLine(const Category& category, const RunSettings& settings,
                   const QDateTime& createdAt) {
    const QString none;
    const QStringList head{quoted(QStringLiteral("EXTF")),
                           QString::number(kHeaderVersion),
                           QString::number(category.dataCategory),
                           quoted(category.datevName),
                           QString::number(category.formatVersion),
                           createdAt.toString(u"yyyyMMddHHmmsszzz"),
                           none,
                           quoted(QStringLiteral("RE")),
                           quoted(none),
                           quoted(none),
                           settings.adviser,
                           settings.client,
                           dateField(businessYearStart(settings, createdAt.date().year())),
                           QString::number(settings.accountLength)};
    return (head + batchFields(category, settings) + category.headerTail).join(u';');
}

// Collects every failing setting rather than stopping at the first; an empty list means the header
// may be written. The adviser must be 4 to 7 digits and at least 1001, so "1000" fails while
// "0001001" passes, since toInt ignores leading zeros.
QList<Problem> headerProblems(const Category& category, const RunSettings& settings) {
    QList<Problem> problems;
    if (!matches(QStringLiteral("^\\d{4,7}$"), settings.adviser) ||
        settings.adviser.toInt() < 1001) {
        problems.append({0, QStringLiteral("Berater"), settings.adviser,
                         QStringLiteral("keine Beraternummer von 1001 bis 9999999")});
    }
    // Only digits pass the pattern, so a client such as "00000" is turned down by the lower bound
    // of 1.
    if (!matches(QStringLiteral("^\\d{1,5}$"), settings.client) || settings.client.toInt() < 1) {
        problems.append({0, QStringLiteral("Mandant"), settings.client,
                         QStringLiteral("keine Mandantennummer von 1 bis 99999")});
    }
    if (settings.accountLength < 4 || settings.accountLength > 8) {
        problems.append({0, QStringLiteral("Sachkontenlaenge"),
                         QString::number(settings.accountLength),
                         QStringLiteral("nicht von 4 bis 8")});
    }
    // Only booking runs need a period; one whose start lies after its end is refused like an
    // invalid date.
    if (category.transactions && (!settings.periodFrom.isValid() || !settings.periodTo.isValid() ||
                                  settings.periodFrom > settings.periodTo)) {
        problems.append({0, QStringLiteral("Datum-von/Datum-bis"), QString(),
                         QStringLiteral("kein gültiger Zeitraum")});
    }
    return problems;
}

}  // namespace pendra::tools::damo
