/*
 * Tests the setup wizard's frame, choice page and step sequence on a WizardMachine whose product
 * key values each test sets. Choice-page tests call setProductKey before building a Frame, then
 * read its radio buttons, check boxes and marker pixmaps by object name. Frame tests press Weiter
 * ("id1005") or the cancel button and check the step, the current page, the installer copies and
 * the messages recorded by RecordingMessageSink. Step tests drive Wizard directly with a
 * RecordingView whose ChoiceFlags take the page's place. The last tests check the German button
 * texts and, outside Windows, POSIX permissions, system folders and odbc.ini.
 */
#include "setup/wizard/Wizard.h"
#include "platform/paths.h"
#include "platform/system_folders.h"
#include "setup/gui/ChoicePage.h"
#include "setup/gui/ComponentPage.h"
#include "setup/gui/Frame.h"
#include "setup/gui/WorkPage.h"
#include "setup/wizard_test_support.h"
#include "support/demo_machine.h"
#include "support/platform_only.h"
#include "ui/german_translation.h"
#include "ui/recording_message_sink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pendra;
using setup::Frame;
using setup::Page;
using setup::Step;
using test::RecordingView;
using test::WizardMachine;

namespace {

// An installation folder as the machine spells it: "/opt/Pendra", "C:\Programme\Pendra".
const QString kFolder = platform::exampleInstallationFolder();
// Test 537 matches this message as a prefix.
const QString kNotInstalledYet = QStringLiteral(
    "Das Programm PendraTransfer kann erst nach der Installation von Pendra "
    "installiert werden; Bitte erst Pendra installieren");

template <typename T>
T* control(QWidget* parent, const char* name) {
    // Records a non-fatal failure naming the missing control and returns what was found, which may
    // be null.
    auto* widget = parent->findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) {
        ADD_FAILURE() << "no control " << name;
    }
    return widget;
}

QPushButton* next(Frame& frame) {
    return control<QPushButton>(&frame, "id1005");
}

// Ticks as the check boxes of the choice page show them: main, DATEV, online.
std::array<bool, 3> ticks(QWidget* page) {
    return {control<QCheckBox>(page, "id1002")->isChecked(),
            control<QCheckBox>(page, "id1003")->isChecked(),
            control<QCheckBox>(page, "id1004")->isChecked()};
}

// True only when all three component boxes are enabled.
bool boxesEnabled(QWidget* page) {
    return control<QCheckBox>(page, "id1002")->isEnabled() &&
           control<QCheckBox>(page, "id1003")->isEnabled() &&
           control<QCheckBox>(page, "id1004")->isEnabled();
}

bool showsPresent(QWidget* page, const char* marker) {
    // A marker counts as present when its label shows exactly the marker-present resource; both
    // sides are converted to QImage so pixel contents are compared.
    return control<QLabel>(page, marker)->pixmap().toImage() ==
           QPixmap(QStringLiteral(":/setup/marker-present.png")).toImage();
}

// A custom installation of the online banking alone, on a machine with the main application.
void chooseOnlyOnlineBanking(Frame& frame) {
    // After switching to custom installation, the one click on "id1003" must leave only online
    // banking ticked. Because this is a void helper, the ASSERT returns only from here and the
    // caller carries on.
    control<QRadioButton>(frame.page(), "id1009")->click();
    control<QCheckBox>(frame.page(), "id1003")->click();
    ASSERT_EQ(ticks(frame.page()), (std::array<bool, 3>{false, false, true}));
}

struct WizardRun {
    WizardMachine machine;
    ui::RecordingMessageSink messages;
    // The context starts with an empty installation directory, so it is filled from the product
    // key.
    setup::SetupContext context{messages, machine.medium(), {}};

    // A copy of a component installer in the run's own folder.
    QString copy(const char* name) const {
        // The name is appended directly, so installerCopies.path() is taken to end with a
        // separator.
        return context.installerCopies.path() + QLatin1String(name);
    }
};

}  // namespace

