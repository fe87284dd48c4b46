#pragma once

#include "platform/run_lock.h"
#include "transfer/odbc.h"

#include <optional>

namespace pendra::transfer {

// Lets one export command at a time work on the books of a database, however many
// workstations share it: the lock lives where every workstation meets, in the database server
// (a PostgreSQL session advisory lock, a MariaDB named lock, both on a connection of its own)
// or beside a SQLite database file. The server or the system releases it when the holder
// dies, so a killed run blocks no later one.
class DatabaseLock {
public:
    // Takes the lock for the object's lifetime. Throws Failure when another run holds it, when
    // it cannot be taken, or when the database offers no such lock.
    explicit DatabaseLock(const QString& connectionText);

private:
    void lockOnServer(const QString& statement);
    void lockBesideFile();
    [[noreturn]] void failHeldElsewhere(const QString& database) const;
    QString singleValue(const QString& statement, int column = 0);

    odbc::Connection connection_;
    std::optional<platform::FileRunLock> file_;
};

}  // namespace pendra::transfer
