/*
 * Runs three wizard checks that depend on POSIX. First, the installer copies land in a folder with
 * only owner permission bits, and a link named Setup.lst planted in the temporary folder is not
 * written through. Second, system folders are refused at Weiter. Third, the finish page writes the
 * Pendra_DB data source into the system odbc.ini and leaves it out after an uninstall.
 */
#include "setup/Wizard.h"
#include "setup/gui/Frame.h"
#include "setup/wizard_test_support.h"
#include "support/demo_machine.h"
#include "ui/recording_message_sink.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pendra;
using setup::Page;
using setup::Step;
using test::RecordingView;
using test::WizardMachine;

TEST(WizardSteps, TheInstallerCopiesAreTheUsersAloneAndALeftLinkIsNotWrittenThroughPosix) {
    WizardMachine machine;
    machine.box().writeFile(QStringLiteral("elsewhere.lst"), "untouched");
    // The link makes tmp's Setup.lst point at a file in the box; the unchanged "untouched" content
    // shows the copy did not go through it.
    ASSERT_TRUE(QFile::link(machine.box().path(QStringLiteral("elsewhere.lst")),
                            machine.tmp(QStringLiteral("Setup.lst"))));
    ui::RecordingMessageSink messages;
    setup::SetupContext context{messages, machine.medium(), QStringLiteral("/opt/Mein Pendra/")};
    RecordingView view;
    // Ticks only the third flag, online banking alone, so the first next() goes straight to the
    // Online step and copies that installer.
    view.choice = {false, false, true, false};
    setup::Wizard wizard(context, view);
    wizard.next();
    EXPECT_EQ(wizard.step(), Step::Online);
    // ReadUser, WriteUser and ExeUser are included because Qt reports them for the current user,
    // who owns the folder.
    EXPECT_EQ(QFileInfo(context.installerCopies.path()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                  QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(machine.box().readFile(QStringLiteral("elsewhere.lst")), "untouched");
    EXPECT_TRUE(messages.messages().empty());
}

TEST(WizardSteps, TheSystemsFoldersAreRefusedAtWeiterPosix) {
    WizardMachine machine;
    ui::RecordingMessageSink messages;
    setup::SetupContext context{messages, machine.medium()};
    RecordingView view;
    // Main installation only, so the first next() reaches the Folder step.
    view.choice = {true, false, false, false};
    setup::Wizard wizard(context, view);
    wizard.next();
    // "/opt/../etc/" names /etc once ".." is resolved. Each path must keep the step at Folder and
    // add a message starting with "Der Ordner \"".
    for (const char* refused : {"/etc/", "/opt/../etc/", "/usr/lib/", "/proc/x/"}) {
        context.installationDirectory = QString::fromUtf8(refused);
        wizard.next();
        EXPECT_EQ(wizard.step(), Step::Folder) << refused;
        EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("Der Ordner \""))) << refused;
    }
}

// The data source goes into the odbc.ini of unixODBC's installer.
TEST(WizardFrame, TheFinishPageWritesTheDataSourceIntoTheSystemsOdbcIniPosix) {
    const test::DemoMachine demo;
    demo.writeFile(QStringLiteral("odbc/odbc.ini"), {});
    // ODBCINI points at a separate user file inside the demo folder, so the data source is looked
    // for only in the system odbc.ini.
    const test::ScopedEnv userIni("ODBCINI", demo.path(QStringLiteral("user-odbc.ini")));
    ui::RecordingMessageSink messages;
    setup::SetupContext context{messages, demo.path(QStringLiteral("medium/")), {}};
    setup::Frame frame(context);
    context.installationDirectory = demo.path(QStringLiteral("Neu")) + QLatin1Char('/');
    frame.showPage(Page::Finish);
    const QString systemIni = QString::fromLatin1(demo.readFile(QStringLiteral("odbc/odbc.ini")));
    EXPECT_TRUE(systemIni.contains(QStringLiteral("[Pendra_DB]")));
    // For example, the expected line is "DBQ=<demo>/Neu/pendra/pendra.mde\n", built from the
    // directory with its trailing '/'.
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
