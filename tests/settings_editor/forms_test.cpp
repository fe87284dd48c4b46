/*
 * Drives the settings editor's Qt forms through their object names. EditorStartForm is built on a
 * sandbox folder, and its Pendra and Datev menu entries are triggered. The resulting top-level
 * windows frmPendraIni and frmDatev are found, filled and closed through their buttons. The tests
 * check what ends up in Pendra.ini and damo32.ini, which windows are visible, and the messages in
 * a RecordingMessageSink. Deferred deletes are flushed after clicks so a closed form is gone
 * before the next lookup.
 */
#include "settings_editor/editor_test.h"
#include "settings_editor/gui/EditorStartForm.h"
#include "support/sandbox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pendra;
using namespace pendra::settings_editor;
using pendra::settings_editor::EditorStartForm;
using pendra::test::editorIn;
using pendra::test::Sandbox;

namespace {

// Entries share an object name and are told apart by their index property, e.g. mnuPnd 0 is
// Initialisieren and mnuPnd 1 is Bearbeiten. A missing entry records a non-fatal failure and
// returns null.
QAction* menuEntry(QWidget& start, const char* name, int index) {
    for (QAction* entry : start.findChildren<QAction*>(QString::fromLatin1(name))) {
        if (entry->property("index").toInt() == index) {
            return entry;
        }
    }
    ADD_FAILURE() << "no menu entry " << name << "(" << index << ")";
    return nullptr;
}

// The settings forms are windows of their own beside the start form.
QWidget* form(const char* name) {
    // Searches all top-level widgets because the forms have no parent. A second window with the
    // same name fails the test, which is how the tests catch a duplicated form; null means none is
    // open.
    QWidget* found = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name)) {
            EXPECT_EQ(found, nullptr) << "two forms " << name;
            found = window;
        }
    }
    return found;
}

// Searches all descendants of the form; a missing box records a non-fatal failure and returns
// null.
QLineEdit* textBox(QWidget* form, const char* name) {
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (edit == nullptr) {
        ADD_FAILURE() << "no text box " << name;
    }
    return edit;
}

void click(QWidget* form, const char* name) {
    form->findChild<QPushButton*>(QString::fromLatin1(name))->click();
    // Runs pending DeferredDelete events at once, so a form the click scheduled for deletion is
    // already destroyed when the test looks again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reads the settings file at the moment a form of that name is shown.
class ShowWatcher : public QObject {
public:
    // Installed on the whole application so it also sees the Show event of a form created later;
    // the destructor removes it again.
    ShowWatcher(QString formName, QString file) : name_(std::move(formName)), file_(file) {
        qApp->installEventFilter(this);
    }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    QByteArray seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first Show is recorded, since seen stays null until then. An unreadable file
        // stores an empty but non-null array, so the watcher does not read again.
        if (event->type() == QEvent::Show && watched->objectName() == name_ && seen.isNull()) {
            QFile file(file_);
            seen = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("");
        }
        // Returning false lets the event still reach the form.
        return false;
    }

private:
    QString name_;
    QString file_;
};

}  // namespace

