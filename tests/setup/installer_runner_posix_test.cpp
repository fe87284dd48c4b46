#include "setup/installation/installer_runner.h"
#include "setup/installation/process_lookup.h"
#include "support/sandbox.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace pendra::setup;
using pendra::test::Sandbox;

namespace {

// An installer that ends with `code`, a shell script; with a hand-over it first starts `successor`
// (a copy of sleep) for a second. Each test has a successor name of its own: tests run side by side
// and the lookup sees every process of the machine.
QString installer(const Sandbox& box, int code, bool handOver, const QString& successor) {
    const QString uninstaller = box.path(successor);
    QFile::copy(QStringLiteral("/bin/sleep"), uninstaller);
    const QString body = handOver ? QStringLiteral("\"%1\" 1 &\n").arg(uninstaller) : QString();
    box.writeFile(QStringLiteral("Setup.exe"),
                  QStringLiteral("#!/bin/sh\n%1exit %2\n").arg(body).arg(code).toUtf8());
    const QString program = box.path(QStringLiteral("Setup.exe"));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    return program;
}

}  // namespace

TEST(RunInstallerPosix, EndsWithTheInstallerOrFollowsItsHandOverUntilThatEnds) {
    const Sandbox box;
    const QString awaited = QStringLiteral("runnertest1.exe");
    const QString successor = QStringLiteral("RunnerTest1.exe");
    EXPECT_EQ(RunInstaller({installer(box, 0, false, successor), awaited, {}}), kInstallerEnded);

    EXPECT_EQ(RunInstaller({installer(box, kHandedOverExitCode, true, successor), awaited, {}}),
              kInstallerEnded);
    EXPECT_EQ(FindProcessByName(awaited), -1) << "returned before the awaited program ended";

    EXPECT_EQ(RunInstaller({installer(box, kHandedOverExitCode, true, successor), awaited,
                            std::chrono::milliseconds(10)}),
              kWaitTimedOut);
    // A failure of its own is no hand-over, even while a program of the awaited name runs.
    EXPECT_EQ(RunInstaller({installer(box, 1, true, successor), awaited, {}}), kInstallerFailed);

    // Nor does an older program of that name, nor one of another user's: taken for the
    // hand-over, either would end within a second, well inside the limit.
    if (::geteuid() != 0) {
        return;
    }
    const QString runAs = QStringLiteral("exec -a %1 sleep 1").arg(successor);
    QProcess older;
    older.start(QStringLiteral("bash"), {QStringLiteral("-c"), runAs});
    ASSERT_TRUE(older.waitForStarted());
    QThread::msleep(50);
    const std::chrono::milliseconds limit(3000);
    EXPECT_EQ(RunInstaller({installer(box, kHandedOverExitCode, false, successor), awaited, limit}),
              kWaitTimedOut);
    older.waitForFinished();
    box.writeFile(QStringLiteral("Setup.exe"),
                  QStringLiteral("#!/bin/sh\nsetpriv --reuid=65534 --regid=65534 --clear-groups "
                                 "bash -c '%1' &\nexit %2\n")
                      .arg(runAs)
                      .arg(kHandedOverExitCode)
                      .toUtf8());
    EXPECT_EQ(RunInstaller({box.path(QStringLiteral("Setup.exe")), awaited, limit}), kWaitTimedOut);
}

TEST(InstallerRunPosix, TheWindowsThreadSeesNoResultUntilTheWorkerHasOne) {
    const Sandbox box;
    const QString successor = QStringLiteral("RunnerTest2.exe");
    const InstallerRun run({installer(box, kHandedOverExitCode, true, successor), successor, {}});
    ASSERT_TRUE(run.started());
    EXPECT_FALSE(run.result().has_value());
    EXPECT_EQ(run.waitForResult(), kInstallerEnded);
    EXPECT_EQ(run.result(), kInstallerEnded);
}
