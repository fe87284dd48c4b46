#pragma once

#include "support/sandbox.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace pendra::test {

// A demo machine in a temporary folder, built by the project's own demo/make-demo-machine:
// the accounting database behind the ODBC data source Pendra_db, the system root with the
// Windows folder's Pendra.ini and the registry, the temporary folder and the DATEV folder with
// the stand-ins for DATEV's programs. While it lives, ODBCSYSINI, ODBCINI and
// PENDRA_SYSTEM_ROOT point at it. The books are a SQLite file, or, when the environment
// variable PENDRA_TEST_DATABASE says "postgresql" or "mariadb", a server of that kind started
// for the machine and stopped with it: the same tests run on every database.
class DemoMachine {
public:
    enum class Data { SchemaOnly, Demo };

    explicit DemoMachine(Data data = Data::SchemaOnly);
    // A second workstation: a machine of its own on the other machine's database.
    explicit DemoMachine(const DemoMachine& databaseOf);
    ~DemoMachine();
    DemoMachine& operator=(const DemoMachine&) = delete;

    QString path(const QString& relative = {}) const;
    QString tmpFolder() const { return path(QStringLiteral("tmp")); }
    QString database() const { return path(QStringLiteral("Pendra_db.sqlite")); }
    // The folder of the machine's Pendra.ini, the Windows folder.
    QString windowsFolder() const;
    // The data sources' file the driver manager reads, and a file of the machine as the
    // driver manager names it.
    QString odbcIni() const;
    QString driverPath(const QString& relative) const;

    // Runs SQL straight on the database, past ODBC, to set up and inspect a case.
    void exec(const QString& sql) const;
    // Rows of a query, each row's values joined by "|" (Null as "NULL").
    QStringList rows(const QString& sql) const;

    QByteArray readFile(const QString& relative) const;
    // Records the converter stand-in read over every run so far, from its log.
    int convertedRecords() const;
    void writeFile(const QString& relative, const QByteArray& contents) const;

private:
    // The open database the test's own SQL goes to.
    struct Books;

    void make(const QStringList& options);
    QString runSql(const QString& sql) const;

    QTemporaryDir dir_;
    bool onServer_ = false;
    std::unique_ptr<Books> books_;
    std::optional<ScopedEnv> sysIni_;
    std::optional<ScopedEnv> ini_;
    std::optional<ScopedEnv> root_;
};

}  // namespace pendra::test