// A missing Pendra.ini is created empty by the start form's constructor, while an existing one is
// not rewritten even when it is not valid ini. The rest checks the start form's texts, logo, stop
// button and the two menus with their index property.
TEST(EditorForms, CreatesAMissingSettingsFileEmptyAndLeavesAnExistingOneByteForByte) {
    const Sandbox box;
    ui::RecordingMessageSink messages;
    {
        const EditorStartForm start(editorIn(messages, box.path()));
        EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")), QByteArray());
    }
    // Mixed line endings, a non-ASCII byte and trailing blanks make any rewrite of the file
    // visible.
    const QByteArray odd = "; Kommentar\n[x]\r\nkein ini \xFC\r\n  ";
    box.writeFile(QStringLiteral("Pendra.ini"), odd);
    EditorStartForm start(editorIn(messages, box.path()));
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")), odd);
    EXPECT_TRUE(messages.messages().empty());

    EXPECT_EQ(start.objectName(), QStringLiteral("frmStart"));
    EXPECT_EQ(start.windowTitle(), QStringLiteral("Pendra_init"));
    EXPECT_EQ(start.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Konfiguerien und updaten der Datei Pendra.ini"));
    EXPECT_FALSE(start.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
    EXPECT_EQ(start.findChild<QPushButton*>(QStringLiteral("cmdstop"))->text(),
              QStringLiteral("Stop"));
    QStringList titles;
    for (const QMenu* menu : start.findChildren<QMenu*>(QStringLiteral("mnumain"))) {
        titles << menu->title() + QString::number(menu->property("index").toInt());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Pendra0"), QStringLiteral("&Datev1")}));
    EXPECT_EQ(menuEntry(start, "mnuPnd", 0)->text(), QStringLiteral("&Initialisieren"));
    EXPECT_EQ(menuEntry(start, "mnuPnd", 1)->text(), QStringLiteral("&Bearbeiten"));
    EXPECT_EQ(menuEntry(start, "mnuDatev", 0)->text(), QStringLiteral("&Bearbeiten"));
}

// Two nested names of 120 and 140 characters give a working path longer than the start form
// accepts, so it reports the directory error and creates no file. processWorkingFolder reads the
// real current directory, hence the setCurrent calls around it.
TEST(EditorForms, InAFolderTooLongForItsBufferReportsItAndCreatesNothing) {
    const Sandbox box;
    const QString deep = box.path(QString(120, QLatin1Char('a')) + QLatin1Char('/') +
                                  QString(140, QLatin1Char('b')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(deep);
    ui::RecordingMessageSink messages;
    { const EditorStartForm start({messages, settings_editor::processWorkingFolder()}); }
    QDir::setCurrent(oldCurrent);
    EXPECT_FALSE(QFile::exists(deep + QStringLiteral("/Pendra.ini")));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Fehler beim Ermitteln des Current-Directories")});
}

// The watcher shows the defaults are already on disk when frmPendraIni first appears. The start
// form hides while that form is open and becomes the active window again after Abbr, and
// cancelling keeps what initialising wrote.
TEST(EditorForms, InitialiseWritesTheDefaultsBeforeShowingAndCancelKeepsThem) {
    const Sandbox box;
    ui::RecordingMessageSink messages;
    EditorStartForm start(editorIn(messages, box.path()));
    start.show();
    const ShowWatcher watcher(QStringLiteral("frmPendraIni"),
                              box.path(QStringLiteral("Pendra.ini")));

    menuEntry(start, "mnuPnd", 0)->trigger();
    QPointer<QWidget> settings = form("frmPendraIni");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(watcher.seen.contains("\r\nAnwendung=Pendra_mdb\r\n")) << watcher.seen.data();
    EXPECT_TRUE(
        watcher.seen.contains("\r\nRePath=" + box.path(QStringLiteral("EDI")).toUtf8() + "\r\n"));
    EXPECT_TRUE(settings->isVisible());
    EXPECT_FALSE(start.isVisible());
    // The form shows Pendra_mde while the file holds Pendra_mdb, matching the fields InitSettings
    // returns.
    EXPECT_EQ(textBox(settings, "AnwName")->text(), QStringLiteral("Pendra_mde"));
    EXPECT_EQ(textBox(settings, "AnwPfad")->text(), box.path());

    click(settings, "Abbr");
    // Processes pending events so the reshown start form can become active before activeWindow is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(settings.isNull());
    EXPECT_TRUE(start.isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &start);
    const QByteArray file = box.readFile(QStringLiteral("Pendra.ini"));
    EXPECT_TRUE(file.contains("\r\nAnwendung=Pendra_mdb\r\n"));
    EXPECT_TRUE(file.contains("\r\nWken=0\r\n"));
    EXPECT_TRUE(messages.messages().empty());
}

// Accepting writes the form's fields rather than the initialised values: Anwendung becomes
// Pendra_mde, Wken empty and both switches Ja. [LABEL] is appended after the existing sections,
// and triggering Initialisieren again shows an empty label.
TEST(EditorForms, InitialiseThenAcceptWritesTheFieldsAndReopeningStartsEmpty) {
    const Sandbox box;
    ui::RecordingMessageSink messages;
    EditorStartForm start(editorIn(messages, box.path()));
    start.show();
    menuEntry(start, "mnuPnd", 0)->trigger();
    QWidget* settings = form("frmPendraIni");
    textBox(settings, "Label")->setText(QStringLiteral("Muster GmbH"));

    click(settings, "UeberNahme");
    EXPECT_EQ(form("frmPendraIni"), nullptr);
    EXPECT_TRUE(start.isVisible());
    const QByteArray file = box.readFile(QStringLiteral("Pendra.ini"));
    EXPECT_TRUE(file.contains("\r\nAnwendung=Pendra_mde\r\n"));
    EXPECT_TRUE(file.contains("\r\nDatev=Ja\r\n"));
    EXPECT_TRUE(file.contains("\r\nWken=\r\n"));
    EXPECT_TRUE(file.contains("[Online]\r\nOnline=Ja\r\nProg=\r\n"));
    EXPECT_TRUE(file.endsWith("[LABEL]\r\nFirma=Muster GmbH\r\n"));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Daten wurden in die Datei Pendra.ini übernommen")});

    // Initialising leaves the label field alone, so a reused form would still show it.
    menuEntry(start, "mnuPnd", 0)->trigger();
    EXPECT_EQ(textBox(form("frmPendraIni"), "Label")->text(), QString());
}

// Bearbeiten keeps the start form visible and fills the form from the file. Firma is cut to 249
// characters, and with Datev=Nein the Datev fields stay empty. A second trigger reloads the same
// form and discards typed text; accepting then writes the cut label and the empty Datev fields
// with Datev=Ja.
TEST(EditorForms, EditRefillsTheOneOpenFormFromTheFileAndCutsLongValues) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Pendra.ini"),
                  "[LABEL]\r\nFirma=" + QByteArray(300, 'F') +
                      "\r\n[Datev]\r\nDatev=Nein\r\ndatev_Path=/opt/Datev\r\nWken=1\r\n");
    ui::RecordingMessageSink messages;
    EditorStartForm start(editorIn(messages, box.path()));
    start.show();
    menuEntry(start, "mnuPnd", 1)->trigger();
    QWidget* settings = form("frmPendraIni");
    EXPECT_TRUE(start.isVisible());
    EXPECT_EQ(textBox(settings, "Label")->text(), QString(249, QLatin1Char('F')));
    EXPECT_EQ(textBox(settings, "DatevPath")->text(), QString());
    EXPECT_EQ(textBox(settings, "WKen")->text(), QString());

    textBox(settings, "Label")->setText(QStringLiteral("getippt"));
    menuEntry(start, "mnuPnd", 1)->trigger();
    EXPECT_NE(form("frmPendraIni"), nullptr);  // and no second one
    EXPECT_EQ(textBox(settings, "Label")->text(), QString(249, QLatin1Char('F')));

    click(settings, "UeberNahme");
    const QByteArray file = box.readFile(QStringLiteral("Pendra.ini"));
    EXPECT_TRUE(file.startsWith("[LABEL]\r\nFirma=" + QByteArray(249, 'F') + "\r\n"));
    EXPECT_TRUE(file.contains("[Datev]\r\nDatev=Ja\r\ndatev_Path=\r\nWken=\r\n"));
}

// The Datev form reads damo32.ini from the folder named by datev_Path. It cuts each value at its
// semicolon, dropping the blank before it but keeping the inner one in 678 90, and Waehrung shows
// 1, the Wken value. A second trigger only raises the form and keeps typed text. Accepting
// rewrites the file with an added [Einstellungen] section.
TEST(EditorForms, DatevFormCutsItsValuesWritesDamoAndIsBroughtToFrontWithoutReloading) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Pendra.ini"), "[Datev]\r\ndatev=Ja\r\ndatev_Path=" +
                                                    box.path(QStringLiteral("Datev")).toUtf8() +
                                                    "\r\nWken=1\r\n");
    box.writeFile(QStringLiteral("Datev/damo32.ini"),
                  "[Datev-Vorlauf]\r\nBerater=12345 ;Kanzlei\r\nMandant=678 90;x\r\n");
    ui::RecordingMessageSink messages;
    EditorStartForm start(editorIn(messages, box.path()));
    start.show();
    menuEntry(start, "mnuDatev", 0)->trigger();
    QWidget* datev = form("frmDatev");
    EXPECT_TRUE(datev->isVisible());
    EXPECT_TRUE(start.isVisible());
    EXPECT_EQ(textBox(datev, "NrBerater")->text(), QStringLiteral("12345"));
    EXPECT_EQ(textBox(datev, "NrMandant")->text(), QStringLiteral("678 90"));
    EXPECT_EQ(textBox(datev, "Waehrung")->text(), QStringLiteral("1"));

    textBox(datev, "NrMandant")->setText(QStringLiteral("4711"));
    menuEntry(start, "mnuDatev", 0)->trigger();
    EXPECT_EQ(form("frmDatev"), datev);
    EXPECT_EQ(textBox(datev, "NrMandant")->text(), QStringLiteral("4711"));

    click(datev, "DatevUbern");
    EXPECT_EQ(form("frmDatev"), nullptr);
    EXPECT_EQ(box.readFile(QStringLiteral("Datev/damo32.ini")),
              "[Datev-Vorlauf]\r\nBerater=12345\r\nMandant=4711\r\n[Einstellungen]\r\n"
              "Ausgabepfad=\r\n");
    // Still one file: the lower-case damo32.ini was rewritten and no second file was created,
    // although the message names Damo32.ini.
    EXPECT_EQ(QDir(box.path(QStringLiteral("Datev"))).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Daten wurden in die Datei Damo32.ini übernommen")});
}

// Closing frmPendraIni through its frame acts as cancel and deletes it. Stop then removes both
// open forms without saving their edits and emits stopRequested once. The file stays as
// initialising left it, including the old label.
TEST(EditorForms, StopEndsWithoutWritingAndClosingASettingsFormByItsFrameCancels) {
    const Sandbox box;
    box.writeFile(QStringLiteral("Pendra.ini"), "[LABEL]\r\nFirma=Alt\r\n[Datev]\r\ndatev=/x\r\n");
    ui::RecordingMessageSink messages;
    EditorStartForm start(editorIn(messages, box.path()));
    int stopped = 0;
    QObject::connect(&start, &EditorStartForm::stopRequested, [&stopped] { ++stopped; });
    start.show();

    menuEntry(start, "mnuPnd", 0)->trigger();
    QPointer<QWidget> settings = form("frmPendraIni");
    textBox(settings, "Label")->setText(QStringLiteral("Neu"));
    // Goes through the same close event as the window frame's button.
    settings->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(settings.isNull());
    EXPECT_TRUE(start.isVisible());
    const QByteArray initialised = box.readFile(QStringLiteral("Pendra.ini"));

    menuEntry(start, "mnuPnd", 1)->trigger();
    menuEntry(start, "mnuDatev", 0)->trigger();
    settings = form("frmPendraIni");
    QPointer<QWidget> datev = form("frmDatev");
    textBox(settings, "Label")->setText(QStringLiteral("Neu"));
    textBox(datev, "Waehrung")->setText(QStringLiteral("9"));
    click(&start, "cmdstop");

    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(settings.isNull());
    EXPECT_TRUE(datev.isNull());
    EXPECT_EQ(box.readFile(QStringLiteral("Pendra.ini")), initialised);
    EXPECT_TRUE(initialised.startsWith("[LABEL]\r\nFirma=Alt\r\n"));
}

// Settings forms have no parent widget, so closing the start form neither destroys an open one nor
// emits stopRequested. After Abbr brings the start form back, closing it emits the signal once.
TEST(EditorForms, ClosingTheStartFormKeepsAnOpenSettingsWindowAndItsEdits) {
    const Sandbox box;
    ui::RecordingMessageSink messages;
    EditorStartForm start(editorIn(messages, box.path()));
    int stopped = 0;
    QObject::connect(&start, &EditorStartForm::stopRequested, [&stopped] { ++stopped; });
    start.show();
    menuEntry(start, "mnuPnd", 1)->trigger();
    QPointer<QWidget> settings = form("frmPendraIni");
    EXPECT_EQ(settings->parentWidget(), nullptr) << "a child stays above the start form";
    textBox(settings, "Label")->setText(QStringLiteral("Ungespeichert"));

    start.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stopped, 0);
    ASSERT_FALSE(settings.isNull());
    EXPECT_EQ(textBox(settings, "Label")->text(), QStringLiteral("Ungespeichert"));

    click(settings, "Abbr");
    EXPECT_TRUE(start.isVisible());
    start.close();
    EXPECT_EQ(stopped, 1);
}

// Every label not stretched to its frame must show its text whole: word-wrapped ones by height for
// their width, others by size hint. Every button must be at least its hint wide, and the Text1
// notice must fit with 8 pixels to spare. Tabbing through frmDatev from NrBerater then visits six
// focusable widgets in a fixed order, with Waehrung after the two buttons.
TEST(EditorForms, EveryFormShowsItsTextsWholeAndDatevKeepsItsFocusOrder) {
    const Sandbox box;
    ui::RecordingMessageSink messages;
    EditorStartForm start(editorIn(messages, box.path()));
    start.show();
    menuEntry(start, "mnuPnd", 1)->trigger();
    menuEntry(start, "mnuDatev", 0)->trigger();
    QWidget* datev = form("frmDatev");
    for (QWidget* window : {static_cast<QWidget*>(&start), form("frmPendraIni"), datev}) {
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->hasScaledContents()) {
                continue;  // the logo, stretched to its frame
            }
            const bool fits = label->wordWrap()
                                  ? label->heightForWidth(label->width()) <= label->height()
                                  : label->width() >= label->sizeHint().width() &&
                                        label->height() >= label->sizeHint().height();
            EXPECT_TRUE(fits) << label->objectName().toStdString();
        }
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            EXPECT_GE(button->width(), button->sizeHint().width())
                << button->objectName().toStdString();
        }
    }
    const QLineEdit* notice = start.findChild<QLineEdit*>(QStringLiteral("Text1"));
    EXPECT_LE(notice->fontMetrics().horizontalAdvance(notice->text()) + 8, notice->width());

    QStringList order;
    QWidget* next = textBox(datev, "NrBerater");
    for (int i = 0; i < 6; ++i, next = next->nextInFocusChain()) {
        // Skips widgets that cannot take focus, such as labels, so only tab stops are counted.
        while (next->focusPolicy() == Qt::NoFocus) {
            next = next->nextInFocusChain();
        }
        order << next->objectName();
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("NrBerater"), QStringLiteral("NrMandant"),
                                  QStringLiteral("AusgPath"), QStringLiteral("DatevUbern"),
                                  QStringLiteral("DatevAbbr"), QStringLiteral("Waehrung")}));
}