TEST(WizardChoicePage, NothingInstalledOffersACompleteInstallationOfEverything) {
    WizardRun run;
    // With no path in the key, the complete installation is selected, uninstall is disabled, all
    // three boxes are ticked and the main box is locked.
    WizardMachine::setProductKey(QStringLiteral("pendra.MDE"), {}, {}, {});
    Frame frame(run.context);
    QWidget* page = frame.page();
    EXPECT_EQ(page->objectName(), QStringLiteral("id132"));
    EXPECT_TRUE(control<QRadioButton>(page, "id1008")->isChecked());
    EXPECT_FALSE(control<QRadioButton>(page, "id1014")->isEnabled());
    EXPECT_EQ(ticks(page), (std::array<bool, 3>{true, true, true}));
    EXPECT_FALSE(control<QCheckBox>(page, "id1002")->isEnabled());
    for (const char* marker : {"id1011", "id1012", "id1013"}) {
        EXPECT_FALSE(showsPresent(page, marker)) << marker;
    }
    // The missing marker of the product key, which tells the installers there is no main
    // application yet.
    EXPECT_EQ(run.context.installationDirectory, setup::RegistryKey::readFailed());
    EXPECT_TRUE(next(frame)->isEnabled());
}

TEST(WizardChoicePage, OnlyTheDatevInterfaceOffersUninstallAndTicksTheOthers) {
    WizardRun run;
    // Only the third value is "Ja": the DATEV marker shows, the main one does not, and uninstall
    // becomes available. Complete installation stays selected and ticks main and online but not
    // DATEV.
    WizardMachine::setProductKey({}, {}, QStringLiteral("Ja"), QStringLiteral("Nein"));
    Frame frame(run.context);
    QWidget* page = frame.page();
    EXPECT_TRUE(showsPresent(page, "id1012"));
    EXPECT_FALSE(showsPresent(page, "id1011"));
    EXPECT_TRUE(control<QRadioButton>(page, "id1014")->isEnabled());
    EXPECT_TRUE(control<QRadioButton>(page, "id1008")->isChecked());
    EXPECT_EQ(ticks(page), (std::array<bool, 3>{true, false, true}));
}

TEST(WizardChoicePage, InstalledApplicationPreselectsUninstallAndSwitchingBackGreysTheBoxes) {
    WizardRun run;
    // A key path makes uninstall preselected, with the boxes enabled and ticking the present
    // components, main and online.
    WizardMachine::setProductKey(QStringLiteral("Pendra.mde"), kFolder, QStringLiteral("Nein"),
                                 QStringLiteral("Ja"));
    Frame frame(run.context);
    QWidget* page = frame.page();
    EXPECT_EQ(run.context.installationDirectory, kFolder);
    EXPECT_TRUE(control<QRadioButton>(page, "id1014")->isChecked());
    EXPECT_TRUE(boxesEnabled(page));
    EXPECT_EQ(ticks(page), (std::array<bool, 3>{true, false, true}));
    EXPECT_TRUE(showsPresent(page, "id1011"));
    EXPECT_TRUE(showsPresent(page, "id1013"));

    // Switching back to complete installation inverts the ticks to DATEV alone, the one component
    // not present, and locks the boxes. readChoice() then reports no uninstall.
    control<QRadioButton>(page, "id1008")->click();
    EXPECT_FALSE(control<QCheckBox>(page, "id1003")->isEnabled());
    EXPECT_EQ(ticks(page), (std::array<bool, 3>{false, true, false}));
    EXPECT_FALSE(frame.readChoice().uninstall);
}

TEST(WizardFrame, CustomInstallationWithoutTicksStaysPut) {
    WizardRun run;
    Frame frame(run.context);
    QWidget* const choice = frame.page();
    control<QRadioButton>(choice, "id1009")->click();
    // Clearing all three boxes leaves nothing to install.
    for (const char* box : {"id1002", "id1003", "id1004"}) {
        control<QCheckBox>(choice, box)->click();
    }
    // Weiter then does nothing: the page and step stay, the button stays enabled and no message
    // appears.
    next(frame)->click();
    EXPECT_EQ(frame.page(), choice);
    EXPECT_EQ(frame.wizard().step(), Step::Choice);
    EXPECT_TRUE(next(frame)->isEnabled());
    EXPECT_TRUE(run.messages.messages().empty());
}

