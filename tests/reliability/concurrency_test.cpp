// Programs of the suite writing the same files at once, and two transfer programs started at
// once on one machine.
#include "platform/profile.h"
#include "platform/registry_store.h"
#include "support/demo_machine.h"
#include "support/sandbox.h"
#include "transfer/gui/TransferStartForm.h"
#include "ui/recording_message_sink.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

using namespace pendra;
using pendra::test::DemoMachine;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;

namespace {

QProcessEnvironment withoutLeakCheck() {
    // In the programs the driver manager unloads its installer library, so a leak checker can
    // no longer tell its allocations from ours; the in-process tests check our code for leaks.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

std::unique_ptr<QProcess> start(const QString& program, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(withoutLeakCheck());
    process->start(program, args);
    process->closeWriteChannel();
    return process;
}

// ---- Writers of settings files and the registry ------------------------------------------

constexpr int kEditorForms = 60;      // five writes each
constexpr int kTransferWrites = 200;  // per transfer writer, two writers
constexpr int kRegistryWrites = 80;
const QString kLoadKey = QStringLiteral("Software\\Lasttest");

// Whole: every line ends with CR LF and is a section header or a key line.
bool wholeProfile(const QByteArray& contents) {
    QList<QByteArray> lines = contents.split('\n');
    if (lines.size() < 2 || !lines.takeLast().isEmpty()) {
        return false;
    }
    return std::all_of(lines.begin(), lines.end(), [](const QByteArray& line) {
        const QByteArray text = line.chopped(1);
        return line.endsWith('\r') && !text.contains('\r') &&
               ((text.startsWith('[') && text.endsWith(']')) || text.contains('='));
    });
}

struct Reads {
    int total = 0;
    int torn = 0;
};

// Reads every file once, as a reader without a lock does, counting those that are not whole.
void readOnce(const QString& folder, Reads& reads) {
    for (const char* name : {"Pendra.ini", "Damo32.ini"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ++reads.total;
        if (!file.open(QIODevice::ReadOnly) || !wholeProfile(file.readAll())) {
            ++reads.torn;
        }
    }
    ++reads.total;
    const platform::RegistryStore registry(folder + QStringLiteral("/registry.reg"));
    if (!registry.keyExists(kLoadKey).ok()) {
        ++reads.torn;
    }
}

struct Written {
    QString file;
    QString section;
    QString key;
    QString value;
};

// Every profile key the writers wrote, with the value each wrote last.
std::vector<Written> profileKeys(const QString& folder) {
    const QString settings = folder + QStringLiteral("/Pendra.ini");
    const QString damo = folder + QStringLiteral("/Damo32.ini");
    const QString last = QString::number(kEditorForms - 1);
    std::vector<Written> keys = {
        {damo, QStringLiteral("Datev-Vorlauf"), QStringLiteral("Berater"), last},
        {damo, QStringLiteral("Datev-Vorlauf"), QStringLiteral("Mandant"), last},
        {damo, QStringLiteral("Einstellungen"), QStringLiteral("Ausgabepfad"), last},
        {settings, QStringLiteral("Datev"), QStringLiteral("Wken"), last}};
    for (int i = 0; i < kEditorForms; ++i) {
        keys.push_back(
            {settings, QStringLiteral("Editor"), QStringLiteral("e%1").arg(i), QString::number(i)});
    }
    const QString sections[] = {QStringLiteral("Einstellungen"), QStringLiteral("DATEV-Vorlauf")};
    for (const QString& prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
        for (int i = 0; i < kTransferWrites; ++i) {
            keys.push_back(
                {damo, sections[i % 2], prefix + QString::number(i), QString::number(i)});
        }
    }
    return keys;
}

int lostWrites(const QString& folder) {
    int lost = 0;
    for (const Written& written : profileKeys(folder)) {
        constexpr int kBufferSize = 255;
        const QString value = platform::getPrivateProfileString(
            written.section, written.key, QStringLiteral("<fehlt>"), kBufferSize, written.file);
        lost += value == written.value ? 0 : 1;
    }
    const platform::RegistryStore registry(folder + QStringLiteral("/registry.reg"));
    for (int i = 0; i < kRegistryWrites; ++i) {
        platform::RegValue value;
        const bool kept =
            registry.queryValue(kLoadKey, QStringLiteral("r%1").arg(i), &value).ok() &&
            value.text() == QString::number(i);
        lost += kept ? 0 : 1;
    }
    return lost;
}

std::vector<std::unique_ptr<QProcess>> startWriters(const QString& folder) {
    std::vector<std::unique_ptr<QProcess>> writers;
    const QString writer = QStringLiteral(PENDRA_SETTINGS_WRITER);
    writers.push_back(
        start(writer, {QStringLiteral("editor"), folder, QString::number(kEditorForms)}));
    // The transfer program names the file in lower case; it is the same file.
    for (const QString& prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
        writers.push_back(
            start(writer, {QStringLiteral("transfer"), folder + QStringLiteral("/damo32.ini"),
                           prefix, QString::number(kTransferWrites)}));
    }
    const QString registryLoop = QStringLiteral(
        R"(i=0; while [ $i -lt "$2" ]; do "$1" add 'HKLM\Software\Lasttest' /v r$i /d $i /f )"
        R"(> /dev/null || exit 1; i=$((i+1)); done)");
    writers.push_back(start(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), registryLoop, QStringLiteral("sh"),
                             QStringLiteral(PENDRA_REG_TOOL), QString::number(kRegistryWrites)}));
    return writers;
}

bool running(const std::vector<std::unique_ptr<QProcess>>& processes) {
    return std::any_of(processes.begin(), processes.end(), [](const auto& process) {
        return !process->waitForFinished(0) && process->state() != QProcess::NotRunning;
    });
}

}  // namespace

