#pragma once

#include "platform/run_lock.h"
#include "transfer/odbc.h"

#include <optional>

namespace pendra::transfer {

// Lets one export command at a time work on the books of a database, however many
// workstations share it: the lock lives where every workstation meets, in the database server
// (a PostgreSQL session advisory lock, a MariaDB named lock, both on the connection the run
// marks on) or beside a SQLite database file. The server or the system releases it when the
// holder dies, so a killed run blocks no later one.
class DatabaseLock {
public:
    // Takes the lock on the connection for the object's lifetime. Throws Failure when another
    // run holds it, when it cannot be taken, or when the database offers no such lock.
    explicit DatabaseLock(odbc::Connection& connection);

    // Throws Failure unless the connection still holds the lock: a server that ended the
    // session, or a driver that connected anew, has let it go, and another run may have
    // taken it.
    void confirmHeld(odbc::Connection& connection) const;

    // Gives the lock up at the run's normal end, before its connection closes: a server frees a
    // lock only once it has ended the session, a moment after, and a command started at once
    // would find it still held.
    void release();

private:
    void lockOnServer(const QString& statement);
    void lockBesideFile();
    [[noreturn]] void failHeldElsewhere(const QString& database) const;

    odbc::Connection& connection_;
    std::optional<platform::FileRunLock> file_;
};

// The value of the first row's column, empty for Null or no row.
QString singleValue(odbc::Connection& connection, const QString& statement, int column = 0);

}  // namespace pendra::transfer
