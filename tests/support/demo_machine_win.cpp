/*
 * Builds the demo machine on the Windows build from prepared files rather than a script. make
 * copies the run's demo or schema-only database into the machine, writes the ODBC data source
 * file, the ini files and two tools into place, and sets one registry value. It then opens Books,
 * a direct driver connection to the copied file. exec splits scripts into single statements, and
 * rows reads each row's cells through the same connection. A second workstation and server SQL are
 * refused with an exception.
 */
#include "support/demo_machine.h"

#include "platform/registry_store.h"
#include "platform/system_folders.h"
#include "support/wine_machine.h"
#include "transfer/Cell.h"
#include "transfer/odbc.h"

#include <QDir>
#include <QFile>

#include <windows.h>

#include <stdexcept>

namespace pendra::test {

// The test's SQL reaches the books through the driver manager, as the programs' does, but
// without the data source: the driver manager keeps the first one it read for the process.
struct DemoMachine::Books {
    explicit Books(const QString& hostFile)
        : connection(QStringLiteral("Driver=SQLite3;Database=%1;Timeout=5000").arg(hostFile)) {}
    transfer::odbc::Connection connection;
};

namespace {

void copyFile(const QString& from, const QString& to) {
    // QFile::copy does not overwrite, so any old file is removed first.
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        throw std::runtime_error("cannot copy " + from.toStdString());
    }
}

// The statements of a script, split at the semicolons that end one: not inside a literal, nor
// inside a trigger's body. Under Wine the driver takes one statement at a time.
QStringList statements(const QString& sql) {
    QStringList result;
    QString current;
    bool inLiteral = false;
    for (const QChar c : sql) {
        // Flips on each quote, so a doubled quote inside a literal flips twice and leaves it on.
        inLiteral = inLiteral != (c == u'\'');
        // Taken before c is appended: at "create trigger t ... begin update x; end;" the first
        // semicolon sees text ending in "update x" and is kept, and the second sees "end" and
        // splits.
        const QString statement = current.trimmed();
        const bool inTrigger =
            statement.startsWith(QLatin1String("create trigger"), Qt::CaseInsensitive) &&
            !statement.endsWith(QLatin1String("end"), Qt::CaseInsensitive);
        if (c == u';' && !inLiteral && !inTrigger) {
            result.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Text after the last semicolon is kept; empty pieces are dropped, so "a;;b;" gives "a" and
    // "b".
    result.append(current);
    result.removeIf([](const QString& statement) { return statement.trimmed().isEmpty(); });
    return result;
}

}  // namespace

DemoMachine::DemoMachine(Data data) {
    QStringList options;
    if (data == Data::SchemaOnly) {
        options.append(QStringLiteral("--schema-only"));
    }
    make(options);
}

DemoMachine::DemoMachine(const DemoMachine&) {
    throw std::runtime_error("a second workstation needs a second machine, not one Wine prefix");
}

// The run's demo databases and tools are made on the host before the tests (see the Windows
// part of tests/CMakeLists.txt); a machine takes a copy and points the data source at it.
void DemoMachine::make(const QStringList& options) {
    if (!dir_.isValid()) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    // Clears what an earlier test left before building.
    wine::clearSuiteSettings();
    const QString run = wine::runFolder();
    // Any option means SchemaOnly, since only that case adds one here.
    const QString kind = options.isEmpty() ? QStringLiteral("demo") : QStringLiteral("schema");
    for (const char* folder : {"Pendra", "tmp", "Datev/Ausgabe", "Programme", "Desktop"}) {
        QDir().mkpath(path(QString::fromLatin1(folder)));
    }
    copyFile(run + QStringLiteral("/%1/Pendra_db.sqlite").arg(kind), database());
    // Written into the run folder, not the machine, and names the database by its host path.
    writeBytes(odbcIni(), "[Pendra_db]\nDriver=SQLite3\nDatabase=" +
                              driverPath(QStringLiteral("Pendra_db.sqlite")).toUtf8() +
                              "\nTimeout=5000\nStepAPI=1\nNoCreat=1\n");
    writeBytes(windowsFolder() + QStringLiteral("/Pendra.ini"),
               ("[Pendra_Path]\r\nPendra=" + path(QStringLiteral("Pendra/")) +
                "\r\n[tmp_Path]\r\ntmp=" + tmpFolder() +
                "\r\n[Datev]\r\ndatev=" + path(QStringLiteral("Datev")) + "\r\n")
                   .toUtf8());
    writeFile(QStringLiteral("Datev/Damo32.ini"),
              ("[Einstellungen]\r\nAusgabepfad=" + path(QStringLiteral("Datev/Ausgabe")) +
               "\r\n[DATEV-Vorlauf]\r\nBerater=12345\r\nMandant=678\r\n")
                  .toUtf8());
    writeFile(QStringLiteral("Datev/input32.ini"),
              "[Format]\r\nName=DATEV-Eingabeformat (Demo)\r\n");
    writeFile(QStringLiteral("Datev/output32.ini"),
              "[Format]\r\nName=DATEV-Ausgabeformat (Demo)\r\n");
    // The two tools are copied into the machine's Datev folder, next to its ini files.
    for (const char* tool : {"put_self32.exe", "damo32.exe"}) {
        copyFile(QStringLiteral("Z:" PENDRA_TOOLS_DIR "/") + QString::fromLatin1(tool),
                 path(QStringLiteral("Datev/")) + QString::fromLatin1(tool));
    }
    const QString product = QStringLiteral("Software\\velmora systeme gmbh\\Pendra\\1.0");
    platform::RegistryStore registry = platform::RegistryStore::system();
    // Fails the whole machine if either the key or the value cannot be written.
    if (!registry.createKey(product).ok() ||
        !registry.setValue(product, QStringLiteral("WKen"), platform::RegValue::fromText("EUR"))
             .ok()) {
        throw std::runtime_error("cannot write the registry");
    }
    // Opened last, once the database copy is in place.
    books_ = std::make_unique<Books>(wine::hostPath(database()));
}

DemoMachine::~DemoMachine() {
    // Closes the connection before the suite's settings are cleared.
    books_.reset();
    wine::clearSuiteSettings();
}

QString DemoMachine::windowsFolder() const {
    return platform::getWindowsDirectory(MAX_PATH);
}

QString DemoMachine::odbcIni() const {
    return wine::runFolder() + QStringLiteral("/odbc/odbc.ini");
}

QString DemoMachine::driverPath(const QString& relative) const {
    return wine::hostPath(path(relative));
}

QString DemoMachine::runSql(const QString&) const {
    throw std::runtime_error("no database server under Wine");
}

void DemoMachine::exec(const QString& sql) const {
    for (const QString& statement : statements(sql)) {
        books_->connection.execute(statement);
    }
}

QStringList DemoMachine::rows(const QString& sql) const {
    transfer::odbc::Query query = books_->connection.query(sql);
    std::vector<transfer::Cell> row;
    QStringList result;
    // next fills row with columnCount cells; a null cell prints as NULL, and others print as their
    // bytes read as UTF-8.
    while (query.next(query.columnCount(), row)) {
        QStringList values;
        for (const transfer::Cell& cell : row) {
            values.append(cell.isNull
                              ? QStringLiteral("NULL")
                              : QString::fromUtf8(cell.bytes.data(),
                                                  static_cast<qsizetype>(cell.bytes.size())));
        }
        result.append(values.join(QLatin1Char('|')));
    }
    return result;
}

}  // namespace pendra::test
