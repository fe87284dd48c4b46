/*
 * Wraps the ODBC driver manager for the transfer program. Connection opens a data source and
 * adjusts the session to the product the driver names. It turns every failing call into a
 * DatabaseFailure whose Fault comes from the SQLSTATE and from the driver's text. Calls that can
 * block run inside a CallGuard::Call on the connection's guard, and checkCall reports
 * Fault::NoAnswer when that guard has cut a call off. Query owns one executed statement: its
 * column names and kinds are read once after execution, and rows come from bound 256-byte buffers
 * where the driver allows it, otherwise through SQLGetData in 4096-byte pieces. Transactions use
 * BEGIN IMMEDIATE, COMMIT and ROLLBACK statements on SQLite, and autocommit switching with
 * SQLEndTran on every other product.
 */
#include "transfer/odbc.h"

#include "common/failure.h"
#include "platform/odbc_text.h"
#include "transfer/call_guard.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace pendra::transfer::odbc {

namespace odbc_text = platform::odbc_text;

namespace {

// The driver's diagnostic records, joined, and the state of the first.
struct Diagnostics {
    QString text;
    QString state;
};

// Reads records 1, 2, ... until diagnosticText stops succeeding, and collapses each text's
// whitespace. For example, the records "A\n\tB" and "C" give "A B; C". With no record at all the
// text is "unbekannter Fehler" and the state stays empty.
Diagnostics diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    Diagnostics result;
    QStringList parts;
    for (SQLSMALLINT record = 1;; ++record) {
        QString text;
        QString state;
        if (!SQL_SUCCEEDED(odbc_text::diagnosticText(handleType, handle, record, &text, &state))) {
            break;
        }
        // The state kept is the first non-empty one, which need not come from record 1.
        if (result.state.isEmpty()) {
            result.state = state;
        }
        // Drivers indent continuation lines with tabs; a message box shows them as they are.
        parts.append(text.simplified());
    }
    result.text =
        parts.isEmpty() ? QStringLiteral("unbekannter Fehler") : parts.join(QLatin1String("; "));
    return result;
}

// Case-insensitive substring test; an empty list gives false.
bool mentions(const QString& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* word) {
        return text.contains(QLatin1String(word), Qt::CaseInsensitive);
    });
}

// The drivers agree on few states, so their texts decide as well.
Fault faultOf(const Diagnostics& diagnostics, bool connecting) {
    // The order of the tests decides overlaps. A state of 28000 whose text also says "could not
    // connect" counts as LoginRefused, and a deadlock text counts as Conflict whether or not the
    // connection was being made.
    const QString& state = diagnostics.state;
    const QString& text = diagnostics.text;
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") ||
        mentions(text, {"could not serialize", "Deadlock found", "Lock wait timeout exceeded"})) {
        return Fault::Conflict;
    }
    // Windows' driver manager says IM002 or IM003, unixODBC's cannot open the library it names.
    if (connecting && (state == QLatin1String("IM002") || state == QLatin1String("IM003") ||
                       mentions(text, {"Can't open lib"}))) {
        return Fault::NotSetUp;
    }
    if (state == QLatin1String("28000") ||
        mentions(text, {"password authentication failed", "Access denied", "no password supplied",
                        "authentication failed"})) {
        return Fault::LoginRefused;
    }
    // The "08" class and the connection texts mean Unreachable during connecting and
    // ConnectionLost afterwards.
    if (state.startsWith(QLatin1String("08")) ||
        mentions(text, {"server closed the connection", "Lost connection", "server has gone away",
                        "no connection to the server", "terminating connection",
                        "Connection refused", "could not connect", "Can't connect"})) {
        return connecting ? Fault::Unreachable : Fault::ConnectionLost;
    }
    return Fault::Other;
}