TEST(WizardFrame, OnlyOnlineBankingCopiesItsInstallerAndGoesToItsStep) {
    WizardRun run;
    // On POSIX this is "/opt/Pendra 2/"; the blank shows the folder is written unquoted into
    // Setup.lst.
    const QString folder = platform::withTrailingSeparator(kFolder + QStringLiteral(" 2"));
    WizardMachine::setProductKey(QStringLiteral("Pendra.mde"), folder, QStringLiteral("Nein"),
                                 QStringLiteral("Nein"));
    Frame frame(run.context);
    chooseOnlyOnlineBanking(frame);
    next(frame)->click();

    EXPECT_EQ(frame.wizard().step(), Step::Online);
    EXPECT_NE(qobject_cast<setup::ComponentPage*>(frame.page()), nullptr);
    EXPECT_EQ(test::readBytes(run.copy("setup.exe")), "installer Onlinebanking");
    EXPECT_TRUE(QFile::exists(run.copy("Onlinebanking.CAB")));
    // Setup.lst uses CRLF line ends, with DefaultDir taken from the key's folder in Latin-1.
    EXPECT_EQ(test::readBytes(run.copy("Setup.lst")),
              "[Setup]\r\nTitle=Pendra\r\nDefaultDir=" + folder.toLatin1() + "\r\n");
    EXPECT_EQ(control<QLabel>(&frame, "id1007")->pixmap().toImage(),
              QPixmap(QStringLiteral(":/setup/side-online.png")).toImage());
    EXPECT_TRUE(run.messages.messages().empty());
}

TEST(WizardFrame, AFailedCopyKeepsTheStepAndTheNextPressTriesAgain) {
    WizardRun run;
    WizardMachine::setProductKey(QStringLiteral("Pendra.mde"), kFolder, QStringLiteral("Nein"),
                                 QStringLiteral("Nein"));
    // Removing the CAB from the medium makes the copy fail.
    QFile::remove(run.machine.medium() + QStringLiteral("Onlinebanking/Onlinebanking.CAB"));
    Frame frame(run.context);
    QWidget* const choice = frame.page();
    chooseOnlyOnlineBanking(frame);
    next(frame)->click();
    // The failure is reported as one message with no icon and no caption, while the step and page
    // stay on the choice.
    EXPECT_EQ(run.messages.texts(),
              QStringList{QStringLiteral("Fehler beim Kopieren der Datei *.CAB")});
    EXPECT_EQ(run.messages.messages()[0].icon, ui::Icon::None);
    EXPECT_TRUE(run.messages.messages()[0].caption.isEmpty());
    EXPECT_EQ(frame.page(), choice);
    EXPECT_EQ(frame.wizard().step(), Step::Choice);
    EXPECT_TRUE(next(frame)->isEnabled());

    // Once the installer is back on the medium, the same press succeeds without a second message,
    // so the count stays 1.
    run.machine.addInstaller(QStringLiteral("Onlinebanking"));
    next(frame)->click();
    EXPECT_EQ(frame.wizard().step(), Step::Online);
    EXPECT_EQ(run.messages.messages().size(), 1U);
}

TEST(WizardFrame, AnInstallerLeftInTheTemporaryFolderIsNeitherUsedNorTouched) {
    WizardRun run;
    WizardMachine::setProductKey(QStringLiteral("Pendra.mde"), kFolder, QStringLiteral("Nein"),
                                 QStringLiteral("Nein"));
    const QString old = run.machine.tmp(QStringLiteral("Setup.exe"));
    // A read-only Setup.exe is planted in the temporary folder. It keeps its bytes, while the
    // writable setup.exe in installerCopies shows the copies are made there.
    test::writeBytes(old, "planted");
    QFile::setPermissions(old, QFile::ReadOwner);
    Frame frame(run.context);
    chooseOnlyOnlineBanking(frame);
    next(frame)->click();
    EXPECT_EQ(frame.wizard().step(), Step::Online);
    EXPECT_TRUE(run.messages.messages().empty());
    EXPECT_EQ(test::readBytes(old), "planted");
    EXPECT_TRUE(QFileInfo(run.copy("setup.exe")).isWritable());
}

