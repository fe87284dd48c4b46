#pragma once

#include "common/failure.h"
#include "transfer/Cell.h"

#include <QByteArray>
#include <QString>

#include "platform/odbc_api.h"

#include <array>
#include <chrono>
#include <memory>
#include <type_traits>
#include <vector>

namespace pendra::transfer::odbc {

// The driver manager's handles, each freed by the deleter of its type.
struct FreeEnvironment {
    void operator()(SQLHENV handle) const noexcept;
};
struct FreeConnection {
    bool connected = false;  // a connected handle is disconnected before it is freed
    void operator()(SQLHDBC handle) const noexcept;
};
struct FreeStatement {
    void operator()(SQLHSTMT handle) const noexcept;
};
using EnvironmentHandle = std::unique_ptr<std::remove_pointer_t<SQLHENV>, FreeEnvironment>;
using ConnectionHandle = std::unique_ptr<std::remove_pointer_t<SQLHDBC>, FreeConnection>;
using StatementHandle = std::unique_ptr<std::remove_pointer_t<SQLHSTMT>, FreeStatement>;

class Query;
class CallGuard;

// What went wrong at the database, as far as the program acts on it.
enum class Fault {
    Other,
    Conflict,        // another session changed what this transaction read: try again
    NoAnswer,        // a call took longer than the time limit
    ConnectionLost,  // the connection broke after it was made
    Unreachable,     // no connection could be made
    LoginRefused,
    NotSetUp,  // the data source or its driver is missing on this machine
};

// A failure of the database: a German sentence that says what happened and what to do,
// then the driver's own text.
class DatabaseFailure : public Failure {
public:
    DatabaseFailure(const QString& message, Fault fault) : Failure(message), fault_(fault) {}
    Fault fault() const { return fault_; }

private:
    Fault fault_;
};

constexpr std::chrono::seconds kDefaultTimeLimit{30};

// One connection to a data source through the ODBC driver manager, closed when it goes.
// Every failure throws DatabaseFailure. Connecting and every call to the driver are limited
// to `timeLimit`: past it the connection is cut off, so that a server that no longer answers
// ends the call with Fault::NoAnswer instead of holding it for good.
class Connection {
public:
    explicit Connection(const QString& connectionText,
                        std::chrono::seconds timeLimit = kDefaultTimeLimit);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement that returns no rows.
    void execute(const QString& statement);
    // Runs a query; the result must be given up before the connection.
    Query query(const QString& statement);

    // The database product as the driver names it: "PostgreSQL", "MariaDB", "SQLite" ...
    const QString& dbmsName() const { return dbmsName_; }

    // A transaction in which what a query read is what a later update of the same rows
    // changes: nobody else writes on SQLite meanwhile, PostgreSQL keeps the snapshot of its
    // first query, MariaDB's reads lock what they read. A conflict with another session throws
    // Fault::Conflict; the caller rolls back and tries again.
    void beginTransaction();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const { return inTransaction_; }
    // What a query that reads rows to be marked in this transaction ends with: MariaDB locks
    // them for the update at once, so that neither an insert nor another session's change
    // comes between, and no lock has to be raised from shared to exclusive later, which
    // deadlocks with every writer waiting meanwhile.
    QString lockingRead() const;

private:
    friend class Query;
    StatementHandle newStatement(const QString& what);
    // The statement as the driver reads it: [names] in the driver's identifier quote.
    QString driverText(const QString& statement) const;
    void prepareSession();
    void setAutocommit(bool on);
    void checkCall(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const QString& what);
    bool onSQLite() const { return dbmsName_ == QLatin1String("SQLite"); }

    EnvironmentHandle environment_;
    std::unique_ptr<CallGuard> guard_;
    ConnectionHandle connection_;
    bool getDataOnBound_ = false;
    QString dbmsName_;
    QChar identifierQuote_;
    bool inTransaction_ = false;
};

// A forward-only, read-only result.
class Query {
public:
    Query(Query&&) noexcept = default;
    Query& operator=(Query&&) noexcept = default;

    int columnCount() const { return static_cast<int>(names_.size()); }
    const QByteArray& name(int column) const { return names_[column]; }
    ValueKind kind(int column) const { return kinds_[column]; }

    // Moves to the next row and reads its first `columns` values into `row`, reusing the
    // cells' buffers. Returns false at the end of the result. Every call reads the same
    // number of columns.
    bool next(int columns, std::vector<Cell>& row);

private:
    // A column bound to a buffer the driver fills at every fetch; a longer value is read
    // again, whole, with SQLGetData.
    struct BoundColumn {
        std::array<char, 256> buffer;
        SQLLEN indicator = 0;
    };

    friend class Connection;
    Query(Connection& connection, StatementHandle statement, QString what, bool getDataOnBound);
    void describeColumns();
    void bindColumns(int columns);
    void takeBound(int column, Cell& cell);
    void readCell(int column, Cell& cell);

    Connection* connection_;
    StatementHandle statement_;
    QString what_;                 // the statement, quoted, for messages
    bool getDataOnBound_ = false;  // the driver reads bound columns with SQLGetData, too
    std::vector<QByteArray> names_;
    std::vector<ValueKind> kinds_;
    std::vector<BoundColumn> bound_;  // never resized once bound: the driver holds addresses
};

}  // namespace pendra::transfer::odbc