// The German lead sentence for each fault. For NoAnswer it carries the limit, e.g. 30 seconds with
// kDefaultTimeLimit. Other gets the empty text.
QString leadOf(Fault fault, std::chrono::seconds limit) {
    switch (fault) {
        case Fault::NoAnswer:
            return QStringLiteral(
                       "Die Datenbank antwortet nicht (nach %1 Sekunden abgebrochen). Bitte "
                       "prüfen Sie, ob der Datenbankserver läuft und das Netzwerk verbunden ist, "
                       "und starten Sie die Ausspielung dann erneut; was nicht als gebucht "
                       "gekennzeichnet wurde, wird dabei ausgespielt. Bei einem langsamen Netz "
                       "kann die Wartezeit in der Pendra.ini erhöht werden ([Datenbank] "
                       "Zeitlimit=Sekunden).")
                .arg(limit.count());
        case Fault::ConnectionLost:
            return QStringLiteral(
                "Die Verbindung zur Datenbank ist abgebrochen. Bitte prüfen Sie das Netzwerk "
                "und den Datenbankserver und starten Sie die Ausspielung dann erneut; was nicht "
                "als gebucht gekennzeichnet wurde, wird dabei ausgespielt.");
        case Fault::Unreachable:
            return QStringLiteral(
                "Die Datenbank ist nicht erreichbar. Bitte prüfen Sie, ob der Datenbankserver "
                "läuft, und die Angaben der Datenquelle Pendra_db (Server, Port, Datenbank).");
        case Fault::LoginRefused:
            return QStringLiteral(
                "Anmeldung an der Datenbank abgelehnt. Bitte prüfen Sie Benutzername und "
                "Kennwort in der Datenquelle Pendra_db.");
        case Fault::Conflict:
            return QStringLiteral(
                "Ein anderes Programm hat dieselben Buchungen gleichzeitig geändert.");
        case Fault::NotSetUp:
            return QStringLiteral(
                "Die Datenquelle Pendra_db oder ihr ODBC-Treiber ist auf diesem Rechner nicht "
                "eingerichtet. Bitte installieren Sie Pendra mit dem Setup erneut oder richten "
                "Sie die Datenquelle und ihren Treiber in der ODBC-Verwaltung ein.");
        case Fault::Other:
            break;
    }
    return {};
}

// Other gives "Datenbankfehler bei <what>: <driver text>", and the text is wrapped in a lock
// sentence when it contains "locked". Every other fault gives its lead sentence, a blank line and
// the driver's text. The fault travels with the exception so that callers such as prepareSession
// can tell faults apart.
DatabaseFailure databaseFailure(const QString& what, const Diagnostics& diagnostics, Fault fault,
                                std::chrono::seconds limit) {
    if (fault == Fault::Other) {
        QString detail = diagnostics.text;
        if (detail.contains(QLatin1String("locked"), Qt::CaseInsensitive)) {
            detail = QStringLiteral("Die Datenbank ist von einem anderen Programm gesperrt (%1)")
                         .arg(detail);
        }
        return {QStringLiteral("Datenbankfehler bei %1: %2").arg(what, detail), fault};
    }
    return {leadOf(fault, limit) + QStringLiteral("\n\nMeldung des Datenbanktreibers: ") +
                diagnostics.text,
            fault};
}

// Any type not listed, including character and binary types, is read as Text.
ValueKind kindOf(SQLSMALLINT sqlType) {
    switch (sqlType) {
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_BIT:
            return ValueKind::Integer;
        case SQL_DOUBLE:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            return ValueKind::Decimal;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            return ValueKind::Date;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            return ValueKind::Timestamp;
        default:
            return ValueKind::Text;
    }
}

// Whether SQLGetData may read a column that is bound: only then can a bound buffer that is
// too short be completed.
bool readsBoundColumns(SQLHDBC connection) {
    // A failing SQLGetInfo counts as no support, so Query then reads every value with SQLGetData
    // and binds nothing.
    SQLUINTEGER extensions = 0;
    const SQLRETURN rc =
        SQLGetInfo(connection, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr);
    return SQL_SUCCEEDED(rc) && (extensions & SQL_GD_BOUND) != 0;
}

// The statements write names in square brackets, which no server driver accepts. Outside
// '...' literals they become the driver's identifier quote; a quote inside a name is doubled.
QString withIdentifierQuote(const QString& statement, QChar quote) {
    // Worked example with the quote character ": select [a"b] from [T] where x = '[y]' becomes
    // select "a""b" from "T" where x = '[y]'.
    QString result;
    result.reserve(statement.size());
    bool inLiteral = false;
    bool inName = false;
    for (const QChar c : statement) {
        if (inName) {
            // Only ] ends a name, so an apostrophe inside a name does not start a literal.
            inName = c != u']';
            result += !inName ? QString(quote) : c == quote ? QString(2, quote) : QString(c);
        } else if (!inLiteral && c == u'[') {
            inName = true;
            result += quote;
        } else {
            // Each apostrophe outside a name flips the literal state. An escaped '' inside a
            // literal flips it twice and leaves it unchanged.
            inLiteral = inLiteral != (c == u'\'');
            result += c;
        }
    }
    return result;
}

// Throws a plain Failure, since without an environment handle there are no diagnostics to
// classify.
EnvironmentHandle newEnvironment() {
    SQLHENV handle = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) {
        throw Failure(QStringLiteral("Der ODBC-Treibermanager ist nicht verfügbar."));
    }
    return EnvironmentHandle(handle);
}

}  // namespace

