/*
 * Builds the demo machine on POSIX by running the demo folder's make-demo-machine script into a
 * temporary folder, then points the ODBC and system-root variables at it. Without a server kind,
 * the test's SQL goes straight to the SQLite file through one handle held in Books. With a server
 * kind, exec and rows pipe SQL through the machine's run-sql script, and the destructor calls its
 * stop-server script. A second workstation shares the first machine's database and opens no handle
 * of its own.
 */
#include "support/demo_machine.h"

#include <QFile>
#include <QProcess>

#include <sys/stat.h>

#include <sqlite3.h>

#include <stdexcept>

namespace pendra::test {

struct DemoMachine::Books {
    sqlite3* handle = nullptr;
    // sqlite3_close does nothing on a null handle, so Books can be destroyed after a failed open.
    ~Books() { sqlite3_close(handle); }
};

namespace {

QString serverKind() {
    return qEnvironmentVariable("PENDRA_TEST_DATABASE");
}

}  // namespace

DemoMachine::DemoMachine(Data data) {
    QStringList options;
    if (data == Data::SchemaOnly) {
        options.append(QStringLiteral("--schema-only"));
    }
    // Any non-empty value selects a server.
    onServer_ = !serverKind().isEmpty();
    if (onServer_) {
        options += {QStringLiteral("--server"), serverKind()};
    }
    make(options);
    if (!onServer_) {
        books_ = std::make_unique<Books>();
        if (sqlite3_open(QFile::encodeName(database()).constData(), &books_->handle) != SQLITE_OK) {
            throw std::runtime_error("cannot open the demo database");
        }
        // Waits up to five seconds on a locked database instead of failing at once while another
        // connection holds a lock.
        sqlite3_busy_timeout(books_->handle, 5000);
    }
}

DemoMachine::DemoMachine(const DemoMachine& databaseOf) {
    // Leaves onServer_ false and books_ empty, so exec and rows on this machine throw, and its
    // destructor stops no server.
    make({QStringLiteral("--database-of"), databaseOf.path()});
}

void DemoMachine::make(const QStringList& options) {
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // A server run as root runs as its own system user, which must reach the machine.
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0711);
    QProcess make;
    make.start(QStringLiteral(PENDRA_DEMO_DIR "/make-demo-machine"),
               QStringList{dir_.filePath(QStringLiteral("machine")), QStringLiteral("--tools"),
                           QStringLiteral(PENDRA_TOOLS_DIR)} +
                   options);
    // Two minutes at most; a timeout or a non-zero exit throws with the script's error output.
    if (!make.waitForFinished(120000) || make.exitCode() != 0) {
        throw std::runtime_error("make-demo-machine failed: " +
                                 make.readAllStandardError().toStdString());
    }
    // Set only after the script has succeeded; the ScopedEnv members restore the old values when
    // the machine goes.
    sysIni_.emplace("ODBCSYSINI", path(QStringLiteral("odbc")));
    ini_.emplace("ODBCINI", path(QStringLiteral("odbc/odbc.ini")));
    root_.emplace("PENDRA_SYSTEM_ROOT", path(QStringLiteral("system")));
}

DemoMachine::~DemoMachine() {
    if (onServer_) {
        // Runs in the destructor body, before the members go, so the script still exists in the
        // temporary folder.
        QProcess::execute(path(QStringLiteral("stop-server")), {});
    }
}

QString DemoMachine::windowsFolder() const {
    return path(QStringLiteral("system/Windows"));
}

QString DemoMachine::odbcIni() const {
    return path(QStringLiteral("odbc/odbc.ini"));
}

QString DemoMachine::driverPath(const QString& relative) const {
    return path(relative);
}

// The server's own client, through the script the demo machine wrote for it.
QString DemoMachine::runSql(const QString& sql) const {
    QProcess client;
    client.start(path(QStringLiteral("run-sql")), {});
    client.write(sql.toUtf8());
    // Closing stdin tells the client that the input has ended.
    client.closeWriteChannel();
    if (!client.waitForFinished(60000) || client.exitCode() != 0) {
        throw std::runtime_error("SQL failed: " + client.readAllStandardError().toStdString());
    }
    return QString::fromUtf8(client.readAllStandardOutput());
}

void DemoMachine::exec(const QString& sql) const {
    if (onServer_) {
        runSql(sql);
        return;
    }
    if (books_ == nullptr) {
        throw std::runtime_error("SQL goes to the machine that made the database");
    }
    char* error = nullptr;
    if (sqlite3_exec(books_->handle, sql.toUtf8().constData(), nullptr, nullptr, &error) !=
        SQLITE_OK) {
        const std::string message = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("SQL failed: " + message);
    }
}

QStringList DemoMachine::rows(const QString& sql) const {
    if (onServer_) {
        return runSql(sql).split(u'\n', Qt::SkipEmptyParts);
    }
    if (books_ == nullptr) {
        throw std::runtime_error("SQL goes to the machine that made the database");
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(books_->handle, sql.toUtf8().constData(), -1, &statement, nullptr) !=
        SQLITE_OK) {
        throw std::runtime_error(std::string("SQL failed: ") + sqlite3_errmsg(books_->handle));
    }
    QStringList result;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // A NULL column comes back as a null text pointer and is written as NULL.
            const auto* text = sqlite3_column_text(statement, i);
            values.append(text == nullptr ? QStringLiteral("NULL")
                                          : QString::fromUtf8(reinterpret_cast<const char*>(text)));
        }
        result.append(values.join(QLatin1Char('|')));
    }
    sqlite3_finalize(statement);
    return result;
}

}  // namespace pendra::test