TEST(ConcurrentWriters, EditorTransferAndRegistryToolLoseNoWriteTearNoFileLeaveNoFile) {
    const Sandbox box;
    const QString folder = box.systemRoot();
    box.writeFile(QStringLiteral("system/Pendra.ini"),
                  "[Datev]\r\ndatev=" + folder.toUtf8() + "\r\nWken=\r\n");
    box.writeFile(QStringLiteral("system/Damo32.ini"),
                  "[Datev-Vorlauf]\r\nBerater=\r\n[Einstellungen]\r\nAusgabepfad=\r\n");
    ASSERT_TRUE(platform::RegistryStore::system().createKey(kLoadKey).ok());

    const auto writers = startWriters(folder);
    Reads reads;
    const QDeadlineTimer deadline(100000);
    while (running(writers) && !deadline.hasExpired()) {
        readOnce(folder, reads);
    }
    for (const auto& writer : writers) {
        ASSERT_EQ(writer->state(), QProcess::NotRunning) << "writers still running";
        ASSERT_EQ(writer->exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }

    const int lost = lostWrites(folder);
    constexpr int kWrites = kEditorForms * 5 + 2 * kTransferWrites + kRegistryWrites;
    std::printf("writes made: %d, lost: %d; reads: %d, torn: %d\n", kWrites, lost, reads.total,
                reads.torn);
    EXPECT_EQ(lost, 0);
    EXPECT_GT(reads.total, 0);
    EXPECT_EQ(reads.torn, 0);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("Damo32.ini"), QStringLiteral("Pendra.ini"),
                           QStringLiteral("registry.reg")}));
}

// ---- Two transfer programs on one database ---------------------------------------------