TEST(WizardFrame, AComponentWithoutTheMainApplicationIsRefused) {
    // No "Path", the marker or a relative one written by hand, and a drive's root ("/", "C:\"),
    // a folder but no installation's.
    const QString root = platform::withTrailingSeparator(platform::fixedDrives().first());
    // Each path gets a fresh WizardRun, so exactly one message is expected per iteration.
    for (const QString& path :
         {QString(), QStringLiteral("\u00ff"), QStringLiteral("Pendra"), root}) {
        WizardRun run;
        WizardMachine::setProductKey({}, path, {}, {});
        Frame frame(run.context);
        control<QRadioButton>(frame.page(), "id1009")->click();
        control<QCheckBox>(frame.page(), "id1002")->click();
        control<QCheckBox>(frame.page(), "id1004")->click();
        next(frame)->click();
        ASSERT_EQ(run.messages.texts().size(), 1);
        // A drive root is refused as a folder, with the "Der Ordner" text; the other paths are
        // refused because the main application is missing.
        EXPECT_TRUE(run.messages.texts()[0].startsWith(path == root ? QStringLiteral("Der Ordner")
                                                                    : kNotInstalledYet))
            << path.toStdString();
        EXPECT_EQ(frame.wizard().step(), Step::Choice);
        EXPECT_FALSE(QFile::exists(run.copy("setup.exe")));
    }
}

TEST(WizardFrame, CancelAsksAndNoChangesNothing) {
    WizardRun run;
    Frame frame(run.context);
    frame.show();
    QWidget* const choice = frame.page();
    control<QRadioButton>(choice, "id1009")->click();
    // The first cancel is answered No: the question is recorded with its text, caption, Yes/No
    // buttons and question icon. The frame stays visible, with the same page and radio choice.
    run.messages.answerNext(ui::Answer::No);
    control<QPushButton>(&frame, "id2")->click();
    ASSERT_EQ(run.messages.messages().size(), 1U);
    const ui::Message& question = run.messages.messages()[0];
    EXPECT_EQ(question.text, QStringLiteral("PENDRA Setup wirklich abbrechen?"));
    EXPECT_EQ(question.caption, QStringLiteral("Abbrechen?"));
    EXPECT_EQ(question.buttons, ui::Buttons::YesNo);
    EXPECT_EQ(question.icon, ui::Icon::Question);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.page(), choice);
    EXPECT_TRUE(control<QRadioButton>(choice, "id1009")->isChecked());

    // Answering Yes hides the frame, rejects the dialog and leaves no current page.
    run.messages.answerNext(ui::Answer::Yes);
    control<QPushButton>(&frame, "id2")->click();
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.result(), QDialog::Rejected);
    EXPECT_EQ(frame.page(), nullptr);
}

TEST(WizardFrame, AWorkPageStartsNothingWhileTheCancelQuestionIsOpen) {
    // A user who thinks the question over for longer than the page's second.
    struct SlowToAnswer : ui::RecordingMessageSink {
        ui::Answer ask(const ui::Message& message) override {
            // QTest::qWait runs the event loop for 1500 ms inside the Yes/No question, so any
            // timer of the work page fires while the question is open.
            QTest::qWait(message.buttons == ui::Buttons::YesNo ? 1500 : 0);
            return RecordingMessageSink::ask(message);
        }
    };
    for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
        WizardMachine machine;
        SlowToAnswer messages;
        setup::SetupContext context{messages, machine.medium()};
        Frame frame(context);
        context.installationDirectory = machine.box().path(QStringLiteral("Neu/"));
        frame.showPage(Page::MainInstallation);
        messages.answerNext(answer);
        // Escape triggers the same cancel question as the cancel button.
        QTest::keyClick(&frame, Qt::Key_Escape);
        // The installation, which ran into its first failure, came only after a No.
        EXPECT_EQ(messages.texts().indexOf(QStringLiteral("PENDRA Setup wirklich abbrechen?")), 0);
        EXPECT_EQ(messages.texts().size() > 1, answer == ui::Answer::No);
    }
}

TEST(WizardFrame, DraggingTheHeaderMovesTheFrameWithItsPage) {
    WizardRun run;
    Frame frame(run.context);
    frame.move(100, 100);
    frame.show();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("PENDRA Setup"));
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    const QPoint pageBefore = frame.page()->mapToGlobal(QPoint(0, 0));
    auto* header = control<QLabel>(&frame, "header");
    const QPoint grip(40, 30);
    // Sends mouse events straight to the header, with global positions derived from its
    // mapToGlobal, at the grip point plus an offset.
    const auto send = [header, grip](QEvent::Type type, QPoint offset, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(grip + offset), QPointF(header->mapToGlobal(grip) + offset),
                          Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(header, &event);
    };
    send(QEvent::MouseButtonPress, {}, Qt::LeftButton);
    send(QEvent::MouseMove, {50, 20}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {50, 20}, Qt::NoButton);
    // A press at the grip, a move by (50, 20) and a release move the frame from (100, 100) to
    // (150, 120). The page moves by the same offset.
    EXPECT_EQ(frame.pos(), QPoint(150, 120));
    EXPECT_EQ(frame.page()->mapToGlobal(QPoint(0, 0)), pageBefore + QPoint(50, 20));
}

