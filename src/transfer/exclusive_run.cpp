#include "transfer/exclusive_run.h"

#include "common/failure.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/run_lock.h"
#include "transfer/DBConnect.h"
#include "transfer/database_lock.h"
#include "transfer/handover_record.h"
#include "transfer/settings_lookup.h"
#include "transfer/shared_connection.h"

#include <QStringList>

namespace pendra::transfer {

namespace {

// The temporary folder as Pendra.ini names it, read without telling the user: the command
// itself reports a missing one.
QString configuredTempFolder() {
    constexpr int kBufferSize = 255;
    return platform::getPrivateProfileString(QStringLiteral("tmp_Path"), QStringLiteral("tmp"),
                                             QString(), kBufferSize, QStringLiteral("Pendra.ini"));
}

// Another workstation's run ended after marking records but before handing their file to
// DATEV; only that workstation has the file. Without this, "Ausspielung ist beendet" would
// let the user believe that DATEV has every marked booking.
void reportWaitingElsewhere(CommandRun& run, odbc::Connection& connection, const QString& tmp) {
    const auto waiting =
        handover_record::waitingElsewhere(connection, handover_record::keyOf(tmp, QString()));
    if (waiting.isEmpty()) {
        return;
    }
    QStringList lines;
    for (const handover_record::Waiting& file : waiting) {
        lines.append(
            QStringLiteral("„%1“ am Arbeitsplatz „%2“ (Temporärverzeichnis „%3“): %4 Sätze")
                .arg(file.key.file, file.key.workstation, platform::nativePath(file.key.folder))
                .arg(file.records));
    }
    run.messages().show(QStringLiteral("Diese Dateien enthalten Sätze, die in der Datenbank als "
                                       "gebucht gekennzeichnet, aber noch nicht an DATEV "
                                       "übergeben sind, weil eine Ausspielung an einem anderen "
                                       "Arbeitsplatz vorher abbrach:\n%1\nSie werden übergeben, "
                                       "sobald dort wieder eine Ausspielung läuft; bis dahin "
                                       "fehlen sie in DATEV.")
                            .arg(lines.join(QLatin1Char('\n'))),
                        {}, ui::Icon::Warning);
}

}  // namespace

void runExclusively(CommandRun& run, void (*command)(CommandRun&)) {
    const QString tmp = configuredTempFolder();
    if (tmp.isEmpty()) {
        const SharedConnection shared;
        command(run);  // stops at its check of the folder, before it writes or marks anything
        return;
    }
    const QString folder = canonicalFolder(tmp);
    const platform::RunLock lock(QStringLiteral("pendra_transfer:") + folder);
    if (lock.heldElsewhere()) {
        throw Failure(QStringLiteral("Eine andere Ausspielung mit dem Temporärverzeichnis „%1“ "
                                     "läuft bereits. Diese Ausspielung wurde nicht begonnen; "
                                     "es wurde nichts geschrieben oder als gebucht "
                                     "gekennzeichnet. Bitte starten Sie sie erneut, wenn die "
                                     "andere beendet ist.")
                          .arg(platform::nativePath(folder)));
    }
    if (!lock.isHeld()) {
        throw Failure(QStringLiteral("Die Sperre gegen eine zweite gleichzeitige Ausspielung "
                                     "kann nicht gesetzt werden: %1")
                          .arg(lock.error()));
    }
    // The command's database functions share one connection instead of opening one each. The
    // lock lives on it, so that a marking can confirm it, and goes before the run lock does.
    SharedConnection shared;
    const ConnectionUse connection(DBConnect::connectionText());
    DatabaseLock databaseLock(*connection);
    shared.guardMarkings(databaseLock);
    handover_record::createTable(*connection);
    command(run);
    reportWaitingElsewhere(run, *connection, tmp);
    databaseLock.release();
}

}  // namespace pendra::transfer
