// Interface files whose records were marked booked reach DATEV even when the run that wrote
// them ended before handing them over.
#include "common/failure.h"
#include "support/demo_machine.h"
#include "transfer/commands.h"
#include "ui/recording_message_sink.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::transfer;
using pendra::test::DemoMachine;

namespace {

const QString kLate = QStringLiteral(
    "Die Datei „%1“ enthält Sätze, die beim letzten Lauf als gebucht gekennzeichnet, aber nicht "
    "mehr an DATEV übergeben wurden. Sie wird jetzt nachträglich übergeben.");

// Each marker is a file in the temporary folder with this suffix. An empty list means no interface
// file still waits for hand-over.
QStringList markers(const DemoMachine& machine) {
    return QDir(machine.tmpFolder()).entryList({QStringLiteral("*.nicht-an-DATEV-uebergeben")});
}

// messages is declared before command, so it is constructed first and already exists when command
// is bound to it.
struct Recorded {
    ui::RecordingMessageSink messages;
    CommandRun command{messages};
};

}  // namespace

// Three runs on one machine. The first has no converter and fails, leaving a file behind. The
// second hands that file over late. The third must not hand it over a second time.
TEST(LateHandOver, AFileMarkedButNotConvertedGoesToDatevAtTheNextRunAndOnlyThen) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(R"(
        insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112');
        insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (1, 'Sparkasse', '1200', 'DE01');
        insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Bankkonto, Buchungstext, KorrKz) values
          ('Ueberw', 10, 'H', '4210', 'UE1', '2026-01-02', '1200', '1200', 'Miete', 0),
          ('Zahlungen', 20, 'S', '10001', 'AR1', '2026-02-04', '1200', '1200', 'Eingang', 0);
    )"));
    const QString converter = machine.path(QStringLiteral("Datev/damo32.exe"));
    ASSERT_TRUE(QFile::rename(converter, converter + QStringLiteral(".weg")));
    Recorded broken;
    EXPECT_THROW(exclusively<bookingsCommand>(broken.command), Failure);
    const QByteArray leftover = machine.readFile(QStringLiteral("tmp/FIBU-BW.1200.txt"));
    // Two CR LF line ends, one for each of the two bookings inserted above (UE1 and ZA1), both on
    // bank account 1200.
    EXPECT_EQ(leftover.count("\r\n"), 2);
    EXPECT_EQ(markers(machine),
              QStringList{QStringLiteral("FIBU-BW.1200.nicht-an-DATEV-uebergeben")});

    // The converter is back, so the next run can hand over the leftover file.
    ASSERT_TRUE(QFile::rename(converter + QStringLiteral(".weg"), converter));
    Recorded next;
    exclusively<bookingsCommand>(next.command);
    EXPECT_EQ(next.messages.texts().value(0), kLate.arg(QStringLiteral("FIBU-BW.1200.txt")));
    // The DATEV-Format file holds header, headings and one record per line of the leftover,
    // each with the leftover line's voucher.
    const QStringList late = QDir(machine.path(QStringLiteral("Datev/Ausgabe")))
                                 .entryList({QStringLiteral("EXTF_Buchungsstapel_FIBU-BW.1200_*")});
    ASSERT_EQ(late.size(), 1);
    // mid(2) skips the header and headings, so records lines up index by index with leftoverLines.
    const QList<QByteArray> records =
        machine.readFile(QStringLiteral("Datev/Ausgabe/") + late[0]).split('\n').mid(2);
    const QList<QByteArray> leftoverLines = leftover.split('\n');
    ASSERT_EQ(records.size(), leftoverLines.size());
    // The last element of each split is the empty text after the final '\n', so the loop stops one
    // short of it.
    for (qsizetype i = 0; i + 1 < leftoverLines.size(); ++i) {
        // Field 3 of a leftover line is the voucher, for example UE1. Wrapping it in quote and
        // semicolon matches only a whole quoted field of the DATEV record.
        EXPECT_TRUE(records[i].contains(";\"" + leftoverLines[i].split(';').value(3) + "\";"))
            << records[i].toStdString();
    }
    // A successful late hand-over removes the marker.
    EXPECT_TRUE(markers(machine).isEmpty());

    Recorded normal;
    exclusively<bookingsCommand>(normal.command);
    EXPECT_FALSE(normal.messages.texts().join(u'\n').contains(QStringLiteral("nachträglich")));
    // Two converted records over all three runs means the third run converted neither booking
    // again.
    EXPECT_EQ(machine.convertedRecords(), 2);
}

