/*
 * Holds the POSIX and Windows checks of the folder queries together, as fixtures aliased to
 * PosixOnly and WindowsOnly so that each case is marked for its system. The POSIX cases use the
 * sandbox's system root and TMPDIR. The Windows cases compare against the SystemRoot variable and
 * native separators, and list which folders isSystemFolder refuses.
 */
#include "platform/system_folders.h"
#include "support/platform_only.h"
#include "support/sandbox.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;

using SystemFoldersPosix = pendra::test::PosixOnly;
using SystemFoldersWindows = pendra::test::WindowsOnly;

TEST_F(SystemFoldersPosix, TheWindowsFolderLiesInTheSystemRoot) {
    const Sandbox box;
    EXPECT_EQ(systemRoot(), box.systemRoot());
    EXPECT_EQ(getWindowsDirectory(255), box.windowsFolder());
}

TEST_F(SystemFoldersPosix, AFolderThatDoesNotFitTheBufferOrAnEmptyRootIsAFailure) {
    const Sandbox box;
    // Too small by one: a buffer the length of the folder yields an empty result, not a cut-off
    // path.
    EXPECT_EQ(getWindowsDirectory(static_cast<int>(box.windowsFolder().size())), QString());
    const ScopedEnv noRoot("PENDRA_SYSTEM_ROOT", QString());
    EXPECT_EQ(getWindowsDirectory(255), QString());
}

TEST_F(SystemFoldersPosix, WorkingAndTemporaryFolders) {
    const Sandbox box;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(box.path()));
    EXPECT_EQ(getCurrentDirectory(255), QDir::currentPath());
    EXPECT_EQ(getCurrentDirectory(2), QString());
    QDir::setCurrent(old);
    {
        const ScopedEnv tmp("TMPDIR", box.path());
        EXPECT_EQ(getTempPath(255), box.path());
    }
}

TEST_F(SystemFoldersWindows, TheSystemsWindowsFolderOnItsDriveAndAFailureWhenItDoesNotFit) {
    const QString windows = qEnvironmentVariable("SystemRoot");
    ASSERT_FALSE(windows.isEmpty());
    EXPECT_EQ(getWindowsDirectory(255), windows);
    // The system root is the drive part of the Windows folder, for example "C:\" of "C:\Windows".
    EXPECT_EQ(systemRoot(), windows.left(3));
    EXPECT_EQ(getWindowsDirectory(static_cast<int>(windows.size())), QString());
}

TEST_F(SystemFoldersWindows, WorkingAndTemporaryFoldersInTheSystemsSpelling) {
    const Sandbox box;
    const QString native = QDir::toNativeSeparators(box.path());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(box.path()));
    EXPECT_EQ(getCurrentDirectory(255), native);
    EXPECT_EQ(getCurrentDirectory(2), QString());
    QDir::setCurrent(old);
    const ScopedEnv tmp("TMP", box.path());
    // The temporary path is given in native separators with a trailing backslash. The size of
    // native plus one is exactly that result's length, for example 9 for an 8-character folder,
    // and still yields an empty result.
    EXPECT_EQ(getTempPath(255), native + QLatin1Char('\\'));
    EXPECT_EQ(getTempPath(static_cast<int>(native.size()) + 1), QString());
}

// Refused are the drive root, the Windows folder and below it, the program folders in either
// spelling and any case, ProgramData, Users and a user's profile. Folders inside a program folder
// or a profile are accepted.
TEST_F(SystemFoldersWindows, TheSystemsOwnFoldersAndTheUsersProfilesAreRefused) {
    const QString windows = QDir::fromNativeSeparators(qEnvironmentVariable("SystemRoot"));
    const struct {
        QString folder;
        bool refused;
    } cases[] = {{QStringLiteral("C:/"), true},
                 {windows, true},
                 {windows + QStringLiteral("/System32"), true},
                 {QStringLiteral("C:/Programme"), true},
                 {QStringLiteral("c:/program files"), true},
                 {QStringLiteral("C:/ProgramData"), true},
                 {QStringLiteral("C:/Users"), true},
                 {QStringLiteral("C:/Users/anna"), true},
                 {QStringLiteral("C:/Programme/Pendra"), false},
                 {QStringLiteral("C:/Users/anna/Pendra"), false}};
    for (const auto& entry : cases) {
        // The folder is printed with a failure, so a failing case names itself.
        EXPECT_EQ(isSystemFolder(entry.folder), entry.refused) << entry.folder.toStdString();
    }
}
