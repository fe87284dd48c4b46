/*
 * Moves rows between the Pendra database and DATEV interface files over ODBC. Every operation
 * selects from a bracketed view through openView, which refuses a view with fewer columns than the
 * caller reads. ExportRecords streams rows through InterfaceLineFormat into an InterfaceFile and
 * syncs it, MarkBooked then flags rows as transferred, and CollectValues and LookupValue read
 * values back as text. Each operation takes its connection through ConnectionUse, so a connection
 * lent by a SharedConnection lets an export and its marking share one transaction.
 */
#include "transfer/DBConnect.h"

#include "common/FileFkt.h"
#include "common/Registry.h"
#include "common/failure.h"
#include "common/product_key_path.h"
#include "platform/codepage.h"
#include "platform/file_sync.h"
#include "platform/paths.h"
#include "platform/system_error_text.h"
#include "transfer/InterfaceLineFormat.h"
#include "transfer/odbc.h"
#include "transfer/shared_connection.h"
#include "transfer/value_text.h"

#include <QFile>

#include <optional>

namespace pendra::transfer::DBConnect {

namespace {

// The filter is appended as it stands, so it must begin with its own blank: view "X" and filter "
// where a = 1" give "select * from [X] where a = 1".
QString selectText(const QString& view, const QString& filter) {
    return QStringLiteral("select * from [") + view + QLatin1Char(']') + filter;
}

odbc::Query openView(odbc::Connection& connection, const QString& view, const QString& filter,
                     int columnCount) {
    // The connection's locking-read text goes after the filter, at the very end of the statement.
    odbc::Query query = connection.query(selectText(view, filter) + connection.lockingRead());
    // Extra columns are allowed and simply not read; only fewer columns than the caller reads
    // throw, and they throw before any row is fetched.
    if (query.columnCount() < columnCount) {
        throw Failure(QStringLiteral("Die Sicht \"%1\" hat nur %2 Spalten; gelesen werden %3.")
                          .arg(view)
                          .arg(query.columnCount())
                          .arg(columnCount));
    }
    return query;
}

std::string textOf(const odbc::Query& query, int column, const Cell& cell) {
    std::string text;
    // The column's kind decides how the raw bytes read as text, the same rule the interface lines
    // use for their values.
    value_text::append(query.kind(column), cell.bytes, text);
    return text;
}

// A value of a list whose values are told apart by the separator: one that holds the
// separator would move every later value to another place in the list.
QString valueForList(const QString& view, const odbc::Query& query, int column, const Cell& cell,
                     const QString& separator) {
    QString value = QString::fromStdString(textOf(query, column, cell));
    // With an empty separator there is nothing that could shift, so no value is checked.
    if (!separator.isEmpty() && value.contains(separator)) {
        throw Failure(QStringLiteral("Der Wert \"%1\" in Spalte %2 der Sicht \"%3\" enthält das "
                                     "Trennzeichen \"%4\" und kann nicht gelesen werden.")
                          .arg(value, QString::fromUtf8(query.name(column)), view, separator));
    }
    return value;
}

std::vector<InterfaceLineFormat::Column> columnsOf(const odbc::Query& query, int columnCount) {
    std::vector<InterfaceLineFormat::Column> columns;
    for (int i = 0; i < columnCount; ++i) {
        columns.push_back({query.name(i), query.kind(i)});
    }
    return columns;
}

// The interface file, opened at its first line and kept open for the whole call. Lines go
// through the file's buffer: a system call per line would cost more than the driver, and no
// record is marked before sync() has put every line on disk. Lines buffered when a failure
// ends the call are written when the file closes.
class InterfaceFile {
public:
    // The file is not opened here. When no row comes, the call leaves the file as it was: created
    // empty in Mode::NewFile, untouched in Mode::Append.
    explicit InterfaceFile(const QString& path) : file_(platform::resolvePath(path)) {}

    // `line` ends with its CR LF.
    void writeLine(const QByteArray& line) {
        // Opened in append mode on the first line. Mode::NewFile therefore relies on ExportRecords
        // having emptied the file first, and Mode::Append keeps the lines already there.
        if (!file_.isOpen() && !file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            fail();
        }
        if (file_.write(line) != line.size()) {
            fail();
        }
    }

    void sync() {
        // No line written means there is nothing to flush or sync.
        if (!file_.isOpen()) {
            return;
        }
        if (!file_.flush()) {
            fail();
        }
        // flush() only hands the buffer to the system; syncToDisk returns a non-empty cause when
        // the data cannot be forced onto the disk.
        if (const QString cause = platform::syncToDisk(file_); !cause.isEmpty()) {
            fail(cause);
        }
    }

private:
    [[noreturn]] void fail(const QString& cause = {}) {
        // A write cut short by a full disk leaves no cause; writing the rest meets it.
        if (cause.isEmpty() && file_.isOpen()) {
            file_.flush();
        }
        throw Failure(
            QStringLiteral("In die Datei \"%1\" kann nicht geschrieben werden: %2")
                .arg(file_.fileName(),
                     platform::germanSystemError(cause.isEmpty() ? file_.errorString() : cause)));
    }

