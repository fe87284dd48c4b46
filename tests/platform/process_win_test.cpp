#include "platform/process_list.h"
#include "platform/process_start.h"
#include "platform/process_wait.h"

#include <QFileInfo>

#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

using namespace pendra::platform;

// This test program, started again to run no test, is listed as the user's own process started
// after this one, and waited for until it ends.
TEST(ProcessWindows, AStartedProgramIsListedAsOursAndWaitedFor) {
    const QString self = runningProgramPath();
    const QString name = QFileInfo(self).fileName();
    qint64 id = 0;
    ASSERT_TRUE(startDetached(self, {QStringLiteral("--gtest_filter=Keiner \"Test\"")}, &id));
    const quint64 ownStart = processStartTime(static_cast<qint64>(GetCurrentProcessId()));
    bool listed = false;
    for (const RunningProcess& process : runningProcesses(1024)) {
        if (process.id == id) {
            listed = true;
            EXPECT_EQ(process.programName.compare(name, Qt::CaseInsensitive), 0);
            EXPECT_EQ(process.owner, currentUser());
            EXPECT_GE(process.startedAt, ownStart);
        }
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(waitForProcessEnd(id, std::chrono::seconds(30)), ProcessEnd::Ended);
    EXPECT_EQ(processStartTime(id), 0U);
    EXPECT_TRUE(isTrustedProgram(self));
    EXPECT_FALSE(isTrustedProgram(QFileInfo(self).absolutePath()));
}

TEST(ProcessWindows, NoHandleOpenNowIsInheritedByProgramsStartedLater) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE event = CreateEventW(&inheritable, FALSE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(event, &flags));
    ASSERT_EQ(flags & HANDLE_FLAG_INHERIT, static_cast<DWORD>(HANDLE_FLAG_INHERIT));
    keepOpenFilesFromChildren();
    ASSERT_TRUE(GetHandleInformation(event, &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0U);
    CloseHandle(event);
}
