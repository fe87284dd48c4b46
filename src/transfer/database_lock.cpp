/*
 * Takes a lock against a second concurrent export on the same database, and picks the kind of lock
 * from the connection's DBMS name: a PostgreSQL session advisory lock, a MariaDB or MySQL named
 * lock, or a lock file beside a SQLite database file. The constructor takes the lock. confirmHeld
 * checks before a marking that the same connection still holds it, and release gives it up at the
 * end. Every failure throws Failure with a German message for the user. singleValue turns each
 * lock query into one text value, and every check here compares that text with "1" or "0".
 */
#include "transfer/database_lock.h"

#include "common/failure.h"
#include "platform/process_start.h"

#include <vector>

namespace pendra::transfer {

namespace {

// The advisory lock's key on PostgreSQL; locks there are per database already.
constexpr const char* kPostgresKey = "508337070";
// Named locks on MariaDB are per server: the database's name keeps two firms' books apart.
constexpr const char* kMariaDbLockName = "concat('pendra_transfer.', database())";

// Both names take the named-lock branch in the constructor, in confirmHeld and in release.
bool onMariaDb(const odbc::Connection& connection) {
    return connection.dbmsName() == QLatin1String("MariaDB") ||
           connection.dbmsName() == QLatin1String("MySQL");
}

// Wraps a cause in the common wording; every refusal except "held elsewhere" uses it.
QString lockFailure(const QString& cause) {
    return QStringLiteral(
               "Die Sperre gegen eine zweite gleichzeitige Ausspielung kann nicht "
               "gesetzt werden: %1")
        .arg(cause);
}

}  // namespace

DatabaseLock::DatabaseLock(odbc::Connection& connection) : connection_(connection) {
    // A converter the run starts must not inherit the lock's connection: the server frees the
    // lock when the connection ends, which is when this process ends, and only then.
    platform::keepOpenFilesFromChildren();
    // Any DBMS name other than the four checked here throws before any lock is taken.
    const QString& dbms = connection_.dbmsName();
    if (dbms == QLatin1String("PostgreSQL")) {
        // The case maps the boolean to 1 or 0, so both server kinds give the same text to
        // lockOnServer. The try form returns at once instead of waiting for a holder.
        lockOnServer(QStringLiteral("select case when pg_try_advisory_lock(%1) then 1 else 0 end")
                         .arg(QLatin1String(kPostgresKey)));
    } else if (onMariaDb(connection_)) {
        // With timeout 0, GET_LOCK returns 1 when taken, 0 when another session holds it, and NULL
        // on error.
        lockOnServer(QStringLiteral("select GET_LOCK(%1, 0)").arg(QLatin1String(kMariaDbLockName)));
    } else if (dbms == QLatin1String("SQLite")) {
        lockBesideFile();
    } else {
        throw Failure(lockFailure(
            QStringLiteral("Die Datenbank „%1“ kennt keine solche Sperre; unterstützt werden "
                           "PostgreSQL, MariaDB und SQLite.")
                .arg(dbms)));
    }
}

void DatabaseLock::lockOnServer(const QString& statement) {
    // A NULL result arrives as empty text. It is neither "0" nor "1", so it ends at the refusal
    // below.
    const QString taken = singleValue(connection_, statement);
    if (taken == QLatin1String("0")) {
        // Asks the server for the database's name for the message, which reads like "books
        // (MariaDB)". failHeldElsewhere never returns, so the check below sees only results other
        // than "0".
        failHeldElsewhere(
            singleValue(connection_, connection_.dbmsName() == QLatin1String("PostgreSQL")
                                         ? QStringLiteral("select current_database()")
                                         : QStringLiteral("select database()")) +
            QStringLiteral(" (") + connection_.dbmsName() + QLatin1Char(')'));
    }
    if (taken != QLatin1String("1")) {
        throw Failure(lockFailure(QStringLiteral("Der Datenbankserver verweigert sie.")));
    }
}

// The lock file sits beside the database, so that it is seen wherever the database is.
void DatabaseLock::lockBesideFile() {
    const QString database = singleValue(connection_, QStringLiteral("pragma database_list"), 2);
    if (database.isEmpty()) {
        return;  // a database in memory is seen by this process alone
    }
    // For a database at /data/books.db the lock file is /data/books.db-pendra-lock.
    file_.emplace(database + QStringLiteral("-pendra-lock"));
    // Being held by another run gives the concurrency message. Any other reason the lock is not
    // held reports the lock's own error text.
    if (file_->heldElsewhere()) {
        failHeldElsewhere(database);
    }
    if (!file_->isHeld()) {
        throw Failure(lockFailure(file_->error()));
    }
}

// Always throws. The message tells the user that nothing was written or marked.
void DatabaseLock::failHeldElsewhere(const QString& database) const {
    throw Failure(QStringLiteral("Eine andere Ausspielung auf der Datenbank „%1“ läuft bereits, "
                                 "womöglich an einem anderen Arbeitsplatz. Diese Ausspielung "
                                 "wurde nicht begonnen; es wurde nichts geschrieben oder als "
                                 "gebucht gekennzeichnet. Bitte starten Sie sie erneut, wenn "
                                 "die andere beendet ist.")
                      .arg(database));
}

void DatabaseLock::confirmHeld(odbc::Connection& connection) const {
    // SQLite keeps this "1", so for it only the connection identity is checked.
    QString held = QStringLiteral("1");
    if (connection.dbmsName() == QLatin1String("PostgreSQL")) {
        // A reconnected session has a new backend pid, so the count is 0 and the check fails.
        held = singleValue(connection, QStringLiteral("select count(*) from pg_locks where "
                                                      "locktype = 'advisory' and granted and "
                                                      "pid = pg_backend_pid() and objid = %1")
                                           .arg(QLatin1String(kPostgresKey)));
    } else if (onMariaDb(connection)) {
        // IS_USED_LOCK gives the holder's connection id or NULL. The comparison then yields 1, 0
        // or NULL, and NULL arrives as empty text.
        held = singleValue(connection, QStringLiteral("select IS_USED_LOCK(%1) = CONNECTION_ID()")
                                           .arg(QLatin1String(kMariaDbLockName)));
    }
    // Also rejects any connection other than the one the lock was taken on, compared by address.
    if (held != QLatin1String("1") || &connection != &connection_) {
        throw Failure(QStringLiteral(
            "Die Sperre gegen eine zweite gleichzeitige Ausspielung auf dieser Datenbank ist "
            "verloren gegangen (die Verbindung zum Datenbankserver wurde unterbrochen). Damit "
            "keine Buchung doppelt an DATEV geht, wurde ab hier nichts mehr als gebucht "
            "gekennzeichnet. Bitte starten Sie die Ausspielung erneut."));
    }
}

// The unlock results are not checked. For the server kinds file_ is empty, so resetting it does
// nothing.
void DatabaseLock::release() {
    if (connection_.dbmsName() == QLatin1String("PostgreSQL")) {
        singleValue(
            connection_,
            QStringLiteral("select pg_advisory_unlock(%1)").arg(QLatin1String(kPostgresKey)));
    } else if (onMariaDb(connection_)) {
        singleValue(connection_,
                    QStringLiteral("select RELEASE_LOCK(%1)").arg(QLatin1String(kMariaDbLockName)));
    }
    file_.reset();
}

// Reads only the first row and asks for column + 1 columns, so the last cell is the wanted one;
// column 2 gives the third column. A NULL, a missing row and a real empty text all return empty.
QString singleValue(odbc::Connection& connection, const QString& statement, int column) {
    odbc::Query query = connection.query(statement);
    std::vector<Cell> row;
    if (!query.next(column + 1, row) || row.back().isNull) {
        return {};
    }
    return QString::fromStdString(row.back().bytes);
}

}  // namespace pendra::transfer
