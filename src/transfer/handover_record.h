#pragma once

#include "transfer/odbc.h"

#include <QList>
#include <QString>

#include <optional>

// A table of the transfer program's own in the books, "pendra_uebergabe": one row for each
// interface file whose records are marked booked but that has not yet gone to DATEV, written in
// the same transaction as the marks. It tells a later run exactly how much of the file is
// marked, however the last one ended, and tells every workstation of another's files still
// waiting in that workstation's temporary folder.
namespace pendra::transfer::handover_record {

// An interface file: the workstation, its temporary folder, the file's name.
struct FileKey {
    QString workstation;
    QString folder;
    QString file;
};

// The key of the file `baseName` + ".txt" in the temporary folder of this workstation.
FileKey keyOf(const QString& tmp, const QString& baseName);

void createTable(odbc::Connection& connection);

// Within the marking's transaction: the file now holds `size` bytes of marked records, the
// `records` records not yet handed over among them.
void recordMarked(odbc::Connection& connection, const FileKey& key, qint64 size, int records);

// How many bytes of the file are marked; nothing when no row is recorded.
std::optional<qint64> markedSize(odbc::Connection& connection, const FileKey& key);

// The file went to DATEV, or never held marked records.
void forget(odbc::Connection& connection, const FileKey& key);

// The rows of this workstation's temporary folder whose file names begin with `prefix`.
QList<FileKey> recordedFiles(odbc::Connection& connection, const FileKey& folder,
                             const QString& prefix);

struct Waiting {
    FileKey key;
    int records = 0;
};

// The files of other workstations, or other temporary folders, still to be handed over.
QList<Waiting> waitingElsewhere(odbc::Connection& connection, const FileKey& own);

}  // namespace pendra::transfer::handover_record