namespace {

// Marks on bookings: supplier invoices carry theirs in a column of their own.
const QString kMarked = QStringLiteral(
    "select (select count(*) from Buchung where Bu_kz = 'B') + "
    "(select count(*) from Buchung where Bu_kz_kr = 'B')");

// Where the converters of a test keep a copy of every file they read.
QString copiesOf(const DemoMachine& machine) {
    return machine.path(QStringLiteral("an-DATEV"));
}

// A bookings run on the machine, as its own workstation.
std::unique_ptr<QProcess> startBookings(const DemoMachine& machine) {
    QProcessEnvironment environment = withoutLeakCheck();
    environment.insert(QStringLiteral("PENDRA_DAMO_COPY_DIR"), copiesOf(machine));
    environment.insert(QStringLiteral("ODBCSYSINI"), machine.path(QStringLiteral("odbc")));
    environment.insert(QStringLiteral("ODBCINI"), machine.path(QStringLiteral("odbc/odbc.ini")));
    environment.insert(QStringLiteral("PENDRA_SYSTEM_ROOT"),
                       machine.path(QStringLiteral("system")));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(
        QStringLiteral(PENDRA_TRANSFER),
        {QStringLiteral("--batch"), QStringLiteral("buchungen"), QStringLiteral("--yes")});
    process->closeWriteChannel();
    return process;
}

// Puts a shell script in the place of DATEV's converter; the converter itself stays beside
// it as "damo32.exe.echt".
void replaceConverter(const DemoMachine& machine, const QByteArray& script) {
    const QString converter = machine.path(QStringLiteral("Datev/damo32.exe"));
    if (!QFile::exists(converter + QStringLiteral(".echt"))) {
        ASSERT_TRUE(QFile::rename(converter, converter + QStringLiteral(".echt")));
    }
    QFile::remove(converter);
    machine.writeFile(QStringLiteral("Datev/damo32.exe"), "#!/bin/sh\n" + script);
    QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Every interface line of the temporary folder, files in name order.
QList<QByteArray> interfaceLines(const DemoMachine& machine) {
    QList<QByteArray> lines;
    const QDir tmp(machine.tmpFolder());
    for (const QString& name : tmp.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QList<QByteArray> fileLines = machine.readFile(QStringLiteral("tmp/") + name).split('\n');
        fileLines.removeLast();
        lines += fileLines;
    }
    return lines;
}

const QString kSecondRun = QStringLiteral("läuft bereits");
const QString kOnTheDatabase = QStringLiteral("Ausspielung auf der Datenbank");

// Ends the process of the pid in the file when the test ends, however it ends.
struct KillOnExit {
    QString pidFile;
    ~KillOnExit() {
        QFile file(pidFile);
        if (file.open(QIODevice::ReadOnly)) {
            const pid_t pid = file.readAll().trimmed().toInt();
            if (pid > 0) {
                ::kill(pid, SIGKILL);
            }
        }
    }
};

}  // namespace

TEST(TwoTransferPrograms, TwoWorkstationsStartedAtOnceOneRunsTheOtherEndsAndMarksNothing) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    const DemoMachine workstation(machine);
    // A slower converter keeps the first run going while the second starts.
    for (const DemoMachine* m : {&machine, &workstation}) {
        replaceConverter(*m, "sleep 0.3\nexec \"$0.echt\" \"$@\"\n");
    }
    const std::unique_ptr<QProcess> runs[] = {startBookings(machine), startBookings(workstation)};
    for (const auto& run : runs) {
        ASSERT_TRUE(run->waitForFinished(90000));
    }
    // Both end with exit code 1: the loser stopped, the winner's converter refused the demo's
    // three corrections of last year.
    const QString errors[] = {QString::fromUtf8(runs[0]->readAllStandardError()),
                              QString::fromUtf8(runs[1]->readAllStandardError())};
    const bool firstWon = errors[0].isEmpty();
    QProcess& winner = *runs[firstWon ? 0 : 1];
    QProcess& loser = *runs[firstWon ? 1 : 0];
    const QString winnerOut = QString::fromUtf8(winner.readAllStandardOutput());
    EXPECT_EQ(winner.exitCode(), 1);
    EXPECT_TRUE(winnerOut.contains(QStringLiteral("hat 3 Sätze abgewiesen")));
    EXPECT_EQ(loser.exitCode(), 1);
    EXPECT_TRUE(loser.readAllStandardOutput().isEmpty());
    const QString& loserErr = errors[firstWon ? 1 : 0];
    EXPECT_TRUE(loserErr.contains(kSecondRun) && loserErr.contains(kOnTheDatabase))
        << loserErr.toStdString();

    // Each booking of the year went into one interface line and to the converter once.
    EXPECT_TRUE(winnerOut.contains(QStringLiteral("Es wurden insgesamt 440 Buchungssätze")))
        << winnerOut.toStdString();
    EXPECT_EQ((firstWon ? machine : workstation).convertedRecords(), 440);
    const QList<QByteArray> lines = interfaceLines(machine) + interfaceLines(workstation);
    EXPECT_EQ(lines.size(), 440);
    EXPECT_EQ(std::set<QByteArray>(lines.begin(), lines.end()).size(),
              static_cast<std::size_t>(lines.size()));
}

