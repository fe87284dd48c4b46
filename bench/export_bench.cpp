// Measures ExportRecords on 100,000 bookings of one view against floors measured in the same
// run on the same view: the sqlite3 shell without ODBC, and unixODBC's isql through the same
// data source (the cost of the ODBC driver itself); then the same rows on a PostgreSQL demo
// server against psql's \copy of the view and on a MariaDB demo server against `mariadb
// --batch` of the view, each with the peak memory of an ExportRecords process of its own.
// Prints the times, the ratios and the memory.
//
//   export_bench DEMO_DIR [ROWS]

#include "bench_tools.h"
#include "transfer/DBConnect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

extern char** environ;

namespace {

using pendra::bench::runTool;

constexpr int kRounds = 3;

double bestSeconds(const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// ExportRecords of the whole view through the machine's data source; the rows it wrote.
int exportView(const QString& machine) {
    qputenv("ODBCSYSINI", QFile::encodeName(machine + QStringLiteral("/odbc")));
    qputenv("ODBCINI", QFile::encodeName(machine + QStringLiteral("/odbc/odbc.ini")));
    qputenv("PENDRA_SYSTEM_ROOT", QFile::encodeName(machine + QStringLiteral("/system")));
    return pendra::transfer::DBConnect::ExportRecords(
               QStringLiteral("Datev_kasse"), machine + QStringLiteral("/tmp/FIBU-BW.Kasse.txt"),
               14, QString(), QStringLiteral(";"), pendra::transfer::DBConnect::Mode::NewFile)
        .records;
}

struct ChildRun {
    double seconds = 0;
    long peakKilobytes = 0;
};

// One ExportRecords in a process of its own ("--export MACHINE"), so that its peak memory is
// its own and not the benchmark's; seconds below 0 when it failed.
ChildRun exportInChild(const QString& machine, int rows) {
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray dir = QFile::encodeName(machine);
    const QByteArray count = QByteArray::number(rows);
    std::vector<char*> argv = {const_cast<char*>(self.constData()), const_cast<char*>("--export"),
                               const_cast<char*>(dir.constData()),
                               const_cast<char*>(count.constData()), nullptr};
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.constData(), nullptr, nullptr, argv.data(), environ) != 0) {
        pendra::bench::quit(QStringLiteral("export_bench --export startet nicht"));
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {-1, 0};
    }
    return {static_cast<double>(timer.nsecsElapsed()) / 1e9, usage.ru_maxrss};
}

// Stops the demo machine's server when the column is done, and before a failing tool ends
// the benchmark.
struct ServerStop {
    QString machine;
    ~ServerStop() { stop(); }
    void stop() const { QProcess::execute(machine + QStringLiteral("/stop-server"), {}); }
    void run(const QString& program, const QByteArray& input, const QString& output,
             const QStringList& arguments = {}) const {
        QProcess process;
        process.setStandardOutputFile(output);
        process.start(program, arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(600000) || process.exitCode() != 0) {
            stop();
            pendra::bench::quit(program + QStringLiteral(": ") +
                                QString::fromLocal8Bit(process.readAllStandardError()));
        }
    }
};

// The same rows on a demo server of that kind: what fills it, and the floor that reads the view.
struct ServerKind {
    const char* name;
    const char* title;
    const char* floorName;
    QByteArray fill;
    std::function<void(const ServerStop&, const QString& machine, const QTemporaryDir&)> floor;
};

QByteArray fillStatement(const char* numbers, const char* date, const char* text) {
    return QByteArray(
               "insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto,"
               " Skbetr, Buchungstext, KorrKz) select 'kasse', (i % 100000) / 100.0 + 1,"
               " 'H', '4930', ") +
           text + ", " + date + ", '1000', 0, 'Bürobedarf und Porto ' || i," +
           " case when i % 1000 = 0 then 40 else 0 end from " + numbers + ";\n";
}

void serverColumn(const QString& demo, int rows, const QTemporaryDir& dir, const ServerKind& kind) {
    // The server runs as its own user, which must reach its folder below this one.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                          QFile::ExeGroup);
    const QString name = QString::fromLatin1(kind.name);
    const QString machine = dir.filePath(name);
    runTool(demo + QStringLiteral("/make-demo-machine"),
            {machine, QStringLiteral("--schema-only"), QStringLiteral("--server"), name}, {},
            dir.filePath(QStringLiteral("make-%1.log").arg(name)));
    const ServerStop stop{machine};
    QByteArray fill = kind.fill;
    fill.replace("ROWS", QByteArray::number(rows));
    stop.run(machine + QStringLiteral("/run-sql"), fill,
             dir.filePath(QStringLiteral("fill-%1.log").arg(name)));
    const double floor = bestSeconds([&] { kind.floor(stop, machine, dir); });
    ChildRun best{1e300, 0};
    for (int i = 0; i < kRounds; ++i) {
        const ChildRun run = exportInChild(machine, rows);
        if (run.seconds < 0) {
            stop.stop();
            pendra::bench::quit(QStringLiteral("ExportRecords auf %1 schlug fehl").arg(name));
        }
        best = {std::min(best.seconds, run.seconds),
                std::max(best.peakKilobytes, run.peakKilobytes)};
    }
    std::printf("\n%s:\n", kind.title);
    std::printf("%-24s%.3f s\n", kind.floorName, floor);
    std::printf("ExportRecords (Prozess): %.3f s, hoechstens %.1f MB belegt\n", best.seconds,
                static_cast<double>(best.peakKilobytes) / 1024.0);
    std::printf("ExportRecords / Boden:   %.2f (Ziel: hoechstens 2; Speicher unter 32 MB)\n",
                best.seconds / floor);
}