// A folder named like the marker blocks the rename. The run must fail before it marks any booking.
TEST(LateHandOver, AMarkerThatCannotBeReplacedStopsTheRunBeforeItsMarkingNamingTheCause) {
    const DemoMachine machine;
    machine.exec(QStringLiteral(R"(
        insert into Wirtschaftsjahr values (1, 2026, 26, '0101', '3112');
        insert into Bankkonto (Nr, Bezeichnung, Konto, IBAN) values (1, 'Sparkasse', '1200', 'DE01');
        insert into Buchung (Kategorie, Wert, SH, Gegenkonto, Beleg1, Datum, Konto, Bankkonto, Buchungstext, KorrKz) values
          ('Ueberw', 10, 'H', '4210', 'UE1', '2026-01-02', '1200', '1200', 'Miete', 0);
    )"));
    // A folder in the marker's place: the rename that replaces the marker fails.
    ASSERT_TRUE(
        QDir(machine.tmpFolder()).mkdir(QStringLiteral("FIBU-BW.1200.nicht-an-DATEV-uebergeben")));
    Recorded run;
    try {
        exclusively<bookingsCommand>(run.command);
        // Reached only if the run ended without throwing.
        ADD_FAILURE() << "the run went on without its marker";
    } catch (const Failure& failure) {
        // The system's cause, in German: Windows refuses the access to a folder.
        EXPECT_TRUE(failure.message().endsWith(QStringLiteral("Ist ein Verzeichnis")) ||
                    failure.message().endsWith(QStringLiteral("Zugriff verweigert")))
            << failure.message().toStdString();
    }
    // No booking carries Bu_kz 'B', so the run stopped before it marked anything.
    EXPECT_EQ(machine.rows(QStringLiteral("select count(*) from Buchung where Bu_kz = 'B'")),
              QStringList{QStringLiteral("0")});
}

TEST(LateHandOver, ARunKilledBetweenMarkingAndHandOverLosesNoBookingToDatev) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    QProcess transfer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Turns off AddressSanitizer's leak report in the child, so a sanitizer build does not report
    // leaks when it ends.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    transfer.setProcessEnvironment(environment);
    transfer.start(
        QStringLiteral(PENDRA_TRANSFER),
        {QStringLiteral("--batch"), QStringLiteral("buchungen"), QStringLiteral("--yes")});
    ASSERT_TRUE(transfer.waitForStarted());

    // As soon as the first bookings are marked it is killed: the first bank account's file,
    // twelve months of four categories, is then still being written and marked.
    const QString marked = QStringLiteral("select count(*) from Buchung where Bu_kz = 'B'");
    // Baseline count of marked bookings. The loop below polls it every millisecond and waits at
    // most 30 seconds for it to change.
    const QString before = machine.rows(marked).value(0);  // the demo year has some already
    const QDeadlineTimer deadline(30000);
    while (machine.rows(marked).value(0) == before && !deadline.hasExpired()) {
        QThread::msleep(1);
    }
    // waitForFinished makes sure the process is gone before the database and folder are read.
    transfer.kill();
    transfer.waitForFinished();
    ASSERT_NE(machine.rows(marked).value(0), before);
    // Without a marker the killed run had already handed its file over, and the next run would
    // show nothing about a late hand-over.
    ASSERT_FALSE(markers(machine).isEmpty()) << "killed after the hand-over; nothing to prove";

    Recorded next;
    // This run happens in the test's own process, and it must hand over what the killed run left.
    exclusively<bookingsCommand>(next.command);
    EXPECT_TRUE(next.messages.texts().value(0).endsWith(QStringLiteral("nachträglich übergeben.")))
        << next.messages.texts().join(u'\n').toStdString();
    // Every booking of the year reached the converter exactly once over both runs.
    EXPECT_EQ(machine.convertedRecords(), 440);
    EXPECT_TRUE(markers(machine).isEmpty());
}
