/*
 * Tests three message sinks: a recording one that logs every message and answers questions from a
 * script, a console one that writes to and reads from the streams it is given, and a Qt one that
 * shows a modal box. The Qt tests cannot answer the box from the test body, because the ask call
 * blocks. So they queue a zero-delay timer, which fires inside the box's own event loop and clicks
 * a button there.
 */
#include "support/qt_printers.h"
#include "ui/console_message_sink.h"
#include "ui/qt_message_sink.h"
#include "ui/recording_message_sink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <sstream>

#include <gtest/gtest.h>

using namespace pendra::ui;

TEST(RecordingMessageSink, KeepsMessagesInOrderAndAnswersFromItsScript) {
    RecordingMessageSink sink;
    // Only one answer is scripted, so the test expects "Zwei" to get true and the two later
    // questions to get false.
    sink.answerNext(Answer::Ok);
    sink.show(QStringLiteral("Eins"));
    EXPECT_TRUE(sink.askOkCancel(QStringLiteral("Zwei")));
    EXPECT_FALSE(sink.askOkCancel(QStringLiteral("Drei")));
    EXPECT_FALSE(sink.askYesNo(QStringLiteral("Vier")));
    // Plain messages and questions all land in one list, in call order.
    EXPECT_EQ(sink.texts(), (QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei"),
                                         QStringLiteral("Drei"), QStringLiteral("Vier")}));
    // Index 1 is "Zwei", the first askOkCancel, so it should be recorded with OK and Cancel.
    EXPECT_EQ(sink.messages()[1].buttons, Buttons::OkCancel);
}

TEST(ConsoleMessageSink, PrintsEachMessageOnItsOwnLineExactly) {
    std::ostringstream out;
    std::istringstream in;
    // No input and no yes-flag, so nothing is read; the output must match byte for byte, umlauts
    // and newlines included.
    ConsoleMessageSink sink(out, in, ConsoleMessageSink::Input::None, false);
    sink.show(QStringLiteral("Anzahl übertragener Datensätze: 12"));
    sink.show(QStringLiteral("Zweite Meldung"));
    EXPECT_EQ(out.str(), "Anzahl übertragener Datensätze: 12\nZweite Meldung\n");
}

TEST(ConsoleMessageSink, QuestionsAreAnsweredByTheFlagThePromptOrElseCancel) {
    std::ostringstream out;
    std::istringstream noInput;
    ConsoleMessageSink withoutTerminal(out, noInput, ConsoleMessageSink::Input::None, false);
    EXPECT_FALSE(withoutTerminal.askOkCancel(QStringLiteral("Diskette einlegen")));
    EXPECT_FALSE(withoutTerminal.askYesNo(QStringLiteral("Weiter?")));

    // The last argument is the yes-flag; with it, both kinds of question are expected to be
    // accepted without reading input.
    ConsoleMessageSink withYes(out, noInput, ConsoleMessageSink::Input::None, true);
    EXPECT_TRUE(withYes.askOkCancel(QStringLiteral("Diskette einlegen")));
    EXPECT_TRUE(withYes.askYesNo(QStringLiteral("Weiter?")));

    // "j" should count as yes and "n" as no; the third question finds the stream ended and must
    // get false.
    std::istringstream replies("j\nn\n");
    ConsoleMessageSink terminal(out, replies, ConsoleMessageSink::Input::Terminal, false);
    EXPECT_TRUE(terminal.askOkCancel(QStringLiteral("A")));
    EXPECT_FALSE(terminal.askOkCancel(QStringLiteral("B")));
    EXPECT_FALSE(terminal.askOkCancel(QStringLiteral("C")));  // input ended
}

TEST(QtMessageSink, ShowsAModalBoxWithTheProgramTitleAndReturnsTheChosenButton) {
    QtMessageSink sink(QStringLiteral("Programmtitel"));
    QString seenCaption;
    QString seenText;
    // An ASSERT failing inside the lambda only leaves the lambda; the outer EXPECTs then catch the
    // empty texts.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenCaption = box->windowTitle();
        seenText = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(sink.askOkCancel(QStringLiteral("Bitte Diskette einlegen")));
    EXPECT_EQ(seenCaption, QStringLiteral("Programmtitel"));
    EXPECT_EQ(seenText, QStringLiteral("Bitte Diskette einlegen"));

    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenCaption = box->windowTitle();
        box->button(QMessageBox::Yes)->click();
    });
    // The second argument replaces the program title given to the constructor as the box's
    // caption.
    EXPECT_TRUE(sink.askYesNo(QStringLiteral("Weiter?"), QStringLiteral("Frage")));
    EXPECT_EQ(seenCaption, QStringLiteral("Frage"));
}