TEST(TwoTransferPrograms, TheWindowTellsOfTheOtherRunAndAKilledHolderBlocksNoLaterRun) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    const DemoMachine workstation(machine);  // the window runs here
    // The first converter started waits until the test lets it go on, and so does the run
    // that started it; later ones convert at once.
    const KillOnExit converterEnds{machine.path(QStringLiteral("converter.pid"))};
    const QByteArray pidFile = converterEnds.pidFile.toUtf8();
    const QByteArray goOn = machine.path(QStringLiteral("weiter")).toUtf8();
    replaceConverter(machine, "[ -e \"" + pidFile +
                                  "\" ] && exec \"$0.echt\" \"$@\"\necho $$ > \"" + pidFile +
                                  "\"\nwhile [ ! -e \"" + goOn +
                                  "\" ]; do sleep 0.05; done\nexec \"$0.echt\" \"$@\"\n");
    const auto holder = startBookings(machine);
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(converterEnds.pidFile) && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    ASSERT_TRUE(QFile::exists(converterEnds.pidFile))
        << holder->readAllStandardError().toStdString();
    const QString marked = machine.rows(kMarked).value(0);

    ui::RecordingMessageSink messages;
    transfer::TransferStartForm form(messages);
    form.BwOutp_Click(0);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(kSecondRun) &&
                messages.texts()[0].contains(kOnTheDatabase))
        << messages.texts()[0].toStdString();
    EXPECT_EQ(machine.rows(kMarked).value(0), marked);

    // The holder dies; the converter it started lives on but must not hold the lock. The next
    // run waits for that converter instead of handing it the file a second time.
    ::kill(static_cast<pid_t>(holder->processId()), SIGKILL);
    ASSERT_TRUE(holder->waitForFinished(10000));
    const auto next = startBookings(machine);
    QThread::msleep(500);
    machine.writeFile(QStringLiteral("weiter"), {});
    ASSERT_TRUE(next->waitForFinished(90000));
    EXPECT_EQ(next->readAllStandardError(), QByteArray());
    EXPECT_TRUE(next->readAllStandardOutput().contains("abgewiesen"));
    EXPECT_EQ(machine.convertedRecords(), 440);
}

// ---- The accounting application booking meanwhile, lost sessions, killed runs ------------

namespace {

bool onServer(const DemoMachine& machine) {
    return QFile::exists(machine.path(QStringLiteral("run-sql")));
}

// The accounting application on a connection of its own: until the file "genug" appears it
// books cash and bank movements and changes the text of the bookings it made before.
std::unique_ptr<QProcess> startAccounting(const DemoMachine& machine) {
    const QString client =
        onServer(machine)
            ? QStringLiteral("\"%1\"").arg(machine.path(QStringLiteral("run-sql")))
            : QStringLiteral("sqlite3 -cmd '.timeout 30000' \"%1\"").arg(machine.database());
    const QString loop =
        QStringLiteral(
            R"(i=0; while [ ! -e "$1/genug" ]; do i=$((i+1)); k=$(( (i % 2) + 1 )); )"
            R"(echo "insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, )"
            R"(Buchungstext, Bankkonto) values ('kasse', $i.5, 'S', '1000', 'LT$i', '2026-0$k-15', )"
            R"('4900', 'Lasttest', NULL), ('Ueberw', $i.25, 'H', '1200', 'LU$i', '2026-0$k-16', )"
            R"('4600', 'Lasttest', '1200'); update Buchung set Buchungstext = 'Lasttest $i' where )"
            R"(Beleg1 = 'LT$((i / 2))';" | %1 > /dev/null || exit 1; done; echo $i)")
            .arg(client);
    return start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), loop, QStringLiteral("sh"), machine.path()});
}

// Every line the converters of the machines read, and how often.
// A file read twice whole is counted apart: a run killed between the converter's start and
// its note of it hands that file over again, the one repetition a kill may cause.
QMap<QByteArray, int> convertedLines(std::initializer_list<const DemoMachine*> machines,
                                     int* filesTwice) {
    QMap<QByteArray, int> lines;
    QSet<QByteArray> files;
    for (const DemoMachine* machine : machines) {
        const QDir copies(copiesOf(*machine));
        for (const QString& name : copies.entryList(QDir::Files, QDir::Name)) {
            QFile file(copies.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray contents = file.readAll();
            const QByteArray key = name.section(u'_', 1).toUtf8() + '\0' + contents;
            if (files.contains(key)) {
                ++*filesTwice;
                continue;
            }
            files.insert(key);
            for (const QByteArray& line : contents.split('\n')) {
                if (!line.trimmed().isEmpty()) {
                    ++lines[line];
                }
            }
        }
    }
    return lines;
}

// The demo year's 440 bookings and those booked during the test ("L…") reached a converter
// exactly once: no line twice, none missing, and no booking twice with another text. Whole
// files twice are allowed for runs that were killed, at most one each.
void expectEveryBookingOnce(const DemoMachine& books,
                            std::initializer_list<const DemoMachine*> machines, int kills = 0) {
    int filesTwice = 0;
    const QMap<QByteArray, int> lines = convertedLines(machines, &filesTwice);
    EXPECT_LE(filesTwice, kills);
    QMap<QByteArray, int> added;  // by voucher
    QStringList twice;
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        const QByteArray voucher = line.key().split(';').value(3);
        if (voucher.startsWith('L')) {
            ++added[voucher];
        }
        if (line.value() != 1) {
            twice.append(QString::fromLatin1(line.key()));
        }
    }
    const int booked = books
                           .rows(QStringLiteral("select count(*) from Buchung where Beleg1 "
                                                "like 'L%'"))
                           .value(0)
                           .toInt();
    EXPECT_TRUE(twice.isEmpty()) << twice.join(u'\n').toStdString();
    EXPECT_EQ(added.size(), booked);
    EXPECT_EQ(lines.size(), 440 + booked);
    std::printf(
        "%d bookings added during the runs; %lld lines converted, %lld of them twice; files "
        "handed over twice whole: %d\n",
        booked, static_cast<long long>(lines.size()), static_cast<long long>(twice.size()),
        filesTwice);
}

