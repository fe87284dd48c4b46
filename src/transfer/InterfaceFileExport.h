#pragma once

#include "transfer/CommandRun.h"
#include "transfer/DBConnect.h"
#include "transfer/handover_record.h"
#include "transfer/pending_handover.h"

#include <QString>

#include <functional>

namespace pendra::transfer::CreateQuery {

// One export of a view into an interface file: which rows, how many columns, how joined.
struct ViewExport {
    QString name;
    int columns = 0;
    QString filter;
    QString separator;
    DBConnect::Mode mode = DBConnect::Mode::Append;
};

// The exports of one command into one interface file, and its hand-over to DATEV. Characters
// the file cannot hold are counted over all of them and named to the user once, with the
// total, rather than lost unnoticed. Until the file is handed over, a marker tells a later run
// that it holds marked records, should this run not get that far, and the books record how
// much of it is marked.
class InterfaceFileExport {
public:
    InterfaceFileExport(CommandRun& run, const QString& tmp, const PendingFile& pending);

    const QString& file() const { return file_; }

    // Writes the view's records into the file and marks exactly these as booked, in one
    // transaction: what another program books meanwhile is either in the file and marked, or
    // unmarked and in the next run. Returns how many records were written.
    int addAndMark(const ViewExport& view, const QString& markFilter);

    void reportReplaced() const;

    // Hands the file to DATEV (transfer/pending_handover.h); `betweenPrograms` runs between
    // put_self32.exe and the converter.
    void handOver(const std::function<void()>& betweenPrograms = {});

private:
    int addAndMarkOnce(const ViewExport& view, const QString& markFilter);
    void markBooked(odbc::Connection& connection, const ViewExport& view, int records,
                    const QString& markFilter);

    CommandRun& run_;
    QString tmp_;
    PendingFile pending_;
    QString file_;
    PendingMarker marker_;
    handover_record::FileKey key_;
    int markedRecords_ = 0;
    int replaced_ = 0;
};

}  // namespace pendra::transfer::CreateQuery
