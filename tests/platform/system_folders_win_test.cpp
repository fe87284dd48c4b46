/*
 * Runs two of the Windows checks of the folder queries as plain tests. They compare the Windows
 * folder and the system root with the SystemRoot variable, and the current and temporary folders
 * with the sandbox path in native spelling. A buffer that cannot hold the answer must yield an
 * empty string.
 */
#include "platform/system_folders.h"
#include "support/sandbox.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;

TEST(SystemFoldersWindows, TheSystemsWindowsFolderOnItsDriveAndAFailureWhenItDoesNotFit) {
    const QString windows = qEnvironmentVariable("SystemRoot");
    ASSERT_FALSE(windows.isEmpty());
    EXPECT_EQ(getWindowsDirectory(255), windows);
    EXPECT_EQ(systemRoot(), windows.left(3));
    // A buffer exactly the length of SystemRoot is one too small and yields an empty result.
    EXPECT_EQ(getWindowsDirectory(static_cast<int>(windows.size())), QString());
}

TEST(SystemFoldersWindows, WorkingAndTemporaryFoldersInTheSystemsSpelling) {
    const Sandbox box;
    const QString native = QDir::toNativeSeparators(box.path());
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(box.path()));
    EXPECT_EQ(getCurrentDirectory(255), native);
    EXPECT_EQ(getCurrentDirectory(2), QString());
    QDir::setCurrent(old);
    const ScopedEnv tmp("TMP", box.path());
    // The trailing backslash makes the result one character longer than native, so a size of
    // native.size() + 1 still fails.
    EXPECT_EQ(getTempPath(255), native + QLatin1Char('\\'));
    EXPECT_EQ(getTempPath(static_cast<int>(native.size()) + 1), QString());
}