// A user who reads each message box a while before pressing OK.
class SlowReader : public ui::MessageSink {
public:
    ui::Answer ask(const ui::Message& message) override {
        texts.append(message.text);
        QThread::msleep(150);
        return message.buttons == ui::Buttons::OkCancel ? ui::Answer::Ok : ui::Answer::Yes;
    }
    QStringList texts;
};

// The window's event loop may have seen the process end already.
bool endsWithin(QProcess& run, int ms) {
    return (run.state() == QProcess::NotRunning || run.waitForFinished(ms)) &&
           run.exitStatus() == QProcess::NormalExit;
}

}  // namespace

TEST(TwoTransferPrograms, BookingsEnteredWhileTwoWorkstationsExportGoToDatevExactlyOnce) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    const DemoMachine workstation(machine);  // the window runs here
    const ScopedEnv copies("PENDRA_DAMO_COPY_DIR", copiesOf(workstation));
    const auto accounting = startAccounting(machine);
    SlowReader reader;
    transfer::TransferStartForm form(reader);
    for (int round = 0; round < 3; ++round) {
        const auto batch = startBookings(machine);
        form.BwOutp_Click(0);
        ASSERT_TRUE(endsWithin(*batch, 120000));
    }
    machine.writeFile(QStringLiteral("genug"), {});
    ASSERT_TRUE(endsWithin(*accounting, 60000));
    ASSERT_EQ(accounting->exitCode(), 0) << accounting->readAllStandardError().toStdString();
    std::printf("the accounting application booked %s times\n",
                accounting->readAllStandardOutput().trimmed().constData());
    // What it booked after the last run goes with the next one.
    const auto last = startBookings(machine);
    ASSERT_TRUE(endsWithin(*last, 120000));
    EXPECT_FALSE(last->readAllStandardError().contains("Fehler"));
    expectEveryBookingOnce(machine, {&machine, &workstation});
}

namespace {

// A shell command that sends the signal to the processes of the machine's database server,
// the sessions' processes started by then included.
QByteArray signalServer(const DemoMachine& machine, const char* signal) {
    const QByteArray server = machine.path(QStringLiteral("server")).toUtf8();
    return QByteArray("p=$(head -n 1 \"") + server +
           "/data/postmaster.pid\" 2>/dev/null || cat \"" + server + "/mariadb.pid\"); kill -" +
           signal + " $p $(pgrep -P $p)\n";
}

// Lets a stopped database server go on when the test ends, however it ends.
struct ServerGoesOn {
    const DemoMachine& machine;
    ~ServerGoesOn() {
        QProcess::execute(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QString::fromUtf8(signalServer(machine, "CONT"))});
    }
};

// Ends every other session of the books, as a server that ends idle sessions would.
QByteArray endingOtherSessions(const DemoMachine& machine) {
    const QByteArray sql = machine.path(QStringLiteral("run-sql")).toUtf8();
    return "echo \"select pg_terminate_backend(pid) from pg_stat_activity where datname = "
           "current_database() and pid <> pg_backend_pid()\" | \"" +
           sql +
           "\" > /dev/null 2>&1 || echo \"select id from information_schema.processlist where "
           "db = database() and id <> connection_id()\" | \"" +
           sql + "\" | while read id; do echo \"KILL $id\" | \"" + sql + "\"; done\n";
}

