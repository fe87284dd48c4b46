/*
 * Writes the views of one command into one interface file and marks what was written, retrying up
 * to five times when the database reports a conflict. addAndMark repeats addAndMarkOnce, which
 * exports and marks on a single shared connection inside one transaction. markBooked informs the
 * pending marker and the books before the marking. The counts of replaced characters and marked
 * records add up over all views of the file for reportReplaced and the books.
 */
#include "transfer/InterfaceFileExport.h"

#include "platform/paths.h"
#include "transfer/shared_connection.h"

#include <QFile>
#include <QFileInfo>

namespace pendra::transfer::CreateQuery {

namespace {

// Conflicts with the accounting application's own writes are rare and short.
constexpr int kAttempts = 5;

}  // namespace

InterfaceFileExport::InterfaceFileExport(CommandRun& run, const QString& tmp,
                                         const PendingFile& pending)
    : run_(run),
      tmp_(tmp),
      pending_(pending),
      file_(platform::joinPath(tmp, pending.baseName + QStringLiteral(".txt"))),
      marker_(tmp, pending),
      key_(handover_record::keyOf(tmp, pending.baseName)) {}

int InterfaceFileExport::addAndMark(const ViewExport& view, const QString& markFilter) {
    for (int attempt = 1;; ++attempt) {
        // Taken before each attempt. A fresh file starts at 0 because ExportRecords empties it
        // first.
        const qint64 before = view.mode == DBConnect::Mode::NewFile ? 0 : QFileInfo(file_).size();
        const int replacedBefore = replaced_;
        try {
            return addAndMarkOnce(view, markFilter);
        } catch (const odbc::DatabaseFailure& failure) {
            // Only a conflict is retried. On the fifth attempt a conflict, like any other failure,
            // goes to the caller.
            if (failure.fault() != odbc::Fault::Conflict || attempt == kAttempts) {
                throw;
            }
            // Lines of a marking that did not happen leave the file again.
            QFile(platform::resolvePath(file_)).resize(before);
            replaced_ = replacedBefore;
        }
    }
}

void InterfaceFileExport::reportReplaced() const {
    if (replaced_ > 0) {
        run_.messages().show(QStringLiteral("In der Datei „%1“ wurden %2 Zeichen, die der "
                                            "DATEV-Zeichensatz (Windows-1252) nicht kennt, "
                                            "durch „?“ ersetzt.")
                                 .arg(file_)
                                 .arg(replaced_),
                             {}, ui::Icon::Warning);
    }
}

void InterfaceFileExport::handOver(const std::function<void()>& betweenPrograms) {
    transfer::handOver(run_, tmp_, pending_, betweenPrograms);
}

// The transaction needs the export and the marking on one connection, also outside a command.
int InterfaceFileExport::addAndMarkOnce(const ViewExport& view, const QString& markFilter) {
    // Lends one connection to both ExportRecords and MarkBooked below, so MarkBooked finds a
    // transaction open and joins it instead of opening its own.
    const SharedConnection scope;
    const ConnectionUse connection(DBConnect::connectionText());
    Transaction transaction(*connection);
    const auto result = DBConnect::ExportRecords(view.name, file_, view.columns, view.filter,
                                                 view.separator, view.mode, run_.progress());
    replaced_ += result.replacedCharacters;
    if (result.records > 0) {
        markBooked(*connection, view, result.records, markFilter);
    }
    transaction.commit();
    // The counters move only after the commit, so an attempt that is retried never counts its
    // records twice.
    if (result.records > 0) {
        marker_.afterMarking();
        markedRecords_ += result.records;
        run_.noteMarked(result.records);
    }
    return result.records;
}

// The marker knows of the marking first; the books record it with the marks.
void InterfaceFileExport::markBooked(odbc::Connection& connection, const ViewExport& view,
                                     int records, const QString& markFilter) {
    // Measured after the export, so the size covers every line being marked.
    const qint64 size = QFileInfo(file_).size();
    marker_.beforeMarking(size, {records, view.name, view.filter, markFilter});
    DBConnect::MarkBooked(view.name, markFilter);
    // The total includes this view's records, because markedRecords_ is raised only after the
    // commit.
    handover_record::recordMarked(connection, key_, size, markedRecords_ + records);
}

}  // namespace pendra::transfer::CreateQuery
