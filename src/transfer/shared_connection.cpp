/*
 * Keeps a per-thread chain of SharedConnection scopes through `current` and each scope's outer
 * link. ConnectionUse finds the outermost scope and opens its connection on first use, or opens
 * its own when no scope lives. Scopes must end in the reverse order of their creation, since each
 * destructor puts back the scope that was current before it.
 */
#include "transfer/shared_connection.h"

#include "platform/profile.h"
#include "transfer/database_lock.h"

namespace pendra::transfer {

namespace {

thread_local SharedConnection* current = nullptr;

SharedConnection* outermost() {
    SharedConnection* scope = current;
    // Walks outer links to the first scope created on this thread, so every nested scope shares
    // that scope's connection.
    while (scope != nullptr && scope->outer() != nullptr) {
        scope = scope->outer();
    }
    return scope;
}

}  // namespace

SharedConnection::SharedConnection() : outer_(current) {
    current = this;
}

SharedConnection::~SharedConnection() {
    current = outer_;
}

ConnectionUse::ConnectionUse(const QString& connectionText) {
    SharedConnection* scope = outermost();
    // Without a scope, own_ holds the connection and it closes with this ConnectionUse.
    std::optional<odbc::Connection>& holder = scope != nullptr ? scope->connection_ : own_;
    if (!holder) {
        holder.emplace(connectionText, databaseTimeLimit());
    }
    connection_ = &*holder;
}

void confirmMarkingAllowed(odbc::Connection& connection) {
    const SharedConnection* scope = outermost();
    // When no scope lives, or guardMarkings was never called, nothing is checked.
    if (scope != nullptr && scope->lock_ != nullptr) {
        scope->lock_->confirmHeld(connection);
    }
}

std::chrono::seconds databaseTimeLimit() {
    constexpr int kBufferSize = 32;
    const int seconds =
        platform::getPrivateProfileString(QStringLiteral("Datenbank"), QStringLiteral("Zeitlimit"),
                                          QString(), kBufferSize, QStringLiteral("Pendra.ini"))
            .toInt();
    // "45" gives 45 seconds; "0", "-5", a non-number or a missing key give 0 or less, and so the
    // default.
    return seconds > 0 ? std::chrono::seconds(seconds) : odbc::kDefaultTimeLimit;
}

Transaction::Transaction(odbc::Connection& connection) : connection_(connection) {
    connection_.beginTransaction();
}

Transaction::~Transaction() {
    if (open_) {
        connection_.rollback();
    }
}

void Transaction::commit() {
    connection_.commit();
    // open_ is cleared only after commit returns, so a commit that throws is still rolled back by
    // the destructor.
    open_ = false;
}

}  // namespace pendra::transfer