void FreeEnvironment::operator()(SQLHENV handle) const noexcept {
    SQLFreeHandle(SQL_HANDLE_ENV, handle);
}

void FreeConnection::operator()(SQLHDBC handle) const noexcept {
    // Set only after a successful connect, so a handle whose connect failed is freed without
    // SQLDisconnect.
    if (connected) {
        SQLDisconnect(handle);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, handle);
}

void FreeStatement::operator()(SQLHSTMT handle) const noexcept {
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
}

// The members are destroyed in reverse order of declaration, so the connection handle is
// disconnected and freed before the guard and the environment go.
Connection::Connection(const QString& connectionText, std::chrono::seconds timeLimit)
    : environment_(newEnvironment()), guard_(std::make_unique<CallGuard>(timeLimit)) {
    const QString what = QStringLiteral("der Verbindung \"%1\"").arg(connectionText);
    // The ODBC version has to be set on the environment before a connection handle is allocated
    // from it.
    checkCall(SQLSetEnvAttr(environment_.get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, environment_.get(), what);
    SQLHDBC handle = SQL_NULL_HDBC;
    checkCall(SQLAllocHandle(SQL_HANDLE_DBC, environment_.get(), &handle), SQL_HANDLE_ENV,
              environment_.get(), what);
    // Owned at once, so a throw from here on frees the handle; connected is still false, so
    // nothing is disconnected.
    connection_.reset(handle);
    // The driver's login timeout gets the same number of seconds; its result is not checked.
    SQLSetConnectAttr(handle, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeLimit.count())), 0);
    {
        // The guard covers only the connect call itself.
        const CallGuard::Call call(*guard_);
        checkCall(odbc_text::driverConnect(handle, connectionText), SQL_HANDLE_DBC, handle, what);
    }
    // From here on the deleter disconnects, and checkCall classifies failures as after connecting,
    // for example ConnectionLost instead of Unreachable.
    connection_.get_deleter().connected = true;
    guard_->connected();
    getDataOnBound_ = readsBoundColumns(handle);
    dbmsName_ = odbc_text::infoText(handle, SQL_DBMS_NAME);
    // A driver that quotes no names reports a space, which trimming empties, so identifierQuote_
    // stays null. A longer text is also ignored.
    const QString quote = odbc_text::infoText(handle, SQL_IDENTIFIER_QUOTE_CHAR).trimmed();
    if (quote.size() == 1) {
        identifierQuote_ = quote.front();  // stays null where the driver quotes no names
    }
    // Last, because execute rewrites statements with identifierQuote_ and the session settings
    // depend on dbmsName_.
    prepareSession();
}

Connection::~Connection() = default;

