#pragma once

#include "transfer/odbc.h"

#include <chrono>
#include <optional>

namespace pendra::transfer {

class DatabaseLock;

// While a SharedConnection lives, the database functions of its thread work on one
// connection, opened by the first of them, instead of opening and closing one each: a
// bookings run would otherwise connect several hundred times. Scopes may nest; the outermost
// opens. A command's scope also knows the run's database lock, which every marking confirms.
class SharedConnection {
public:
    SharedConnection();
    ~SharedConnection();
    SharedConnection(const SharedConnection&) = delete;
    SharedConnection& operator=(const SharedConnection&) = delete;

    // The lock the run holds on this connection; markings confirm it first.
    void guardMarkings(const DatabaseLock& lock) { lock_ = &lock; }
    SharedConnection* outer() const { return outer_; }

private:
    friend class ConnectionUse;
    friend void confirmMarkingAllowed(odbc::Connection& connection);
    std::optional<odbc::Connection> connection_;
    const DatabaseLock* lock_ = nullptr;
    SharedConnection* outer_;
};

// The connection one database function works on: the shared one while a scope lives,
// otherwise its own, closed when the function returns.
class ConnectionUse {
public:
    explicit ConnectionUse(const QString& connectionText);
    ConnectionUse(const ConnectionUse&) = delete;
    ConnectionUse& operator=(const ConnectionUse&) = delete;

    odbc::Connection& operator*() const { return *connection_; }
    odbc::Connection* operator->() const { return connection_; }

private:
    std::optional<odbc::Connection> own_;
    odbc::Connection* connection_ = nullptr;
};

// Before a marking on the connection: throws Failure when the run no longer holds the lock of
// the database it took; another run may then be exporting the same records.
void confirmMarkingAllowed(odbc::Connection& connection);

// How long connecting and each call to the database may take: [Datenbank] Zeitlimit of the
// Windows folder's Pendra.ini in seconds, 30 when missing or no positive number.
std::chrono::seconds databaseTimeLimit();

// One transaction on the connection for the object's lifetime: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(odbc::Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    odbc::Connection& connection_;
    bool open_ = true;
};

}  // namespace pendra::transfer
