/*
 * Checks TransferStartForm, a window with a Stop button, a notice line, a picture, a status label
 * and three menus with one export entry each. Messages go to a RecordingMessageSink, so tests read
 * texts and icons instead of showing dialogs. Entries are found by object name and triggered, and
 * each runs to its last message before trigger returns. While a command runs, the form reports
 * busy and disables its menu bar. A database failure gives one critical message and leaves the
 * window usable for the next command.
 */
#include "transfer/gui/TransferStartForm.h"
#include "support/demo_machine.h"
#include "ui/recording_message_sink.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using pendra::test::DemoMachine;
using pendra::test::ScopedEnv;
using pendra::transfer::TransferStartForm;
using pendra::ui::RecordingMessageSink;

namespace {

// Finds the QAction child with this object name, or null when the form has none.
QAction* entry(const TransferStartForm& form, const char* name) {
    return form.findChild<QAction*>(QString::fromLatin1(name));
}

}  // namespace

TEST(TransferStartForm, CarriesItsControlsUnderTheirNames) {
    RecordingMessageSink messages;
    const TransferStartForm form(messages);
    EXPECT_EQ(form.objectName(), QStringLiteral("frmStart"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("DATEV-Schnittstelle"));
    EXPECT_EQ(form.findChild<QPushButton*>(QStringLiteral("cmdstop"))->text(),
              QStringLiteral("Stop"));
    ASSERT_NE(form.findChild<QLineEdit*>(QStringLiteral("Text1")), nullptr);
    const auto* image = form.findChild<QLabel*>(QStringLiteral("Image1"));
    ASSERT_NE(image, nullptr);
    // The picture must be shown at 378 by 378 pixels.
    EXPECT_EQ(image->pixmap().size(), QSize(378, 378));
    const auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(
        label->text(),
        QStringLiteral("Erzeugen der Schnittstellendateien für den Datentransfer nach Datev"));
    EXPECT_EQ(label->font().family(), QStringLiteral("Arial"));
    // QFontInfo gives the family actually matched, so the label asks for Arial and is drawn with
    // Liberation Sans.
    EXPECT_EQ(QFontInfo(label->font()).family(), QStringLiteral("Liberation Sans"));

    // The menus stand on the menu bar in this order, each with its one entry.
    const struct {
        const char* name;
        const char* title;
        const char* entry;
        const char* entryText;
    } menus[] = {{"BwDaten", "&Buchungssätze", "BwOutp", "&Ausspielen"},
                 {"StDaten", "&Stammdaten", "StammOutp", "&Ausspielen"},
                 {"KtDaten", "&Kontenbeschriftungen", "Kontenoutp", "&Auspielen"}};
    const QList<QAction*> bar = form.menuBar()->actions();
    ASSERT_EQ(bar.size(), std::size(menus));
    for (qsizetype i = 0; i < bar.size(); ++i) {
        const auto& expected = menus[i];
        const QMenu* menu = bar[i]->menu();
        ASSERT_NE(menu, nullptr) << expected.name;
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(expected.name));
        EXPECT_EQ(menu->title(), QString::fromUtf8(expected.title));
        // Each menu holds exactly one action, and it is the same object the form carries under the
        // entry's name.
        EXPECT_EQ(menu->actions(), QList<QAction*>{entry(form, expected.entry)}) << expected.name;
        EXPECT_EQ(menu->actions().value(0)->text(), QString::fromUtf8(expected.entryText));
    }
}

TEST(TransferStartForm, EachMenuEntryRunsItsCommandOnTheDemoMachine) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    RecordingMessageSink messages;
    TransferStartForm form(messages);

    entry(form, "StammOutp")->trigger();
    // With the demo data, the master data export counts 9 records.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Es wurden 9 Stammdaten ausgespielt und als gebucht gekennzeichnet")});
    messages.clear();

    entry(form, "Kontenoutp")->trigger();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Es wurden 5 Kontenbeschriftungen ausgespielt; 6 Beschriftungen von Kunden- und "
                  "Lieferantenkonten gehen nicht als Kontenbeschriftung, sondern mit den "
                  "Stammdaten an DATEV")});
    messages.clear();

    entry(form, "BwOutp")->trigger();
    // The bookings export gives 8 messages: the seventh, at index 6, is the overall total and the
    // last reports records the converter rejected.
    ASSERT_EQ(messages.texts().size(), 8);
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("Es wurden ")));
    EXPECT_TRUE(messages.texts()[6].startsWith(QStringLiteral("Es wurden insgesamt ")));
    // The demo's three corrections of last year lie outside the period.
    EXPECT_TRUE(messages.texts().last().startsWith(
        QStringLiteral("Der DATEV-Konverter hat 3 Sätze abgewiesen: ")));
    // Once trigger has returned, the form is no longer busy and its menu bar is enabled again.
    EXPECT_FALSE(form.isBusy());
    EXPECT_TRUE(form.menuBar()->isEnabled());
}