void Connection::prepareSession() {
    // Matched on the exact product name; any other product, SQLite among them, gets no session
    // setting.
    if (dbmsName_ == QLatin1String("MariaDB") || dbmsName_ == QLatin1String("MySQL")) {
        // Values spliced into statements are escaped by doubling their apostrophes; a
        // backslash must stay an ordinary character, as on the other databases.
        execute(
            QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')"));
        // A run waits for DATEV's converter and for the user's OK with its connection idle;
        // a server that ended idle sessions would end the run, and its lock with it.
        execute(QStringLiteral("SET SESSION wait_timeout = 86400"));
    } else if (dbmsName_ == QLatin1String("PostgreSQL")) {
        // A transaction's update then sees the snapshot of its first read, no row added since.
        execute(QStringLiteral(
            "SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        // 0 switches the server's ending of idle sessions off.
        execute(QStringLiteral("SET idle_in_transaction_session_timeout = 0"));
        // A setting the server does not know fails as Fault::Other and is ignored. Timeouts and
        // lost connections are still thrown.
        try {
            execute(QStringLiteral("SET idle_session_timeout = 0"));
        } catch (const DatabaseFailure& failure) {
            if (failure.fault() != Fault::Other) {
                throw;  // servers before version 14 know no such setting and end no idle session
            }
        }
    }
}

void Connection::checkCall(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                           const QString& what) {
    // SQL_SUCCEEDED also accepts SQL_SUCCESS_WITH_INFO; its diagnostics are not read.
    if (SQL_SUCCEEDED(rc)) {
        return;
    }
    const Diagnostics found = diagnostics(handleType, handle);
    // A call the guard cut off is NoAnswer whatever the driver says, since the driver's text then
    // only describes the cut.
    const Fault fault = guard_ && guard_->cutOff()
                            ? Fault::NoAnswer
                            : faultOf(found, !connection_.get_deleter().connected);
    throw databaseFailure(what, found, fault, guard_ ? guard_->limit() : kDefaultTimeLimit);
}

QString Connection::driverText(const QString& statement) const {
    // Without a quote character the brackets reach the driver unchanged.
    if (identifierQuote_.isNull()) {
        return statement;
    }
    return withIdentifierQuote(statement, identifierQuote_);
}

// The allocation is not guarded, and the returned handle owns the statement.
StatementHandle Connection::newStatement(const QString& what) {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    checkCall(SQLAllocHandle(SQL_HANDLE_STMT, connection_.get(), &handle), SQL_HANDLE_DBC,
              connection_.get(), what);
    return StatementHandle(handle);
}

void Connection::execute(const QString& statement) {
    const QString what = QStringLiteral("\"%1\"").arg(statement);
    const StatementHandle handle = newStatement(what);
    const CallGuard::Call call(*guard_);
    const SQLRETURN rc = odbc_text::execDirect(handle.get(), driverText(statement));
    // SQL_NO_DATA, which ODBC 3 returns for a searched UPDATE or DELETE that touches no row,
    // counts as success.
    if (rc != SQL_NO_DATA) {
        checkCall(rc, SQL_HANDLE_STMT, handle.get(), what);
    }
}

// The columns are described after execution, outside the guard. The Query keeps a pointer to this
// Connection, which therefore has to outlive it.
Query Connection::query(const QString& statement) {
    const QString what = QStringLiteral("\"%1\"").arg(statement);
    Query result(*this, newStatement(what), what, getDataOnBound_);
    {
        const CallGuard::Call call(*guard_);
        checkCall(odbc_text::execDirect(result.statement_.get(), driverText(statement)),
                  SQL_HANDLE_STMT, result.statement_.get(), what);
    }
    result.describeColumns();
    return result;
}

void Connection::setAutocommit(bool on) {
    const CallGuard::Call call(*guard_);
    checkCall(SQLSetConnectAttr(connection_.get(), SQL_ATTR_AUTOCOMMIT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                    on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                0),
              SQL_HANDLE_DBC, connection_.get(), QStringLiteral("dem Beginn einer Transaktion"));
}

// Only MariaDB or MySQL inside a transaction get " for update"; the leading space lets callers
// append it to a statement. All other cases get the empty text.
QString Connection::lockingRead() const {
    const bool mariaDb =
        dbmsName_ == QLatin1String("MariaDB") || dbmsName_ == QLatin1String("MySQL");
    return mariaDb && inTransaction_ ? QStringLiteral(" for update") : QString();
}

// inTransaction_ becomes true only when the begin succeeded; a throw leaves it false.
void Connection::beginTransaction() {
    if (onSQLite()) {
        // Takes the write lock at once: nobody writes between this run's read and its marking.
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        setAutocommit(false);
    }
    inTransaction_ = true;
}

// On SQLite a failing COMMIT throws before inTransaction_ is cleared. Elsewhere the flag is
// cleared before autocommit is switched back on, so a failure there leaves it false.
void Connection::commit() {
    if (onSQLite()) {
        execute(QStringLiteral("COMMIT"));
        inTransaction_ = false;
        return;
    }
    {
        const CallGuard::Call call(*guard_);
        checkCall(SQLEndTran(SQL_HANDLE_DBC, connection_.get(), SQL_COMMIT), SQL_HANDLE_DBC,
                  connection_.get(), QStringLiteral("dem Abschluss einer Transaktion"));
    }
    inTransaction_ = false;
    setAutocommit(true);
}

void Connection::rollback() noexcept {
    // Cleared first, so the flag is false even when the rollback fails.
    inTransaction_ = false;
    try {
        if (onSQLite()) {
            execute(QStringLiteral("ROLLBACK"));
            return;
        }
        // The return codes of SQLEndTran and SQLSetConnectAttr are ignored here; only SQLite's
        // execute can throw, and that is swallowed.
        const CallGuard::Call call(*guard_);
        SQLEndTran(SQL_HANDLE_DBC, connection_.get(), SQL_ROLLBACK);
        SQLSetConnectAttr(connection_.get(), SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
    } catch (const Failure&) {
        // A broken connection rolls back on the server by itself.
    }
}

Query::Query(Connection& connection, StatementHandle statement, QString what, bool getDataOnBound)
    : connection_(&connection),
      statement_(std::move(statement)),
      what_(std::move(what)),
      getDataOnBound_(getDataOnBound) {}

// names_ and kinds_ are parallel and indexed from 0 for driver column 1.
void Query::describeColumns() {
    SQLSMALLINT columns = 0;
    connection_->checkCall(SQLNumResultCols(statement_.get(), &columns), SQL_HANDLE_STMT,
                           statement_.get(), what_);
    for (SQLUSMALLINT i = 1; i <= columns; ++i) {
        QByteArray name;
        SQLSMALLINT type = 0;
        connection_->checkCall(odbc_text::describeColumn(statement_.get(), i, &name, &type),
                               SQL_HANDLE_STMT, statement_.get(), what_);
        names_.push_back(name);
        kinds_.push_back(kindOf(type));
    }
}

// Bound buffers spare a driver call per value and the clearing of a large buffer the driver
// does at every SQLGetData.
void Query::bindColumns(int columns) {
    // Binds once, on the first next; later calls reuse the buffers. Without SQL_GD_BOUND, bound_
    // stays empty and every value goes through readCell, since an overlong bound value could not
    // be read again.
    if (!getDataOnBound_ || !bound_.empty()) {
        return;
    }
    // Sized before the first SQLBindCol and never again, because the driver keeps the buffers'
    // addresses.
    bound_.resize(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        BoundColumn& column = bound_[static_cast<std::size_t>(i)];
        connection_->checkCall(
            SQLBindCol(statement_.get(), static_cast<SQLUSMALLINT>(i + 1), odbc_text::charType(),
                       column.buffer.data(), static_cast<SQLLEN>(column.buffer.size()),
                       &column.indicator),
            SQL_HANDLE_STMT, statement_.get(), what_);
    }
}

bool Query::next(int columns, std::vector<Cell>& row) {
    bindColumns(columns);
    SQLRETURN rc = SQL_SUCCESS;
    {
        const CallGuard::Call call(*connection_->guard_);
        rc = SQLFetch(statement_.get());
    }
    // At the end of the result the row is left untouched.
    if (rc == SQL_NO_DATA) {
        return false;
    }
    connection_->checkCall(rc, SQL_HANDLE_STMT, statement_.get(), what_);
    // Resizing keeps the cells already there, so their byte buffers are reused.
    row.resize(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        if (bound_.empty()) {
            readCell(i, row[static_cast<std::size_t>(i)]);
        } else {
            takeBound(i, row[static_cast<std::size_t>(i)]);
        }
    }
    return true;
}

void Query::takeBound(int column, Cell& cell) {
    const BoundColumn& bound = bound_[static_cast<std::size_t>(column)];
    // A value that fills the whole buffer was cut, because the terminator needs room. For example,
    // an indicator of 255 is taken as it stands, while 256 or SQL_NO_TOTAL reads the column again
    // through SQLGetData.
    if (bound.indicator == SQL_NO_TOTAL ||
        bound.indicator >= static_cast<SQLLEN>(bound.buffer.size())) {
        readCell(column, cell);
        return;
    }
    // A null value leaves empty bytes with isNull set.
    cell.isNull = bound.indicator == SQL_NULL_DATA;
    if (cell.isNull) {
        cell.bytes.clear();
    } else {
        cell.bytes.clear();
        odbc_text::appendAsUtf8(bound.buffer.data(), static_cast<std::size_t>(bound.indicator),
                                cell.bytes);
    }
}

void Query::readCell(int column, Cell& cell) {
    std::array<char, 4096> buffer;  // no zeroing: the driver fills what it reports
    // The cell may hold a value from the previous row, so both fields are reset.
    cell.bytes.clear();
    cell.isNull = false;
    const auto number = static_cast<SQLUSMALLINT>(column + 1);
    for (;;) {
        SQLLEN indicator = 0;
        // Each call returns the next piece of the column. Example with one-byte units: a 5000-byte
        // value first reports 5000, and 4095 bytes are appended; the next call reports 905, which
        // is appended whole, giving 5000.
        const SQLRETURN rc =
            SQLGetData(statement_.get(), number, odbc_text::charType(), buffer.data(),
                       static_cast<SQLLEN>(buffer.size()), &indicator);
        // SQL_NO_DATA after the last piece ends the read with what was gathered so far.
        if (rc == SQL_NO_DATA) {
            return;
        }
        connection_->checkCall(rc, SQL_HANDLE_STMT, statement_.get(), what_);
        if (indicator == SQL_NULL_DATA) {
            cell.isNull = true;
            return;
        }
        const bool truncated =
            indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(buffer.size());
        // A cut value ends in the terminating null character, which is not part of it.
        const std::size_t chunk =
            truncated ? buffer.size() - odbc_text::unitSize() : static_cast<std::size_t>(indicator);
        odbc_text::appendAsUtf8(buffer.data(), chunk, cell.bytes);
        if (!truncated) {
            return;
        }
    }
}

}  // namespace pendra::transfer::odbc