    QFile file_;
};

}  // namespace

ExportResult ExportRecords(const QString& view, const QString& filePath, int columnCount,
                           const QString& filter, const QString& separator, Mode mode,
                           const std::function<void(int)>& progress) {
    // The file is emptied before the connection opens, so in this mode a failing query still
    // leaves an empty file behind.
    if (mode == Mode::NewFile) {
        common::FileFkt::CreateEmptyTextFile(filePath);
    }
    // Read once per call from the registry value WKen under the product key, and used for the
    // currency column of every line.
    const std::string currency =
        common::Registry::ReadRegValue(common::productKey(), QStringLiteral("WKen")).toStdString();

    const ConnectionUse connection(connectionText());
    odbc::Query query = openView(*connection, view, filter, columnCount);
    InterfaceLineFormat lines(view, columnsOf(query, columnCount), separator.toStdString(),
                              currency);
    InterfaceFile file(filePath);
    ExportResult result;
    std::vector<Cell> row;
    QByteArray line;
    while (query.next(columnCount, row)) {
        // The buffer is reused for every row: resize(0) keeps its capacity for the next line.
        line.resize(0);
        // The UTF-8 line is converted to Windows-1252, and the characters that had to be replaced
        // are added up over the whole file.
        result.replacedCharacters += platform::appendUtf8AsAnsi(lines.format(row), line);
        line.append("\r\n", 2);
        file.writeLine(line);
        ++result.records;
        if (progress) {
            progress(result.records);
        }
    }
    // Reached only after the last row. A failure while reading or formatting throws before this
    // point, so the caller never goes on to mark the rows.
    file.sync();
    return result;
}

void MarkBooked(const QString& view, const QString& filter) {
    const QString bracketed = QLatin1Char('[') + view + QLatin1Char(']');
    QStringList statements;
    // The view name picks the flag columns and their values. Any other view gets the booking
    // statements on Bu_kz and KorrKz.
    if (view == QLatin1String("Datev_Kreditor")) {
        statements = {
            QStringLiteral("update ") + bracketed + QStringLiteral(" set Bu_kz_kr = 'B' ") + filter,
            QStringLiteral("update ") + bracketed + QStringLiteral(" set KorrKz = 0 ") + filter};
    } else if (view == QLatin1String("OPOS-ST-KNE")) {
        statements = {
            QStringLiteral("update ") + bracketed + QStringLiteral(" set AendKen = 0 ") + filter,
            QStringLiteral("update ") + bracketed + QStringLiteral(" set BuKz = 9 ") + filter};
    } else if (view == QLatin1String("FIBU-ST-KNE") || view == QLatin1String("FIBU-ST-KREDIT")) {
        statements = {QStringLiteral("update ") + bracketed + QStringLiteral(" set BuKz = '9' ") +
                      filter};
    } else {
        statements = {
            QStringLiteral("update ") + view + QStringLiteral(" set Bu_kz = 'B' ") + filter,
            QStringLiteral("update ") + bracketed + QStringLiteral(" set KorrKz = 0 ") + filter};
    }
    const ConnectionUse connection(connectionText());
    // Checked before any statement runs, on the same connection the statements will use.
    confirmMarkingAllowed(*connection);
    // Both statements or neither: a correction marked but not cleared would go out again.
    std::optional<Transaction> own;
    // An open transaction of the caller is joined and left for the caller to commit. Otherwise the
    // marking gets its own transaction, committed only after every statement has run.
    if (!connection->inTransaction()) {
        own.emplace(*connection);
    }
    for (const QString& statement : statements) {
        connection->execute(statement);
    }
    if (own) {
        own->commit();
    }
}

int CollectValues(const QString& view, int columnCount, const QString& filter,
                  const QString& separator, QString& result) {
    // Cleared first, so a failure leaves only the values collected before it.
    result.clear();
    const ConnectionUse connection(connectionText());
    odbc::Query query = openView(*connection, view, filter, columnCount);
    int rows = 0;
    std::vector<Cell> row;
    while (query.next(columnCount, row)) {
        // A row is counted even when none of its values is kept.
        ++rows;
        for (int i = 0; i < columnCount; ++i) {
            const Cell& cell = row[static_cast<std::size_t>(i)];
            // Empty cells and a single blank are skipped. Each kept value is followed by the
            // separator, so "A" and "B" with ";" give "A;B;".
            if (cell.actualSize() >= 1 && cell.bytes != " ") {
                result += valueForList(view, query, i, cell, separator) + separator;
            }
        }
    }
    return rows;
}

void LookupValue(const QString& view, int columnCount, const QString& filter, const QString& column,
                 QString& result) {
    result.clear();
    // Column names compare as exact bytes, so their case must match.
    const QByteArray wanted = column.toUtf8();
    const ConnectionUse connection(connectionText());
    odbc::Query query = openView(*connection, view, filter, columnCount);
    std::vector<Cell> row;
    while (query.next(columnCount, row)) {
        for (int i = 0; i < columnCount; ++i) {
            const Cell& cell = row[static_cast<std::size_t>(i)];
            // The first row with a non-empty value in that column wins, and the remaining rows are
            // not read. With no such row, the result stays empty.
            if (cell.actualSize() > 0 && query.name(i) == wanted) {
                result = QString::fromStdString(textOf(query, i, cell));
                return;
            }
        }
    }
}

}  // namespace pendra::transfer::DBConnect