const ServerKind kPostgresql{
    "postgresql", "PostgreSQL (psqlODBC, UseDeclareFetch=1, Fetch=1000)", "psql \\copy:",
    fillStatement("generate_series(1, ROWS) as i", "make_date(2026, i % 12 + 1, i % 28 + 1)",
                  "'KB' || i"),
    [](const ServerStop& stop, const QString& machine, const QTemporaryDir& dir) {
        stop.run(machine + QStringLiteral("/run-sql"),
                 "\\copy (select * from \"Datev_kasse\") to '" +
                     QFile::encodeName(dir.filePath(QStringLiteral("copy.csv"))) + "' csv\n",
                 dir.filePath(QStringLiteral("copy.log")));
    }};

// MariaDB's sequence table gives the numbers; "||" is a concatenation in its ANSI mode only.
const ServerKind kMariadb{
    "mariadb", "MariaDB (Connector/ODBC)", "mariadb --batch:",
    "SET SESSION sql_mode = CONCAT(@@sql_mode, ',PIPES_AS_CONCAT');\n" +
        fillStatement("(select seq as i from seq_1_to_ROWS) as n", "makedate(2026, i % 300 + 1)",
                      "'KB' || i"),
    [](const ServerStop& stop, const QString& machine, const QTemporaryDir& dir) {
        stop.run(QStringLiteral("mariadb"), "select * from Datev_kasse;\n",
                 dir.filePath(QStringLiteral("batch.txt")),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--batch"), QStringLiteral("-S"),
                  machine + QStringLiteral("/server/mariadb.sock"), QStringLiteral("-u"),
                  QStringLiteral("pendra"), QStringLiteral("-D"), QStringLiteral("pendra")});
    }};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--export")) {
        return exportView(args[2]) == args[3].toInt() ? 0 : 1;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "Aufruf: export_bench DEMO_ORDNER [ZEILEN]\n");
        return 2;
    }
    const int rows = args.size() > 2 ? args[2].toInt() : 100000;
    QTemporaryDir dir;
    const QString machine = dir.filePath(QStringLiteral("machine"));
    runTool(args[1] + QStringLiteral("/make-demo-machine"),
            {machine, QStringLiteral("--schema-only")}, {},
            dir.filePath(QStringLiteral("make.log")));
    const QString database = machine + QStringLiteral("/Pendra_db.sqlite");
    const QByteArray fill =
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
        QByteArray::number(rows) +
        ")"
        " insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Skbetr,"
        " Buchungstext, KorrKz)"
        " select 'kasse', (i % 100000) / 100.0 + 1, 'H', '4930', 'KB' || i,"
        " printf('2026-%02d-%02d', i % 12 + 1, i % 28 + 1), '1000', 0,"
        " 'Bürobedarf und Porto ' || i, case when i % 1000 = 0 then 40 else 0 end from n;";
    runTool(QStringLiteral("sqlite3"), {database}, fill, dir.filePath(QStringLiteral("fill.log")));

    qputenv("ODBCSYSINI", QFile::encodeName(machine + QStringLiteral("/odbc")));
    const QByteArray select = "select * from [Datev_kasse]";
    const double shell = bestSeconds([&] {
        runTool(QStringLiteral("sqlite3"),
                {QStringLiteral("-csv"), database, QString::fromLatin1(select)}, {},
                dir.filePath(QStringLiteral("sqlite3.csv")));
    });
    const double isql = bestSeconds([&] {
        runTool(QStringLiteral("isql"),
                {QStringLiteral("-b"), QStringLiteral("-d;"), QStringLiteral("Pendra_db")},
                select + "\n", dir.filePath(QStringLiteral("isql.txt")));
    });
    int written = 0;
    const double exportTime = bestSeconds([&] { written = exportView(machine); });
    if (written != rows) {
        std::fprintf(stderr, "ExportRecords schrieb %d statt %d Zeilen\n", written, rows);
        return 1;
    }
    std::printf("Zeilen:                 %d\n", rows);
    std::printf("sqlite3 -csv:           %.3f s\n", shell);
    std::printf("isql -b (ODBC):         %.3f s\n", isql);
    std::printf("ExportRecords:          %.3f s\n", exportTime);
    std::printf("ExportRecords / isql:   %.2f (Ziel: hoechstens 0,7)\n", exportTime / isql);
    std::printf("ExportRecords / sqlite3: %.2f (Ziel: hoechstens 1,6)\n", exportTime / shell);
    serverColumn(args[1], rows, dir, kPostgresql);
    serverColumn(args[1], rows, dir, kMariadb);
    return 0;
}