// What the data source holds is checked where the ODBC installer knows the SQLite driver: under
// Wine it knows none, so no data source can be created there.
TEST(WizardFrame, TheFinishPageOffersBeenden) {
    const test::DemoMachine demo;
    demo.writeFile(QStringLiteral("odbc/odbc.ini"), {});  // no books of the firm's elsewhere
    ui::RecordingMessageSink messages;
    setup::SetupContext context{messages, demo.path(QStringLiteral("medium/")), {}};
    Frame frame(context);
    context.installationDirectory = demo.path(QStringLiteral("Neu")) + QLatin1Char('/');
    frame.showPage(Page::Finish);
    // The finish page appears with Weiter enabled and labelled "Beenden", and no message.
    EXPECT_EQ(frame.page()->objectName(), QStringLiteral("id137"));
    EXPECT_TRUE(next(frame)->isEnabled());
    EXPECT_EQ(next(frame)->text(), QStringLiteral("Beenden"));
    EXPECT_TRUE(messages.messages().empty());
}

TEST(WizardSteps, FollowTheTableFromChoiceToFinish) {
    struct Case {
        setup::ChoiceFlags choice;
        std::vector<Page> pages;
    };
    const Case cases[] = {
        {{false, false, true, false}, {Page::Online, Page::Finish}},
        {{true, true, true, true}, {Page::Uninstall, Page::Finish}},
        {{true, false, true, false},
         {Page::Folder, Page::MainInstallation, Page::Online, Page::Finish}},
        {{false, true, false, false}, {Page::Datev, Page::Finish}},
    };
    for (const Case& c : cases) {
        WizardMachine machine;
        ui::RecordingMessageSink messages;
        setup::SetupContext context{messages, machine.medium(),
                                    platform::withTrailingSeparator(kFolder)};
        RecordingView view;
        view.choice = c.choice;
        setup::Wizard wizard(context, view);
        // One next() per expected page plus one: the first leaves the choice, and each further one
        // leaves the page shown before. Case one, for example, presses three times:
        // Choice→Online→Finish→finished.
        for (std::size_t i = 0; i <= c.pages.size(); ++i) {
            wizard.next();
        }
        EXPECT_EQ(view.pages, c.pages);
        EXPECT_TRUE(view.finished);
        EXPECT_TRUE(messages.messages().empty());
    }
}

TEST(WizardSteps, TheMainInstallationCopiesTheSettingsEditorsInstaller) {
    WizardMachine machine;
    ui::RecordingMessageSink messages;
    setup::SetupContext context{messages, machine.medium()};
    RecordingView view;
    view.choice = {true, false, false, false};
    setup::Wizard wizard(context, view);
    wizard.next();
    // Folders the uninstall could never take back safely are refused at "Weiter >>".
    const QString folder = platform::withTrailingSeparator(kFolder);
    // The refused folders are a relative path, a drive root, a path leading out to a Windows
    // folder through "..", names with a newline or a ';', and a 200-character name. Each keeps the
    // step at Folder.
    for (const QString& refused :
         {QStringLiteral("Pendra/"),
          platform::withTrailingSeparator(platform::fixedDrives().first()),
          platform::nativePath(folder + QStringLiteral("../Windows/")),
          platform::withTrailingSeparator(kFolder + QStringLiteral("\n2")),
          platform::withTrailingSeparator(kFolder + QStringLiteral(";2")),
          platform::withTrailingSeparator(kFolder + u'/' + QString(200, u'x'))}) {
        context.installationDirectory = refused;
        wizard.next();
        EXPECT_EQ(wizard.step(), Step::Folder) << refused.toStdString();
        EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("Der Ordner \"")))
            << refused.toStdString();
    }
    // The example folder with its separator is accepted, and the main installation copies
    // PendraIni.CAB into installerCopies.
    context.installationDirectory = folder;
    wizard.next();
    EXPECT_EQ(wizard.step(), Step::MainInstallation);
    EXPECT_TRUE(QFile::exists(context.installerCopies.path() + QStringLiteral("PendraIni.CAB")));
}

