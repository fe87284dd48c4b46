/*
 * Checks on Windows that a named RunLock and a file-based FileRunLock are exclusive. A second
 * holder of the same name or file gets heldElsewhere instead of isHeld, while another name is
 * unaffected. Destroying the holder frees the lock for the next one. The second test holds a
 * FolderLock on another thread and expects one taken meanwhile to fail rather than block.
 */
#include "platform/file_lock.h"
#include "platform/run_lock.h"
#include "support/sandbox.h"

#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace pendra::platform;
using pendra::test::Sandbox;

TEST(RunLockWindows, ASecondHolderIsToldAndTheLockIsFreeAgainWhenTheFirstEnds) {
    const Sandbox box;
    const QString file = box.path(QStringLiteral("pendra.mde.lock"));
    // Held in std::optional so that the first holders can be destroyed partway through the test
    // with reset().
    std::optional<RunLock> named(QStringLiteral("pendra_transfer:C:\\Temp\\a"));
    std::optional<FileRunLock> onFile(file);
    ASSERT_TRUE(named->isHeld()) << named->error().toStdString();
    ASSERT_TRUE(onFile->isHeld()) << onFile->error().toStdString();

    const RunLock secondNamed(QStringLiteral("pendra_transfer:C:\\Temp\\a"));
    const FileRunLock secondOnFile(file);
    EXPECT_TRUE(secondNamed.heldElsewhere());
    EXPECT_FALSE(secondNamed.isHeld());
    EXPECT_TRUE(secondOnFile.heldElsewhere());
    EXPECT_TRUE(RunLock(QStringLiteral("pendra_transfer:C:\\Temp\\b")).isHeld());

    // Releasing happens in the destructors; afterwards the same name and the same file can be
    // taken again.
    named.reset();
    onFile.reset();
    EXPECT_TRUE(RunLock(QStringLiteral("pendra_transfer:C:\\Temp\\a")).isHeld());
    EXPECT_TRUE(FileRunLock(file).isHeld());
    EXPECT_TRUE(FolderLock(box.path()).isLocked());
}

TEST(RunLockWindows, AFolderLockHeldElsewhereEndsTheWaitAfterItsLimit) {
    const Sandbox box;
    std::promise<void> taken;
    std::promise<void> done;
    // The two promises order the threads: the main thread tries only once the holder has the lock,
    // and the holder keeps it until done is set.
    std::thread holder([&] {
        const FolderLock held(box.path());
        taken.set_value();
        done.get_future().wait();
    });
    taken.get_future().wait();
    // The attempt returns false instead of waiting for the holder, which is still waiting for done
    // at this point.
    EXPECT_FALSE(FolderLock(box.path()).isLocked());
    done.set_value();
    holder.join();
    EXPECT_TRUE(FolderLock(box.path()).isLocked());
}