// The status bar beside a note counts what the note speaks of, however fast it was written.
TEST(TransferStartForm, TheStatusBesideANoteCountsTheRecordsItSpeaksOf) {
    struct StatusAtNote : RecordingMessageSink {
        const QLabel* status = nullptr;
        QStringList seen;
        // Runs a local event loop for 300 before reading the status label, so updates still queued
        // can reach it; the label must then already count the 9 records that the note reports.
        pendra::ui::Answer ask(const pendra::ui::Message& message) override {
            QEventLoop open;
            QTimer::singleShot(300, &open, &QEventLoop::quit);
            open.exec();
            seen.append(status->text());
            return RecordingMessageSink::ask(message);
        }
    };
    const DemoMachine machine(DemoMachine::Data::Demo);
    StatusAtNote messages;
    TransferStartForm form(messages);
    messages.status = form.findChild<QLabel*>(QStringLiteral("status"));
    entry(form, "StammOutp")->trigger();
    EXPECT_EQ(messages.seen, QStringList{QStringLiteral("Datensätze geschrieben: 9")});
}

TEST(TransferStartForm, AHandlerCalledWithAnotherIndexDoesNothing) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    RecordingMessageSink messages;
    TransferStartForm form(messages);
    // Called directly with index 1, no handler shows a message or writes a file, which the empty
    // tmp folder proves.
    form.BwOutp_Click(1);
    form.StammOutp_Click(1);
    form.Kontenoutp_Click(1);
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(QDir(machine.tmpFolder()).isEmpty());
}

TEST(TransferStartForm, StopEndsTheProgram) {
    RecordingMessageSink messages;
    TransferStartForm form(messages);
    int stops = 0;
    // The Stop button emits stopRequested exactly once and shows no message.
    QObject::connect(&form, &TransferStartForm::stopRequested, [&stops] { ++stops; });
    form.findChild<QPushButton*>(QStringLiteral("cmdstop"))->click();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(messages.messages().empty());
}

TEST(TransferStartForm, AFailingDatabaseShowsOneMessageAndTheWindowStaysUsable) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    const QString database = machine.database();
    // With the database file renamed away, the bookings export must fail.
    ASSERT_TRUE(QFile::rename(database, database + QStringLiteral(".weg")));
    RecordingMessageSink messages;
    TransferStartForm form(messages);
    entry(form, "BwOutp")->trigger();
    // Exactly one message, with the Critical icon, and the menu bar enabled again afterwards.
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].icon, pendra::ui::Icon::Critical);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("Datenbankfehler")))
        << messages.texts()[0].toStdString();
    EXPECT_TRUE(form.menuBar()->isEnabled());

    ASSERT_TRUE(QFile::rename(database + QStringLiteral(".weg"), database));
    messages.clear();
    // After the file is renamed back, the same form runs an export normally, so the failure left
    // nothing that blocks later commands.
    entry(form, "StammOutp")->trigger();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Es wurden 9 Stammdaten ausgespielt und als gebucht gekennzeichnet")});
}

TEST(TransferStartForm, WhileTheConverterRunsNoSecondCommandStarts) {
    const DemoMachine machine(DemoMachine::Data::Demo);
    // Slows the converter by 800, so the timer at 300 fires while the master data export is still
    // running.
    const ScopedEnv slow("PENDRA_DAMO_DELAY_MS", QStringLiteral("800"));
    RecordingMessageSink messages;
    TransferStartForm form(messages);
    bool busyMeanwhile = false;
    bool menuMeanwhile = true;
    // The event loop keeps running during the command, so this callback finds the form busy and
    // tries two more commands through the menu and the handler directly.
    QTimer::singleShot(300, &form, [&] {
        busyMeanwhile = form.isBusy();
        menuMeanwhile = form.menuBar()->isEnabled();
        entry(form, "Kontenoutp")->trigger();
        form.StammOutp_Click(0);
    });
    entry(form, "StammOutp")->trigger();
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(menuMeanwhile);
    // Only the first command's message appears, and FIBU-ST-OBE.txt is never written, so neither
    // of the two attempts started.
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral(
                  "Es wurden 9 Stammdaten ausgespielt und als gebucht gekennzeichnet")});
    EXPECT_FALSE(QFile::exists(machine.path(QStringLiteral("tmp/FIBU-ST-OBE.txt"))));
}

TEST(TransferStartForm, RendersAsAFinishedWindow) {
    RecordingMessageSink messages;
    TransferStartForm form(messages);
    form.resize(form.sizeHint());
    const QImage picture = form.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    const auto* label = form.findChild<QLabel*>(QStringLiteral("Label1"));
    // The label must be at least as tall as its wrapped text needs at its width.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    const auto* notice = form.findChild<QLineEdit*>(QStringLiteral("Text1"));
    // The notice text must fit in the line edit with 8 pixels to spare.
    EXPECT_LE(notice->fontMetrics().horizontalAdvance(notice->text()),
              notice->contentsRect().width() - 8);
    // The picture is saved only when the screenshot folder variable is set, and saving must then
    // succeed.
    const QString folder = qEnvironmentVariable("PENDRA_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("transfer-start.png"))));
    }
}