TEST(GermanTranslation, StandardButtonsReadGerman) {
    // The '&' is removed from each text, so a mnemonic marker does not affect the comparison.
    ASSERT_TRUE(ui::installGermanTranslation(*qApp));
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No |
                             QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
              QStringLiteral("Ja"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')),
              QStringLiteral("Nein"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("Abbrechen"));
}

TEST(WizardSteps, TheInstallerCopiesAreTheUsersAloneAndALeftLinkIsNotWrittenThroughPosix) {
    // The same link and permission check as in the POSIX-only tests, skipped on Windows.
    if (test::runsOnWindows()) {
        GTEST_SKIP() << "links and permission bits are POSIX ones";
    }
    WizardMachine machine;
    machine.box().writeFile(QStringLiteral("elsewhere.lst"), "untouched");
    ASSERT_TRUE(QFile::link(machine.box().path(QStringLiteral("elsewhere.lst")),
                            machine.tmp(QStringLiteral("Setup.lst"))));
    ui::RecordingMessageSink messages;
    setup::SetupContext context{messages, machine.medium(), QStringLiteral("/opt/Mein Pendra/")};
    RecordingView view;
    // Online banking alone, so one next() reaches the Online step and makes the copies.
    view.choice = {false, false, true, false};
    setup::Wizard wizard(context, view);
    wizard.next();
    EXPECT_EQ(wizard.step(), Step::Online);
    // Owner-only bits, with the User bits matching because the current user owns the folder.
    EXPECT_EQ(QFileInfo(context.installerCopies.path()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                  QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(machine.box().readFile(QStringLiteral("elsewhere.lst")), "untouched");
    EXPECT_TRUE(messages.messages().empty());
}

TEST(WizardSteps, TheSystemsFoldersAreRefusedAtWeiterPosix) {
    if (test::runsOnWindows()) {
        GTEST_SKIP() << "the system folders named are POSIX ones";
    }
    WizardMachine machine;
    ui::RecordingMessageSink messages;
    setup::SetupContext context{messages, machine.medium()};
    RecordingView view;
    // Main installation only, so the first next() reaches Folder, where each system path is
    // refused.
    view.choice = {true, false, false, false};
    setup::Wizard wizard(context, view);
    wizard.next();
    for (const char* refused : {"/etc/", "/opt/../etc/", "/usr/lib/", "/proc/x/"}) {
        context.installationDirectory = QString::fromUtf8(refused);
        wizard.next();
        EXPECT_EQ(wizard.step(), Step::Folder) << refused;
        EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("Der Ordner \""))) << refused;
    }
}

// The data source goes into the odbc.ini of unixODBC's installer.
TEST(WizardFrame, TheFinishPageWritesTheDataSourceIntoTheSystemsOdbcIniPosix) {
    if (test::runsOnWindows()) {
        GTEST_SKIP() << "the odbc.ini of unixODBC's installer";
    }
    const test::DemoMachine demo;
    demo.writeFile(QStringLiteral("odbc/odbc.ini"), {});
    // The user's ODBCINI points elsewhere, so only the system file is checked.
    const test::ScopedEnv userIni("ODBCINI", demo.path(QStringLiteral("user-odbc.ini")));
    ui::RecordingMessageSink messages;
    setup::SetupContext context{messages, demo.path(QStringLiteral("medium/")), {}};
    setup::Frame frame(context);
    context.installationDirectory = demo.path(QStringLiteral("Neu")) + QLatin1Char('/');
    frame.showPage(Page::Finish);
    const QString systemIni = QString::fromLatin1(demo.readFile(QStringLiteral("odbc/odbc.ini")));
    EXPECT_TRUE(systemIni.contains(QStringLiteral("[Pendra_DB]")));
    EXPECT_TRUE(systemIni.contains(QStringLiteral("DBQ=") + context.installationDirectory +
                                   QStringLiteral("pendra/pendra.mde\n")))
        << systemIni.toStdString();
    EXPECT_TRUE(messages.messages().empty());

    // After an uninstall it would lead to books that are gone.
    demo.writeFile(QStringLiteral("odbc/odbc.ini"), {});
    context.outcome.uninstall = true;
    frame.showPage(Page::Finish);
    EXPECT_FALSE(demo.readFile(QStringLiteral("odbc/odbc.ini")).contains("Pendra_DB"));
}
