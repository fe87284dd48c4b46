// The master data export: new and changed business partners into "OPOS-ST-OBE.txt".
#include "transfer/CreateQuery.h"

#include "transfer/InterfaceFileExport.h"
#include "transfer/export_start.h"

namespace pendra::transfer::CreateQuery {

int ExportMasterData(CommandRun& run) {
    const PendingFile pending{QStringLiteral("OPOS-ST-OBE"), QStringLiteral("OPOS"),
                              QStringLiteral("OPOS-ST-OBE")};
    const auto tmp = startExport(
        run,
        {{QStringLiteral(
             "TMP_Path in der Datei {windir}\\Pendra.ini nicht gefunden. Bitte eintragen")},
         {QStringLiteral("Name der Applikation in der Datei {windir}\\Pendra.ini nicht gefunden. "
                         "Bitte eintragen")}},
        pending.baseName);
    if (!tmp) {
        return 0;
    }
    const QString filter = QStringLiteral(" where BuKz = 0 or AendKen = 2");
    InterfaceFileExport file(run, *tmp, pending);
    const int written = file.addAndMark(
        {QStringLiteral("OPOS-ST-KNE"), 8, filter, QStringLiteral("@"), DBConnect::Mode::NewFile},
        filter);
    file.reportReplaced();
    if (written == 0) {
        run.messages().show(QStringLiteral("Keine neuen Stammdaten vorhanden;"));
        return 0;
    }
    run.messages().show(
        QStringLiteral("Es wurden %1 Stammdaten ausgespielt und als gebucht gekennzeichnet")
            .arg(written));
    file.handOver();
    return written;
}

}  // namespace pendra::transfer::CreateQuery
