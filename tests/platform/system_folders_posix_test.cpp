/*
 * Checks the POSIX forms of the folder queries against the sandbox: the system root and the
 * Windows folder under it, and the current and temporary folders. A buffer too small for the
 * answer, or an empty PENDRA_SYSTEM_ROOT, must yield an empty string.
 */
#include "platform/system_folders.h"
#include "support/sandbox.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;
using pendra::test::ScopedEnv;

TEST(SystemFoldersPosix, TheWindowsFolderLiesInTheSystemRoot) {
    const Sandbox box;
    EXPECT_EQ(systemRoot(), box.systemRoot());
    EXPECT_EQ(getWindowsDirectory(255), box.windowsFolder());
}

TEST(SystemFoldersPosix, AFolderThatDoesNotFitTheBufferOrAnEmptyRootIsAFailure) {
    const Sandbox box;
    // A buffer exactly as long as the folder is too small: a 20-character folder with a size of 20
    // gives an empty result.
    EXPECT_EQ(getWindowsDirectory(static_cast<int>(box.windowsFolder().size())), QString());
    const ScopedEnv noRoot("PENDRA_SYSTEM_ROOT", QString());
    EXPECT_EQ(getWindowsDirectory(255), QString());
}

TEST(SystemFoldersPosix, WorkingAndTemporaryFolders) {
    const Sandbox box;
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(box.path()));
    EXPECT_EQ(getCurrentDirectory(255), QDir::currentPath());
    // A size of 2 can hold no sandbox path, so the result is empty.
    EXPECT_EQ(getCurrentDirectory(2), QString());
    QDir::setCurrent(old);
    {
        const ScopedEnv tmp("TMPDIR", box.path());
        EXPECT_EQ(getTempPath(255), box.path());
    }
}
