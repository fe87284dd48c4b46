/*
 * Finds a command in kCommands by its batch word or by a menu entry's object name, and holds the
 * functions these commands run. bookingsCommand reads the export period from the database and
 * stops the run when a part is missing or a year is not a whole number. It then passes the start
 * and end texts, each formed by the day text followed by the business year, to the booking export.
 * The master data and account label commands call their exports and discard the counts they
 * return.
 */
#include "transfer/commands.h"

#include "transfer/CreateQuery.h"
#include "transfer/DBConnect.h"
#include "transfer/settings_lookup.h"
#include "transfer/text_checks.h"

#include <QStringList>

#include <algorithm>

namespace pendra::transfer {

namespace {

// Compares the named field of each entry in order, case-sensitively, so the first match wins when
// two entries share a text.
const Command* commandWhere(const char* Command::*field, QStringView text) {
    const auto found = std::find_if(kCommands.begin(), kCommands.end(), [&](const Command& c) {
        return text == QLatin1StringView(c.*field);
    });
    return found == kCommands.end() ? nullptr : &*found;
}

}  // namespace

const Command* commandOfBatchWord(QStringView word) {
    return commandWhere(&Command::batchWord, word);
}

const Command* commandOfMenuEntry(QStringView objectName) {
    return commandWhere(&Command::menuEntry, objectName);
}

void bookingsCommand(CommandRun& run) {
    QString values;
    DBConnect::CollectValues(QStringLiteral("Ausspielzeitraum"), 5, QString(), QStringLiteral(";"),
                             values);
    // Parts 1 to 4 are read, and part 0 is not used. value() gives an empty string for a missing
    // index, so a short result is caught by the completeness check below.
    const QStringList parts = values.split(QLatin1Char(';'));
    const QString businessYear = parts.value(1);
    const QString shortYear = parts.value(2);
    const QString startDay = parts.value(3);
    const QString endDay = parts.value(4);
    if (businessYear.isEmpty() || shortYear.isEmpty() || startDay.isEmpty() || endDay.isEmpty()) {
        stopRun(run, {QStringLiteral("Der Ausspielzeitraum (Wirtschaftsjahr, Jahr, erster und "
                                     "letzter Tag) ist in der Datenbank nicht vollständig "
                                     "eingetragen. Ausspielung ist abgebrochen.")});
        return;
    }
    // Both values go into the database queries as numbers.
    if (!isWholeNumber(businessYear) || !isWholeNumber(shortYear)) {
        stopRun(run, {QStringLiteral("Der Ausspielzeitraum enthält ungültige Werte "
                                     "(Wirtschaftsjahr „%1“, Jahr „%2“); erwartet werden "
                                     "ganze Zahlen. Ausspielung ist abgebrochen.")
                          .arg(businessYear, shortYear)});
        return;
    }
    // The year is appended directly to each day text, with no separator added.
    CreateQuery::RunBookingExport(run, businessYear, shortYear, startDay + businessYear,
                                  endDay + businessYear);
}

void masterDataCommand(CommandRun& run) {
    CreateQuery::ExportMasterData(run);
}

void accountLabelsCommand(CommandRun& run) {
    CreateQuery::ExportAccountLabels(run);
}

}  // namespace pendra::transfer
