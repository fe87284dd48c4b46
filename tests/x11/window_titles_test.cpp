/*
 * Checks the titles that the X window system actually holds for the settings editor's windows, the
 * started editor program and the transfer program's message boxes. windowName asks xprop while Qt
 * keeps processing events, so a title set late is still seen. topLevel finds windows by object
 * name, and trigger fires menu actions that share one name, picked by their "index" property. In
 * the transfer test, a repeating timer answers each modal box as it opens and records its title
 * and buttons, so the blocking trigger calls can return.
 */
#include "settings_editor/editor_test.h"
#include "settings_editor/gui/EditorStartForm.h"
#include "support/demo_machine.h"
#include "support/sandbox.h"
#include "transfer/gui/TransferStartForm.h"
#include "ui/qt_message_sink.h"
#include "ui/recording_message_sink.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

using pendra::settings_editor::EditorStartForm;
using pendra::test::Sandbox;

namespace {

// The window's name as the window system holds it (_NET_WM_NAME), once the window has one.
QString windowName(const QWidget& window) {
    // Polls for up to 10 s; each round first lets Qt process events, so the window can be mapped
    // and named.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()),
                     QStringLiteral("_NET_WM_NAME")});
        xprop.waitForFinished(5000);
        // For a line such as `_NET_WM_NAME(UTF8_STRING) = "Pendra"` this captures Pendra; the
        // greedy match keeps inner quotes up to the last one.
        const QRegularExpression quoted(QStringLiteral("= \"(.*)\"\\s*$"));
        const auto match = quoted.match(QString::fromUtf8(xprop.readAllStandardOutput()));
        if (match.hasMatch()) {
            return match.captured(1);
        }
    }
    // A marker that no expected title equals, so the comparison fails with a readable value.
    return QStringLiteral("<no name>");
}

// Returns the first top-level widget with that object name, or nullptr.
QWidget* topLevel(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name)) {
            return window;
        }
    }
    return nullptr;
}

// Several actions can share one object name; each one whose "index" property equals the given
// number is triggered.
void trigger(QWidget& start, const char* name, int index) {
    for (QAction* entry : start.findChildren<QAction*>(QString::fromLatin1(name))) {
        if (entry->property("index").toInt() == index) {
            entry->trigger();
        }
    }
}

// What a message box showed: its name on the screen and its buttons' texts.
struct SeenBox {
    QString name;
    QStringList buttons;
};

}  // namespace

TEST(RealDesktop, TheEditorsWindowsCarryExactlyTheirOwnTitles) {
    const Sandbox box;
    pendra::ui::RecordingMessageSink messages;
    EditorStartForm start(pendra::test::editorIn(messages, box.path()));
    start.show();
    trigger(start, "mnuPnd", 1);
    trigger(start, "mnuDatev", 0);
    ASSERT_NE(topLevel("frmPendraIni"), nullptr);
    ASSERT_NE(topLevel("frmDatev"), nullptr);
    // Exact comparison: a title with any prefix or suffix added fails.
    EXPECT_EQ(windowName(start), QStringLiteral("Pendra_init"));
    EXPECT_EQ(windowName(*topLevel("frmPendraIni")), QStringLiteral("Pendra"));
    EXPECT_EQ(windowName(*topLevel("frmDatev")), QStringLiteral("Datev"));
}

TEST(RealDesktop, TheEditorProgramNamesItsStartWindowWithoutAnAddition) {
    const Sandbox box;
    QProcess editor;
    editor.setWorkingDirectory(box.path());
    editor.start(QStringLiteral(PENDRA_EDITOR), {});
    ASSERT_TRUE(editor.waitForStarted());
    QProcess search;
    // --sync makes xdotool wait until a window of that process id exists whose name matches the
    // anchored pattern exactly; the 15 s wait bounds this, and exit code 0 means it was found.
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--pid"),
                  QString::number(editor.processId()), QStringLiteral("--name"),
                  QStringLiteral("^Pendra_init$")});
    const bool found = search.waitForFinished(15000) && search.exitCode() == 0;
    // The editor is ended before the check, so it does not outlive a failed test.
    editor.kill();
    editor.waitForFinished();
    EXPECT_TRUE(found) << "no window named exactly Pendra_init";
}

TEST(RealDesktop, TheTransferProgramsBoxesCarryTheirTitlesAndGermanButtons) {
    const pendra::test::DemoMachine machine(pendra::test::DemoMachine::Data::Demo);
    machine.writeFile(QStringLiteral("Datev/Damo32.ini"),
                      "[Einstellungen]\r\nAusgabepfad=a:\\\r\n");
    pendra::ui::QtMessageSink messages(QStringLiteral("DATEV-Schnittstelle"));
    pendra::transfer::TransferStartForm form(messages);
    form.show();

    // Answers every box as it comes: OK, or Cancel where it is offered.
    QList<SeenBox> boxes;
    // trigger blocks inside each box's event loop, and this timer fires from there every 50 ms.
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&boxes] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be shown yet; the next tick tries again.
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        SeenBox seen{windowName(*box), {}};
        for (QAbstractButton* button : box->buttons()) {
            // The ampersand mnemonic markers are removed, and the list is sorted, so the
            // comparison does not depend on mnemonics or on button order.
            seen.buttons.append(button->text().remove(u'&'));
        }
        seen.buttons.sort();
        boxes.append(seen);
        QAbstractButton* cancel = box->button(QMessageBox::Cancel);
        (cancel != nullptr ? cancel : box->buttons().constFirst())->click();
    });
    answering.start(50);

    // The diskette prompt first, cancelled; then the run to its end, OK for the prompt.
    form.findChild<QAction*>(QStringLiteral("BwOutp"))->trigger();
    // Exactly one box means that cancelling the prompt ended the run.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].name, QStringLiteral("DATEV-Schnittstelle"));
    EXPECT_EQ(boxes[0].buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("OK")}));

    // The output path is now empty, for a second run with its own boxes.
    machine.writeFile(QStringLiteral("Datev/Damo32.ini"), "[Einstellungen]\r\nAusgabepfad=\r\n");
    boxes.clear();
    form.findChild<QAction*>(QStringLiteral("BwOutp"))->trigger();
    ASSERT_GE(boxes.size(), 2);
    // The total, then the converter's refusal of the demo's corrections of last year.
    EXPECT_EQ(boxes[boxes.size() - 2].name, QStringLiteral("Pendra")) << "the closing box";
    EXPECT_EQ(boxes.constLast().name, QStringLiteral("DATEV-Schnittstelle")) << "the refusals";
    EXPECT_EQ(boxes.constFirst().name, QStringLiteral("DATEV-Schnittstelle"));
}
