// The account label export: new and corrected account labels into "FIBU-ST-OBE.txt".
#include "transfer/CreateQuery.h"

#include "transfer/InterfaceFileExport.h"
#include "transfer/export_start.h"
#include "transfer/personal_accounts.h"
#include "transfer/settings_lookup.h"

namespace pendra::transfer::CreateQuery {

// Returns the number of records written, summed over both views; 0 when the export could not start
// or found nothing, and then the file is not handed over.
int ExportAccountLabels(CommandRun& run) {
    const PendingFile pending{QStringLiteral("FIBU-ST-OBE"), QStringLiteral("FBOP"),
                              QStringLiteral("FIBU-ST-OBE")};
    const auto tmp = startExport(
        run,
        {missingTemporaryFolder(),
         {QStringLiteral(
              "Path und Name der Applikation in der {windir}\\Pendra.ini nicht gefunden"),
          QStringLiteral(
              "Bitte eintragen: [Pendra_Path] und Pendra={Pfad und Name der Applikation}")}},
        pending.baseName);
    if (!tmp) {
        return 0;
    }
    InterfaceFileExport file(run, *tmp, pending);
    // The same filter text selects the records to write and the records to mark.
    const QString filter = QStringLiteral(" where BuKz = 0 or KorrKz > 0");
    const QString separator = QStringLiteral(";");
    // Only this first view opens the file with NewFile; the second view appends, so the two calls
    // must stay in this order.
    const int first = file.addAndMark(
        {QStringLiteral("FIBU-ST-KNE"), 2, filter, separator, DBConnect::Mode::NewFile}, filter);
    const int total = first + file.addAndMark({QStringLiteral("FIBU-ST-KREDIT"), 2, filter,
                                               separator, DBConnect::Mode::Append},
                                              filter);
    // Runs before the zero check, so it also happens when no records were found.
    file.reportReplaced();
    if (total == 0) {
        // "neunen" is the message as users know it; keep it.
        run.messages().show(QStringLiteral("Keine neunen Kontenbeschriftungen vorhanden;"));
        return 0;
    }
    // The lines come from the written file and from the Damo ini of the DATEV folder.
    run.messages().show(accountLabelsMessage(
        total, personalAccountLines(file.file(), damoIniFile(datevProgramFolder(run)))));
    // Reached only when at least one record was written.
    file.handOver();
    return total;
}

}  // namespace pendra::transfer::CreateQuery