// Cash and bank bookings, for the next run to export into three files.
void bookCash(const DemoMachine& machine, const QString& voucher) {
    machine.exec(
        QStringLiteral(
            "insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, "
            "Buchungstext, Bankkonto) values ('kasse', 9.5, 'S', '1000', '%1K', '2026-03-03', "
            "'4900', 'Nachgebucht', NULL), ('Ueberw', 8.5, 'H', '1200', '%1A', '2026-04-04', "
            "'4600', 'Nachgebucht', '1200'), ('Ueberw', 7.5, 'H', '1210', '%1B', '2026-05-05', "
            "'4600', 'Nachgebucht', '1210')")
            .arg(voucher));
}

}  // namespace

TEST(TwoTransferPrograms, AKilledRunALostSessionAndAStoppedServerSendNothingTwice) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    const DemoMachine workstation(machine);
    // Killed at moments spread over a run, the other workstation running between the kills;
    // a slower converter makes the run last and outlives a killed run, as DATEV's does.
    replaceConverter(machine, "sleep 0.2\nexec \"$0.echt\" \"$@\"\n");
    int kills = 0;
    for (const int ms : {2000, 100, 250, 400, 550, 700}) {
        bookCash(machine, QStringLiteral("LK%1").arg(ms));
        const auto killed = startBookings(machine);
        if (!killed->waitForFinished(ms)) {
            ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
            killed->waitForFinished();
            ++kills;
        }
        // The other workstation is told of the files the killed run left marked.
        const bool left =
            machine.rows(QStringLiteral("select count(*) from pendra_uebergabe")).value(0) !=
            QLatin1String("0");
        const auto other = startBookings(workstation);
        ASSERT_TRUE(endsWithin(*other, 120000));
        EXPECT_EQ(other->readAllStandardOutput().contains("noch nicht an DATEV übergeben"), left);
    }
    std::printf("runs killed: %d\n", kills);
    EXPECT_GT(kills, 0);
    if (onServer(machine)) {
        // A PostgreSQL server that ends sessions idle for 2 s: the run keeps its own while it
        // waits 3 s for the converter. (MariaDB's limit needs a right the demo's user lacks.)
        if (machine.rows(QStringLiteral("select version()")).value(0).startsWith(u"PostgreSQL")) {
            machine.exec(
                QStringLiteral("alter system set idle_session_timeout = '2s'; "
                               "select pg_reload_conf()"));
            replaceConverter(machine, "sleep 3\nexec \"$0.echt\" \"$@\"\n");
            bookCash(machine, QStringLiteral("LI"));
            const auto idle = startBookings(machine);
            ASSERT_TRUE(endsWithin(*idle, 120000));
            EXPECT_EQ(idle->readAllStandardError(), QByteArray());
        }
        // The server ends the run's session while it waits for the converter: the run stops
        // and marks nothing more.
        replaceConverter(machine, endingOtherSessions(machine) + "exec \"$0.echt\" \"$@\"\n");
        bookCash(machine, QStringLiteral("LB1"));
        const auto cut = startBookings(machine);
        ASSERT_TRUE(endsWithin(*cut, 120000));
        EXPECT_EQ(cut->exitCode(), 1);
        const QByteArray cutErr = cut->readAllStandardError();
        EXPECT_TRUE(cutErr.contains("Die Verbindung zur Datenbank ist abgebrochen"))
            << cutErr.toStdString();
        // The server stops answering while the converter runs; the run gives up within the
        // time limit.
        const ServerGoesOn goesOn{machine};
        replaceConverter(machine, signalServer(machine, "STOP") + "exec \"$0.echt\" \"$@\"\n");
        ASSERT_TRUE(platform::writePrivateProfileString(
            QStringLiteral("Datenbank"), QStringLiteral("Zeitlimit"), QStringLiteral("3"),
            machine.windowsFolder() + QStringLiteral("/Pendra.ini")));
        bookCash(machine, QStringLiteral("LB2"));
        const auto stuck = startBookings(machine);
        ASSERT_TRUE(endsWithin(*stuck, 60000));
        const QByteArray stuckErr = stuck->readAllStandardError();
        EXPECT_TRUE(stuckErr.contains("Die Datenbank antwortet nicht")) << stuckErr.toStdString();
        QProcess::execute(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QString::fromUtf8(signalServer(machine, "CONT"))});
        replaceConverter(machine, "exec \"$0.echt\" \"$@\"\n");
    }
    // The first workstation hands over what it left; the other finds nothing more.
    ASSERT_TRUE(endsWithin(*startBookings(machine), 120000));
    ASSERT_TRUE(endsWithin(*startBookings(workstation), 120000));
    expectEveryBookingOnce(machine, {&machine, &workstation}, kills);
}
