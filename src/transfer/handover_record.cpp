/*
 * Keeps the rows of pendra_uebergabe. Each row is keyed by the workstation's host name, its
 * canonical temporary folder and the file name, and every statement is built as text with quoted
 * literals. recordMarked replaces a file's row, and markedSize and forget read and remove it.
 * recordedFiles lists this folder's files by name prefix, and waitingElsewhere lists the rows of
 * every other workstation or folder.
 */
#include "transfer/handover_record.h"

#include "transfer/database_lock.h"
#include "transfer/settings_lookup.h"

#include <QSysInfo>

#include <vector>

namespace pendra::transfer::handover_record {

namespace {

// Doubles each single quote inside the text, so it's becomes 'it''s'.
QString literal(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The leading space lets it follow a table name directly.
QString whereFile(const FileKey& key) {
    return QStringLiteral(" where arbeitsplatz = %1 and ordner = %2 and datei = %3")
        .arg(literal(key.workstation), literal(key.folder), literal(key.file));
}

QString text(const Cell& cell) {
    return QString::fromStdString(cell.bytes);
}

}  // namespace

// A baseName of EXTF gives the file EXTF.txt. A caller that needs only workstation and folder
// passes an empty name.
FileKey keyOf(const QString& tmp, const QString& baseName) {
    return {QSysInfo::machineHostName(), canonicalFolder(tmp), baseName + QStringLiteral(".txt")};
}

// "if not exists" lets every run call this without a check first.
void createTable(odbc::Connection& connection) {
    connection.execute(QStringLiteral(
        "create table if not exists pendra_uebergabe (arbeitsplatz varchar(255) not null, "
        "ordner varchar(1000) not null, datei varchar(255) not null, groesse bigint not null, "
        "saetze integer not null)"));
}

void recordMarked(odbc::Connection& connection, const FileKey& key, qint64 size, int records) {
    // Deleting first keeps this function from leaving two rows for one key.
    forget(connection, key);
    connection.execute(
        QStringLiteral("insert into pendra_uebergabe (arbeitsplatz, ordner, datei, groesse, "
                       "saetze) values (%1, %2, %3, %4, %5)")
            .arg(literal(key.workstation), literal(key.folder), literal(key.file))
            .arg(size)
            .arg(records));
}

// No row or NULL gives nothing. Text that is not a number would convert to 0.
std::optional<qint64> markedSize(odbc::Connection& connection, const FileKey& key) {
    const QString size = singleValue(
        connection, QStringLiteral("select groesse from pendra_uebergabe") + whereFile(key));
    if (size.isEmpty()) {
        return std::nullopt;
    }
    return size.toLongLong();
}

void forget(odbc::Connection& connection, const FileKey& key) {
    connection.execute(QStringLiteral("delete from pendra_uebergabe") + whereFile(key));
}

QList<FileKey> recordedFiles(odbc::Connection& connection, const FileKey& folder,
                             const QString& prefix) {
    // The prefix is matched in C++ below, case-sensitively, not in the SQL.
    odbc::Query query = connection.query(
        QStringLiteral("select datei from pendra_uebergabe where arbeitsplatz = %1 and ordner = %2")
            .arg(literal(folder.workstation), literal(folder.folder)));
    QList<FileKey> files;
    std::vector<Cell> row;
    while (query.next(1, row)) {
        if (text(row[0]).startsWith(prefix)) {
            files.append({folder.workstation, folder.folder, text(row[0])});
        }
    }
    return files;
}

QList<Waiting> waitingElsewhere(odbc::Connection& connection, const FileKey& own) {
    // Excludes only rows that match both the workstation and the folder. The order keeps the list
    // stable from message to message.
    odbc::Query query = connection.query(
        QStringLiteral("select arbeitsplatz, ordner, datei, saetze from pendra_uebergabe where "
                       "not (arbeitsplatz = %1 and ordner = %2) order by arbeitsplatz, ordner, "
                       "datei")
            .arg(literal(own.workstation), literal(own.folder)));
    QList<Waiting> waiting;
    std::vector<Cell> row;
    while (query.next(4, row)) {
        // The row count arrives as text and becomes an int here.
        waiting.append({{text(row[0]), text(row[1]), text(row[2])}, text(row[3]).toInt()});
    }
    return waiting;
}

}  // namespace pendra::transfer::handover_record
