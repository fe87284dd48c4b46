/*
 * Tests the component and main installation pages against a sandboxed machine. Each case puts an
 * installer into the context's installerCopies folder and opens the page with show and opened. It
 * then pumps Qt events until the RecordingView sees Next enabled, which the pages do after their
 * timed steps. The checks read which labels are visible and enabled, the messages sent to the
 * recording sink, whether the component counts as installed, and which files remain.
 */
#include "setup/gui/ComponentPage.h"
#include "setup/gui/MainInstallationPage.h"
#include "setup/gui/WorkPage.h"
#include "setup/installation/main_installation.h"
#include "setup/wizard_test_support.h"
#include "support/sandbox.h"
#include "ui/recording_message_sink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::test::RecordingView;
using pendra::test::WizardMachine;
using pendra::ui::RecordingMessageSink;

namespace {

// Runs the window's events until "Weiter >>" has been enabled, as the page's timers fire.
bool waitForNext(const RecordingView& view) {
    // Twenty seconds in all; each pass handles events for at most 20 ms, so the page's timers get
    // to fire between checks.
    const QDeadlineTimer deadline(20000);
    while (!view.nextEnabled.value_or(false) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Reads the state again rather than the deadline, so an enable that came in the last pass
    // still counts.
    return view.nextEnabled.value_or(false);
}

QStringList shownLines(const QWidget& page) {
    QStringList lines;
    for (const QLabel* label : page.findChildren<QLabel*>()) {
        // Grey lines are disabled and so left out; the names come in the order findChildren
        // returns them.
        if (label->isVisibleTo(&page) && label->isEnabled()) {
            lines.append(label->objectName());
        }
    }
    return lines;
}

// An installer that ends well: a program of the build that does nothing.
QByteArray endsWell() {
    return pendra::test::readBytes(QStringLiteral(PENDRA_ENDS_WELL));
}

// An installer in the run's own folder as the wizard copies it.
void placeInstaller(const SetupContext& context, const QByteArray& body, bool executable) {
    const QString folder = context.installerCopies.path();
    pendra::test::writeBytes(folder + QStringLiteral("setup.exe"), body);
    pendra::test::writeBytes(folder + QStringLiteral("Onlinebanking.CAB"), "MSCF");
    pendra::test::writeBytes(folder + QStringLiteral("Setup.lst"), "[Setup]\r\n");
    // Owner read, write and execute when executable, otherwise owner read only.
    QFile::setPermissions(
        folder + QStringLiteral("setup.exe"),
        executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner : QFile::ReadOwner);
}

}  // namespace

TEST(ComponentPage, AnInstallerThatEndsWellIsToldAndItsCopiesGo) {
    const WizardMachine machine;
    RecordingMessageSink messages;
    // The program folder P/ sits inside the sandbox, so nothing is installed outside it.
    SetupContext context{messages, machine.medium(), machine.box().path(QStringLiteral("P/"))};
    placeInstaller(context, endsWell(), true);
    RecordingView view;
    ComponentPage page(Component::Online, context, view, nullptr);
    page.show();
    page.opened();
    // Before any timer fires, only the first line is lit.
    EXPECT_EQ(shownLines(page), QStringList{QStringLiteral("id0")});
    // Not yet recorded: that happens only once the installer has ended.
    EXPECT_FALSE(componentInstalled(Component::Online)) << "recorded once its installer ended";
    ASSERT_TRUE(waitForNext(view));
    EXPECT_TRUE(componentInstalled(Component::Online));
    EXPECT_EQ(shownLines(page), (QStringList{QStringLiteral("id0"), QStringLiteral("id1019"),
                                             QStringLiteral("id1010"), QStringLiteral("id1020")}));
    EXPECT_TRUE(messages.messages().empty());
    // After a good end, the copied installer files are removed.
    EXPECT_FALSE(QFile::exists(context.installerCopies.path() + QStringLiteral("setup.exe")));
    EXPECT_FALSE(QFile::exists(context.installerCopies.path() + QStringLiteral("Setup.lst")));
}

TEST(ComponentPage, AnInstallerThatCannotStartIsToldExactlyOnce) {
    const WizardMachine machine;
    RecordingMessageSink messages;
    SetupContext context{messages, machine.medium(), machine.box().path(QStringLiteral("P/"))};
    placeInstaller(context, "not a program", false);
    RecordingView view;
    ComponentPage page(Component::Datev, context, view, nullptr);
    page.show();
    page.opened();
    ASSERT_TRUE(waitForNext(view));
    // Five more passes of up to 120 ms each give a repeated failure report time to arrive, so the
    // count below would catch it.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 120);
    }
    // The worker started, so the page said the installer was being started; then it failed.
    EXPECT_EQ(shownLines(page), (QStringList{QStringLiteral("id0"), QStringLiteral("id1019"),
                                             QStringLiteral("id1021"), QStringLiteral("id1020")}));
    ASSERT_EQ(messages.messages().size(), 1U);
    EXPECT_EQ(messages.messages()[0].text,
              QStringLiteral("Das Datev-Schnittstellen - Setup konnte nicht gestartet werden! "
                             "Rufen sie ") +
                  context.installerCopies.path() + QStringLiteral("setup.exe direkt auf!"));
    EXPECT_EQ(messages.messages()[0].caption, QStringLiteral("Fehler"));
    // Neither recorded nor taken for installed on the finish page.
    EXPECT_FALSE(componentInstalled(Component::Datev));
    // value(0) yields an empty string when there are no texts, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(finishTexts(context.outcome).value(0),
              QStringLiteral("Installation wurde nicht vollständig abgeschlossen. Nicht "
                             "installiert: DATEV-Schnittstelle. "));
}

TEST(MainInstallationPage, ItsLinesStandGreyUntilTheirStepsAreDone) {
    const WizardMachine machine;
    // Gives the copy step a file to copy, which is checked at the end.
    machine.box().writeFile(QStringLiteral("medium/PendraProg/Pendra.mde"), "mde");
    RecordingMessageSink messages;
    SetupContext context{messages, machine.medium(),
                         machine.box().path(QStringLiteral("Programme/Pendra/"))};
    placeInstaller(context, endsWell(), true);
    RecordingView view;
    MainInstallationPage page(context, view, nullptr);
    page.show();
    // All five lines exist from the start; opened decides which of them are lit.
    EXPECT_EQ(page.findChildren<QLabel*>().size(), 5);
    page.opened();
    EXPECT_EQ(shownLines(page), QStringList{QStringLiteral("id1039")});
    ASSERT_TRUE(waitForNext(view));
    // No shell folders on this machine: the shortcut line stays grey.
    EXPECT_EQ(shownLines(page), (QStringList{QStringLiteral("id1039"), QStringLiteral("id1036"),
                                             QStringLiteral("id1035"), QStringLiteral("id1038")}));
    EXPECT_TRUE(QFile::exists(machine.box().path(QStringLiteral("Programme/Pendra/Pendra.mde"))));
}
